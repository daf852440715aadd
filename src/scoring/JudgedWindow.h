#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"

class JudgedWindow : public DataWindow {
    Q_OBJECT
public:
    JudgedWindow();
    ListBox JudgedList;

    // False while both kinds of linked records are listed in the roster; otherwise tells the
    // organiser to list them first and answers true. Tools that must see every record ask it.
    bool IsAnythingHidden();
};

JudgedWindow& Judged();
