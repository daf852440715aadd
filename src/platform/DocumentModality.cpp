// Document modality: a window shown modally (Window::showModal) is a dialog of its own over its
// opener. A document window leaves the frame's area for that showing (Window::standAsDialog), so
// the area never sees a modal window and a maximised opener stays maximised, in front and active;
// while it is up, the filter below keeps the input Qt lets through away from the frame
// (Window::documentModalShowing). Also where every window of its own stands when it is shown
// (Window::placeDialog): over its owner, its opener or the frame, wholly on the frame.

#include "platform/Window.h"

#include "platform/Dialogs.h"
#include "platform/Frame.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {
// Document windows shown modally, innermost last. Such a window stands as a dialog of its own
// over the frame while it is shown modally (see Window::showModal), and the frame is blocked
// by Qt's own modality; this filter keeps the input that Qt lets through (events sent straight
// to a control of the frame) from the frame too, and keeps the modal window in front of any
// window that the area activates meanwhile. Windows of their own (message boxes, dialogs,
// pop-up lists) are left alone.
class DocumentModality : public QObject {
public:
    static DocumentModality& instance()
    {
        static DocumentModality* m = new DocumentModality;
        return *m;
    }

    void begin(Window* w)
    {
        if (stack_.empty()) {
            qApp->installEventFilter(this);
            if (Frame* f = Frame::instance())
                activation_ = connect(f->area(), &QMdiArea::subWindowActivated, this,
                                      [this](QMdiSubWindow*) { keepInFront(); });
        }
        stack_.push_back(w);
    }

    bool active() const { return top() != nullptr; }

    void end(Window* w)
    {
        stack_.erase(std::remove_if(stack_.begin(), stack_.end(),
                                    [w](const QPointer<Window>& e) { return e == w || !e; }),
                     stack_.end());
        if (stack_.empty()) {
            qApp->removeEventFilter(this);
            disconnect(activation_);
        }
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return blocked(o);
        case QEvent::Close:
            // The frame's close box waits until the modal window is done.
            return e->spontaneous() && o == Frame::instance();
        default: return false;
        }
    }

private:
    Window* top() const
    {
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            if (*it) return it->data();
        return nullptr;
    }

    bool blocked(QObject* o) const
    {
        Window* modal = top();
        Frame* frame = Frame::instance();
        if (!modal || !frame) return false;
        // Menu commands are refused by the menu bar itself (see MenuBar::choose).
        auto* w = qobject_cast<QWidget*>(o);
        return w && w->window() == frame;
    }

    // Only while the activation moves within the program. The area also hears of the program
    // losing the activation to another program (a maximised window is activated anew), and the
    // organiser is never taken back from there.
    static bool programActive()
    {
        return QGuiApplication::applicationState() == Qt::ApplicationActive && !anotherProgramIsActive();
    }

    void keepInFront()
    {
        // Showing it again raises and activates it and makes it the front window.
        QPointer<Window> modal = top();
        if (!modal || !programActive()) return;
        QTimer::singleShot(0, this, [modal] {
            if (modal && modal->visible() && !modal->isClosed() && programActive()) modal->show();
        });
    }

    std::vector<QPointer<Window>> stack_;
    QMetaObject::Connection activation_;
};

// The margins of the window manager's frame around a window of its own, as the desktop reports
// them now; none while it is not framed. Not the widget's frame geometry: on X11 Qt takes that once
// and keeps it until the window moves, and it may take it while the window manager is still
// framing a window just shown, when the frame is a bare 1 x 1 or has no title bar yet.
QMargins windowManagerFrame(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    const QMargins m = handle ? handle->frameMargins() : QMargins();
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return {};
    return m;
}
} // namespace

void Window::placeDialog()
{
    Frame* frame = Frame::instance();
    if (!frame || !frame->isVisible()) return;
    // Over its owner; a window opened from a window shown modally over that one; a document
    // window shown modally from the frame over the window in front. All of them are its opener.
    QWidget* over = frame;
    if (owner_ && owner_->isVisible()) over = owner_->container();
    else if (modalOpener_ && modalOpener_->isVisible()) over = modalOpener_;
    else if (QMdiSubWindow* opener = frame->area()->currentSubWindow(); ownDialog_ && opener && opener->isVisible())
        over = opener;
    // A dialog belongs to the frame, or to its owner or the modal window that opened it: the
    // window manager keeps it above them, and never raises the window that waits for it over it.
    winId();
    if (QWindow* own = windowHandle()) own->setTransientParent(over->window()->windowHandle());
    // Centred over the frame (or the owner or opener), and wholly on the frame as far as it is
    // large enough: a sub-window may be partly out of sight. With its window manager's frame: a
    // window not yet framed (on its first showing) will be framed as the frame is.
    const QMargins frameMargins = windowManagerFrame(frame);
    const QRect whole = frame->geometry().marginsAdded(frameMargins);
    const QRect area = QRect(over->mapToGlobal(QPoint(0, 0)), over->size()).intersected(whole);
    QMargins own = windowManagerFrame(this);
    if (own.isNull()) own = frameMargins;
    const QSize outer = size().grownBy(own);
    QPoint at = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
    at.setX(std::max(whole.left(), std::min(at.x(), whole.right() + 1 - outer.width())));
    at.setY(std::max(whole.top(), std::min(at.y(), whole.bottom() + 1 - outer.height())));
    // The window itself goes inside the frame it will have there. Not move(at): that allows for
    // the frame the widget last took the window to have, none on its first showing.
    const QPoint inside = at + QPoint(own.left(), own.top());
    move(inside - (geometry().topLeft() - pos()));
}

void Window::standAsDialog()
{
    if (kind_ != Kind::Document || ownDialog_) return;
    // The control that is to have the focus when it shows; a new parent forgets it.
    QPointer<QWidget> focus = focusWidget();
    if (sub_) {
        // Shown as a document before: it leaves its sub-window, which goes.
        QMdiSubWindow* old = sub_;
        sub_ = nullptr;
        old->hide();
        old->setWidget(nullptr);
        old->deleteLater();
        if (Frame::instance()) Frame::instance()->subWindowGone();
    }
    ownDialog_ = true;
    Qt::WindowFlags flags = Qt::Dialog;
    if (!closeBox_) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    setParent(nullptr, flags);
    // At its own size, whatever it was given as a document.
    resize(minimumSize());
    if (focus && isAncestorOf(focus)) focus->setFocus(Qt::OtherFocusReason);
}

void Window::showModal()
{
    if (closed_) return;
    const FrontWindowKeeper keeper;
    ++modalDepth_;
    QPointer<Window> self(this);
    // Opened from a window that is itself shown modally, it stands over that window. A window
    // placed over another opener before, or whose opener has gone since, is placed anew.
    QWidget* opener = QApplication::activeModalWidget();
    if (opener == this || (opener && !opener->isVisible())) opener = nullptr;
    if (opener != modalOpener_.data() || (windowHandle() && !windowHandle()->transientParent())) placed_ = false;
    modalOpener_ = opener;
    // A document window shown modally is a dialog over the window in front, a window of its
    // own as a message box is: it comes up at its own size over its opener, and the area, its
    // windows and their sizes, states and places are left as they are.
    const bool document = kind_ == Kind::Document;
    if (document) {
        standAsDialog();
        placed_ = false;
    }
    // Qt makes a window modal when it is shown, not when it already shows.
    if (isVisible()) QWidget::hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    if (document) DocumentModality::instance().begin(this);
    if (!Dialogs().driveModal(*this)) {
        QEventLoop loop;
        while (self && !self->closed_ && self->shown_) loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (document) DocumentModality::instance().end(self);
    if (!self) return;
    --modalDepth_;
    if (!isVisible()) setWindowModality(Qt::NonModal);
}

bool Window::documentModalShowing()
{
    return DocumentModality::instance().active();
}
