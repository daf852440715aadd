#pragma once
// The started program that every benchmark on a whole event runs in: one per run, in a
// private home folder, with dialogs answered as the organiser who wants the work done.

// Starts the program once (later calls do nothing). Saves go to one file in the private folder.
void StartBenchProgram();
