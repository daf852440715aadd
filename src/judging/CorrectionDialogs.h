#pragma once
// The two small dialogs that ask the organiser to re-enter one value the station does not
// accept: a raw score typed into the grid (KeyboardError) and a field of a score card that is
// not marked exactly once, or a card of another student (CardMarkingError). Done checks the
// value; one that fails is emptied with a beep and the dialog stays. Abort, and the close box,
// abandon the student being scored. Escape only leaves the dialog: the student stays, with what
// was typed or fed for him, and the caller puts the organiser back where the wrong value came
// from (the grid's cell, or the card to feed again). The caller fills the dialog, shows it
// modally and reads the outcome after it.

#include "platform/Controls.h"
#include "platform/Window.h"

class CorrectionDialog : public Window {
    Q_OBJECT
public:
    CorrectionDialog(const QString& className, const QString& title, Kind kind);

    // Made in this order.
    EditField CorrectData;
    StaticText ErrorInstructions;
    StaticText Errorinfo;
    PushButton Done;
    PushButton Abort;

    // Fills the problem, the prompt and the entry before the dialog is shown.
    void prepare(const QString& problem, const QString& prompt, const QString& entry = {});
    // Closes the dialog without the close box's meaning (a close from code is no Abort).
    void closeFromCode();
    // The close box means Abort: the callers need every showing to end in Done or Abort.
    bool Event_CancelClose(bool appQuitting) override;
    // Escape leaves the dialog with neither Done nor Abort (see left()).
    bool Event_KeyDown(int key) override;
    // The last showing was left with Escape: nothing was accepted and nothing abandoned.
    bool left() const { return left_; }

    virtual void Done_Action() = 0;
    virtual void Abort_Action() = 0;

protected:
    // A value refused: the entry emptied and a beep; the dialog stays open.
    void refuse();

private:
    bool closing_ = false;
    bool left_ = false;
};

class KeyboardErrorWindow : public CorrectionDialog {
    Q_OBJECT
public:
    KeyboardErrorWindow();
    void Event_Activate() override;
    void Done_Action() override;
    void Abort_Action() override;
};

class CardMarkingErrorWindow : public CorrectionDialog {
    Q_OBJECT
public:
    CardMarkingErrorWindow();
    void Done_Action() override;
    void Abort_Action() override;
};

KeyboardErrorWindow& KeyboardError();
CardMarkingErrorWindow& CardMarkingError();
