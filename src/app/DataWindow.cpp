/*
 * Keeps registered controls anchored as a window grows, turns a close into a hide while the event
 * stays open, and rebuilds titles from the committed event name on activation or on request.
 */
#include "app/DataWindow.h"

#include "app/App.h"

#include <algorithm>

DataWindow::DataWindow(const QString& className, const QString& title, int width, int height,
                       const QString& titlePrefix, Kind kind)
    : Window(className, title, width, height, kind), titlePrefix_(titlePrefix), design_(width, height)
{
}

void DataWindow::keepToBottom(std::initializer_list<QWidget*> controls, bool right)
{
    // The geometry is read here once, so a control must already stand at its design place when
    // registered.
    for (QWidget* w : controls) kept_.push_back({w, w->geometry(), right});
}

void DataWindow::Event_Resized(int width, int height)
{
    // Offsets start from the design size, so repeated resizes never add up: design 400x300 resized
    // to 500x280 gives dx 100, dy 0.
    const int dx = std::max(0, width - design_.width());
    const int dy = std::max(0, height - design_.height());
    for (const Kept& k : kept_) k.control->move(k.design.left() + (k.right ? dx : 0), k.design.top() + dy);
}

bool DataWindow::Event_CancelClose(bool appQuitting)
{
    // True refuses the close, leaving the window and its contents alive but hidden.
    if (!appQuitting && !App().ClearAllVariables) {
        hide();
        return true;
    }
    return false;
}

void DataWindow::Event_Activate()
{
    updateTitle();
}

void DataWindow::updateTitle()
{
    const QString wanted = titleFor(App().eventName());
    if (wanted != title()) setTitle(wanted);
}

void DataWindow::updateTitles()
{
    for (Window* w : Window::openWindows())
        if (auto* data = qobject_cast<DataWindow*>(w)) data->updateTitle();
}

QString DataWindow::titleFor(const QString& eventName) const
{
    return titlePrefix_.isEmpty() || eventName.isEmpty() ? title() : titlePrefix_ + eventName;
}
