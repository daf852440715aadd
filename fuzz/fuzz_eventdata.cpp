// The event data file's reader: any bytes, in every read mode, must give a read, a refusal as
// newer, or a refusal as damaged with its reason and nothing of the file; a file that reads is
// written back to bytes that read again to the same bytes; a partial read of a file that reads
// whole reads as well and stops no later; the merge's reading of judged cards gives whole
// cards of the asked column count or nothing with a reason.

#include "FuzzCheck.h"
#include "formats/EventData.h"

#include <cstdint>

namespace {

constexpr EventReadMode kModes[] = {EventReadMode::Full, EventReadMode::SetUp, EventReadMode::SetUpAndDirectors,
                                    EventReadMode::AllExceptScores};

EventRead readIn(const QByteArray& bytes, EventReadMode mode)
{
    EventReadOptions options;
    options.mode = mode;
    options.fileName = QStringLiteral("Fuzz.tvd");
    const EventRead r = ReadEventData(bytes, options);
    if (r.status == EventRead::Status::Damaged) {
        // The reason quotes the file: what it shows of it is shown plainly.
        check(!r.error.isEmpty() && shownPlainly(r.error));
        check(r.event == EventData{});
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const EventRead full = readIn(bytes, EventReadMode::Full);
    for (EventReadMode mode : kModes) {
        const EventRead part = readIn(bytes, mode);
        check(part.status == full.status || (full.status == EventRead::Status::Damaged &&
                                             part.status == EventRead::Status::Read));
        if (full.ok()) check(part.through <= full.through);
    }
    if (full.ok()) {
        const QByteArray written = WriteEventData(full.event);
        const EventRead again = readIn(written, EventReadMode::Full);
        check(again.ok());
        check(WriteEventData(again.event) == written);
    }
    // The merge asks for the column count of the event it merges into.
    const int columns = size > 0 ? 1 + data[0] % 70 : 63;
    // It refuses a file of another event; the file's own event name lets its cards through.
    const DataList& groups = full.event.Setup.Groups;
    const QString event = groups.rows.empty() || groups.rows[0].size() < 2 ? QString() : groups.rows[0][1].text;
    const JudgedCards cards = ReadJudgedCards(bytes, columns, QStringLiteral("Fuzz.tvd"), event);
    if (!cards.ok()) check(cards.rows.empty());
    for (const DataRow& row : cards.rows) check(int(row.size()) == columns);
    return 0;
}
