#pragma once
// The one place where the event's windows meet the event value of the data file: gathering
// every stored list and setting into an EventData, and applying a value that a read gave back
// to the windows, section by section, with the steps that follow each section.
//
// Saving and backups gather; opening and the imports apply. A list or setting that a later
// part of the program adds to the file gets one line in each direction here.

#include "formats/EventData.h"
#include "platform/ListBox.h"

#include <QString>

// One list as a snapshot holds it: its rows shared with the list (see ListModel::Rows).
struct ListSnapshot {
    int columns = 0;
    QStringList headings;
    ListModel::Rows rows;
    bool withTags = false;
};

// The event at one moment, taken on the GUI thread at little cost (the lists' rows are shared,
// not copied), and turned into the event value later, on any thread, by EventFromSnapshot.
struct EventSnapshot {
    EventData event;  // every setting; the lists below still empty
    ListSnapshot Groups, Category, SingleCategory, MultipleCategory, Schedule, CategoryScoring;
    ListSnapshot DirectorList, StudentList, Primary, Secondary, JudgedList, rList;
};

// Every list and setting that the file stores, as the windows hold them now. Runs on the GUI
// thread and changes nothing, except that a companion director-field list without rows is
// given its four empty rows first, as the file always holds four. A cell being typed in is taken
// as committed (see CommittedTextOnly): what the list's checks have let in.
EventSnapshot TakeSnapshot();
EventData EventFromSnapshot(const EventSnapshot& snapshot);
// Both at once.
EventData GatherEvent();

// Applies what a good read gave (the read's status must be Read) to the windows of a cleared
// event, in file order, with the steps that follow the sections: after the set-up the score
// display, the companion columns and the stale-file check of the file at `path`; after the
// tie-break order the directors' window is hidden; after the roster its count; after a results
// section the column fitting and the removal of trailing blank rows; at the end, the roster
// window in front. Stops where `mode` stops.
void ApplyEvent(const EventRead& read, EventReadMode mode, const QString& path);

// One stored list into a list box: its column count (a stored count of 0 keeps the list's
// own), its headings when stored, every row with its cells, tags and check boxes.
void ApplyDataList(const DataList& from, ListModel& to);
