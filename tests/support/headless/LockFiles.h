#pragma once
// What the single-instance tests write where a lock file belongs: the lines a copy of the program
// writes in its lock, and the processes and computer such a lock names.

#include <QByteArray>
#include <QProcess>
#include <QtGlobal>

// The number of a process that has ended and been reaped (-1 when none could be started).
qint64 deadProcessId();

// A lock file as a copy of the program writes it: its process number, its program file's name,
// its computer's name, unique id and current run, one a line.
QByteArray lockNaming(qint64 pid, const QByteArray& program, const QByteArray& computer, const QByteArray& computerId,
                      const QByteArray& bootId);

// Whom the lock files of a test name: a process that runs for the object's life (a `sleep`), one
// that has ended, and this computer by its name, unique id and current run.
class LockSubjects {
public:
    LockSubjects();
    ~LockSubjects();
    LockSubjects(const LockSubjects&) = delete;
    LockSubjects& operator=(const LockSubjects&) = delete;
    // Whether the running process started and an ended one was had (a test asserts it before it
    // relies on them).
    bool ready() const { return started_ && names_.dead > 0; }
    struct Names {
        qint64 live = -1;
        qint64 dead = -1;
        QByteArray host, id, boot;
    };
    const Names& names() const { return names_; }

private:
    QProcess sleeper_;
    bool started_ = false;
    Names names_;
};
