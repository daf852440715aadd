// Deleting a student from the roster, the judged cards, the results and both Links lists.

#include "support/RosterFixture.h"

#include "judging/JudgeWindow.h"
#include "platform/RunHold.h"
#include "roster/AddRecordWindow.h"
#include "results/ResultsWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

class DeleteTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        buildEvent();
        flute = ref(QStringLiteral("Flute"));
        oboe = ref(QStringLiteral("Oboe"));
    }
    // A judged card and a results row for the ID.
    void judge(const QString& id, const QString& category)
    {
        Judged().JudgedList.addRow({id, QStringLiteral("90.00")});
        Results().rList.addRow({QString(), category, id});
    }
    QStringList ids(const ListModel& list, int column = StudentCol::ID)
    {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r) out << list.cell(r, column);
        return out;
    }
    void deleteRow(int row, const QString& question, const QString& answer = QStringLiteral("Yes"))
    {
        roster().setListIndex(row);
        dialogs().answer(question, answer);
        S().Delete.push();
    }
    // A score in every judge's cell of every row but the last (the total) at the Judge window.
    static void typeScores(JudgeWindow& station)
    {
        for (int k = 0; k + 1 < station.Scores.rowCount(); ++k)
            for (int j = 1; j <= station.JudgeCount; ++j) station.Scores.setCell(k, GridCol::raw(j), QStringLiteral("25"));
    }

    // A command the organiser tries while a student waits at the Judge window, and the way it is
    // pressed.
    struct Attempt {
        const char* command;
        std::function<void()> press;
    };
    Attempt deleteInRoster(int row)
    {
        return {"Delete Student", [this, row] {
                    roster().setListIndex(row);
                    S().Delete.push();
                }};
    }
    Attempt deleteInResults(int row)
    {
        return {"Delete Student", [row] {
                    Results().rList.setListIndex(row);
                    Results().Delete.push();
                }};
    }
    Attempt changeId(int row, const QString& to)
    {
        return {"Change An ID", [this, row, to] {
                    roster().CellGotFocus(row, StudentCol::ID);
                    roster().setCell(row, StudentCol::ID, to);
                    roster().CellLostFocus(row, StudentCol::ID);
                    Pump();
                }};
    }
    Attempt editStudent(int row)
    {
        return {"Edit Student", [this, row] {
                    roster().setListIndex(row);
                    S().ChangeStudent.push();
                }};
    }
    // Each attempt is refused with the one message that names its command and the waiting
    // student's ID, and nothing else is asked; `unchanged` then checks the lists it left.
    void expectRefusedWhileWaiting(const QString& waitingId, const std::vector<Attempt>& attempts,
                                   const std::function<void()>& unchanged)
    {
        for (const Attempt& c : attempts) {
            SCOPED_TRACE(c.command);
            const QString command = QString::fromLatin1(c.command);
            const QString refusal = command + QStringLiteral(" is not available while student ID# ") + waitingId +
                                    QStringLiteral(" waits at the Judge window with scores typed but not accepted. "
                                                   "Accept his scores (Accept Scores) or abort them (Abort Scoring), "
                                                   "then use ") +
                                    command + QStringLiteral(" again.");
            dialogs().messages.clear();
            dialogs().answer(refusal);
            c.press();
            EXPECT_EQ(dialogs().pending(), 0);
            EXPECT_EQ(dialogs().messages, QStringList{refusal});
            unchanged();
        }
    }
    QString flute, oboe;
};

TEST_F(DeleteTest, AJudgedPlainStudentLeavesEveryList)
{
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), flute, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), flute, QStringLiteral("School 002"));
    judge(QStringLiteral("1001"), flute);
    judge(QStringLiteral("1002"), flute);
    S().UpdateRegAudCounts();
    ASSERT_EQ(::Setup().Category.cell(3, 6), QStringLiteral("2"));

    roster().setListIndex(-1);
    EXPECT_FALSE(S().Delete.isEnabled());
    EXPECT_TRUE(requestsBackup([&] { deleteRow(0, QStringLiteral("Are you sure you want to delete Ann Lee?")); }));
    EXPECT_EQ(ids(roster()), QStringList({"1002"}));
    EXPECT_EQ(ids(Judged().JudgedList), QStringList({"1002"}));
    EXPECT_EQ(ids(Results().rList, 2), QStringList({"1002"}));
    EXPECT_EQ(::Setup().Category.cell(3, 6), QStringLiteral("1"));
    EXPECT_EQ(::Setup().Category.cell(3, 7), QStringLiteral("1"));
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("1"));

    // No keeps everything and asks for no backup.
    EXPECT_FALSE(requestsBackup([&] { deleteRow(0, QStringLiteral("delete Bo Ray?"), QStringLiteral("No")); }));
    EXPECT_EQ(roster().rowCount(), 1);
    // The last one: Reg goes empty, not "0".
    deleteRow(0, QStringLiteral("delete Bo Ray?"));
    EXPECT_EQ(::Setup().Category.cell(3, 6), QString());
    EXPECT_EQ(::Setup().Category.cell(3, 7), QString());
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("0"));
}

TEST_F(DeleteTest, AnyMemberOfALinkGroupTakesTheWholeGroup)
{
    // Ann 1001 (plain), Eve 1002 with 1003 and 1004, Fay 1005 with 1006 and 1007.
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), flute, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), oboe, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Fay"), QStringLiteral("Ng"), oboe, QStringLiteral("School 001"));
    for (const char* id : {"1002", "1003", "1004", "1005"}) judge(QString::fromLatin1(id), oboe);

    // A secondary record selected: its primary and its sibling go too, cards and results included.
    deleteRow(rowOf(roster(), QStringLiteral("1004")), QStringLiteral("delete Eve Park?"));
    EXPECT_EQ(ids(roster()), QStringList({"1001", "1005", "1006", "1007"}));
    EXPECT_EQ(ids(primaries()), QStringList({"1005"}));
    EXPECT_EQ(ids(secondaries()), QStringList({"1006", "1007"}));
    EXPECT_EQ(ids(Judged().JudgedList), QStringList({"1005"}));
    EXPECT_EQ(ids(Results().rList, 2), QStringList({"1005"}));
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("2"));
    EXPECT_TRUE(LinksAreConsistent());

    // A primary selected while the secondaries are hidden: they leave their master list too.
    hideKind(kSecondaryKind);
    deleteRow(rowOf(roster(), QStringLiteral("1005")), QStringLiteral("delete Fay Ng?"));
    EXPECT_EQ(ids(roster()), QStringList({"1001"}));
    EXPECT_EQ(primaries().rowCount(), 0);
    EXPECT_EQ(secondaries().rowCount(), 0);
    EXPECT_EQ(::Setup().Category.cell(4, 6), QString());
    EXPECT_TRUE(LinksAreConsistent());
}

// The student typed in at the Judge window and not yet accepted stays in the roster under his
// ID until he is posted or aborted, whichever window or button would take him; and should he
// leave the roster all the same, Accept Scores stores no card for him.
TEST_F(DeleteTest, TheStudentWaitingAtTheJudgeWindowStaysUntilPostedOrAborted)
{
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), flute, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), flute, QStringLiteral("School 002"));
    // Bo's results row from an earlier posting is on the Results window.
    ListBox& results = Results().rList;
    results.addRow({QString(), flute, QStringLiteral("1002")});
    JudgeWindow& station = Judge();
    station.ID.setText(QStringLiteral("1002"));
    station.Go.push();
    ASSERT_TRUE(station.AcceptScores.isEnabled());
    typeScores(station);

    roster().setColumnType(StudentCol::ID, ColumnType::Editable);
    expectRefusedWhileWaiting(QStringLiteral("1002"),
                              {
                                  deleteInRoster(1),
                                  deleteInResults(0),
                                  changeId(1, QStringLiteral("1010")),
                                  {"Remove Duplicates", [&] { S().RemoveDups.push(); }},
                                  {"Renumber IDs", [&] { S().RenumberIDs.push(); }},
                                  {"Scramble IDs", [&] { S().ScrambleIDs.push(); }},
                                  editStudent(1),
                              },
                              [&] {
                                  EXPECT_EQ(ids(roster()), QStringList({"1001", "1002"}));
                                  EXPECT_EQ(ids(results, ResultsCol::ID), QStringList({"1002"}));
                              });
    // Another student goes as ever.
    dialogs().messages.clear();
    deleteRow(0, QStringLiteral("Are you sure you want to delete Ann Lee?"));
    EXPECT_EQ(ids(roster()), QStringList({"1002"}));

    // He leaves the roster by some other way: his typed scores are not stored under an ID that
    // no student holds, and the station is ready for the next one.
    roster().removeRow(0);
    dialogs().answer(QStringLiteral("Student ID# 1002 is no longer in the Students window: his scores were not stored."));
    station.AcceptScores.push();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(Judged().JudgedList.rowCount(), 0);
    EXPECT_EQ(ids(results, ResultsCol::ID), QStringList({"1002"}));
    EXPECT_EQ(station.ScoreStudent.rowCount(), 0);
    EXPECT_TRUE(station.ID.isEnabled());
    EXPECT_FALSE(station.AcceptScores.isEnabled());
}

// A student whose roster ID carries the fixed-slot mark is found at the Judge window by his
// number alone ("1002" finds "1002*"): every check on the waiting student knows him by that
// number too. Whatever would lose him or remake his record is refused, the record form left
// open on him before he came included, and Accept Scores posts him as Go found him.
// An ID typed into the column while a run holds the roster goes back, and the refusal is said
// once the cell has closed: in the words of the run that refused it, even when that run has ended
// by then (the e-mail run's last message may end it meanwhile).
TEST_F(DeleteTest, AnIdPutBackUnderARunIsSaidInItsWordsAfterItEnds)
{
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), flute, QStringLiteral("School 001"));
    roster().setColumnType(StudentCol::ID, ColumnType::Editable);
    std::optional<RunHold> hold(std::in_place, QStringLiteral("the e-mail run"));
    roster().CellGotFocus(0, StudentCol::ID);
    roster().setCell(0, StudentCol::ID, QStringLiteral("1010"));
    roster().CellLostFocus(0, StudentCol::ID);
    EXPECT_EQ(ids(roster()), QStringList({"1001"}));
    hold.reset();
    const QString refusal =
        QStringLiteral("Change An ID is not available while the e-mail run is under way. Wait until it ends.");
    dialogs().messages.clear();
    dialogs().answer(refusal);
    EXPECT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
    EXPECT_EQ(dialogs().messages, QStringList{refusal});
    EXPECT_EQ(ids(roster()), QStringList({"1001"}));
}

TEST_F(DeleteTest, AFixedSlotStudentAtTheJudgeWindowIsKnownByHisNumber)
{
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), flute, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), flute, QStringLiteral("School 002"));
    // Bo's slot fixed (Change An ID leaves the mark so).
    roster().setCell(1, StudentCol::ID, QStringLiteral("1002*"));
    // His record form opened before he came to the Judge window, another category chosen.
    roster().setListIndex(1);
    S().ChangeStudent.push();
    AddRecordWindow& form = AddRecord();
    ASSERT_TRUE(form.visible());
    const QString bassoon = ref(QStringLiteral("Bassoon"));
    for (int i = 0; i < form.Categories.listCount(); ++i)
        if (form.Categories.list(i) == bassoon) form.Categories.setListIndex(i);
    ASSERT_EQ(form.Categories.text(), bassoon);
    // A results row of his from an earlier posting.
    ListBox& results = Results().rList;
    results.addRow({QString(), flute, QStringLiteral("1002*")});

    JudgeWindow& station = Judge();
    station.ID.setText(QStringLiteral("1002"));
    station.Go.push();
    ASSERT_TRUE(station.AcceptScores.isEnabled());
    ASSERT_EQ(station.ScoreStudent.cell(0, ScoreStudentCol::ID), QStringLiteral("1002*"));
    typeScores(station);

    roster().setColumnType(StudentCol::ID, ColumnType::Editable);
    const QStringList rosterBefore = ids(roster());
    expectRefusedWhileWaiting(QStringLiteral("1002*"),
                              {
                                  deleteInRoster(1),
                                  deleteInResults(0),
                                  changeId(1, QStringLiteral("1010")),
                                  changeId(1, QStringLiteral("1002")),  // the mark taken off
                                  editStudent(1),
                                  {"Edit Student", [&] { form.AddNew.push(); }},
                              },
                              [&] {
                                  EXPECT_EQ(ids(roster()), rosterBefore);
                                  EXPECT_EQ(roster().cell(1, StudentCol::Category), flute);
                                  EXPECT_EQ(ids(results, ResultsCol::ID), QStringList({"1002*"}));
                              });
    // The form keeps what was chosen in it, for after he is posted.
    EXPECT_TRUE(form.visible());
    EXPECT_EQ(form.Categories.text(), bassoon);

    // Accept Scores stores his card under his ID as Go found it, and posts him. (The earlier
    // row, there for the Results window's Delete, goes first.)
    results.removeRow(0);
    dialogs().messages.clear();
    station.AcceptScores.push();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(dialogs().messages, QStringList{});
    EXPECT_EQ(ids(Judged().JudgedList), QStringList({"1002*"}));
    EXPECT_EQ(ids(results, ResultsCol::ID), QStringList({"1002*"}));
    EXPECT_EQ(results.cell(0, ResultsCol::Category), flute);
    EXPECT_TRUE(station.ID.isEnabled());
    dialogs().answer(QStringLiteral("Throw away what you have typed in this form?"), QStringLiteral("Yes"));
    form.close();
}

// Before any student is posted the schedule may still be applied again, which hands out new
// times and drops the students of an unchecked category: not while the first student's scores are typed at the
// Judge window and not yet accepted. The roster stays as it was and his scores post.
TEST_F(DeleteTest, ApplyToScheduleWaitsForTheStudentTypedAtTheJudgeWindow)
{
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), flute, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), flute, QStringLiteral("School 002"));
    ASSERT_EQ(Results().rList.rowCount(), 0);
    JudgeWindow& station = Judge();
    station.ID.setText(QStringLiteral("1002"));
    station.Go.push();
    ASSERT_TRUE(station.AcceptScores.isEnabled());
    typeScores(station);
    const auto rows = [this] {
        QList<QStringList> all;
        for (int r = 0; r < roster().rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < roster().columnCount(); ++c) row << roster().cell(r, c);
            all << row;
        }
        return all;
    };
    const QList<QStringList> before = rows();
    // The flute category unchecked: a reschedule drops its students.
    ListBox& categories = ::Setup().Category;
    for (int r = 0; r < categories.rowCount(); ++r)
        if (categories.cell(r, CategoryCol::Name) == QStringLiteral("Flute"))
            categories.setCellCheck(r, CategoryCol::Active, false);

    const QString refusal = QStringLiteral(
        "Rescheduling the students is not available while student ID# 1002 waits at the Judge window with scores "
        "typed but not accepted. Accept his scores (Accept Scores) or abort them (Abort Scoring), then use "
        "Rescheduling the students again.");
    dialogs().messages.clear();
    dialogs().answer(refusal);
    ::Setup().ApplyToSchedule.push();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs().messages, QStringList{refusal});
    EXPECT_EQ(rows(), before) << "the roster changed under the student being typed";

    station.AcceptScores.push();
    EXPECT_EQ(dialogs().pending(), 0);
    ASSERT_EQ(Judged().JudgedList.rowCount(), 1);
    EXPECT_EQ(Judged().JudgedList.cell(0, JudgedCol::ID), QStringLiteral("1002"));
    EXPECT_EQ(ids(Results().rList, ResultsCol::ID), QStringList({"1002"}));
}

TEST_F(DeleteTest, ASecondaryWhilePrimariesAreHidden)
{
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), oboe, QStringLiteral("School 001"));
    hideKind(kPrimaryKind);
    deleteRow(rowOf(roster(), QStringLiteral("1002")), QStringLiteral("delete Eve Park?"));
    EXPECT_EQ(roster().rowCount(), 0);
    EXPECT_EQ(primaries().rowCount(), 0);
    EXPECT_EQ(secondaries().rowCount(), 0);
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("0"));
}

TEST_F(DeleteTest, AnEmptyLastNameIsAskedAbout)
{
    roster().addRow({QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee"), flute});
    roster().addRow({QStringLiteral("1002"), QStringLiteral("Bo"), QString(), flute});
    roster().addRow({QStringLiteral("1003"), QStringLiteral("Cy"), QStringLiteral("Oz"), flute});
    // (Two rows picked at once are a time switch, never a deletion.)
    roster().setListIndex(1);
    // An empty last name is asked about with a blank before the question mark.
    dialogs().answer(QStringLiteral("Are you sure you want to delete Bo ?"), QStringLiteral("Yes"));
    S().Delete.push();
    EXPECT_EQ(ids(roster()), QStringList({"1001", "1003"}));
}

TEST_F(DeleteTest, TheSelectedRowGoesItselfAndAnEmptyIdMatchesNothing)
{
    // The same student entered twice by hand: the second entry goes, not the first.
    roster().addRow({QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee"), flute});
    roster().addRow({QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee-Twice"), flute});
    // Rows without an ID, here and in the results.
    roster().addRow({QString(), QStringLiteral("No"), QStringLiteral("Id"), flute});
    roster().addRow({QString(), QStringLiteral("Nor"), QStringLiteral("This"), flute});
    Results().rList.addRow({QString(), flute, QString()});
    Judged().JudgedList.addRow({QString()});
    judge(QStringLiteral("1001"), flute);

    deleteRow(1, QStringLiteral("delete Ann Lee-Twice?"));
    EXPECT_EQ(roster().cell(0, StudentCol::LastName), QStringLiteral("Lee"));
    EXPECT_EQ(roster().rowCount(), 3);
    // Its card and results row went; the rows without an ID stay.
    EXPECT_EQ(ids(Results().rList, 2), QStringList({""}));
    EXPECT_EQ(ids(Judged().JudgedList), QStringList({""}));
    deleteRow(1, QStringLiteral("delete No Id?"));
    EXPECT_EQ(roster().rowCount(), 2);
    EXPECT_EQ(roster().cell(1, StudentCol::FirstName), QStringLiteral("Nor"));
    EXPECT_EQ(Results().rList.rowCount(), 1);
    EXPECT_EQ(Judged().JudgedList.rowCount(), 1);
}

TEST_F(DeleteTest, ADamagedLinkCountIsKeptWithinTheRecord)
{
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), flute, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), oboe, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Fay"), QStringLiteral("Ng"), oboe, QStringLiteral("School 001"));
    // Eve's count says 99: her two secondaries and nothing past her tags go.
    const int eve = rowOf(roster(), QStringLiteral("1002"));
    roster().setCellTag(eve, LinkTag::Count, QStringLiteral("99"));
    deleteRow(eve, QStringLiteral("delete Eve Park?"));
    EXPECT_EQ(ids(roster()), QStringList({"1001", "1005", "1006", "1007"}));
    EXPECT_EQ(ids(secondaries()), QStringList({"1006", "1007"}));
    // A negative count names nothing: only the record itself and its master copy go.
    const int fay = rowOf(roster(), QStringLiteral("1005"));
    roster().setCellTag(fay, LinkTag::Count, -3);
    deleteRow(fay, QStringLiteral("delete Fay Ng?"));
    EXPECT_EQ(ids(roster()), QStringList({"1001", "1006", "1007"}));
    EXPECT_EQ(primaries().rowCount(), 0);
}

} // namespace
