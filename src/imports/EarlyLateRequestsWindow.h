#pragma once
// The early/late dialog of the text import: every distinct early/late value of the file once,
// and the organiser's code for each ("NR" no request, "E" early, "L" late). The import reads
// the codes back when it creates the records. It belongs to the wizard, so that it takes the
// organiser's clicks while the wizard is shown modally, and it is hidden, not closed, by
// Finished and by its close box, so that its codes stay for the import.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

class EarlyLateRequestsWindow : public Window {
    Q_OBJECT
public:
    EarlyLateRequestsWindow();

    ListBox Requests;  // column 0 the file's value, column 1 its code
    GroupBox ELGroup;
    RadioButton NoRequest;
    RadioButton Early;
    RadioButton Late;
    StaticText StaticText1;
    PushButton Finished;

    void NoRequest_Action() { SetRadio(); }
    void Early_Action() { SetRadio(); }
    void Late_Action() { SetRadio(); }
    // Hides the dialog and empties every "NR" code.
    void Finished_Action();
    void Requests_Open();
    // Shows the selected row's code in the radio buttons.
    void Requests_Change();
    // Writes the chosen code into the selected row; Finished is enabled once every row has one.
    void SetRadio();

    // Empties the list for a new import and shows the dialog again.
    void Restart();

protected:
    void closeEvent(QCloseEvent* e) override;
};

EarlyLateRequestsWindow& EarlyLateRequests();
