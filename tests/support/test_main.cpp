#include "support/headless/Messages.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test executable shares this main: windows and list views need a QApplication, and a
// warning or critical message from the program fails the test that caused it.
int main(int argc, char** argv)
{
    // Offscreen, the screen is that of a small laptop (1366 x 768), so that what the tests see
    // of the frame's room for its windows is what an organiser meets, not the plugin's default.
    QTemporaryDir screenDir;
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const QString config = screenDir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                        "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1}]})");
            f.close();
            platform = "offscreen:configfile=" + config.toLocal8Bit();
        } else {
            platform = "offscreen";
        }
        qputenv("QT_QPA_PLATFORM", platform);
    }
    ::testing::InitGoogleTest(&argc, argv);
    InstallMessageGuard();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
