/*
 * Holds the judged cards in a list whose cells carry ID, score, time and raw scores, while the
 * cell tags carry judge totals, receipt marks and adjustments. The constructor wires the list and
 * the buttons to the handlers below. Sorting asks JudgedList_SortKey for its keys, and hidden
 * checkboxes decide what it compares, so a flag has to be set before the sort that relies on it.
 * The adjustment tags are found by counting back from the last column, so whoever changes the
 * column count must carry them along, as WidenJudgedList does.
 */
#include "scoring/JudgedWindow.h"

#include "app/App.h"
#include "formats/EventData.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/StudentIds.h"

#include <QHash>
#include <QPainter>

#include <algorithm>

namespace {
// The least size that layoutControls gives the list room for; a smaller window does not shrink the
// list further.
constexpr int kWidth = 1019;
constexpr int kHeight = 222;
// Where the second Insert P's button stands in a window wide enough for it, and the margin it
// keeps to the right edge in a narrower one.
constexpr int kSecondInsertLeft = 1311;
constexpr int kEdgeMargin = 13;
const QColor kJudgeStartColour(190, 255, 190);

// With 63 columns, 3, 2 and 1 from the end give columns 60, 61 and 62. The result follows the
// current column count, so the same tag lies elsewhere in a narrower list.
int adjustColumn(const ListModel& judged, int fromEnd) { return judged.columnCount() - fromEnd; }
} // namespace

// --- Adjustment tags -------------------------------------------------------------------------

namespace AdjustTags {
QString before(const ListModel& judged, int row)
{
    return ListModel::tagText(judged.cellTag(row, adjustColumn(judged, JudgedTag::AdjustBeforeFromEnd)));
}
QString points(const ListModel& judged, int row)
{
    return ListModel::tagText(judged.cellTag(row, adjustColumn(judged, JudgedTag::AdjustPointsFromEnd)));
}
QString comment(const ListModel& judged, int row)
{
    return ListModel::tagText(judged.cellTag(row, adjustColumn(judged, JudgedTag::AdjustCommentFromEnd)));
}
// Tests for text and not for value: a points tag of "0" still counts as an adjustment.
bool adjusted(const ListModel& judged, int row) { return !points(judged, row).isEmpty(); }
// The columns are worked out from the count at the moment of the call, so a change of the column
// count has to come either wholly before or wholly after the tags are moved.
void set(ListModel& judged, int row, const QString& before, const QString& points, const QString& comment)
{
    judged.setCellTag(row, adjustColumn(judged, JudgedTag::AdjustBeforeFromEnd), before);
    judged.setCellTag(row, adjustColumn(judged, JudgedTag::AdjustPointsFromEnd), points);
    judged.setCellTag(row, adjustColumn(judged, JudgedTag::AdjustCommentFromEnd), comment);
}
void clear(ListModel& judged, int row) { set(judged, row, {}, {}, {}); }
} // namespace AdjustTags

// --- The window ------------------------------------------------------------------------------

JudgedWindow::JudgedWindow()
    : DataWindow(QStringLiteral("Judged"), QStringLiteral("Judged"), kWidth, kHeight, QStringLiteral("Judged - ")),
      JudgedList(this, QStringLiteral("JudgedList")),
      SaveAsTextFile(this, QStringLiteral("SaveAsTextFile"), 791, 193, 187, 20, QStringLiteral("Save As Text File")),
      MarkAllStudentsReceiptsPrinted(this, QStringLiteral("MarkAllStudentsReceiptsPrinted"), 711, -2, 80, 20,
                                     QStringLiteral("Insert P's")),
      MarkAllStudentsReceiptsPrinted1(this, QStringLiteral("MarkAllStudentsReceiptsPrinted1"), kSecondInsertLeft, -4, 80, 20,
                                      QStringLiteral("Insert P's")),
      CkResults(this, QStringLiteral("CkResults"), 13, 193, 80, 20, QStringLiteral("CkResults")),
      CTag(this, QStringLiteral("CTag"), 93, 193, 80, 20, QStringLiteral("CellTags")),
      AssignSortScoresBtn(this, QStringLiteral("AssignSortScoresBtn"), 586, 194, 193, 20,
                          QStringLiteral("AssignSortScoresBtn")),
      CellTagNumberSort(this, QStringLiteral("CellTagNumberSort"), 218, 193, 150, 20, QStringLiteral("CellTagNumberSort")),
      CellTagStringSort(this, QStringLiteral("CellTagStringSort"), 375, 193, 137, 20, QStringLiteral("CellTagStringSort")),
      OpeningFiles(this, QStringLiteral("OpeningFiles"), 13, -2, 160, 20, QStringLiteral("OpeningFiles")),
      Merging(this, QStringLiteral("Merging"), 218, -2, 100, 20, QStringLiteral("Merging")),
      DoneTimer(this, QStringLiteral("DoneTimer"), 5000, Timer::Mode::Off)
{
    // Hidden but still in use: the sort key reads the checkboxes among them as flags, so they
    // cannot be dropped as unused controls.
    for (QWidget* w : std::initializer_list<QWidget*>{&CkResults, &CTag, &AssignSortScoresBtn, &CellTagNumberSort,
                                                      &CellTagStringSort, &OpeningFiles, &Merging})
        w->setVisible(false);
    keepToBottom({&SaveAsTextFile}, true);

    JudgedList.setColumnCount(JudgedCol::Count);
    JudgedList.setColumnWidths(QStringLiteral("10%,10%"));
    JudgedList.Open = [this] { JudgedList_Open(); };
    JudgedList.CellBackgroundPaint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return JudgedList_CellBackgroundPaint(g, row, column, cell);
    };
    JudgedList.sortKey = [this](int row, int column) { return JudgedList_SortKey(row, column); };
    JudgedList.CellClick = [this](int row, int column, int x, int y) { return JudgedList_CellClick(row, column, x, y); };
    SaveAsTextFile.Action = [this] { SaveAsTextFile_Action(); };
    MarkAllStudentsReceiptsPrinted.Action = [this] { MarkAllStudentsReceiptsPrinted_Action(); };
    MarkAllStudentsReceiptsPrinted1.Action = [this] { MarkAllStudentsReceiptsPrinted_Action(); };
    CkResults.Action = [this] { CkResults_Action(); };
    CTag.Action = [this] { CTag_Action(); };
    AssignSortScoresBtn.Action = [this] { AssignSortScoresBtn_Action(); };
    DoneTimer.Action = [this] { DoneTimer_Action(); };
    layoutControls(kWidth, kHeight);
    // Comes last, because the Open handler must be assigned and the columns must exist: the
    // handler makes one heading for each column it finds.
    JudgedList.fireOpen();
}

void JudgedWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    App().columnize(JudgedList);
}

void JudgedWindow::Event_Resized(int width, int height)
{
    DataWindow::Event_Resized(width, height);
    layoutControls(width, height);
}

void JudgedWindow::layoutControls(int width, int height)
{
    // At the least size, 1019 by 222, the list is 993 wide and 167 high, which leaves the strip
    // below it for the buttons.
    JudgedList.setBounds(13, 15, std::max(width, kWidth) - 26, std::max(height, kHeight) - 55);
    // The second Insert P's comes into sight once the window is widened past its left edge, and
    // then stands whole inside the window: at a width short of its right edge (a window maximised
    // on a screen 1366 pixels wide) it moves left by what is missing, never cut off.
    QWidget& second = MarkAllStudentsReceiptsPrinted1;
    // A width of 1366 gives min(1311, 1366 - 13 - 80) = 1273 for the 80 pixel button. From 1404 on
    // it stands at 1311, and at 1311 or less it stays there, out of sight.
    const int left = width > kSecondInsertLeft ? std::min(kSecondInsertLeft, width - kEdgeMargin - second.width())
                                               : kSecondInsertLeft;
    second.move(left, second.y());
}

// --- The list --------------------------------------------------------------------------------

void JudgedWindow::JudgedList_Open()
{
    // "1A" .. "1L", "2A" .. "5L": twelve lines a judge, whatever the student's score set uses.
    QStringList headings{QStringLiteral("ID"), QStringLiteral("Score"), QStringLiteral("Scored")};
    // Column 3 has k = 0 and becomes "1A", column 15 has k = 12 and becomes "2A", and column 62
    // has k = 59 and becomes "5L". The loop follows the actual column count, so a narrower list
    // simply ends earlier.
    for (int c = JudgedCol::FirstRaw; c < JudgedList.columnCount(); ++c) {
        const int k = c - JudgedCol::FirstRaw;
        headings << QString::number(1 + k / JudgedCol::LinesPerHeading) +
                        QChar(u'A' + k % JudgedCol::LinesPerHeading);
    }
    JudgedList.setHeadings(headings);
    for (int c = 0; c < JudgedList.columnCount(); ++c) JudgedList.setColumnAlignment(c, Align::Center);
}

// Columns 3, 15, 27, 39 and 51 leave the remainder 3 when divided by 12; they get the green ground
// and the answer true, and other columns are left alone.
bool JudgedWindow::JudgedList_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    (void)row;
    // The first column of each judge's heading block.
    if (column % JudgedCol::LinesPerHeading != JudgedCol::FirstRaw) return false;
    g.fillRect(cell, kJudgeStartColour);
    return true;
}

// The flags are tested in a fixed order: number tags, then text tags, then scoring times. If two
// were checked at once the earlier would win, and with none checked the cell's own text is the
// key.
QString JudgedWindow::JudgedList_SortKey(int row, int column) const
{
    const ListModel& list = JudgedList;
    if (CellTagNumberSort.value()) return ListModel::numberSortKey(Val(ListModel::tagText(list.cellTag(row, column))));
    if (CellTagStringSort.value()) {
        // Tags are texts, except the whole-number standardized scores of a run not yet saved.
        const QVariant tag = list.cellTag(row, column);
        const int type = tag.typeId();
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double)
            return ListModel::numberSortKey(tag.toDouble());
        return ListModel::tagText(tag);
    }
    if (Merging.value()) return MakeSortTime(row);
    return list.cell(row, column);
}

bool JudgedWindow::JudgedList_CellClick(int row, int column, int x, int y)
{
    (void)x;
    (void)y;
    if (column == JudgedTag::PrintedMark) JudgedList.editCell(row, column);
    return false;
}

// --- The buttons -----------------------------------------------------------------------------

QString JudgedWindow::ScoresFileName(const QString& eventName)
{
    return eventName + QStringLiteral(" - Individual Judge Scores.txt");
}

void JudgedWindow::SaveAsTextFile_Action()
{
    // Asked first, because the names come from the roster list: a student hidden there would be
    // exported without name and school.
    if (IsAnythingHidden()) return;
    MsgBox(QStringLiteral("This module allows each judge's scores to be saved as a text file with tabs after each "
                          "field and a carriage return at the end of each record. This is commonly called a tab "
                          "delimited text file.") +
           kEol + kEol + QStringLiteral("The file can be imported to most spreadsheets and data bases."));
    const QString path = AskSaveFile(QStringLiteral("Save Individual Judge Scores"),
                                     ScoresFileName(App().eventName()), QStringLiteral("Text (*.txt)"),
                                     QStringLiteral(".txt"));
    if (path.isEmpty()) return;
    // The file holds what the lists hold as committed, a cell being typed in as it was before its
    // editing (its typing goes on untouched).
    const CommittedTextOnly committed;

    // The roster once, by ID: the first row of each ID, as a scan from the top finds it.
    const ListBox& roster = Students().StudentList;
    QHash<QString, int> rosterRow;
    rosterRow.reserve(roster.rowCount());
    // Filled from the bottom up, so that a higher row overwrites a lower one: if rows 4 and 9
    // share an ID, row 4 is what remains.
    for (int r = roster.rowCount() - 1; r >= 0; --r) rosterRow[StudentIdKey(roster.cell(r, StudentCol::ID))] = r;

    QString text;
    for (int r = 0; r < JudgedList.rowCount(); ++r) {
        const QString id = JudgedList.cell(r, JudgedCol::ID);
        QString line = OneLine(id, true) + QLatin1Char('\t');
        // -1 marks an ID that the roster does not have; row 0 is a real row and must not be taken
        // for a miss.
        const int s = rosterRow.value(StudentIdKey(id), -1);
        // A card whose student left the roster keeps its line, with the roster's fields empty.
        for (int c = StudentCol::FirstName; c <= StudentCol::School; ++c)
            line += (s >= 0 ? OneLine(roster.cell(s, c), true) : QString()) + QLatin1Char('\t');
        for (int j = 1; j <= JudgedTag::kJudges; ++j) {
            // Each roster field above already ends with a tab, so judge 1 follows directly; tabs
            // then stand only between the five totals and none ends the line.
            if (j > 1) line += QLatin1Char('\t');
            const QString tag = ListModel::tagText(JudgedList.cellTag(r, JudgedTag::judgeTotal(j)));
            // The number starts after the first three characters of the tag, which are skipped.
            // The pattern then writes two decimals, so 87.5 becomes 87.50.
            line += FormatNumber(Val(tag.mid(3)), QStringLiteral("#.00"));
        }
        text += line + kExportLineEnd;
    }
    // The text is complete before the file is touched, and a failed write ends here without the
    // message that it was saved.
    if (!WriteTextFileOrSay(path, text)) return;
    Beep();
    MsgBox(SavedFileMessage(path));
}

// Names each judged card whose ID is not in the results, one message per card. The result IDs are
// gathered into a set first, so that the results are read once and not again for every card; cards
// with an empty ID are passed over.
void JudgedWindow::CkResults_Action()
{
    const ListBox& results = Results().rList;
    QSet<QString> resultIds;
    resultIds.reserve(results.rowCount());
    for (int r = 0; r < results.rowCount(); ++r) resultIds.insert(StudentIdKey(results.cell(r, ResultsCol::ID)));
    for (int r = 0; r < JudgedList.rowCount(); ++r) {
        const QString id = JudgedList.cell(r, JudgedCol::ID);
        if (!id.isEmpty() && !resultIds.contains(StudentIdKey(id))) MsgBox(QStringLiteral("ID# ") + id);
    }
}

void JudgedWindow::CTag_Action() { App().ShowHideCellTags(JudgedList); }

void JudgedWindow::AssignSortScoresBtn_Action() { RelationalSort(); }

// Brings the results window back from its status display: the status text is emptied and hidden,
// and the ReScoreAll button takes its place again.
void JudgedWindow::DoneTimer_Action()
{
    ResultsWindow& results = Results();
    results.RSortStat.setText(QString());
    results.ReScoreAll.setVisible(true);
    results.RSortStat.setVisible(false);
}

void JudgedWindow::MarkAllStudentsReceiptsPrinted_Action()
{
    // A receipt run prints by these marks, and every run reads the judged cards.
    if (RefusedWhileRunning(QStringLiteral("Insert P's"))) return;
    // The mark goes into the tag. The cell text of the same column is a raw score and stays as it
    // is.
    for (int r = 0; r < JudgedList.rowCount(); ++r) JudgedList.setCellTag(r, JudgedTag::PrintedMark, QStringLiteral("p"));
}

// --- Services --------------------------------------------------------------------------------

QString JudgedWindow::MakeSortTime(int row) const { return MakeSortTime(JudgedList, row); }

// Builds the key from the largest unit to the smallest, which is what lets plain text comparison
// follow time. AM sorts before PM as text, so the half of the day stands ahead of the hour.
QString JudgedWindow::MakeSortTime(const ListModel& cards, int row)
{
    const QString id = cards.cell(row, JudgedCol::ID);
    const QString stamp = cards.cell(row, JudgedCol::Scored);
    const QStringList parts = stamp.split(QLatin1Char(' '));
    const QStringList date = parts.value(0).split(QLatin1Char('/'));
    QStringList time = parts.value(1).split(QLatin1Char(':'));
    const QString half = parts.value(2);
    // The parts are fetched with value(), which gives an empty text for a missing one, so a short
    // stamp does no harm up to here. The fixed indexes into date and time further down rely on
    // this test.
    const bool shaped = parts.size() == 3 && date.size() == 3 && time.size() == 3 &&
                        (CiEquals(half, QStringLiteral("AM")) || CiEquals(half, QStringLiteral("PM")));
    if (!shaped) return id + stamp;
    // Pads a single digit: as text "10" would sort before "9", but "09" sorts before "10".
    auto two = [](const QString& s) { return s.size() == 1 ? QLatin1Char('0') + s : s; };
    // On a 12-hour clock 12 comes first in its half of the day.
    if (time[0] == QLatin1String("12")) time[0] = QStringLiteral("00");
    // The stamp has the month first, then day and year; the key puts the year, date[2], in front.
    // A time of 1:15:00 PM ends the key as PM01:15:00, and 12:30:00 PM as PM00:30:00, which sorts
    // earlier.
    return id + date[2] + two(date[0]) + two(date[1]) + half + two(time[0]) + QLatin1Char(':') + time[1] +
           QLatin1Char(':') + time[2];
}

bool JudgedWindow::ClearAllAdjustments() { return ClearAllAdjustments(JudgedList); }

bool JudgedWindow::ClearAllAdjustments(ListModel& cards)
{
    // Asked before anything is cleared: Cancel, or Escape, leaves every adjustment in place.
    const int before = cards.columnCount() - JudgedTag::AdjustBeforeFromEnd;
    // The row numbers are gathered once and used for the list of names, the number shown and the
    // clearing, so that exactly the cards named to the organiser are cleared.
    std::vector<int> adjusted;
    for (int r = 0; r < cards.rowCount(); ++r)
        if (!ListModel::tagText(cards.cellTag(r, before)).isEmpty()) adjusted.push_back(r);
    // Each one named, so that it can be entered again: the student (ID and name, as the results
    // and the roster know him), the amount and its comment.
    QStringList named;
    for (int r : adjusted) {
        const QString id = cards.cell(r, JudgedCol::ID);
        QString line = id;
        const ListBox& results = Results().rList;
        const ListBox& roster = Students().StudentList;
        // The results are searched first, and the roster only when they lack the ID. Each loop
        // stops at its first match, and a student found in neither is listed by ID alone.
        bool found = false;
        for (int s = 0; !found && s < results.rowCount(); ++s)
            if ((found = SameStudentId(results.cell(s, ResultsCol::ID), id)))
                line += QLatin1Char(' ') + results.cell(s, ResultsCol::FirstName) + QLatin1Char(' ') +
                        results.cell(s, ResultsCol::LastName);
        for (int s = 0; !found && s < roster.rowCount(); ++s)
            if ((found = SameStudentId(roster.cell(s, StudentCol::ID), id)))
                line += QLatin1Char(' ') + roster.cell(s, StudentCol::FirstName) + QLatin1Char(' ') +
                        roster.cell(s, StudentCol::LastName);
        const QString points = AdjustTags::points(cards, r);
        // A positive amount gets a plus sign, so 2 reads ": +2"; a negative one already carries
        // its minus.
        line += QStringLiteral(": ") + (Val(points) > 0 ? QStringLiteral("+") : QString()) + points;
        if (const QString comment = AdjustTags::comment(cards, r); !comment.isEmpty())
            line += QStringLiteral(" (") + comment + QLatin1Char(')');
        named << line;
    }
    // The question comes even when the number is 0. Nothing can be lost then, so OK is the default
    // answer.
    if (AskOkCancel(QStringLiteral("Number of score adjustments to be cleared: ") + QString::number(int(adjusted.size())) +
                        (named.isEmpty() ? QString() : kEol + named.join(kEol)) + kEol + kEol +
                        QStringLiteral("Click OK to clear them and continue, or Cancel to leave everything as it is."),
                    // Return never clears an adjustment: OK must be chosen for it.
                    MsgIcon::Caution, adjusted.empty() ? Answer::OK : Answer::Cancel) != Answer::OK)
        return false;
    for (int r : adjusted) AdjustTags::clear(cards, r);
    return true;
}

bool JudgedWindow::IsAnythingHidden()
{
    StudentsWindow& s = Students();
    // Both boxes have to be checked: with only one of them on, the other kind of record is still
    // hidden.
    if (s.PrimariesShowing.value() && s.SecondariesShowing.value()) return false;
    MsgBox(QStringLiteral("Before proceeding, go back to the Students Screen and make sure there are no "
                          "Primary or Secondary records hidden."));
    return true;
}

// Works in three steps that must keep their order: lift the tags out by the old column count,
// widen, and put them back by the new one. In a list of 54 columns they lie in 51, 52 and 53, and
// column 51 is also where the receipt mark belongs; afterwards they lie in 60, 61 and 62.
void JudgedWindow::WidenJudgedList()
{
    const int old = JudgedList.columnCount();
    // A list that already has the full 63 columns or more is left as it is, so a repeated call
    // changes nothing.
    if (old >= JudgedCol::Count) return;
    struct Moved {
        QVariant before, points, comment;
    };
    std::vector<Moved> moved;
    moved.reserve(size_t(JudgedList.rowCount()));
    for (int r = 0; r < JudgedList.rowCount(); ++r) {
        Moved m;
        // Fewer than three columns have no room for the tags. The row still gets an empty entry,
        // because the second loop finds entries by row number.
        if (old >= 3) {
            m = {JudgedList.cellTag(r, old - 3), JudgedList.cellTag(r, old - 2), JudgedList.cellTag(r, old - 1)};
            // Has to happen before the widening: afterwards the same call would reach columns 60
            // to 62 and leave the old tags standing.
            AdjustTags::clear(JudgedList, r);
        }
        moved.push_back(m);
    }
    JudgedList.setColumnCount(JudgedCol::Count);
    for (int r = 0; r < JudgedList.rowCount(); ++r) {
        const Moved& m = moved[size_t(r)];
        // Written back as the stored variants, not through AdjustTags::set, which takes texts; a
        // tag thus keeps the type it was read with.
        JudgedList.setCellTag(r, JudgedCol::Count - 3, m.before);
        JudgedList.setCellTag(r, JudgedCol::Count - 2, m.points);
        JudgedList.setCellTag(r, JudgedCol::Count - 1, m.comment);
    }
    // The headings were made for the old column count, so they are built again for the added
    // columns.
    JudgedList_Open();
}

bool JudgedWindow::MergeMayDropAdjustments(const std::vector<DataRow>& incoming)
{
    int adjusted = 0;
    for (int r = 0; r < JudgedList.rowCount(); ++r)
        if (AdjustTags::adjusted(JudgedList, r)) ++adjusted;
    // The points tag is the second cell from the end, counted by each row's own length: a row of
    // 54 cells is read at 52, one of 63 at 61. A row with fewer than two cells has no such place
    // and is skipped.
    for (const DataRow& row : incoming)
        if (row.size() >= 2 && !row[row.size() - 2].tag.isEmpty()) ++adjusted;
    // Only adjustments are counted, so cards that carry nothing but receipt marks lead to no
    // question.
    if (adjusted == 0) return true;
    const QString cards = adjusted == 1 ? QStringLiteral("One judged card carries a score adjustment.")
                                        : QString::number(adjusted) +
                                              QStringLiteral(" judged cards carry a score adjustment.");
    // No is the default, and any answer other than Yes gives false, so the merge goes on only by a
    // deliberate choice.
    return AskYesNo(cards + QStringLiteral(" Merging re-totals every card, which removes every score adjustment "
                                           "and every receipt printed mark; you'll need to re-enter the "
                                           "adjustments after the merge.") +
                        kEol + kEol + QStringLiteral("Merge anyway?"),
                    MsgIcon::Caution, Answer::No) == Answer::Yes;
}

JudgedWindow& Judged() { return windowInstance<JudgedWindow>(); }
