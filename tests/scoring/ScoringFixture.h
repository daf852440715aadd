#pragma once
// A started program for the judged-card store's tests: the store, the results and the
// statistics under the model tester, and helpers that write judged cards and results rows in
// the layout posting gives them.

#include "support/AppFixture.h"
#include "support/FullEvent.h"

#include "platform/ListBox.h"
#include "results/ResultsWindow.h"
#include "scoring/JudgedWindow.h"

#include <QAbstractItemModelTester>
#include <QStringList>

#include <memory>
#include <vector>

class ScoringTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A small event: four categories of three judges, the first a primary with two linked
    // cards (categories 4 and 5), no students.
    void buildEvent(int judges = 3);

    ListBox& judged() { return Judged().JudgedList; }
    ListBox& results() { return Results().rList; }

    struct Card {
        QString id;
        QString category;              // category reference, tag 1
        QStringList judgeTotals;       // judge 1.. totals (numbers as text); a tag per total
        QString score;                 // column 1
        QString kind;                  // tag 2
        QString link;                  // tag 0
        QString stamp = QStringLiteral("3/14/2026 9:00:00 AM");
        QStringList raws;              // from column 3
    };
    // Appends a judged card: judge total tags (99 - category, "-", "0000.00"), tag 17 their sum.
    int addCard(const Card& card);
    // Appends a results row: Category, ID, names, school, Score and the ranking key; kind and
    // link key in tags 0 and 1.
    int addResult(const QString& id, const QString& category, const QString& score, const QString& key,
                  const QString& kind = {}, const QString& link = {});
    // The cell tag texts of a column, row by row.
    QStringList tagColumn(const ListModel& list, int column) const;
    QStringList cellColumn(const ListModel& list, int column) const;
    static QString tag(const ListModel& list, int row, int column) { return ListModel::tagText(list.cellTag(row, column)); }
    // The row whose column holds the text, -1 when none.
    static int rowOf(const ListModel& list, int column, const QString& text);

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
};
