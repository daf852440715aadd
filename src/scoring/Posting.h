#pragma once
// Posting scored students: the operations are the Judge window's (InsertIntoJudged, ToResults,
// CountAuditioned, DeleteIDResults); this is what runs over many students at once needs.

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
