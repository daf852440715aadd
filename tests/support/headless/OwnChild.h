#pragma once
// A process a test starts for itself (a print scheduler, a mail or FTP server, socat, a helper)
// ends with the test program, however the program ends: a crash, an abort, or ctest's kill at
// its time limit leaves none of them running, orphaned, for as long as the machine runs. The
// kernel kills the child as the thread that started it ends: start them from the main thread.
// SIGKILL ends a stopped child too (a scheduler held with SIGSTOP).

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

inline void EndWithThisProgram(QProcess& process)
{
    const pid_t parent = getpid();
    // Runs in the child, between the fork and the exec.
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program ended between the fork and the line above: no signal would come.
        if (getppid() != parent) _exit(127);
    });
}
