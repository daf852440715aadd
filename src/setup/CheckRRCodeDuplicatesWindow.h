#pragma once
// The duplicate-event check of the companion categories file. The window is never shown: it
// lends its lists to one check and is closed afterwards, so every check starts empty.
//
// What it reads of "Categories.txt": lines 0 and 1 are the header; each event block begins
// with its e-mail line, then "+=+" and the event name, and ends with the event code. The
// first name line is line 3; every later line that begins with "+=+" starts another event,
// whose predecessor's code is the line two above it; the last line is the last event's code.

#include "platform/ListBox.h"
#include "platform/Window.h"

class CheckRRCodeDuplicatesWindow : public Window {
    Q_OBJECT
public:
    CheckRRCodeDuplicatesWindow();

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
