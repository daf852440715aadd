#pragma once
// Category links as the roster reads them when it makes linked records.

#include <vector>

// The rows of the secondary categories linked to category row `row`, in link order: empty when
// the row is no primary category. Tags naming rows the category table does not have are
// skipped, and at most four are taken.
std::vector<int> SecondaryCategoryRows(int row);

// Writes the given columns of roster row `row` into every other copy of its link group: the
// master copies in both Links lists and the group's other rows in the roster. A plain record
// has no group, and nothing is written.
void CopyToLinkGroup(int row, const std::vector<int>& columns);
