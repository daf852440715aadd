/*
 * Gives the session's callbacks empty defaults, so a derived class overrides just those it needs,
 * and words byte counts by size.
 */
#include "ftp/FTPStatus.h"

#include "ftp/FTPSession.h"
#include "platform/core/Text.h"

FTPStatusClass::FTPStatusClass(FTPSessionClass* session)
    : Session(session)
{
}

FTPStatusClass::~FTPStatusClass() = default;

void FTPStatusClass::Error_FTP(const QString&) {}
void FTPStatusClass::Progress_FTP(int) {}
void FTPStatusClass::Status_FTP(const QString&) {}
void FTPStatusClass::Response_FTP(const QString&) {}
void FTPStatusClass::Successful_FTP(const QString&) {}

QString FTPStatusClass::FormatBytes(qint64 bytes) const
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = 1024 * 1024;
    // Both comparisons are strict: exactly 1024 stays in bytes and exactly 1048576 in KB, while
    // 1572864 gives 1.5 MB.
    if (bytes > mib)
        return FormatNumber(double(bytes) / double(mib), QStringLiteral("0.0")) + QStringLiteral(" MB");
    if (bytes > kib)
        return FormatNumber(double(bytes) / double(kib), QStringLiteral("0")) + QStringLiteral(" KB");
    return FormatNumber(double(bytes), QStringLiteral("0")) + QStringLiteral(" bytes");
}
