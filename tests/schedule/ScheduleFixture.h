#pragma once
// A started program with a small event for the schedule tools: four rooms of one category
// each (Oboe and English Horn primary categories with two linked cards each, Bassoon and
// Flute plain), ten plain students and four link groups, three schools; nothing judged. The
// roster is shown in the frame, so that rows are picked as the organiser picks them.

#include "support/RosterFixture.h"

#include <QStringList>
#include <map>

// The start of the message that refuses a rebuild needing IDs past the last.
inline const QString kOutOfIds = QStringLiteral("The students cannot be scheduled: they need");

// Every record of the roster and both Links lists, one line each (cells and link tags), in
// list order: what must stay the same when nothing may change.
QStringList AllRecords();

class ScheduleTest : public RosterTest {
protected:
    void SetUp() override;

    static FullEventSize scheduleSize();
    // Clicks a row of the roster's view; with ctrl, adds it to the selection.
    void clickRow(int row, bool ctrl = false);
    // The roster row of the record with that first name and category name; -1 when none.
    int rowOfStudent(const ListModel& list, const QString& first, const QString& category);
    static QStringList everything() { return AllRecords(); }
    // The records of a list by identity (first name and category), with the cells of columns.
    std::map<QString, QStringList> byStudent(const ListModel& list, const std::vector<int>& columns);
    // Edits the record of that roster row through the dialog, moving it to another category.
    void moveToCategory(int row, const QString& reference);
    // The number of roster rows of a kind ("" for plain records).
    int listed(const QString& kind);
    // Moves the category into the judge room of another, as a shared room.
    void shareRoom(const QString& category, const QString& withCategory);
};

// The small event with six students in plain categories and no linked record.
class PlainRosterTest : public RosterTest {
protected:
    void SetUp() override;
};
