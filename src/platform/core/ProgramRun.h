#pragma once
// Who a running copy of the program is, as a file it leaves may name it (a lock, a write's note):
// its process number, its program file's name, its computer's name and unique id, and the id of
// that computer's current run. Another copy reading the file can then tell whether that copy
// still runs (on this computer), or only that it is on another computer.

#include <QByteArray>
#include <QString>

struct ProgramRun {
    qint64 pid = 0;
    QString program;       // the program file's name
    QString computer;      // the computer's name
    QByteArray computerId; // the computer's unique id (may be missing)
    QByteArray bootId;     // the id of the computer's current run (may be missing)
};

// This copy of the program.
ProgramRun ThisProgramRun();
// The computer's unique id decides when both are known; its name does otherwise.
bool OnThisComputer(const ProgramRun& run);
// The computer's name for the organiser (its id when it has none).
QString ComputerName(const ProgramRun& run);
// Whether a process of that number is there (whoever's it is).
bool ProcessExists(qint64 pid);
// Whether the run is a live process of this computer, of this boot, that runs the program it
// names: not one that has ended, nor one of an earlier boot, nor a number given to another
// program since. By default a process of another user counts as none (a file in this user's own
// folder was made by this user's copies); one in a folder that others share may be theirs.
enum class RunBy { ThisUser, AnyUser };
bool RunsHere(const ProgramRun& run, RunBy by = RunBy::ThisUser);
