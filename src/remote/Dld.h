#pragma once

#include <QString>

// Removes a leftover copy of the download helper in the background: the file is renamed
// "DH" + a 14-digit time stamp + its name and moved to the trash. Nothing happens when the
// file does not exist.
void DeleteFileMethod(const QString& path);
