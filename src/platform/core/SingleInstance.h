#pragma once
// The system-wide lock that lets one copy of the program run at a time. It is named after
// the program file, so copies started from program files of other names do not see each
// other. It lies in the user's runtime folder (or under TESSIVAR_HOME), so one user's copy
// never shuts out another user's. A lock left behind by a copy that crashed is taken over.

#include <QString>
#include <memory>

class QLockFile;

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& programFileName);
    ~SingleInstanceLock();
    // Tries to take the lock without waiting; true when this copy now holds it.
    bool tryEnter();
    void leave();
    bool held() const { return held_; }
    QString path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};
