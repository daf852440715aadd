// One starting copy's single-instance lock as a process of its own, for the tests that start
// several together: lock_taker NAME
//
// It makes the lock named after NAME (in TESSIVAR_HOME, as the program does), prints "ready",
// waits for a line on standard input (the go, so that the copies a test starts all try at
// once), tries to enter the lock and prints its answer on one line:
//   held                      it holds the lock now; it keeps it until standard input ends
//   elsewhere                 another running copy holds it
//   other-computer HOST       the lock names another computer
//   not-made REASON           the lock file could not be made
// and then ends (once standard input ends, when it holds the lock).

#include "platform/core/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lock_taker NAME\n");
        return 2;
    }
    SingleInstanceLock lock(QString::fromLocal8Bit(argv[1]));
    std::printf("ready\n");
    std::fflush(stdout);
    char go[64];
    if (!std::fgets(go, sizeof go, stdin)) return 2;
    QByteArray answer;
    switch (lock.tryEnter()) {
    case SingleInstanceLock::Entry::Held: answer = "held"; break;
    case SingleInstanceLock::Entry::HeldElsewhere: answer = "elsewhere"; break;
    case SingleInstanceLock::Entry::HeldOnAnotherComputer: answer = "other-computer " + lock.otherComputer().toUtf8(); break;
    case SingleInstanceLock::Entry::NotMade: answer = "not-made " + lock.failure().toUtf8(); break;
    }
    std::printf("%s\n", answer.constData());
    std::fflush(stdout);
    if (!lock.held()) return 0;
    // Held until the test lets go: standard input ends.
    char rest[64];
    while (::read(STDIN_FILENO, rest, sizeof rest) > 0) {
    }
    lock.leave();
    return 0;
}
