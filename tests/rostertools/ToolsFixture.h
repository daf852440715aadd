#pragma once
// A started program with the small event of the roster tests (Oboe a primary category with two
// linked cards, "Card 04" and "Card 05"; English Horn, Bassoon and Flute plain; three schools)
// and the students each test adds through the roster's own dialog.

#include "support/RosterFixture.h"

#include <QStringList>

class ToolsTest : public RosterTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs a tool's own list under the model tester from now on.
    void watch(QAbstractItemModel& model);
    // The event built for each test.
    virtual FullEventSize eventSize() const { return smallSize(); }

    // Every record of the roster and both Links lists, one line each (cells and cell tags), in
    // list order: what must stay the same when a tool changes nothing.
    static QStringList allRecords();
    // The same lines in sorted order: the records, whatever order a list holds them in.
    static QStringList recordSet();
    // The row of the record with that first name whose category ends with category; -1 when none.
    static int rowOf(const ListModel& list, const QString& first, const QString& category);
    // Stands for a card scored at the judging station: a results row for the ID.
    static void scoreResult(const QString& id);
    // Adds n students of one category and school, with first names "Pupil 01" ...
    void addPupils(int n, const QString& category, const QString& school, const QString& last);

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
};
