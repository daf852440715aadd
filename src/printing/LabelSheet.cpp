#include "printing/LabelSheet.h"

#include "app/App.h"
#include "imports/ImportFromEmailsWindow.h"
#include "platform/Dialogs.h"
#include "platform/KeyMonitor.h"
#include "platform/ListBox.h"
#include "printing/PrintJobs.h"
#include "printing/PrintLayout.h"
#include "printing/TwoOrThreeWindow.h"
#include "roster/StudentsWindow.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kLabelRowsPerSheet = 10;
constexpr int kFirstRowY = 41;
constexpr int kLabelRowHeight = 72;
constexpr int kPageNumberY = 18;

int labelsAcross(const LabelSheet& s)
{
    return s.across == 2 ? 2 : 3;
}

// Where line 1 of label l of a row of n across starts; lines 2 to 4 stand 10 points further in.
int LabelLineX(int n, int l)
{
    const int x[3] = {12, n == 2 ? 312 : 204, 408};
    return x[l];
}

QString labelFont(int across)
{
    return across == 2 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial Narrow");
}

// Label rows (of `across` labels) the roster fills.
int labelRows(const LabelSheet& s)
{
    const int n = labelsAcross(s);
    return (s.roster->rowCount() + n - 1) / n;
}

} // namespace

QString LabelSheetProblem(PageGraphics& g, const LabelSheet& s)
{
    const QPageLayout& page = g.pageLayout();
    if (!page.pageSize().isEquivalentTo(QPageSize(QPageSize::Letter)) || page.orientation() != QPageLayout::Portrait)
        return QStringLiteral("Labels are printed on sheets of Letter label stock, upright, and the print dialog was set "
                              "to %1. Choose Letter and Portrait there and print again.")
            .arg(PaperText(page));
    const int rows = labelRows(s);
    if (rows == 0) return QString();
    const int sheets = (rows + kLabelRowsPerSheet - 1) / kLabelRowsPerSheet;
    const PageRange range = g.pageRange();
    if (range.first > sheets)
        return (sheets == 1 ? QStringLiteral("The labels fill 1 page") : QStringLiteral("The labels fill %1 pages").arg(sheets)) +
               QStringLiteral(": there is no page %1 to print. Choose pages from 1 to %2 and print again.")
                   .arg(range.first)
                   .arg(sheets);
    // The offset moves every row: the first row's name line must stay below the top of the
    // printable area and the lowest row's last line above its foot.
    const int lowestRow = std::min(kLabelRowsPerSheet, rows) - 1;
    const int n = labelsAcross(s);
    g.setFont(labelFont(n));
    SetPlainStyle(g, kLabelSize);
    const int h = g.textHeight();
    const double descent = g.textDescent();
    g.setBold(true);
    const double ascent = g.textAscent();
    g.setBold(false);
    const int least = int(std::ceil(ascent - kFirstRowY));
    const int most = int(std::floor(g.pageHeight() - (kFirstRowY + kLabelRowHeight * lowestRow + 3 * h) - descent));
    // A printer that keeps far from the paper's top and foot leaves no offset that keeps the rows
    // on what it prints; one that keeps far from its sides leaves the last label across no room
    // for the student's ID and a few letters of his name, even set at the least size.
    if (least > most)
        return QStringLiteral("The printer chosen prints too little of the sheet's height for %1 rows of labels: at any "
                              "offset they would run off its top or its foot. Choose a printer that prints nearer the "
                              "paper's top and foot.")
            .arg(lowestRow + 1);
    g.setSize(kLeastLabelSize);
    g.setBold(true);
    const int leastNameLine = WholeWidth(g, QStringLiteral("ID# 0000 - ")) + ReadableColumnWidth(g);
    SetPlainStyle(g, kLabelSize);
    if (WholePoints(g.pageWidth()) - 1 - LabelLineX(n, n - 1) < leastNameLine)
        return QStringLiteral("The printer chosen prints too little of the sheet's width for the last column of labels: "
                              "their lines would be cut to a few letters. Choose a printer that prints nearer the "
                              "paper's sides%1.")
            .arg(n == 3 ? QStringLiteral(", or Two Column labels") : QString());
    if (s.offset >= least && s.offset <= most) return QString();
    return QStringLiteral("With an offset of %1 points the labels would run off the %2 of the sheet. On this sheet the "
                          "offset can be from %3 to %4 points: set it in the label style box and print again.")
        .arg(s.offset)
        .arg(s.offset < least ? QStringLiteral("top") : QStringLiteral("foot"))
        .arg(least)
        .arg(most);
}

bool DrawLabels(PageGraphics& g, const LabelSheet& s)
{
    const ListModel& roster = *s.roster;
    const int n = labelsAcross(s);
    const int firstLineX[3] = {LabelLineX(n, 0), LabelLineX(n, 1), LabelLineX(n, 2)};
    // A label's text ends where its label does, 12 points in from its edge: 24 points before
    // the next label's first line; the last label across ends at the printable area's edge (a
    // point short of it, for the fraction a whole-point width leaves out). Text run on into
    // the next label could be read by neither.
    const auto labelEnd = [&](int l) { return l + 1 < n ? firstLineX[l + 1] - 24 : WholePoints(g.pageWidth()) - 1; };
    // A line too long for its label is set smaller, a point at a time down to kLeastLabelSize,
    // so that it is printed whole inside its label rather than cut. Answers whether it fits.
    const auto fitSize = [&](const QString& text, int room) {
        g.setSize(kLabelSize);
        return SetSizeToFit(g, text, room, kLeastLabelSize);
    };
    // Only a line too long even at the least size is cut with "…".
    const auto drawLine = [&](const QString& text, int l, int x, double y) {
        fitSize(text, labelEnd(l) - x);
        DrawInColumn(g, text, x, labelEnd(l) - x, y);
        g.setSize(kLabelSize);
    };
    // The first line, the ID and the name, made smaller as other lines are; a name too long
    // for its label even so keeps part of both the first and the last name, the longer of the
    // two giving way first.
    const auto drawNameLine = [&](int row, int l, double y) {
        const int x = firstLineX[l];
        const int room = labelEnd(l) - x;
        const QString lead = QStringLiteral("ID# ") + roster.cell(row, StudentCol::ID).left(4) + QStringLiteral(" - ");
        const QString first = roster.cell(row, StudentCol::FirstName);
        const QString last = roster.cell(row, StudentCol::LastName);
        QString line = lead + first + QLatin1Char(' ') + last;
        if (!fitSize(line, room)) {
            const int readable = ReadableColumnWidth(g);
            const std::vector<int> names =
                FitColumnWidths({WholeWidth(g, first), WholeWidth(g, last)}, {readable, readable},
                                room - WholeWidth(g, lead) - WholeWidth(g, QStringLiteral(" ")));
            line = lead + ElidedToWidth(g, first, names[0]) + QLatin1Char(' ') + ElidedToWidth(g, last, names[1]);
        }
        DrawInColumn(g, line, x, room, y);
        g.setSize(kLabelSize);
    };
    g.setFont(labelFont(n));
    g.setColor(s.color);
    g.setSize(kLabelSize);
    g.setBold(false);
    const int h = g.textHeight();
    const PageRange range = g.pageRange();
    // The page number stands in the sheet's top margin: an offset that lifts it above the
    // printable area leaves it out rather than print it cut.
    const bool numbered = kPageNumberY + s.offset - g.textAscent() >= 0;
    const auto pageNumber = [&](int p) {
        if (numbered && range.contains(p))
            g.drawText(QStringLiteral("Page ") + QString::number(p), 12, kPageNumberY + s.offset);
    };

    int r = -1;
    int p = 1;
    for (int i = 0; i < roster.rowCount(); i += n) {
        if (s.cancelled && s.cancelled(i)) return false;
        if (r == -1) pageNumber(1);
        if (++r > kLabelRowsPerSheet - 1) {
            r = 0;
            if (p >= range.first && range.hasPageAfter(p)) g.nextPage();
            ++p;
            pageNumber(p);
        }
        if (!range.contains(p)) continue;
        const double y = kFirstRowY + kLabelRowHeight * r + s.offset;
        const int labels = std::min(n, roster.rowCount() - i);
        for (int l = 0; l < labels; ++l) {
            const int row = i + l;
            g.setBold(true);
            drawNameLine(row, l, y);
            g.setBold(false);
        }
        for (int l = 0; l < labels; ++l) {
            const int row = i + l;
            const int x = firstLineX[l] + 10;
            // A student of no room is told so, never "Judge # at ".
            drawLine(!roster.cell(row, StudentCol::Jdg).trimmed().isEmpty()
                         ? QStringLiteral("Judge #") + roster.cell(row, StudentCol::Jdg) + QStringLiteral(" at ") +
                               roster.cell(row, StudentCol::Time)
                         : QStringLiteral("No judge room, slot or time"),
                     l, x, y + h);
            drawLine(roster.cell(row, StudentCol::Category), l, x, y + 2 * h);
            drawLine(roster.cell(row, StudentCol::School), l, x, y + 3 * h);
        }
    }
    return true;
}

void TessivarApp::PrintLabels()
{
    TwoOrThreeWindow& style = TwoOrThree();
    style.showModal();
    if (LabelType == 0) return;
    StudentsWindow& students = Students();
    students.SortRosterBy(StudentCol::Jdg);
    if (students.Sort.text().isEmpty()) return;
    const QString unprinted = QStringLiteral("The labels have not been printed.");
    std::unique_ptr<PageGraphics> g = AskForPrinter(unprinted, PageRangeChoice::Offered);
    if (!g) return;

    LabelSheet sheet;
    sheet.roster = &students.StudentList;
    sheet.across = LabelType;
    sheet.offset = style.offset();
    sheet.color = style.labelColor();
    // Labels that would come out cut, on paper other than their stock or past the sheet's edge,
    // or a range of pages the labels do not reach: said, and nothing printed.
    const QString problem = LabelSheetProblem(*g, sheet);
    if (!problem.isEmpty()) {
        MsgBox(problem + QLatin1Char(' ') + unprinted, MsgIcon::Caution);
        return;
    }
    // Escape stops the run before the next label row: the events are let through once a row so
    // that the key is seen.
    Keyboard().startRun();
    int drawn = 0;
    sheet.cancelled = [&drawn](int before) {
        drawn = before;
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        return Keyboard().escapeHeld() || Keyboard().cancelPressed();
    };
    if (DrawLabels(*g, sheet)) {
        ImportFromEmails().close();
        FinishPrintJobLater(std::move(g), unprinted, nullptr, {});
        return;
    }
    // What was drawn still prints; the organiser is told where it ends.
    const int total = sheet.roster->rowCount();
    FinishPrintJobLater(std::move(g), unprinted, nullptr, [drawn, total](PageGraphics&, bool ok) {
        // A job that did not go through has been said as such: nothing was printed to count.
        if (!ok) return;
        MsgBox(QStringLiteral("Escape stopped the labels after %1 of %2.").arg(drawn).arg(total) + kEol + kEol +
                   QStringLiteral("To print them all, print the labels again."),
               MsgIcon::Caution);
    });
}
