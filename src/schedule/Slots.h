#pragma once
// Dealing a group of records' slots out again among themselves.

#include "platform/ListBox.h"

#include <vector>

// Whether a Jdg cell names a judge room of the schedule. A record in none holds no slot: its
// PLc and its Time are empty.
bool NamesJudgeRoom(const QString& jdg);

// How the slots are dealt back: in order of their positions, or at random.
enum class Deal { InPositionOrder, AtRandom };

// Takes the slots (PLc with the Time that goes with it) of the given roster rows and deals
// them back to the same rows, in row order, in the new order. A record whose ID carries the
// fixed-slot mark "*" keeps its slot and takes no part, and so does a record of no room, which
// holds none. Times move with their positions; none is computed.
void RedealSlots(ListModel& roster, const std::vector<int>& rows, Deal how);
