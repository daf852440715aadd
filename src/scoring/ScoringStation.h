#pragma once
// What the judged-card store, the score adjustment and re-totalling need of the judging
// station: the student on screen with his grid and combined totals, the adjustment note, the
// card reader's switch, and the station's own lookup, totals and posting of a stored card.
//
// The station fills these in when it is built and empties them when it goes; until then (and
// in tests that build their own lists) everything here is null, and the users of a missing
// piece do nothing with it.

#include "platform/ListBox.h"

#include <QPointer>
#include <QString>

#include <functional>

struct PostingLists;
class ProgressBar;
class StaticText;

struct ScoringStation {
    // The student on screen: row 0, none while the list has no row. Cell (0, 0) is his ID,
    // cell (0, 3) his category reference, tag (0, 0) his kind, on a secondary tag (0, 2) his
    // primary's ID.
    QPointer<ListModel> ScoreStudent;
    // The score grid; its bottom-right cell holds the grand total once every judge is in.
    QPointer<ListModel> Scores;
    // A primary's combined totals, visible only while a primary record is on screen; its
    // bottom-right cell holds the combined total, or "incomplete.".
    QPointer<ListBox> ScratchBox;
    // The adjustment note of the student on screen.
    QPointer<StaticText> AdjustmentMsg;
    // Progress of re-totalling every card; hidden except during a run.
    QPointer<ProgressBar> ProgressBar1;

    // True while a card reader model is chosen (not keyboard entry).
    std::function<bool()> cardMode;
    std::function<void()> ReaderON;
    std::function<void()> ReaderOFF;
    // Back to waiting for the next ID typed, as after every other way back to the station.
    std::function<void()> IDReady;

    // Re-totalling a stored card, in this order:
    // Looks the student up by a card's ID, as every store knows him (SameStudentId; the roster,
    // then the link lists), and puts him on screen; false when there is none.
    std::function<bool(const QString& id)> SearchStudent;
    // Builds his grid from the judged card at that row of the cards (a re-totalling's own) and
    // totals it under the current set-up, applying no stored adjustment.
    std::function<void(const ListModel& cards, int row)> TotalStoredCard;
    // Posts the student on screen into the lists given: his judged card and results row, a
    // completed primary's combined rows, the recount.
    std::function<void(const PostingLists& into)> PostStudent;
    // A run that went through the stored cards ends, whole or stopped: no student on screen.
    std::function<void()> ReadyAfterRun;
    // A run begins: Escape pressed before it does not stop it.
    std::function<void()> StartRun;
    // True while the Escape key is held down, or once it has been pressed since the run began.
    std::function<bool()> EscapeHeld;

    void clear() { *this = ScoringStation(); }
};

// The one station of the program.
ScoringStation& Station();

// Helpers over the station's lists, safe while a piece is missing.
namespace OnScreen {
// The ID, kind and (for a secondary) primary ID of the student on screen; empty when none.
QString id();
QString kind();
QString primaryId();
bool hasStudent();
bool isPrimary();
bool isSecondary();
bool cardMode();
void readerOn();
void readerOff();
// The bottom-right cell of a list; empty for a missing or empty list.
QString lastCell(const ListModel* list);
void setLastCell(ListModel* list, const QString& text);
}
