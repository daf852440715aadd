#pragma once
// The invariants that tie linked records together, checked over the roster and both Links
// lists as they stand. Every test that changes linked records ends with
//   EXPECT_TRUE(LinksAreConsistent());
//
//   - every primary record has exactly one master copy in Links.Primary, every secondary
//     record one in Links.Secondary, found by ID; no ID names two records;
//   - while a kind is shown, each of its master copies is listed in the roster exactly once,
//     cells and tags equal; while it is hidden, none is;
//   - a primary's tags name its secondaries; each secondary names its primary (ID and
//     category) and the other secondaries of the group, in the same order;
//   - the members of a group agree in every column but the ID and the category, time slot
//     included;
//   - plain records carry no link tags.

#include <gtest/gtest.h>

::testing::AssertionResult LinksAreConsistent();

// No two students of one judge room hold one slot: over the roster and both Links lists, the
// records that share a room and a position, or a room and a time, all belong to one link
// group (a secondary record with its primary). Records without a room or a slot are left out.
// Checked after every tool that places or moves students in the schedule.
::testing::AssertionResult SlotsAreDistinct();
