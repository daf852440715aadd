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
// Pieces the file machines share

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

// The answer to PASV: the data connection is pointed at the port it names.
// False, with the operation ended, for another code or, when the operation
// moves data, a reply that names no usable port.
bool FTPSessionClass::passiveAccepted(const QString& line, int code)
{
    if (code == 227 && (CalcSetPassivePort(line) || !movesData()))
        return true;
    failReply(line);
    return false;
}

// The made-up 200 before PORT: listen, then send PORT.
void FTPSessionClass::activeReply(const QString& line, int code, const QString& nextStep,
                                  const QString& descriptionPrefix)
{
    if (code == 200)
        enterActiveSetup(nextStep, descriptionPrefix);
    else
        failReply(line);
}

// PASV, or NOTPASV and PORT: then runs once the data connection's way is
// open. False for any other step.
bool FTPSessionClass::dataSetupSteps(const QString& line, int code, const std::function<void()>& then)
{
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "PASV")) {
        if (passiveAccepted(line, code))
            then();
        return true;
    }
    if (stepIs(step, "NOTPASV")) {
        activeReply(line, code, QStringLiteral("PORT"));
        return true;
    }
    if (stepIs(step, "PORT")) {
        if (code == 200)
            then();
        else
            failReply(line);
        return true;
    }
    return false;
}

// The set-up of the listing, STAT and SYST, leading on to NEXT without server
// traffic.
bool FTPSessionClass::dataSetupThenNext(const QString& line, int code)
{
    return dataSetupSteps(line, code,
                          [this] { NextFTPStep(QStringLiteral("NEXT"), QStringLiteral("NOOP"), QStringLiteral("NOOP")); });
}

// LOOP chooses PASV or PORT, and both lead on to TYPE. A 227 that names no
// usable port connects nothing: an operation that moves data cannot go on,
// the others never use the connection.
bool FTPSessionClass::commonDataSetup(const QString& line, int code)
{
    if (stepIs(CurrentFTPStep, "LOOP")) {
        if (code == 200)
            chooseDataSetup();
        else
            failReply(line);
        return true;
    }
    return dataSetupSteps(line, code, [this] { sendType(); });
}

// On a logged-on session the transfer machines start with the set-up itself:
// START chooses PASV or PORT, and both lead on to TYPE.
bool FTPSessionClass::openSessionDataSetup(const QString& line, int code)
{
    if (stepIs(CurrentFTPStep, "START")) {
        chooseDataSetup();
        return true;
    }
    return !stepIs(CurrentFTPStep, "LOOP") && commonDataSetup(line, code);
}

// The upload's set-up: once the data connection's port is known (the 227, or
// the 200 to PORT) the next name is taken and its local file found and opened;
// only then does `opened` send the command that starts the transfer, so a
// missing file never truncates the server's copy.
bool FTPSessionClass::uploadDataSetup(const QString& line, int code,
                                      const std::function<void(const QString&)>& opened)
{
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "PASV")) {
        const qint64 port = CalculatePassivePort(line);
        if (code != 227 || !IsUsablePort(port)) {
            failReply(line);
            return true;
        }
        const QString name = GetNextFileName();
        if (!DataSocket->PutFileName(name))
            return true;
        SetPassivePort(int(port));
        opened(name);
        return true;
    }
    if (stepIs(step, "NOTPASV")) {
        activeReply(line, code, QStringLiteral("PORT"));
        return true;
    }
    if (stepIs(step, "PORT")) {
        if (code != 200) {
            failReply(line);
            return true;
        }
        const QString name = GetNextFileName();
        if (DataSocket->PutFileName(name))
            opened(name);
        return true;
    }
    return false;
}

// The replies to RETR or STOR: 150 or 125 open the transfer (an upload's first
// chunk goes out now); the final reply (226, or 250 after an upload) goes on
// only once the data side has ended too.
void FTPSessionClass::transferReply(const QString& line, int code, bool upload, std::function<void()> goOn)
{
    if (code == 150 || code == 125) {
        if (upload)
            DataSocket->StartSending();
        DataSocket->Poll();
    } else if (code == 226 || (upload && code == 250)) {
        Completion.ReplySeen(std::move(goOn));
    } else {
        failReply(line);
    }
}

// step, to be run later (when a transfer's data has ended): it does nothing once
// its operation has ended or another has started.
std::function<void()> FTPSessionClass::whileRunning(std::function<void()> step)
{
    return [this, step = std::move(step), generation = m_generation] {
        if (!m_ended && generation == m_generation)
            step();
    };
}

// After one item of a queue: QUIT when the queue is empty, else the next
// item's set-up (on the next data port in active mode).
std::function<void()> FTPSessionClass::nextOrQuit(const QString& endMessage, const QString& loopStep)
{
    return whileRunning([this, endMessage, loopStep] {
        if (GetFileCount() < 0) {
            sendQuit(endMessage);
            return;
        }
        if (!PassiveMode)
            NextDataPort();
        NextFTPStep(loopStep, QStringLiteral("NOOP"), QString());
    });
}

std::function<void()> FTPSessionClass::openSuccess(const QString& message)
{
    return whileRunning([this, message] { succeedOpenOperation(message); });
}

// A rename takes two names from the queue: the current one, then the new one.
void FTPSessionClass::sendRenameFrom()
{
    const QString current = GetNextFileName();
    NextFTPStep(QStringLiteral("TO"), QStringLiteral("RNFR ") + current, QStringLiteral("Renaming file.") + current);
}

void FTPSessionClass::sendRenameTo(const QString& line, int code)
{
    if (code != 350) {
        failReply(line);
        return;
    }
    const QString newName = GetNextFileName();
    NextFTPStep(QStringLiteral("DONE"), QStringLiteral("RNTO ") + newName, QStringLiteral(" to: ") + newName);
}

// A delete takes the next name from the queue; DELE moves no data, the data
// connection only records the name.
void FTPSessionClass::sendDelete()
{
    const QString name = GetNextFileName();
    DataSocket->PutFileName(name);
    NextFTPStep(QStringLiteral("DELE"), QStringLiteral("DELE ") + name, QStringLiteral("Deleting ") + name);
}

// The steps the queued download, rename and delete share: the log-on, the data
// connection's set-up before each item, TYPE, whose 200 goes on to the item's
// own step without server traffic, and QUIT. False for any other step.
bool FTPSessionClass::queuedOperationSteps(const QString& line, int code, const QString& workStep,
                                           const QString& workDescription)
{
    if (logonPrologue(line, code, [this] { NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QString()); }))
        return true;
    if (commonDataSetup(line, code))
        return true;
    if (stepIs(CurrentFTPStep, "TYPE")) {
        if (code == 200)
            NextFTPStep(workStep, QStringLiteral("NOOP"), workDescription);
        else
            failReply(line);
        return true;
    }
    if (stepIs(CurrentFTPStep, "QUIT")) {
        finishQuit();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Download of queued files

void FTPSessionClass::ExecuteGetFileSteps(const QString& line, int code)
{
    if (queuedOperationSteps(line, code, QStringLiteral("GETFILE"), QStringLiteral("Get file ")))
        return;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "GETFILE")) {
        const QString name = GetNextFileName();
        if (!prepareDownload(name))
            return;
        Completion.Begin();
        NextFTPStep(QStringLiteral("RETR"), QStringLiteral("RETR ") + name, QStringLiteral("Get file "));
    } else if (stepIs(step, "RETR")) {
        transferReply(line, code, false, nextOrQuit(QStringLiteral("File Transfer Complete."), QStringLiteral("LOOP")));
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
    if (openSessionDataSetup(line, code))
        return;
    const QString& step = CurrentFTPStep;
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
        transferReply(line, code, false, openSuccess(QStringLiteral("File Transfer Complete.")));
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
    auto store = [this](const QString& name) {
        Completion.Begin();
        NextFTPStep(QStringLiteral("STOR"), QStringLiteral("STOR ") + name, QStringLiteral("Send file ") + name);
    };
    if (uploadDataSetup(line, code, store))
        return;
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
    } else if (stepIs(step, "STOR")) {
        transferReply(line, code, true, nextOrQuit(QStringLiteral("File Transfer Complete."), QStringLiteral("TYPE")));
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
    auto opened = [&](const QString& name) {
        if (restart)
            NextFTPStep(QStringLiteral("SIZE"), QStringLiteral("SIZE ") + name, QStringLiteral("Send file "));
        else
            store(name);
    };
    if (uploadDataSetup(line, code, opened))
        return;
    if (stepIs(step, "START")) {
        sendType();
    } else if (stepIs(step, "TYPE")) {
        if (code == 200)
            chooseDataSetup();
        else
            failReply(line);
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
        transferReply(line, code, true, openSuccess(QStringLiteral("File Transfer Complete.")));
    } else {
        failUnknownStep();
    }
}

// ---------------------------------------------------------------------------
// Rename

void FTPSessionClass::ExecuteRenameFileSteps(const QString& line, int code)
{
    if (queuedOperationSteps(line, code, QStringLiteral("FROM"), QStringLiteral("Renaming file.")))
        return;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "FROM")) {
        sendRenameFrom();
    } else if (stepIs(step, "TO")) {
        sendRenameTo(line, code);
    } else if (stepIs(step, "DONE")) {
        if (code == 250)
            nextOrQuit(QStringLiteral("File Rename Complete."), QStringLiteral("LOOP"))();
        else
            failReply(line);
    } else {
        failUnknownStep();
    }
}

void FTPSessionClass::ExecuteRenameSingleFileSteps(const QString& line, int code)
{
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "START")) {
        sendRenameFrom();
    } else if (stepIs(step, "TO")) {
        sendRenameTo(line, code);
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
    if (queuedOperationSteps(line, code, QStringLiteral("DELETEFILE"), QString()))
        return;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "DELETEFILE")) {
        sendDelete();
    } else if (stepIs(step, "DELE")) {
        if (code == 250) {
            ++FilesDeleted;
            nextOrQuit(QStringLiteral("File has been deleted."), QStringLiteral("LOOP"))();
        } else {
            failReply(line);
        }
    } else {
        failUnknownStep();
    }
}
