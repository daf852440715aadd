#pragma once

// A status object that records every report of an FTP session in order, for
// tests to compare with the conversation they expect. Hooks let a test act
// inside a callback, as the program's own status object may (Logoff after an
// error, an abort while data flows).

#include "ftp/FTPStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class RecordingFtpStatus : public FTPStatusClass
{
public:
    void Error_FTP(const QString& message) override;
    void Progress_FTP(int bytes) override;
    void Status_FTP(const QString& description) override;
    void Response_FTP(const QString& line) override;
    void Successful_FTP(const QString& message) override;

    // Every report but progress, as "R: line" (a command or reply line),
    // "S: description", "OK: message" and "ERR: message".
    QStringList transcript;
    // The end reports alone ("OK: ..." and "ERR: ...").
    QStringList ends;
    QList<int> progress;

    std::function<void(const QString&)> onError;
    std::function<void(const QString&)> onSuccess;
    std::function<void(int)> onProgress;

    // The reply and command lines (the "R: " entries) without their prefix.
    QStringList responses() const;
};
