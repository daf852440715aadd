#pragma once

#include "app/DataWindow.h"
#include "platform/Controls.h"

class EmailResultsWindow : public DataWindow {
    Q_OBJECT
public:
    EmailResultsWindow();

    // The settings of the e-mails to schools that are stored with the event.
    EditField ReturnAddress;
    CheckBox IncludeTimes;
    CheckBox IncludeIDs;
    // Never shown: the default body headings of the results and the registration e-mails,
    // several lines each.
    StaticText ResultsHeading;
    StaticText RegHeading;
    CheckBox IncludeScores;
    CheckBox IncludeChairs;
};

EmailResultsWindow& EmailResults();
