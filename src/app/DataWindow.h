#pragma once
// A window that holds part of the event. Its close box only hides it while an event is
// open, so nothing it holds is lost to a stray click; the window really closes when the
// program quits or the event is cleared.

#include "platform/Window.h"

#include <QRect>
#include <QSize>
#include <initializer_list>
#include <vector>

class DataWindow : public Window {
    Q_OBJECT
public:
    // titlePrefix: when not empty, each activation titles the window prefix + event name
    // (while the event has a name).
    DataWindow(const QString& className, const QString& title, int width, int height,
               const QString& titlePrefix = {}, Kind kind = Kind::Document);
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Activate() override;
    void Event_Resized(int width, int height) override;
    // Re-applies the title rule (also after the event name changes). The name is the one
    // committed (TessivarApp::eventName), as the printouts show it.
    virtual void updateTitle();
    // Every open data window re-applies the title rule: the event's name was committed.
    static void updateTitles();
    // The title the rule gives for an event of that name: prefix + name, or the window's title
    // as it stands when either is empty.
    QString titleFor(const QString& eventName) const;

protected:
    // Controls that keep their distance to the window's bottom edge (and, with right, to its
    // right edge) when the window grows beyond its design size. Their design place is taken
    // when they are registered.
    void keepToBottom(std::initializer_list<QWidget*> controls, bool right);

private:
    QString titlePrefix_;
    struct Kept {
        QWidget* control;
        QRect design;
        bool right;
    };
    std::vector<Kept> kept_;
    QSize design_;
};
