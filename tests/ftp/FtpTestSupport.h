#pragma once

// Helpers shared by the FTP client's tests: a session wired to a recording
// status object, bounded waits, files with every byte value, free port ranges.

#include "ftp/FTPSession.h"
#include "support/headless/QtPrinters.h"
#include "support/headless/RecordingFtpStatus.h"
#include "support/headless/EventWait.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>

#include <memory>

struct FtpRun
{
    std::unique_ptr<FTPSessionClass> session = std::make_unique<FTPSessionClass>();
    std::shared_ptr<RecordingFtpStatus> status = std::make_shared<RecordingFtpStatus>();

    FtpRun() { session->SetStatusObject(status); }

    // Waits (bounded) for the operation's end report; true when one came.
    bool waitForEnd(int milliseconds = 15000)
    {
        return WaitUntil([this] { return !status->ends.isEmpty(); }, milliseconds);
    }
    // Waits for a given number of end reports.
    bool waitForEnds(int count, int milliseconds = 15000)
    {
        return WaitUntil([this, count] { return status->ends.size() >= count; }, milliseconds);
    }
    QString lastEnd() const { return status->ends.isEmpty() ? QString() : status->ends.last(); }
};

// Bytes i * 7 + seed (mod 256): every byte value occurs once the length reaches 256.
inline QByteArray patternBytes(qsizetype length, int seed = 0)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A range of `count` local ports that can all be listened on now, below the
// system's ephemeral ports (where outgoing connections hold ports of their own);
// each active-mode test takes a range of its own.
inline std::pair<int, int> freePortRange(int count)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int first = 10000 + int(QRandomGenerator::global()->bounded(20000));
        bool allFree = true;
        for (int p = first; p < first + count && allFree; ++p) {
            QTcpServer check;
            allFree = check.listen(QHostAddress::LocalHost, quint16(p));
        }
        if (allFree)
            return {first, first + count - 1};
    }
    return {0, 0};
}
