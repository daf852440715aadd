#pragma once
// The promises of the import files' readers, checked on any bytes: shared by the libFuzzer
// target (fuzz_imports.cpp) and the mutation test of the ordinary build.

#include "formats/RemoteRegistration.h"

#include <QByteArrayView>
#include <QString>

// Reads the bytes as a remote-registration data file (for the event "Spring Festival 2025")
// and as a tab-delimited import file and says which promise either broke; empty when none.
// outcome, when given, receives what the remote reader made of the bytes.
QString ImportFilesBreach(QByteArrayView bytes, RemoteFileReading::Outcome* outcome = nullptr);
