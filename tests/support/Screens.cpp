#include "support/Screens.h"

#include "app/App.h"
#include "platform/Frame.h"
#include "platform/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>

QString SaveScreen(const QString& name)
{
    Frame* frame = App().frame();
    if (!frame) return {};
    QCoreApplication::processEvents();
    QPixmap shot = frame->grab();
    QPainter g(&shot);
    // Dialogs are windows of their own: drawn front-most last, centred on the frame.
    const std::vector<Window*> open = Window::openWindows();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        Window* w = *it;
        if (w->kind() != Window::Kind::Dialog || !w->visible()) continue;
        const QPixmap d = w->grab();
        const QPoint at((shot.width() - d.width()) / 2, (shot.height() - d.height()) / 2);
        g.fillRect(QRect(at, d.size()).adjusted(-1, -1, 1, 1), Qt::darkGray);
        g.drawPixmap(at, d);
    }
    g.end();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return shot.save(path) ? path : QString();
}
