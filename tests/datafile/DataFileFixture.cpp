/*
 * Helpers for tests that drive the program's real save and open commands: the dialog's answer is
 * queued before the command that asks for it, and results are read back as raw bytes, lines or
 * gathered event data.
 */
#include "DataFileFixture.h"

#include "app/App.h"
#include "datafile/EventMapping.h"
#include "platform/core/Text.h"
#include "support/FullEvent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void DataFileTest::SetUp()
{
    const QDir home(TestHome());
    for (const char* folder : {"Desktop", "Preferences", "Documents", "Files"}) {
        QDir d(home.filePath(QString::fromLatin1(folder)));
        // The register is kept read-only between writes.
        for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::setPermissions(f.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner);
        d.removeRecursively();
    }
    // Runs last, so that the base set-up starts over folders already emptied.
    AppTest::SetUp();
}

QString DataFileTest::path(const QString& relative) const
{
    const QString p = QDir(home()).filePath(relative);
    // Makes the parent folder only: for "Files/Spring.TVd" that is "Files", and the file itself
    // stays absent.
    QDir().mkpath(QFileInfo(p).absolutePath());
    return p;
}

QString DataFileTest::desktop() const
{
    return QDir(home()).filePath(QStringLiteral("Desktop"));
}

QString DataFileTest::fixture(const QString& name)
{
    // TESSIVAR_TEST_DATA must be a string literal, as it is joined to "/datafile/" at compile
    // time.
    return QStringLiteral(TESSIVAR_TEST_DATA "/datafile/") + name;
}

FullEventSize DataFileTest::smallEvent()
{
    return FullEventSize{.rooms = 6, .judges = 3, .directors = 4, .plainStudents = 12, .linkGroups = 3,
        .primaryCategories = 2, .secondariesPerGroup = 2, .settings = true};
}

void DataFileTest::buildSmallEvent()
{
    BuildFullEvent(smallEvent());
}

SaveOutcome DataFileTest::saveTo(const QString& file)
{
    dialogs().saveAs(file);
    return App().SaveAll();
}

void DataFileTest::openFile(const QString& file)
{
    dialogs().chooseFile(file);
    App()._FileOpen_Action();
}

EventData DataFileTest::dump()
{
    return GatherEvent();
}

QByteArray DataFileTest::bytesOf(const QString& file)
{
    QFile f(file);
    // The marker keeps an unreadable file from comparing equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void DataFileTest::writeBytes(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // A failure here leaves this function only; the calling test goes on unless it checks for
    // fatal failures.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList DataFileTest::linesOf(const QString& file)
{
    return SplitLines(DecodeText(bytesOf(file)));
}
