// The remote registration import as the organiser drives it: a folder chosen or handed over by
// the download, Process, the records it adds, the completion pass and the backup after it, the
// message about files it could not read, and its refusals.

#include "ImportTest.h"

#include "app/App.h"
#include "imports/ImportFromEmailsWindow.h"
#include "platform/core/Text.h"
#include "support/FullEvent.h"
#include "support/Screens.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QString folderOf(const QString& relative) { return QStringLiteral(TESSIVAR_TEST_DATA "/imports/") + relative; }

const QString kNoMatch = QStringLiteral("Error: No match was found.");

class RemoteImportTest : public ImportTest {
protected:
    ImportFromEmailsWindow& W() { return ImportFromEmails(); }
    ListBox& directors() { return Director().DirectorList; }
    // The imported students by what the files gave: names, category, school, grade, request
    // and the two extra fields; sorted, since the pass orders the roster by room.
    QStringList students()
    {
        QStringList out;
        for (int r = 0; r < roster().rowCount(); ++r) {
            QStringList cells;
            for (int c : std::initializer_list<int>{StudentCol::FirstName, StudentCol::LastName, StudentCol::Category, StudentCol::School,
                          StudentCol::Gd, StudentCol::EL, StudentCol::Extra, StudentCol::Extra + 1})
                cells << roster().cell(r, c);
            out << cells.join(QStringLiteral(" | "));
        }
        out.sort();
        return out;
    }
    QString cellOf(const QString& first, int c)
    {
        for (int r = 0; r < roster().rowCount(); ++r)
            if (roster().cell(r, StudentCol::FirstName) == first) return roster().cell(r, c);
        ADD_FAILURE() << "no " << first.toStdString();
        return {};
    }
};

TEST_F(RemoteImportTest, AChosenFolderIsImportedCompletedAndBackedUp)
{
    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    ASSERT_TRUE(W().visible());
    EXPECT_EQ(Window::frontWindow(), &W());
    SaveScreen(QStringLiteral("imports-remote-window"));

    // A cancelled choice changes nothing.
    dialogs().chooseFolder(QString());
    W().Directory.push();
    EXPECT_TRUE(W().Dir.text().isEmpty());
    EXPECT_EQ(W().FileList, QStringList{QString()});

    dialogs().chooseFolder(folderOf(QStringLiteral("remote-folder")));
    W().Directory.push();
    EXPECT_EQ(W().Dir.text(), QStringLiteral("remote-folder"));
    EXPECT_EQ(W().FileList, (QStringList{QDir(folderOf(QStringLiteral("remote-folder"))).absolutePath(),
                                         ".c-hidden-copy.txt", "A-adams.txt", "Attachments", "b-lincoln.txt",
                                         "d-other-event.txt", "readme.txt", "Truncated.txt"}));

    // Lee Chen's "Flute" names no category; the damaged file is told, the others are silent.
    dialogs().answer(kNoMatch);
    dialogs().answer(QStringLiteral("These files were not imported:\nTruncated.txt: it ends before the values of its 3 "
                                    "students"));
    EXPECT_TRUE(requestsBackup([this] { W().Process.push(); }));
    EXPECT_EQ(W().WorkingOn.text(), QStringLiteral("File#7 Truncated.txt"));
    EXPECT_TRUE(W().Process.isEnabled());
    EXPECT_FALSE(W().visible()) << "the pass's sort takes the window off the screen";

    // One director per data file of this event (the hidden one included), the extension
    // joined to the office phone and every value as written.
    QStringList d = rowsOf(directors());
    d.sort();
    ASSERT_EQ(d.size(), 3) << d.join("\n").toStdString();
    EXPECT_TRUE(d[1].startsWith(QStringLiteral("Bo | Adams | Adams Middle School | 1200 Oak St. | Springfield | IL | "
                                               "62704 | badams@school.example | 555-0100 | ")));
    EXPECT_TRUE(d[2].startsWith(QStringLiteral("Cy | Hidden | Hidden School | ")));
    EXPECT_EQ(d[0], QStringLiteral("Ana | Hernández | Lincoln High School | 1200 Oak St. | Springfield | IL | 62704 | "
                                   "ahernández@school.example | 555-0100 x214 | 555-0111 | 555-0122 | Band Room B | "
                                   "  two spaces either side   |  | Yes"));
    EXPECT_EQ(Director().CountBox.text(), QStringLiteral("3"));

    // Students as written (grades not reformatted, values not trimmed), references rewritten
    // to the two-digit form, extras in the event's extra columns.
    EXPECT_EQ(students(), (QStringList{
                              "Kim | Park | 03-Clarinet | Adams Middle School | 8 |  |  | ",
                              "Lee | Chen | Flute | Lincoln High School | 11 | L |  Piccolo too  | ",
                              "María | Núñez | 07-Trumpet | Lincoln High School | 9 | E | Jazz band | ",
                              "Tom | O'Brien | 07-Trumpet | Lincoln High School | 10 |  |  | Row 3",
                          }));
    // The pass numbered them in import order and scheduled those of a known category.
    EXPECT_EQ(cellOf(QStringLiteral("Kim"), StudentCol::ID), QStringLiteral("1001"));
    EXPECT_EQ(cellOf(QStringLiteral("Lee"), StudentCol::ID), QStringLiteral("1004"));
    EXPECT_EQ(cellOf(QStringLiteral("Kim"), StudentCol::Jdg), ::Setup().Category.cell(3, CategoryCol::JudgeRoom).rightJustified(2, u'0'));
    EXPECT_FALSE(cellOf(QStringLiteral("Tom"), StudentCol::Time).isEmpty());
    EXPECT_TRUE(cellOf(QStringLiteral("Lee"), StudentCol::Jdg).isEmpty());

    // The menu rule now keeps the import away; Process pressed again refuses and adds nothing.
    W().show();
    dialogs().answer(QStringLiteral("no students"));
    EXPECT_FALSE(requestsBackup([this] { W().Process.push(); }));
    EXPECT_EQ(roster().rowCount(), 4);
    EXPECT_EQ(directors().rowCount(), 3);
}

// A director typed by hand before the import (the same school, name and address, capitals
// aside) is not added again by the school's file: one row, one e-mail for the school.
TEST_F(RemoteImportTest, ADirectorAlreadyListedIsNotAddedAgain)
{
    directors().addRow({"BO", "Adams", "adams middle school", "", "", "", "", "BAdams@school.example"});
    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    dialogs().chooseFolder(folderOf(QStringLiteral("remote-folder")));
    W().Directory.push();
    dialogs().answer(kNoMatch);
    dialogs().answer(QStringLiteral("These files were not imported:"));
    W().Process.push();
    EXPECT_EQ(dialogs().pending(), 0);
    QStringList schools;
    for (int r = 0; r < directors().rowCount(); ++r) schools << directors().cell(r, DirectorCol::School);
    schools.sort(Qt::CaseInsensitive);
    EXPECT_EQ(schools, (QStringList{"adams middle school", "Hidden School", "Lincoln High School"}));
}

TEST_F(RemoteImportTest, TheDownloadHandsOverItsFolder)
{
    // What a download may leave in the folder beside the data files: a pipe nobody writes to
    // and a link to a data file outside it. Neither may block the import or be read.
    QTemporaryDir folder;
    QTemporaryDir outside;
    for (const char* name : {"A-adams.txt", "b-lincoln.txt"})
        ASSERT_TRUE(QFile::copy(folderOf(QStringLiteral("remote-folder/")) + QLatin1String(name), folder.filePath(name)));
    ASSERT_TRUE(QFile::copy(folderOf(QStringLiteral("remote-folder/b-lincoln.txt")), outside.filePath("secret.txt")));
    ASSERT_TRUE(QFile::link(outside.filePath("secret.txt"), folder.filePath("c-link.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("d-pipe")).constData(), 0600), 0);

    W().OpenDownloadedFolder(folder.path());
    EXPECT_TRUE(Director().visible());
    EXPECT_TRUE(Students().visible());
    EXPECT_EQ(Window::frontWindow(), &W());
    EXPECT_FALSE(W().Directory.isEnabled());
    EXPECT_EQ(W().Dir.text(), QDir(folder.path()).dirName());
    EXPECT_EQ(W().FileList.mid(1), (QStringList{"A-adams.txt", "b-lincoln.txt", "c-link.txt", "d-pipe"}));

    dialogs().answer(kNoMatch);
    dialogs().answer(QStringLiteral("These files were not imported:\nc-link.txt: "));
    EXPECT_TRUE(requestsBackup([this] { W().Process.push(); }));
    EXPECT_TRUE(dialogs().messages.last().contains(QStringLiteral("d-pipe: ")));
    EXPECT_EQ(rowsOf(directors(), 2, 2), (QStringList{"Adams Middle School", "Lincoln High School"}));
    EXPECT_EQ(roster().rowCount(), 4);
    EXPECT_EQ(W().WorkingOn.text(), QStringLiteral("File#4 d-pipe"));
    // The Directory button stays disabled for the life of the window.
    W().show();
    EXPECT_FALSE(W().Directory.isEnabled());
}

TEST_F(RemoteImportTest, NothingToImportStillCompletesAndSaysWhenNoFileWasOfThisEvent)
{
    // No folder chosen: no message, the pass and the backup still run.
    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    EXPECT_TRUE(requestsBackup([this] { W().Process.push(); }));
    EXPECT_TRUE(dialogs().messages.isEmpty());

    // A folder whose only data file is of another event (a mistyped event name looks so).
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(folderOf(QStringLiteral("remote-folder/d-other-event.txt")), folder.filePath("d.txt")));
    ASSERT_TRUE(QFile::copy(folderOf(QStringLiteral("remote-folder/readme.txt")), folder.filePath("readme.txt")));
    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    dialogs().chooseFolder(folder.path());
    W().Directory.push();
    dialogs().answer(QStringLiteral("No remote registration file of the event \"Spring Festival 2025\" was found"));
    EXPECT_TRUE(requestsBackup([this] { W().Process.push(); }));
    EXPECT_EQ(roster().rowCount(), 0);
    EXPECT_EQ(directors().rowCount(), 0);
}

TEST_F(RemoteImportTest, ProcessRefusesAnEventWithStudentsOrWithoutAName)
{
    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    dialogs().chooseFolder(folderOf(QStringLiteral("remote-folder")));
    W().Directory.push();

    // Students entered since the window was opened: the pass would retime them.
    roster().addRow({QStringLiteral("1001"), QStringLiteral("Early"), QStringLiteral("Bird"), ref(QStringLiteral("Oboe")),
                     QStringLiteral("Some School"), QStringLiteral("10")});
    const QStringList before = rowsOf(roster());
    dialogs().answer(QStringLiteral("while the event has no students"));
    EXPECT_FALSE(requestsBackup([this] { W().Process.push(); }));
    EXPECT_EQ(rowsOf(roster()), before);
    EXPECT_EQ(directors().rowCount(), 0);

    roster().deleteAllRows();
    ::Setup().Groups.setCell(0, 1, QString());
    dialogs().answer(QStringLiteral("into an event with a name"));
    EXPECT_FALSE(requestsBackup([this] { W().Process.push(); }));
    EXPECT_EQ(roster().rowCount(), 0);
}

// A failed or stopped download leaves its folder marked "(incomplete)"; one the program was
// killed in keeps the name it had while its files came, "(unfinished)", with the file that was
// coming at 0 bytes. Some schools' files are missing from either. Process refuses both with
// nothing imported, so that the roster stays empty for the folder of the next, whole download.
TEST_F(RemoteImportTest, ProcessRefusesTheFolderOfAFailedOrUnfinishedDownload)
{
    QTemporaryDir parent;
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"ABCD 2025_03_14 10.22.33 (incomplete)",
         "The folder \"ABCD 2025_03_14 10.22.33 (incomplete)\" is what a failed download left: files are missing "
         "from it.\n\nDownload the Remote Registration files again and import the new folder. Nothing was "
         "imported."},
        {"ABCD 2025_03_14 10.22.33 (unfinished)",
         "The folder \"ABCD 2025_03_14 10.22.33 (unfinished)\" is a download that has not finished: it is still "
         "under way, or Tessivar was stopped during it. Files may be missing from it or cut short.\n\nDownload the "
         "Remote Registration files again and import the new folder. Nothing was imported."},
    };
    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = parent.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(folderOf(QStringLiteral("remote-folder/A-adams.txt")), folder + "/A-adams.txt"));
        QFile cut(folder + "/b-lincoln.txt");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.close();
        dialogs().chooseFolder(folder);
        W().Directory.push();
        EXPECT_EQ(W().Dir.text(), QString::fromLatin1(c.name));
        dialogs().answer(QString::fromLatin1(c.refusal));
        EXPECT_FALSE(requestsBackup([this] { W().Process.push(); }));
        dialogs_->verify();
        EXPECT_EQ(dialogs().messages.last(), QString::fromLatin1(c.refusal));
        EXPECT_EQ(roster().rowCount(), 0);
        EXPECT_EQ(directors().rowCount(), 0);
        EXPECT_TRUE(W().Process.isEnabled());
    }

    // The folder of the whole download is then imported as usual.
    const QString whole = parent.filePath(QStringLiteral("ABCD 2025_03_14 10.30.05"));
    ASSERT_TRUE(QDir().mkpath(whole));
    for (const char* name : {"A-adams.txt", "b-lincoln.txt"})
        ASSERT_TRUE(QFile::copy(folderOf(QStringLiteral("remote-folder/")) + QLatin1String(name), whole + "/" + name));
    dialogs().chooseFolder(whole);
    W().Directory.push();
    dialogs().answer(kNoMatch);
    EXPECT_TRUE(requestsBackup([this] { W().Process.push(); }));
    dialogs_->verify();
    EXPECT_EQ(rowsOf(directors(), 2, 2), (QStringList{"Adams Middle School", "Lincoln High School"}));
}

// A file of 0 bytes (what a download cut off at a file's start leaves, or an e-mail attachment
// saved empty) may well have been a school's registration: it is named among the files not
// imported, never passed over in silence.
TEST_F(RemoteImportTest, AnEmptyFileIsNamedNotPassedOver)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(folderOf(QStringLiteral("remote-folder/A-adams.txt")), folder.filePath("A-adams.txt")));
    QFile empty(folder.filePath("RHFE_Central_High.txt"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    dialogs().chooseFolder(folder.path());
    W().Directory.push();
    dialogs().answer(QStringLiteral("These files were not imported:\nRHFE_Central_High.txt: it is empty (0 bytes)"));
    EXPECT_TRUE(requestsBackup([this] { W().Process.push(); }));
    dialogs_->verify();
    EXPECT_EQ(rowsOf(directors(), 2, 2), (QStringList{"Adams Middle School"}));
}

// A school's file whose count of students holds no number, one student's values after it: the
// file is named with its reason, and neither its director nor its student is imported, while
// the other school's file is.
TEST_F(RemoteImportTest, AFileWhoseCountHoldsNoNumberIsNamedAndNothingOfItImported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(folderOf(QStringLiteral("remote-folder/A-adams.txt")), folder.filePath("A-adams.txt")));
    QFile source(folderOf(QStringLiteral("remote-variants/single-lf.txt")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = source.readAll().split('\n');
    ASSERT_EQ(lines.at(21), "3");
    lines[21] = "many";
    lines.remove(23 + 7, 2 * 7);  // María's seven values stay, then the closing line
    QFile many(folder.filePath("Lincoln.txt"));
    ASSERT_TRUE(many.open(QIODevice::WriteOnly));
    many.write(lines.join('\n'));
    many.close();

    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    dialogs().chooseFolder(folder.path());
    W().Directory.push();
    dialogs().answer(QStringLiteral("These files were not imported:\nLincoln.txt: its number of students is \"many\", "
                                    "not a number"));
    EXPECT_TRUE(requestsBackup([this] { W().Process.push(); }));
    dialogs_->verify();
    EXPECT_EQ(rowsOf(directors(), 2, 2), (QStringList{"Adams Middle School"}));
    EXPECT_EQ(rowsOf(roster(), StudentCol::School, StudentCol::School), (QStringList{"Adams Middle School"}));
}

// A folder that cannot be listed is not a folder without files of the event: the import says
// that it cannot read the folder, and why, and imports nothing.
TEST_F(RemoteImportTest, AFolderThatCannotBeReadIsSaidAsSuch)
{
    QTemporaryDir parent;
    const QString chosen = parent.filePath(QStringLiteral("RR 2025"));
    const auto fill = [&] {
        ASSERT_TRUE(QDir().mkpath(chosen));
        ASSERT_TRUE(QFile::copy(folderOf(QStringLiteral("remote-folder/A-adams.txt")), chosen + "/A-adams.txt"));
    };
    struct Case {
        const char* what;
        std::function<void()> before;  // what becomes of the folder once it is chosen
        std::function<void()> after;   // ... or before it is chosen
        const char* reason;
    };
    const Case cases[] = {
        {"removed after it was chosen", [&] { QDir(chosen).removeRecursively(); }, {}, "No such file or directory"},
        {"gone when it was chosen (a share gone)", {}, [&] { QDir(chosen).removeRecursively(); },
         "No such file or directory"},
        {"a file in its place", [&] {
             QDir(chosen).removeRecursively();
             QFile f(chosen);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }, {}, "Not a directory"},
    };
    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(chosen);
        fill();
        if (c.after) c.after();
        dialogs().chooseFolder(chosen);
        W().Directory.push();
        if (c.before) c.before();
        dialogs().answer(QStringLiteral("The folder \"RR 2025\" cannot be read (%1). Nothing was imported.")
                             .arg(QString::fromLatin1(c.reason)));
        EXPECT_FALSE(requestsBackup([this] { W().Process.push(); }));
        dialogs_->verify();
        EXPECT_EQ(dialogs().messages.filter(QStringLiteral("No remote registration file")).size(), 0);
        EXPECT_EQ(roster().rowCount(), 0);
        EXPECT_EQ(directors().rowCount(), 0);
        EXPECT_TRUE(W().Process.isEnabled());
    }

    // A folder that could not be listed when it was chosen and is back by Process is read as
    // it is then.
    QFile::remove(chosen);
    dialogs().chooseFolder(chosen);
    W().Directory.push();
    fill();
    EXPECT_TRUE(requestsBackup([this] { W().Process.push(); }));
    EXPECT_EQ(rowsOf(directors(), 2, 2), (QStringList{"Adams Middle School"}));
}

TEST_F(RemoteImportTest, APassThatRunsOutOfIdsTakesTheImportedRowsOutAgain)
{
    // The event's only record is a hidden primary record holding the last ID: every new
    // student would need an ID past it.
    Links().Primary.addRow({QStringLiteral("9999"), QStringLiteral("Last"), QStringLiteral("One"), ref(QStringLiteral("Oboe"))});
    S().PrimariesShowing.setValue(false);

    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    dialogs().chooseFolder(folderOf(QStringLiteral("remote-folder")));
    W().Directory.push();
    dialogs().answer(QStringLiteral("The students cannot be scheduled"));
    dialogs().answer(QStringLiteral("These files were not imported"));
    EXPECT_FALSE(requestsBackup([this] { W().Process.push(); }));
    EXPECT_EQ(roster().rowCount(), 0);
    EXPECT_EQ(directors().rowCount(), 0);
    EXPECT_EQ(Director().CountBox.text(), QStringLiteral("0"));
    EXPECT_TRUE(W().Process.isEnabled());
}

// A category sent by the remote service is kept in the form the rest of the program reads:
// one event whose Oboe (row 0) carries two linked cards, whose row 2 is Part Choir and row 5
// 2-Part Choir, one school's file holding one student, and what becomes of the category sent.
struct SentCategory {
    const char* sent;
    const char* stored;
    bool noMatch;  // "Error: No match was found." is shown
    int row;       // the category row judging reads, -1 for a value that names no category
    int linked;    // the student's secondary records
    int counted;   // the category row whose Reg counts him, -1 for none
};

class RemoteCategoryTest : public RosterTest, public ::testing::WithParamInterface<SentCategory> {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        buildEvent(FullEventSize{.rooms = 8, .judges = 3, .directors = 0, .plainStudents = 0, .linkGroups = 0,
                                 .primaryCategories = 1, .secondariesPerGroup = 2, .judged = false,
                                 .settings = true,
                                 .categoryNames = {"", "", "Part Choir", "", "", "2-Part Choir"}});
    }
};

TEST_P(RemoteCategoryTest, IsStoredAsTheReferenceOfTheActiveCategoryItNames)
{
    const SentCategory& c = GetParam();
    const ListBox& category = ::Setup().Category;
    ASSERT_EQ(category.cell(0, CategoryCol::Name), QStringLiteral("Oboe"));
    ASSERT_TRUE(::Setup().isPrimaryCategory(0));
    ASSERT_EQ(category.cell(3, CategoryCol::Name), QStringLiteral("Flute"));
    ASSERT_EQ(category.cell(16, CategoryCol::Name), QStringLiteral("Tuba"));
    ASSERT_EQ(category.cell(2, CategoryCol::Name), QStringLiteral("Part Choir"));
    ASSERT_EQ(category.cell(5, CategoryCol::Name), QStringLiteral("2-Part Choir"));
    ASSERT_FALSE(category.cellCheck(16, CategoryCol::Active));

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("school.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(RemoteRegistrationFileBytes(
        QString::fromLatin1(kFullEventName),
        RemoteSchool{{"Bo", "Adams", "Adams Middle School"}, {{"Pat", "Reed", "10", QString::fromUtf8(c.sent), ""}}}));
    file.close();

    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    dialogs().chooseFolder(folder.path());
    ImportFromEmails().Directory.push();
    if (c.noMatch) dialogs().answer(QStringLiteral("Error: No match was found."));
    EXPECT_TRUE(requestsBackup([] { ImportFromEmails().Process.push(); }));
    dialogs_->verify();
    EXPECT_EQ(dialogs().messages.size(), c.noMatch ? 1 : 0) << dialogs().messages.join(" | ").toStdString();
    // The student without a room is named in it.
    if (c.noMatch)
        EXPECT_TRUE(dialogs().messages.value(0).contains(QStringLiteral("Pat Reed, Adams Middle School: \"") +
                                                         QString::fromUtf8(c.stored) + u'"'))
            << dialogs().messages.join(" | ").toStdString();
    // One that reads two ways is named with both categories.
    if (c.noMatch && QString::fromUtf8(c.sent).contains(QStringLiteral("part choir"), Qt::CaseInsensitive))
        EXPECT_TRUE(dialogs().messages.value(0).contains(
            QStringLiteral("(it reads as two categories, 2-Part Choir and Part Choir)")))
            << dialogs().messages.join(" | ").toStdString();

    // The student as he is listed: his record in the roster, or the primary record's master
    // copy while primary records are hidden.
    QString id;
    QString stored;
    QString room;
    for (const ListBox* list : {&roster(), &primaries()})
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->cell(r, StudentCol::FirstName) == QLatin1String("Pat") && !IsSecondaryRecord(*list, r)) {
                id = list->cell(r, StudentCol::ID);
                stored = list->cell(r, StudentCol::Category);
                room = list->cell(r, StudentCol::Jdg);
            }
    EXPECT_EQ(stored, QString::fromUtf8(c.stored));
    // A room that a schedule row answers, or none at all: never "00".
    if (c.noMatch)
        EXPECT_EQ(room, QString());
    else
        EXPECT_GE(IntVal(room), 1) << room.toStdString();
    ASSERT_FALSE(id.isEmpty());

    EXPECT_EQ(secondaries().rowCount(), c.linked);
    for (int r = 0; r < secondaries().rowCount(); ++r)
        EXPECT_EQ(LinkKey(secondaries(), r), id) << r;
    EXPECT_TRUE(LinksAreConsistent());

    // Reg counts him once, under the category he is read as (his cards under theirs).
    int registered = 0;
    for (int r = 0; r < category.rowCount(); ++r) registered += IntVal(category.cell(r, CategoryCol::Registered));
    EXPECT_EQ(registered, (c.counted >= 0 ? 1 : 0) + c.linked);
    if (c.counted >= 0) EXPECT_EQ(category.cell(c.counted, CategoryCol::Registered), QStringLiteral("1"));

    // Judging reads the category's own number, and with it its judges and score set.
    if (c.row >= 0) {
        ASSERT_TRUE(Judge().SearchID(id));
        EXPECT_EQ(Judge().categoryNumber(), c.row);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sent, RemoteCategoryTest,
    ::testing::Values(SentCategory{"Oboe", "00-Oboe", false, 0, 2, 0}, SentCategory{"oboe", "00-Oboe", false, 0, 2, 0},
                      SentCategory{"3-Flute", "03-Flute", false, 3, 0, 3},
                      SentCategory{"FLUTE", "03-Flute", false, 3, 0, 3},
                      // Letter case and outer blanks aside.
                      SentCategory{"Oboe ", "00-Oboe", false, 0, 2, 0},
                      SentCategory{"Kazoo", "Kazoo", true, -1, 0, -1},
                      // "2-Part Choir" is 2-Part Choir's name and, as the companion file writes row 2,
                      // Part Choir's line as well: it reads two ways, is settled by neither, and the
                      // student is named. With its own row's number it is 2-Part Choir.
                      SentCategory{"2-Part Choir", "2-Part Choir", true, -1, 0, -1},
                      SentCategory{" 2-part choir", " 2-part choir", true, -1, 0, -1},
                      SentCategory{"5-2-Part Choir", "05-2-Part Choir", false, 5, 0, 5},
                      SentCategory{"Part Choir", "02-Part Choir", false, 2, 0, 2},
                      // An inactive category is no category a school can register for, so its name
                      // is kept as sent, and it gives no judge room: the student is named, and
                      // counted under it by its name, never under the row a number sent names
                      // (row 17 is Percussion).
                      SentCategory{"Tuba", "Tuba", true, -1, 0, 16}, SentCategory{"17-Tuba", "17-Tuba", true, -1, 0, 16},
                      // A hyphen inside a name is part of it: no category is named "Bass-Flute"
                      // or "Alto-Oboe", whatever Flute and Oboe are.
                      SentCategory{"Bass-Flute", "Bass-Flute", true, -1, 0, -1},
                      SentCategory{"Alto-Oboe", "Alto-Oboe", true, -1, 0, -1}));

} // namespace
