// The user manual as it is built beside the program: read back from the PDF, it names every
// command of the menu bar and every window the program has, both taken from the running program
// (so a command or a window added later without a word in the manual fails here), and every
// picture it shows is there; every passage of the chapters is printed as it was written (no
// "*", "~", "`", "_", "#" or "\" lost to Markdown); Help > Manual opens that file.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "support/AppFixture.h"

#include "ManualRenderer.h"
#include "ManualText.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString kManual = QStringLiteral(TESSIVAR_MANUAL_PDF);
const QString kManualSource = QStringLiteral(TESSIVAR_MANUAL_SOURCE);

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

// The text of a PDF in the order it was drawn, not as laid out: a table cell's lines then stay
// together instead of being interleaved with the lines of the cells beside it. The body alone
// leaves out each page's number and chapter name, which would otherwise stand in the middle of a
// paragraph that runs on to the next page.
QString pdfText(const QString& pdf, bool bodyOnly = false)
{
    QStringList args{QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (bodyOnly) {
        // In points: the page is 612 by 792, and its text stands between 54 from the top and
        // 54 from the foot, with the chapter's name above and the number below. Each page draws
        // its lines beside it as well, clipped away: the line before the page's first one ends
        // at 54, the line after its last begins at 738, and a point inside either edge leaves
        // them out.
        args << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y") << QStringLiteral("55")
             << QStringLiteral("-W") << QStringLiteral("612") << QStringLiteral("-H") << QStringLiteral("682");
    }
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdf.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString manualText() { return pdfText(kManual); }

// Whether a passage is printed as written: in one run, or (a table's row broken by a page, its
// cells side by side on each page) its beginning on one page and the rest on the next.
bool printedAsWritten(const QString& passage, const QStringList& pages, const QString& whole)
{
    if (whole.contains(passage)) return true;
    for (qsizetype i = 0; i + 1 < pages.size(); ++i) {
        // The longest beginning of the passage on this page; whatever split is right, the rest
        // after this one is part of the rest after that one.
        qsizetype lo = 0, hi = passage.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (pages[i].contains(QStringView(passage).left(mid)))
                lo = mid;
            else
                hi = mid - 1;
        }
        if (lo > 0 && pages[i + 1].contains(QStringView(passage).mid(lo))) return true;
    }
    return false;
}

// The passages of the chapters, read by the manual's own rules, that the PDF's body text lacks
// as written ("file:line: text"); the source's faults are listed with them.
QStringList notPrintedAsWritten(const ManualSource& source, const QString& pdf)
{
    QStringList pages = pdfText(pdf, true).split(QLatin1Char('\f'));
    for (QString& page : pages) page = plain(page);
    const QString whole = pages.join(QString());
    if (whole.isEmpty()) return {QStringLiteral("the PDF has no text")};
    QStringList wrong;
    for (qsizetype i = 0; i < source.chapters.size(); ++i) {
        const ManualText text = ReadManualText(source.chapters[i]);
        for (const ManualTextFault& f : text.faults)
            wrong << QStringLiteral("%1:%2: %3").arg(source.chapterFiles[i]).arg(f.line).arg(f.message);
        for (const ManualPassage& passage : text.passages)
            if (!printedAsWritten(plain(passage.text), pages, whole))
                wrong << QStringLiteral("%1:%2: %3").arg(source.chapterFiles[i]).arg(passage.line).arg(passage.text);
    }
    return wrong;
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

// Each command that has a shortcut is listed with it, as the menu has it ("Setup (Ctrl+Alt+E)"),
// and every command the chapters name in bold as "Menu > Command" is one the menus have.
TEST_F(ManualTest, GivesTheMenusCommandsAndShortcutsAsTheProgramHasThem)
{
    ASSERT_TRUE(QFileInfo::exists(kManual)) << kManual.toStdString() << " was not built";
    const QString text = plain(manualText());
    ASSERT_FALSE(text.isEmpty());
    QStringList commands, unlisted;
    for (const auto& menu : App().menuBar().children()) {
        collectCommands(*menu, readable(menu->text()), &commands);
        for (const auto& item : menu->children()) {
            const QKeySequence keys = MenuItem::keySequenceFor(item->keyboardShortcut());
            if (keys.isEmpty()) continue;
            const QString entry = readable(item->text()) + QStringLiteral(" (") + keys.toString(QKeySequence::PortableText) + QLatin1Char(')');
            if (!text.contains(plain(entry))) unlisted << readable(menu->text()) + QStringLiteral(" > ") + entry;
        }
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "commands the manual does not list with their shortcuts:\n  "
                                    << unlisted.join(QStringLiteral("\n  ")).toStdString();

    QString error;
    const ManualSource source = ReadManualFolder(kManualSource, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    static const QRegularExpression named(QStringLiteral("\\*\\*((?:File|Edit|View|Tools|Help) > [^*]+)\\*\\*"));
    QStringList unknown;
    for (qsizetype i = 0; i < source.chapters.size(); ++i)
        for (auto it = named.globalMatch(source.chapters[i]); it.hasNext();) {
            const QString command = it.next().captured(1).simplified();
            if (!commands.contains(command)) unknown << source.chapterFiles[i] + QStringLiteral(": ") + command;
        }
    EXPECT_TRUE(unknown.isEmpty()) << "commands the chapters name that the menus do not have:\n  "
                                   << unknown.join(QStringLiteral("\n  ")).toStdString();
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

// Every word of the chapters reaches the page as it was written: a "*", "~", "`", "_", "#" or "\"
// that the organiser is to type is printed, not taken for a mark and dropped or made a style
// ("type "*" after his ID" printed as "type "" after his ID" and the rest of it in italics).
TEST(ManualTextTest, EveryPassageOfTheChaptersIsPrintedAsWritten)
{
    ASSERT_TRUE(QFileInfo::exists(kManual)) << kManual.toStdString() << " was not built";
    QString error;
    const ManualSource source = ReadManualFolder(kManualSource, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(source.chapters.size(), source.chapterFiles.size());
    const QStringList wrong = notPrintedAsWritten(source, kManual);
    EXPECT_TRUE(wrong.isEmpty()) << "passages of docs/manual the built manual does not print as written:\n  "
                                 << wrong.join(QStringLiteral("\n  ")).toStdString();
}

// What some Markdown dialects take for marks (a tilde's strike-through, HTML, a box to tick)
// is text in the manual, wherever it stands.
TEST(ManualTextTest, TheRendererPrintsAsCharactersWhatDialectsTakeForMarks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ManualSource source;
    source.baseFolder = dir.path();
    source.chapterFiles << QStringLiteral("10-marks.md");
    source.chapters << QStringLiteral(
        "# Marks printed as written\n"
        "\n"
        "The fifth line holds the event's name between \"~\\`~\" and \"@#$\".\n"
        "\n"
        "| Line | What it holds |\n"
        "|---|---|\n"
        "| 5 | \"~\\`~Spring Honors@#$\", typed as ``~`~`` |\n"
        "\n"
        "A tilde before and after a word, ~1002~, or two of them, ~~Spring~~, is printed.\n"
        "\n"
        "The backup is AutoBackup--<event name>--<year>.TVd, and <b>a tag</b> prints as one.\n"
        "\n"
        "- [x] stays as typed, as [ ] does.\n"
        "- **Gd\\*** and ID# 1002\\* with `C:\\Temp\\*` and \\t for a tab.\n");
    ASSERT_TRUE(ReadManualText(source.chapters.first()).faults.isEmpty());
    const QString pdf = dir.filePath(QStringLiteral("marks.pdf"));
    const ManualOutcome outcome = RenderManual(source, pdf);
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    const QStringList wrong = notPrintedAsWritten(source, pdf);
    EXPECT_TRUE(wrong.isEmpty()) << "not printed as written:\n  " << wrong.join(QStringLiteral("\n  ")).toStdString();
}

// The rules the chapters are read by, which the build holds them to: a mark that could be read
// two ways is a fault of the source (at its line), and what is written plainly prints as it
// stands.
TEST(ManualTextTest, AMarkThatCouldBeReadTwoWaysIsAFaultOfTheSource)
{
    struct Case {
        const char* markdown;
        int faultLine;        // 0: none
        const char* printed;  // the one passage, white space aside, when there is no fault
    };
    const Case cases[] = {
        {"Type \"*\" after his ID (\"1002\" becomes \"1002*\").", 1, nullptr},
        {"Type \"\\*\" after his ID (\"1002\" becomes \"1002\\*\").", 0, "Type \"*\" after his ID (\"1002\" becomes \"1002*\")."},
        {"**School*** is required", 1, nullptr},
        {"**School\\*** is required", 0, "School* is required"},
        {"Saves the file. *More in: Saving.*", 0, "Saves the file. More in: Saving."},
        {"the name after ~`~", 1, nullptr},
        {"the name after ``~`~`` or `a\\b`", 0, "the name after ~`~ or a\\b"},
        {"TESSIVAR_HOME and RHFE_Lincoln_High.txt", 0, "TESSIVAR_HOME and RHFE_Lincoln_High.txt"},
        {"an _emphasised_ word", 1, nullptr},
        {"an \\_emphasised\\_ word", 0, "an _emphasised_ word"},
        {"first line\nsecond **bold\nthird", 2, nullptr},
        {"Tom &amp; Jerry", 1, nullptr},
        {"a paragraph\n---", 2, nullptr},
        {"a line ending in a backslash\\\nnext", 1, nullptr},
        {"| \"~\\`~\" | a \\| bar |", 0, "\"~`~\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        const ManualText text = ReadManualText(QString::fromUtf8(c.markdown));
        if (c.faultLine != 0) {
            ASSERT_FALSE(text.faults.isEmpty());
            EXPECT_EQ(text.faults.first().line, c.faultLine);
        } else {
            EXPECT_TRUE(text.faults.isEmpty()) << text.faults.value(0).message.toStdString();
            ASSERT_FALSE(text.passages.isEmpty());
            EXPECT_EQ(text.passages.first().text.simplified(), QString::fromUtf8(c.printed));
        }
    }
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
