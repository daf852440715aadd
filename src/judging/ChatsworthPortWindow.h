#pragma once
// The choice of the card reader's serial port. The choice is kept as its text, "None" or the
// port's index in the system's list with its name ("2  (ttyUSB0)"); only the index is used.
// It is saved as the first line of the preferences file at every pick.

#include "app/DataWindow.h"
#include "platform/Controls.h"

class ChatsworthPortWindow : public DataWindow {
    Q_OBJECT
public:
    ChatsworthPortWindow();

    StaticText Port;
    StaticText CurrentPort;
    StaticText StaticText1;
    PopupMenu ComPorts;
    PushButton DeviceMgr;

    void Event_Activate() override;
    // Lists the system's serial ports by name; the choice itself is left as it is.
    void LoadPorts();
    void ComPorts_Change();
    // The port index the choice begins with; -1 when it begins with no number (no choice was
    // made) or with a negative one (a damaged preferences file).
    int chosenIndex() const;
    void DeviceMgr_Action();

private:
    bool loading_ = false;
};

ChatsworthPortWindow& ChatsworthPort();
