#pragma once
// Menus built in code: named items with captions, shortcut texts, an enabled flag, an index
// within a family of items that share one name, and a tag. Commands are dispatched by item
// name; the enabled state is refreshed before a menu opens and before a shortcut acts.

#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QKeySequence;

class MenuItem {
public:
    explicit MenuItem(const QString& name = {}, const QString& text = {});
    virtual ~MenuItem();

    QString name() const { return name_; }
    void setName(const QString& n) { name_ = n; }
    QString text() const { return text_; }
    void setText(const QString& t);
    // The shortcut as written in the menu tables ("Cmd+N", "Cmd+Option+E").
    QString keyboardShortcut() const { return shortcut_; }
    void setKeyboardShortcut(const QString& s);
    bool autoEnable = true;
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    int index = 0;
    QVariant tag;
    bool isSeparator() const { return text_ == QLatin1String("-"); }

    MenuItem* parent() const { return parent_; }
    const std::vector<std::unique_ptr<MenuItem>>& children() const { return children_; }
    int count() const { return int(children_.size()); }
    MenuItem* child(int i) const;
    // Appends an item; returns it.
    MenuItem* append(std::unique_ptr<MenuItem> item);
    // Searches this item's children at any depth.
    MenuItem* find(const QString& name) const;
    MenuItem* find(const QString& name, int index) const;

    QAction* action() const { return action_; }
    QMenu* menu() const { return menu_; }

    // Turns a shortcut text into a key sequence: Cmd is Ctrl, Option and Alt are Alt.
    static QKeySequence keySequenceFor(const QString& shortcut);

protected:
    friend class MenuBar;
    virtual void attachChild(MenuItem* child);
    QMenu* ensureMenu();
    class MenuBar* bar() const;

    QString name_;
    QString text_;
    QString shortcut_;
    bool enabled_ = true;
    MenuItem* parent_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> children_;
    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
};

class MenuBar : public MenuItem {
public:
    explicit MenuBar(const QString& name = QStringLiteral("MenuBar1"));
    ~MenuBar() override;

    // The Qt menu bar that shows this bar.
    QMenuBar* qmenuBar() const { return qbar_; }

    // Installs a new item of an existing family after its last member, with the next index.
    MenuItem* installClone(std::unique_ptr<MenuItem> item);

    // Enables every automatically enabled item, then runs the enabling hook.
    void refreshEnabled();
    std::function<void()> enableMenuItems;
    // Called with the chosen item (after a refresh; only when it is still enabled).
    std::function<void(MenuItem&)> dispatch;

    void choose(MenuItem& item);

protected:
    void attachChild(MenuItem* child) override;

private:
    QPointer<QMenuBar> qbar_;
    QObject* escapeLeaves_ = nullptr;  // owned by the Qt bar
};
