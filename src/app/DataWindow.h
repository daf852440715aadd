#pragma once
// A window that holds part of the event. Its close box only hides it while an event is
// open, so nothing it holds is lost to a stray click; the window really closes when the
// program quits or the event is cleared.

#include "platform/Window.h"

class DataWindow : public Window {
    Q_OBJECT
public:
    // titlePrefix: when not empty, each activation titles the window prefix + event name
    // (while the event has a name).
    DataWindow(const QString& className, const QString& title, int width, int height,
               const QString& titlePrefix = {}, Kind kind = Kind::Document);
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Activate() override;
    // Re-applies the title rule (also after the event name changes).
    void updateTitle();

private:
    QString titlePrefix_;
};
