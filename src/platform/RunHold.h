#pragma once
// A long run (Re-Score All, a merge, an e-mail run, a receipt run) reads the event's lists from
// its question to its end. While it does, nothing may change those lists under it: the
// commands that would are refused in words that name the run, and the judging station is held
// (no card is read, nothing is typed in) and given back as it was when the run ends. Every run
// takes the one hold below, so every command asks one place. A download reads no list: it
// takes a hold that refuses the commands (a new event, an import, while its folder is being
// filled) and leaves the station to go on judging.
//
// A hold is a scoped object: it begins when made and ends when destroyed, whatever way the
// run leaves. Holds nest (a run inside another keeps the outer one's name); the station is
// held from the first and given back at the last.

#include <QObject>
#include <QString>

class RunHold {
public:
    // run: the run's name as a message reads it after "while", e.g. "Re-Score All", "the
    // e-mail run".
    enum class Station { Held, Free };
    explicit RunHold(const QString& run, Station station = Station::Held);
    ~RunHold();
    RunHold(const RunHold&) = delete;
    RunHold& operator=(const RunHold&) = delete;

    // Whether any run holds the lists now, and the name of the outermost one.
    static bool active();
    static QString current();
    // Whether a run holds the judging station now.
    static bool stationHeld();

private:
    // A run that waits on the event loop (the e-mail run) may end before one that began
    // inside it: each hold leaves the list as itself, not as the last one taken.
    QString run_;
    Station station_;
};

// Tells when the first hold of the station begins and the last one ends, for whatever must be
// held with the lists (the judging station).
class RunHolds : public QObject {
    Q_OBJECT
public:
    static RunHolds& instance();
signals:
    void holdChanged(bool held);
};

// When a run holds the lists: says "<command> is not available while <run> is under way.
// Wait until it ends." and returns true. Otherwise returns false and says nothing.
bool RefusedWhileRunning(const QString& command);
