#pragma once
// The event day's state as text lines, one per record, so that a stage can be compared with
// what the earlier stages make it: the roster by name (IDs are handed out by the program),
// the directors, every judged card joined to its student through the roster, and the
// results. Each list is sorted, so that the order the program keeps does not matter.

#include <QString>
#include <QStringList>

class ListModel;
class ScriptedDialogs;

namespace day {

// "First Last|Category|School|Gd|EL|Room" for every roster row, secondaries included.
QStringList RosterLines();
// "School|First|Last|Email" for every director.
QStringList DirectorLines();
// "Category First Last|raw,raw,..." for every judged card, named through the roster row that
// carries its ID ("?ID" when no roster row does).
QStringList JudgedLines();
// "Category First Last|School-Gd" for every results row, named as the results row names it.
QStringList ResultsLines();

// The roster row holding the ID, -1 when none.
int RosterRowOf(const QString& id);
// The ID of the roster record of that student in that category (empty when none).
QString IdOf(const QString& first, const QString& last, const QString& categoryRef);

// The messages shown since `from` are these, in this order (each contains its text).
void ExpectMessagesSince(const ScriptedDialogs& dialogs, qsizetype from, const QStringList& expected);
// Nothing queued in the dialog script is left waiting (a message that never came).
void ExpectScriptDone(const ScriptedDialogs& dialogs);

} // namespace day
