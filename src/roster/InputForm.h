#pragma once
// The form of the add/edit dialogs for students and directors: a two-column list, one row per
// field, its label (a list heading, ending in "*" when the field is required) and its value.

#include "platform/ListBox.h"

class QPainter;

namespace InputCol {
enum : int {
    Label = 0,
    Value = 1,
};
}

// Lays the list out as a form: no heading, labels right-aligned in 40% of the width, values
// editable.
void SetUpInputForm(ListBox& input);
// Adds one empty, unmarked row per label.
void FillInputForm(ListBox& input, const QStringList& labels);
// Marks every required field left empty (its value's tag reads "Yes") and unmarks the ones
// filled since; a value of blanks counts as filled. When any is missing, asks for them and
// answers true.
bool RefuseMissingFields(ListBox& input);
// Tab moves the editing down the column, from the last row back to the first.
bool InputFormKeyDown(ListBox& input, int row, int column, int key);
// Paints a value marked missing in yellow.
bool PaintMissingField(const ListBox& input, QPainter& g, int row, int column, const QRect& cell);
