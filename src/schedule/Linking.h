#pragma once
// Category links as the roster reads them when it makes linked records.

#include <vector>

// The rows of the secondary categories linked to category row `row`, in link order: empty when
// the row is no primary category. Tags naming rows the category table does not have are
// skipped, and at most four are taken.
std::vector<int> SecondaryCategoryRows(int row);
