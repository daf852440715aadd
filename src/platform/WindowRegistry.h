#pragma once
// The window registry: every open window in front-to-back order (hidden ones count), which
// clearing, the command dispatch and the print target go by, and the list of window classes
// that the accessors register (declared with the accessor templates in Window.h). A window joins
// the order when it is made, comes to its front when it is shown or activated, and leaves it
// when it closes.

#include <vector>

class Window;

// Front-to-back order of the open windows: index 0 is the front window.
std::vector<Window*>& WindowZOrder();
