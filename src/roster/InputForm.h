#pragma once
// The form of the add/edit dialogs for students and directors: a two-column list, one row per
// field, its label (a list heading, ending in "*" when the field is required) and its value.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

#include <QStringList>

class RecordFormWindow;

namespace InputCol {
enum : int {
    Label = 0,
    Value = 1,
};
}

// Lays the list out as a form: no heading, labels right-aligned in 40% of the width, values
// editable; Tab moves the editing down the values and, from the last, on to the next control;
// the form taking the keyboard (Tab or Shift+Tab into it) opens a value for typing; a value
// marked missing is painted yellow. Return and Escape in a value are the dialog's, as they are
// anywhere in it: Return commits the value and pushes `confirm` (the dialog's default button),
// Escape keeps what was typed and leaves the form as "Close - No Save" does.
void SetUpInputForm(ListBox& input, PushButton& confirm, RecordFormWindow& form);
// The form's values, row by row: what the dialog compares with the form as it was opened.
QStringList FormValues(const ListBox& input);
// Leaving a form (Escape, the close box, "Close - No Save"): a form that holds typing asks
// whether to throw it away, with No, which keeps the form and all that was typed, as the
// default and as Escape's answer. Answers whether the form may go.
bool MayLeaveForm(bool holdsTyping);

// A dialog around a record form. It keeps the form as it was opened, so that closing it in
// sight, by "Close - No Save" (Close2), the close box or another command, asks only once
// something in it was changed. Clearing the event (New, Open) and quitting, which ask about the
// event themselves, close it without a question.
class RecordFormWindow : public Window {
public:
    using Window::Window;

    // The form as it stands is the form as opened (the opener calls it once it has filled the
    // form, and again once a save has emptied it for the next record).
    void keepAsOpened() { opened_ = formState(); }
    // Whether the form holds typing: something in it changed since it was opened or emptied.
    bool holdsTyping() const { return formState() != opened_; }
    // "Close - No Save": closes, after asking when the form holds typing. Kept open, the form
    // gives the keyboard back to the line typed last, the cursor where it stood: the button
    // took the keyboard when it was pushed, and the next keys would go nowhere.
    void Close2_Action();
    // The form's list of fields (SetUpInputForm tells it); the form follows where its lines
    // were typed from then on.
    void setFormInput(ListBox& input);

protected:
    // What the organiser can change in the form.
    virtual QStringList formState() const = 0;
    // Closes the form once what it held was saved: nothing is left to ask about.
    void closeSaved()
    {
        keepAsOpened();
        close();
    }
    bool Event_CancelClose(bool appQuitting) override;

private:
    QStringList opened_;
    ListBox* input_ = nullptr;
    // The line whose editing ended last and where its cursor stood then.
    int lastRow_ = -1;
    int lastCursor_ = -1;
    bool closedEditorPending_ = false;
};
// Adds one empty, unmarked row per label.
void FillInputForm(ListBox& input, const QStringList& labels);
// Marks every required field left empty (its value's tag reads "Yes") and unmarks the ones
// filled since; a value of blanks counts as filled. When any is missing, asks for them and
// answers true.
bool RefuseMissingFields(ListBox& input);
// Return (and Enter) in the dialog pushes its confirm button, as a default button does.
bool ConfirmOnReturn(int key, PushButton& confirm);
