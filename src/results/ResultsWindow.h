#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"
#include "platform/Controls.h"

class ResultsWindow : public DataWindow {
    Q_OBJECT
public:
    ResultsWindow();
    ListBox rList;
    // Never visible: set by the export buttons to mark a results export.
    CheckBox ExtraStuClms;
    // Below the initial visible area: the answer to the export's directors question.
    CheckBox IncludeDirectorsTextOut;
};

ResultsWindow& Results();
