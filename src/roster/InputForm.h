#pragma once
// The form of the add/edit dialogs for students and directors: a two-column list, one row per
// field, its label (a list heading, ending in "*" when the field is required) and its value.

#include "platform/Controls.h"
#include "platform/ListBox.h"

namespace InputCol {
enum : int {
    Label = 0,
    Value = 1,
};
}

// Lays the list out as a form: no heading, labels right-aligned in 40% of the width, values
// editable; Tab moves the editing down the values and, from the last, on to the next control;
// a value marked missing is painted yellow.
void SetUpInputForm(ListBox& input);
// Adds one empty, unmarked row per label.
void FillInputForm(ListBox& input, const QStringList& labels);
// Marks every required field left empty (its value's tag reads "Yes") and unmarks the ones
// filled since; a value of blanks counts as filled. When any is missing, asks for them and
// answers true.
bool RefuseMissingFields(ListBox& input);
// Return (and Enter) in the dialog pushes its confirm button, as a default button does.
bool ConfirmOnReturn(int key, PushButton& confirm);
