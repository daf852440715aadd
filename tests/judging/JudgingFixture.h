#pragma once
// A started program with a small event for the judging station: eight rooms of one category
// each, three judges dropping the highest and lowest, category 0 a primary category whose
// students carry two linked cards (categories 8 and 9), two plain students in each of
// categories 1 to 7, one score set of three lines arranged C, A, B. Nothing is judged yet.
// The station's lists, the judged store and the results run under the model tester.

#include "support/AppFixture.h"
#include "support/FullEvent.h"

#include "judging/CorrectionDialogs.h"
#include "judging/JudgeWindow.h"
#include "platform/ListBox.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <QAbstractItemModelTester>
#include <QStringList>

#include <memory>
#include <vector>

// A score-set line as the organiser sets it: name, value, and the card line it is marked on.
struct SetLine {
    QString name;
    QString value;
    QChar card;
};

class JudgingTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static FullEventSize smallSize();
    // The event the test starts from: the small event unless a test asks for another.
    virtual FullEventSize eventSize() const { return smallSize(); }
    // False for a test that makes its event itself, as the organiser does, from nothing.
    virtual bool startsWithAnEvent() const { return true; }
    JudgeWindow& J() { return Judge(); }
    ListBox& judged() { return Judged().JudgedList; }
    ListBox& results() { return Results().rList; }
    ListBox& grid() { return Judge().Scores; }

    // Replaces score set `set` (0-based; added when missing) by the lines, in this order;
    // the other positions stay unused.
    static void setScoreSet(int set, const std::vector<SetLine>& lines);
    // The category's judges, drop box and score set (1-based; 0 none).
    static void setCategory(int row, int judges, bool drop, int scoreSet = 1);
    // The nth plain student of a category, the nth primary record, and its secondaries.
    static QString plainId(int category, int nth = 0);
    static QString primaryId(int nth = 0);
    static QStringList secondaryIdsOf(const QString& primary);
    // Adds a student record to the roster as it stands (tags empty).
    static void addRecord(const QStringList& cells);

    // Types the ID and presses Go.
    void go(const QString& id);
    // Fills judge j's raw column (j = 1 ...) line by line.
    void setRaws(const std::vector<QStringList>& byJudge);
    // Looks the student up, fills the raws and accepts them; true when posted without a dialog.
    void score(const QString& id, const std::vector<QStringList>& byJudge);
    // The whole row: cells, then "tag N=..." for each non-empty tag.
    static QStringList rowTexts(const ListModel& list, int row);
    static QString tag(const ListModel& list, int row, int column) { return ListModel::tagText(list.cellTag(row, column)); }
    static int rowWithId(const ListModel& list, int column, const QString& id);

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
};
