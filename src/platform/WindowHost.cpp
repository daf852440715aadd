// The sub-window host and the placing of document windows in the frame's area.

#include "platform/WindowHost.h"

#include "platform/Frame.h"
#include "platform/ListView.h"

#include <QApplication>
#include <QEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMdiArea>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

namespace {
// Tells the window host of every press of a mouse button, before the control pressed takes the
// focus and its window the front.
class PressWatcher : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && obj->isWidgetType())
            WindowHost::pressedOn(static_cast<QWidget*>(obj));
        return false;
    }
};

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
} // namespace

void WindowHost::takePlace()
{
    if (changing_ || !window_ || windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) return;
    if (!isVisible()) return;
    window_->normalPlace_ = geometry();
}

void WindowHost::changeEvent(QEvent* e)
{
    if (e->type() != QEvent::WindowStateChange || !window_ ||
        static_cast<QWindowStateChangeEvent*>(e)->isOverride()) {
        QMdiSubWindow::changeEvent(e);
        return;
    }
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    const Qt::WindowStates now = windowState();
    const bool maximising = now.testFlag(Qt::WindowMaximized) && !before.testFlag(Qt::WindowMaximized);
    // On its way out of its icon to its own size (its icon's restore button), the area activates it
    // and, while the others are maximised, maximises it before the window hears that it left the
    // icon: it comes back at its own place and size all the same.
    const bool ownSizeFromTheIcon = iconic_ && !before.testFlag(Qt::WindowMinimized);
    if (maximising && (window_->neverMaximised_ || ownSizeFromTheIcon)) {
        // It stays at its own size; the area has restored the others on the way.
        overrideWindowState(now & ~Qt::WindowMaximized);
        return;
    }
    if (maximising && !before.testFlag(Qt::WindowMinimized)) takePlace();
    const bool minimising = now.testFlag(Qt::WindowMinimized) && !before.testFlag(Qt::WindowMinimized);
    if (minimising) maximisedBeforeTheIcon_ = before.testFlag(Qt::WindowMaximized);
    QMdiArea* area = mdiArea();
    const bool worked = area && area->activeSubWindow() == this;
    // Made an icon while worked in: the window worked in before it, taken before Qt activates one
    // of its own choosing on the way (and brings that one to the front).
    QPointer<Window> behind = minimising && worked ? windowBehind() : nullptr;
    // The control with the keys keeps them through the change: Qt hides the sub-window on the
    // way, and the focus went on to another control (the station's ID box lost the typing).
    leaveTheKeys();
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
    offerRestoreButton(now.testFlag(Qt::WindowMaximized));
    // Out of the maximised state or out of its icon, it stands at its own place and size, wholly
    // inside the area: Qt alone puts a window restored from its icon where the area last had it,
    // which may be past the area's edge, or a bare title bar for one first shown maximised.
    constexpr Qt::WindowStates notNormal = Qt::WindowMaximized | Qt::WindowMinimized;
    if ((before & notNormal) && !(now & notNormal)) window_->backFromTheMaximisedState();
    // Set back from the maximised state, it leaves the windows at their own sizes: an icon made
    // while they were maximised comes back at its own size as well.
    if (before.testFlag(Qt::WindowMaximized) && !(now & notNormal) && area)
        for (QMdiSubWindow* other : area->subWindowList())
            if (auto* icon = dynamic_cast<WindowHost*>(other); icon && icon != this && icon->isMinimized())
                icon->maximisedBeforeTheIcon_ = false;
    iconic_ = now.testFlag(Qt::WindowMinimized);
    // Once Qt is done with the change.
    if (minimising && worked) {
        const bool maximised = before.testFlag(Qt::WindowMaximized);
        QPointer<QMdiSubWindow> qtChoice = area->activeSubWindow();
        QTimer::singleShot(0, this, [this, behind, qtChoice, maximised] {
            // Unless the organiser has chosen a window meanwhile.
            QMdiSubWindow* active = mdiArea() ? mdiArea()->activeSubWindow() : nullptr;
            if (active && active != this && active != qtChoice) return;
            handTheKeysOn(behind, maximised);
        });
    } else if (worked) {
        settleTheKeysSoon();
    }
}

Window* WindowHost::windowBehind() const
{
    QMdiArea* area = mdiArea();
    for (Window* w : Window::openWindows()) {
        if (w == window_ || !w->shown_ || !w->sub_ || w->sub_ == this || w->sub_->mdiArea() != area ||
            !w->sub_->isVisible() || w->sub_->isMinimized())
            continue;
        return w;
    }
    return nullptr;
}

void WindowHost::handTheKeysOn(QPointer<Window> next, bool maximised)
{
    QMdiArea* area = mdiArea();
    if (!area || !window_ || !isMinimized() || !isVisible()) return;
    // Gone or made an icon meanwhile: the window now first behind it.
    if (!next || !next->shown_ || !next->sub_ || !next->sub_->isVisible() || next->sub_->isMinimized())
        next = windowBehind();
    if (!next) return;
    QMdiSubWindow* sub = next->sub_;
    area->setActiveSubWindow(sub);
    if (maximised && !next->neverMaximised_ && !sub->isMaximized()) sub->showMaximized();
    if (auto* host = dynamic_cast<WindowHost*>(sub)) host->settleTheKeys();
}

void WindowHost::takeTheKeys(QWidget* preferred, bool back)
{
    QWidget* now = window()->focusWidget();
    // The sub-window itself is no control: Qt gives it the focus on its way to being shown over
    // a maximised window, and what was typed then went nowhere.
    const bool aControlHasIt = canTakeFocus(now) && now != this && isAncestorOf(now);
    if (aControlHasIt && !(back && now != preferred && canTakeFocus(preferred))) return;
    QWidget* target = canTakeFocus(preferred) && isAncestorOf(preferred) ? preferred : nullptr;
    if (!target && window_) {
        QWidget* last = window_->focusWidget();
        if (canTakeFocus(last) && isAncestorOf(last)) target = last;
    }
    if (!target) target = firstFocusableIn(this);
    if (target) target->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
}

void WindowHost::leaveTheKeys()
{
    if (keysSettled_ && window_) {
        QWidget* c = window_->controlWithTheKeys();
        if (canTakeFocus(c) && c != this && isAncestorOf(c)) keysAt_ = c;
    }
    keysSettled_ = false;
}

void WindowHost::everyWindowLeavesTheKeys(QMdiArea* area)
{
    for (QMdiSubWindow* sub : area->subWindowList())
        if (auto* host = dynamic_cast<WindowHost*>(sub)) host->leaveTheKeys();
}

void WindowHost::pressedOn(QWidget* pressed)
{
    WindowHost* host = nullptr;
    QWidget* control = nullptr;
    for (QWidget* w = pressed; w && !host; w = w->parentWidget()) {
        host = dynamic_cast<WindowHost*>(w);
        if (!host && !control && (w->focusPolicy() & Qt::ClickFocus) && canTakeFocus(w)) control = w;
    }
    // A window left: the control clicked in it takes the keys as it comes to the front.
    if (host && !host->keysSettled_ && control) host->keysAt_ = control;
}

void WindowHost::settleTheKeysSoon()
{
    if (settleDue_) return;
    settleDue_ = true;
    QTimer::singleShot(0, this, [this] {
        settleDue_ = false;
        settleTheKeys();
    });
}

void WindowHost::settleTheKeys()
{
    QMdiArea* area = mdiArea();
    if (!area || !window_ || window_->closed_ || !window_->shown_ || area->activeSubWindow() != this || !isVisible() ||
        isMinimized())
        return;
    const auto takes = [this](const QWidget* w) { return canTakeFocus(w) && w != this && isAncestorOf(w); };
    QWidget* now = window_->focusWidget();
    // Settled, the window keeps the control that its code or the organiser gave the keys since.
    if (keysSettled_ && takes(now)) return;
    QWidget* target = keysAt_ ? keysAt_.data() : now;
    if (!takes(target)) target = firstFocusableIn(this);
    // A cell being typed in belongs to its list: the typing goes on there.
    if (target && !(now && (now == target || target->isAncestorOf(now)))) target->setFocus(Qt::OtherFocusReason);
    else if (!target) setFocus(Qt::OtherFocusReason);
    keysSettled_ = true;
    // The cells left open while the window was away: the one whose list has the keys goes on (the
    // list handed them to it); any other the organiser left by a click elsewhere.
    ListView::typingSettledIn(window_, window_->focusWidget());
}

bool WindowHost::keysSettledFor(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<const WindowHost*>(w)) {
            const QMdiArea* area = host->mdiArea();
            return host->keysSettled_ && area && area->activeSubWindow() == host && host->isVisible() &&
                   !host->isMinimized();
        }
    return true;
}

void WindowHost::offerRestoreButton(bool on)
{
    if (!window_ || window_->maximizable_) return;
    Qt::WindowFlags flags = windowFlags();
    if (flags.testFlag(Qt::WindowMaximizeButtonHint) == on) return;
    flags.setFlag(Qt::WindowMaximizeButtonHint, on);
    setWindowFlags(flags);
    // The menu bar lays out the buttons of the maximised window when Qt puts them there, before
    // the restore button was added: laid out again, they get the room they now need, which was
    // that of one button, at the frame's edge.
    if (on && Frame::instance())
        if (QMenuBar* bar = Frame::instance()->menuBar()) {
            QResizeEvent same(bar->size(), bar->size());
            QCoreApplication::sendEvent(bar, &same);
        }
}

bool WindowHost::othersMaximised() const
{
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* other : area->subWindowList())
            if (other != this && other->isVisible() && other->isMaximized() && !other->isMinimized()) return true;
    return false;
}

void WindowHost::comeOutOfTheIcon()
{
    // As the other windows in sight are: maximised when they are, at its own size once the
    // organiser has set them back at theirs (see changeEvent); else as it went.
    const bool maximise = othersMaximised() || maximisedBeforeTheIcon_;
    if (maximise && window_ && !window_->neverMaximised_) showMaximized();
    else showNormal();
}

void WindowHost::showTheIcon()
{
    // Qt activates only an enabled sub-window; disabled for the showing, it is shown as it is.
    const bool wasEnabled = isEnabled();
    setEnabled(false);
    show();
    setEnabled(wasEnabled);
}

void WindowHost::setVisible(bool visible)
{
    // Qt restores a sub-window left hidden in the maximised state when another one shows at its
    // own size (the grade filter's window), and restoring shows it: a window the organiser had
    // closed came back over the others.
    if (visible && window_ && !window_->shown_) return;
    QMdiSubWindow::setVisible(visible);
}

void WindowHost::moveEvent(QMoveEvent* e)
{
    QMdiSubWindow::moveEvent(e);
    takePlace();
}

void WindowHost::resizeEvent(QResizeEvent* e)
{
    QMdiSubWindow::resizeEvent(e);
    takePlace();
}

void WindowHost::hold(Window* w, QMdiArea* area)
{
    // addSubWindow keeps the control with the focus in the window, as for a plain widget.
    QPointer<QWidget> focus = w->focusWidget();
    auto* host = new WindowHost(w, area->viewport());
    // A click in a window left gives the keys to the control clicked, wherever they were left.
    static QObject* presses = [] {
        auto* watcher = new PressWatcher;
        qApp->installEventFilter(watcher);
        return watcher;
    }();
    (void)presses;
    // Before the area hears of an activation (it restores the maximised window it leaves, and the
    // focus moves round that window's controls on the way), every window notes where its keys were.
    QObject::connect(host, &QMdiSubWindow::aboutToActivate, w, [area] { everyWindowLeavesTheKeys(area); });
    host->setWidget(w);
    area->addSubWindow(host);
    if (focus && w->isAncestorOf(focus)) focus->setFocus();
    w->sub_ = host;
    w->sub_->setAttribute(Qt::WA_DeleteOnClose, false);
    w->sub_->setWindowTitle(w->title_);
    w->sub_->installEventFilter(new SubWindowCloseFilter(w));
    if (!w->maximizable_ || !w->closeBox_) {
        Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint;
        if (w->maximizable_) flags |= Qt::WindowMaximizeButtonHint;
        // The system menu carries a Close entry of its own.
        if (w->closeBox_) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        w->sub_->setWindowFlags(flags);
        // The area may have maximised it on the way in, as it maximises every window it takes
        // while its windows are maximised.
        host->offerRestoreButton(host->isMaximized());
    }
    // The buttons the frame offers take their room from the title.
    w->fitTheTitle();
    QObject::connect(area, &QMdiArea::subWindowActivated, w,
                     [w](QMdiSubWindow* activated) {
                         if (activated && activated == w->sub_) w->activatedInArea();
                     });
    QObject::connect(w->sub_.data(), &QMdiSubWindow::windowStateChanged, w,
                     [w](Qt::WindowStates before, Qt::WindowStates now) {
                         if (now.testFlag(Qt::WindowMinimized) && !before.testFlag(Qt::WindowMinimized))
                             w->Event_Minimize();
                     });
}

void Window::fitTheTitle()
{
    if (!widenedForTitle_) return;
    // The title bar the sub-window paints (a window manager's frame is much the same): the
    // label's room is what the buttons and the icon leave of its width, the text drawn in the
    // title bar's font, which some styles make bold (so measured bold).
    QWidget* framed = sub_ ? static_cast<QWidget*>(sub_.data()) : static_cast<QWidget*>(this);
    QStyle* style = framed->style();
    QStyleOptionTitleBar bar;
    bar.initFrom(framed);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = sub_ ? sub_->windowFlags()
                             : Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                   Qt::WindowCloseButtonHint;
    bar.titleBarState = int(Qt::WindowNoState);
    bar.icon = framed->windowIcon();
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    bar.fontMetrics = QFontMetrics(font);
    bar.text = title_;
    constexpr int kProbe = 4000;
    bar.rect = QRect(0, 0, kProbe, style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, framed));
    const int label = style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, framed).width();
    // The sub-window paints its title bar inside a border of its own; the contents stand inside
    // its frame.
    const int frameWidth = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, framed);
    const QMargins margins = sub_ ? sub_->contentsMargins() : QMargins(frameWidth, 0, frameWidth, 0);
    constexpr int kTitleBorder = 4;
    constexpr int kSlack = 6;
    int wanted = bar.fontMetrics.horizontalAdvance(title_) + (kProbe - label) + 2 * kTitleBorder + kSlack -
                 margins.left() - margins.right();
    if (const QScreen* screen = framed->screen())
        wanted = std::min(wanted, screen->availableGeometry().width() - margins.left() - margins.right());
    if (wanted <= minimumWidth()) return;
    setMinimumWidth(wanted);
    if (width() < wanted) resize(wanted, height());
    if (sub_ && !sub_->isMaximized() && !sub_->isMinimized() && sub_->width() < wanted + margins.left() + margins.right())
        sub_->resize(wanted + margins.left() + margins.right(), sub_->height());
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
