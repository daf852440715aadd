#pragma once
// A long run (Re-Score All, a merge, an e-mail run, a receipt run) reads the event's lists from
// its question to its end. While it does, nothing may change those lists under it: the
// commands that would are refused in words that name the run, and the judging station is held
// (no card is read, nothing is typed in) and given back as it was when the run ends. Every run
// takes the one hold below, so every command asks one place. A download reads no list: its
// hold refuses only what would conflict with it (another event opened or imported while its
// folder is being filled), leaves every command on the lists to the organiser and the station
// to go on judging.
//
// A hold is a scoped object: it begins when made and ends when destroyed, whatever way the
// run leaves. Holds nest (a run inside another keeps the outer one's name); the station is
// held from the first and given back at the last.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct MessageRequest;

// While one stands, every list shows its readers only what was committed: a cell typed half-way
// and left open holds the text it had before its editing began, its editor keeping the typing,
// which goes into the cell again when the last one ends (see ListBox::readByRuns). It is the one
// way any code that writes the event out reads the lists: every save and backup (TakeSnapshot),
// every text file, printout and message. A file never holds a text the list's checks have not
// let in, and the typing goes on untouched. Every run on the lists reads under one from its start
// to its end. So does the ranking and seating of the results, run or no run: the seats it gives
// are what is printed and sent, and a count or a group's name that an Escape would take back must
// not decide them. It is scoped, for code that reads and does not wait on the event loop
// meanwhile (a box of its own aside, which keeps the organiser out of the lists).
class CommittedTextOnly {
public:
    CommittedTextOnly();
    ~CommittedTextOnly();
    CommittedTextOnly(const CommittedTextOnly&) = delete;
    CommittedTextOnly& operator=(const CommittedTextOnly&) = delete;
};

class RunHold {
public:
    // run: the run's name as a message reads it after "while", e.g. "Re-Score All", "the
    // e-mail run". What a run holds: the lists (and the judging station with them), or only the
    // event as a whole (another event opened or imported).
    enum class Scope { Lists, Event };
    explicit RunHold(const QString& run, Scope scope = Scope::Lists);
    ~RunHold();
    RunHold(const RunHold&) = delete;
    RunHold& operator=(const RunHold&) = delete;

    // Whether any run holds the lists now, and the name of the outermost one.
    static bool active();
    static QString current();
    // Whether any run holds the event (a run on the lists holds it too), and the name of the
    // outermost such run.
    static bool eventHeld();
    static QString eventHolder();
    // Whether a run holds the judging station now.
    static bool stationHeld();
    // Whether the organiser agreed to stop a run under way for a quit (see QuitAnswer).
    static bool quitStopping();

    bool holdsLists() const { return scope_ == Scope::Lists; }

    // What the run answers when the program is asked to quit under it (File > Quit, the frame's
    // close box, the set-up's Exit Tessivar). Unless it asks a question of its own (`ask`, true
    // when the run stopped or had ended), the quit asks "<Run> is under way: <notDone> Stop <run>
    // and quit?", No the default. Yes calls `stop`, which ends the run at once and says how far it
    // got; a run without `stop` is marked (`stopAsked`), and stops at its next step of its own.
    // Each run names only the answers it gives (designated initializers); the others stay empty.
    struct QuitAnswer {
        std::function<QString()> notDone = {};
        std::function<void()> stop = {};
        std::function<bool()> ask = {};
    };
    void answerQuitWith(QuitAnswer answer) { quit_ = std::move(answer); }
    // The organiser agreed to stop the run for a quit.
    bool stopAsked() const { return stopAsked_; }
    // The run has ended and is about to say so, its hold still standing (its last box up): the
    // quit's question about it, up now, asks nothing any more and is taken down, and a quit asked
    // from now on no longer asks about it. Either way the quit goes on with the ordinary question
    // once the run has said how it ended and its hold is gone. The end of the hold does the same.
    void ending();

private:
    friend bool RunsStoppedForQuit();
    // The quit's question to this run; false when the organiser keeps it going.
    bool askToStopForQuit();

    // A run that waits on the event loop (the e-mail run) may end before one that began
    // inside it: each hold leaves the list as itself, not as the last one taken.
    QString run_;
    Scope scope_;
    // A run on the lists reads them as committed for its whole course.
    std::optional<CommittedTextOnly> committed_;
    QuitAnswer quit_;
    bool stopAsked_ = false;
    bool ending_ = false;
    // The quit's question about this run while it is up.
    const MessageRequest* quitQuestion_ = nullptr;
};

// Tells when the first hold of the lists and the station begins and the last one ends, for
// whatever must be held with them (the judging station, the cells open for typing).
class RunHolds : public QObject {
    Q_OBJECT
public:
    static RunHolds& instance();
signals:
    // A reader of committed text only (a run on the lists, the ranking, a writer) is about to
    // read: a cell typed half-way shows the text it had before its editing began (see
    // CommittedTextOnly). A run on the lists is not held yet.
    void committedTextWanted();
    // The last such reader is done: the typing goes into its cell again.
    void committedTextDone();
    void holdChanged(bool held);
    // The last run under way has ended.
    void allEnded();
};

// The quit's word with every run under way, the outermost first: each is asked (see
// RunHold::QuitAnswer), and stopped on Yes. False as soon as the organiser keeps one going; true
// when every run has stopped or was told to stop. A run told to stop that is still on its way
// out (it stops at its next step) still holds: the quit goes on once the last hold ends
// (RunHolds::allEnded).
bool RunsStoppedForQuit();

// When a run holds the lists: says "<command> is not available while <run> is under way.
// Wait until it ends." and returns true. Otherwise returns false and says nothing. For every
// command that changes a judged card, a results row or a student.
bool RefusedWhileRunning(const QString& command);
// The refusal of a command that the run under way has already refused (a typed cell put back
// inside its commit), to be said once the editing has closed: in the words of the run that
// refused it, even if that run has ended by then.
std::function<void()> RefusalToSayLater(const QString& command);
// The same for a command that replaces or adds to the event as a whole (open, new, an import):
// refused by every run, a download included.
bool RefusedWhileEventHeld(const QString& command);
