#pragma once
// The receipt queue file: "Temp" and the event name, in the program's data folder.

#include <QString>

QString ReceiptQueuePath();
// The ID a queue line names: its last four characters, and a trailing fixed-slot mark with them.
QString ReceiptQueueLineId(const QString& line);
// Deletes the queue file; false, after saying why, when it cannot be deleted.
bool RemoveReceiptQueue();
// The receipt jobs sent and not yet known to have printed, kept for the open event across a
// restart (see JudgeWindow::keptJobsOwner): in the program's data folder.
QString ReceiptJobsPath();
// The same for the event whose owner (its own file's path, or a new event's mark) is given:
// "Receipt jobs of event " and a digest of the owner. Every such file begins with a line naming
// its owner, so that only that event reads it.
QString ReceiptJobsPathFor(const QString& owner);
// Every such file in the data folder.
QStringList AllReceiptJobsFiles();
