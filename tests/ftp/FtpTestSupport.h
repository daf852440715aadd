#pragma once

// Helpers shared by the FTP client's tests: a session wired to a recording
// status object, bounded waits, files with every byte value, free port ranges.

#include "ftp/FTPSession.h"
#include "support/headless/QtPrinters.h"
#include "support/headless/RecordingFtpStatus.h"
#include "support/headless/EventWait.h"
#include "support/headless/ScriptedFtpServer.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

struct FtpRun
{
    std::unique_ptr<FTPSessionClass> session = std::make_unique<FTPSessionClass>();
    std::shared_ptr<RecordingFtpStatus> status = std::make_shared<RecordingFtpStatus>();

    FtpRun() { session->SetStatusObject(status); }

    // Waits (bounded) for the operation's end report; true when one came.
    bool waitForEnd(int milliseconds = 60000)
    {
        return WaitUntil([this] { return !status->ends.isEmpty(); }, milliseconds);
    }
    // Waits for a given number of end reports.
    bool waitForEnds(int count, int milliseconds = 60000)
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

// Every entry below a folder by its path relative to the folder: a file's bytes,
// "<dir>" for a folder, "<link> " + its target for a link (never followed), so
// that before-and-after comparisons see every change.
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray value;
        if (info.isSymLink())
            value = "<link> " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            value = "<dir>";
        else
            value = readFile(path);
        entries.insert(base.relativeFilePath(path), value);
    }
    return entries;
}

// A tree of several levels for the walks: a folder of `manyFiles` files, names
// with blanks, files and folders whose names differ only in letter case, an
// empty folder, a file of every byte value over several chunks.
inline bool buildSampleTree(const QString& root, int manyFiles = 300)
{
    const QDir dir(root);
    bool ok = dir.mkpath(QStringLiteral("many")) && dir.mkpath(QStringLiteral("empty"))
        && dir.mkpath(QStringLiteral("Level1/Level2/Level3")) && dir.mkpath(QStringLiteral("Level1/Dir"))
        && dir.mkpath(QStringLiteral("Level1/dir")) && dir.mkpath(QStringLiteral("folder with  blanks"));
    ok = ok && writeFile(dir.filePath(QStringLiteral("top.txt")), "top")
        && writeFile(dir.filePath(QStringLiteral("name with  two blanks.txt")), "blanks")
        && writeFile(dir.filePath(QStringLiteral("Case.txt")), "Case")
        && writeFile(dir.filePath(QStringLiteral("case.txt")), "case")
        && writeFile(dir.filePath(QStringLiteral("CASE.txt")), "CASE")
        && writeFile(dir.filePath(QStringLiteral("Level1/every byte.bin")), patternBytes(70000, 5))
        && writeFile(dir.filePath(QStringLiteral("Level1/Dir/x.txt")), "upper")
        && writeFile(dir.filePath(QStringLiteral("Level1/dir/x.txt")), "lower")
        && writeFile(dir.filePath(QStringLiteral("Level1/Level2/Level3/deep.txt")), "deep")
        && writeFile(dir.filePath(QStringLiteral("folder with  blanks/a b.txt")), "a b");
    for (int i = 0; ok && i < manyFiles; ++i)
        ok = writeFile(dir.filePath(QStringLiteral("many/file %1.txt").arg(i, 3, 10, QLatin1Char('0'))),
                       QByteArray::number(i) + patternBytes(i % 50, i));
    return ok;
}

// A session aimed at a scripted server, in passive mode, downloading into `folder`.
inline void aim(FTPSessionClass& s, const ScriptedFtpServer& server, const QString& folder = QString())
{
    s.SetLoginInfo(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("pw"));
    s.CommandPort = server.port();
    s.SetTimeoutSeconds(30);
    if (!folder.isEmpty())
        s.SetLocalDirectoryPathName(folder + "/");
}

// The usual log-on of a scripted server: greeting, USER, PASS.
inline ScriptedFtpServer& logon(ScriptedFtpServer& server)
{
    return server.greet("220 Scripted\r\n").expect("USER u").reply("331 Pass\r\n").expect("PASS pw").reply("230 In\r\n");
}

// A chosen folder inside a parent folder of its own, so that a test can see
// that nothing outside the chosen folder changed.
struct ChosenFolder
{
    QTemporaryDir parent;
    QString path = parent.filePath(QStringLiteral("chosen"));
    ChosenFolder() { QDir().mkpath(path); }
};

// Starts a tree operation or listing of `run`'s session, set up already, on
// the server directory `serverDirectory` and the local folder `folder`, and
// waits (bounded) for its end; true when one came.
inline bool runWalk(FtpRun& run, void (FTPSessionClass::*start)(), const QString& serverDirectory,
                    const QString& folder, int milliseconds = 30000)
{
    run.session->SetLocalDirectoryPathName(folder + "/");
    run.session->SetServerDirectoryPathName(serverDirectory);
    (run.session.get()->*start)();
    return run.waitForEnd(milliseconds);
}
