// The step machines that move files: the queued download, upload, rename and
// delete on a session of their own, and the single and restarted download and
// upload on a logged-on session.

#include "ftp/FTPDataSocket.h"
#include "ftp/FTPSession.h"
#include "platform/core/Text.h"

namespace {

bool stepIs(const QString& step, const char* name)
{
    return CiEquals(step, QLatin1String(name));
}

} // namespace

// ---------------------------------------------------------------------------
// The data connection's set-up

void FTPSessionClass::chooseDataSetup()
{
    if (PassiveMode)
        NextFTPStep(QStringLiteral("PASV"), QStringLiteral("PASV"), QStringLiteral("Passive Mode"));
    else
        NextFTPStep(QStringLiteral("NOTPASV"), QStringLiteral("NOOP"), QString());
}

void FTPSessionClass::sendType()
{
    NextFTPStep(QStringLiteral("TYPE"), QStringLiteral("TYPE ") + FTPTransferType,
                QStringLiteral("Change transfer type."));
}

// LOOP chooses PASV or PORT, and both lead on to TYPE. A 227 that names no
// usable port connects nothing: an operation that moves data cannot go on,
// the others never use the connection.
bool FTPSessionClass::commonDataSetup(const QString& line, int code)
{
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "LOOP")) {
        if (code == 200)
            chooseDataSetup();
        else
            failReply(line);
        return true;
    }
    if (stepIs(step, "PASV")) {
        if (code != 227 || (!CalcSetPassivePort(line) && movesData()))
            failReply(line);
        else
            sendType();
        return true;
    }
    if (stepIs(step, "NOTPASV")) {
        if (code == 200)
            enterActiveSetup(QStringLiteral("PORT"));
        else
            failReply(line);
        return true;
    }
    if (stepIs(step, "PORT")) {
        if (code == 200)
            sendType();
        else
            failReply(line);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Download of queued files

void FTPSessionClass::ExecuteGetFileSteps(const QString& line, int code)
{
    if (logonPrologue(line, code, [this] { NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QString()); }))
        return;
    if (commonDataSetup(line, code))
        return;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "TYPE")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("GETFILE"), QStringLiteral("NOOP"), QStringLiteral("Get file "));
        else
            failReply(line);
    } else if (stepIs(step, "GETFILE")) {
        if (code != 200) {
            failReply(line);
            return;
        }
        const QString name = GetNextFileName();
        if (!prepareDownload(name))
            return;
        Completion.Begin();
        NextFTPStep(QStringLiteral("RETR"), QStringLiteral("RETR ") + name, QStringLiteral("Get file "));
    } else if (stepIs(step, "RETR")) {
        if (code == 150 || code == 125) {
            DataSocket->Poll();
        } else if (code == 226) {
            // The next file, or QUIT, only once this file is whole on disk.
            Completion.ReplySeen([this, generation = m_generation] {
                if (m_ended || generation != m_generation)
                    return;
                if (GetFileCount() < 0) {
                    sendQuit(QStringLiteral("File Transfer Complete."));
                    return;
                }
                if (!PassiveMode)
                    NextDataPort();
                NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QString());
            });
        } else {
            failReply(line);
        }
    } else if (stepIs(step, "QUIT")) {
        finishQuit();
    } else {
        failUnknownStep();
    }
}

// ---------------------------------------------------------------------------
// Single-file and restarted download on a logged-on session

void FTPSessionClass::ExecuteGetSingleFileSteps(const QString& line, int code)
{
    getSingleFileSteps(line, code, false);
}

void FTPSessionClass::ExecuteRestartGetSingleFileSteps(const QString& line, int code)
{
    getSingleFileSteps(line, code, true);
}

void FTPSessionClass::getSingleFileSteps(const QString& line, int code, bool restart)
{
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "START")) {
        chooseDataSetup();
        return;
    }
    if (!stepIs(step, "LOOP") && commonDataSetup(line, code))
        return;
    auto retrieve = [this](const QString& name) {
        Completion.Begin();
        NextFTPStep(QStringLiteral("RETR"), QStringLiteral("RETR ") + name, QStringLiteral("Get file "));
    };
    if (stepIs(step, "TYPE")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("GETFILE"), QStringLiteral("NOOP"), QStringLiteral("Get file "));
        else
            failReply(line);
    } else if (stepIs(step, "GETFILE")) {
        if (code != 200) {
            failReply(line);
            return;
        }
        const QString name = GetNextFileName();
        if (!restart) {
            if (prepareDownload(name))
                retrieve(name);
            return;
        }
        // The restart appends to the local file from its present length.
        if (!DataSocket || !DataSocket->PutFileName(name))
            return;
        NextFTPStep(QStringLiteral("REST"), QStringLiteral("REST ") + QString::number(RestartByteCount),
                    QStringLiteral("Get file "));
    } else if (restart && stepIs(step, "REST")) {
        if (code == 350)
            retrieve(DataSocket->GetFileName());
        else
            failReply(line);
    } else if (stepIs(step, "RETR")) {
        if (code == 150 || code == 125) {
            DataSocket->Poll();
        } else if (code == 226) {
            Completion.ReplySeen([this, generation = m_generation] {
                if (generation == m_generation)
                    succeedOpenOperation(QStringLiteral("File Transfer Complete."));
            });
        } else {
            failReply(line);
        }
    } else {
        failUnknownStep();
    }
}

// ---------------------------------------------------------------------------
// Upload of queued files

void FTPSessionClass::ExecutePutFileSteps(const QString& line, int code)
{
    if (logonPrologue(line, code, [this] { sendType(); }))
        return;
    const QString& step = CurrentFTPStep;
    // STOR goes out only once the local file has been found and opened, so a
    // missing file never truncates the server's copy.
    auto store = [this](const QString& name) {
        Completion.Begin();
        NextFTPStep(QStringLiteral("STOR"), QStringLiteral("STOR ") + name, QStringLiteral("Send file ") + name);
    };
    if (stepIs(step, "TYPE")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QString());
        else
            failReply(line);
    } else if (stepIs(step, "LOOP")) {
        if (code == 200)
            chooseDataSetup();
        else
            failReply(line);
    } else if (stepIs(step, "PASV")) {
        const qint64 port = CalculatePassivePort(line);
        if (code != 227 || !IsUsablePort(port)) {
            failReply(line);
            return;
        }
        const QString name = GetNextFileName();
        if (!DataSocket->PutFileName(name))
            return;
        SetPassivePort(int(port));
        store(name);
    } else if (stepIs(step, "NOTPASV")) {
        if (code == 200)
            enterActiveSetup(QStringLiteral("PORT"));
        else
            failReply(line);
    } else if (stepIs(step, "PORT")) {
        if (code != 200) {
            failReply(line);
            return;
        }
        const QString name = GetNextFileName();
        if (DataSocket->PutFileName(name))
            store(name);
    } else if (stepIs(step, "STOR")) {
        if (code == 150 || code == 125) {
            DataSocket->StartSending();
            DataSocket->Poll();
        } else if (code == 226 || code == 250) {
            Completion.ReplySeen([this, generation = m_generation] {
                if (m_ended || generation != m_generation)
                    return;
                if (GetFileCount() < 0) {
                    sendQuit(QStringLiteral("File Transfer Complete."));
                    return;
                }
                if (!PassiveMode)
                    NextDataPort();
                NextFTPStep(QStringLiteral("TYPE"), QStringLiteral("NOOP"), QString());
            });
        } else {
            failReply(line);
        }
    } else if (stepIs(step, "QUIT")) {
        finishQuit();
    } else {
        failUnknownStep();
    }
}

// ---------------------------------------------------------------------------
// Single-file and restarted upload on a logged-on session

void FTPSessionClass::ExecutePutSingleFileSteps(const QString& line, int code)
{
    putSingleFileSteps(line, code, false);
}

void FTPSessionClass::ExecuteRestartPutSingleFileSteps(const QString& line, int code)
{
    putSingleFileSteps(line, code, true);
}

void FTPSessionClass::putSingleFileSteps(const QString& line, int code, bool restart)
{
    const QString& step = CurrentFTPStep;
    auto store = [this](const QString& name) {
        Completion.Begin();
        NextFTPStep(QStringLiteral("STOR"), QStringLiteral("STOR ") + name, QStringLiteral("Send file ") + name);
    };
    // With the local file open: the plain form stores at once, the restarted
    // form first asks how much of it the server already has.
    auto afterOpen = [&](const QString& name) {
        if (restart)
            NextFTPStep(QStringLiteral("SIZE"), QStringLiteral("SIZE ") + name, QStringLiteral("Send file "));
        else
            store(name);
    };
    if (stepIs(step, "START")) {
        sendType();
    } else if (stepIs(step, "TYPE")) {
        if (code == 200)
            chooseDataSetup();
        else
            failReply(line);
    } else if (stepIs(step, "PASV")) {
        const qint64 port = CalculatePassivePort(line);
        if (code != 227 || !IsUsablePort(port)) {
            failReply(line);
            return;
        }
        const QString name = GetNextFileName();
        if (!DataSocket->PutFileName(name))
            return;
        SetPassivePort(int(port));
        afterOpen(name);
    } else if (stepIs(step, "NOTPASV")) {
        if (code == 200)
            enterActiveSetup(QStringLiteral("PORT"));
        else
            failReply(line);
    } else if (stepIs(step, "PORT")) {
        if (code != 200) {
            failReply(line);
            return;
        }
        const QString name = GetNextFileName();
        if (DataSocket->PutFileName(name))
            afterOpen(name);
    } else if (restart && stepIs(step, "SIZE")) {
        if (code != 213) {
            failReply(line);
            return;
        }
        if (const std::optional<qint64> size = SizeFromReply(line))
            RestartByteCount = *size;
        NextFTPStep(QStringLiteral("REST"), QStringLiteral("REST ") + QString::number(RestartByteCount),
                    QStringLiteral("Send file "));
    } else if (restart && stepIs(step, "REST")) {
        if (code == 350)
            store(DataSocket->GetFileName());
        else
            failReply(line);
    } else if (stepIs(step, "STOR")) {
        if (code == 150 || code == 125) {
            DataSocket->StartSending();
            DataSocket->Poll();
        } else if (code == 226 || code == 250) {
            Completion.ReplySeen([this, generation = m_generation] {
                if (generation == m_generation)
                    succeedOpenOperation(QStringLiteral("File Transfer Complete."));
            });
        } else {
            failReply(line);
        }
    } else {
        failUnknownStep();
    }
}

// ---------------------------------------------------------------------------
// Rename

void FTPSessionClass::ExecuteRenameFileSteps(const QString& line, int code)
{
    if (logonPrologue(line, code, [this] { NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QString()); }))
        return;
    if (commonDataSetup(line, code))
        return;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "TYPE")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("FROM"), QStringLiteral("NOOP"), QStringLiteral("Renaming file."));
        else
            failReply(line);
    } else if (stepIs(step, "FROM")) {
        if (code != 200) {
            failReply(line);
            return;
        }
        const QString current = GetNextFileName();
        NextFTPStep(QStringLiteral("TO"), QStringLiteral("RNFR ") + current, QStringLiteral("Renaming file.") + current);
    } else if (stepIs(step, "TO")) {
        if (code != 350) {
            failReply(line);
            return;
        }
        const QString newName = GetNextFileName();
        NextFTPStep(QStringLiteral("DONE"), QStringLiteral("RNTO ") + newName, QStringLiteral(" to: ") + newName);
    } else if (stepIs(step, "DONE")) {
        if (code != 250) {
            failReply(line);
        } else if (GetFileCount() < 0) {
            sendQuit(QStringLiteral("File Rename Complete."));
        } else {
            if (!PassiveMode)
                NextDataPort();
            NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QString());
        }
    } else if (stepIs(step, "QUIT")) {
        finishQuit();
    } else {
        failUnknownStep();
    }
}

void FTPSessionClass::ExecuteRenameSingleFileSteps(const QString& line, int code)
{
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "START")) {
        const QString current = GetNextFileName();
        NextFTPStep(QStringLiteral("TO"), QStringLiteral("RNFR ") + current, QStringLiteral("Renaming file.") + current);
    } else if (stepIs(step, "TO")) {
        if (code != 350) {
            failReply(line);
            return;
        }
        const QString newName = GetNextFileName();
        NextFTPStep(QStringLiteral("DONE"), QStringLiteral("RNTO ") + newName, QStringLiteral(" to: ") + newName);
    } else if (stepIs(step, "DONE")) {
        if (code == 250)
            succeedOpenOperation(QStringLiteral("File Rename Complete."));
        else
            failReply(line);
    } else {
        failUnknownStep();
    }
}

// ---------------------------------------------------------------------------
// Delete of queued files (the server clean-up)

void FTPSessionClass::ExecuteDeleteFileSteps(const QString& line, int code)
{
    if (logonPrologue(line, code, [this] { NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QString()); }))
        return;
    if (commonDataSetup(line, code))
        return;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "TYPE")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("DELETEFILE"), QStringLiteral("NOOP"), QString());
        else
            failReply(line);
    } else if (stepIs(step, "DELETEFILE")) {
        const QString name = GetNextFileName();
        DataSocket->PutFileName(name);
        NextFTPStep(QStringLiteral("DELE"), QStringLiteral("DELE ") + name, QStringLiteral("Deleting ") + name);
    } else if (stepIs(step, "DELE")) {
        if (code != 250) {
            failReply(line);
        } else if (GetFileCount() < 0) {
            sendQuit(QStringLiteral("File has been deleted."));
        } else {
            if (!PassiveMode)
                NextDataPort();
            NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QString());
        }
    } else if (stepIs(step, "QUIT")) {
        finishQuit();
    } else {
        failUnknownStep();
    }
}
