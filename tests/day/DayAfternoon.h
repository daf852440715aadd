#pragma once
// The afternoon of an event day, run through the program as the organiser runs it: a second
// computer judges the room left open on a copy of the event and its cards are merged in;
// results are ranked, seated, filtered, printed and e-mailed to every school; the event is
// saved, the program started again and the event opened from the recent files.
//
// It starts from whatever the morning made: a judged event saved at eventPath and open in
// the program, every audition judged except those of one judge room, and nothing left in the
// dialog script. Everything it needs (schools, students, rooms, categories, score sets) it
// reads from the program's lists.

#include <QString>

class ScriptedDialogs;
class ScriptedPrinters;

struct AfternoonStart {
    QString eventPath;  // the saved event, open in the program
    QString roomName;   // the judge room left unjudged: its number, or the categories its
                        // schedule row lists
};

// Checks every stage with gtest assertions; a fatal failure ends the afternoon.
void RunAfternoon(ScriptedDialogs& dialogs, ScriptedPrinters& printers, const QString& home,
                  const AfternoonStart& start);
