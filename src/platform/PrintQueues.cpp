#include "platform/PrintQueues.h"

#include <cups/cups.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSizeF>
#include <QUuid>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <cstdlib>

namespace {

// The queue part of a destination name: Qt names an instance "queue/instance".
QByteArray queueName(const QString& queue)
{
    return queue.section(QLatin1Char('/'), 0, 0).toUtf8();
}

QString lastError()
{
    const char* text = cupsLastErrorString();
    QString reason = text && *text ? QString::fromUtf8(text) : QStringLiteral("the print system gave no reason");
    return reason;
}

bool failed(ipp_status_t status)
{
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

struct IppDeleter {
    void operator()(ipp_t* p) const { ippDelete(p); }
};

using IppResponse = std::unique_ptr<ipp_t, IppDeleter>;

// A request about the queue, its printer-uri set.
ipp_t* queueRequest(ipp_op_t operation, const QString& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queueName(queue).constData());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    return request;
}

// Asked as the user the jobs are sent as: the print system shows a job's name to its owner
// alone (its other attributes to anyone).
void asJobsOwner(ipp_t* request)
{
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
}

// A question about the job of that number, asked as its owner.
ipp_t* jobRequest(int job)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    asJobsOwner(request);
    return request;
}

// The parts of a job's identity, gathered from its attributes as they come.
struct IdentityParts {
    QString uuid;
    int createdAt = 0;
    QString name;
    void take(ipp_attribute_t* a)
    {
        const char* attribute = ippGetName(a);
        if (!attribute) return;
        if (qstrcmp(attribute, "job-uuid") == 0 && ippGetValueTag(a) == IPP_TAG_URI)
            uuid = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (qstrcmp(attribute, "time-at-creation") == 0 && ippGetValueTag(a) == IPP_TAG_INTEGER)
            createdAt = ippGetInteger(a, 0);
        else if (qstrcmp(attribute, "job-name") == 0 &&
                 (ippGetValueTag(a) == IPP_TAG_NAME || ippGetValueTag(a) == IPP_TAG_NAMELANG))
            name = QString::fromUtf8(ippGetString(a, 0, nullptr));
    }
    QString text() const { return JobIdentity(uuid, createdAt, name); }
};

// The identity of the job a Get-Job-Attributes answer is about.
QString identityOf(ipp_t* response)
{
    IdentityParts parts;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response))
        if (ippGetGroupTag(a) == IPP_TAG_JOB) parts.take(a);
    return parts.text();
}

} // namespace

// Whether another thread has stopped a thread's requests, and the connection to cut short then.
class PrintRequestsStop {
public:
    QMutex lock;
    http_t* http = nullptr;  // changed under the lock, on the thread owning it
    bool stopped = false;
};

namespace {

// A thread's own connection, when it limits how long an answer may take (LimitPrintAnswers).
struct OwnConnection {
    int answerMs = 0;
    bool unanswered = false;  // the last request
    http_t* http = nullptr;
    QByteArray server;
    int port = 0;
    std::shared_ptr<PrintRequestsStop> stop = std::make_shared<PrintRequestsStop>();
    ~OwnConnection() { close(); }
    void close()
    {
        const QMutexLocker locked(&stop->lock);
        if (http) httpClose(http);
        http = nullptr;
        stop->http = nullptr;
    }
};

OwnConnection& own()
{
    thread_local OwnConnection connection;
    return connection;
}

// The connection a request goes through: the library's shared one, or this thread's own (made
// again after a request that failed, or when the server asked changed). Nothing when the own
// connection cannot be made, or another thread stopped this one's requests: a null connection
// would be the shared one, with no limit.
http_t* connection(bool* none)
{
    *none = false;
    OwnConnection& c = own();
    if (c.answerMs <= 0) return CUPS_HTTP_DEFAULT;
    {
        const QMutexLocker locked(&c.stop->lock);
        if (c.stop->stopped) {
            *none = true;
            return nullptr;
        }
    }
    const QByteArray server = cupsServer();
    if (c.http && (c.server != server || c.port != ippPort())) c.close();
    if (!c.http) {
        QElapsedTimer took;
        took.start();
        http_t* http = httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, c.answerMs, nullptr);
        c.server = server;
        c.port = ippPort();
        if (!http) {
            // A connection that is neither taken nor refused within the limit (a print system
            // whose waiting connections are full) is one that does not answer.
            c.unanswered = took.elapsed() >= c.answerMs;
            *none = true;
            return nullptr;
        }
        // No callback: a wait that runs out fails the request.
        httpSetTimeout(http, c.answerMs / 1000.0, nullptr, nullptr);
        const QMutexLocker locked(&c.stop->lock);
        if (c.stop->stopped) {  // stopped while connecting
            httpClose(http);
            *none = true;
            return nullptr;
        }
        c.http = http;
        c.stop->http = http;
    }
    return c.http;
}

// After a request through this thread's own connection that got nothing back: the connection is
// of no more use (half a request may still be on its way), and a wait that ran its course is a
// print system that does not answer.
bool closeAfterNoAnswer(http_t* http, const QElapsedTimer& took)
{
    if (http == CUPS_HTTP_DEFAULT) return false;
    const bool noAnswer = httpError(http) == ETIMEDOUT || took.elapsed() >= own().answerMs;
    own().unanswered = noAnswer;
    own().close();
    return noAnswer;
}

// Sends the request; the answer, or nothing with `state` saying why it could not be had.
IppResponse ask(ipp_t* request, PrintQueueState& state)
{
    bool none = false;
    own().unanswered = false;
    http_t* http = connection(&none);
    if (none) {
        ippDelete(request);
        state.error = QStringLiteral("the print system cannot be reached");
        state.noAnswer = own().unanswered;
        state.noPrintSystem = !state.noAnswer;
        return nullptr;
    }
    QElapsedTimer took;
    took.start();
    IppResponse response(cupsDoRequest(http, request, "/"));
    if (response && !failed(cupsLastError())) return response;
    const ipp_status_t status = cupsLastError();
    state.error = lastError();
    state.gone = status == IPP_STATUS_ERROR_NOT_FOUND;
    state.noPrintSystem = status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    if (!response) {
        state.noAnswer = closeAfterNoAnswer(http, took);
        if (state.noAnswer) state.noPrintSystem = false;
    }
    return nullptr;
}

} // namespace

PrintQueueState AskPrintQueue(const QString& queue)
{
    PrintQueueState state;
    ipp_t* request = queueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    const IppResponse response = ask(request, state);
    if (!response) return state;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.acceptingJobs = ippGetBoolean(a, 0) != 0;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
        state.paused = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT))
        state.message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
    return state;
}

UnfinishedJobs AskUnfinishedJobs(const QString& queue)
{
    UnfinishedJobs unfinished;
    ipp_t* request = queueRequest(IPP_OP_GET_JOBS, queue);
    asJobsOwner(request);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    static const char* const wanted[] = {"job-id", "job-state", "job-uuid", "time-at-creation", "job-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, wanted);
    const IppResponse response = ask(request, unfinished.state);
    if (!response) return unfinished;
    // One group a job: its number, its state and what identifies it, in any order.
    int job = 0;
    bool stopped = false;
    IdentityParts identity;
    const auto endOfJob = [&] {
        if (job > 0) {
            unfinished.jobs << job;
            if (stopped) unfinished.stopped << job;
            unfinished.identities.insert(job, identity.text());
        }
        job = 0;
        stopped = false;
        identity = IdentityParts{};
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        const char* name = ippGetName(a);
        if (!name) {
            endOfJob();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_JOB) continue;
        if (qstrcmp(name, "job-id") == 0 && ippGetValueTag(a) == IPP_TAG_INTEGER)
            job = ippGetInteger(a, 0);
        else if (qstrcmp(name, "job-state") == 0 && ippGetValueTag(a) == IPP_TAG_ENUM)
            stopped = ippGetInteger(a, 0) == IPP_JSTATE_STOPPED;
        else
            identity.take(a);
    }
    endOfJob();
    return unfinished;
}

JobFate AskJobFate(const QString& queue, int job, const QString& identity, bool* unknown, JobSeen* seen)
{
    if (unknown) *unknown = false;
    ipp_t* request = jobRequest(job);
    static const char* const wanted[] = {"job-state", "job-printer-uri", "job-uuid", "time-at-creation", "job-name",
                                         "job-printer-up-time"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)), nullptr,
                  wanted);
    PrintQueueState state;
    const IppResponse response = ask(request, state);
    if (!response) {
        if (unknown) *unknown = state.gone;
        return state.gone ? JobFate::Dropped : JobFate::NoAnswer;
    }
    if (seen) {
        seen->identity = identityOf(response.get());
        if (ipp_attribute_t* name = ippFindAttribute(response.get(), "job-name", IPP_TAG_ZERO))
            if (ippGetValueTag(name) == IPP_TAG_NAME || ippGetValueTag(name) == IPP_TAG_NAMELANG)
                seen->name = QString::fromUtf8(ippGetString(name, 0, nullptr));
        // Its age by the print system's clock (its time now against the job's making), which
        // need not be this computer's.
        ipp_attribute_t* made = ippFindAttribute(response.get(), "time-at-creation", IPP_TAG_INTEGER);
        ipp_attribute_t* now = ippFindAttribute(response.get(), "job-printer-up-time", IPP_TAG_INTEGER);
        if (made && ippGetInteger(made, 0) > 0)
            seen->ageSecs = int(std::max<qint64>(0, (now ? ippGetInteger(now, 0) : QDateTime::currentSecsSinceEpoch()) -
                                                        ippGetInteger(made, 0)));
    }
    // A number the print system gave again, to a job of another queue, is not our job.
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-printer-uri", IPP_TAG_URI)) {
        const QString printer = QString::fromUtf8(ippGetString(a, 0, nullptr));
        if (printer.section(QLatin1Char('/'), -1).compare(QString::fromUtf8(queueName(queue)), Qt::CaseInsensitive) != 0)
            return JobFate::Dropped;
    }
    // Nor is one the print system gave again, started afresh, to a job of the same queue.
    if (!identity.isEmpty() && identityOf(response.get()) != identity) return JobFate::Dropped;
    ipp_attribute_t* a = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    if (!a) return JobFate::NoAnswer;
    switch (ippGetInteger(a, 0)) {
    case IPP_JSTATE_COMPLETED: return JobFate::Printed;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED: return JobFate::Dropped;
    default: return JobFate::MayStillPrint;
    }
}

PrintQueueList AskPrintQueues()
{
    PrintQueueList list;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"printer-name", "printer-info", "printer-is-accepting-jobs", "printer-state",
                                         "media-supported", "media-default", "media-col-database",
                                         "sides-supported", "sides-default", "print-color-mode-supported"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)), nullptr,
                  wanted);
    const IppResponse response = ask(request, list.state);
    if (!response) {
        // A print system without a single queue answers "not found".
        if (list.state.gone) list.state = PrintQueueState{};
        return list;
    }
    const auto strings = [](ipp_attribute_t* a) {
        QStringList values;
        for (int i = 0; i < ippGetCount(a); ++i) values << QString::fromUtf8(ippGetString(a, i, nullptr));
        return values;
    };
    // The sizes of paper the queue describes with their unprintable edges, in hundredths of a
    // millimetre: a paper may come several times (borderless among them).
    struct SizeEdges {
        int width = 0, length = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    QList<SizeEdges> sizes;
    // One group a queue.
    PrintQueueOffer queue;
    const auto endOfQueue = [&] {
        // Each paper offered gets the widest edges reported for its size: a job that names the
        // paper alone is printed with them, not borderless.
        for (const QString& m : std::as_const(queue.media)) {
            const pwg_media_t* pwg = pwgMediaForPWG(m.toUtf8().constData());
            if (!pwg) continue;
            std::optional<SizeEdges> widest;
            for (const SizeEdges& e : std::as_const(sizes)) {
                if (std::abs(e.width - pwg->width) > 100 || std::abs(e.length - pwg->length) > 100) continue;
                if (!widest) widest = e;
                widest->left = std::max(widest->left, e.left);
                widest->top = std::max(widest->top, e.top);
                widest->right = std::max(widest->right, e.right);
                widest->bottom = std::max(widest->bottom, e.bottom);
            }
            constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
            if (widest)
                queue.paperEdges.insert(m, QMarginsF(widest->left, widest->top, widest->right, widest->bottom) *
                                               kPointsPerHundredthMm);
        }
        if (!queue.name.isEmpty()) list.queues << queue;
        queue = PrintQueueOffer{};
        sizes.clear();
    };
    const auto integer = [](ipp_t* collection, const char* name, int* value) {
        ipp_attribute_t* a = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
        if (a) *value = ippGetInteger(a, 0);
        return a != nullptr;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        const char* name = ippGetName(a);
        if (!name) {
            endOfQueue();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER) continue;
        const QByteArray n(name);
        if (n == "printer-name")
            queue.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (n == "printer-info")
            queue.info = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
        else if (n == "printer-is-accepting-jobs")
            queue.acceptingJobs = ippGetBoolean(a, 0) != 0;
        else if (n == "printer-state")
            queue.paused = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        else if (n == "media-supported")
            queue.media = strings(a);
        else if (n == "media-default")
            queue.mediaDefault = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (n == "media-col-database") {
            for (int i = 0; i < ippGetCount(a); ++i) {
                ipp_t* col = ippGetCollection(a, i);
                ipp_attribute_t* size = col ? ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
                ipp_t* dimensions = size ? ippGetCollection(size, 0) : nullptr;
                SizeEdges e;
                // A range of sizes (custom paper) names no one paper.
                if (dimensions && integer(dimensions, "x-dimension", &e.width) &&
                    integer(dimensions, "y-dimension", &e.length) && integer(col, "media-left-margin", &e.left) &&
                    integer(col, "media-top-margin", &e.top) && integer(col, "media-right-margin", &e.right) &&
                    integer(col, "media-bottom-margin", &e.bottom))
                    sizes << e;
            }
        }
        else if (n == "sides-supported")
            queue.sides = strings(a);
        else if (n == "sides-default")
            queue.sidesDefault = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (n == "print-color-mode-supported")
            queue.colour = strings(a).contains(QStringLiteral("color"));
    }
    endOfQueue();
    // The default as the user set it (lpoptions, the environment), else the print system's.
    bool none = false;
    http_t* http = connection(&none);
    if (!none) {
        QElapsedTimer took;
        took.start();
        if (const char* name = cupsGetDefault2(http))
            list.defaultQueue = QString::fromUtf8(name);
        else if (closeAfterNoAnswer(http, took))
            list.state.noAnswer = true;
    }
    return list;
}

QPageSize PaperOfMedia(const QString& media)
{
    const pwg_media_t* pwg = pwgMediaForPWG(media.toUtf8().constData());
    if (!pwg || pwg->width <= 0 || pwg->length <= 0) return QPageSize();
    // Hundredths of a millimetre; a size close to a standard one is taken as that one.
    return QPageSize(QSizeF(pwg->width / 100.0, pwg->length / 100.0), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
}

namespace {

// A request to the print system as a whole, as the user the program runs as.
ipp_t* serverRequest(ipp_op_t operation)
{
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

} // namespace

namespace {

// The print server each watch was started on: a watch is asked about and ended only there (a
// number means nothing to another server).
// (Watches are started and read from more than one thread: the lookout's and the tests'.)
QMutex watchLock;

QHash<int, QByteArray>& watchServers()
{
    static QHash<int, QByteArray> servers;
    return servers;
}

bool onItsServer(int watch)
{
    const QMutexLocker locked(&watchLock);
    const auto at = watchServers().constFind(watch);
    return at != watchServers().constEnd() && at.value() == cupsServer();
}

} // namespace

int WatchFinishedJobs()
{
    ipp_t* request = serverRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr, "job-completed");
    ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", 86400);
    PrintQueueState state;
    const IppResponse response = ask(request, state);
    if (!response) return 0;
    ipp_attribute_t* a = ippFindAttribute(response.get(), "notify-subscription-id", IPP_TAG_INTEGER);
    const int watch = a ? ippGetInteger(a, 0) : 0;
    if (watch > 0) {
        const QMutexLocker locked(&watchLock);
        watchServers().insert(watch, cupsServer());
    }
    return watch;
}

QList<FinishedJob> FinishedJobsSince(int watch, int& next, bool* gone)
{
    if (gone) *gone = false;
    QList<FinishedJob> finished;
    if (!onItsServer(watch)) {
        if (gone) *gone = true;
        return finished;
    }
    ipp_t* request = serverRequest(IPP_OP_GET_NOTIFICATIONS);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", watch);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", next);
    PrintQueueState state;
    const IppResponse response = ask(request, state);
    if (!response) {
        if (gone) *gone = state.gone;
        return finished;
    }
    // One group a report (the groups of a kind are parted by separators): its number, its job
    // and the job's state.
    FinishedJob job;
    int sequence = 0;
    const auto endOfReport = [&] {
        if (sequence >= next) {
            next = sequence + 1;
            if (job.job > 0) finished << job;
        }
        job = FinishedJob{};
        sequence = 0;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        const char* name = ippGetName(a);
        if (!name) {  // a separator between groups
            endOfReport();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_EVENT_NOTIFICATION) continue;
        if (qstrcmp(name, "notify-sequence-number") == 0) {
            sequence = ippGetInteger(a, 0);
        } else if (qstrcmp(name, "notify-job-id") == 0) {
            job.job = ippGetInteger(a, 0);
        } else if (qstrcmp(name, "job-state") == 0) {
            job.printed = ippGetInteger(a, 0) == IPP_JSTATE_COMPLETED;
        }
    }
    endOfReport();
    return finished;
}

void EndWatch(int watch)
{
    if (watch <= 0 || !onItsServer(watch)) return;
    {
        const QMutexLocker locked(&watchLock);
        watchServers().remove(watch);
    }
    ipp_t* request = serverRequest(IPP_OP_CANCEL_SUBSCRIPTION);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", watch);
    PrintQueueState state;
    ask(request, state);
}

int SubmitPdfJob(const QString& queue, const QString& title, const QByteArray& pdf,
                 const QList<std::pair<QByteArray, QByteArray>>& options, QString* error, bool* tooMany)
{
    if (tooMany) *tooMany = false;
    own().unanswered = false;
    bool none = false;
    http_t* http = connection(&none);
    if (none) {
        if (error) *error = QStringLiteral("the print system cannot be reached");
        return 0;
    }
    QElapsedTimer took;
    took.start();
    const QByteArray name = queueName(queue);
    const QByteArray jobTitle = title.toUtf8();
    cups_option_t* opts = nullptr;
    int count = 0;
    for (const auto& [key, value] : options) count = cupsAddOption(key.constData(), value.constData(), count, &opts);
    const int job = cupsCreateJob(http, name.constData(), jobTitle.constData(), count, opts);
    cupsFreeOptions(count, opts);
    const auto refuse = [&] {
        if (error) *error = lastError();
        // The scheduler's limits on the jobs it keeps (all, a queue's, a user's) are refused as
        // not possible now; some print systems answer with a status of its own for it.
        const ipp_status_t status = cupsLastError();
        if (tooMany)
            *tooMany = status == IPP_STATUS_ERROR_NOT_POSSIBLE || status == IPP_STATUS_ERROR_TOO_MANY_JOBS;
        return 0;
    };
    if (job <= 0) {
        const int result = refuse();
        if (cupsLastError() >= IPP_STATUS_ERROR_INTERNAL || httpError(http) != 0) closeAfterNoAnswer(http, took);
        return result;
    }
    // The document goes in one piece; the job counts as accepted only once the print system
    // has said so for the whole of it.
    bool whole = cupsStartDocument(http, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_PDF, 1) ==
                 HTTP_STATUS_CONTINUE;
    whole = whole && cupsWriteRequestData(http, pdf.constData(), size_t(pdf.size())) == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(http, name.constData());
    if (!whole || failed(finished)) {
        const int result = refuse();
        if (!whole || httpError(http) != 0) {
            // Cut off: the connection is not used again, and the cancel goes on a new one.
            if (closeAfterNoAnswer(http, took)) return result;  // the print system does not answer
            bool again = false;
            http = connection(&again);
            if (again) return result;
        }
        // A job left half-sent would wait in the queue for a document that never comes.
        cupsCancelJob2(http, name.constData(), job, 0);
        return result;
    }
    return job;
}

namespace {

QString askJobIdentity(int job)
{
    ipp_t* request = jobRequest(job);
    static const char* const wanted[] = {"job-uuid", "time-at-creation", "job-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    PrintQueueState state;
    const IppResponse response = ask(request, state);
    return response ? identityOf(response.get()) : QString();
}

} // namespace

QString MarkedJobName(const QString& title)
{
    return title + QStringLiteral(" #") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

qint64 PrintClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString JobIdentity(const QString& uuid, int createdAt, const QString& name)
{
    // Kept on one line of a text file, a field among others.
    const auto oneField = [](QString text) {
        for (QChar& ch : text)
            if (ch.unicode() < 0x20) ch = QLatin1Char(' ');
        return text.trimmed();
    };
    if (!uuid.trimmed().isEmpty()) return oneField(uuid);
    if (createdAt <= 0) return QString();
    return QStringLiteral("created %1 %2").arg(createdAt).arg(oneField(name));
}

QueueJobAnswer SendToPrintQueue(const QueueJob& job)
{
    QueueJobAnswer answer;
    answer.queue = job.queue;
    answer.askedAtMs = PrintClockMs();
    const auto silent = [&] {
        answer.noAnswer = true;
        answer.error = SilentQueueText(answer.queue);
        return answer;
    };
    if (answer.queue.isEmpty()) {
        // The system's default queue, asked now: nothing is asked before the job is sent.
        own().unanswered = false;
        bool none = false;
        http_t* http = connection(&none);
        QElapsedTimer took;
        took.start();
        const char* name = none ? nullptr : cupsGetDefault2(http);
        if (!name) {
            if (none ? LastPrintRequestUnanswered() : closeAfterNoAnswer(http, took)) return silent();
            answer.error = NoDefaultPrinterText();
            answer.gone = true;
            return answer;
        }
        answer.queue = QString::fromUtf8(name);
    }
    const QString& queue = answer.queue;
    const PrintQueueState before = AskPrintQueue(queue);
    if (before.noAnswer) return silent();
    if (before.error.isEmpty() && !before.acceptingJobs) {
        answer.error = NotAcceptingJobsText(queue, before);
        return answer;
    }
    QString why;
    bool tooMany = false;
    answer.name = MarkedJobName(job.title);
    answer.job = SubmitPdfJob(queue, answer.name, job.pdf, job.options, &why, &tooMany);
    answer.takenAtMs = PrintClockMs();
    if (answer.job == 0) {
        if (LastPrintRequestUnanswered()) return silent();
        // The print system's own reason for a queue that went meanwhile is a bare system error
        // ("No such file or directory"): the queue's state says what happened.
        const PrintQueueState now = AskPrintQueue(queue);
        if (now.noAnswer) return silent();
        if (const QString unreachable = UnreachableQueueText(queue, now); !unreachable.isEmpty()) {
            answer.error = unreachable;
            answer.gone = true;
        } else if (now.error.isEmpty() && !now.acceptingJobs) {
            answer.error = NotAcceptingJobsText(queue, now);
        } else if (now.error.isEmpty() && now.paused) {
            answer.error = PausedQueueFullText(queue, why);  // it holds no more until resumed
        } else if (tooMany && now.error.isEmpty() && !AskUnfinishedJobs(queue).jobs.isEmpty()) {
            answer.error = RefusedJobText(queue, why);  // it takes jobs again as it prints those it holds
            answer.full = true;
        } else {
            if (LastPrintRequestUnanswered()) return silent();
            answer.error = RefusedJobText(queue, why);
        }
        return answer;
    }
    // Taken: what shows it is this job later, whatever the print system numbers anew, and whether
    // a paused queue holds it. (No answer to these questions leaves the job taken: its identity
    // is asked again as it is followed. A print system that has just left one unanswered is not
    // asked the next for another whole wait.)
    answer.identity = askJobIdentity(answer.job);
    if (LastPrintRequestUnanswered()) return answer;
    const PrintQueueState after = AskPrintQueue(queue);
    if (after.error.isEmpty() && after.paused) answer.note = PausedQueueText(queue);
    return answer;
}

void UsePrintServer(const QString& server)
{
    cupsSetServer(server.isEmpty() ? nullptr : server.toUtf8().constData());
}

QString CurrentPrintServer()
{
    const QString server = QString::fromUtf8(cupsServer());
    // A local socket is its path; a host needs its port, which cupsServer() leaves out.
    if (server.startsWith(QLatin1Char('/'))) return server;
    return server + QLatin1Char(':') + QString::number(ippPort());
}

bool LastPrintRequestUnanswered()
{
    return own().unanswered;
}

void LimitPrintAnswers(int answerMs)
{
    own().close();
    own().answerMs = answerMs;
}

std::shared_ptr<PrintRequestsStop> ThisThreadsPrintRequests()
{
    return own().stop;
}

void StopPrintRequests(const std::shared_ptr<PrintRequestsStop>& requests)
{
    if (!requests) return;
    const QMutexLocker locked(&requests->lock);
    requests->stopped = true;
    // Wakes a request waiting for its answer: it fails as a connection lost.
    if (requests->http) ::shutdown(httpGetFd(requests->http), SHUT_RDWR);
}

namespace {

// A reason as a sentence of its own: it ends with a full stop.
QString asSentence(QString text)
{
    text = text.trimmed();
    if (text.isEmpty()) text = QStringLiteral("no reason was given");
    if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!')) && !text.endsWith(QLatin1Char('?')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

QString NotAcceptingJobsText(const QString& queue, const PrintQueueState& state)
{
    return QStringLiteral("The printer %1 is not accepting jobs: %2").arg(queue, asSentence(state.message));
}

QString RefusedJobText(const QString& queue, const QString& reason)
{
    return QStringLiteral("The printer %1 refused the job: %2").arg(queue, asSentence(reason));
}

QString PausedQueueFullText(const QString& queue, const QString& reason)
{
    return QStringLiteral("The printer %1 is paused and refused the job: %2 A paused printer holds only so many jobs: "
                          "resume it, and once its pages have come out, print again what was not printed.")
        .arg(queue, asSentence(reason));
}

QString PausedQueueText(const QString& queue)
{
    return QStringLiteral("The printer %1 is paused: the pages wait in its queue until it is resumed.").arg(queue);
}

QString FullQueueWaitText(const QString& queue)
{
    // One line of the station, below the scores.
    return QStringLiteral("The printer %1 is full: waiting until it has printed some. Escape stops.").arg(queue);
}

QString GoneQueueText(const QString& queue)
{
    return QStringLiteral("The printer \"%1\" is no longer available.").arg(queue);
}

QString NoPrintSystemText(const QString& queue)
{
    return QStringLiteral("The printer \"%1\" cannot be reached: the computer's print system is not running.").arg(queue);
}

QString SilentPrintSystemText()
{
    return QStringLiteral("The print system does not answer: whether the receipts sent to it printed is asked again.");
}

QString SilentQueueText(const QString& queue)
{
    const QString printer =
        queue.isEmpty() ? QStringLiteral("The default printer") : QStringLiteral("The printer \"%1\"").arg(queue);
    return printer + QStringLiteral(" could not be given the job: the print system does not answer.");
}

QString WaitingForPrintJobsText(int limitMs)
{
    return QStringLiteral("Waiting for the print system to take the print jobs being sent (at most %1 seconds).")
        .arg((limitMs + 999) / 1000);
}

QString UnansweredPrintJobsText()
{
    return QStringLiteral("The print system did not say whether it took the print jobs still being sent: receipts "
                          "among them count as not printed, and Print All Missing Receipts prints them.");
}

QString NoDefaultPrinterText()
{
    return QStringLiteral("No printer has been chosen, and this computer has no default printer.");
}

QString UnreachableQueueText(const QString& queue, const PrintQueueState& state)
{
    if (state.gone) return GoneQueueText(queue);
    if (state.noPrintSystem) return NoPrintSystemText(queue);
    return QString();
}
