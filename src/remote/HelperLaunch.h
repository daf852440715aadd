#pragma once
// The end of a quit after the download helper has been fetched: wait (bounded) for the
// unpacked helper in the update folder, launch it, close the card reader's port and every
// window, quit. A helper that never appears does not keep the program from quitting.

class HelperLaunch;

// Starts the launch unless one runs already.
void StartHelperLaunch();
// Whether a launch is under way.
bool HelperLaunchRunning();

// How long the launch waits for the helper, and how often it looks.
constexpr int kHelperWaitMs = 15000;
constexpr int kHelperPollMs = 100;
