// Fuzz target: the two older import formats, over any file.
//
// The first four bytes describe the judge room the students are placed in (its begin, its
// minutes per audition and number of slots, a break); the rest is read both as a student data
// file and as a school code file.
//
// Beyond not crashing, it checks what the import relies on:
//   - a line splits into one field more than it has ";", none holding a ";" or longer than
//     the line; a shortened time is no longer than its field and made of its start and its end;
//   - a clock time is a minute of the day or nothing, and agrees with the schedule's own
//     reading of every time that reading accepts;
//   - a slot is one of the room's slots or none: never an audition or more before the room
//     opens, and without breaks the slot whose audition the time falls in;
//   - the school texts are one per record of three lines, each the code, "-" and the name.
//
// The same function runs over its seeds (tests/data/legacy_import) in the ordinary test build.

#include "FuzzCheck.h"
#include "formats/LegacyImport.h"
#include "platform/core/Text.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kBegins[] = {"8:00a", "12:00p", "11:30p", "9:00 AM", "0:00", "x", "99999999:00", "7:5a"};
constexpr int kSlotCounts[] = {1, 60, 501, 2000};

// The shortened text is a start of the field followed by an end of it.
bool madeOfStartAndEnd(const QString& shortened, const QString& field)
{
    if (shortened.size() > field.size()) return false;
    for (qsizetype p = 0; p <= shortened.size(); ++p)
        if (field.startsWith(shortened.left(p)) && field.endsWith(shortened.mid(p))) return true;
    return false;
}

void checkTime(const QString& time, const QString& begin, int per, const QList<ScheduleBreak>& breaks, int slotCount)
{
    const std::optional<int> minutes = LegacyClockMinutes(time);
    if (minutes) check(*minutes >= 0 && *minutes < 24 * 60);
    if (const std::optional<int> schedule = ParseScheduleTime(time)) check(minutes == schedule);

    const std::optional<int> slot = LegacySlot(time, begin, per, breaks, slotCount);
    if (!slot) return;
    check(*slot >= 0 && *slot < slotCount);
    const std::optional<int> opens = LegacyClockMinutes(begin);
    check(minutes && opens && per >= 1);
    // Less than an audition before the room opens at the earliest (that fraction is dropped),
    // and without breaks within the slot's own audition.
    const qint64 after = qint64(*minutes) - *opens;
    check(after > -per);
    if (breaks.isEmpty()) check(after < qint64(*slot + 1) * per && (*slot == 0 || after >= qint64(*slot) * per));
    // Breaks only take slots away.
    if (const std::optional<int> unbroken = LegacySlot(time, begin, per, {}, slotCount)) check(*slot <= *unbroken);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const QString begin = QString::fromLatin1(kBegins[data[0] % std::size(kBegins)]);
    const int slotCount = kSlotCounts[(data[0] / 8) % std::size(kSlotCounts)];
    const int per = data[1] % 31;  // 0: a room without minutes per audition
    QList<ScheduleBreak> breaks;
    if (data[2] != 0) breaks.append({qint64(data[2]) * 8, qint64(data[3] % 120)});
    const QStringList lines = SplitLines(DecodeText(QByteArray(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4))));

    for (const QString& line : lines) {
        const QStringList fields = LegacyStudentFields(line);
        check(fields.size() == line.count(u';') + 1);
        for (const QString& f : fields) check(!f.contains(u';') && f.size() <= line.size());
        if (fields.size() < kLegacyStudentFields) continue;
        const QString time = ShortenClockTime(fields.at(15));
        check(madeOfStartAndEnd(time, fields.at(15)));
        checkTime(time, begin, per, breaks, slotCount);
        // The field itself, as a time a roster cell may hold.
        checkTime(fields.at(15), begin, per, breaks, slotCount);
    }

    const QStringList schools = SchoolCodeTexts(lines);
    check(schools.size() == std::max<qsizetype>(1, (lines.size() + 2) / 3));
    for (qsizetype k = 0; k < schools.size(); ++k)
        check(schools[k] == lines.value(3 * k) + u'-' + lines.value(3 * k + 1));
    return 0;
}
