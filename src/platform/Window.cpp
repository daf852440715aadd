// The Window methods: making, showing, hiding, minimising and closing a window, its events,
// and the controls laid out below its design kept out of sight. The mechanisms behind them have
// files of their own: WindowRegistry (the front-to-back order), WindowHost (the sub-window in the
// frame's area, its place and the maximised state), DocumentModality (windows shown modally,
// where dialogs stand) and Activation (the window that is to be active once one goes).

#include "platform/Window.h"

#include "platform/Activation.h"
#include "platform/Frame.h"
#include "platform/Keys.h"
#include "platform/WindowHost.h"
#include "platform/WindowRegistry.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

bool Window::applicationQuitting = false;

Window::Window(const QString& className, const QString& title, int width, int height, Kind kind)
    : QWidget(nullptr), className_(className), title_(title), kind_(kind), design_(width, height)
{
    setObjectName(className);
    setWindowTitle(title);
    resize(width, height);
    // The design size is the least the window is shown at: controls are placed within it.
    setMinimumSize(width, height);
    if (kind == Kind::Dialog) setWindowFlags(Qt::Dialog);
    WindowZOrder().push_back(this);
}

Window::~Window()
{
    auto& z = WindowZOrder();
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
    fitTheTitle();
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

QWidget* Window::controlWithTheKeys() const
{
    QWidget* f = focusWidget();
    if (!f) return nullptr;
    // A cell being typed in is the list's: its editor goes when the typing is committed.
    for (QWidget* w = f->parentWidget(); w && w != this; w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) return view;
    return f;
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

bool Window::focusNextPrevChild(bool next)
{
    // Tab never starts from a greyed control; only a control greying with the keys does.
    QWidget* from = focusWidget();
    auto* host = dynamic_cast<WindowHost*>(sub_.data());
    if (host && from && from != this && isAncestorOf(from) && !from->isEnabled() && host->isVisible()) {
        host->takeTheKeys();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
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
        WindowHost::hold(this, Frame::instance()->area());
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
    // area's active window is. Then it is shown as it is, and the area restores the window it
    // leaves: restored first, it was activated in the middle of Qt's restore, and the area's
    // maximising was undone by the rest of the restore.
    if (sub_ && !firstShowing && sub_->isHidden() && sub_->isMaximized() &&
        !static_cast<WindowHost*>(sub_.data())->othersMaximised())
        sub_->showNormal();
    // Minimised: called up again, it comes out of its icon.
    if (sub_ && !firstShowing && sub_->isMinimized()) static_cast<WindowHost*>(sub_.data())->comeOutOfTheIcon();
    if (sub_) placeSubWindow(firstShowing);
    QWidget* c = container();
    c->show();
    c->raise();
    if (sub_ && Frame::instance()) {
        Frame::instance()->area()->setActiveSubWindow(sub_);
        // In front, it gives the keys to its own choice, whatever control the area chose.
        static_cast<WindowHost*>(sub_.data())->settleTheKeys();
    } else {
        activateWindow();
    }
    bringToFront();
    countShowing();
    Event_Activate();
}

void Window::showAsItWas()
{
    if (closed_) return;
    if (!sub_ || !sub_->isMinimized() || !sub_->isHidden()) {
        show();
        return;
    }
    shown_ = true;
    static_cast<WindowHost*>(sub_.data())->showTheIcon();
}

void Window::activatedInArea()
{
    // However it came to the front, the window decides where the typing goes once the area is
    // done with the activation.
    if (sub_) static_cast<WindowHost*>(sub_.data())->settleTheKeysSoon();
    // Showing the window activates it on the way; show() runs the event itself once the
    // window stands at its size and place.
    if (closed_ || !shown_ || showing_) return;
    if (!WindowZOrder().empty() && WindowZOrder().front() == this) return;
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

void Window::setFrameOffers(bool resizable, bool maximizable)
{
    setMaximumSize(resizable ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : minimumSize());
    maximizable_ = maximizable;
}

void Window::minimize()
{
    if (closed_) return;
    // A window waiting for an answer is never an icon (see event()).
    if (standsAlone() && isModal()) return;
    if (sub_) {
        sub_->showMinimized();  // the state change reports the minimize
        return;
    }
    QWidget::showMinimized();
    Event_Minimize();
}

bool Window::isMinimised() const { return sub_ ? sub_->isMinimized() : QWidget::isMinimized(); }

void Window::hide()
{
    // A window of its own that goes while active leaves the activation to what is left.
    const bool wasActiveWindow = isWindow() && isActiveWindow();
    shown_ = false;
    QMdiArea* area = sub_ && Frame::instance() ? Frame::instance()->area() : nullptr;
    const bool wasActiveSub = area && area->activeSubWindow() == sub_;
    if (sub_) static_cast<WindowHost*>(sub_.data())->leaveTheKeys();
    container()->hide();
    if (area) {
        Frame::instance()->subWindowGone();
        // The area keeps a hidden window as its active one, so the window the organiser sees in
        // front would take no keys: the one active before it takes over, as when a window is closed.
        if (wasActiveSub && area->activeSubWindow() == sub_) area->activatePreviousSubWindow();
    }
    if (wasActiveWindow) activateWhatIsLeft();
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
    auto& z = WindowZOrder();
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    if (wasActive) activateWhatIsLeft();
    deleteLater();
    return true;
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
    // A window of its own shown modally waits for an answer: minimised all the same (a window
    // manager may offer a minimise button whatever the window asks, and take its owner, the frame,
    // into the icon with it), it comes back at once, in front and active.
    if (e->type() == QEvent::WindowStateChange && isWindow() && isModal() && shown_ && !closed_ && isMinimized()) {
        QTimer::singleShot(0, this, [this] {
            if (!shown_ || closed_ || !isMinimized()) return;
            showNormal();
            raise();
            activateWindow();
        });
    }
    // A window of its own (a dialog) comes to the front when it is activated. A document window
    // follows its sub-window's activation in the area instead: the frame's activation reaches
    // every window inside it alike.
    if (e->type() == QEvent::WindowActivate && isWindow() && shown_ && !closed_) {
        if (WindowZOrder().empty() || WindowZOrder().front() != this) {
            bringToFront();
            Event_Activate();
        }
    }
    return QWidget::event(e);
}
