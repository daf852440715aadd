/*
 * Grabs the frame and paints the program's other visible windows over it, then writes the result
 * as a PNG.
 */
#include "support/Screens.h"

#include "app/App.h"
#include "platform/Frame.h"
#include "platform/Window.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

QString SaveScreen(const QString& name)
{
    Frame* frame = App().frame();
    if (!frame) return {};
    Pump(20);
    QImage shot = frame->grab().toImage();
    QPainter p(&shot);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == frame || !top->isVisible() || !qobject_cast<Window*>(top)) continue;
        // Both corners are in screen coordinates: a dialog at (300, 200) over a frame at (100, 50)
        // is drawn at (200, 150).
        const QPoint at = top->geometry().topLeft() - frame->geometry().topLeft();
        p.drawPixmap(at, top->grab());
    }
    // The painter must let go of the image before it is saved.
    p.end();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return shot.save(path) ? path : QString();
}
