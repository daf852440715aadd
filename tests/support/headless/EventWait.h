#pragma once

#include <functional>

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns
// whether it holds. The bound keeps a broken peer from hanging a test; it is generous, as a
// sanitizer build on a busy machine takes many times as long as a plain one on a quiet one.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 60000);
