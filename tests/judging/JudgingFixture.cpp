/*
 * Prepares an event for judging tests and gives them short ways to change its setup, find
 * students, enter scores and read list rows as text. SetUp clears the port choice, builds the
 * event, puts model testers on the lists and then shows the judging window; TearDown removes the
 * testers before the base class cleans up. Scoring goes through the window's own controls: score
 * calls go, fills the grid with setRaws and presses the accept button.
 */
#include "JudgingFixture.h"

#include "app/App.h"
#include "judging/ChatsworthPortWindow.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "schedule/LinkTags.h"

#include <QFile>

void JudgingTest::SetUp()
{
    AppTest::SetUp();
    // A port chosen by an earlier test is no choice of this one.
    QFile::remove(PreferencesFolder() + QStringLiteral("/TessivarMyPrefs.txt"));
    // The choice is held in the window's field as well as in the file, so both are reset.
    ChatsworthPort().CurrentPort.setText(QStringLiteral("None"));
    if (startsWithAnEvent()) BuildFullEvent(eventSize());
    // The testers are attached after the event is built, so they watch the changes a test makes
    // and not the first filling. In Fatal mode a broken model rule ends the whole test program at
    // once.
    for (ListModel* m : std::initializer_list<ListModel*>{&Judge().Scores, &Judge().ScoreStudent, &Judge().ScratchBox,
                                                          &Judged().JudgedList, &Results().rList})
        testers_.push_back(std::make_unique<QAbstractItemModelTester>(m, QAbstractItemModelTester::FailureReportingMode::Fatal));
    Judge().show();
}

void JudgingTest::TearDown()
{
    // Each tester is bound to a list, so they go before the base class tears down.
    testers_.clear();
    AppTest::TearDown();
}

FullEventSize JudgingTest::smallSize()
{
    return FullEventSize{.rooms = 8, .judges = 3, .directors = 3, .plainStudents = 14, .linkGroups = 2,
        .primaryCategories = 1, .secondariesPerGroup = 2, .scoreLines = 3, .judged = false};
}

// Takes at most twelve lines, with cards from A to L and none repeated. For cards C, A, B the
// first three positions hold C, A, B, and the remaining nine get D to L.
void JudgingTest::setScoreSet(int set, const std::vector<SetLine>& lines)
{
    SetupWindow& s = ::Setup();
    // Grows the store only when needed and keeps the sets already there: with one set present,
    // asking for index 2 makes three.
    if (int(s.ScoreSets.size()) <= set) s.ScoreSets.resize(size_t(set) + 1);
    SetupWindow::ScoreSet& store = s.ScoreSets[size_t(set)];
    std::vector<bool> used(12, false);
    for (size_t p = 0; p < lines.size(); ++p) used[size_t(lines[p].card.unicode() - u'A')] = true;
    // Unused lines keep the card lines nobody took, in order.
    int nextFree = 0;
    for (int p = 0; p < 12; ++p) {
        int card;
        QString name, value;
        if (p < int(lines.size())) {
            card = lines[size_t(p)].card.unicode() - u'A';
            name = lines[size_t(p)].name;
            value = lines[size_t(p)].value;
        } else {
            while (used[size_t(nextFree)]) ++nextFree;
            card = nextFree++;
        }
        // The card is stored both as a letter and as its 0-based number, so C goes in with "2".
        store[size_t(p)] = {QString(QChar(u'A' + card)), name, value, QString::number(card)};
    }
}

// The score set counts from 1 here but from 0 in setScoreSet: lines stored there at index 1 are
// chosen here with 2.
void JudgingTest::setCategory(int row, int judges, bool drop, int scoreSet)
{
    ListBox& cat = ::Setup().Category;
    cat.setCell(row, CategoryCol::Judges, QString::number(judges));
    cat.setCellCheck(row, CategoryCol::DropHighLow, drop);
    cat.setCell(row, CategoryCol::ScoreSet, QString::number(scoreSet));
}

// The count nth goes down only on rows that match both category and kind, so 0 gives the first
// match in roster order and 1 the second.
QString JudgingTest::plainId(int category, int nth)
{
    const ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (IntVal(roster.cell(r, StudentCol::Category)) == category && RecordKind(roster, r).isEmpty() && nth-- == 0)
            return roster.cell(r, StudentCol::ID);
    // Records a failure without stopping the test, which then carries on with a null ID.
    ADD_FAILURE() << "no plain student in category " << category;
    return {};
}

QString JudgingTest::primaryId(int nth)
{
    const ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (IsPrimaryRecord(roster, r) && nth-- == 0) return roster.cell(r, StudentCol::ID);
    ADD_FAILURE() << "no primary record";
    return {};
}

// An ID that is not in the roster gives an empty list and records no failure.
QStringList JudgingTest::secondaryIdsOf(const QString& primary)
{
    const ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (roster.cell(r, StudentCol::ID) == primary) return LinkedIds(roster, r);
    return {};
}

void JudgingTest::addRecord(const QStringList& cells)
{
    Students().StudentList.addRow(cells);
}

void JudgingTest::go(const QString& id)
{
    Judge().ID.setText(id);
    Judge().Go.push();
}

void JudgingTest::setRaws(const std::vector<QStringList>& byJudge)
{
    // The outer index is the judge and the inner one the line: byJudge[1][0] goes to the first
    // line in judge 2's column. A short list leaves the cells below it as they were.
    for (size_t j = 0; j < byJudge.size(); ++j)
        for (int k = 0; k < byJudge[j].size(); ++k) grid().setCell(k, GridCol::raw(int(j) + 1), byJudge[j][k]);
}

void JudgingTest::score(const QString& id, const std::vector<QStringList>& byJudge)
{
    // The lookup comes first so that the raws are entered for this student.
    go(id);
    setRaws(byJudge);
    Judge().AcceptScores.push();
}

QStringList JudgingTest::rowTexts(const ListModel& list, int row)
{
    QStringList out;
    // Empty cells at the end are dropped but inner ones stay, and tags keep their true column
    // number. Cells "7", "", "x", "" with tag "5" on column 3 give "7", "", "x", "tag 3=5".
    for (int c = 0; c < list.columnCount(); ++c) out << list.cell(row, c);
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    for (int c = 0; c < list.columnCount(); ++c) {
        const QString t = tag(list, row, c);
        if (!t.isEmpty()) out << QStringLiteral("tag %1=%2").arg(c).arg(t);
    }
    return out;
}

// Gives the first matching row, or -1 when there is none.
int JudgingTest::rowWithId(const ListModel& list, int column, const QString& id)
{
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.cell(r, column) == id) return r;
    return -1;
}
