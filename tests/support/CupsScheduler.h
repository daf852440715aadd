#pragma once
// A CUPS scheduler of the test's own: cupsd in the foreground with a temporary configuration,
// listening on a local socket of its own (never the system's scheduler or port 631), with one
// queue whose device is a file. The program's print calls and Qt's printer lists are pointed at
// it while it runs (UsePrintServer); the queue is rejected, accepted, paused and resumed with
// the scheduler's own tools. Stopped, by its process id, when the object goes.

#include "platform/Printers.h"

#include <QMarginsF>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class CupsScheduler {
public:
    static constexpr const char* kQueue = "AuditionPDF";

    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // Starts the scheduler and adds the queue (the default destination, its default paper
    // `paper`: "Letter" or "A4"); waits at most a minute. False with the reason when it cannot run
    // here (no scheduler installed, or it did not come up).
    bool start(QString* why, const QString& paper = QStringLiteral("Letter"));
    // The most jobs the scheduler keeps at once (its own default when 0), for the next start:
    // a paused queue refuses the job after that many.
    void limitJobs(int jobs) { maxJobs_ = jobs; }
    void stop();
    // The scheduler stops (as one stopped by the system or one that crashed) while the
    // program's print calls still ask for it.
    void halt();

    // The scheduler held (kill -STOP), as a print system that has hung: its socket takes
    // connections, and nothing answers; and let go again.
    bool freeze() const;
    bool thaw() const;
    // The scheduler stopped and started again with its spool cleared (as after a clean-up, or on
    // another computer): it forgets every job, and numbers new ones from 1 again.
    bool restartAfresh(QString* why);
    // A job of someone else's (a one-page PDF sent with lp) into the queue; its number, 0 when
    // it was not taken.
    int printOthersJob(const QString& title) const;

    // The queue's printer prints no nearer than `edges` (points, upright) to the edges of either
    // paper from now on, as the print system then reports with its papers.
    bool setPaperEdges(const QMarginsF& edges, QString* output = nullptr) const;
    // Removes the queue (its pending jobs go with it), and adds it again as the default.
    bool removeQueue() const;
    bool addQueue(QString* output = nullptr) const;
    // Another queue beside it, not the default, whose device is a file of its own and whose
    // default paper is `paper` ("Letter" or "A4"); its printer prints no nearer than `edges`
    // (points, upright) to the edges of either paper, as the print system then reports.
    bool addOtherQueue(const QString& name, const QString& paper, QString* output = nullptr,
                       const QMarginsF& edges = QMarginsF(18, 18, 18, 18)) const;

    // Runs one of the scheduler's tools (lpadmin, cupsreject, lpstat ...) against it; false
    // with its output when it failed.
    bool tool(const QString& program, const QStringList& args, QString* output = nullptr) const;

    // The device holds the job it is printing (the queue stays enabled, printing, with the rest
    // waiting behind it) until let go: a slow printer whose pace the test sets.
    bool holdDevice() const;
    bool letDeviceGo() const;
    // Cancels every job of the queue, as the organiser does from the printer's window.
    bool cancelAll() const;
    // The queue's jobs by number, "completed" or "not-completed", oldest first; one cancelled,
    // and one the scheduler stopped sent on again (it then prints once its device can).
    QList<int> jobNumbers(const QString& which) const;
    bool cancelJob(int job) const;
    bool restartJob(int job) const;
    // The queue's device cannot be opened (a printer unplugged): the scheduler stops each job
    // it tries to print ("processing-stopped"), and such jobs never go on by themselves; and
    // usable again.
    bool breakDevice() const;
    bool mendDevice() const;

    void reject(const QString& reason) const;
    void accept() const;
    void pause() const;
    void resume() const;
    // The queue's jobs, "completed" or "not-completed", as lpstat lists them (one line a job).
    QStringList jobs(const QString& which) const;
    // Waits (bounded) until no job of the queue is still to be done.
    bool waitUntilDone() const;

    // The file the queue's device writes each job into.
    QString deviceFile() const;
    QString server() const;
    // The scheduler's process, 0 when it does not run.
    qint64 processId() const { return cupsd_.processId(); }

private:
    QString holdFile() const;
    bool addQueueWith(const QString& name, const QString& device, const QString& description, QString* output) const;
    QTemporaryDir dir_;
    QProcess cupsd_;
    bool running_ = false;
    int maxJobs_ = 0;
    bool pointedAt_ = false;
    QString paper_ = QStringLiteral("Letter");
};

class PrintDialogWindow;
class PopupMenu;
// Drives the next print dialog when it comes: `step` runs every 20 ms while it is up, until it
// answers true (it has answered the dialog).
void DriveNextPrintDialog(std::function<bool(PrintDialogWindow&)> step);
// How the organiser opens a list of the print dialog (the printer, the paper).
enum class ListOpening { AltDown, Click };
// Opens `list` of `dialog` and moves its highlight to `row` with the arrow keys, every key going
// in through the dialog's window as the window system hands it on (the dialog keeps the keyboard
// while its list is open). What went wrong, or nothing.
QString OpenPrintDialogList(PrintDialogWindow& dialog, PopupMenu& list, ListOpening how, int row);
// Opens `list` of `dialog`, moves off the entry shown and presses Escape there: the list should
// close and nothing more (the entry shown stays, the dialog stays up). What went otherwise, or
// nothing.
QString EscapeInPrintDialogList(PrintDialogWindow& dialog, PopupMenu& list, ListOpening how);
// Answers the next print dialog of the system's printers when it comes (Print on the printer it
// proposes once its printers are in: the one chosen in the dialog before, else the default; or
// Cancel), and
// counts it in `shown` when given (which must outlive the dialog). `then` runs once it has been
// answered, before the program goes on from it.
void AnswerNextPrintDialog(bool print, int* shown = nullptr, std::function<void()> then = {});
// What the next print dialog showed while its printers were asked of a print system that does
// not answer (see WatchPrintDialogOnSilence).
struct SilentDialogWatch {
    bool sawAsking = false;          // it said it was asking as it came up
    bool keysTakenWhileAsking = false;  // a number typed into it arrived while it still asked
    int ticksWhileAsking = 0;        // of a 100 ms timer, between its coming up and its word
    bool saidSilent = false;         // it said the print system does not answer
    bool answered = false;
};
// Watches the next print dialog: types a number of copies into it as it comes up (a digit at
// the end of the file's name where it proposes the PDF file chosen before), keeps a timer
// ticking, and once it says the print system does not answer, `answer` answers it (Cancel, or a
// PDF file).
void WatchPrintDialogOnSilence(SilentDialogWatch& watch, std::function<void(PrintDialogWindow&)> answer);
// Answers the next print dialog with "Print to a PDF file" and the file `path`.
void AnswerNextPrintDialogToFile(const QString& path, int* shown = nullptr);

// The system's printers (and so the scheduler's queue) in place of the tests' scripted ones
// while it lives.
struct SystemPrintersWhileHere {
    std::unique_ptr<PrinterProvider> scripted = SetPrinterProvider(nullptr);
    ~SystemPrintersWhileHere() { SetPrinterProvider(std::move(scripted)); }
};

// The program waits `ms` for each answer of the print system while it lives.
class PrintAnswerLimitWhileHere {
public:
    explicit PrintAnswerLimitWhileHere(int ms);
    ~PrintAnswerLimitWhileHere();
    PrintAnswerLimitWhileHere(const PrintAnswerLimitWhileHere&) = delete;
    PrintAnswerLimitWhileHere& operator=(const PrintAnswerLimitWhileHere&) = delete;

private:
    int before_;
};

// A print server on 127.0.0.1 that takes every connection and never answers, as a print system
// that has hung does. While it lives the program waits `answerMs` for an answer (the sending and
// following threads' limit); at its end this thread's print calls go to `restore` again and the
// limit is as it was.
class SilentPrintServer {
public:
    SilentPrintServer(const QString& restore, int answerMs);
    ~SilentPrintServer();
    SilentPrintServer(const SilentPrintServer&) = delete;
    SilentPrintServer& operator=(const SilentPrintServer&) = delete;
    bool listening() const { return server_.isListening(); }
    // Points this thread's print calls (and so the program's threads, which ask where this
    // thread does) at it.
    void use() const;
    // Some print call has connected to it.
    bool asked() const { return !connections_.empty(); }
    // How many connections print calls have made to it so far (each made is counted, whether
    // or not the event loop has run since).
    int connectionsMade();

private:
    QTcpServer server_;
    std::vector<QTcpSocket*> connections_;
    QString restore_;
    int limit_;
};
