#pragma once
// Asked when "Categories.txt" is already on the desktop: overwrite it with the current event
// alone, append the current event to it as one more event, or abort. The dialog only records
// the choice; the companion file writer acts on it. Both buttons hide the dialog, so the last
// choice is still selected the next time.

#include "platform/Controls.h"
#include "platform/Window.h"

class FileExistsWindow : public Window {
    Q_OBJECT
public:
    FileExistsWindow();

    StaticText StaticText1;
    RadioButton Overwright;
    RadioButton myAppend;
    PushButton Abort;
    PushButton Save;
    CheckBox Rtn;  // hidden flag: the organiser aborted; the writer unticks it

    void Abort_Action();
    void Save_Action();
    // The close box counts as Abort (while the event is open).
    bool Event_CancelClose(bool appQuitting) override;
};

FileExistsWindow& FileExists();
