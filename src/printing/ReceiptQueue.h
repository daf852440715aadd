#pragma once
// The receipt queue file: "Temp" and the event name, in the program's data folder.

#include <QString>

QString ReceiptQueuePath();
// The ID a queue line names: its last four characters, and a trailing fixed-slot mark with them.
QString ReceiptQueueLineId(const QString& line);
// Deletes the queue file; false, after saying why, when it cannot be deleted.
bool RemoveReceiptQueue();
// The receipt jobs sent and not yet known to have printed, kept beside the event across a
// restart: "Receipt jobs--" and the event name, in the program's data folder.
QString ReceiptJobsPath();
