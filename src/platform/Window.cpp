#include "platform/Window.h"

#include "platform/Dialogs.h"
#include "platform/Frame.h"
#include "platform/Keys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QPalette>
#include <QTimer>
#include <QWindow>
#include <algorithm>

bool Window::applicationQuitting = false;

namespace {
// Front-to-back order of the open windows: index 0 is the front window.
std::vector<Window*>& zOrder()
{
    static std::vector<Window*> list;
    return list;
}

// Routes the sub-window's close box to the window's own close request.
class SubWindowCloseFilter : public QObject {
public:
    explicit SubWindowCloseFilter(Window* w) : QObject(w), w_(w) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close && w_ && !w_->isClosed()) {
            e->ignore();
            w_->close();
            return true;
        }
        return false;
    }

private:
    QPointer<Window> w_;
};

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

    void keepInFront()
    {
        // Showing it again raises and activates it and makes it the front window.
        QPointer<Window> modal = top();
        if (!modal) return;
        QTimer::singleShot(0, this, [modal] {
            if (modal && modal->visible() && !modal->isClosed()) modal->show();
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

bool canTakeFocus(const QWidget* w)
{
    return w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

// The first control inside the sub-window, in the frame's focus order, that can take the focus.
QWidget* firstFocusableIn(QMdiSubWindow* sub)
{
    for (QWidget* w = sub->nextInFocusChain(); w && w != sub; w = w->nextInFocusChain())
        if (sub->isAncestorOf(w) && canTakeFocus(w) && !w->focusProxy()) return w;
    return nullptr;
}

// The window that is to be active when a window of its own (a dialog, a box) has gone: the modal
// window still up, else the window of its own shown last (one that the going window opened as it
// went, as the card-link dialog opens the links overview), else the frame.
QWidget* windowToBeActive(Frame* frame)
{
    QWidget* next = QApplication::activeModalWidget();
    if (next && !next->isVisible()) next = nullptr;
    if (Window* front = Window::frontWindow(); !next && front && front->isWindow() && front->isVisible())
        next = front;
    return next ? next : frame;
}

// Asks the desktop to make the window active. On X11 Qt takes a window for active once the window
// manager gives it the focus, or once its own request to activate it comes back to it; and it
// sends that request only for a window that is not the one it takes for active already, nor one
// the window it takes for active stands over. A dialog hidden before the window manager got round
// to giving it the focus (answered at once, or closed by the program) stays the window Qt takes
// for active, hidden as it is: its opener then never hears of the focus it has had all along, and
// asking for it changes nothing, for the hidden dialog stands over it. So the hidden window is
// taken off its opener while the request goes out, and put back at once.
void requestActivation(QWidget* w)
{
    QWindow* target = w->window()->windowHandle();
    if (!target) return;
    QWindow* hidden = QGuiApplication::focusWindow();
    QPointer<QWindow> over;
    if (hidden && hidden != target && !hidden->isVisible() && target->isAncestorOf(hidden)) {
        over = hidden->transientParent();
        hidden->setTransientParent(nullptr);
    }
    target->requestActivate();
    if (over) hidden->setTransientParent(over);
}

// After a window of its own goes, Qt on a desktop can be left with no active window for good, or
// with the hidden window as the active one: the window manager activated the window under it
// while that was still blocked by it (Qt hands such an activation to the modal window, which is
// gone), or never gave the going window the focus at all (see requestActivation), or the going
// window's own loss of the focus came last. Then what the organiser types goes nowhere. So for a
// short while after such a window goes, whenever Qt is left so, the window that is to be active is
// asked for again. Nothing is asked while a window that shows is active: the organiser or the
// program may have activated another one meanwhile.
class ActivationWatch : public QObject {
public:
    static ActivationWatch& instance()
    {
        static ActivationWatch* w = new ActivationWatch;
        return *w;
    }

    // A window of its own went: the watch (re)starts.
    void start()
    {
        since_.start();
        asked_ = 0;
        if (!changes_)
            changes_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
                if (!now || !now->isVisible()) timer_.start(0);
            });
        timer_.start(0);
    }

private:
    ActivationWatch()
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    }

    static constexpr int kWatchMs = 2000;   // how long after the window went
    static constexpr int kRecheckMs = 200;  // how often Qt's active window is looked at meanwhile
    static constexpr int kMostAsks = 6;

    void stop()
    {
        timer_.stop();
        disconnect(changes_);
        changes_ = {};
    }

    void check()
    {
        Frame* frame = Frame::instance();
        if (!frame || !frame->isVisible() || !since_.isValid() || since_.elapsed() > kWatchMs || asked_ >= kMostAsks) {
            stop();
            return;
        }
        QWindow* active = QGuiApplication::focusWindow();
        if (!active || !active->isVisible()) {
            QWidget* next = windowToBeActive(frame);
            if (next->isVisible()) {
                ++asked_;
                requestActivation(next);
            }
        }
        timer_.start(kRecheckMs);
    }

    QTimer timer_;
    QElapsedTimer since_;
    int asked_ = 0;
    QMetaObject::Connection changes_;
};

// A window of its own has gone (a modal window done, a dialog closed or hidden): unless another
// window is active, the one that is to be active is asked for, now and for a short while after.
void activateWhatIsLeft()
{
    Frame* frame = Frame::instance();
    if (!frame) return;
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return;
    QWidget* next = windowToBeActive(frame);
    if (next->isVisible()) requestActivation(next);
    ActivationWatch::instance().start();
}
} // namespace

FrontWindowKeeper::FrontWindowKeeper()
{
    Frame* frame = Frame::instance();
    if (!frame) return;
    // The active sub-window, or the one last active while another window of its own (a box)
    // has the activation.
    sub_ = frame->area()->currentSubWindow();
    // The frame's focus control, also while the frame is not the active window.
    QWidget* focus = frame->focusWidget();
    if (sub_ && focus && sub_->isAncestorOf(focus)) focus_ = focus;
}

FrontWindowKeeper::~FrontWindowKeeper()
{
    Frame* frame = Frame::instance();
    if (!frame) return;
    // A desktop's window manager activates the window under a window of its own that goes; where
    // none does, or has not yet, the window that is to be active is asked for here, and again
    // for a short while whenever Qt is left without one.
    activateWhatIsLeft();
    if (!sub_ || !sub_->isVisible() || sub_->isMinimized()) return;
    // A window closed or hidden meanwhile is not brought back.
    auto* window = qobject_cast<Window*>(sub_->widget());
    if (window && (window->isClosed() || !window->visible())) return;
    QMdiArea* area = frame->area();
    if (area->activeSubWindow() != sub_) area->setActiveSubWindow(sub_);
    // The focus goes back into that window: a control of it that has the focus keeps it (the
    // program may have put it there meanwhile); otherwise the one that had it, or, when that one
    // can no longer take it, the window's first control that can. Set while the frame is not
    // the active window, it is where the focus goes when the frame is active again.
    QWidget* now = frame->focusWidget();
    if (canTakeFocus(now) && sub_->isAncestorOf(now)) return;
    QWidget* target = canTakeFocus(focus_) && sub_->isAncestorOf(focus_) ? focus_.data() : firstFocusableIn(sub_);
    if (target) target->setFocus(Qt::OtherFocusReason);
    else sub_->setFocus(Qt::OtherFocusReason);
}

// The sub-window that holds a document window in the frame's area. The area maximises every
// window it activates while the window active before was maximised, and restores each one it
// leaves; a restored window comes back where the area remembers it, which is not always where it
// stood: a window first shown while the others were maximised came back as a bare strip of its
// title bar. So the host keeps the place and size its window had while it was neither maximised
// nor minimised (its own, the organiser's), and puts it back there whenever it leaves the
// maximised state.
class WindowHost : public QMdiSubWindow {
public:
    static QMdiSubWindow* hold(Window* w, QMdiArea* area)
    {
        // addSubWindow keeps the control with the focus in the window, as for a plain widget.
        QPointer<QWidget> focus = w->focusWidget();
        auto* host = new WindowHost(w, area->viewport());
        host->setWidget(w);
        area->addSubWindow(host);
        if (focus && w->isAncestorOf(focus)) focus->setFocus();
        return host;
    }

    // The window's own place: taken whenever it moves or changes size while it stands at its
    // own size, except while the state changes.
    void takePlace()
    {
        if (changing_ || !window_ || windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) return;
        if (!isVisible()) return;
        window_->normalPlace_ = geometry();
    }

protected:
    WindowHost(Window* w, QWidget* parent) : QMdiSubWindow(parent), window_(w) {}

    void changeEvent(QEvent* e) override
    {
        if (e->type() != QEvent::WindowStateChange || !window_ ||
            static_cast<QWindowStateChangeEvent*>(e)->isOverride()) {
            QMdiSubWindow::changeEvent(e);
            return;
        }
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(e)->oldState();
        const Qt::WindowStates now = windowState();
        const bool maximising = now.testFlag(Qt::WindowMaximized) && !before.testFlag(Qt::WindowMaximized);
        if (maximising && window_->neverMaximised_) {
            // It stays at its own size; the area has restored the others on the way.
            overrideWindowState(now & ~Qt::WindowMaximized);
            return;
        }
        if (maximising && !before.testFlag(Qt::WindowMinimized)) takePlace();
        // A window that cannot be resized, maximised, keeps its controls at the top left, where
        // they stand at its own size: the layout would centre it in the area.
        if (layout()) {
            const bool fixed = window_->minimumSize() == window_->maximumSize();
            layout()->setAlignment(window_, now.testFlag(Qt::WindowMaximized) && fixed
                                                ? Qt::AlignLeft | Qt::AlignTop
                                                : Qt::Alignment());
            // The layout keeps the sizes it asked the window for, which the alignment changes.
            window_->updateGeometry();
        }
        {
            const QScopedValueRollback<bool> changing(changing_, true);
            QMdiSubWindow::changeEvent(e);
        }
        if (before.testFlag(Qt::WindowMaximized) && !(now & (Qt::WindowMaximized | Qt::WindowMinimized)))
            window_->backFromTheMaximisedState();
    }

    void moveEvent(QMoveEvent* e) override
    {
        QMdiSubWindow::moveEvent(e);
        takePlace();
    }

    void resizeEvent(QResizeEvent* e) override
    {
        QMdiSubWindow::resizeEvent(e);
        takePlace();
    }

private:
    QPointer<Window> window_;
    bool changing_ = false;
};

Window::Window(const QString& className, const QString& title, int width, int height, Kind kind)
    : QWidget(nullptr), className_(className), title_(title), kind_(kind), design_(width, height)
{
    setObjectName(className);
    setWindowTitle(title);
    resize(width, height);
    // The design size is the least the window is shown at: controls are placed within it.
    setMinimumSize(width, height);
    if (kind == Kind::Dialog) setWindowFlags(Qt::Dialog);
    zOrder().push_back(this);
}

Window::~Window()
{
    auto& z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    if (sub_) {
        sub_->setWidget(nullptr);
        delete sub_.data();
    }
}

void Window::setTitle(const QString& t)
{
    title_ = t;
    setWindowTitle(t);
    if (sub_) sub_->setWindowTitle(t);
}

void Window::setBackgroundColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    setAutoFillBackground(true);
}

QWidget* Window::container() const
{
    return sub_ ? static_cast<QWidget*>(sub_.data()) : const_cast<Window*>(this);
}

void Window::bringToFront()
{
    auto& z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    z.insert(z.begin(), this);
}

namespace {

// Keeps the controls it watches hidden whoever shows them.
class StaysOutOfSight : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent)
            if (auto* w = qobject_cast<QWidget*>(watched)) w->hide();
        return false;
    }
};

} // namespace

void Window::keepControlsOutsideTheDesignOutOfSight()
{
    // Only those below: a control placed to the right of the design is meant to come into sight
    // when the window is widened past it, and is shown or hidden as the window itself has it.
    StaysOutOfSight* keeper = nullptr;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow() || control->geometry().top() < design_.height()) continue;
        // Only out of sight: the control keeps its value and its handlers, so a flag check box
        // goes on doing its work.
        control->hide();
        if (!keeper) keeper = new StaysOutOfSight(this);
        control->installEventFilter(keeper);
    }
}

void Window::show()
{
    if (closed_) return;
    if (!designSettled_) {
        designSettled_ = true;
        keepControlsOutsideTheDesignOutOfSight();
    }
    bool firstShowing = false;
    if (kind_ == Kind::Document && modalDepth_ == 0 && ownDialog_) {
        // Shown modally before, shown as a document again: back into the frame's area.
        ownDialog_ = false;
        setWindowModality(Qt::NonModal);
    }
    if (kind_ == Kind::Document && !ownDialog_ && !sub_ && Frame::instance()) {
        sub_ = WindowHost::hold(this, Frame::instance()->area());
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        sub_->setWindowTitle(title_);
        sub_->installEventFilter(new SubWindowCloseFilter(this));
        if (!maximizable_ || !closeBox_) {
            Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint;
            if (maximizable_) flags |= Qt::WindowMaximizeButtonHint;
            // The system menu carries a Close entry of its own.
            if (closeBox_) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            sub_->setWindowFlags(flags);
        }
        QObject::connect(Frame::instance()->area(), &QMdiArea::subWindowActivated, this,
                         [this](QMdiSubWindow* activated) {
                             if (activated && activated == sub_) activatedInArea();
                         });
        QObject::connect(sub_.data(), &QMdiSubWindow::windowStateChanged, this,
                         [this](Qt::WindowStates before, Qt::WindowStates now) {
                             if (now.testFlag(Qt::WindowMinimized) && !before.testFlag(Qt::WindowMinimized))
                                 Event_Minimize();
                         });
        firstShowing = true;
    }
    if (standsAlone() && !placed_) {
        placeDialog();
        placed_ = true;
    }
    shown_ = true;
    const QScopedValueRollback<bool> showing(showing_, true);
    // The window itself is shown before its sub-window is sized: the sub-window's layout
    // leaves out a hidden widget and would shrink to a bare title bar.
    QWidget::show();
    // Hidden while it was maximised: it comes back at its own size, and maximised only when the
    // area's active window is.
    if (sub_ && !firstShowing && sub_->isHidden() && sub_->isMaximized()) sub_->showNormal();
    if (sub_) placeSubWindow(firstShowing);
    QWidget* c = container();
    c->show();
    c->raise();
    if (sub_ && Frame::instance()) Frame::instance()->area()->setActiveSubWindow(sub_);
    else activateWindow();
    bringToFront();
    Event_Activate();
}

void Window::activatedInArea()
{
    // Showing the window activates it on the way; show() runs the event itself once the
    // window stands at its size and place.
    if (closed_ || !shown_ || showing_) return;
    if (!zOrder().empty() && zOrder().front() == this) return;
    bringToFront();
    Event_Activate();
}

void Window::setOwner(Window* owner)
{
    if (kind_ != Kind::Dialog || owner == this || owner_ == owner) return;
    const bool wasShown = shown_;
    owner_ = owner;
    // A child of the owner that is still a window of its own: Qt deletes it with its owner
    // and lets it take input while the owner is modal.
    setParent(owner, windowFlags() | Qt::Dialog);
    placed_ = false;
    if (wasShown) show();
}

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

void Window::placeSubWindow(bool firstShowing)
{
    QMdiArea* area = Frame::instance() ? Frame::instance()->area() : nullptr;
    if (!area || !sub_) return;
    const QSize own = sub_->minimumSizeHint().expandedTo(sub_->sizeHint());
    QPoint at = sub_->pos();
    if (firstShowing) {
        sub_->resize(own.expandedTo(sub_->size()).boundedTo(sub_->maximumSize()));
        // Cascade: the first place down and right, by the height of a title bar, that no
        // shown window has its corner at and where the window fits whole; when the cascade
        // reaches the bottom it starts again at the top, further right. So a new window never
        // covers another one's title bar exactly.
        const int step = std::max(8, sub_->height() - sub_->widget()->height());
        const QSize room = area->viewport()->size();
        auto free = [&](const QPoint& p) {
            for (QMdiSubWindow* other : area->subWindowList())
                if (other != sub_ && other->isVisible() && other->pos() == p) return false;
            return true;
        };
        auto fits = [&](const QPoint& p) {
            return p.x() + sub_->width() <= room.width() && p.y() + sub_->height() <= room.height();
        };
        bool found = false;
        for (int column = 0; column < 16 && !found; ++column) {
            for (int k = 0; k < 64; ++k) {
                const QPoint p(column * 4 * step + k * step, k * step);
                if (!fits(p)) break;
                if (free(p)) {
                    at = p;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            int k = 0;
            while (k < 64 && !free(QPoint(k * step, k * step))) ++k;
            at = QPoint(k * step, k * step);
        }
    }
    // Wholly inside the visible area, as far as it is large enough: the title bar and the
    // window's top-left corner first.
    const QSize room = area->viewport()->size();
    at.setX(std::max(0, std::min(at.x(), room.width() - sub_->width())));
    at.setY(std::max(0, std::min(at.y(), room.height() - sub_->height())));
    sub_->move(at);
}

bool Window::isMaximised() const { return sub_ && sub_->isMaximized(); }

void Window::showMaximised()
{
    if (closed_ || neverMaximised_) return;
    show();
    if (sub_) sub_->showMaximized();
}

void Window::backFromTheMaximisedState()
{
    QMdiArea* area = Frame::instance() ? Frame::instance()->area() : nullptr;
    if (!area || !sub_) return;
    // The sub-window's frame around the window: its borders and title bar.
    const QMargins m = sub_->contentsMargins();
    const QMargins lm = sub_->layout() ? sub_->layout()->contentsMargins() : QMargins();
    const QSize frame(m.left() + m.right() + lm.left() + lm.right(), m.top() + m.bottom() + lm.top() + lm.bottom());
    const QSize design = (design_ + frame).boundedTo(sub_->maximumSize());
    if (normalPlace_.isValid()) {
        // Where it stood, at the size it had: the organiser may have made it smaller than its
        // design, nothing else does.
        sub_->setGeometry(normalPlace_);
        placeSubWindow(false);
    } else {
        // Never shown at a size of its own: at its design size, where the cascade puts it.
        sub_->resize(design);
        placeSubWindow(true);
    }
    normalPlace_ = sub_->geometry();
}

void Window::standClearOf(const Window& other, const QRect& part)
{
    QMdiArea* area = Frame::instance() ? Frame::instance()->area() : nullptr;
    if (!area || !sub_ || !other.sub_ || isMaximised()) return;
    const QRect room = area->viewport()->rect();
    const QSize size = sub_->size();
    const QRect beside = other.sub_->isMaximized() ? room : other.sub_->geometry();
    const QRect inside(other.mapTo(area->viewport(), part.topLeft()), part.size());
    auto fits = [&](const QPoint& at) { return room.contains(QRect(at, size)); };
    // Right of the other window, then left of it, then right and left of the part.
    for (const QRect& keep : {beside, inside}) {
        const int top = std::max(0, std::min(keep.top(), room.bottom() + 1 - size.height()));
        for (const QPoint& at : {QPoint(keep.right() + 1, top), QPoint(keep.left() - size.width(), top)}) {
            if (fits(at)) {
                sub_->move(at);
                return;
            }
        }
    }
    // No room beside it: at the area's right edge, over as little of it as may be.
    sub_->move(std::max(0, room.width() - size.width()), 0);
}

void Window::setFrameOffers(bool resizable, bool maximizable)
{
    setMaximumSize(resizable ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : minimumSize());
    maximizable_ = maximizable;
}

void Window::minimize()
{
    if (closed_) return;
    if (sub_) {
        sub_->showMinimized();  // the state change reports the minimize
        return;
    }
    QWidget::showMinimized();
    Event_Minimize();
}

void Window::hide()
{
    // A window of its own that goes while active leaves the activation to what is left.
    const bool wasActiveWindow = isWindow() && isActiveWindow();
    shown_ = false;
    QMdiArea* area = sub_ && Frame::instance() ? Frame::instance()->area() : nullptr;
    const bool wasActiveSub = area && area->activeSubWindow() == sub_;
    container()->hide();
    if (area) {
        Frame::instance()->subWindowGone();
        // The area keeps a hidden window as its active one, so the window the organiser sees in
        // front would take no keys: the one active before it takes over, as when a window is closed.
        if (wasActiveSub && area->activeSubWindow() == sub_) area->activatePreviousSubWindow();
    }
    if (wasActiveWindow) activateWhatIsLeft();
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

bool Window::close()
{
    if (closed_) return true;
    QPointer<Window> self(this);
    if (Event_CancelClose(applicationQuitting)) return false;
    if (!self) return true;
    closed_ = true;
    Event_Close();
    const bool wasActive = isWindow() && isActiveWindow() && !applicationQuitting;
    shown_ = false;
    container()->hide();
    if (sub_ && Frame::instance()) Frame::instance()->subWindowGone();
    auto& z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    if (wasActive) activateWhatIsLeft();
    deleteLater();
    return true;
}

bool Window::documentModalShowing()
{
    return DocumentModality::instance().active();
}

std::vector<Window*> Window::openWindows()
{
    std::vector<Window*> out;
    for (Window* w : zOrder())
        if (!w->closed_) out.push_back(w);
    return out;
}

Window* Window::frontWindow()
{
    for (Window* w : zOrder())
        if (!w->closed_ && w->shown_) return w;
    return nullptr;
}

void Window::closeEvent(QCloseEvent* e)
{
    // A top-level window's close box: the same close request as close().
    if (closed_) {
        e->accept();
        return;
    }
    e->ignore();
    close();
}

void Window::mousePressEvent(QMouseEvent* e)
{
    Event_MouseDown(int(e->position().x()), int(e->position().y()));
    QWidget::mousePressEvent(e);
}

void Window::keyPressEvent(QKeyEvent* e)
{
    const int code = KeyCode(*e);
    if (code != 0 && Event_KeyDown(code)) return;
    QWidget::keyPressEvent(e);
}

void Window::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Event_Resized(width(), height());
}

bool Window::event(QEvent* e)
{
    // A window of its own (a dialog) comes to the front when it is activated. A document window
    // follows its sub-window's activation in the area instead: the frame's activation reaches
    // every window inside it alike.
    if (e->type() == QEvent::WindowActivate && isWindow() && shown_ && !closed_) {
        if (zOrder().empty() || zOrder().front() != this) {
            bringToFront();
            Event_Activate();
        }
    }
    return QWidget::event(e);
}

namespace {
std::vector<WindowClassEntry>& windowClassList()
{
    static std::vector<WindowClassEntry> list;
    return list;
}
} // namespace

const std::vector<WindowClassEntry>& WindowClasses()
{
    return windowClassList();
}

bool RegisterWindowClass(WindowClassEntry entry)
{
    windowClassList().push_back(std::move(entry));
    return true;
}
