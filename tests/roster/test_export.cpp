// The roster's tab-delimited export, with and without each school's director, read back byte
// for byte.

#include "support/RosterFixture.h"

#include "app/App.h"
#include "platform/core/Files.h"
#include "support/headless/CutOffWrite.h"
#include "support/headless/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>

namespace {

const char* const kExplanation = "This module allows the data in this screen to be saved as a text file";
const char* const kQuestion = "Would you like to add the data from the DIRECTORS' screen?";

class ExportTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        // The home folder lives as long as the test program: each test writes in its own folder.
        dir = home() + QStringLiteral("/exports/") +
              QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(dir);
    }
    void name(const QString& event)
    {
        ::Setup().Groups.setCell(0, 1, event);
        S().show();
    }
    void rows()
    {
        roster().addRow({"1001", "Ann", "Lee", "03-Flute", "Lincoln", "10", "E", "8:00 AM", "000", "04"});
        roster().addRow({"1002", "Bo", "Ray", "01-English Horn", "WESTVIEW", "09", "", "8:04 AM", "001", "02"});
        roster().addRow({"1003", "Cy", "Oz", "01-English Horn", "Nowhere High", "11", "L", "8:08 AM", "002", "02"});
        roster().addRow({"1004", "Di", "Lu", "03-Flute", "Nowhere High", "12", "", "8:04 AM", "001", "04"});
    }
    void directors()
    {
        ListBox& d = Director().DirectorList;
        d.addRow({"Pat", "Kim", "Lincoln", "1 Main", "Springfield", "IL", "62701", "pat@example.org", "555-1",
                  "555-2", "555-3", "x1", "x2", "x3", "x4"});
        d.addRow({"Wes", "Tin", "Westview", "2 Elm", "Shelby", "IL", "62702", "wes@example.org", "", "", "", "", "",
                  "", ""});
        // A second record of one school: the first one serves.
        d.addRow({"Other", "One", "lincoln", "9 Oak", "", "", "", "", "", "", "", "", "", "", ""});
    }
    QByteArray readBack(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QString dir;
};

TEST_F(ExportTest, WithoutDirectorsEveryCellAndATabAfterEach)
{
    name(QStringLiteral("Spring Honors"));
    rows();
    roster().setCell(1, StudentCol::FirstName, QStringLiteral("Bo\tJo"));
    roster().setCell(2, StudentCol::LastName, QStringLiteral("Oz\r\nWest\rEnd\nX"));
    const QString path = dir + QStringLiteral("/plain.txt");
    dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("No"));
    dialogs().saveAs(path).answer(QStringLiteral("plain.txt has been saved."));
    const int beeps = dialogs().beeps;
    S().TextFileSave.push();
    EXPECT_EQ(dialogs().lastSaveDefaultName, QStringLiteral("Students - Spring Honors - Text File.txt"));
    EXPECT_EQ(dialogs().beeps, beeps + 1);
    EXPECT_EQ(readBack(path),
              QByteArray("1001\tAnn\tLee\t03-Flute\tLincoln\t10\tE\t8:00 AM\t000\t04\t\r\n"
                         "1002\tBo Jo\tRay\t01-English Horn\tWESTVIEW\t09\t\t8:04 AM\t001\t02\t\r\n"
                         "1003\tCy\tOz West End X\t01-English Horn\tNowhere High\t11\tL\t8:08 AM\t002\t02\t\r\n"
                         "1004\tDi\tLu\t03-Flute\tNowhere High\t12\t\t8:04 AM\t001\t04\t\r\n"));
}

TEST_F(ExportTest, WithDirectorsEachSchoolsFirstDirectorRecord)
{
    name(QStringLiteral("Spring Honors"));
    rows();
    directors();
    const QString path = dir + QStringLiteral("/with.txt");
    dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("Yes"));
    // A school without a director is named once, after the file is written.
    dialogs().saveAs(path).answer(QStringLiteral("Nowhere High was not found in the Director listing."));
    dialogs().answer(QStringLiteral("with.txt has been saved."));
    S().TextFileSave.push();
    EXPECT_EQ(dialogs().lastSaveDefaultName, QStringLiteral("Students - Spring Honors with Directors - Text File.txt"));
    EXPECT_EQ(dialogs().messages.filter(QStringLiteral("was not found")).size(), 1);
    EXPECT_EQ(readBack(path),
              QByteArray("1001\tAnn\tLee\t03-Flute\tLincoln\t10\tE\t8:00 AM\t000\t04\t"
                         "Pat\tKim\t1 Main\tSpringfield\tIL\t62701\tpat@example.org\t555-1\t555-2\t555-3\tx1\tx2\tx3\tx4\t\r\n"
                         "1002\tBo\tRay\t01-English Horn\tWESTVIEW\t09\t\t8:04 AM\t001\t02\t"
                         "Wes\tTin\t2 Elm\tShelby\tIL\t62702\twes@example.org\t\t\t\t\t\t\t\t\r\n"
                         "1003\tCy\tOz\t01-English Horn\tNowhere High\t11\tL\t8:08 AM\t002\t02\t\r\n"
                         "1004\tDi\tLu\t03-Flute\tNowhere High\t12\t\t8:04 AM\t001\t04\t\r\n"));
}

TEST_F(ExportTest, HiddenRecordsAreNotWritten)
{
    buildEvent();
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    hideKind(kSecondaryKind);
    const QString path = dir + QStringLiteral("/hidden.txt");
    dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("No"));
    dialogs().saveAs(path).answer(QStringLiteral("has been saved."));
    S().TextFileSave.push();
    const QList<QByteArray> lines = readBack(path).split('\n');
    ASSERT_EQ(lines.size(), 2);  // one line and what follows its end
    EXPECT_TRUE(lines[0].startsWith("1001\tEve\tPark\t00-Oboe\t"));
}

TEST_F(ExportTest, TheProposedNameHoldsNoPathSeparators)
{
    name(QStringLiteral("Spring/Fall: 2026"));
    rows();
    dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("No"));
    dialogs().saveAs(QString());
    S().TextFileSave.push();
    EXPECT_EQ(dialogs().lastSaveDefaultName, QStringLiteral("Students - Spring-Fall- 2026 - Text File.txt"));
}

TEST_F(ExportTest, NothingIsWrittenWhenStoppedOrEmpty)
{
    // Empty roster: not a word.
    S().TextFileSave.push();
    EXPECT_TRUE(dialogs().messages.isEmpty());
    rows();
    // An unnamed event proposes the design title.
    dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("Yes"));
    dialogs().saveAs(QString());
    S().TextFileSave.push();
    EXPECT_EQ(dialogs().lastSaveDefaultName, QStringLiteral("Students with Directors - Text File.txt"));
    dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("Cancel"));
    S().TextFileSave.push();
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportTest, AFileThatCannotBeWrittenIsNeverReportedSaved)
{
    rows();
    const QString path = dir + QStringLiteral("/no such folder/roster.txt");
    dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("No"));
    dialogs().saveAs(path).answer(QStringLiteral("roster.txt"));
    S().TextFileSave.push();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(dialogs().messages.filter(QStringLiteral("has been saved")).isEmpty());
}

// A save of this export cut off as its whole copy was taking the file's name left that copy
// beside the file: the next Text File Save replaces the file and clears the copy away, and says
// so, with where in the trash the copy's work is. A copy cut off part-way held nothing to miss.
TEST_F(ExportTest, AWholeNewerCopyClearedAwayBySavingIsSaid)
{
    name(QStringLiteral("Spring Honors"));
    rows();
    const QString path = dir + QStringLiteral("/roster.txt");
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "cut off part-way");
        QFile::remove(path);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("an earlier export\n");
        }
        const QString copy = CutOffWrite(path, "a later export, whole\n");
        ASSERT_FALSE(copy.isEmpty());
        if (!whole) ASSERT_TRUE(QFile::resize(copy, 8));
        dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("No"));
        dialogs().saveAs(path);
        if (whole)
            dialogs().answer(QStringLiteral("An earlier save of \"%1\" was cut off as it finished (the program or the "
                                            "computer stopped at that moment). Its new copy, written at ")
                                 .arg(QDir::toNativeSeparators(path)));
        dialogs().answer(QStringLiteral("roster.txt has been saved."));
        S().TextFileSave.push();
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(readBack(path).startsWith("1001\tAnn"));
        EXPECT_FALSE(QFile::exists(copy));
        const QStringList trash =
            QDir(TrashFolder()).entryList({QFileInfo(copy).fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(trash.size(), 1);
        const QString said = QStringLiteral("That copy is in the trash as \"%1\".")
                                 .arg(QDir::toNativeSeparators(QDir(TrashFolder()).filePath(trash.first())));
        EXPECT_EQ(dialogs().messages.filter(said).size(), whole ? 1 : 0);
    }
}

// The export took its name and the disk then did not confirm that it keeps it: the file holds the
// list, so it is called saved, after the disk's word, not refused as a write that failed.
TEST_F(ExportTest, AnExportTheDiskDoesNotConfirmIsSavedAndSaidSo)
{
    name(QStringLiteral("Spring Honors"));
    rows();
    const QString path = dir + QStringLiteral("/roster.txt");
    const QString folder = QFileInfo(path).absolutePath();
    SetFolderSyncAfterRenameForTests([&](const QString& synced) { return synced == folder ? EIO : 0; });
    const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
    dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("No"));
    dialogs().saveAs(path)
        .answer(QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm")
                    .arg(QDir::toNativeSeparators(path)))
        .answer(QStringLiteral("roster.txt has been saved."));
    S().TextFileSave.push();
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(readBack(path).startsWith("1001\tAnn"));
}

// Students > Text File Save and Directors > Text File Save onto a disk that fills part way (a
// file-size limit): the file is never called saved, the old file stays as it was with no
// temporary beside it, and the message names the file and the system's reason. A list of a few
// rows is smaller than the write buffer and reaches the disk only at the end; a long one is
// larger.
TEST_F(ExportTest, AnExportTheDiskCannotHoldWholeIsNeverCalledSaved)
{
    name(QStringLiteral("Spring Honors"));
    const struct {
        const char* what;
        bool directors;
        int rows;
    } cases[] = {
        {"students, a few rows", false, 4},
        {"students, many rows", false, 400},
        {"directors, a few rows", true, 4},
        {"directors, many rows", true, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListBox& list = c.directors ? static_cast<ListBox&>(Director().DirectorList) : roster();
        list.deleteAllRows();
        for (int i = 0; i < c.rows; ++i) {
            const QString n = QString::number(1001 + i);
            list.addRow(c.directors ? QStringList{"Pat" + n, "Kim", "School " + n, "1 Main Street", "Springfield"}
                                    : QStringList{n, "Ann", "Lee", "03-Flute", "Lincoln", "10", "E", "8:00 AM", "000", "04"});
        }
        const QString path = dir + QStringLiteral("/list.txt");
        ASSERT_TRUE(WriteFileBytes(path, "the last good export\n"));
        const QString failure = QStringLiteral("Could not write the file \"") + QDir::toNativeSeparators(path) +
                                QStringLiteral("\": File too large.");
        const int shown = int(dialogs().messages.size());
        {
            FileSizeLimit limit(100);
            ASSERT_TRUE(limit.ok());
            if (c.directors) {
                dialogs().answer(QStringLiteral("This module allows the data in this screen")).saveAs(path);
                dialogs().answer(failure);
                Director().show();
                Director().TextFileSave.push();
            } else {
                dialogs().answer(QString::fromLatin1(kExplanation)).answer(QString::fromLatin1(kQuestion), QStringLiteral("No"));
                dialogs().saveAs(path).answer(failure);
                S().TextFileSave.push();
            }
        }
        const QString said = dialogs().messages.mid(shown).join(QLatin1Char('\n'));
        EXPECT_FALSE(said.contains(QStringLiteral("has been saved"))) << said.toStdString();
        EXPECT_EQ(readBack(path), QByteArray("the last good export\n"));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.txt")});
    }
}

} // namespace
