#include "app/App.h"
#include "platform/core/Memory.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // Under a file-size limit (a shell's `ulimit -f`, as shared and managed machines set) the
    // system would kill the program at the first write past it, with everything since the last
    // save. Ignored, the write fails with "File too large", which the checked writer reports,
    // and the program goes on (saving elsewhere, later backups and quitting stay possible).
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    KeepFreedMemoryForReuse();
    QApplication qapp(argc, argv);
    qapp.setApplicationName(QStringLiteral("Tessivar"));
    qapp.setQuitOnLastWindowClosed(false);
    int code = 0;
    if (App().startUp()) code = qapp.exec();
    // Windows and the frame go before the QApplication does.
    ResetApp();
    return code;
}
