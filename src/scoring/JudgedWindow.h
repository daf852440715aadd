#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"

class JudgedWindow : public DataWindow {
    Q_OBJECT
public:
    JudgedWindow();
    ListBox JudgedList;
};

JudgedWindow& Judged();
