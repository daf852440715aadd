#include "app/App.h"
#include "platform/core/Memory.h"

#include <QApplication>

int main(int argc, char** argv)
{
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
