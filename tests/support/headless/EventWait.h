#pragma once

#include <functional>

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns
// whether it holds. The bound keeps a broken peer from hanging a test.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
