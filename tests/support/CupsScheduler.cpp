/*
 * Runs a private CUPS scheduler in a temporary folder, with a queue whose printer is a plain file,
 * and points the program's printing at it. Starting writes the filter, the configuration and the
 * queue's description, waits until the scheduler answers, adds the queue and only then switches
 * the program over; stopping undoes this. The queue is handled through the CUPS command line
 * tools, each told which server to talk to. Timers on the application's event loop find the print
 * dialog once it is up and answer it from inside its modal loop. A listening socket that takes
 * connections and says nothing stands in for a print server that does not answer.
 */
#include "support/CupsScheduler.h"

#include "platform/PrintDialog.h"
#include "platform/PrintQueues.h"
#include "printing/PrintJobs.h"
#include "support/headless/EventWait.h"
#include "support/headless/OwnChild.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Opening for writing empties an existing file, so a shorter text leaves no old tail. Empty perms
// leave the permissions as the system sets them. A short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions perms = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
    f.close();
    return perms == QFile::Permissions{} || f.setPermissions(perms);
}

QString findTool(const QString& name)
{
    // The administration tools often live in sbin folders that an ordinary user's PATH leaves out,
    // so these are tried second. An empty result means the tool is in neither place.
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// The area a paper of width x height points takes ink on, as a description gives it: left,
// foot, right and top from the sheet's lower left corner.
QByteArray imageableArea(double width, double height, const QMarginsF& edges)
{
    // Edges are measured inwards from each side, while the description wants coordinates: a Letter
    // sheet of 612 x 792 with edges of 18 gives "18 18 594 774".
    return QStringLiteral("\"%1 %2 %3 %4\"")
        .arg(edges.left())
        .arg(edges.bottom())
        .arg(width - edges.right())
        .arg(height - edges.top())
        .toLatin1();
}

// A small PPD: the paper sizes of the queue, the edges its printer cannot print on, and one
// filter that hands the PDF on unchanged, so the device file receives the job as sent.
QByteArray ppd(const QString& paper, const QMarginsF& edges = QMarginsF(18, 18, 18, 18))
{
    // The passthrough named in the cupsFilter2 line is the script that start() writes into
    // bin/filter; the two names must agree. Both paper sizes are described whichever is the
    // default, and the edges apply to both.
    return QByteArrayLiteral(
               "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"AUDITION.PPD\"\n*Manufacturer: \"Test\"\n"
               "*Product: \"(Audition)\"\n*ModelName: \"Audition PDF\"\n*ShortNickName: \"Audition PDF\"\n"
               "*NickName: \"Audition PDF\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
               "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
               "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
               "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 passthrough\"\n"
               "*OpenUI *PageSize: PickOne\n*DefaultPageSize: ") +
           paper.toLatin1() +
           QByteArrayLiteral("\n*PageSize A4/A4: \"\"\n*PageSize Letter/US Letter: \"\"\n*CloseUI: *PageSize\n"
                             "*DefaultPageRegion: ") +
           paper.toLatin1() + QByteArrayLiteral("\n*DefaultImageableArea: ") + paper.toLatin1() +
           QByteArrayLiteral("\n*ImageableArea A4/A4: ") + imageableArea(595, 842, edges) +
           QByteArrayLiteral("\n*ImageableArea Letter/US Letter: ") + imageableArea(612, 792, edges) +
           QByteArrayLiteral("\n*DefaultPaperDimension: ") +
           paper.toLatin1() +
           QByteArrayLiteral("\n*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/US Letter: \"612 792\"\n");
}

} // namespace

CupsScheduler::CupsScheduler() = default;

// Covers a test that left early with its scheduler still running; a second stop() finds nothing
// left to undo.
CupsScheduler::~CupsScheduler()
{
    stop();
}

// The path begins with a slash, so CUPS takes it for a local socket and no network port is used.
// The same path serves the Listen line, the tools and the program.
QString CupsScheduler::server() const
{
    return dir_.filePath(QStringLiteral("cups.sock"));
}

QString CupsScheduler::deviceFile() const
{
    return dir_.filePath(QStringLiteral("device.pdf"));
}

// Every refusal goes through fail, so a false return leaves no scheduler running and the program
// not pointed at one. On success the queue exists and is the default. The paper is kept for
// restartAfresh and setPaperEdges.
bool CupsScheduler::start(QString* why, const QString& paper)
{
    // The reason is built by the caller before stop() runs, so it can still quote the process's
    // output and the log.
    const auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        stop();
        return false;
    };
    const QString cupsd = findTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty() || findTool(QStringLiteral("lpadmin")).isEmpty())
        return fail(QStringLiteral("no CUPS scheduler is installed (Debian: cups-daemon, cups-client)"));
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/daemon/cups-exec")))
        return fail(QStringLiteral("the scheduler's helper /usr/lib/cups/daemon/cups-exec is missing"));
    if (!dir_.isValid()) return fail(QStringLiteral("no temporary folder"));
    paper_ = paper;
    const QString root = dir_.path();
    // Run as root the scheduler starts its filters as the user lp, who must reach them.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(root, open);
    for (const char* sub : {"bin/filter", "spool/temp", "cache", "state", "log", "ssl"}) QDir(root).mkpath(QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/bin"), open);
    QFile::setPermissions(root + QStringLiteral("/bin/filter"), open);
    // ServerBin is a folder of this scheduler's own, so that its filter can stand there beside the
    // system's helpers and backends. On a restart the links are already in place, and the failure
    // to make them again is passed over.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
    QFile::link(QStringLiteral("/usr/lib/cups/backend"), root + QStringLiteral("/bin/backend"));
    // While the file "hold" stands the filter keeps its job (a printer busy with it), at most
    // ten minutes, so that a test that forgot to let it go cannot hang the scheduler's end; and
    // no longer than its scheduler lives (killed with a test program that died).
    const QByteArray filter = QByteArrayLiteral("#!/bin/sh\nn=0\nwhile [ -e '") + holdFile().toUtf8() +
                              QByteArrayLiteral("' ] && [ -d /proc/$PPID ] && [ $n -lt 12000 ]; do sleep 0.05; n=$((n+1)); done\n"
                                                "if [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n");
    // The sixth argument is the job's file; without one CUPS sends the job on standard input,
    // hence the two forms of cat. The waiting ends after 12000 turns of 0.05 seconds, which is 600
    // seconds. The script needs its execute permission, or the scheduler cannot run it.
    if (!writeFile(root + QStringLiteral("/bin/filter/passthrough"), filter, open))
        return fail(QStringLiteral("the filter could not be written"));

    // Members of the SystemGroup count as administrators, so naming the group of the running
    // process lets lpadmin change the queues. A group without an entry falls back to root.
    const QString group = QString::fromLocal8Bit(getgrgid(getgid()) ? getgrgid(getgid())->gr_name : "root");
    QByteArray files = QStringLiteral("FileDevice Yes\nServerRoot %1\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                                      "StateDir %1/state\nCacheDir %1/cache\nRequestRoot %1/spool\nTempDir %1/spool/temp\n"
                                      "ServerKeychain %1/ssl\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                      "PageLog %1/log/page_log\nSystemGroup %2\n")
                           .arg(root, group)
                           .toUtf8();
    if (getuid() != 0) {
        // An ordinary user's scheduler runs everything as that user.
        const passwd* pw = getpwuid(getuid());
        if (pw) files += QStringLiteral("User %1\nGroup %2\n").arg(QString::fromLocal8Bit(pw->pw_name), group).toUtf8();
    }
    // With abort-job, a job that fails is given up and the queue goes on, instead of stopping for
    // the jobs behind it. The policy asks for no password, which a tool run by a test could not
    // give. MaxJobs is written only for a positive maxJobs_; otherwise the scheduler's own default
    // holds.
    const QByteArray conf = QStringLiteral("Listen %1\nLogLevel info\nErrorPolicy abort-job\nDefaultEncryption Never\n"
                                           "Browsing No\nWebInterface No\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                           "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                                .arg(server())
                                .toUtf8() +
                            (maxJobs_ > 0 ? QByteArrayLiteral("MaxJobs ") + QByteArray::number(maxJobs_) + '\n' : QByteArray());
    if (!writeFile(root + QStringLiteral("/cups-files.conf"), files) || !writeFile(root + QStringLiteral("/cupsd.conf"), conf) ||
        !writeFile(root + QStringLiteral("/audition.ppd"), ppd(paper)))
        return fail(QStringLiteral("the configuration could not be written"));

    // Both output streams in one, so that the failure message below can quote whatever the
    // scheduler said.
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    EndWithThisProgram(cupsd_);
    // With -f the scheduler stays in the foreground, so the process id held here is the
    // scheduler's own; freeze, thaw and halt signal that id.
    cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                         root + QStringLiteral("/cups-files.conf")});
    if (!cupsd_.waitForStarted(30000)) return fail(QStringLiteral("cupsd did not start: ") + cupsd_.errorString());
    // Set before the scheduler is known to answer, because halt() does nothing without it and a
    // failed start would leave the process running.
    running_ = true;
    QString status;
    const bool up = WaitUntil(
        [&] {
            // A scheduler that died ends the wait at once instead of using up the minute; the
            // check after the wait tells this from success.
            if (cupsd_.state() != QProcess::Running) return true;
            // The socket is looked for first, so lpstat is not run while there is nothing to ask.
            // A socket alone is not enough: the scheduler must also answer.
            return QFileInfo::exists(server()) && tool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &status) &&
                   status.contains(QStringLiteral("is running"));
        },
        60000);
    if (!up || cupsd_.state() != QProcess::Running) {
        QFile log(root + QStringLiteral("/log/error_log"));
        // The last 600 characters at most, where the cause of a failed start is likeliest to be.
        const QString tail = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(600)) : QString();
        return fail(QStringLiteral("cupsd did not come up: ") + QString::fromUtf8(cupsd_.readAll()) + tail);
    }
    QString out;
    if (!addQueue(&out)) return fail(QStringLiteral("the queue could not be added: ") + out);
    // Done last, once the queue exists. The flag tells stop() that there is a setting to take
    // back.
    UsePrintServer(server());
    pointedAt_ = true;
    return true;
}

bool CupsScheduler::freeze() const
{
    // SIGSTOP leaves the process and its socket in place but unable to answer, unlike a scheduler
    // that has ended. An id of 0 is kept from kill, which would signal the whole process group of
    // the test.
    return running_ && cupsd_.processId() > 0 && ::kill(pid_t(cupsd_.processId()), SIGSTOP) == 0;
}

bool CupsScheduler::thaw() const
{
    return running_ && cupsd_.processId() > 0 && ::kill(pid_t(cupsd_.processId()), SIGCONT) == 0;
}

// Uses halt() and not stop(), so the program stays pointed at the same socket and answers waiting
// for a dialog are kept. A hold file also stays, so a held device is still held afterwards. The
// start writes the description anew, which brings edges changed by setPaperEdges back to 18.
bool CupsScheduler::restartAfresh(QString* why)
{
    halt();
    // The jobs' control and data files, and the cache the next job number is kept in.
    const QString root = dir_.path();
    for (const QString& folder : {root + QStringLiteral("/spool"), root + QStringLiteral("/cache")}) {
        QDir dir(folder);
        // Files directly in the two folders are removed; the folders themselves, with spool/temp,
        // stay for the next start.
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (!dir.remove(name)) {
                if (why) *why = QStringLiteral("could not clear ") + dir.filePath(name);
                return false;
            }
    }
    return start(why, paper_);
}

// Puts a job in the queue that the program did not send, and returns its number, or 0 when the
// document or the job could not be made. The document is written once and used again by later
// calls.
int CupsScheduler::printOthersJob(const QString& title) const
{
    // The queue's filter hands any document on: a small PDF of its own is enough.
    const QString document = dir_.filePath(QStringLiteral("other.pdf"));
    if (!QFileInfo::exists(document) &&
        !writeFile(document, QByteArrayLiteral("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                                "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                                                "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>endobj\n"
                                                "trailer<</Root 1 0 R>>\n%%EOF\n")))
        return 0;
    QString out;
    if (!tool(QStringLiteral("lp"), {QStringLiteral("-d"), QLatin1String(kQueue), QStringLiteral("-t"), title, document}, &out))
        return 0;
    // "request id is AuditionPDF-12 (1 file(s))"
    const QString id = out.section(QStringLiteral("request id is "), 1).section(QLatin1Char(' '), 0, 0);
    // From "request id is AuditionPDF-12 (1 file(s))" the first step leaves "AuditionPDF-12" and
    // this one 12. An answer of another form leaves an empty text, which toInt turns into 0.
    return id.section(QLatin1Char('-'), -1).toInt();
}

bool CupsScheduler::addQueue(QString* output) const
{
    // The queue must exist before it can be made the default. The output is that of the last
    // command run, so after a failure it is the failing command's.
    return addQueueWith(QLatin1String(kQueue), deviceFile(), dir_.filePath(QStringLiteral("audition.ppd")), output) &&
           tool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QLatin1String(kQueue)}, output);
}

bool CupsScheduler::setPaperEdges(const QMarginsF& edges, QString* output) const
{
    // Rewriting the file is not enough: the scheduler works from a copy of its own, which lpadmin
    // replaces with the new description.
    const QString description = dir_.filePath(QStringLiteral("audition.ppd"));
    if (!writeFile(description, ppd(paper_, edges))) {
        if (output) *output = QStringLiteral("the queue's description could not be written");
        return false;
    }
    return tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QLatin1String(kQueue), QStringLiteral("-P"), description},
                output);
}

bool CupsScheduler::addOtherQueue(const QString& name, const QString& paper, QString* output,
                                  const QMarginsF& edges) const
{
    // The description and the device file take the queue's name, so each queue prints into its own
    // file and distinct names are needed. The names audition, device and other would run into
    // files used by the main queue. The default queue is left as it was.
    const QString description = dir_.filePath(name + QStringLiteral(".ppd"));
    if (!writeFile(description, ppd(paper, edges))) {
        if (output) *output = QStringLiteral("the queue's description could not be written");
        return false;
    }
    return addQueueWith(name, dir_.filePath(name + QStringLiteral(".pdf")), description, output);
}

bool CupsScheduler::addQueueWith(const QString& name, const QString& device, const QString& description,
                                 QString* output) const
{
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
    // it the option would ask for encryption.
    return tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file://") + device,
                                            QStringLiteral("-P"), description, QStringLiteral("-E")},
                output);
}

bool CupsScheduler::removeQueue() const
{
    return tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QLatin1String(kQueue)});
}

// Ends the process and nothing else; the folder, the waiting answers and the program's print
// server are left for stop() to deal with. Clearing running_ first makes a second call do nothing.
void CupsScheduler::halt()
{
    if (!running_) return;
    running_ = false;
    if (cupsd_.processId() > 0) ::kill(pid_t(cupsd_.processId()), SIGCONT);  // a frozen one hears the terminate
    cupsd_.terminate();
    // A scheduler that does not end within five seconds of being asked is killed, so the wait
    // comes to ten seconds at most.
    if (!cupsd_.waitForFinished(5000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }
}

namespace {
// Answers still waiting for their print dialog: one that never came is forgotten with the
// scheduler it was meant for, so it answers no dialog of a later test.
std::vector<QPointer<QTimer>>& pendingAnswers()
{
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}
} // namespace

void CupsScheduler::stop()
{
    // A timer that has done its work deleted itself, and its QPointer then reads null, which
    // delete accepts.
    for (const QPointer<QTimer>& t : pendingAnswers()) delete t.data();
    pendingAnswers().clear();
    // Removed before the scheduler is ended, so that a filter still holding a job can finish.
    if (dir_.isValid()) QFile::remove(holdFile());
    halt();
    if (!pointedAt_) return;
    pointedAt_ = false;
    UsePrintServer(QString());
}

// Looks every 20 ms for a visible print dialog in front and calls the step on it. The step returns
// true when it is done and false to be called again at a later look. A step that returns false
// must leave the dialog standing, since it may still be read afterwards.
void DriveNextPrintDialog(std::function<bool(PrintDialogWindow&)> step)
{
    auto* timer = new QTimer(qApp);
    auto up = std::make_shared<QElapsedTimer>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step, up] {
        auto* dialog = qobject_cast<PrintDialogWindow*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // Counted from the first sight of the dialog, so the time a test takes to open it does not
        // use up the 90 seconds.
        if (!up->isValid()) up->start();
        // Stopped first: the step may press a button, whose box or next dialog runs a loop.
        timer->stop();
        if (step(*dialog)) {
            timer->deleteLater();
            return;
        }
        // A dialog that never comes to what the step waits for fails the test, not hangs it.
        if (up->elapsed() > 90000) {
            ADD_FAILURE() << "the print dialog never came to what the test waited for; it says: "
                          << dialog->Status.text().toStdString();
            timer->deleteLater();
            // Closes the dialog so that its modal loop ends and the test can go on to report the
            // failure.
            dialog->Cancel.push();
            return;
        }
        timer->start();
    });
    // Registered so that stop() can delete the timer if its dialog does not come.
    pendingAnswers().push_back(timer);
    timer->start(20);
}

QString OpenPrintDialogList(PrintDialogWindow& dialog, PopupMenu& list, ListOpening how, int row)
{
    // Keys go to the window and not to the list widget, so that Qt passes them on to the focus or
    // the open popup, as it does with real ones. The result is empty on success and otherwise says
    // what went wrong.
    QWindow* window = dialog.window()->windowHandle();
    if (!window) return QStringLiteral("the dialog has no window of its own");
    list.setFocus();
    if (how == ListOpening::AltDown)
        QTest::keyClick(window, Qt::Key_Down, Qt::AltModifier);
    else
        QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, list.rect().center());
    if (!WaitUntil([&] { return list.view()->isVisible() && QApplication::activePopupWidget(); }, 60000))
        return list.objectName() + QStringLiteral(": the list did not open");
    // One key for each row: from row 0 to row 2 is two presses of Down, and a row already current
    // needs none. A key that leaves the row unchanged, as at the end of the list, ends the walk
    // with a message.
    while (list.view()->currentIndex().row() != row) {
        const int at = list.view()->currentIndex().row();
        QTest::keyClick(window, at < row ? Qt::Key_Down : Qt::Key_Up);
        if (list.view()->currentIndex().row() == at)
            return list.objectName() + QStringLiteral(": the arrow keys did not move in the list");
    }
    return QString();
}

QString EscapeInPrintDialogList(PrintDialogWindow& dialog, PopupMenu& list, ListOpening how)
{
    const QString which =
        list.objectName() + (how == ListOpening::Click ? QStringLiteral(" (a click): ") : QStringLiteral(" (Alt+Down): "));
    // With a single entry there is no other row to move the highlight to, and the check would
    // prove nothing.
    if (list.listCount() < 2) return which + QStringLiteral("a list of one entry");
    // The neighbour is chosen so that it exists: with entry 0 shown the highlight goes to 1, with
    // entry 3 shown to 2.
    const int shown = list.listIndex();
    // The highlight moved off the entry shown: Escape must not pick it either.
    if (const QString wrong = OpenPrintDialogList(dialog, list, how, shown == 0 ? 1 : shown - 1); !wrong.isEmpty())
        return which + wrong;
    QTest::keyClick(dialog.window()->windowHandle(), Qt::Key_Escape);
    // The result is not used, because the checks below look at the list again and gather all that
    // is wrong into one message.
    WaitUntil([&] { return !list.view()->isVisible(); }, 60000);
    QStringList wrong;
    if (list.view()->isVisible()) wrong << QStringLiteral("the list stayed open");
    if (!dialog.isVisible()) wrong << QStringLiteral("Escape in the open list closed the dialog");
    if (list.listIndex() != shown) wrong << QStringLiteral("Escape picked the entry");
    return wrong.isEmpty() ? QString() : which + wrong.join(QStringLiteral(", "));
}

void AnswerNextPrintDialog(bool print, int* shown, std::function<void()> then)
{
    // The step can run many times for one dialog while it waits for the printers; this shared flag
    // makes the dialog count once. The shown counter is written from the timer, so it must outlive
    // the wait.
    auto counted = std::make_shared<bool>(false);
    DriveNextPrintDialog([=](PrintDialogWindow& dialog) {
        if (!*counted && shown) ++*shown;
        *counted = true;
        // Cancel is pressed at the first look, even while the printers are still being asked for.
        if (!print) {
            dialog.Cancel.push();
        } else {
            // As the organiser does: once the printers are in, Print on the one proposed.
            if (dialog.asking() || !dialog.Print.isEnabled()) return false;
            dialog.Print.push();
        }
        // The dialog's own loop ends only once this returns.
        if (then) then();
        return true;
    });
}

// Checks that the dialog stays alive while a print server keeps silent. The first look types a key
// and starts a counter; later looks note whether the key arrived, until the dialog says the server
// is silent and the answer is given. The watch is held by reference and must outlive the dialog.
void WatchPrintDialogOnSilence(SilentDialogWatch& watch, std::function<void(PrintDialogWindow&)> answer)
{
    auto ticks = std::make_shared<int>(0);
    auto* tick = new QTimer(qApp);
    // Each tick shows that the event loop turned: about 10 a second while it is free, and hardly
    // any if asking the printers blocks it.
    QObject::connect(tick, &QTimer::timeout, tick, [ticks] { ++*ticks; });
    auto seen = std::make_shared<bool>(false);
    // What the typed field should read once the key is in.
    auto typed = std::make_shared<QString>();
    DriveNextPrintDialog([&watch, answer, ticks, tick, seen, typed](PrintDialogWindow& dialog) {
        // The number of copies, or the file's name where a PDF file is proposed (it has no copies).
        EditField& field = dialog.Copies.isEnabled() ? dialog.Copies : dialog.File;
        if (!*seen) {
            *seen = true;
            watch.sawAsking = dialog.asking() && dialog.Status.text() == PrintDialogWindow::askingText();
            tick->start(100);
            // Typed as the organiser types, while the printers are asked for.
            if (&field == &dialog.Copies) field.clear();
            field.setFocus();
            // The cursor goes to the end with nothing selected, so the key adds to the text: an
            // emptied copies field should read "3", and a file name "a.pdf" should read "a.pdf3".
            field.end(false);
            *typed = field.text() + QLatin1Char('3');
            // Posted and not sent directly: the key reaches the field only if the dialog's event
            // loop turns.
            QCoreApplication::postEvent(&field, new QKeyEvent(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3")));
            QCoreApplication::postEvent(&field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_3, Qt::NoModifier, QStringLiteral("3")));
            return false;
        }
        // Both must be true at the same look, since a key that gets in after the asking has ended
        // proves nothing about the wait.
        if (field.text() == *typed && dialog.Status.text() == PrintDialogWindow::askingText())
            watch.keysTakenWhileAsking = true;
        if (dialog.Status.text() != PrintDialogWindow::silentText()) return false;
        watch.saidSilent = true;
        // Read before the answer, whose own events would otherwise add to the count.
        watch.ticksWhileAsking = *ticks;
        tick->deleteLater();
        watch.answered = true;
        answer(dialog);
        return true;
    });
}

void AnswerNextPrintDialogToFile(const QString& path, int* shown)
{
    // Acts at the first look and is then done, without waiting for the printers to be listed as
    // AnswerNextPrintDialog does.
    DriveNextPrintDialog([=](PrintDialogWindow& dialog) {
        if (shown) ++*shown;
        // As the organiser does: "Print to a PDF file", the last of the printers offered, and
        // the file's name.
        dialog.Printer.setListIndex(dialog.pdfRow());
        dialog.File.setText(path);
        dialog.Print.push();
        return true;
    });
}

bool CupsScheduler::tool(const QString& program, const QStringList& args, QString* output) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this the tools would talk to the machine's own print server and change its queues.
    env.insert(QStringLiteral("CUPS_SERVER"), server());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(findTool(program), args);
    // True only for a tool that ended by itself within a minute with exit code 0; one that could
    // not be started also gives false. The output is filled in either way, error messages
    // included.
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output) *output = QString::fromUtf8(p.readAll());
    return ok;
}

QString CupsScheduler::holdFile() const
{
    // The same path is written into the filter's script by start(), so both sides must take it
    // from here.
    return dir_.filePath(QStringLiteral("hold"));
}

bool CupsScheduler::holdDevice() const
{
    // The file is empty because the filter looks only at whether it exists. A job already past
    // that loop is not held back.
    return writeFile(holdFile(), QByteArray());
}

bool CupsScheduler::letDeviceGo() const
{
    // The filter looks again every 0.05 seconds, so a held job goes on shortly afterwards. Returns
    // false when nothing was held.
    return QFile::remove(holdFile());
}

bool CupsScheduler::cancelAll() const
{
    return tool(QStringLiteral("cancel"), {QStringLiteral("-a"), QLatin1String(kQueue)});
}

void CupsScheduler::reject(const QString& reason) const
{
    // The queue refuses new jobs with this reason, while jobs it already has still print.
    tool(QStringLiteral("cupsreject"), {QStringLiteral("-r"), reason, QLatin1String(kQueue)});
}

void CupsScheduler::accept() const
{
    tool(QStringLiteral("cupsaccept"), {QLatin1String(kQueue)});
}

void CupsScheduler::pause() const
{
    // The opposite of reject(): new jobs are still taken, but wait in the queue until resume().
    tool(QStringLiteral("cupsdisable"), {QLatin1String(kQueue)});
}

void CupsScheduler::resume() const
{
    tool(QStringLiteral("cupsenable"), {QLatin1String(kQueue)});
}

QList<int> CupsScheduler::jobNumbers(const QString& which) const
{
    // "AuditionPDF-12  user  1024  date": the number after the queue's name.
    QList<int> numbers;
    // A line whose first word does not end in a number, such as an error message from lpstat, is
    // left out. The numbers come back in rising order, whatever order lpstat lists them in.
    for (const QString& line : jobs(which)) {
        const QString first = line.section(QLatin1Char(' '), 0, 0);
        bool ok = false;
        const int n = first.section(QLatin1Char('-'), -1).toInt(&ok);
        if (ok) numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool CupsScheduler::cancelJob(int job) const
{
    return tool(QStringLiteral("cancel"), {QLatin1String(kQueue) + QLatin1Char('-') + QString::number(job)});
}

bool CupsScheduler::restartJob(int job) const
{
    return tool(QStringLiteral("lp"), {QStringLiteral("-i"), QLatin1String(kQueue) + QLatin1Char('-') + QString::number(job),
                                       QStringLiteral("-H"), QStringLiteral("restart")});
}

bool CupsScheduler::breakDevice() const
{
    // The folder "unplugged" is not among those start() makes, so the device file cannot be
    // opened. mendDevice puts the usual path back.
    return tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QLatin1String(kQueue), QStringLiteral("-v"),
                                            QStringLiteral("file://") + dir_.filePath(QStringLiteral("unplugged/device.pdf"))});
}

bool CupsScheduler::mendDevice() const
{
    return tool(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), QLatin1String(kQueue), QStringLiteral("-v"), QStringLiteral("file://") + deviceFile()});
}

QStringList CupsScheduler::jobs(const QString& which) const
{
    QString out;
    // The word given in which goes to lpstat as it is: "not-completed", "completed" or "all".
    // Error messages share the output and come back as lines too.
    tool(QStringLiteral("lpstat"), {QStringLiteral("-W"), which, QStringLiteral("-o"), QLatin1String(kQueue)}, &out);
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool CupsScheduler::waitUntilDone() const
{
    // Each look runs lpstat afresh. A job that is held or waits in a paused queue keeps this going
    // for the full minute and gives false.
    return WaitUntil([&] { return jobs(QStringLiteral("not-completed")).isEmpty(); }, 60000);
}

// The old limit is read in the initialiser, before the body replaces it. Nested objects must end
// in the reverse order of their making, or an inner limit is left in force.
PrintAnswerLimitWhileHere::PrintAnswerLimitWhileHere(int ms) : before_(QueuedJobs::answerLimit())
{
    QueuedJobs::setAnswerLimit(ms);
}

PrintAnswerLimitWhileHere::~PrintAnswerLimitWhileHere()
{
    QueuedJobs::setAnswerLimit(before_);
}

SilentPrintServer::SilentPrintServer(const QString& restore, int answerMs)
    : restore_(restore), limit_(QueuedJobs::answerLimit())
{
    // Port 0 lets the system choose a free one, so tests running side by side do not collide.
    server_.listen(QHostAddress::LocalHost, 0);
    // Connections are accepted and kept open without a reply, so a caller sees a server that is
    // there and waits until its answer limit runs out.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) connections_.push_back(s);
    });
    QueuedJobs::setAnswerLimit(answerMs);
}

SilentPrintServer::~SilentPrintServer()
{
    // Puts back the limit found at the start, and the server the test named in restore, whether or
    // not use() was called.
    QueuedJobs::setAnswerLimit(limit_);
    UsePrintServer(restore_);
}

// Needs no running event loop: it collects what the socket has waiting before it counts. A
// connection is handed out once, so it is counted once whether the handler or this loop takes it.
int SilentPrintServer::connectionsMade()
{
    // A connection a call has made is waiting to be taken on the listening socket by then.
    while (server_.waitForNewConnection(0)) {
        while (QTcpSocket* s = server_.nextPendingConnection()) connections_.push_back(s);
    }
    return int(connections_.size());
}

void SilentPrintServer::use() const
{
    UsePrintServer(QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()));
}
