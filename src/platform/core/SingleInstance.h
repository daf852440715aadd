#pragma once
// The system-wide lock that lets one copy of the program run at a time. It is named after
// the program file, so copies started from program files of other names do not see each
// other. It lies in the user's runtime folder (or under TESSIVAR_HOME), so one user's copy
// never shuts out another user's. A lock left behind by a copy that crashed on this computer is
// taken over, and so is one that names no holder at all (empty or unreadable); one that names
// another computer is not, as that computer may still run the program.

#include <QString>
#include <memory>

class QLockFile;

class SingleInstanceLock {
public:
    enum class Entry {
        Held,                  // this copy holds the lock now
        HeldElsewhere,         // another running copy on this computer holds it
        HeldOnAnotherComputer, // the lock names another computer (a home shared by several):
                               // whether the program still runs there is not known here
        NotMade,               // the lock file could not be made (a full disk, a folder that
                               // cannot be written or is no folder, something else standing
                               // at its path): whether another copy runs is not known
    };

    explicit SingleInstanceLock(const QString& programFileName);
    ~SingleInstanceLock();
    // Tries to take the lock. It never waits on another copy for long (only while one that
    // starts at the same moment examines the lock), and never on anything standing at the
    // lock's path.
    Entry tryEnter();
    void leave();
    bool held() const { return held_; }
    QString path() const { return path_; }
    QString folder() const;
    // After NotMade: why, in words ("No space left on device", ""tessivar.lock" is a folder,
    // not a lock file").
    QString failure() const { return failure_; }
    // After HeldOnAnotherComputer: the name of the computer that the lock names.
    QString otherComputer() const { return otherComputer_; }
    // How long tryEnter waits for other copies that examine the lock at the same moment (a few
    // milliseconds each) before it takes the one that holds them up for a copy that runs.
    void setGuardWait(int ms) { guardWait_ = ms; }

private:
    enum class Found;
    struct Look;
    Look examine(bool remove);
    QString whyNotMade(int errorAfterTry) const;
    QString fileName() const;

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
    QString failure_;
    QString otherComputer_;
    int guardWait_ = 15000;
};
