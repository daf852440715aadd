#pragma once
// The master copies of the linked records: every primary record in Primary and every
// secondary record in Secondary, cells and link tags, whether or not the roster lists them.

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "roster/StudentsWindow.h"

#include <vector>

// Both lists hold student records in the roster's layout.
namespace LinksCol = StudentCol;

class LinksWindow : public DataWindow {
    Q_OBJECT
public:
    LinksWindow();

    StaticText StaticText1;
    ListBox Primary;
    StaticText StaticText2;
    ListBox Secondary;
    PushButton cTag;   // never shown
    PushButton cTag2;  // never shown
    PushButton Close2;

    void Event_Activate() override;
    void cTag_Action();
    void cTag2_Action();
    void Close2_Action();

    // Carries Time and PLc of the primary record in roster row `row` to its master copy and
    // to the master copies of its secondary records.
    void CopyTimetoPrimarySecondary(int row);
    // The same for many roster rows, each ID looked up once.
    void CopyTimesToMasterCopies(const std::vector<int>& rosterRows);

    // Widens both lists to the roster's column count, so that the master copies keep every
    // field the roster gained (they never narrow: a narrower roster loses nothing here).
    void FollowRosterColumns();
};

LinksWindow& Links();
