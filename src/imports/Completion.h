#pragma once
// The completion pass that ends every registration import and the rescheduling of the
// roster: it numbers the students, gives each a judge room, a slot and an audition time, and
// makes the linked records again, over the whole roster at once.
//
// What a caller can count on:
//   - Before anything changes, the pass counts the new IDs it needs: one for each row without
//     an ID (unless skipIDs), and one for each secondary record that relinking will make and
//     that no existing card stands for. When
//     the last of them would pass 9999, the organiser is told, nothing at all changes, and the
//     pass answers false. An import then takes out the rows it added; a reschedule stays due.
//   - Otherwise it answers true, having:
//       * listed hidden primary records again, taken every secondary record out of the roster
//         and both Links lists and cleared every link tag, so that relinking meets plain
//         records only and no student is lost or doubled;
//       * given the rows without an ID the next free IDs in roster order (unless skipIDs);
//         existing IDs never change;
//       * given each row whose category name is an active category's that category's own
//         reference ("Trumpet" becomes "12-Trumpet"), so that it is counted and linked;
//       * looked up each row's judge room from its category (a category that is not active,
//         has no room or is no set-up name leaves Jdg empty: the student stays, and the
//         organiser is told, naming him, once per pass), sorted the roster by
//         judge room in schedule order (Students.Sort is "Schedule" afterwards), numbered
//         each room's records from slot 000 and computed their times;
//       * made every link group again, the kinds the organiser has hidden staying hidden:
//         each secondary record that existed before takes the ID it had (found by its
//         primary's ID and its category's name), so that printed labels and cards stay
//         true; only a card that did not exist gets a new ID. New IDs, of students and of
//         cards alike, follow the highest ID in use before the pass, secondary records'
//         included;
//       * fitted the roster's and the directors' columns and recounted everything.
//   - It requests no backup; the caller does, when its own work is done.

#include "schedule/Linking.h"

#include <QList>
#include <QString>
#include <QStringList>

[[nodiscard]] bool CompleteImportedStudents(bool skipIDs);
// The same for a caller that took the secondary records out itself: kept holds their IDs,
// collected before (SecondaryIds::Collect).
[[nodiscard]] bool CompleteImportedStudents(bool skipIDs, SecondaryIds kept);

// The end of an import that appended its rows to the roster and the director list, which held
// rosterBefore and directorsBefore rows: the pass, and when the pass refuses, the appended
// rows taken out again so that the event is as it was. Answers what the pass answered.
[[nodiscard]] bool CompleteImportOrTakeItBack(int rosterBefore, int directorsBefore);

// Whether the new IDs a rebuild of the roster needs all stay within 9999. The cards in kept
// keep their IDs and need none. Tells the organiser when they do not fit; changes nothing.
bool RebuildIdsFit(bool skipIDs, SecondaryIds kept);

// Gets the roster ready to be relinked: hidden primary records listed again (the flags stay
// as they are), every secondary record out of the roster, both Links lists emptied, every
// link tag cleared.
void ClearLinksForRebuild();

// The director rows of an import less those the Directors window holds already, or that come
// earlier in rows: a row with the same school, first and last name and e-mail address (letter
// case and surrounding spaces aside) would list the school twice and send its director every
// message twice. Another director of a school already listed is added.
QList<QStringList> DirectorRowsNotListed(const QList<QStringList>& rows);
