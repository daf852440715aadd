#pragma once
// The duplicate-event check of the companion categories file. The window is never shown: it
// lends its lists to one check and is closed afterwards, so every check starts empty.
//
// The file is read, and its names and codes found, by formats/CompanionCategories; the lists
// hold what it found: the file's lines, the event names and the event codes.

#include "platform/ListBox.h"
#include "platform/Window.h"

// The one column of each of the check's lists.
namespace DuplicateCheckCol {
enum : int { Text = 0 };
}

class CheckRRCodeDuplicatesWindow : public Window {
    Q_OBJECT
public:
    CheckRRCodeDuplicatesWindow();
    static constexpr bool kNeverShown = true;

    ListBox DataFromCategories;  // the file's lines, in order
    ListBox EventName;           // the event names found in the file
    ListBox Codes;               // the event codes found in the file

    // Fills DataFromCategories from the desktop's "Categories.txt" and finds the names and
    // codes. A missing or unreadable file leaves the lists as they are.
    void LoadCategories();
    void FindRRCodes();
    // True when the name or the code (letter case ignored) is already in the file; the
    // organiser has then been told. False, silently, otherwise.
    bool TestForDuplicateCode(const QString& name, const QString& code);
};

CheckRRCodeDuplicatesWindow& CheckRRCodeDuplicates();
