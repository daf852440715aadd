#pragma once

#include "app/DataWindow.h"
#include "platform/Controls.h"

class ChatsworthPortWindow : public DataWindow {
    Q_OBJECT
public:
    ChatsworthPortWindow();
    StaticText CurrentPort;
};

ChatsworthPortWindow& ChatsworthPort();
