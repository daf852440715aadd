#pragma once

#include "app/DataWindow.h"

class SendMailWindowClass : public DataWindow {
    Q_OBJECT
public:
    SendMailWindowClass();
};

SendMailWindowClass& SendMailWindow();
