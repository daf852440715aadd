#include "platform/Menu.h"

#include "platform/Window.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

MenuItem::MenuItem(const QString& name, const QString& text) : name_(name), text_(text) {}

MenuItem::~MenuItem() = default;

void MenuItem::setText(const QString& t)
{
    text_ = t;
    if (action_) action_->setText(t);
}

void MenuItem::setKeyboardShortcut(const QString& s)
{
    shortcut_ = s;
    if (action_) action_->setShortcut(keySequenceFor(s));
}

void MenuItem::setEnabled(bool e)
{
    enabled_ = e;
    if (action_) action_->setEnabled(e);
    if (menu_) menu_->setEnabled(e);
}

MenuItem* MenuItem::child(int i) const
{
    return i >= 0 && i < int(children_.size()) ? children_[size_t(i)].get() : nullptr;
}

MenuBar* MenuItem::bar() const
{
    const MenuItem* p = this;
    while (p->parent_) p = p->parent_;
    return dynamic_cast<MenuBar*>(const_cast<MenuItem*>(p));
}

MenuItem* MenuItem::append(std::unique_ptr<MenuItem> item)
{
    MenuItem* raw = item.get();
    raw->parent_ = this;
    children_.push_back(std::move(item));
    attachChild(raw);
    return raw;
}

QMenu* MenuItem::ensureMenu()
{
    if (menu_) return menu_;
    // Every menu is owned by the menu that shows it (or by the Qt bar), so that it goes with
    // the bar instead of living on unowned.
    QWidget* owner = nullptr;
    if (parent_) owner = parent_->menu_;
    if (!owner) {
        if (MenuBar* b = bar()) owner = b->qmenuBar();
    }
    menu_ = new QMenu(text_, owner);
    MenuBar* b = bar();
    QObject::connect(menu_, &QMenu::aboutToShow, [b] {
        if (b) b->refreshEnabled();
    });
    if (action_) {
        // An item that gets children becomes a submenu.
        action_->setMenu(menu_);
    }
    return menu_;
}

void MenuItem::attachChild(MenuItem* child)
{
    QMenu* m = ensureMenu();
    if (child->isSeparator()) {
        child->action_ = m->addSeparator();
        return;
    }
    child->action_ = m->addAction(child->text_);
    if (!child->shortcut_.isEmpty()) child->action_->setShortcut(keySequenceFor(child->shortcut_));
    MenuBar* b = bar();
    QObject::connect(child->action_, &QAction::triggered, [b, child] {
        if (b) b->choose(*child);
    });
}

MenuItem* MenuItem::find(const QString& name) const
{
    for (const auto& c : children_) {
        if (c->name_.compare(name, Qt::CaseInsensitive) == 0) return c.get();
        if (MenuItem* f = c->find(name)) return f;
    }
    return nullptr;
}

MenuItem* MenuItem::find(const QString& name, int idx) const
{
    for (const auto& c : children_) {
        if (c->name_.compare(name, Qt::CaseInsensitive) == 0 && c->index == idx) return c.get();
        if (MenuItem* f = c->find(name, idx)) return f;
    }
    return nullptr;
}

QKeySequence MenuItem::keySequenceFor(const QString& shortcut)
{
    if (shortcut.isEmpty()) return {};
    QString s = shortcut;
    // "Cmd+Option+Alt L": the last blank separates the key as a plus would.
    s.replace(QLatin1Char(' '), QLatin1Char('+'));
    QStringList parts = s.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    QStringList out;
    bool alt = false;
    for (int i = 0; i < parts.size(); ++i) {
        const QString p = parts[i];
        if (i == parts.size() - 1) {
            QStringList mods;
            if (out.contains(QStringLiteral("Ctrl"))) mods << QStringLiteral("Ctrl");
            if (alt) mods << QStringLiteral("Alt");
            mods << p;
            return QKeySequence(mods.join(QLatin1Char('+')));
        }
        if (p.compare(QLatin1String("Cmd"), Qt::CaseInsensitive) == 0) out << QStringLiteral("Ctrl");
        else if (p.compare(QLatin1String("Option"), Qt::CaseInsensitive) == 0 ||
                 p.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
            alt = true;
    }
    return {};
}

namespace {
// Before Qt matches a key press against the menu shortcuts, bring the enabled state up to
// date: an item disabled at the last refresh may be allowed now, and the reverse.
class ShortcutRefresher : public QObject {
public:
    explicit ShortcutRefresher(MenuBar* bar) : bar_(bar) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier) && !busy_) {
                busy_ = true;
                bar_->refreshEnabled();
                busy_ = false;
            }
        }
        return false;
    }

private:
    MenuBar* bar_;
    bool busy_ = false;
};
} // namespace

namespace {
// The bar holds the keys only where it shows it. Alt pressed alone gives it the keys with its
// first title chosen, and the arrow keys, Down and Return go on from there; styles draw a title as
// chosen only while its menu is open, so the organiser would type into a bar that looks idle. The
// chosen title is drawn as an open one's is, for as long as the bar has the keys.
class KeyboardMenuBar : public QMenuBar {
protected:
    void paintEvent(QPaintEvent* e) override
    {
        QMenuBar::paintEvent(e);
        QAction* chosen = activeAction();
        if (!hasFocus() || !chosen || (chosen->menu() && chosen->menu()->isVisible())) return;
        QStyleOptionMenuItem option;
        initStyleOption(&option, chosen);
        option.rect = actionGeometry(chosen);
        option.state |= QStyle::State_Selected | QStyle::State_Sunken;
        QPainter painter(this);
        style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
    }
};

// Escape in a menu opened from the bar closes it and leaves the bar holding the keys, a title
// chosen, which no style shows and which only a second Escape ends: the digits typed next for
// the cell the menu was opened over went nowhere, and Return opened the menu again. The Escape
// that closes the menu gives the keys back to the control they were in before it, as the bar
// does when it is left (it gives them back once it loses them).
class EscapeLeavesTheBar : public QObject {
public:
    explicit EscapeLeavesTheBar(QMenuBar* bar) : QObject(bar), bar_(bar)
    {
        // The control the keys were in when the bar took them (by Alt, Alt and a title's letter,
        // or the Escape of a menu opened with the mouse).
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now && now == bar_ && old && old != now && !qobject_cast<QMenu*>(old)) before_ = old;
        });
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape || busy_)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !menu->isVisible()) return false;
        busy_ = true;
        QCoreApplication::sendEvent(menu, e);
        busy_ = false;
        if (!bar_ || !bar_->hasFocus() || menu->isVisible()) return true;
        // Losing the keys, the bar leaves its keyboard mode.
        if (before_ && before_->isVisible() && before_->isEnabled() && before_->window() == bar_->window())
            before_->setFocus(Qt::MenuBarFocusReason);
        else
            bar_->clearFocus();
        return true;
    }

private:
    QPointer<QMenuBar> bar_;
    QPointer<QWidget> before_;
    bool busy_ = false;
};
} // namespace

MenuBar::MenuBar(const QString& name) : MenuItem(name, {}), qbar_(new KeyboardMenuBar)
{
    if (QCoreApplication::instance()) {
        auto* f = new ShortcutRefresher(this);
        f->setParent(qbar_);
        QCoreApplication::instance()->installEventFilter(f);
    }
}

MenuBar::~MenuBar()
{
    // The Qt bar owns every menu (a submenu through the menu that shows it). It goes with
    // the items whose actions call back into them, even while a frame still shows it: a
    // frame that was deleted first has taken it along already.
    delete qbar_.data();
}

void MenuBar::attachChild(MenuItem* child)
{
    // A child of the bar is a menu title.
    child->menu_ = new QMenu(child->text_, qbar_);
    child->menu_->setObjectName(child->name_);
    if (!escapeLeaves_) escapeLeaves_ = new EscapeLeavesTheBar(qbar_);
    child->menu_->installEventFilter(escapeLeaves_);
    MenuBar* self = this;
    QObject::connect(child->menu_, &QMenu::aboutToShow, [self] { self->refreshEnabled(); });
    child->action_ = qbar_->addMenu(child->menu_);
}

MenuItem* MenuBar::installClone(std::unique_ptr<MenuItem> item)
{
    // Find the family's last member and append after it in the same submenu.
    int highest = -1;
    MenuItem* holder = nullptr;
    std::function<void(MenuItem*)> walk = [&](MenuItem* m) {
        for (auto& c : m->children_) {
            if (c->name_.compare(item->name_, Qt::CaseInsensitive) == 0) {
                holder = m;
                highest = std::max(highest, c->index);
            }
            walk(c.get());
        }
    };
    walk(this);
    if (!holder) return nullptr;
    item->index = highest + 1;
    return holder->append(std::move(item));
}

void MenuBar::refreshEnabled()
{
    std::function<void(MenuItem*)> enableAll = [&](MenuItem* m) {
        for (auto& c : m->children_) {
            if (c->autoEnable) c->setEnabled(true);
            enableAll(c.get());
        }
    };
    enableAll(this);
    if (enableMenuItems) enableMenuItems();
}

void MenuBar::choose(MenuItem& item)
{
    // No command runs beside a window that is shown modally, not even from a shortcut.
    if (Window::documentModalShowing()) return;
    // The rules are checked again at the moment of the command, so a shortcut never runs a
    // command that the current state disables.
    refreshEnabled();
    if (!item.enabled()) return;
    if (dispatch) dispatch(item);
}
