#pragma once
// The system-wide lock that lets one copy of the program run at a time. It is named after
// the program file, so copies started from program files of other names do not see each
// other. It lies in the user's runtime folder (or under TESSIVAR_HOME), so one user's copy
// never shuts out another user's. A lock left behind by a copy that crashed is taken over, and
// so is one that names no holder at all (empty or unreadable).

#include <QString>
#include <memory>

class QLockFile;

class SingleInstanceLock {
public:
    enum class Entry {
        Held,          // this copy holds the lock now
        HeldElsewhere, // another running copy holds it
        NotMade,       // the lock file could not be made (a full disk, a folder that cannot be
                       // written or is no folder): whether another copy runs is not known
    };

    explicit SingleInstanceLock(const QString& programFileName);
    ~SingleInstanceLock();
    // Tries to take the lock without waiting.
    Entry tryEnter();
    void leave();
    bool held() const { return held_; }
    QString path() const { return path_; }
    QString folder() const;
    // After NotMade: the system's reason ("No space left on device", "Not a directory").
    QString failure() const { return failure_; }

private:
    enum class Holder { Running, Gone, Unreadable };
    Holder holder() const;
    // What became of a lock file that names no holder: taken over by this copy, being taken over
    // by another starting copy, or neither (it names a holder after all, or cannot be removed).
    enum class Takeover { None, Taken, ByAnother };
    Takeover takeOverNamelessLock(int& error);
    QString whyNotMade(int errorAfterTry) const;

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
    QString failure_;
};
