#pragma once
// The receipt queue file: "Temp" and the event name, in the program's data folder.

#include <QString>

QString ReceiptQueuePath();
// The ID a queue line names: its last four characters, and a trailing fixed-slot mark with them.
QString ReceiptQueueLineId(const QString& line);
// Deletes the queue file; false, after saying why, when it cannot be deleted.
bool RemoveReceiptQueue();
