#include "rostertools/NoShowsWindow.h"

#include "app/App.h"
#include "formats/CategoryReference.h"
#include "platform/Dialogs.h"
#include "platform/Printers.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "printing/PrintJobs.h"
#include "printing/PrintLayout.h"
#include "results/ResultsWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "schedule/StudentIds.h"
#include "setup/SetupWindow.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The roster columns the list copies, in its own column order.
constexpr int kCopied[MissingCol::Count] = {StudentCol::ID,       StudentCol::FirstName, StudentCol::LastName,
                                            StudentCol::Category, StudentCol::School,    StudentCol::Time};

// A last name shorter than 21 characters is padded with full stops to 30, so that the first
// name is compared only between equal last names; a longer one is followed by itself.
QString paddedName(const QString& last, const QString& firstName)
{
    const QString filler = last.size() < 21 ? QString(30 - last.size(), QLatin1Char('.')) : last;
    return last + filler + firstName;
}

} // namespace

NoShowsWindow::NoShowsWindow()
    : Window(QStringLiteral("NoShows"), QStringLiteral("No Shows - Missing Scores/Cards"), 546, 466, Kind::Dialog),
      StaticText1(this, QStringLiteral("StaticText1"), 0, 14, 546, 20,
                  QStringLiteral("Select a search category for a list of missing student scores/cards.")),
      CatList(this, QStringLiteral("CatList"), 163, 47, 220, 20),
      Missing(this, QStringLiteral("Missing")),
      MissingCount(this, QStringLiteral("MissingCount"), 20, 426, 273, 20, QStringLiteral("Missing: ")),
      PrintList(this, QStringLiteral("PrintList"), 354, 426, 80, 20, QStringLiteral("Print")),
      Close(this, QStringLiteral("Close"), 446, 426, 80, 20, QStringLiteral("Close"))
{
    StaticText1.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Missing.setBounds(20, 79, 506, 335);
    Missing.setColumnCount(MissingCol::Count);
    Missing.sortKey = [this](int row, int column) { return Missing_SortKey(row, column); };
    setFixedSize(546, 466);
    setWindowModality(Qt::ApplicationModal);
    PrintList.Action = [this] { PrintList_Action(); };
    Close.Action = [this] { Close_Action(); };
}

void NoShowsWindow::Event_Open()
{
    CatList_Open();
    Missing_Open();
    CatList.Change = [this] { CatList_Change(); };
}

void NoShowsWindow::CatList_Open()
{
    CatList.addRow(QStringLiteral("All"));
    const ListBox& categories = Setup().Category;
    for (int r = 0; r < categories.rowCount(); ++r)
        if (categories.cellCheck(r, CategoryCol::Active)) CatList.addRow(categories.cell(r, CategoryCol::Name));
    // Nothing is listed until the organiser picks an entry.
    CatList.setListIndex(-1);
}

void NoShowsWindow::Missing_Open()
{
    const ListBox& roster = Students().StudentList;
    QStringList headings;
    for (int c : kCopied) headings << roster.heading(c);
    Missing.setHeadings(headings);
}

QString NoShowsWindow::Missing_SortKey(int row, int column) const
{
    if (column == MissingCol::LastName)
        return paddedName(Missing.cell(row, MissingCol::LastName), Missing.cell(row, MissingCol::FirstName));
    return Missing.cell(row, column);
}

void NoShowsWindow::CatList_Change()
{
    const int chosen = CatList.listIndex();
    if (chosen < 0) return;
    // The first entry stands for every category by its place, so that a category that happens
    // to be named "All" can still be chosen on its own.
    const bool all = chosen == 0;
    const QString name = CatList.text();

    QSet<QString> scored;
    const ListBox& results = Results().rList;
    scored.reserve(results.rowCount());
    for (int r = 0; r < results.rowCount(); ++r) scored.insert(StudentIdKey(results.cell(r, ResultsCol::ID)));

    // The roster, and the master copies of each kind it does not list, so that every record is
    // met once.
    StudentsWindow& students = Students();
    LinksWindow& links = Links();
    std::vector<const ListBox*> sources{&students.StudentList};
    if (!students.PrimariesShowing.value()) sources.push_back(&links.Primary);
    if (!students.SecondariesShowing.value()) sources.push_back(&links.Secondary);

    // A student never given a judge room (so no slot or time) is not missing from an audition
    // he never had: room monitors would look for him. He is counted apart.
    std::vector<ListModel::Row> rows;
    unscheduled_ = 0;
    const CategoryLookup categories = Setup().categoryLookup();
    for (const ListBox* list : sources) {
        for (int r = 0; r < list->rowCount(); ++r) {
            if (!all && !CiEquals(categories.nameOf(list->cell(r, StudentCol::Category)), name.trimmed())) continue;
            if (scored.contains(StudentIdKey(list->cell(r, StudentCol::ID)))) continue;
            if (JudgeRooms::roomless(*list, r)) {
                ++unscheduled_;
                continue;
            }
            ListModel::Row row(MissingCol::Count);
            for (int c = 0; c < MissingCol::Count; ++c) row[size_t(c)].text = list->cell(r, kCopied[c]);
            rows.push_back(std::move(row));
        }
    }
    Missing.replaceRows(std::move(rows));
    if (all) {
        Missing.setColumnSortDirection(MissingCol::Category, 1);
        Missing.setSortedColumn(MissingCol::Category);
        Missing.sort();
    }
    MissingCount.setText(QStringLiteral("Missing: ") + QString::number(Missing.rowCount()) + unscheduledNote());
    App().columnize(Missing);
}

QString NoShowsWindow::unscheduledNote() const
{
    if (unscheduled_ == 0) return QString();
    return QStringLiteral("   Never scheduled: ") + QString::number(unscheduled_);
}

void NoShowsWindow::PrintList_Action() { PrintListbox(); }

void NoShowsWindow::Close_Action() { close(); }

void NoShowsWindow::PrintListbox()
{
    // Nothing is listed before a category is chosen: a page then would read as no one missing.
    const int chosen = CatList.listIndex();
    if (chosen < 0) {
        MsgBox(QStringLiteral("Choose a category (or All) first: Print prints the list of its missing students."));
        return;
    }
    // Every page says whose list it is and how long: a page with few rows or none is then read
    // as it is meant.
    const QString whose = chosen == 0 ? QStringLiteral("All categories") : QStringLiteral("Category: ") + CatList.text();
    const QString howMany = QStringLiteral("   Missing: ") + QString::number(Missing.rowCount()) + unscheduledNote();
    // One date and time for the whole printout, taken before the dialog.
    const QDateTime now = Now();
    const QString stamp = QStringLiteral("No Shows as of ") + ShortDate(now.date()) + QStringLiteral("  ") +
                          ShortTime(now) + QStringLiteral("  Page ");
    const QString unprinted = QStringLiteral("The list has not been printed.");
    std::unique_ptr<PageGraphics> g = AskForPrinter(unprinted);
    if (!g) return;
    g->setSize(12);
    g->setFont(QStringLiteral("Times New Roman"));
    constexpr double kLeft = 50;
    constexpr double kHeaderY = 50;
    constexpr double kFirstRowY = 75;
    const int pageWidth = WholePoints(g->pageWidth());
    const int lineHeight = g->textHeight();
    const int rowCount = Missing.rowCount();

    // Whose list and its count stand at the right of the header line when they fit there whole
    // beside the date and the page number; otherwise on a line of their own under it, where
    // only a category name wider than the whole line would be cut, and the rows start a line
    // lower (the rows a page leave more than a line free at the foot of every paper).
    const int rowsPerPage = NoShowsWindow::rowsPerPage(g->pageHeight(), lineHeight);
    const int mostPages = std::max(1, (rowCount + rowsPerPage - 1) / rowsPerPage);
    g->setBold(true);
    const QString whole = whose + howMany;
    const bool ownLine =
        kLeft + g->stringWidth(stamp + QString::number(mostPages)) + 20 + g->stringWidth(whole) > pageWidth - kLeft;
    const QString summary =
        ownLine ? ElidedToWidth(*g, whose, pageWidth - 2 * kLeft - g->stringWidth(howMany)) + howMany : whole;
    g->setBold(false);
    const double firstRowY = ownLine ? kFirstRowY + lineHeight : kFirstRowY;
    auto header = [&](int page) {
        g->setBold(true);
        g->drawText(stamp + QString::number(page), kLeft, kHeaderY);
        if (ownLine)
            g->drawText(summary, kLeft, kHeaderY + lineHeight);
        else
            DrawRightAligned(*g, summary, pageWidth - kLeft, kHeaderY);
        g->setBold(false);
    };
    header(1);

    // Each column as wide as its widest text (whole points, rounded up so that no text runs
    // into the next column), then 10 points apart; when they would run past the page, the widest
    // are narrowed and their texts cut.
    std::vector<int> widths(MissingCol::Count, 0);
    for (int c = 0; c < MissingCol::Count; ++c)
        for (int r = 0; r < rowCount; ++r)
            widths[size_t(c)] = std::max(widths[size_t(c)], int(std::ceil(g->stringWidth(Missing.cell(r, c)))));
    widths = FitColumnWidths(widths, std::vector<int>(MissingCol::Count, ReadableColumnWidth(*g)),
                             pageWidth - int(kLeft) - 10 * (MissingCol::Count - 1));
    std::vector<int> x(MissingCol::Count, int(kLeft));
    for (int c = 0; c + 1 < MissingCol::Count; ++c) x[size_t(c + 1)] = x[size_t(c)] + widths[size_t(c)] + 10;

    double y = firstRowY;
    int line = 0;
    int page = 1;
    for (int r = 0; r < rowCount; ++r) {
        if (++line > rowsPerPage) {
            line = 1;
            y = firstRowY;
            g->nextPage();
            header(++page);
        }
        for (int c = 0; c < MissingCol::Count; ++c) DrawInColumn(*g, Missing.cell(r, c), x[size_t(c)], widths[size_t(c)], y);
        y += lineHeight;
    }
    FinishPrintJobLater(std::move(g), unprinted, nullptr, {});
}

int NoShowsWindow::rowsPerPage(double pageHeight, int lineHeight)
{
    const double letterHeight = DefaultPageLayout().paintRect(QPageLayout::Point).height();
    return std::max(1, kRowsPerPage + int(std::floor((pageHeight - letterHeight) / std::max(1, lineHeight))));
}

NoShowsWindow& NoShows() { return windowInstance<NoShowsWindow>(); }
