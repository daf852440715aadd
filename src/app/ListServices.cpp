// Services that every window uses on its lists: column fitting, showing cell tags,
// searching, trailing-row cleaning and the tab-delimited export.

#include "app/App.h"

#include "platform/Dialogs.h"
#include "platform/ListBox.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "printing/PrintLayout.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/StudentIds.h"
#include "scoring/JudgedWindow.h"
#include "scoring/StatisticsWindow.h"
#include "setup/SetupWindow.h"

#include <QFontMetrics>
#include <QHash>
#include <QStringConverter>

void TessivarApp::columnize(ListModel& list)
{
    // Each column as wide as its widest shown text or heading, at most 400, plus 10. What
    // the list shows is what must fit: the tags while they are shown.
    std::vector<int> widths = list.widestTextWidths();
    for (int& w : widths) w = std::min(w, 400) + 10;
    list.setColumnWidths(ListModel::formatColumnWidths(widths));
}

void TessivarApp::columnizeWithin(ListBox& list)
{
    columnize(list);
    const int room = list.availableWidth();
    if (room <= 0) return;
    const int n = list.columnCount();
    std::vector<int> widths(static_cast<size_t>(n)), least(static_cast<size_t>(n));
    const QFontMetrics metrics(list.qfont());
    // A cut column keeps its heading and a few letters, so that a cut name can be told apart.
    const int readable = metrics.horizontalAdvance(QStringLiteral("Mmmmm") + QChar(0x2026));
    for (int c = 0; c < n; ++c) {
        widths[size_t(c)] = list.columnWidth(c);
        least[size_t(c)] = std::max(metrics.horizontalAdvance(list.heading(c)), readable) + 10;
    }
    // The same narrowing as the printouts' columns: the widest columns to one common width.
    list.setColumnWidths(ListModel::formatColumnWidths(FitColumnWidths(widths, least, room)));
}

void TessivarApp::ShowHideCellTags(ListModel& list)
{
    // Showing the tags is a mode of the view: the cells and tags themselves stay where they
    // are, so a save or a backup made meanwhile writes the real data.
    list.setShowTags(!list.showTags());
    columnize(list);
}

QString TessivarApp::Search(const QString& start, const QString& find, ListModel& list)
{
    const int s = IntVal(start);
    const int last = list.rowCount() - 1;
    const int m = list.columnCount();
    if (s > last || s < 0) return {};
    int c = s;
    while (true) {
        for (int col = 0; col < m; ++col) {
            if (CiContains(list.cell(c, col), find)) {
                list.setListIndex(c);
                return c == last ? QStringLiteral("0") : QString::number(c + 1);
            }
        }
        if (c == last) {
            if (start.isEmpty()) return {};
            c = 0;
        } else {
            ++c;
        }
        if (c == s) return {};
    }
}

void TessivarApp::RemoveEmptyRows()
{
    DeletedRowCount = 0;
    DeleteEmptyRows(Students().StudentList, StudentCol::ID);
    DeleteEmptyRows(Results().rList, ResultsCol::ID);
    DeleteEmptyRows(Setup().Groups, GroupsCol::Label);
    DeleteEmptyRows(Setup().Category, CategoryCol::Name);
    DeleteEmptyRows(Setup().SingleCategory, RoomListCol::Category);
    DeleteEmptyRows(Setup().MultipleCategory, RoomListCol::Category);
    DeleteEmptyRows(Setup().Schedule, ScheduleCol::Categories);
    DeleteEmptyRows(Setup().ScoreLines, ScoreLinesCol::Letter);
    DeleteEmptyRows(Setup().CategoryScoring, CategoryScoringCol::Category);
    DeleteEmptyRows(Director().DirectorList, DirectorCol::School);
    DeleteEmptyRows(Statistics().StatsList, StatsCol::Category);
    DeleteEmptyRows(Judged().JudgedList, JudgedCol::ID);
    if (DeletedRowCount > 0)
        MsgBox(QStringLiteral("Blank Rows automatically removed: ") + QString::number(DeletedRowCount));
}

void TessivarApp::DeleteEmptyRows(ListModel& list, int keyColumn)
{
    int removed = 0;
    while (list.rowCount() > 0 && list.cell(list.lastIndex(), keyColumn).isEmpty()) {
        list.removeRow(list.lastIndex());
        ++removed;
        ++DeletedRowCount;
    }
    if (removed > 0) MsgBox(list.name() + QStringLiteral(": ") + QString::number(removed));
}

// --- Tab-delimited export ----------------------------------------------------------------


namespace {

// The roster fields a results export appends: columns School to the last.
QString studentFields(const ListModel& list, int r)
{
    QString out;
    for (int c = StudentCol::School; c < list.columnCount(); ++c) out += OneLine(list.cell(r, c), true) + QLatin1Char('\t');
    return out;
}

// The director fields a results export appends: every column but the school.
QString directorFields(const ListModel& list, int r)
{
    QString out;
    for (int c = 0; c < list.columnCount(); ++c)
        if (c != DirectorCol::School) out += OneLine(list.cell(r, c), true) + QLatin1Char('\t');
    return out;
}

QString schoolOf(const QString& schoolGrade)
{
    const qsizetype hyphen = schoolGrade.lastIndexOf(QLatin1Char('-'));
    return hyphen < 0 ? QString() : schoolGrade.left(hyphen);
}

// The first row holding each text of a column, letter case aside. An export builds it once,
// so that joining each of thousands of rows is one look-up rather than a pass over the list.
QHash<QString, int> firstRows(const ListModel& list, int column)
{
    QHash<QString, int> rows;
    rows.reserve(list.rowCount());
    // Bottom up, so that a repeated text ends with its first row.
    for (int r = list.rowCount() - 1; r >= 0; --r) rows[list.cell(r, column).toCaseFolded()] = r;
    return rows;
}

} // namespace

QString TessivarApp::AddStuData(const QString& id)
{
    ListBox& list = Students().StudentList;
    for (int r = 0; r < list.rowCount(); ++r)
        if (SameStudentId(list.cell(r, StudentCol::ID), id)) return studentFields(list, r);
    return {};
}

QString TessivarApp::AddDirData(const QString& schoolGrade)
{
    const QString school = schoolOf(schoolGrade);
    ListBox& list = Director().DirectorList;
    for (int r = 0; r < list.rowCount(); ++r)
        if (CiEquals(list.cell(r, DirectorCol::School), school)) return directorFields(list, r);
    return {};
}

void TessivarApp::SaveListBoxAsText(ListModel& list, bool skipEmpty)
{
    MsgBox(QStringLiteral("This module allows the data in this screen to be saved as a text file "
                          "with tabs after each field and a carriage return at the end of each "
                          "record. This is commonly called a tab delimited text file.") +
           kEol + kEol +
           QStringLiteral("The file can be imported to most spreadsheets and data bases."));

    ResultsWindow& results = Results();
    // Only the results export joins other lists: its rows carry the student ID and the
    // school-grade cell that the joins look up.
    const bool resultsExport = results.ExtraStuClms.value();
    if (resultsExport) {
        results.ExtraStuClms.setValue(false);
        if (AskYesNo(QStringLiteral("Would you like to add all data from the STUDENTS' screen?"),
                     MsgIcon::Question, Answer::Yes) == Answer::Yes)
            results.ExtraStuClms.setValue(true);
        results.IncludeDirectorsTextOut.setValue(
            AskYesNo(QStringLiteral("Would you like to add all data from the DIRECTORS' screen?"),
                     MsgIcon::Question, Answer::Yes) == Answer::Yes);
    }

    const QString path = AskSaveFile(QStringLiteral("Save as Text"), list.name() + QStringLiteral(" Text File.txt"),
                                     QStringLiteral("Text (*.txt)"), QStringLiteral(".txt"));
    if (path.isEmpty()) {
        results.ExtraStuClms.setValue(false);
        return;
    }
    // The file holds what the lists hold as committed, a cell being typed in as it was before its
    // editing (its typing goes on untouched).
    const CommittedTextOnly committed;

    const bool studentJoin = resultsExport && results.ExtraStuClms.value();
    const bool directorJoin = resultsExport && results.IncludeDirectorsTextOut.value();
    const ListModel& roster = Students().StudentList;
    const ListModel& directors = Director().DirectorList;
    const QHash<QString, int> rosterRows = studentJoin ? firstRows(roster, StudentCol::ID) : QHash<QString, int>();
    const QHash<QString, int> directorRows =
        directorJoin ? firstRows(directors, DirectorCol::School) : QHash<QString, int>();
    QStringList missingStudents;
    QStringList missingSchools;
    QString text;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (skipEmpty && list.cell(r, 0).isEmpty()) continue;
        QString line;
        for (int c = 0; c < list.columnCount(); ++c) line += OneLine(list.cell(r, c), true) + QLatin1Char('\t');
        if (studentJoin) {
            QString id = list.cell(r, ResultsCol::ID);
            const int at = rosterRows.value(StudentIdKey(id), -1);
            QString more = at < 0 ? QString() : studentFields(roster, at);
            if (more.isEmpty() && !missingStudents.contains(id)) missingStudents << id;
            line += more;
        }
        if (directorJoin) {
            const QString school = schoolOf(list.cell(r, ResultsCol::School));
            const int at = directorRows.value(school.toCaseFolded(), -1);
            QString more = at < 0 ? QString() : directorFields(directors, at);
            if (more.isEmpty() && !missingSchools.contains(school)) missingSchools << school;
            line += more;
        }
        text += line + kExportLineEnd;
    }

    results.ExtraStuClms.setValue(false);
    if (!WriteTextFileOrSay(path, text)) return;
    QStringList notFound;
    for (const QString& id : missingStudents)
        notFound << QStringLiteral("ID# ") + id + QStringLiteral(" was not found in the student list.");
    for (const QString& school : missingSchools)
        notFound << QStringLiteral("School: ") + school + QStringLiteral(" was not found in the student list.");
    if (!notFound.isEmpty()) MsgBox(notFound.join(kEol));
    Beep();
    MsgBox(SavedFileMessage(path));
}
