#pragma once
// Posting scored students: the operations are the Judge window's (InsertIntoJudged, ToResults,
// CountAuditioned, DeleteIDResults); this is what runs over many students at once needs.

class ListModel;

// The lists a student is posted into: the event's judged cards and results, or those a
// re-totalling builds of its own (RescoreLists) and puts in their place when it ends.
struct PostingLists {
    ListModel& cards;
    ListModel& results;
};
// The event's own: the judged-card store and the results list.
PostingLists EventLists();

// While one lives, the audition counts (and the statistics built from them) are not recounted
// after each posted or removed student but once, when the last batch ends: runs over the whole
// roster or every stored card post thousands of students.
class ScoringBatch {
public:
    ScoringBatch();
    ~ScoringBatch();
    ScoringBatch(const ScoringBatch&) = delete;
    ScoringBatch& operator=(const ScoringBatch&) = delete;
    static bool active();
};
