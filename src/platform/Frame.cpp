#include "platform/Frame.h"
#include "platform/Activation.h"

#include "platform/WindowHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMoveEvent>
#include <QTimer>

static Frame* g_frame = nullptr;

namespace {
// What the frame watches besides its own events: being made an icon while a window waits for an
// answer, and the area's window switching by Ctrl+Tab landing on an icon.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(Frame* frame) : QObject(frame), frame_(frame)
    {
        // The application's filter sees the frame's own events as well: installed on both, each
        // of them would be handled twice.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::WindowStateChange:
            if (watched == frame_ && frame_->isMinimized() && QApplication::activeModalWidget()) {
                const Qt::WindowStates before =
                    static_cast<QWindowStateChangeEvent*>(e)->oldState() & ~Qt::WindowMinimized;
                QTimer::singleShot(0, this, [this, before] { comeBackForTheAnswer(before); });
            }
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(e);
            const auto* to = qobject_cast<QWidget*>(watched);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                key->modifiers().testFlag(Qt::ControlModifier) && to && to->window() == frame_)
                switching_ = true;
            break;
        }
        case QEvent::KeyRelease:
            // The area switches to the window it has chosen when Ctrl is let go.
            if (switching_ && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Control) {
                switching_ = false;
                QTimer::singleShot(0, this, [this] { bringOutTheWindowSwitchedTo(); });
            }
            break;
        default: break;
        }
        return false;
    }

private:
    // A window manager that minimises a dialog minimises the window it belongs to with it (openbox
    // does, whatever the dialog asks): a modal window minimised took the whole program out of
    // sight, with no way back but the desktop's own window switching. While a window waits for an
    // answer the program stays in sight, that window in front and active.
    void comeBackForTheAnswer(Qt::WindowStates before)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!frame_->isMinimized() || !modal) return;
        if (before.testFlag(Qt::WindowFullScreen)) frame_->showFullScreen();
        else if (before.testFlag(Qt::WindowMaximized)) frame_->showMaximized();
        else frame_->showNormal();
        if (modal->isMinimized()) modal->showNormal();
        modal->raise();
        modal->activateWindow();
    }

    // Ctrl+Tab onto a window that is an icon brings it out, as its View command does, and gives it
    // the keys: the area alone activated the icon, and what was typed went nowhere.
    void bringOutTheWindowSwitchedTo()
    {
        auto* host = dynamic_cast<WindowHost*>(frame_->area()->activeSubWindow());
        if (!host) return;
        if (host->isMinimized()) host->comeOutOfTheIcon();
        host->settleTheKeysSoon();
    }

    Frame* frame_;
    bool switching_ = false;
};
} // namespace

Frame::Frame() : area_(new QMdiArea(this))
{
    g_frame = this;
    setWindowTitle(QStringLiteral("Tessivar"));
    setCentralWidget(area_);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // When the active window goes, the one active before it comes back, not the next one made.
    area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    resize(1200, 800);
    new FrameWatch(this);
    watchActivation();
}

Frame::~Frame()
{
    if (g_frame == this) g_frame = nullptr;
}

Frame* Frame::instance() { return g_frame; }

void Frame::subWindowGone()
{
    // The area fits its scroll range to its shown windows when one of them moves or resizes,
    // not when one is hidden; a move that moves nothing has it do so now.
    const QList<QMdiSubWindow*> subs = area_->subWindowList();
    if (subs.isEmpty()) return;
    QMoveEvent moved(subs.first()->pos(), subs.first()->pos());
    QCoreApplication::sendEvent(subs.first(), &moved);
}

void Frame::closeEvent(QCloseEvent* e)
{
    // The quit guard decides; if it lets the program quit, it closes the frame itself.
    e->ignore();
    if (quitRequested) quitRequested();
}
