// Every window of the program at sizes beyond its design: the controls placed outside the design
// rectangle (flags and dormant buttons) never come into sight, however large the window grows.

#include "support/AppFixture.h"

#include "platform/Window.h"

#include <QMdiSubWindow>
#include <QStringList>


#include <memory>
#include <vector>

namespace {

class WindowDesignTest : public AppTest {};

TEST_F(WindowDesignTest, ControlsOutsideTheDesignRectangleStayOutOfSightAtAnySize)
{
    QStringList found;
    for (const WindowClassEntry& entry : WindowClasses()) {
        if (!entry.shown) continue;
        std::unique_ptr<Window> w = entry.make();
        SCOPED_TRACE(w->className().toStdString());
        const QRect design(QPoint(0, 0), w->size());
        std::vector<QWidget*> outside;
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow() || c->geometry().intersects(design)) continue;
            outside.push_back(c);
            found << w->className() + QLatin1Char('.') + c->objectName();
        }
        if (outside.empty()) continue;
        w->show();
        // Grown as far as the frame lets it, and past its design size on every side.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sub->showMaximized();
            Pump(5);
            sub->showNormal();
        }
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            sub->resize(design.width() + 800, design.height() + 800);
        } else {
            w->resize(design.width() + 800, design.height() + 800);
        }
        Pump(5);
        ASSERT_GE(w->height(), design.height() + 400);
        for (QWidget* c : outside)
            EXPECT_FALSE(c->isVisible()) << c->objectName().toStdString() << " at " << c->x() << "," << c->y()
                                         << " in a window of " << w->width() << "x" << w->height();
        w->hide();
    }
    // The windows known to hold such controls are among them.
    for (const char* name : {"Results.ShowData", "Results.IncludeDirectorsTextOut", "Judge.ErrorLog",
                             "Judge.RandomScores", "Judge.PrimaryHasBeenAdjusted"})
        EXPECT_TRUE(found.contains(QString::fromLatin1(name))) << name << " not among " << found.join(QLatin1Char(' ')).toStdString();
}

} // namespace
