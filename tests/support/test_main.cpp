#include "support/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test executable shares this main: windows and list views need a QApplication, and a
// warning or critical message from the program fails the test that caused it.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    InstallMessageGuard();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
