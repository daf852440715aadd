/*
 * Turns the lists held by the program's windows into sorted text lines and checks what the dialog
 * script has shown. A dump reads the list at the moment of the call and keeps nothing between
 * calls, so lines taken before a stage can be compared with lines taken after it. Judged cards are
 * joined to the roster by ID, while results rows supply their own names. The two checks use
 * non-fatal expectations, so the calling test runs on after a mismatch.
 */
#include "DayDump.h"

#include "platform/ListBox.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "scoring/JudgedWindow.h"
#include "support/ScriptedDialogs.h"

#include <QSet>
#include <gtest/gtest.h>

namespace day {

namespace {

// Needs a valid roster row: a -1 from RosterRowOf must be handled before calling this.
QString nameOf(const ListModel& roster, int r)
{
    return roster.cell(r, StudentCol::Category) + QLatin1Char(' ') + roster.cell(r, StudentCol::FirstName) +
           QLatin1Char(' ') + roster.cell(r, StudentCol::LastName);
}

QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

} // namespace

QStringList RosterLines()
{
    const ListModel& roster = Students().StudentList;
    QStringList out;
    for (int r = 0; r < roster.rowCount(); ++r)
        out << QStringList{roster.cell(r, StudentCol::FirstName) + QLatin1Char(' ') + roster.cell(r, StudentCol::LastName),
                           roster.cell(r, StudentCol::Category), roster.cell(r, StudentCol::School),
                           roster.cell(r, StudentCol::Gd), roster.cell(r, StudentCol::EL),
                           roster.cell(r, StudentCol::Jdg)}
                   .join(QLatin1Char('|'));
    return sorted(out);
}

QStringList DirectorLines()
{
    const ListModel& list = Director().DirectorList;
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << QStringList{list.cell(r, DirectorCol::School), list.cell(r, DirectorCol::FirstName),
                           list.cell(r, DirectorCol::LastName), list.cell(r, DirectorCol::Email)}
                   .join(QLatin1Char('|'));
    return sorted(out);
}

int RosterRowOf(const QString& id)
{
    const ListModel& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (roster.cell(r, StudentCol::ID) == id) return r;
    return -1;
}

// The category is part of the match because one student can hold several roster rows, each with
// its own ID. The first matching row wins.
QString IdOf(const QString& first, const QString& last, const QString& categoryRef)
{
    const ListModel& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (roster.cell(r, StudentCol::FirstName) == first && roster.cell(r, StudentCol::LastName) == last &&
            roster.cell(r, StudentCol::Category) == categoryRef)
            return roster.cell(r, StudentCol::ID);
    return {};
}

QStringList JudgedLines()
{
    const ListModel& judged = Judged().JudgedList;
    const ListModel& roster = Students().StudentList;
    QStringList out;
    for (int r = 0; r < judged.rowCount(); ++r) {
        const QString id = judged.cell(r, JudgedCol::ID);
        // Looked up afresh for each card by a scan of the roster, so the two lists need not share
        // an order.
        const int s = RosterRowOf(id);
        QStringList raws;
        // Blank raw cells are skipped, so 80, blank, 90 gives "80,90". The column count bounds the
        // loop when the list has fewer columns than LastRaw.
        for (int c = JudgedCol::FirstRaw; c <= JudgedCol::LastRaw && c < judged.columnCount(); ++c)
            if (!judged.cell(r, c).isEmpty()) raws << judged.cell(r, c);
        out << (s < 0 ? QLatin1Char('?') + id : nameOf(roster, s)) + QLatin1Char('|') + raws.join(QLatin1Char(','));
    }
    return sorted(out);
}

QStringList ResultsLines()
{
    const ListModel& results = Results().rList;
    QStringList out;
    for (int r = 0; r < results.rowCount(); ++r)
        out << results.cell(r, ResultsCol::Category) + QLatin1Char(' ') + results.cell(r, ResultsCol::FirstName) +
                   QLatin1Char(' ') + results.cell(r, ResultsCol::LastName) + QLatin1Char('|') +
                   results.cell(r, ResultsCol::School);
    return sorted(out);
}

void ExpectMessagesSince(const ScriptedDialogs& dialogs, qsizetype from, const QStringList& expected)
{
    const QStringList shown = dialogs.messages.mid(from);
    // Comparing the sizes first keeps expected[i] in range below. With from = 2 and five messages,
    // those at 2, 3 and 4 need exactly three expected texts.
    bool same = shown.size() == expected.size();
    for (qsizetype i = 0; same && i < shown.size(); ++i) same = shown[i].contains(expected[i]);
    EXPECT_TRUE(same) << "shown:\n  " << shown.join(QStringLiteral("\n  ")).toStdString() << "\nexpected:\n  "
                      << expected.join(QStringLiteral("\n  ")).toStdString();
}

void ExpectScriptDone(const ScriptedDialogs& dialogs)
{
    // On failure the descriptions name the answers still queued.
    EXPECT_EQ(dialogs.pending(), 0) << dialogs.pendingDescriptions().join(QStringLiteral("; ")).toStdString();
}

} // namespace day
