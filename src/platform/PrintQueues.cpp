#include "platform/PrintQueues.h"

#include <cups/cups.h>

#include <memory>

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

// Sends the request; the answer, or nothing with `state` saying why it could not be had.
IppResponse ask(ipp_t* request, PrintQueueState& state)
{
    IppResponse response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (response && !failed(cupsLastError())) return response;
    const ipp_status_t status = cupsLastError();
    state.error = lastError();
    state.gone = status == IPP_STATUS_ERROR_NOT_FOUND;
    state.noPrintSystem = status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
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
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-id");
    const IppResponse response = ask(request, unfinished.state);
    if (!response) return unfinished;
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        const char* name = ippGetName(a);
        if (name && qstrcmp(name, "job-id") == 0 && ippGetValueTag(a) == IPP_TAG_INTEGER)
            unfinished.jobs << ippGetInteger(a, 0);
    }
    return unfinished;
}

bool AskJobCompleted(int job)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    PrintQueueState state;
    const IppResponse response = ask(request, state);
    if (!response) return false;
    ipp_attribute_t* a = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    return a && ippGetInteger(a, 0) == IPP_JSTATE_COMPLETED;
}

int SubmitPdfJob(const QString& queue, const QString& title, const QByteArray& pdf,
                 const QList<std::pair<QByteArray, QByteArray>>& options, QString* error)
{
    const QByteArray name = queueName(queue);
    const QByteArray jobTitle = title.toUtf8();
    cups_option_t* opts = nullptr;
    int count = 0;
    for (const auto& [key, value] : options) count = cupsAddOption(key.constData(), value.constData(), count, &opts);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), count, opts);
    cupsFreeOptions(count, opts);
    const auto refuse = [&] {
        if (error) *error = lastError();
        return 0;
    };
    if (job <= 0) return refuse();
    // The document goes in one piece; the job counts as accepted only once the print system
    // has said so for the whole of it.
    bool whole = cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_PDF, 1) ==
                 HTTP_STATUS_CONTINUE;
    whole = whole && cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!whole || failed(finished)) {
        const int result = refuse();
        // A job left half-sent would wait in the queue for a document that never comes.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return result;
    }
    return job;
}

void UsePrintServer(const QString& server)
{
    cupsSetServer(server.isEmpty() ? nullptr : server.toUtf8().constData());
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

QString GoneQueueText(const QString& queue)
{
    return QStringLiteral("The printer \"%1\" is no longer available.").arg(queue);
}

QString NoPrintSystemText(const QString& queue)
{
    return QStringLiteral("The printer \"%1\" cannot be reached: the computer's print system is not running.").arg(queue);
}

QString UnreachableQueueText(const QString& queue, const PrintQueueState& state)
{
    if (state.gone) return GoneQueueText(queue);
    if (state.noPrintSystem) return NoPrintSystemText(queue);
    return QString();
}
