// The companion categories file on the desktop and its dialogs: the settings window's checks,
// the file written new, replaced and appended, the duplicate-event check, Abort and the close
// boxes, and a write that fails.

#include "app/App.h"
#include "platform/Keys.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "setup/CheckRRCodeDuplicatesWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/FileExistsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>

#include <functional>

namespace {

// A file that can't be opened, a folder of that name included, gives the marker text instead of
// empty bytes, so that a missing file and an empty one stay distinguishable in a comparison.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return f.readAll();
}

// The function returns void because ASSERT_TRUE needs that. A failed open leaves this helper, not
// the test that called it, which carries on. The bytes are flushed when f goes out of scope, so
// the file is complete once the call returns.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A fixture file; "{version}" stands for the program's version line (major.minor).
QByteArray fixture(const QString& name)
{
    QByteArray b = readBytes(QStringLiteral(TESSIVAR_TEST_DATA "/companion/") + name);
    // The version is filled in at run time so that the expected files need no edit when the
    // program's version number changes. A fixture without the mark comes back as it is on disk.
    b.replace("{version}", QStringLiteral("%1.%2").arg(TESSIVAR_VERSION_MAJOR).arg(TESSIVAR_VERSION_MINOR).toUtf8());
    return b;
}

// The success message serves twice: as a scripted answer when a write should succeed, and in
// createdShown() to prove that a failed or refused write was not reported as done.
const QString kCreated = QStringLiteral("The file, Categories.txt, has been created on your desktop.");

// Starts each test with no Categories.txt on the desktop and with one complete event filled in, so
// a plain save must give new.txt. The windows are reached through global accessors, not owned
// here; a test changes their fields, scripts the dialogs it expects and then calls save(), which
// runs the program's own flow from the button onwards.
class CompanionTest : public AppTest {
protected:
    // The order matters: the base class comes first, then the old file is removed, then the event
    // is filled in through the application's windows.
    void SetUp() override
    {
        AppTest::SetUp();
        removeFile();
        fillEvent();
    }
    // The file is removed before the base class is torn down, the reverse of SetUp.
    void TearDown() override
    {
        removeFile();
        AppTest::TearDown();
    }

    // Worked out at each call instead of being stored, so it follows whatever DesktopFolder()
    // returns at that moment.
    QString path() const { return QDir(DesktopFolder()).filePath(QStringLiteral("Categories.txt")); }
    void removeFile()
    {
        QFileInfo fi(path());
        // One test puts a folder where the file belongs, and QFile::remove does not delete
        // folders. Removing a file that is not there just returns false, which is ignored, so this
        // can run before and after any test.
        if (fi.isDir()) QDir(path()).removeRecursively();
        else QFile::remove(path());
    }
    QByteArray desktopFile() { return readBytes(path()); }

    CompanionFileWindow& C() { return CompanionFile(); }

    // The event of new.txt: thirteen categories of which four are written (a secondary and
    // the inactive ones are not), and the settings of the companion window.
    void fillEvent()
    {
        // The leading :: is needed inside a test fixture: GoogleTest's base class has a private
        // member named Setup, there to catch a misspelt SetUp, and it would hide the program's
        // function.
        SetupWindow& s = ::Setup();
        while (s.Groups.rowCount() < 2) s.Groups.addRow();
        s.Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring Honors"));
        s.Groups.setCell(1, GroupsCol::Name, QStringLiteral("Wind Ensemble"));
        // Clearing first lets fillEvent() be called again within a test without doubling the
        // categories.
        s.Category.deleteAllRows();
        const QStringList names = {"Flute", "Oboe", "Clarinet", "Alto Sax", "Tenor Sax", "Bari Sax", "Horn",
                                   "Trumpet", "Trombone", "Euphonium", "Tuba", "Bass", "Percussion"};
        for (const QString& n : names) s.Category.addRow({QString(), QString(), n});
        // Rows 0, 2, 3, 7 and 12 are Flute, Clarinet, Alto Sax, Trumpet and Percussion. Row 3
        // becomes the secondary one below and drops out, which leaves the four that are written. A
        // line carries the row number before the name, as in "7-Trumpet", so the gaps in the
        // numbers show that rows are not renumbered.
        for (int r : {0, 2, 3, 7, 12}) s.Category.setCellCheck(r, CategoryCol::Active, true);
        s.Category.setCellTag(3, CategoryLinkTag::Kind, QStringLiteral("Secondary"));
        s.Category.setCellTag(2, CategoryLinkTag::Kind, QStringLiteral("Primary"));

        C().EventCode.setText(QStringLiteral("SPHB"));
        // Blanks and small letters on purpose: Continue has to turn this into "CVMEA", and tests
        // read the field again to see whether that has happened yet.
        C().ServeDir.setText(QStringLiteral(" cvmea "));
        C().EmailAddress.setText(QStringLiteral("reg@example.org"));
        // The list has no rows until it gets the focus or Continue is pressed, so this call has to
        // come before the cells are set.
        C().DirectorInput_GotFocus();
        C().DirectorInput.setCell(0, DirectorInputCol::Label, QStringLiteral("Association Number"));
        C().DirectorInput.setCellCheck(0, DirectorInputCol::Required, true);
        // An empty label between filled ones checks that an unused field keeps its place and the
        // later ones do not move up.
        C().DirectorInput.setCell(1, DirectorInputCol::Label, QString());
        C().DirectorInput.setCell(2, DirectorInputCol::Label, QStringLiteral("Fax"));
        C().DirectorInput.setCell(3, DirectorInputCol::Label, QStringLiteral("Region"));
        C().DirectorInput.setCellCheck(3, DirectorInputCol::Required, true);
        // Each Up adds one row to StudentInput, so both calls must come before cells are set in
        // rows 0 and 1.
        C().LittleArrows1.Up();
        C().LittleArrows1.Up();
        C().StudentInput.setCell(0, StudentInputCol::Label, QStringLiteral("Shirt Size"));
        C().StudentInput.setCellCheck(0, StudentInputCol::Required, true);
        C().StudentInput.setCell(1, StudentInputCol::Label, QStringLiteral("Instrument Make"));
        C().AllowEarly.setValue(true);
    }

    // The second event of appended.txt: another name and code, no address, no student fields.
    void secondEvent()
    {
        ::Setup().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Winter Choir"));
        C().EventCode.setText(QStringLiteral("WNCH"));
        C().EmailAddress.setText(QString());
        // Takes away the two student rows added by fillEvent(). When the second event is set up
        // again in the same test the count is already 0, and Down leaves it there.
        C().LittleArrows1.Down();
        C().LittleArrows1.Down();
        C().AllowLate.setValue(true);
    }

    // Appends the second event through the dialogs: Continue, Append, Yes to the blank address.
    void appendSecondEvent()
    {
        // Everything is scripted before save(), because the push runs the whole flow, dialogs
        // included, before it returns. The question about the blank address comes up while
        // Continue is handled, so before the overwrite-or-append dialog, although it is scripted
        // after choose().
        secondEvent();
        continueSettings();
        choose(false);
        dialogs().answer(QStringLiteral("Did you mean to leave the email address blank?"), QStringLiteral("Yes"));
        dialogs().answer(kCreated);
        save();
    }

    // Nothing happens at this call: it registers what to do once the settings window is shown
    // modally. The cast relies on the window of that name being a CompanionFileWindow.
    void continueSettings()
    {
        dialogs().onModal(QStringLiteral("CompanionFile"), [](Window& w) {
            static_cast<CompanionFileWindow&>(w).PushButton1.push();
        });
    }
    // Scripts the answer to the overwrite-or-append dialog, true for overwrite and false for
    // append. The choice has to be set before Save, which refuses to go on without one.
    void choose(bool overwrite)
    {
        dialogs().onModal(QStringLiteral("FileExists"), [overwrite](Window& w) {
            auto& d = static_cast<FileExistsWindow&>(w);
            (overwrite ? d.Overwright : d.myAppend).setValue(true);
            d.Save.push();
        });
    }
    // Guards tests in which no file exists yet. If the dialog does come up the test is marked as
    // failed, and Abort is still pushed so that the modal dialog ends instead of waiting for a
    // user.
    void noFileExistsExpected()
    {
        dialogs().onModal(QStringLiteral("FileExists"), [](Window& w) {
            ADD_FAILURE() << "the overwrite-or-append dialog was shown";
            static_cast<FileExistsWindow&>(w).Abort.push();
        });
    }
    void save() { ::Setup().SaveCategoriesAsText.push(); }
    // With no dialogs_ there is nothing to look in and the answer is false. The list is searched
    // for the whole message, so a text that merely contains these words does not count.
    bool createdShown() const { return dialogs_ && (**dialogs_).messages.contains(kCreated); }
};

// --- Writing the file ------------------------------------------------------------------------

TEST_F(CompanionTest, NewFileHoldsTheHeaderAndOneEventBlock)
{
    // SetUp removed any earlier file, so the flow must go from the settings window straight to
    // writing, without the overwrite-or-append question.
    continueSettings();
    noFileExistsExpected();
    dialogs().answer(kCreated);
    save();
    EXPECT_EQ(desktopFile(), fixture(QStringLiteral("new.txt")));
    // The server directory was cleaned in its field too.
    EXPECT_EQ(C().ServeDir.text(), QStringLiteral("CVMEA"));
    EXPECT_FALSE(C().visible());
}

// A category line the service would send back as another category's whole name (row 7's
// "7-Trumpet" while a category is named so, an event set up before such names were refused) is
// refused with both categories named, before the settings are asked for; nothing is written.
TEST_F(CompanionTest, ALineThatWouldReadAsTwoCategoriesIsRefused)
{
    ::Setup().Category.addRow({QString(), QString(), QStringLiteral("7-Trumpet")});
    // Should the refusal come too late, this closes the settings window so that the test fails
    // instead of hanging.
    dialogs().onModal(QStringLiteral("CompanionFile"), [](Window& w) {
        ADD_FAILURE() << "the settings window was shown";
        static_cast<CompanionFileWindow&>(w).close();
    });
    // The added category is row 13 and is not marked active, so it has no line of its own; its
    // name alone is enough to clash. Row 7, Trumpet, gives the line "7-Trumpet", which is exactly
    // that name.
    dialogs().answer(QStringLiteral("The companion file's line \"7-Trumpet\" would read as two categories, 7-Trumpet "
                                    "and Trumpet: the remote registration service sends it back as it is written."));
    save();
    // Nothing left pending means that the scripted refusal was really shown.
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_FALSE(createdShown());
}

// The old file holds three events, and the result must equal a file written new, byte for byte:
// nothing of the old content may be left behind.
TEST_F(CompanionTest, OverwriteReplacesEveryEarlierEvent)
{
    writeBytes(path(), fixture(QStringLiteral("three_events.txt")));
    continueSettings();
    choose(true);
    dialogs().answer(kCreated);
    save();
    EXPECT_EQ(desktopFile(), fixture(QStringLiteral("new.txt")));
}

TEST_F(CompanionTest, AppendAddsTheBlockWithoutHeader)
{
    // The first save finds no file and creates it, so no overwrite-or-append answer is scripted
    // for it; the second save finds that file and goes through the dialog.
    continueSettings();
    dialogs().answer(kCreated);
    save();
    appendSecondEvent();
    // The twelve columns checked below are the roster's own ten and the two student fields of the
    // first event. The second event has no student fields, and the list is not cut back to ten.
    EXPECT_EQ(desktopFile(), fixture(QStringLiteral("appended.txt")));
    // Without student fields the roster keeps the columns it had.
    EXPECT_EQ(Students().StudentList.columnCount(), 12);
}

// The append has to supply the missing line end itself. Otherwise the new block's first line would
// be glued to the old code line, as "SPHB+=+Winter Choir", and no longer start an event. The
// result must be the same as if the line end had been there.
TEST_F(CompanionTest, AppendAfterALastLineWithoutLineEndStartsANewLine)
{
    QByteArray old = fixture(QStringLiteral("new.txt"));
    old.chop(1);  // the code line lost its line end outside the program
    writeBytes(path(), old);
    appendSecondEvent();
    EXPECT_EQ(desktopFile(), fixture(QStringLiteral("appended.txt")));
}

TEST_F(CompanionTest, AppendKeepsTheLineEndsOfTheExistingFile)
{
    // The bare carriage return is tested besides CRLF because it contains no "\n" at all, so code
    // that looks for that character would find a single line.
    for (const QByteArray eol : {QByteArray("\r\n"), QByteArray("\r")}) {
        SCOPED_TRACE(eol == "\r" ? "CR" : "CRLF");
        QByteArray old = fixture(QStringLiteral("new.txt"));
        old.replace("\n", eol);
        writeBytes(path(), old);
        // In the second pass the windows already hold the second event. That does no harm, since
        // the first event comes from the fixture on disk and not from the windows.
        appendSecondEvent();
        QByteArray expected = fixture(QStringLiteral("appended.txt"));
        // All line ends are converted, those of the added block too: the append must not mix two
        // kinds in one file.
        expected.replace("\n", eol);
        EXPECT_EQ(desktopFile(), expected);
    }
}

TEST_F(CompanionTest, AppendOfAnEventAlreadyInTheFileIsRefused)
{
    // A message may be given by its beginning, as three of the cases do. "Fall Strings" is not in
    // the file, so those cases get past the name test and reach the code test. "junior BAND" and
    // "jrbd" show that letter case is ignored in both, and "Jazz Night" with "JRBD" matches twice
    // but reports the name.
    struct Case {
        const char* name;
        const char* code;
        const char* message;
    };
    // Names are tested before codes; every event's code counts, the last one's included.
    const Case cases[] = {
        {"junior BAND", "NEW1", "Event Name: junior BAND, is already in the categories.txt file.\n\nOperation not allowed."},
        {"Jazz Night", "JRBD", "Event Name: Jazz Night, is already in the categories.txt file."},
        {"Fall Strings", "jrbd", "Event Code: jrbd, is already in the categories.txt file.\n\nOperation not allowed."},
        {"Fall Strings", "SRBD", "Event Code: SRBD, is already in the categories.txt file."},
        {"Fall Strings", "Jazz", "Event Code: Jazz, is already in the categories.txt file."},
    };
    const QByteArray three = fixture(QStringLiteral("three_events.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The file is written afresh for each case, so a case that wrongly changed it can't affect
        // the next one.
        writeBytes(path(), three);
        ::Setup().Groups.setCell(0, GroupsCol::Name, QString::fromUtf8(c.name));
        C().EventCode.setText(QString::fromUtf8(c.code));
        continueSettings();
        choose(false);
        dialogs().answer(QString::fromUtf8(c.message));
        save();
        EXPECT_EQ(desktopFile(), three);
        EXPECT_FALSE(createdShown());
    }
}

// Names and codes land in two separate lists in which the same row belongs to the same event: row
// 2 is "Jazz Night" in one and "JAZZ" in the other.
TEST_F(CompanionTest, DuplicateCheckReadsNamesAndCodesByTheFileLayout)
{
    // Line ends of any kind: a file saved by another editor is read the same.
    for (const QByteArray eol : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        QByteArray three = fixture(QStringLiteral("three_events.txt"));
        three.replace("\n", eol);
        writeBytes(path(), three);
        CheckRRCodeDuplicatesWindow& w = CheckRRCodeDuplicates();
        w.LoadCategories();
        // ASSERT stops the test here if an event was missed, before cells are read from rows that
        // do not exist.
        ASSERT_EQ(w.EventName.rowCount(), 3);
        ASSERT_EQ(w.Codes.rowCount(), 3);
        EXPECT_EQ(w.EventName.cell(2, 0), QStringLiteral("Jazz Night"));
        EXPECT_EQ(w.Codes.cell(0, 0), QStringLiteral("JRBD"));
        EXPECT_EQ(w.Codes.cell(1, 0), QStringLiteral("SRBD"));
        EXPECT_EQ(w.Codes.cell(2, 0), QStringLiteral("JAZZ"));
        // Neither the name nor the code is in the file, and no message is scripted: a check that
        // finds nothing must stay silent.
        EXPECT_FALSE(w.TestForDuplicateCode(QStringLiteral("Fall Strings"), QStringLiteral("FALL")));
        w.close();
    }
    EXPECT_TRUE(dialogs().messages.isEmpty());
}

TEST_F(CompanionTest, DuplicateCheckOfShortOrOddFiles)
{
    // Fewer than four lines: no event, so nothing can be a duplicate (an empty code neither).
    for (const QByteArray text : {QByteArray(), QByteArray("7.1\n"), QByteArray("7.1\nDIR\nme@x.org\n")}) {
        writeBytes(path(), text);
        // LoadCategories() is not called first here, yet the row count below is checked: the check
        // works without the caller filling the lists.
        EXPECT_FALSE(CheckRRCodeDuplicates().TestForDuplicateCode(QStringLiteral("x"), QString()));
        EXPECT_EQ(CheckRRCodeDuplicates().EventName.rowCount(), 0);
        CheckRRCodeDuplicates().close();
    }
    // An event whose code line is empty: an empty code is a duplicate of it.
    writeBytes(path(), "7.1\nDIR\n\n+=+Solo Night\n!Extras!\n\n");
    // "Duo Night" is not in the file, so the name test passes and the match comes from the two
    // empty codes. The code is empty in the message too, which leaves "Event Code: ," there.
    dialogs().answer(QStringLiteral("Event Code: , is already in the categories.txt file."));
    EXPECT_TRUE(CheckRRCodeDuplicates().TestForDuplicateCode(QStringLiteral("Duo Night"), QString()));
    CheckRRCodeDuplicates().close();
    // No file: no duplicate, no message.
    removeFile();
    // "Solo Night" was in the file read just before. A false here also shows that the names of the
    // earlier check are not kept once the file is gone.
    EXPECT_FALSE(CheckRRCodeDuplicates().TestForDuplicateCode(QStringLiteral("Solo Night"), QString()));
    CheckRRCodeDuplicates().close();
}

TEST_F(CompanionTest, LineBreaksInsideValuesNeverBreakTheFile)
{
    ::Setup().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring\nHonors"));
    ::Setup().Category.setCell(7, CategoryCol::Name, QStringLiteral("Trum\r\npet"));
    C().StudentInput.setCell(0, StudentInputCol::Label, QStringLiteral("Shirt\rSize"));
    // U+2028 is the Unicode line separator. It is neither "\r" nor "\n", so it has to be dealt
    // with besides those two.
    C().DirectorInput.setCell(2, DirectorInputCol::Label, QString::fromUtf8("Fax\u2028"));
    continueSettings();
    dialogs().answer(kCreated);
    save();
    const QStringList lines = SplitLines(QString::fromUtf8(desktopFile()));
    const QStringList expected = SplitLines(QString::fromUtf8(fixture(QStringLiteral("new.txt"))));
    // The equal number of lines is the real proof: one break let through would add a line and
    // shift the lines after it, which are read by position.
    ASSERT_EQ(lines.size(), expected.size());
    // Each break becomes one blank, and the pair "\r\n" in "Trum\r\npet" becomes one as well, not
    // two. At the end of a value the blank stays, hence "Fax " below.
    EXPECT_EQ(lines[3], QStringLiteral("+=+Spring Honors"));
    EXPECT_EQ(lines[6], QStringLiteral("7-Trum pet"));
    EXPECT_EQ(lines[13], QStringLiteral("Fax "));
    EXPECT_EQ(lines[18], QStringLiteral("Shirt Size"));
}

// --- The overwrite-or-append dialog ----------------------------------------------------------

TEST_F(CompanionTest, SaveWithoutAChoiceBeepsAndAsksAgain)
{
    writeBytes(path(), fixture(QStringLiteral("three_events.txt")));
    continueSettings();
    bool stayedShown = false;
    // The handler acts as the user twice in one showing of the dialog: Save with no choice, then a
    // choice and Save again. Whether the dialog stayed up is noted in between and checked after
    // save() has returned.
    dialogs().onModal(QStringLiteral("FileExists"), [&](Window& w) {
        auto& d = static_cast<FileExistsWindow&>(w);
        d.Save.push();
        stayedShown = d.visible();
        d.Overwright.setValue(true);
        d.Save.push();
    });
    dialogs().answer(QStringLiteral("You are required to make a choice."));
    dialogs().answer(kCreated);
    save();
    EXPECT_TRUE(stayedShown);
    EXPECT_EQ(dialogs().beeps, 1);
    EXPECT_FALSE(FileExists().visible());
    EXPECT_EQ(desktopFile(), fixture(QStringLiteral("new.txt")));
}

TEST_F(CompanionTest, AbortOrCloseBoxOfTheOverwriteDialogWritesNothing)
{
    const QByteArray three = fixture(QStringLiteral("three_events.txt"));
    writeBytes(path(), three);
    continueSettings();
    // Overwrite is chosen before Abort to show that Abort wins over a choice already made. The
    // choice also matters for the next two saves, which expect to find it again.
    dialogs().onModal(QStringLiteral("FileExists"), [](Window& w) {
        auto& d = static_cast<FileExistsWindow&>(w);
        d.Overwright.setValue(true);
        d.Abort.push();
    });
    save();
    EXPECT_EQ(desktopFile(), three);
    EXPECT_FALSE(FileExists().Rtn.value());

    // The close box: the choice made last time is kept, and the close counts as Abort.
    bool keptChoice = false;
    dialogs().onModal(QStringLiteral("FileExists"), [&](Window& w) {
        keptChoice = static_cast<FileExistsWindow&>(w).Overwright.value();
        // The cast selects QWidget::close(), which sends the window a close event just as its
        // close box does.
        static_cast<QWidget&>(w).close();
    });
    save();
    EXPECT_TRUE(keptChoice);
    EXPECT_EQ(desktopFile(), three);
    // The window counts as not closed: the close box takes it off the screen but leaves its state,
    // and with it the choice, for the next time.
    EXPECT_FALSE(FileExists().isClosed());
    EXPECT_FALSE(FileExists().Rtn.value());
    EXPECT_FALSE(createdShown());

    // Next time Save needs no new choice.
    dialogs().onModal(QStringLiteral("FileExists"), [](Window& w) { static_cast<FileExistsWindow&>(w).Save.push(); });
    dialogs().answer(kCreated);
    save();
    EXPECT_EQ(desktopFile(), fixture(QStringLiteral("new.txt")));
}

// --- The settings window -------------------------------------------------------------------------

TEST_F(CompanionTest, AbortAndCloseBoxOfTheSettingsWindowWriteNothing)
{
    // The code typed before Abort checks that Abort stops the writing but does not undo what was
    // entered.
    dialogs().onModal(QStringLiteral("CompanionFile"), [](Window& w) {
        auto& c = static_cast<CompanionFileWindow&>(w);
        c.EventCode.setText(QStringLiteral("ABCD"));
        c.Abort.push();
    });
    noFileExistsExpected();
    save();
    EXPECT_FALSE(QFileInfo::exists(path()));
    // Abort2 is the mark that the window was left without Continue. It is still set when the
    // window is next shown, so it has to be cleared then, or one Abort would count against later
    // saves too.
    EXPECT_TRUE(C().Abort2.value());
    EXPECT_EQ(C().EventCode.text(), QStringLiteral("ABCD"));  // what was typed stays
    EXPECT_FALSE(C().visible());

    // The close box of the window it stands in, as the organiser clicks it (shown modally, it
    // is a window of its own).
    bool clearedOnShow = false;
    dialogs().onModal(QStringLiteral("CompanionFile"), [&](Window& w) {
        auto& c = static_cast<CompanionFileWindow&>(w);
        // Read while the window is open, because the close below sets the flag again and the
        // clearing could no longer be seen.
        clearedOnShow = !c.Abort2.value();
        // window() gives the top-level widget the settings window stands in, or the settings
        // window itself when it is top-level, so the close reaches the right widget in both cases.
        QWidget* frame = w.window();
        ASSERT_NE(frame, nullptr);
        frame->close();
    });
    save();
    EXPECT_TRUE(clearedOnShow);
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_FALSE(C().isClosed());
    EXPECT_FALSE(C().visible());
    EXPECT_TRUE(C().Abort2.value());
    EXPECT_TRUE(dialogs().messages.isEmpty());
}

TEST_F(CompanionTest, EventCodeMustBeFourCharactersWithoutLineBreaks)
{
    // Shown directly instead of through save(), so pushing Continue runs the window's checks alone
    // and no file is written.
    C().show();
    // "AB\nC" and "A\tBC" are four characters long, so they are refused for the line break and the
    // tab and not for their length. An empty code gets the same message.
    for (const QString code : {QStringLiteral("ABC"), QStringLiteral("ABCDE"), QString(), QStringLiteral("AB\nC"),
                               QStringLiteral("A\tBC")}) {
        C().EventCode.setText(code);
        dialogs().answer(QStringLiteral("Please correct the four letter event code."));
        C().PushButton1.push();
        EXPECT_TRUE(C().visible());
        // The directory still has its blanks and small letters, so the code is checked before the
        // directory is cleaned up.
        EXPECT_EQ(C().ServeDir.text(), QStringLiteral(" cvmea "));  // nothing else changed
    }
    // Four characters of any kind pass, letter case and blanks kept.
    C().EventCode.setText(QStringLiteral(" ab "));
    C().PushButton1.push();
    EXPECT_FALSE(C().visible());
    EXPECT_EQ(C().EventCode.text(), QStringLiteral(" ab "));
    EXPECT_EQ(C().ServeDir.text(), QStringLiteral("CVMEA"));
}

TEST_F(CompanionTest, ServerDirectoryRefusals)
{
    const QString spaces = QStringLiteral("Please correct the Server Directory.\n\nNote: Spaces are not allowed.");
    const QString others = QStringLiteral("Please correct the Server Directory.\n\nNote: Slashes");
    struct Case {
        QString typed;
        QString shown;
        QString message;
    };
    // The field is put into capitals before it is tested, so a refused entry is left standing in
    // capitals. A tab or line break inside the name gets the second message, not the one about
    // spaces. For that second message just the beginning is compared.
    const Case cases[] = {
        {QStringLiteral("two words"), QStringLiteral("TWO WORDS"), spaces},
        {QStringLiteral("ab/cd"), QStringLiteral("AB/CD"), others},
        {QStringLiteral("\\abc"), QStringLiteral("\\ABC"), others},
        {QStringLiteral(".."), QStringLiteral(".."), others},
        {QStringLiteral("a..b"), QStringLiteral("A..B"), others},
        {QStringLiteral("ab\tc"), QStringLiteral("AB\tC"), others},
        {QStringLiteral("ab\nc"), QStringLiteral("AB\nC"), others},
        {QStringLiteral("ab\rc"), QStringLiteral("AB\rC"), others},
    };
    C().show();
    C().EmailAddress.setText(QStringLiteral("  reg@example.org "));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        C().ServeDir.setText(c.typed);
        dialogs().answer(c.message);
        C().PushButton1.push();
        EXPECT_TRUE(C().visible());
        EXPECT_EQ(C().ServeDir.text(), c.shown);
        // The address keeps its blanks because Continue stops at the directory and does not get as
        // far as the address.
        EXPECT_EQ(C().EmailAddress.text(), QStringLiteral("  reg@example.org "));  // not yet trimmed
    }
    // One message for each case: a refusal ends the check, with no second message after it.
    EXPECT_EQ(dialogs().messages.size(), int(std::size(cases)));
}

TEST_F(CompanionTest, BlankDirectoryAndAddressAreConfirmed)
{
    C().show();
    // Blanks alone are trimmed away first, so this counts as an empty directory and brings up the
    // question instead of the refusal for spaces.
    C().ServeDir.setText(QStringLiteral("   "));
    C().EmailAddress.setText(QString());
    // No answer is scripted for the address, which is empty too: a No here has to stop the check
    // before that question.
    dialogs().answer(QStringLiteral("Did you mean to leave the Server Director blank?"), QStringLiteral("No"));
    C().PushButton1.push();
    EXPECT_TRUE(C().visible());
    EXPECT_EQ(C().ServeDir.text(), QString());

    dialogs().answer(QStringLiteral("Did you mean to leave the Server Director blank?"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("Did you mean to leave the email address blank?"), QStringLiteral("No"));
    C().PushButton1.push();
    EXPECT_TRUE(C().visible());

    // The directory question must be answered again although it got a Yes at the last push: an
    // answer holds for one push of Continue.
    dialogs().answer(QStringLiteral("Did you mean to leave the Server Director blank?"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("Did you mean to leave the email address blank?"), QStringLiteral("Yes"));
    C().PushButton1.push();
    EXPECT_FALSE(C().visible());
}

TEST_F(CompanionTest, EmailAddressThatLooksWrongIsAskedAbout)
{
    // A directory that passes without a question, so that the address is the sole thing asked
    // about.
    C().ServeDir.setText(QStringLiteral("CVMEA"));
    // In turn: nothing before the @, two of them, an ending that is not accepted, and none at all.
    // These bring a question and not a refusal, so the user can still keep the address.
    for (const QString address : {QStringLiteral("@example.org"), QStringLiteral("a@b@example.org"),
                                  QStringLiteral("reg@example.zz"), QStringLiteral("reg.example.org")}) {
        SCOPED_TRACE(address.toStdString());
        C().show();
        C().EmailAddress.setText(address);
        dialogs().answer(QStringLiteral("The email address may be invalid. Accept anyway?"), QStringLiteral("No"));
        C().PushButton1.push();
        EXPECT_TRUE(C().visible());
        // The unchanged address is asked about again after the No, and with Yes it is accepted as
        // typed.
        dialogs().answer(QStringLiteral("The email address may be invalid. Accept anyway?"), QStringLiteral("Yes"));
        C().PushButton1.push();
        EXPECT_FALSE(C().visible());
    }
    // A listed ending in capitals passes without a question; the address is trimmed.
    C().show();
    // The ending is compared without regard to letter case, while the address itself keeps its
    // capitals; the blanks at both ends are removed.
    C().EmailAddress.setText(QStringLiteral(" Reg@Example.ORG "));
    C().PushButton1.push();
    EXPECT_FALSE(C().visible());
    EXPECT_EQ(C().EmailAddress.text(), QStringLiteral("Reg@Example.ORG"));
}

TEST_F(CompanionTest, ValuesThatWouldStartAnotherEventAreRefusedAtContinue)
{
    const QString note = QStringLiteral("Note: It may not begin with \"+=+\"; in the companion file that starts a new event.");
    // Each case spoils one value of an otherwise valid event through its function, so the message
    // can come from nothing else.
    struct Case {
        const char* label;
        std::function<void(CompanionFileWindow&)> spoil;
        QString message;
    };
    // The code "+=+W" has exactly four characters, so it passes the length test and is refused for
    // the mark alone. The student field "+=+" shows that the mark is refused even with no name
    // after it.
    const Case cases[] = {
        {"director field", [](CompanionFileWindow& c) { c.DirectorInput.setCell(1, DirectorInputCol::Label, QStringLiteral("+=+Winter Choir")); },
         QStringLiteral("Please correct the director field \"+=+Winter Choir\".\n\n") + note},
        {"student field", [](CompanionFileWindow& c) { c.StudentInput.setCell(1, StudentInputCol::Label, QStringLiteral("+=+")); },
         QStringLiteral("Please correct the student field \"+=+\".\n\n") + note},
        // The address is trimmed first, so leading blanks do not hide the mark.
        {"e-mail address", [](CompanionFileWindow& c) { c.EmailAddress.setText(QStringLiteral("  +=+reg@example.org")); },
         QStringLiteral("Please correct the email address.\n\n") + note},
        {"event code", [](CompanionFileWindow& c) { c.EventCode.setText(QStringLiteral("+=+W")); },
         QStringLiteral("Please correct the four letter event code.\n\n") + note},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts back the value spoiled by the case before; otherwise an earlier bad field could be
        // reported instead of this one.
        fillEvent();
        C().show();
        c.spoil(C());
        // Taken before the push and compared after it: a refused Continue must leave the director
        // list's headings as they were.
        const QString heading = Director().DirectorList.heading(DirectorCol::Extra1);
        dialogs().answer(c.message);
        C().PushButton1.push();
        EXPECT_TRUE(C().visible());
        EXPECT_EQ(Director().DirectorList.heading(DirectorCol::Extra1), heading);  // headings not applied
        // Compares the whole text of the last message, note included.
        EXPECT_EQ(dialogs().messages.value(dialogs().messages.size() - 1), c.message);
    }
    // The mark elsewhere than at the start is an ordinary text.
    fillEvent();
    // A blank before the mark is enough to make it ordinary text in a label, whereas the address
    // loses its leading blanks before it is tested. "W+=+" has the mark from the second character
    // on and passes too.
    C().DirectorInput.setCell(1, DirectorInputCol::Label, QStringLiteral(" +=+Winter Choir"));
    C().StudentInput.setCell(1, StudentInputCol::Label, QStringLiteral("Winter +=+"));
    C().EventCode.setText(QStringLiteral("W+=+"));
    C().PushButton1.push();
    EXPECT_FALSE(C().visible());
}

TEST_F(CompanionTest, AFieldNamedLikeAnEventNeverBlocksThatEventLater)
{
    // A director field typed as "+=+Winter Choir" is refused; corrected, the file is written,
    // and appending the real Winter Choir event afterwards is not taken for a duplicate.
    dialogs().answer(QStringLiteral("Please correct the director field"));
    // Both pushes happen in one showing of the window: the first is refused and leaves it open,
    // the second goes through and lets the save continue.
    dialogs().onModal(QStringLiteral("CompanionFile"), [](Window& w) {
        auto& c = static_cast<CompanionFileWindow&>(w);
        c.DirectorInput.setCell(1, DirectorInputCol::Label, QStringLiteral("+=+Winter Choir"));
        c.PushButton1.push();
        EXPECT_TRUE(c.visible());
        c.DirectorInput.setCell(1, DirectorInputCol::Label, QStringLiteral("Winter Choir Contact"));
        c.PushButton1.push();
    });
    dialogs().answer(kCreated);
    save();
    const auto firstEvent = SplitLines(QString::fromUtf8(desktopFile()));
    EXPECT_EQ(firstEvent.value(11), QStringLiteral("Winter Choir Contact"));

    appendSecondEvent();
    // The line ends on both sides make sure that the name stands on a line of its own as the start
    // of an event.
    EXPECT_TRUE(desktopFile().contains("\n+=+Winter Choir\n"));
    EXPECT_EQ(dialogs().messages.filter(QStringLiteral("already in the categories.txt")).size(), 0);
}

TEST_F(CompanionTest, ContinueGivesTheExtraFieldsTheirHeadings)
{
    C().LittleArrows1.Up();
    C().StudentInput.setCell(2, StudentInputCol::Label, QStringLiteral("Years Played"));
    // SetUp already pressed Up twice, so this third press gives 3.
    EXPECT_EQ(C().InputCount.text(), QStringLiteral("3"));
    EXPECT_EQ(C().StudentInput.cell(2, StudentInputCol::Number), QStringLiteral("3"));
    C().PushButton1.push();
    ListBox& roster = Students().StudentList;
    // Ten columns of the roster's own, 0 to 9, and one for each of the three student fields: 13.
    // An asterisk after the heading marks a required field.
    ASSERT_EQ(roster.columnCount(), 13);
    EXPECT_EQ(roster.heading(9), QStringLiteral("Jdg"));
    EXPECT_EQ(roster.heading(10), QStringLiteral("Shirt Size*"));
    EXPECT_EQ(roster.heading(11), QStringLiteral("Instrument Make"));
    EXPECT_EQ(roster.heading(12), QStringLiteral("Years Played"));
    ListBox& directors = Director().DirectorList;
    // Eleven columns of the list's own and the four director fields make 15. The second field has
    // no label, so column 12 has an empty heading but stays, and "Fax" keeps column 13.
    ASSERT_EQ(directors.columnCount(), 15);
    EXPECT_EQ(directors.heading(11), QStringLiteral("Association Number*"));
    EXPECT_EQ(directors.heading(12), QString());
    EXPECT_EQ(directors.heading(13), QStringLiteral("Fax"));
    EXPECT_EQ(directors.heading(14), QStringLiteral("Region*"));

    // Going from three student fields to two drops the roster's column 12 with its cells.
    roster.addRow({"1001"});
    // A value in the column about to go, so that the check at the end can tell a dropped column
    // from a hidden one.
    roster.setCell(0, 12, QStringLiteral("4"));
    C().LittleArrows1.Down();
    EXPECT_EQ(C().InputCount.text(), QStringLiteral("2"));
    C().PushButton1.push();
    EXPECT_EQ(roster.columnCount(), 12);
    // Widening the list again brings back an empty column: the old "4" must not turn up under a
    // field added later.
    roster.setColumnCount(13);
    EXPECT_EQ(roster.cell(0, 12), QString());
}

TEST_F(CompanionTest, DirectorFieldsAreFourRowsEvenWhenNeverFocused)
{
    // A new event's window: the director list has had no focus yet, so no rows.
    App().CloseOpenAllWindows();
    // Makes sure the starting point is right. With rows already there, the test would not show
    // that Continue makes them itself.
    EXPECT_EQ(C().DirectorInput.rowCount(), 0);
    C().EventCode.setText(QStringLiteral("ABCD"));
    C().ServeDir.setText(QStringLiteral("X"));
    C().EmailAddress.setText(QStringLiteral("a@b.org"));
    C().PushButton1.push();
    EXPECT_EQ(C().DirectorInput.rowCount(), 4);
    ListBox& directors = Director().DirectorList;
    // Columns 11 to 14 are the four director fields; without labels their headings are empty.
    for (int c = 11; c < 15; ++c) EXPECT_EQ(directors.heading(c), QString());
    // Down with no student rows leaves the count at 0.
    C().LittleArrows1.Down();
    EXPECT_EQ(C().InputCount.text(), QStringLiteral("0"));
    // Ten are the roster's own columns, with no student field added.
    EXPECT_EQ(Students().StudentList.columnCount(), 10);
}

TEST_F(CompanionTest, TabInAFieldListWrapsToTheFirstRow)
{
    C().show();
    ListBox& students = C().StudentInput;
    // The arguments are row, column and key, and true means that the list has dealt with the key
    // itself. From row 1, the last of two, Tab goes to row 0 in the same column; from row 0 it
    // goes to row 1.
    EXPECT_TRUE(students.CellKeyDown(1, 1, Key::Tab));
    EXPECT_EQ(ListViewForTests(students)->currentIndex(), students.index(0, 1));
    EXPECT_TRUE(students.CellKeyDown(0, 1, Key::Tab));
    EXPECT_EQ(ListViewForTests(students)->currentIndex(), students.index(1, 1));
    // Other keys are turned down with false, so typing is left to the ordinary handling.
    EXPECT_FALSE(students.CellKeyDown(1, 1, 'a'));
    ListBox& directors = C().DirectorInput;
    // The director list has four rows, so here row 3 is the last one, and the column again stays
    // the same.
    EXPECT_TRUE(directors.CellKeyDown(3, 0, Key::Tab));
    EXPECT_EQ(ListViewForTests(directors)->currentIndex(), directors.index(0, 0));
}

// --- A write that fails --------------------------------------------------------------------------

TEST_F(CompanionTest, FolderInTheWayIsReportedAndNotCalledCreated)
{
    // A folder under the file's own name exists but can't be written as a file, so the
    // overwrite-or-append dialog still comes up and the failure follows after it.
    ASSERT_TRUE(QDir().mkpath(path()));
    for (bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "append");
        continueSettings();
        choose(overwrite);
        dialogs().answer(QStringLiteral("The file, Categories.txt, could not be written on your desktop."));
        save();
        // The folder has to survive both ways of writing; the failed save may not clear it out of
        // the way.
        EXPECT_TRUE(QFileInfo(path()).isDir());
    }
    EXPECT_FALSE(createdShown());
}

// The file took its name and the disk then did not confirm that it keeps it: it holds the
// categories, so it is called created, after the disk's word, not "could not be written".
TEST_F(CompanionTest, AFileTheDiskDoesNotConfirmIsCalledCreatedAfterTheDisksWord)
{
    const QString desktop = QFileInfo(path()).absolutePath();
    // The hook stands in for the disk: EIO for the desktop folder and 0, no error, for other
    // folders, so that files saved elsewhere are not affected.
    SetFolderSyncAfterRenameForTests([&](const QString& folder) { return folder == desktop ? EIO : 0; });
    // The hook outlives this test unless it is taken off, and it refers to the local variable
    // desktop. The guard is declared after that variable, so it runs before it is destroyed, also
    // when the test ends early.
    const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
    continueSettings();
    noFileExistsExpected();
    // Two messages are expected for one save: this one about the disk, then the usual one that the
    // file was created.
    dialogs().answer(QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm")
                         .arg(QDir::toNativeSeparators(path())));
    dialogs().answer(kCreated);
    save();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(desktopFile(), fixture(QStringLiteral("new.txt")));
}

TEST_F(CompanionTest, MissingDesktopIsReportedAndNotCalledCreated)
{
    // The desktop folder cannot be made: a file stands where it should be.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // With a plain file named "Desktop" in the home folder, a folder of that name can't be made
    // there.
    writeBytes(QDir(other.path()).filePath(QStringLiteral("Desktop")), "not a folder");
    const QByteArray home = qgetenv("TESSIVAR_HOME");
    qputenv("TESSIVAR_HOME", other.path().toUtf8());
    continueSettings();
    // No Categories.txt can exist below a plain file, so there is nothing to overwrite or append
    // to and the dialog must not appear.
    noFileExistsExpected();
    dialogs().answer(QStringLiteral("could not be written on your desktop"));
    save();
    // Put back right after the save, because TearDown works out the file's path again and would
    // otherwise clean up under the temporary folder.
    qputenv("TESSIVAR_HOME", home);
    EXPECT_FALSE(createdShown());
    // The file standing in the way must be left as it was.
    EXPECT_EQ(readBytes(QDir(other.path()).filePath(QStringLiteral("Desktop"))), QByteArray("not a folder"));
}

} // namespace
