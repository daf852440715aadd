#pragma once
// Hands a downloaded registration folder to the remote registration import window: the
// window takes the folder as the one to import, lists it, and offers no other folder (its
// Directory button is disabled), and shows itself. The organiser then starts the import there.

#include <QString>

void HandFolderToImport(const QString& folder);
