// The Students window itself: activation rules, the tool buttons' guards, changing an ID by
// hand, shading, Tab, the editable Time column and minimizing.

#include "support/RosterFixture.h"

#include "app/App.h"
#include "mail/EmailResultsWindow.h"
#include "platform/Keys.h"
#include "results/ResultsWindow.h"
#include "rostertools/RenumberStudentsWindow.h"
#include "scoring/JudgedWindow.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

namespace {

const char* const kHidden = "Before proceeding, go back to the Students Screen and make sure there are no Primary or "
                            "Secondary records hidden.";

class WindowTest : public RosterTest {
protected:
    void judgingBegins() { Results().rList.addRow({QString(), QStringLiteral("03-Flute"), QStringLiteral("1001")}); }
    std::vector<PushButton*> guarded()
    {
        return {&S().TimeBySeq, &S().SwitchTimes, &S().RemoveDups, &S().ScrambleSchedule, &S().ScrambleIDs,
                &S().RenumberIDs};
    }
};

TEST_F(WindowTest, ActivationNamesEnablesAndGuards)
{
    S().show();
    EXPECT_EQ(S().title(), QStringLiteral("Students"));
    EXPECT_FALSE(S().Add.isEnabled());
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("0"));
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Spring Honors"));
    judgingBegins();
    S().show();
    EXPECT_EQ(S().title(), QStringLiteral("Students - Spring Honors"));
    EXPECT_TRUE(S().Add.isEnabled());
    for (PushButton* b : guarded()) EXPECT_FALSE(b->isEnabled()) << b->caption().toStdString();
    for (PushButton* b : {&S().Print, &S().ChangeAnID, &S().UseMyTimes, &S().EmailRegistration})
        EXPECT_TRUE(b->isEnabled()) << b->caption().toStdString();
    Results().rList.deleteAllRows();
    S().show();
    for (PushButton* b : guarded()) EXPECT_TRUE(b->isEnabled()) << b->caption().toStdString();

    // Captions brought back from a file as "0" are repaired, both kinds listed.
    S().Primaries.setCaption(QStringLiteral("0"));
    S().PrimariesShowing.setValue(false);
    S().SecondariesShowing.setValue(false);
    S().show();
    EXPECT_EQ(S().Primaries.caption(), QStringLiteral("Hide Primaries"));
    EXPECT_EQ(S().Secondaries.caption(), QStringLiteral("Hide Secondaries"));
    EXPECT_TRUE(S().PrimariesShowing.value());
    EXPECT_TRUE(S().SecondariesShowing.value());
}

TEST_F(WindowTest, ToolButtonGuardsAsATable)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Spring Honors"));
    enum State { Open, Judged, Hidden };
    const struct {
        void (StudentsWindow::*press)();
        State state;
        QString message;
        QString button = QStringLiteral("OK");
    } cases[] = {
        {&StudentsWindow::RemoveDups_Action, Hidden, QString::fromLatin1(kHidden)},
        {&StudentsWindow::RenumberIDs_Action, Judged, QStringLiteral("Renumbering IDs is not allowed after judging has begun.")},
        {&StudentsWindow::RenumberIDs_Action, Hidden, QString::fromLatin1(kHidden)},
        {&StudentsWindow::ScrambleSchedule_Action, Judged,
         QStringLiteral("Scrambling the students' time schedule is not allowed after judging has begun.")},
        {&StudentsWindow::ScrambleSchedule_Action, Hidden, QString::fromLatin1(kHidden)},
        {&StudentsWindow::ScrambleIDs_Action, Judged, QStringLiteral("Scrambling IDs is not allowed after judging has begun.")},
        // Scramble IDs lists every hidden record while it works: nothing hidden stops it.
        {&StudentsWindow::ScrambleIDs_Action, Hidden, QStringLiteral("Are you sure you want to scramble the ID Numbers?"),
         QStringLiteral("No")},
        {&StudentsWindow::TimeBySeq_Action, Judged, QStringLiteral("Changing the time schedule is not allowed after judging has begun.")},
        {&StudentsWindow::TimeBySeq_Action, Hidden, QString::fromLatin1(kHidden)},
        {&StudentsWindow::SwitchTimes_Action, Judged,
         QStringLiteral("To switch times between two students with the same judge number, while holding down the Ctrl "
                        "key, click on the two students.")},
    };
    for (const auto& c : cases) {
        Results().rList.deleteAllRows();
        S().SecondariesShowing.setValue(true);
        if (c.state == Judged) judgingBegins();
        if (c.state == Hidden) S().SecondariesShowing.setValue(false);
        dialogs().messages.clear();
        dialogs().answer(c.message, c.button);
        (S().*c.press)();
        EXPECT_EQ(dialogs().messages, QStringList({c.message}));
    }
    // Email Registration opens the e-mail window in registration mode.
    bool shown = false;
    dialogs().onModal(QStringLiteral("EmailResults"), [&](Window&) { shown = true; });
    S().EmailRegistration_Action();
    EXPECT_TRUE(shown);
    EXPECT_EQ(EmailResults().title(), QStringLiteral("Email Registration Data for Spring Honors"));
    EXPECT_EQ(EmailResults().WindowMode, QStringLiteral("Registration"));

    // Nothing hidden: the two tools open their windows without a message; Remove Duplicates
    // also once judging has begun (the button is disabled then, and the tool's Yes refuses).
    for (const State state : {Open, Judged}) {
        Results().rList.deleteAllRows();
        S().SecondariesShowing.setValue(true);
        if (state == Judged) judgingBegins();
        dialogs().messages.clear();
        bool shown = false;
        dialogs().onModal(QStringLiteral("RemoveDuplicates"), [&shown](Window& w) {
            shown = true;
            w.close();
        });
        S().RemoveDups_Action();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(dialogs().messages.isEmpty());
    }
    Results().rList.deleteAllRows();
    S().RenumberIDs_Action();
    EXPECT_TRUE(RenumberStudents().visible());
    EXPECT_TRUE(dialogs().messages.isEmpty());
    RenumberStudents().hide();
}

TEST_F(WindowTest, ChangeAnIdOpensAndProtectsTheColumn)
{
    const QString warning = QStringLiteral("This button allows ID numbers to be changed one at a time.");
    dialogs().answer(warning, QStringLiteral("Yes"));
    S().ChangeAnID.push();
    EXPECT_EQ(roster().columnType(StudentCol::ID), ColumnType::Editable);
    dialogs().answer(QStringLiteral("Wrong IDs can wreak havoc with your audition!  Manually"), QStringLiteral("Yes"));
    S().ChangeAnID.push();
    EXPECT_EQ(roster().columnType(StudentCol::ID), ColumnType::Editable);
    dialogs().answer(warning, QStringLiteral("No"));
    S().ChangeAnID.push();
    EXPECT_EQ(roster().columnType(StudentCol::ID), ColumnType::Default);
}

TEST_F(WindowTest, TypedIdsAreCheckedAndBackedUp)
{
    buildEvent();
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    hideKind(kSecondaryKind);  // 1004 and 1005 are held only by Links.Secondary now
    roster().setColumnType(StudentCol::ID, ColumnType::Editable);
    // The Judge window finds a student by the four digits of his ID: an ID that differs from
    // another student's only by the fixed-slot mark is refused, and the message says why.
    const auto foundAs = [](const char* typed, const char* other) {
        return QStringLiteral("\"%1\" cannot be used: the Judge window finds a student by the four digits of his "
                              "ID, mark or none, so %1 would be found there as %2, the ID of another student. "
                              "The ID ")
            .arg(QString::fromLatin1(typed), QString::fromLatin1(other));
    };
    const struct {
        int row;
        const char* typed;
        const char* kept;
        bool backup;
        QString message;
    } cases[] = {
        {0, "1010", "1010", true, {}},
        {0, "1010*", "1010*", true, {}},  // the fixed-slot mark: a change like any other
        {0, "", "1010*", false, "\"\" is not a student ID"},
        {0, "12", "1010*", false, "\"12\" is not a student ID"},
        {0, "01011", "1010*", false, "\"01011\" is not a student ID"},
        {0, "10000", "1010*", false, "\"10000\" is not a student ID"},
        {0, "1002", "1010*", false, "ID 1002 belongs to another student. The ID 1010* was put back."},
        {0, "1005", "1010*", false, "ID 1005 belongs to another student."},
        {0, "1003", "1010*", false, "ID 1003 belongs to another student."},
        {0, "1002*", "1010*", false, foundAs("1002*", "1002")},
        {0, "1005*", "1010*", false, foundAs("1005*", "1005")},  // held only by a linked copy
        {1, "1002*", "1002*", true, {}},                          // his own ID, marked
        {0, "1002", "1010*", false, foundAs("1002", "1002*")},
        {0, "1002*", "1010*", false, "ID 1002* belongs to another student."},
        {0, "9999", "9999", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(roster().cell(1, StudentCol::FirstName), QStringLiteral("Bo"));
        roster().CellGotFocus(c.row, StudentCol::ID);
        roster().setCell(c.row, StudentCol::ID, QString::fromLatin1(c.typed));
        if (!c.message.isEmpty()) dialogs().answer(c.message);
        EXPECT_EQ(requestsBackup([&] {
                      roster().CellLostFocus(c.row, StudentCol::ID);
                      Pump();
                  }),
                  c.backup);
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(roster().cell(c.row, StudentCol::ID), QString::fromLatin1(c.kept));
        // The column is as wide as its widest ID, the mark included: none is shown cut.
        EXPECT_EQ(roster().columnWidth(StudentCol::ID), roster().widestTextWidths()[StudentCol::ID] + 10) << c.typed;
    }
    // Other columns are nobody's business here.
    EXPECT_FALSE(requestsBackup([&] {
        roster().CellGotFocus(0, StudentCol::Time);
        roster().setCell(0, StudentCol::Time, QStringLiteral("9:99"));
        roster().CellLostFocus(0, StudentCol::Time);
    }));
}

TEST_F(WindowTest, AJudgedStudentsIdStaysWithHisScores)
{
    buildEvent();
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    // Ann (1001) and Eve's first linked card (1004) are scored at the station; Eve's primary
    // record (1003) carries the combined result.
    for (const QString id : {QStringLiteral("1001"), QStringLiteral("1004")}) {
        JudgeWindow& station = Judge();
        station.ID.setText(id);
        station.Go.push();
        for (int k = 0; k + 1 < station.Scores.rowCount(); ++k)
            for (int j = 1; j <= station.JudgeCount; ++j) station.Scores.setCell(k, GridCol::raw(j), QStringLiteral("25"));
        station.AcceptScores.push();
    }
    ListBox& judged = Judged().JudgedList;
    ListBox& results = Results().rList;
    ASSERT_EQ(judged.rowCount(), 2);
    ASSERT_GE(results.rowCount(), 2);
    const auto contents = [](const ListModel& list) {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            for (int c = 0; c < list.columnCount(); ++c)
                out << list.cell(r, c) + QLatin1Char('|') + ListModel::tagText(list.cellTag(r, c));
        return out;
    };
    roster().setColumnType(StudentCol::ID, ColumnType::Editable);
    const auto change = [&](const QString& id, const QString& typed) {
        const int row = rowOf(roster(), id);
        EXPECT_GE(row, 0) << id.toStdString();
        roster().CellGotFocus(row, StudentCol::ID);
        roster().setCell(row, StudentCol::ID, typed);
        const bool backup = requestsBackup([&] {
            roster().CellLostFocus(row, StudentCol::ID);
            Pump();
        });
        return std::make_pair(roster().cell(row, StudentCol::ID), backup);
    };
    const auto refused = [](const char* name, const char* id) {
        return QStringLiteral("%1 has been judged: the scores are filed under this ID, so it cannot be changed. The ID "
                              "%2 was put back.")
            .arg(QString::fromLatin1(name), QString::fromLatin1(id));
    };
    const auto expectRefused = [&](const char* id, const char* name, const char* typed = "1010") {
        SCOPED_TRACE(std::string(id) + " to " + typed);
        const QStringList judgedBefore = contents(judged), resultsBefore = contents(results);
        dialogs().messages.clear();
        dialogs().answer(QStringLiteral("has been judged"));
        EXPECT_EQ(change(QString::fromLatin1(id), QString::fromLatin1(typed)), std::make_pair(QString::fromLatin1(id), false));
        EXPECT_EQ(dialogs().messages, QStringList{refused(name, id)});
        EXPECT_EQ(contents(judged), judgedBefore);
        EXPECT_EQ(contents(results), resultsBefore);
    };
    expectRefused("1001", "Ann Lee");   // a judged card and a results row
    expectRefused("1004", "Eve Park");  // a linked card
    expectRefused("1003", "Eve Park");  // the primary record: his cards carry this ID as their link
    // The fixed-slot mark neither comes nor goes once he is judged: his scores would stay under
    // the old ID, and under the new one he would be a no-show.
    expectRefused("1001", "Ann Lee", "1001*");
    expectRefused("1004", "Eve Park", "1004*");
    expectRefused("1003", "Eve Park", "1003*");
    // A results row alone, and a judged card alone, keep the ID as well.
    judged.removeRow(rowOf(judged, QStringLiteral("1001")));
    expectRefused("1001", "Ann Lee");
    judged.addRow({QStringLiteral("1002")});
    expectRefused("1002", "Bo Ray");

    // A fixed-slot student judged under his marked ID keeps the mark.
    judged.removeRow(rowOf(judged, QStringLiteral("1002")));
    EXPECT_EQ(change(QStringLiteral("1002"), QStringLiteral("1002*")), std::make_pair(QStringLiteral("1002*"), true));
    judged.addRow({QStringLiteral("1002*")});
    expectRefused("1002*", "Bo Ray", "1002");
    judged.removeRow(rowOf(judged, QStringLiteral("1002*")));
    EXPECT_EQ(change(QStringLiteral("1002*"), QStringLiteral("1002")), std::make_pair(QStringLiteral("1002"), true));

    // A student not judged changes his ID as before.
    dialogs().messages.clear();
    EXPECT_EQ(change(QStringLiteral("1002"), QStringLiteral("1010")), std::make_pair(QStringLiteral("1010"), true));
    EXPECT_TRUE(dialogs().messages.isEmpty());
}

TEST_F(WindowTest, ALinkedRecordsNewIdReachesEveryCopyOfItsGroup)
{
    buildEvent();
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    // Eve's primary record 1002 and her secondary records 1003 and 1004.
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    ASSERT_EQ(primaries().rowCount(), 1);
    ASSERT_EQ(secondaries().rowCount(), 2);
    dialogs().answer(QStringLiteral("This button allows ID numbers to be changed one at a time."), QStringLiteral("Yes"));
    S().ChangeAnID.push();
    dialogs().messages.clear();
    const auto change = [&](const QString& id, const QString& typed) {
        const int row = rowOf(roster(), id);
        EXPECT_GE(row, 0) << id.toStdString();
        roster().CellGotFocus(row, StudentCol::ID);
        roster().setCell(row, StudentCol::ID, typed);
        return requestsBackup([&] {
            roster().CellLostFocus(row, StudentCol::ID);
            Pump();
        });
    };
    // Hides and lists both kinds again with their buttons: the roster's copies are made again
    // from the master copies.
    const auto hideAndShowBoth = [&] {
        for (PushButton* b : {&S().Primaries, &S().Primaries, &S().Secondaries, &S().Secondaries}) b->push();
    };

    EXPECT_TRUE(change(QStringLiteral("1002"), QStringLiteral("3002")));   // the primary
    EXPECT_TRUE(change(QStringLiteral("1004"), QStringLiteral("3004")));   // a secondary
    EXPECT_TRUE(change(QStringLiteral("3004"), QStringLiteral("3004*")));  // the fixed-slot mark
    EXPECT_TRUE(dialogs().messages.isEmpty());
    EXPECT_TRUE(LinksAreConsistent());
    hideAndShowBoth();
    EXPECT_TRUE(LinksAreConsistent());
    for (const char* gone : {"1002", "1004", "3004"}) EXPECT_EQ(rowOf(roster(), QString::fromLatin1(gone)), -1) << gone;
    for (const char* kept : {"1001", "3002", "1003", "3004*"})
        EXPECT_GE(rowOf(roster(), QString::fromLatin1(kept)), 0) << kept;
    EXPECT_EQ(primaries().cell(0, StudentCol::ID), QStringLiteral("3002"));
    for (int r = 0; r < secondaries().rowCount(); ++r)
        EXPECT_EQ(LinkKey(secondaries(), r), QStringLiteral("3002"));

    // A linked record whose master copy is missing cannot carry its new ID anywhere: the old
    // one is put back and the organiser told why.
    primaries().removeRow(0);
    dialogs().messages.clear();
    dialogs().answer(QStringLiteral("Eve Park is a linked record"));
    EXPECT_FALSE(change(QStringLiteral("3002"), QStringLiteral("5002")));
    EXPECT_GE(rowOf(roster(), QStringLiteral("3002")), 0);
    EXPECT_EQ(dialogs().messages,
              QStringList{QStringLiteral("Eve Park is a linked record whose copy in the Links window cannot be found, "
                                         "so the ID cannot be carried to the records linked with it. The ID 3002 was "
                                         "put back.")});
}

// Change An ID as the organiser does it: the ID cell opened with F2, the new ID typed
// over the old one, the editing ended by Return (and a click on another row after it), by Tab, or
// by a click on another row. Whichever way it ends, the list's check of the typed ID runs once: a
// judged student keeps his ID with his scores, and is told so once; a new ID with the fixed-slot
// mark is taken, backed up and shown whole; a linked primary's new ID reaches his secondaries'
// link keys and comes back after his records are hidden and listed again. With Return the check
// was never reached: the editor closed, the new ID stayed in the roster, and nothing was said.
TEST_F(WindowTest, ATypedIdReachesItsCheckWhicheverWayItsEditingEnds)
{
    buildEvent();
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    // Eve's primary record 1003, her secondary records 1004 and 1005.
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    ASSERT_EQ(primaries().rowCount(), 1);
    ASSERT_EQ(secondaries().rowCount(), 2);
    {
        // Bo (1002) is judged at the station.
        JudgeWindow& station = Judge();
        station.ID.setText(QStringLiteral("1002"));
        station.Go.push();
        for (int k = 0; k + 1 < station.Scores.rowCount(); ++k)
            for (int j = 1; j <= station.JudgeCount; ++j) station.Scores.setCell(k, GridCol::raw(j), QStringLiteral("25"));
        station.AcceptScores.push();
    }
    ListBox& judged = Judged().JudgedList;
    ListBox& results = Results().rList;
    ASSERT_GE(rowOf(judged, QStringLiteral("1002")), 0);
    ASSERT_GT(results.rowCount(), 0);
    S().show();
    QApplication::setActiveWindow(S().window());
    dialogs().answer(QStringLiteral("This button allows ID numbers to be changed one at a time."), QStringLiteral("Yes"));
    S().ChangeAnID.push();
    ASSERT_EQ(roster().columnType(StudentCol::ID), ColumnType::Editable);
    QTableView* view = ListViewForTests(roster());

    enum class End { Return, ReturnThenClick, Tab, Click };
    const auto clickOn = [&](int row, int column) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(roster().index(row, column)).center());
    };
    // Types `typed` over the ID `id` through the cell's editor and ends the editing so.
    const auto typeId = [&](const QString& id, const QString& typed, End end) {
        const int row = rowOf(roster(), id);
        ASSERT_GE(row, 0) << id.toStdString();
        // The keyboard on his ID, F2 opens it with the ID chosen, and the new one is typed over it.
        const QModelIndex cell = roster().index(row, StudentCol::ID);
        view->setFocus(Qt::OtherFocusReason);
        view->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
        QTest::keyClick(view, Qt::Key_F2);
        Pump();
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr) << "the ID cell did not open";
        ASSERT_EQ(QApplication::focusWidget(), editor);
        ASSERT_EQ(editor->selectedText(), id);
        QTest::keyClicks(editor, typed);
        ASSERT_EQ(roster().cell(row, StudentCol::ID), typed);
        const int other = row == 0 ? 1 : 0;
        switch (end) {
        case End::Return:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case End::ReturnThenClick:
            QTest::keyClick(editor, Qt::Key_Return);
            Pump();
            clickOn(other, StudentCol::FirstName);
            break;
        case End::Tab:
            // The next row's ID opens; Escape leaves it as it was.
            QTest::keyClick(editor, Qt::Key_Tab);
            Pump();
            ASSERT_TRUE(roster().editing());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case End::Click:
            clickOn(other, StudentCol::FirstName);
            break;
        }
        Pump();
        ASSERT_FALSE(roster().editing());
    };
    const auto contents = [](const ListModel& list) {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            for (int c = 0; c < list.columnCount(); ++c) out << list.cell(r, c) + QLatin1Char('|') + ListModel::tagText(list.cellTag(r, c));
        return out;
    };
    const QString refused = QStringLiteral("Bo Ray has been judged: the scores are filed under this ID, so it cannot be "
                                           "changed. The ID 1002 was put back.");
    const struct {
        End end;
        const char* name;
        const char* marked;   // Ann's new ID, with the fixed-slot mark
        const char* primary;  // Eve's primary record's new ID
    } ways[] = {
        {End::Return, "Return", "1101*", "3101"},
        {End::ReturnThenClick, "Return and a click on another row", "1102*", "3102"},
        {End::Tab, "Tab", "1103*", "3103"},
        {End::Click, "a click on another row", "1104*", "3104"},
    };
    QString ann = QStringLiteral("1001");
    QString eve = QStringLiteral("1003");
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Bo is judged: his ID goes back, said once, and his card and results keep it.
        const QStringList judgedBefore = contents(judged), resultsBefore = contents(results);
        dialogs().messages.clear();
        dialogs().answer(QStringLiteral("has been judged"));
        EXPECT_FALSE(requestsBackup([&] { typeId(QStringLiteral("1002"), QStringLiteral("1999"), way.end); }));
        // Said once the editor has gone, when the event loop comes to it.
        EXPECT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; })) << "the refusal was never said";
        EXPECT_EQ(dialogs().messages, QStringList{refused});
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_GE(rowOf(roster(), QStringLiteral("1002")), 0);
        EXPECT_EQ(rowOf(roster(), QStringLiteral("1999")), -1);
        EXPECT_EQ(contents(judged), judgedBefore);
        EXPECT_EQ(contents(results), resultsBefore);
        if (dialogs().pending() > 0) return;

        // Ann takes a new ID with the mark: backed up, and the column is as wide as its widest ID.
        dialogs().messages.clear();
        const QString marked = QString::fromLatin1(way.marked);
        EXPECT_TRUE(requestsBackup([&] { typeId(ann, marked, way.end); }));
        EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join('\n').toStdString();
        ASSERT_GE(rowOf(roster(), marked), 0);
        ann = marked;
        EXPECT_EQ(roster().columnWidth(StudentCol::ID), roster().widestTextWidths()[StudentCol::ID] + 10);

        // Eve's primary record: the new ID is her secondaries' link key, and stays after her
        // primary records are hidden and listed again.
        const QString primary = QString::fromLatin1(way.primary);
        EXPECT_TRUE(requestsBackup([&] { typeId(eve, primary, way.end); }));
        EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join('\n').toStdString();
        eve = primary;
        EXPECT_EQ(primaries().cell(0, StudentCol::ID), primary);
        for (int r = 0; r < secondaries().rowCount(); ++r) EXPECT_EQ(LinkKey(secondaries(), r), primary);
        S().Primaries.push();
        S().Primaries.push();
        EXPECT_GE(rowOf(roster(), primary), 0);
        EXPECT_TRUE(LinksAreConsistent());
    }
}

TEST_F(WindowTest, TabMovesTheEditDownTheColumnAndWraps)
{
    S().show();
    for (int i = 0; i < 3; ++i) roster().addRow({QString::number(1001 + i)});
    roster().setColumnType(StudentCol::ID, ColumnType::Editable);
    roster().editCell(2, StudentCol::ID);
    Pump();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(S().holdIdText, QStringLiteral("1003"));
    QTest::keyClick(editor, Qt::Key_Tab);
    Pump();
    // The edit went on at row 0, same column.
    EXPECT_EQ(S().holdIdText, QStringLiteral("1001"));
    EXPECT_FALSE(roster().CellKeyDown(0, StudentCol::ID, 'x'));
}

TEST_F(WindowTest, RowsShadeInThreesUnlessSelected)
{
    for (int i = 0; i < 7; ++i) roster().addRow({QString::number(1001 + i)});
    roster().setListIndex(3);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter g(&img);
    QStringList shaded;
    for (int r = 0; r < 8; ++r)
        if (roster().CellBackgroundPaint(g, r, 0, QRect(0, 0, 10, 10))) shaded << QString::number(r);
    EXPECT_EQ(shaded, QStringList({"0", "6"}));
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(226, 226, 255));
}

TEST_F(WindowTest, TimeColumnEditableWhileMyTimeIsSet)
{
    S().MyTime.setValue(true);
    roster().MouseEnter();
    EXPECT_EQ(roster().columnType(StudentCol::Time), ColumnType::Editable);
    S().MyTime.setValue(false);
    EXPECT_EQ(roster().columnType(StudentCol::Time), ColumnType::Editable);  // until the pointer comes back
    roster().MouseEnter();
    EXPECT_EQ(roster().columnType(StudentCol::Time), ColumnType::Default);
}

TEST_F(WindowTest, MinimizingDropsOnlyAnEmptyLastRow)
{
    S().show();
    S().IDCount = 5;
    roster().addRow({"1001", "Ann", "Lee", "03-Flute", "Lincoln"});
    // A row with nothing in its first five cells goes when the window is minimized.
    roster().addRow({"", "", "", "", "", "10", "E"});
    S().minimize();
    EXPECT_EQ(roster().rowCount(), 1);
    EXPECT_EQ(S().IDCount, 4);
    // A started record, its school not yet chosen, stays; so does an empty one of a link group.
    roster().addRow({"1002", "Bo", "Ray", "03-Flute", ""});
    S().Event_Minimize();
    EXPECT_EQ(roster().rowCount(), 2);
    roster().addRow({"", "", "", "", ""});
    roster().setCellTag(2, LinkTag::Kind, kSecondaryKind);
    S().Event_Minimize();
    EXPECT_EQ(roster().rowCount(), 3);
    EXPECT_EQ(S().IDCount, 4);
    roster().deleteAllRows();
    S().Event_Minimize();
    EXPECT_EQ(S().IDCount, 4);
}

TEST_F(WindowTest, SelectionDecidesEditAndDeleteAndRecounts)
{
    buildEvent();
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    S().CountBox.setText(QStringLiteral("stale"));
    // A secondary record is corrected through its primary record only.
    roster().setListIndex(1);
    EXPECT_FALSE(S().ChangeStudent.isEnabled());
    EXPECT_TRUE(S().Delete.isEnabled());
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("1"));
    roster().setListIndex(0);
    EXPECT_TRUE(S().ChangeStudent.isEnabled());
    // No selection: Delete goes off, Edit stays as it was.
    roster().setListIndex(-1);
    EXPECT_FALSE(S().Delete.isEnabled());
    EXPECT_TRUE(S().ChangeStudent.isEnabled());
}

TEST_F(WindowTest, CellTagsButtonShowsTheTags)
{
    roster().addRow({QStringLiteral("1001")});
    roster().setCellTag(0, 0, QStringLiteral("Primary"));
    S().cTag.push();
    EXPECT_TRUE(roster().showTags());
    EXPECT_EQ(roster().displayText(0, 0), QStringLiteral("Primary"));
    EXPECT_EQ(roster().cell(0, 0), QStringLiteral("1001"));
    S().cTag.push();
    EXPECT_FALSE(roster().showTags());
}

} // namespace
