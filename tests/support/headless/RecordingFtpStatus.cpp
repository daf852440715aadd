/*
 * Files FTP reports under prefixes in one ordered transcript, with end reports also in a list of
 * their own and progress counts kept apart. Recording comes before the hook call, so a hook
 * already finds the report that called it.
 */
#include "support/headless/RecordingFtpStatus.h"

void RecordingFtpStatus::Error_FTP(const QString& message)
{
    transcript << QStringLiteral("ERR: ") + message;
    ends << QStringLiteral("ERR: ") + message;
    if (onError)
        onError(message);
}

void RecordingFtpStatus::Progress_FTP(int bytes)
{
    progress << bytes;
    if (onProgress)
        onProgress(bytes);
}

void RecordingFtpStatus::Status_FTP(const QString& description)
{
    transcript << QStringLiteral("S: ") + description;
}

void RecordingFtpStatus::Response_FTP(const QString& line)
{
    transcript << QStringLiteral("R: ") + line;
}

void RecordingFtpStatus::Successful_FTP(const QString& message)
{
    transcript << QStringLiteral("OK: ") + message;
    ends << QStringLiteral("OK: ") + message;
    if (onSuccess)
        onSuccess(message);
}

QStringList RecordingFtpStatus::responses() const
{
    // The 3 drops the prefix: "R: 220 Hi" gives "220 Hi".
    QStringList out;
    for (const QString& entry : transcript)
        if (entry.startsWith(QStringLiteral("R: ")))
            out << entry.mid(3);
    return out;
}
