#pragma once
// A started program with a small set-up of our own (groups and categories written straight
// into the set-up's lists) and results rows in the layout posting gives them.

#include "support/AppFixture.h"

#include "platform/ListBox.h"
#include "results/ResultsWindow.h"

#include <QAbstractItemModelTester>
#include <QStringList>
#include <memory>

class ResultsTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The event "Spring Festival" with these groups (top first) and categories "Cat 0" ...,
    // every one active, every group count empty.
    void makeEvent(const QStringList& groups, int categories);
    // Group counts of a category row, group 1 first.
    void setCounts(int categoryRow, const QStringList& counts);
    // "01-Cat 1".
    static QString reference(int categoryRow);
    // Appends a results row: the ranking key from the category and score (and one tie-break
    // field), the school-grade cell "North-" + grade; kind and link key in tags 0 and 1.
    int addStudent(const QString& id, int categoryRow, double score, const QString& grade = QStringLiteral("10"),
                   const QString& kind = {}, const QString& link = {});
    // One column of the results, row by row.
    QStringList column(int c) const;
    QStringList seats() const { return column(ResultsCol::Group); }
    QStringList ids() const { return column(ResultsCol::ID); }
    ListBox& results() { return Results().rList; }

private:
    std::unique_ptr<QAbstractItemModelTester> tester_;
};
