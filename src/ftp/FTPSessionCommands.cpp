// The step machines of a logged-on session's single commands: log-on and
// log-off, CWD, SITE CHMOD, DELE, PWD, MKD, RMD, CDUP, STAT, SYST and ABOR.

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
// Log-on and log-off

void FTPSessionClass::ExecuteLogonSteps(const QString& line, int code)
{
    if (stepIs(CurrentFTPStep, "PASS")) {
        if (code == 230)
            succeedOpenOperation(QStringLiteral("Logon Complete."));
        else
            failReply(line);
        return;
    }
    if (stepIs(CurrentFTPStep, "CONNECT") || stepIs(CurrentFTPStep, "USER"))
        logonPrologue(line, code, {});
}

void FTPSessionClass::ExecuteLogoffSteps(const QString&, int)
{
    if (stepIs(CurrentFTPStep, "QUIT"))
        finishQuit();
    else
        failUnknownStep();
}

// ---------------------------------------------------------------------------
// One command, one success code

// START sends the command; the command's own step takes the success code or
// fails with the reply; any other step is unknown.
void FTPSessionClass::singleCommandSteps(const QString& line, int code, const QString& step, int successCode,
                                         const QString& successText, const QString& command,
                                         const QString& description)
{
    if (stepIs(CurrentFTPStep, "START"))
        NextFTPStep(step, command, description);
    else if (CiEquals(CurrentFTPStep, step))
        code == successCode ? succeedOpenOperation(successText) : failReply(line);
    else
        failUnknownStep();
}

void FTPSessionClass::ExecuteChangeDirSteps(const QString& line, int code)
{
    singleCommandSteps(line, code, QStringLiteral("CWD"), 250, QStringLiteral("Directory Change Complete."),
                       QStringLiteral("CWD ") + ServerDirectory,
                       QStringLiteral("Change directory to: ") + ServerDirectory);
}

void FTPSessionClass::ExecuteGetWorkingDirSteps(const QString& line, int code)
{
    singleCommandSteps(line, code, QStringLiteral("PWD"), 257,
                       QStringLiteral("The working directory has been transferred."), QStringLiteral("PWD"),
                       QStringLiteral("Get working directory for "));
}

void FTPSessionClass::ExecuteMakeDirSteps(const QString& line, int code)
{
    singleCommandSteps(line, code, QStringLiteral("MKD"), 257, QStringLiteral("Directory Created."),
                       QStringLiteral("MKD ") + GetServerDirectoryPathName(),
                       QStringLiteral("Create directory: ") + GetServerDirectoryPathName());
}

void FTPSessionClass::ExecuteRemoveDirSteps(const QString& line, int code)
{
    singleCommandSteps(line, code, QStringLiteral("RMD"), 250, QStringLiteral("Empty Directory Removed."),
                       QStringLiteral("RMD ") + GetServerDirectoryPathName(),
                       QStringLiteral("Delete: ") + GetServerDirectoryPathName());
}

void FTPSessionClass::ExecuteParentDirSteps(const QString& line, int code)
{
    singleCommandSteps(line, code, QStringLiteral("CDUP"), 250, QStringLiteral("Directory Change Complete."),
                       QStringLiteral("CDUP"), QStringLiteral("Changing to parent directory."));
}

void FTPSessionClass::ExecuteChmodSingleFileSteps(const QString& line, int code)
{
    if (stepIs(CurrentFTPStep, "START")) {
        const QString name = GetNextFileName();
        NextFTPStep(QStringLiteral("DONE"), QStringLiteral("SITE CHMOD ") + ChmodMask + QChar(u' ') + name,
                    QStringLiteral("Change Mode of: ") + name + QStringLiteral(" to: ") + ChmodMask);
    } else if (stepIs(CurrentFTPStep, "DONE")) {
        code == 200 ? succeedOpenOperation(QStringLiteral("Chmod Command Complete.")) : failReply(line);
    } else {
        failUnknownStep();
    }
}

// ---------------------------------------------------------------------------
// Delete of one file on a logged-on session

void FTPSessionClass::ExecuteDeleteSingleFileSteps(const QString& line, int code)
{
    if (openSessionDataSetup(line, code))
        return;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "TYPE")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("DELETEFILE"), QStringLiteral("NOOP"), QStringLiteral("Deleting file..."));
        else
            failReply(line);
    } else if (stepIs(step, "DELETEFILE")) {
        sendDelete();
    } else if (stepIs(step, "DELE")) {
        code == 250 ? succeedOpenOperation(QStringLiteral("File has been deleted.")) : failReply(line);
    } else {
        failUnknownStep();
    }
}

// ---------------------------------------------------------------------------
// STAT, SYST and ABOR

// STAT and SYST set a data connection up as a transfer would, then send their
// command; the answer comes on the control connection, line by line to the
// status object.
void FTPSessionClass::statusSteps(const QString& line, int code, const QString& lastStep,
                                  const QString& command, const QString& description, int successCode)
{
    const QString& step = CurrentFTPStep;
    if (dataSetupThenNext(line, code))
        return;
    if (stepIs(step, "START")) {
        chooseDataSetup();
    } else if (stepIs(step, "NEXT")) {
        if (code == 200)
            NextFTPStep(lastStep, command, description);
        else
            failReply(line);
    } else if (CiEquals(step, lastStep)) {
        if (code == 150 || code == 125)
            DataSocket->Poll();
        else if (code == successCode)
            succeedOpenOperation(QStringLiteral("System information received."));
        else
            failReply(line);
    } else {
        failUnknownStep();
    }
}

void FTPSessionClass::ExecuteStatusSteps(const QString& line, int code)
{
    statusSteps(line, code, QStringLiteral("STATUS"), QStringLiteral("STAT"), QStringLiteral("Get System Status"), 211);
}

void FTPSessionClass::ExecuteSystemInfoSteps(const QString& line, int code)
{
    statusSteps(line, code, QStringLiteral("SYSTEM"), QStringLiteral("SYST"),
                QStringLiteral("Get system information."), 215);
}

// A server answers ABOR of a running transfer with 426 or 451 for the transfer
// and then 226; with no transfer running, with 225 or 226. The first is the
// aborted transfer's own reply; either of the others ends the abort.
void FTPSessionClass::ExecuteAbortTransferSteps(const QString& line, int code)
{
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "START")) {
        NextFTPStep(QStringLiteral("ABORT"), QStringLiteral("ABOR"), QStringLiteral("Aborting File Transfer"));
    } else if (stepIs(step, "ABORT")) {
        if (code == 426 || code == 451)
            return;
        if (code == 225 || code == 226)
            succeedOpenOperation(QStringLiteral("Transfer Aborted"));
        else
            failReply(line);
    } else {
        failUnknownStep();
    }
}
