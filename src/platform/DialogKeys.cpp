#include "platform/DialogKeys.h"

#include "platform/Controls.h"
#include "platform/Keys.h"
#include "platform/Window.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QKeyEvent>
#include <QPushButton>

#include <functional>

namespace {

QString plainCaption(const QPushButton* b)
{
    QString c = b->text();
    c.remove(QLatin1Char('&'));
    return c.trimmed();
}

bool pushable(const QPushButton* b) { return b && b->isEnabled() && b->isVisible(); }

// A window standing alone: a dialog, or a document window shown modally.
bool standsAlone(const Window& w) { return w.isWindow(); }

// The window a button is a control of: the nearest window above it. A dialog that belongs to
// another window (setOwner) is that window's child, but its buttons are its own.
const Window* holderOf(const QWidget* b)
{
    for (const QObject* p = b ? b->parent() : nullptr; p; p = p->parent())
        if (auto* w = qobject_cast<const Window*>(p)) return w;
    return nullptr;
}

bool ownButton(const Window& w, const QPushButton* b) { return pushable(b) && holderOf(b) == &w; }

QPushButton* firstWhere(Window& w, const std::function<bool(QPushButton*)>& match)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (ownButton(w, b) && match(b)) return b;
    return nullptr;
}

bool captionIn(const QPushButton* b, std::initializer_list<const char*> captions)
{
    const QString c = plainCaption(b);
    for (const char* k : captions)
        if (c.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return true;
    return false;
}

class Filter : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<Window*>(o);
        if (!w) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        const bool ret = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool esc = k->key() == Qt::Key_Escape;
        if (!ret && !esc) return false;
        QPushButton* target = ret ? DialogKeys::returnButton(*w) : DialogKeys::escapeButton(*w);
        const bool closeBox = esc && !target && standsAlone(*w);
        if (!target && !closeBox) return false;
        // Return on a button the organiser moved the focus to pushes that button: the window's
        // own meaning of Return (its default action, a search, the next field) is for the fields.
        // Otherwise the window's own meaning of the key comes first.
        if (!(ret && target == QApplication::focusWidget()) && w->Event_KeyDown(KeyCode(*k))) return true;
        if (target) target->click();
        // What the close box does: the window's own close event, which may only put it away.
        else static_cast<QWidget*>(w)->close();
        return true;
    }
};

Filter& filter()
{
    static Filter f;
    return f;
}

// The window each key held down now was pressed in; its repeats go there or nowhere.
class RepeatGuard : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const bool press = e->type() == QEvent::KeyPress;
        const bool override = e->type() == QEvent::ShortcutOverride;
        if (!press && !override && e->type() != QEvent::KeyRelease) return false;
        // Offered to the native window first, then to the widget: judged at the widget.
        auto* widget = qobject_cast<QWidget*>(o);
        if (!widget) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::KeyRelease) {
            if (!k->isAutoRepeat()) pressedIn_.remove(k->key());
            return false;
        }
        QWidget* top = widget->window();
        if (!k->isAutoRepeat()) {
            if (press) pressedIn_.insert(k->key(), top);
            return false;
        }
        const auto at = pressedIn_.constFind(k->key());
        if (at != pressedIn_.cend() && at.value() == top) return false;
        // Taken here: neither the key nor a shortcut of it reaches the window that came up.
        e->accept();
        return true;
    }

private:
    QHash<int, QPointer<QWidget>> pressedIn_;
};

} // namespace

namespace DialogKeys {

void keepRepeatsWhereTheKeyWasPressed()
{
    static QPointer<RepeatGuard> guard;
    if (guard || !qApp) return;
    guard = new RepeatGuard;
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
}

void installFor(QWidget* control)
{
    for (QObject* p = control ? control->parent() : nullptr; p; p = p->parent()) {
        if (auto* w = qobject_cast<Window*>(p)) {
            // Installing twice keeps one filter.
            w->installEventFilter(&filter());
            return;
        }
    }
}

QPushButton* returnButton(Window& w)
{
    // The button with the focus is the one the organiser has chosen, in any window.
    auto* focus = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (ownButton(w, focus)) return focus;
    if (QPushButton* b = firstWhere(w, [](QPushButton* b) { return b->isDefault(); })) return b;
    if (!standsAlone(w)) return nullptr;
    return firstWhere(w, [](QPushButton* b) { return captionIn(b, {"OK", "Continue", "Done", "Finished"}); });
}

QPushButton* escapeButton(Window& w)
{
    if (QPushButton* b = firstWhere(w, [](QPushButton* b) {
            auto* p = qobject_cast<PushButton*>(b);
            return p && p->isCancel();
        }))
        return b;
    if (!standsAlone(w)) return nullptr;
    return firstWhere(w, [](QPushButton* b) {
        return captionIn(b, {"Cancel", "Abort", "Close"}) ||
               plainCaption(b).startsWith(QLatin1String("Close - "), Qt::CaseInsensitive);
    });
}

} // namespace DialogKeys
