#pragma once
// Tab walked through a window as the organiser presses it, and the order in which the window
// reads, to hold the one against the other.

#include <QStringList>

class QWidget;

// The controls Tab stops at, from `first` (given the focus, and named first) until the focus
// comes round to it again, at most `limit` presses. Each stop is named by the nearest widget
// with a name, the focus widget or one that holds it (a list's view or a field's editor counts
// as its control). A stop outside `window` ends the round, named "(left the window)".
QStringList TabRound(QWidget& first, QWidget& window, int limit = 60);

// The controls of `window` that Tab can stop at (in sight, enabled, taking the focus by Tab),
// named as TabRound names them, in the order the window reads: row by row from the top, each
// row from the left. A control stands in the row of the first control above it whose top is
// less than half a control's height higher. A control inside a group box (its child, or one
// standing within the box's frame) reads where the box stands, and inside the box by its own
// place. The names start at the control named `from`,
// the rest following round, as Tab goes.
QStringList ReadingOrder(QWidget& window, const QString& from);
