// The two older imports: school codes into the director list, and semicolon-separated student
// lines into the roster with their slots taken over from their clock times. Both read a file
// chosen by the organiser; a student line that cannot be placed (too few fields, a category,
// room or schedule the event lacks, a slot outside the room's table) is left out and named in
// one message at the end, never read out of range.

#include "app/App.h"

#include "formats/CategoryReference.h"
#include "formats/LegacyImport.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/StatisticsWindow.h"
#include "setup/SetupWindow.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

constexpr qint64 kLegacyFileMaxBytes = 16 * 1024 * 1024;
constexpr int kLastSlot = 500;

// The lines of a chosen file; nothing, after saying why, when it cannot be read.
std::optional<QStringList> readLines(const QString& path)
{
    const FileRead read = ReadBoundedFile(path, kLegacyFileMaxBytes);
    if (!read.ok()) {
        MsgBox(QStringLiteral("The file \"%1\" cannot be opened: %2. Nothing was imported.")
                   .arg(ShownText(QFileInfo(path).fileName()), read.reason),
               MsgIcon::Caution);
        return std::nullopt;
    }
    return SplitLines(DecodeText(read.bytes));
}

struct SlotPlace {
    int room = 0;      // judge-room index, from 0
    int position = 0;  // slot position
};

// Where the clock time puts a student of the category reference: his room (from the
// category's JDG#) and his slot in it. Empty, with the reason, when the event cannot place him.
std::optional<SlotPlace> placeOf(const QString& category, const QString& time, QString* reason)
{
    SetupWindow& setup = Setup();
    const int row = IntVal(category);
    if (category == QLatin1String("Failed") || row < 0 || row >= setup.Category.rowCount()) {
        *reason = QStringLiteral("its category number names no category");
        return std::nullopt;
    }
    const qint64 jdg = IntVal(setup.Category.cell(row, CategoryCol::JudgeRoom));
    const ListBox& schedule = setup.Schedule;
    const auto& taken = Students().time;
    if (jdg < 1 || jdg > schedule.rowCount() || size_t(jdg) > taken.size()) {
        *reason = QStringLiteral("its category has no judge room with a schedule");
        return std::nullopt;
    }
    const int room = int(jdg - 1);
    const int per = IntVal(schedule.cell(room, ScheduleCol::Minutes));
    if (per < 1) {
        *reason = QStringLiteral("its judge room has no minutes per audition");
        return std::nullopt;
    }
    QList<ScheduleBreak> breaks;
    for (int c = ScheduleCol::FirstBreakBegin; c <= ScheduleCol::LastBreakBegin; c += 2) {
        const QString begin = schedule.cell(room, c);
        if (begin.isEmpty()) continue;
        const auto hm = StudentsWindow::HourMinute(begin);
        breaks.append({qint64(hm[0]) * 60 + hm[1], IntVal(schedule.cell(room, c + 1))});
    }
    // A time that is no time of the day has no slot, like one outside the room's day.
    const int slotCount = int(std::min<size_t>(kLastSlot + 1, taken[size_t(room)].size()));
    const auto position = LegacySlot(time, schedule.cell(room, ScheduleCol::Begin), per, breaks, slotCount);
    if (!position) {
        *reason = QStringLiteral("its time is outside its judge room's slots");
        return std::nullopt;
    }
    return SlotPlace{room, *position};
}

void raiseCount(ListModel& list, int row, int column)
{
    if (row < 0 || row >= list.rowCount()) return;
    list.setCell(row, column, QString::number(qint64(IntVal(list.cell(row, column))) + 1));
}

} // namespace

QString TessivarApp::quoteRemoval(const QString& text) const { return QuoteRemoval(text); }

QString TessivarApp::FindSchool(const QString& code) const
{
    const ListBox& directors = Director().DirectorList;
    for (int r = 0; r < directors.rowCount(); ++r) {
        const QString school = directors.cell(r, 2);
        if (CiEquals(school.left(3), code)) return school;
    }
    return QString();
}

QString TessivarApp::FindCategory(const QString& code) const
{
    const int n = IntVal(code);
    if (n <= 2) return QStringLiteral("Failed");
    return FormatNumber(n - 3, QStringLiteral("00")) + QLatin1Char('-') + Setup().Category.cell(n - 3, CategoryCol::Name);
}

void TessivarApp::TimeToCode(const QString& time)
{
    ListBox& roster = Students().StudentList;
    const int row = roster.lastIndex();
    if (row < 0) return;
    QString reason;
    const auto place = placeOf(roster.cell(row, StudentCol::Category), time, &reason);
    if (!place) return;
    roster.setCell(row, StudentCol::PLc, FormatNumber(place->position, QStringLiteral("000")));
    Students().time[size_t(place->room)][size_t(place->position)] = true;
    roster.setCell(row, StudentCol::Jdg, FormatNumber(place->room + 1, QStringLiteral("00")));
}

bool TessivarApp::_FileImportSchoolCodes_Action()
{
    const QString path = Dialogs().openFile(QStringLiteral("Open the school code file"), QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty()) return true;
    const auto lines = readLines(path);
    if (!lines) return true;
    ListBox& directors = Director().DirectorList;
    QList<QStringList> rows;
    for (const QString& school : SchoolCodeTexts(*lines)) rows.append({QString(), QString(), school});
    directors.addRows(rows);
    return true;
}

bool TessivarApp::_FileImportStudentData_Action()
{
    // It replaces the event, which a run reads to its end.
    if (RefusedWhileEventHeld(QStringLiteral("Import Student Data"))) return true;
    // The save question is about the event open now, which the import replaces, but only once
    // its file has been read.
    const bool replaces = holdsAnEvent();
    if (!WouldYouLikeToSave()) return true;
    const QString path = Dialogs().openFile(QStringLiteral("Open the student data file"), QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty()) return true;
    const auto lines = readLines(path);
    if (!lines) return true;
    if (replaces) CloseOpenAllWindows();

    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    SetupWindow& setup = Setup();
    ListBox& stats = Statistics().StatsList;
    QStringList skipped;
    for (qsizetype k = 0; k < lines->size(); ++k) {
        const QStringList f = LegacyStudentFields(lines->at(k));
        QString reason;
        if (f.size() < kLegacyStudentFields) reason = QStringLiteral("it has fewer than %1 fields").arg(kLegacyStudentFields);
        const QString category = reason.isEmpty() ? FindCategory(f.at(8)) : QString();
        const QString time = reason.isEmpty() ? ShortenClockTime(f.at(15)) : QString();
        const auto place = reason.isEmpty() ? placeOf(category, time, &reason) : std::nullopt;
        if (!place) {
            skipped << QStringLiteral("line %1: %2").arg(k + 1).arg(reason);
            continue;
        }

        roster.addRow({f.at(0)});
        const int row = roster.lastIndex();
        students.IDCount = std::max(students.IDCount, IntVal(f.at(0)));
        roster.setCell(row, StudentCol::FirstName, f.at(2));
        roster.setCell(row, StudentCol::LastName, f.at(1));
        roster.setCell(row, StudentCol::Category, category);
        roster.setCell(row, StudentCol::School, FindSchool(f.at(4)));
        roster.setCell(row, StudentCol::Gd, f.at(6));
        roster.setCell(row, StudentCol::EL, f.at(17));
        if (CiEquals(f.at(16), QStringLiteral("Y"))) roster.setCell(row, StudentCol::ID, f.at(0) + QLatin1Char('*'));
        roster.setCell(row, StudentCol::Time, time);
        TimeToCode(time);

        const int categoryRow = IntVal(category);
        raiseCount(setup.Category, categoryRow, CategoryCol::Registered);
        raiseCount(setup.Schedule, place->room, ScheduleCol::Count);
        const QString name = CategoryNameOf(category);
        for (int s = 0; s + 1 < stats.rowCount(); ++s)
            if (CiEquals(stats.cell(s, StatsCol::Category), name)) {
                raiseCount(stats, s, StatsCol::Registered);
                break;
            }
        raiseCount(stats, stats.lastIndex(), StatsCol::Registered);
    }
    Judge().RunBackupThread();
    if (!skipped.isEmpty())
        MsgBox(QStringLiteral("These lines of the student data file were not imported:") + kEol + skipped.join(kEol));
    return true;
}
