// The score receipt's pages, drawn from what the Judge window holds: the student page (his
// fields, every judge's weighted scores per line, the dropped judges, the points each line is
// worth) and a linked primary's combined totals page.

#include "judging/JudgeWindow.h"

#include "formats/CategoryReference.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "printing/PrintLayout.h"
#include "setup/SetupWindow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGridTop = 40;
const QString kReceiptFont = QStringLiteral("Times New Roman");
// A line too long for its place (a long category or score line name, a long adjustment note) is
// set smaller down to this size, and cut with "…" only when it is too long even then.
constexpr int kLeastReceiptSize = 8;

// Lines of the receipt sit on a grid: line n at y = 40 + n x the line height of the size in
// force when that line is drawn.
double lineY(PageGraphics& g, int n)
{
    return kGridTop + n * g.textHeight();
}

} // namespace

int JudgeWindow::drawReceiptHeader(PageGraphics& g, const ReceiptContext& rc)
{
    SetPlainStyle(g, 16);
    g.setBold(true);
    g.setUnderline(true);
    DrawCentred(g, PageHeading(g, rc.eventName, QString(), rc.width), rc.width, lineY(g, 0));
    SetPlainStyle(g, 12);
    DrawCentred(g, LongDate(rc.started.date()) + QStringLiteral(", ") + ShortTime(rc.started), rc.width, lineY(g, 2));
    return 5;
}

int JudgeWindow::drawReceiptFields(PageGraphics& g, const ReceiptContext& rc, int n, const QString& id,
                                   const QString& category)
{
    const double half = rc.width / 2;
    for (int c = 0; c <= ScoreStudent.columnCount() - 2; ++c) {
        if (c == ScoreStudentCol::EL) continue;
        const QString label =
            c == ScoreStudentCol::Gd ? QStringLiteral("Grade:") : ScoreStudent.heading(c) + QLatin1Char(':');
        QString value = ScoreStudent.cell(0, c);
        if (c == ScoreStudentCol::ID) value = id;
        if (c == ScoreStudentCol::Category) value = category;
        const double y = lineY(g, n);
        DrawRightAligned(g, label, half, y);
        g.setBold(c == ScoreStudentCol::FirstName || c == ScoreStudentCol::LastName);
        // A value wider than the rest of the line is cut at the page's edge (a point short of it,
        // for the fraction a whole-point width leaves out).
        const int x = WholePoints(half) + 5;
        DrawInColumn(g, value, x, WholePoints(rc.width) - 1 - x, y);
        g.setBold(false);
        ++n;
    }
    return n;
}

double JudgeWindow::ReceiptFooterRoom(const QPageLayout& page, double descent)
{
    // A printer that keeps further from the paper's foot than the page's own margin takes that
    // much of the room under the footer first.
    const double nearer = std::max(0.0, page.margins(QPageLayout::Point).bottom() - kPageMargin);
    return std::max(kReceiptFooterRoom - nearer, std::ceil(descent));
}

void JudgeWindow::drawReceiptFooter(PageGraphics& g, const ReceiptContext& rc, double lowest)
{
    // The page's lines end above the footer: on a page too short for them (Letter in Landscape
    // holds a score set of a few lines, not of twelve) the receipt is not printed at all, rather
    // than with its points over its footer or off the page. What would give it room is said: the
    // page upright, a longer paper, and a printer that prints nearer the edges where the one
    // chosen keeps further from them than the page's own margins.
    SetPlainStyle(g, 12);
    if (lowest + g.textDescent() > rc.footerY - g.textAscent()) {
        const QPageLayout& page = g.pageLayout();
        const QMarginsF margins = page.margins(QPageLayout::Point);
        const bool wideMargins = std::max({margins.left(), margins.top(), margins.right(), margins.bottom()}) > kPageMargin + 0.5;
        g.cannotPrint(QStringLiteral("The receipt does not fit on the paper chosen (%1): its lines would run into "
                                     "its footer or off the page. Choose %2%3.")
                          .arg(PaperText(page),
                               page.orientation() == QPageLayout::Landscape ? QStringLiteral("Portrait or a longer paper")
                                                                            : QStringLiteral("a longer paper"),
                               wideMargins ? QStringLiteral(", or a printer that prints nearer the paper's edges")
                                           : QString()));
    }
    g.setItalic(true);
    const QString note = AdjustmentMsg.text();
    if (!note.isEmpty()) {
        g.setColor(QColor(255, 0, 0));
        g.setBold(true);
        DrawFittedCentred(g, note, rc.width, rc.footerY, kLeastReceiptSize);
    } else {
        g.setColor(QColor(0, 0, 0));
        DrawCentred(g, QStringLiteral("Scores do not necessarily reflect chair or rank positions."), rc.width, rc.footerY);
    }
    g.setItalic(false);
    g.setBold(false);
    g.setColor(QColor(0, 0, 0));
}

void JudgeWindow::drawStudentPage(PageGraphics& g, const ReceiptContext& rc)
{
    g.setFont(kReceiptFont);
    int n = drawReceiptHeader(g, rc);
    // The ID as the roster, the printouts and the e-mail give it, a fixed-slot mark included:
    // one ID on every paper the student and his school see.
    n = drawReceiptFields(g, rc, n, ScoreStudent.cell(0, ScoreStudentCol::ID),
                          ScoreStudent.cell(0, ScoreStudentCol::Category));

    // The score set's lines in use, by the card line they are marked on (the grid's rows).
    const SetupWindow& setup = Setup();
    std::vector<const SetupWindow::ScoreLine*> byCard;
    if (ScoreStyle >= 0 && ScoreStyle < int(setup.ScoreSets.size())) {
        const SetupWindow::ScoreSet& set = setup.ScoreSets[size_t(ScoreStyle)];
        for (int k = 0; k <= ScoreLines; ++k)
            for (int p : LinePositions)
                if (IntVal(set[size_t(p)][ScoreLineField::CardLine]) == k) {
                    byCard.push_back(&set[size_t(p)]);
                    break;
                }
    }
    const auto lineName = [&](int k) {
        return k < int(byCard.size()) ? (*byCard[size_t(k)])[ScoreLineField::Name] : QString();
    };

    // The table: a name column, one column per judge who scored, then the line totals; placed a
    // third of the free width from the left.
    const int C = WholeWidth(g, QStringLiteral("        000.00"));
    int judges = 0;
    for (int k = 1; k <= kMaxJudges; ++k)
        if (Scores.rowCount() > 0 && !Scores.cell(0, GridCol::weighted(k)).isEmpty()) ++judges;
    int N = WholeWidth(g, QStringLiteral("TOTALS"));
    for (int k = 0; k <= ScoreLines; ++k) N = std::max(N, WholeWidth(g, lineName(k)));
    // Names too long for the page share what the score columns leave (a point short of the
    // width, for the fraction a whole-point width leaves out); each is fitted into it.
    N = std::max(std::min(N, WholePoints(rc.width) - 1 - C * (judges + 1)), 0);
    const int T = N + C * (judges + 1);
    const double M = (rc.width - T) / 3;
    const int x0 = WholePoints(M + N);
    const auto columnEnd = [&](int k) { return x0 + k * C; };  // k = 1..judges + 1

    n += 3;
    for (int k = 1; k <= judges + 1; ++k) {
        const QString heading = k <= judges ? QStringLiteral("JUDGE %1").arg(k) : QStringLiteral("TOTALS");
        DrawRightAligned(g, heading, columnEnd(k), lineY(g, n));
        if (k <= judges && isDropped(k)) {
            g.setItalic(true);
            DrawRightAligned(g, QStringLiteral("Dropped"), columnEnd(k), lineY(g, n - 1));
            g.setItalic(false);
        }
    }
    const int last = Scores.rowCount() - 1;
    for (int r = 0; r <= last; ++r) {
        ++n;
        const double y = lineY(g, n);
        DrawFittedRightAligned(g, r == last ? QStringLiteral("TOTALS") : lineName(r), WholePoints(M) + N, N, y,
                               kLeastReceiptSize);
        g.setUnderline(r == last - 1);
        for (int k = 1; k <= judges + 1; ++k) {
            const int column = k <= judges ? GridCol::weighted(k) : GridCol::Total;
            g.setBold(r == last && column == GridCol::Total);
            DrawRightAligned(g, Scores.cell(r, column), columnEnd(k), y);
        }
        g.setBold(false);
        g.setUnderline(false);
    }

    // What each line is worth at the top raw score, and the sum.
    n += 4;
    g.setBold(true);
    DrawCentred(g, QStringLiteral("Maximum Possible Points Per Judge"), rc.width, lineY(g, n));
    g.setBold(false);
    n += 2;
    const double half = rc.width / 2;
    const double valueEnd = WholePoints(half) + WholeWidth(g, QStringLiteral(" 000"));
    int sum = 0;
    for (int k = 0; k < int(byCard.size()); ++k) {
        const SetupWindow::ScoreLine& line = *byCard[size_t(k)];
        const double y = lineY(g, n);
        DrawFittedRightAligned(g, line[ScoreLineField::Name] + QLatin1Char(':'), half, WholePoints(half), y,
                               kLeastReceiptSize);
        g.setUnderline(k == int(byCard.size()) - 1);
        DrawRightAligned(g, line[ScoreLineField::Value], valueEnd, y);
        g.setUnderline(false);
        sum += IntVal(line[ScoreLineField::Value]);
        ++n;
    }
    DrawRightAligned(g, QStringLiteral("Total Possible:"), half, lineY(g, n));
    DrawRightAligned(g, QString::number(sum), valueEnd, lineY(g, n));

    drawReceiptFooter(g, rc, lineY(g, n));
}

void JudgeWindow::drawCombinedPage(PageGraphics& g, const ReceiptContext& rc)
{
    g.setFont(kReceiptFont);
    const int L = ScratchBox.lastIndex();
    const QString category = PrimaryDisplayed.value() ? ScoreStudent.cell(0, ScoreStudentCol::Category)
                                                      : ScratchBox.cell(L, ScratchCol::Category);
    int n = drawReceiptHeader(g, rc);
    n = drawReceiptFields(g, rc, n, TempID, category);

    n += 4;
    SetPlainStyle(g, 14);
    g.setBold(true);
    g.setUnderline(true);
    DrawFittedCentred(g, QStringLiteral("Totals From All ") + Setup().categoryLookup().nameOf(category) + QStringLiteral(" Judges"),
                      rc.width, lineY(g, n), kLeastReceiptSize);
    SetPlainStyle(g, 12);
    n += 5;
    const double half = rc.width / 2;
    const double valueEnd = WholePoints(half) + 5 + WholeWidth(g, QStringLiteral("9999.99"));
    for (int i = 0; i <= L; ++i) {
        if (i == L) {
            g.setBold(true);
            ++n;
        }
        const double y = lineY(g, n);
        DrawFittedRightAligned(g,
                               i == L ? QStringLiteral("GRAND TOTAL:")
                                      : ScratchBox.cell(i, ScratchCol::Category) + QLatin1Char(':'),
                               half, WholePoints(half), y, kLeastReceiptSize);
        DrawRightAligned(g, ScratchBox.cell(i, ScratchCol::Score), valueEnd, y);
        g.setBold(false);
        ++n;
    }
    drawReceiptFooter(g, rc, lineY(g, n - 1));
}
