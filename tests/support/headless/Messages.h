#pragma once
// Warnings and critical messages fail the running test. The program reports its own misuse (a
// cell written out of range, a permutation that is none ...) only through such messages, so a
// test that passes while one is logged hides a fault. Qt's own notices about the platform it
// runs on (the offscreen plugin's missing features, an unset runtime folder) are let through.

#include <QString>

// Installs the message handler; the shared test main calls it once.
void InstallMessageGuard();

// A test that provokes a warning on purpose declares it for the life of this object: matching
// messages (their text contains `contains`) are taken instead of failing the test, and the
// object fails the test when none came.
class ExpectMessage {
public:
    explicit ExpectMessage(const QString& contains);
    ~ExpectMessage();
    ExpectMessage(const ExpectMessage&) = delete;
    ExpectMessage& operator=(const ExpectMessage&) = delete;
    int seen() const { return seen_; }

private:
    friend struct MessageGuard;
    QString contains_;
    int seen_ = 0;
};
