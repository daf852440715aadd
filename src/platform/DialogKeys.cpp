#include "platform/DialogKeys.h"

#include "platform/Controls.h"
#include "platform/Keys.h"
#include "platform/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcutEvent>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QString plainCaption(const QPushButton* b) { return DialogKeys::PlainCaption(b->text()).trimmed(); }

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

// A window that shows its buttons' letters (see giveAccessKeys).
constexpr const char* kLettersShown = "tessivarAccessKeysShown";

// The window's own push buttons in sight, their captions shown with a letter each where it stands
// alone, and without one where it stands in the frame, whose menus have the Alt letters there.
void giveAccessKeys(Window& w)
{
    const bool alone = standsAlone(w);
    if (!alone && !w.property(kLettersShown).toBool()) return;
    std::vector<QPushButton*> buttons;
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (holderOf(b) == &w && !b->isHidden()) buttons.push_back(b);
    // The letters go to the buttons as the window reads, top to bottom and left to right, not as
    // they were made: two windows with the same buttons in the same places give each the same
    // letter (the student and director forms made their two Add buttons in opposite orders, and
    // Alt+A added and closed in one and added the next record in the other).
    std::stable_sort(buttons.begin(), buttons.end(), [&w](const QPushButton* a, const QPushButton* b) {
        const QPoint pa = a->mapTo(&w, QPoint());
        const QPoint pb = b->mapTo(&w, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList captions;
    for (const QPushButton* b : buttons) captions << DialogKeys::PlainCaption(b->text());
    const QStringList shown = alone ? DialogKeys::WithAccessKeys(captions) : QStringList();
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setText(alone ? shown[qsizetype(i)] : DialogKeys::ShownWithoutAccessKey(captions[qsizetype(i)]));
    w.setProperty(kLettersShown, alone);
}

class PushAtOnce : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Shortcut) return false;
        auto* b = qobject_cast<QAbstractButton*>(o);
        // Two buttons of one letter: Qt's own way, the focus going from one to the other.
        if (!b || static_cast<QShortcutEvent*>(e)->isAmbiguous() || !b->isEnabled()) return false;
        b->click();
        return true;
    }
};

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
        auto* w = qobject_cast<Window*>(o);
        if (w && e->type() == QEvent::Show) giveAccessKeys(*w);
        if (e->type() != QEvent::KeyPress) return false;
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

// The window a key goes to, as the organiser sees windows: a box or a dialog of its own, or a
// document window in the frame (each stands in the frame as a sub-window of its own).
QWidget* keysWindowOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w)) return w;
    return nullptr;
}

// The window each key held down now was pressed in; its repeats go there or nowhere.
//
// Qt on X tells a repeat by the release and the press the server sends for it together, with one
// time stamp: a release is a repeat's when its press is waiting behind it. On a busy computer the
// press has not come in yet when the release is looked at, and both come as a key let go and
// pressed again, which a box that came up meanwhile took for the organiser's answer. A press that
// comes with the very time stamp of the key's release is that key held, whatever Qt says.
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
        const auto at = held_.find(k->key());
        if (e->type() == QEvent::KeyRelease) {
            // Only the release just before the press can be a repeat's: any other key in between
            // means the key was let go and typed again, however close in time (a program or a
            // scanner typing "1" again within the millisecond its last "1" went up).
            lastRelease_ = (!k->isAutoRepeat() && at != held_.end()) ? Release{k->key(), k->timestamp()} : Release{};
            return false;
        }
        const bool repeat = k->isAutoRepeat() || (at != held_.end() && lastRelease_.key == k->key() &&
                                                  lastRelease_.at != 0 && lastRelease_.at == k->timestamp());
        // The press ends the pair (its shortcut override, offered first, leaves it for the press).
        if (press) lastRelease_ = {};
        QWidget* window = keysWindowOf(widget);
        if (!repeat) {
            if (press) held_.insert(k->key(), {window});
            return false;
        }
        if (at != held_.end() && at->window == window) return false;  // still held where it was pressed
        // Taken here: neither the key nor a shortcut of it reaches the window that came up.
        e->accept();
        return true;
    }

private:
    struct Held {
        QPointer<QWidget> window;
    };
    QHash<int, Held> held_;
    // The last key event seen, when it was a release not known for a repeat's.
    struct Release {
        int key = 0;
        quint64 at = 0;
    };
    Release lastRelease_;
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

QStringList WithAccessKeys(const QStringList& captions)
{
    // The standard answers keep their own letters whatever comes before them (Yes Y, No N, Cancel
    // C, OK O, and a record form's Close - No Save C, so that Alt+C never saves in one form what it
    // throws away in another); any other button takes its first letter where that is free, else
    // the first letter of a later word, else any letter of it not taken.
    QStringList shown(captions.size(), QString());
    QString taken;
    // The positions in a caption where its letter may be, best first.
    const auto candidates = [](const QString& caption) {
        std::vector<qsizetype> at;
        for (qsizetype i = 0; i < caption.size(); ++i)
            if (caption[i].isLetterOrNumber() && (i == 0 || caption[i - 1].isSpace())) at.push_back(i);
        for (qsizetype i = 0; i < caption.size(); ++i)
            if (caption[i].isLetterOrNumber() && std::find(at.begin(), at.end(), i) == at.end()) at.push_back(i);
        return at;
    };
    const auto give = [&](int b) {
        const QString& caption = captions[b];
        const QString escaped = ShownWithoutAccessKey(caption);
        shown[b] = escaped;
        for (const qsizetype i : candidates(caption)) {
            const QChar letter = caption[i].toUpper();
            if (taken.contains(letter)) continue;
            taken += letter;
            // The same position in the escaped text: every ampersand before it doubled.
            const qsizetype at = i + caption.left(i).count(QLatin1Char('&'));
            shown[b] = escaped.left(at) + QLatin1Char('&') + escaped.mid(at);
            return;
        }
    };
    const auto standard = [](const QString& caption) {
        for (const char* word : {"Yes", "No", "Cancel", "OK", "Close - No Save"})
            if (caption.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (int b = 0; b < captions.size(); ++b)
        if (standard(captions[b])) give(b);
    for (int b = 0; b < captions.size(); ++b)
        if (!standard(captions[b])) give(b);
    return shown;
}

QString PlainCaption(const QString& shown)
{
    QString plain;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char('&') && i + 1 < shown.size()) ++i;
        plain += shown[i];
    }
    return plain;
}

QString ShownWithoutAccessKey(const QString& caption)
{
    QString shown = caption;
    return shown.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void PushAtOnceByAccessKey(QAbstractButton& button)
{
    static PushAtOnce* filter = new PushAtOnce;
    button.installEventFilter(filter);
}

void captionChanged(QPushButton& button)
{
    if (auto* w = const_cast<Window*>(holderOf(&button)); w && w->property(kLettersShown).toBool()) giveAccessKeys(*w);
}

} // namespace DialogKeys
