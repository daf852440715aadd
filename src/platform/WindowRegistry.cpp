// The window registry: the front-to-back order of the open windows and the window classes.

#include "platform/WindowRegistry.h"

#include "platform/Window.h"

#include <QMdiSubWindow>

#include <algorithm>

// Keeps two program-wide lists, the window order and the window classes, and a running count of
// showings. Bringing a window to the front rewrites the order; the lookups walk it from index 0
// and pass over closed windows. The count stamps windows, so a caller can note it, act, then ask
// what has been shown since.
std::vector<Window*>& WindowZOrder()
{
    static std::vector<Window*> list;
    return list;
}

void Window::bringToFront()
{
    auto& z = WindowZOrder();
    // Taken out first, so that a window already listed does not stand twice.
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    z.insert(z.begin(), this);
}

std::vector<Window*> Window::openWindows()
{
    std::vector<Window*> out;
    for (Window* w : WindowZOrder())
        if (!w->closed_) out.push_back(w);
    return out;
}

Window* Window::frontWindow()
{
    for (Window* w : WindowZOrder())
        if (!w->closed_ && w->shown_) return w;
    return nullptr;
}

namespace {
quint64 showingsSoFar = 0;
} // namespace

quint64 Window::showings() { return showingsSoFar; }

void Window::countShowing() { shownAt_ = ++showingsSoFar; }

QMdiSubWindow* Window::subWindowShownSince(quint64 since)
{
    const Window* last = nullptr;
    for (const Window* w : WindowZOrder())
        if (!w->closed_ && w->shown_ && w->sub_ && w->shownAt_ > since && (!last || w->shownAt_ > last->shownAt_))
            last = w;
    // Only the newest showing is tested: if it is hidden or minimized, an older one is not offered
    // instead.
    if (!last || !last->sub_->isVisible() || last->sub_->isMinimized()) return nullptr;
    return last->sub_;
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
