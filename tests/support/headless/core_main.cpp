#include "support/headless/Messages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The main of the test executables that link only the headless library: an
// event loop for sockets and timers, no GUI. A warning or critical message from the program
// fails the test that caused it, as in the GUI tests.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InstallMessageGuard();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
