#include <QCoreApplication>
#include <gtest/gtest.h>

// The main of the test executables that link only the headless library: an
// event loop for sockets and timers, no GUI.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
