// The user manual as it is built beside the program: read back from the PDF, it names every
// command of the menu bar and every window the program has, both taken from the running program
// (so a command or a window added later without a word in the manual fails here), and every
// picture it shows is there; Help > Manual opens that file.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString kManual = QStringLiteral(TESSIVAR_MANUAL_PDF);

// A text as it is compared: without any white space, since a line may end wherever the layout
// chose (between words, and also after a "/" or a "-" with no space beside it, which leaves
// "Scores/ Cards"), with ligatures and other compatibility characters made plain and soft
// hyphens dropped. Captions are looked for in the same form.
QString plain(QString s)
{
    s = s.normalized(QString::NormalizationForm_KC);
    s.remove(QChar(0x00AD));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return s.remove(space);
}

QString manualText()
{
    QProcess p;
    // In the order the text was drawn, not as laid out: a table cell's lines then stay together
    // instead of being interleaved with the lines of the cells beside it.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), kManual, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << kManual.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A caption as the organiser reads it: without the accelerator marks ("Cu&t" reads "Cut").
QString readable(QString caption)
{
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption.trimmed();
}

// Every command of the menus, as "Menu > Caption": separators and the entries of the recent
// files (the organiser's own file names) are not commands; a submenu is one, with its own.
void collectCommands(const MenuItem& menu, const QString& path, QStringList* into)
{
    for (const auto& child : menu.children()) {
        if (child->isSeparator() || child->name() == QLatin1String("RecentFilesFileItem")) continue;
        into->append(path + QStringLiteral(" > ") + readable(child->text()));
        collectCommands(*child, path, into);
    }
}

class ManualTest : public AppTest {
protected:
    static QStringList missingFrom(const QString& text, const QStringList& names)
    {
        QStringList missing;
        for (const QString& n : names)
            if (!text.contains(plain(n))) missing << n;
        return missing;
    }
};

TEST_F(ManualTest, NamesEveryMenuCommandAndEveryWindow)
{
    ASSERT_TRUE(QFileInfo::exists(kManual)) << kManual.toStdString() << " was not built";
    const QString raw = manualText();
    ASSERT_FALSE(raw.trimmed().isEmpty());
    const QString text = plain(raw);

    // The menu bar's commands, menu by menu.
    QStringList commands;
    for (const auto& menu : App().menuBar().children())
        collectCommands(*menu, readable(menu->text()), &commands);
    ASSERT_FALSE(commands.isEmpty());
    QStringList captions;
    for (const QString& c : commands) captions << c.section(QStringLiteral(" > "), 1);
    const QStringList missingCommands = missingFrom(text, captions);
    QStringList missingPaths;
    for (const QString& c : commands)
        if (missingCommands.contains(c.section(QStringLiteral(" > "), 1))) missingPaths << c;
    EXPECT_TRUE(missingPaths.isEmpty()) << "menu commands the manual does not name:\n  "
                                        << missingPaths.join(QStringLiteral("\n  ")).toStdString();

    // Every window class the organiser can meet, each made afresh (not opened) for its design
    // title; windows that only lend their lists to code never show.
    ASSERT_FALSE(WindowClasses().empty());
    QStringList titles;
    for (const WindowClassEntry& entry : WindowClasses()) {
        if (!entry.shown) continue;
        std::unique_ptr<Window> w = entry.make();
        ASSERT_NE(w, nullptr) << entry.typeName;
        EXPECT_FALSE(w->title().trimmed().isEmpty())
            << "the window " << w->className().toStdString() << " has no title to look for";
        if (!w->title().trimmed().isEmpty() && !titles.contains(w->title().trimmed())) titles << w->title().trimmed();
    }
    const QStringList missingTitles = missingFrom(text, titles);
    EXPECT_TRUE(missingTitles.isEmpty()) << "windows the manual does not name:\n  "
                                         << missingTitles.join(QStringLiteral("\n  ")).toStdString();

    // A picture a chapter shows but docs/manual/images/ lacks leaves a mark in its place.
    static const QRegularExpression missingPicture(QStringLiteral("\\[picture\\s+(\\S+)\\s+is\\s+missing\\]"));
    QStringList pictures;
    for (auto it = missingPicture.globalMatch(raw); it.hasNext();) pictures << it.next().captured(1);
    EXPECT_TRUE(pictures.isEmpty()) << "pictures the chapters show but docs/manual/images/ lacks:\n  "
                                     << pictures.join(QStringLiteral("\n  ")).toStdString();
}

TEST_F(ManualTest, TheWindowListIsTheProgramsOwn)
{
    // The list the test above goes by holds the windows of every part of the program, those
    // that only buttons or other windows open included, each class once; the helper windows
    // that are never shown are told apart.
    QStringList shown, neverShown;
    for (const WindowClassEntry& entry : WindowClasses()) {
        std::unique_ptr<Window> w = entry.make();
        EXPECT_FALSE(shown.contains(w->className()) || neverShown.contains(w->className()))
            << w->className().toStdString() << " is listed twice";
        (entry.shown ? shown : neverShown) << w->className();
    }
    for (const char* name : {"Setup", "Students", "Judge", "Results", "PrintResults", "SendMailWindow", "AboutWindow",
                             "Welcome", "CardLink", "SetupError", "EmailResults", "CardMarkingError", "AddRecord"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(neverShown.contains(QStringLiteral("TempHoldResults")));
    EXPECT_TRUE(neverShown.contains(QStringLiteral("CheckRRCodeDuplicates")));
}

TEST_F(ManualTest, HelpManualOpensTheBuiltManual)
{
    ASSERT_TRUE(QFileInfo::exists(kManual)) << kManual.toStdString() << " was not built";
    const QByteArray before = qgetenv("TESSIVAR_PROGRAM_DIR");
    qputenv("TESSIVAR_PROGRAM_DIR", QFileInfo(kManual).absolutePath().toUtf8());
    App().menuBar().choose(*HelpManual());
    if (before.isEmpty())
        qunsetenv("TESSIVAR_PROGRAM_DIR");
    else
        qputenv("TESSIVAR_PROGRAM_DIR", before);
    ASSERT_EQ(dialogs().urls.size(), 1);
    EXPECT_EQ(QFileInfo(dialogs().urls.first()).canonicalFilePath(), QFileInfo(kManual).canonicalFilePath());
}

// A computer that cannot open the manual (no program for PDF files, no launcher): the organiser
// is told so, and where the manual is, to open it by hand.
TEST_F(ManualTest, HelpManualSaysWhereTheManualIsWhenTheSystemCannotOpenIt)
{
    ASSERT_TRUE(QFileInfo::exists(kManual)) << kManual.toStdString() << " was not built";
    const QByteArray before = qgetenv("TESSIVAR_PROGRAM_DIR");
    qputenv("TESSIVAR_PROGRAM_DIR", QFileInfo(kManual).absolutePath().toUtf8());
    const QString manual = QDir::toNativeSeparators(QFileInfo(kManual).absoluteFilePath());
    dialogs().refuseUrls = true;
    dialogs().answer(QStringLiteral("The Tessivar Manual could not be opened."));
    App().menuBar().choose(*HelpManual());
    dialogs().refuseUrls = false;
    if (before.isEmpty())
        qunsetenv("TESSIVAR_PROGRAM_DIR");
    else
        qputenv("TESSIVAR_PROGRAM_DIR", before);
    EXPECT_EQ(dialogs().urls.size(), 1);
    ASSERT_FALSE(dialogs().messages.isEmpty());
    EXPECT_TRUE(dialogs().messages.last().contains(manual)) << dialogs().messages.last().toStdString();
}

} // namespace
