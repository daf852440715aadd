/*
 * Turns lines of two older registration formats into text values and maps clock times to slot
 * numbers. The parsing helpers keep no shared state. For slots, both clock texts become minutes
 * since midnight, whole audition lengths are counted between them, breaks are taken off, and the
 * result is checked against the room's slots.
 */
#include "formats/LegacyImport.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <cmath>

QString QuoteRemoval(const QString& field)
{
    QString s = field;
    if (s.startsWith(QLatin1Char('"'))) s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"'))) s.chop(1);
    return s;
}

QStringList SchoolCodeTexts(const QStringList& lines)
{
    QStringList out;
    qsizetype k = 0;
    do {
        // value() gives an empty string past the end, so a short last record needs no bounds
        // check.
        out << lines.value(k) + QLatin1Char('-') + lines.value(k + 1);
        k += 3;
    } while (k < lines.size());
    return out;
}

QStringList LegacyStudentFields(const QString& line)
{
    // Splitting comes before quote removal, so a ";" inside quotes still separates fields.
    QStringList fields = line.split(QLatin1Char(';'));
    for (QString& f : fields) f = QuoteRemoval(f);
    return fields;
}

QString ShortenClockTime(const QString& time)
{
    if (time.size() < 8) return time;
    // Ten characters mean a one-digit hour, so the part kept is one shorter.
    if (time.size() == 10) return time.left(4) + time.right(3);
    return time.left(5) + time.right(3);
}

std::optional<int> LegacyClockMinutes(const QString& time)
{
    // Read as whole numbers clamped to the int range, and checked before any arithmetic.
    int hour = IntVal(time);
    // Seconds must already be gone: "9:15:00 AM" would take its minute from the last "00".
    const qsizetype colon = time.lastIndexOf(QLatin1Char(':'));
    const int minute = colon >= 0 ? IntVal(time.mid(colon + 1)) : 0;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    if (time.contains(QLatin1Char('p'), Qt::CaseInsensitive) && hour < 12) hour += 12;
    return hour * 60 + minute;
}

int LegacySlotPosition(int given, int start, int per, const QList<ScheduleBreak>& breaks)
{
    if (per < 1) return -1;
    double position = std::trunc((double(given) - double(start)) / per);
    // With 10-minute auditions, position 9 and a 15-minute break give 9 - 1.5 = 7.5, hence 7.
    for (const ScheduleBreak& b : breaks)
        if (given >= b.begin) position = std::trunc(position - double(b.minutes) / per);
    // The clamp keeps the conversion to int in range however long the breaks are.
    return int(std::clamp(position, -1e9, 1e9));
}

std::optional<int> LegacySlot(const QString& time, const QString& begin, int per, const QList<ScheduleBreak>& breaks,
                              int slotCount)
{
    const std::optional<int> given = LegacyClockMinutes(time);
    const std::optional<int> start = LegacyClockMinutes(begin);
    if (!given || !start || per < 1) return std::nullopt;
    const int position = LegacySlotPosition(*given, *start, per, breaks);
    if (position < 0 || position >= slotCount) return std::nullopt;
    return position;
}
