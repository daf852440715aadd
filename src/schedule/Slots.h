#pragma once
// Dealing a group of records' slots out again among themselves.

#include "platform/ListBox.h"

#include <vector>

// How the slots are dealt back: in order of their positions, or at random.
enum class Deal { InPositionOrder, AtRandom };

// Takes the slots (PLc with the Time that goes with it) of the given roster rows and deals
// them back to the same rows, in row order, in the new order. A record whose ID carries the
// fixed-slot mark "*" keeps its slot and takes no part. Times move with their positions; none
// is computed.
void RedealSlots(ListModel& roster, const std::vector<int>& rows, Deal how);
