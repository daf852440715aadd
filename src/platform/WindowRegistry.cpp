// The window registry: the front-to-back order of the open windows and the window classes.

#include "platform/WindowRegistry.h"

#include "platform/Window.h"

#include <algorithm>

std::vector<Window*>& WindowZOrder()
{
    static std::vector<Window*> list;
    return list;
}

void Window::bringToFront()
{
    auto& z = WindowZOrder();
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
