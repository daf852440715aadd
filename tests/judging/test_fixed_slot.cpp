// A student with a fixed slot ("1003*") from the roster to his school's e-mail: the organiser
// may give or take the mark with Change An ID until he is judged, and not once he is judged or
// waits at the Judge window, typed in or part-fed. Whichever way in, the roster, the judged
// cards, the results, the No Shows, his receipt and the message to his school know him by one
// ID.

#include "StationFixture.h"

#include "mail/EmailResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "rostertools/NoShowsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "support/MailServerSettings.h"
#include "support/headless/EventWait.h"
#include "support/headless/TestMailServer.h"

#include <algorithm>

namespace {

class FixedSlotTest : public StationTest {
protected:
    // Types `to` over `from` in the roster's ID column, as Change An ID lets the organiser do;
    // the messages it brought up.
    QStringList changeId(const QString& from, const QString& to)
    {
        ListBox& roster = Students().StudentList;
        roster.setColumnType(StudentCol::ID, ColumnType::Editable);
        const int row = rowWithId(roster, StudentCol::ID, from);
        EXPECT_GE(row, 0) << from.toStdString();
        if (row < 0) return {};
        dialogs().messages.clear();
        roster.CellGotFocus(row, StudentCol::ID);
        roster.setCell(row, StudentCol::ID, to);
        roster.CellLostFocus(row, StudentCol::ID);
        Pump();
        roster.setColumnType(StudentCol::ID, ColumnType::Default);
        return dialogs().messages;
    }
    static QString nameOf(const QString& id)
    {
        const ListBox& roster = Students().StudentList;
        const int r = rowWithId(roster, StudentCol::ID, id);
        return r < 0 ? QString() : roster.cell(r, StudentCol::FirstName) + QLatin1Char(' ') + roster.cell(r, StudentCol::LastName);
    }
    static QString schoolOf(const QString& id)
    {
        const ListBox& roster = Students().StudentList;
        const int r = rowWithId(roster, StudentCol::ID, id);
        return r < 0 ? QString() : roster.cell(r, StudentCol::School);
    }
    static const std::vector<QStringList>& threeJudges()
    {
        static const std::vector<QStringList> raws{{"40", "30", "20"}, {"41", "31", "21"}, {"42", "32", "22"}};
        return raws;
    }
};

TEST_F(FixedSlotTest, TheMarkStaysAsItWasOnceAStudentIsJudgedOrWaitsAndEveryListAgrees)
{
    const QString posted = plainId(1);          // judged without the mark, then given it
    const QString linkedPlain = secondaryIdsOf(primaryId()).value(0);  // a linked card, likewise
    const QString typed = plainId(2) + '*';     // marked before judging, typed in by his number
    const QString fed = plainId(3) + '*';       // marked before judging, one of his two cards fed
    setCategory(3, 2, false);
    for (const QString& id : {typed, fed}) {
        SCOPED_TRACE(id.toStdString());
        // Before he is judged the mark comes and goes freely.
        EXPECT_EQ(changeId(id.chopped(1), id), QStringList());
        EXPECT_GE(rowWithId(Students().StudentList, StudentCol::ID, id), 0);
    }

    // 1. Posted, then given the mark: refused in the words of any change of a judged ID.
    for (const QString& id : {posted, linkedPlain}) {
        SCOPED_TRACE(id.toStdString());
        score(id, threeJudges());
        ASSERT_GE(rowWithId(results(), ResultsCol::ID, id), 0);
        dialogs().answer(QStringLiteral("has been judged"));
        EXPECT_EQ(changeId(id, id + '*'),
                  QStringList{nameOf(id) + QStringLiteral(" has been judged: the scores are filed under this ID, so it "
                                                          "cannot be changed. The ID ") +
                              id + QStringLiteral(" was put back.")});
        EXPECT_GE(rowWithId(Students().StudentList, StudentCol::ID, id), 0);
    }
    // A linked record's master copy and its group's tags keep the ID too.
    EXPECT_GE(rowWithId(Links().Secondary, StudentCol::ID, linkedPlain), 0);

    // 2. Typed in by his number at the Judge window, his scores typed: the mark stays.
    go(typed.chopped(1));
    ASSERT_EQ(J().ScoreStudent.cell(0, ScoreStudentCol::ID), typed);
    setRaws(threeJudges());
    const QString typedRefusal = QStringLiteral("Change An ID is not available while student ID# ") + typed +
                                 QStringLiteral(" waits at the Judge window with scores typed but not accepted. Accept "
                                                "his scores (Accept Scores) or abort them (Abort Scoring), then use "
                                                "Change An ID again.");
    dialogs().answer(typedRefusal);
    EXPECT_EQ(changeId(typed, typed.chopped(1)), QStringList{typedRefusal});
    J().AcceptScores.push();
    EXPECT_EQ(dialogs().pending(), 0);

    // 3. One of his two cards fed: the mark stays; his second card posts him under it.
    chooseModel(SimModel::Acp200);
    feed(card(1, fed.chopped(1), {40, 30, 20}));
    ASSERT_EQ(J().FormCount, 1);
    ASSERT_EQ(J().ScoreStudent.cell(0, ScoreStudentCol::ID), fed);
    const QString fedRefusal = QStringLiteral("Change An ID is not available while student ID# ") + fed +
                               QStringLiteral(" waits at the Judge window with 1 of his 2 judge cards fed. Feed his "
                                              "remaining cards, then use Change An ID again.");
    dialogs().answer(fedRefusal);
    EXPECT_EQ(changeId(fed, fed.chopped(1)), QStringList{fedRefusal});
    feed(card(2, fed.chopped(1), {41, 31, 21}));
    EXPECT_EQ(J().FormCount, 0);
    EXPECT_EQ(dialogs().pending(), 0);

    // The roster, the judged cards and the results name each of them alike.
    const QStringList all{posted, linkedPlain, typed, fed};
    for (const QString& id : all) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_GE(rowWithId(Students().StudentList, StudentCol::ID, id), 0);
        EXPECT_GE(rowWithId(judged(), JudgedCol::ID, id), 0);
        EXPECT_GE(rowWithId(results(), ResultsCol::ID, id), 0);
    }
    // None of them is missing from the No Shows' point of view.
    NoShowsWindow& noShows = NoShows();
    noShows.CatList.setListIndex(0);  // All
    ASSERT_GT(noShows.Missing.rowCount(), 0);
    for (int r = 0; r < noShows.Missing.rowCount(); ++r)
        EXPECT_FALSE(all.contains(noShows.Missing.cell(r, MissingCol::ID))) << noShows.Missing.cell(r, MissingCol::ID).toStdString();
    noShows.close();

    // Every receipt prints once, with the ID the roster shows, and is marked printed: a second
    // run finds none missing.
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("4 Receipts have been printed."));
    printers().print();
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    QStringList printed;
    for (const auto& job : printers().jobs) printed << job->drawn[3].text;
    printed.sort();
    QStringList sorted = all;
    sorted.sort();
    EXPECT_EQ(printed, sorted);
    dialogs().answer(QStringLiteral("All student receipts have already been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0);

    // The e-mail to every school: each of them with his scores, none a no-show.
    TestMailServer server;
    ASSERT_EQ(server.startError(), QString());
    UseTestMailServer(server.port());
    dialogs().onModal(QStringLiteral("EmailResults"), [](Window&) {});
    OpenEmailResults();
    EmailResultsWindow& mail = EmailResults();
    mail.ReturnAddress.setText(QStringLiteral("chair@example.org"));
    mail.IncludeIDs.setValue(true);
    mail.SchoolsList.setListIndex(0);
    mail.SendNow.push();
    ASSERT_TRUE(WaitUntil([&] { return !mail.running(); }, 60000));
    const QList<TestMailServer::Delivered> got = server.delivered();
    const ListBox& directors = Director().DirectorList;
    for (const QString& id : all) {
        SCOPED_TRACE(id.toStdString());
        const QString school = schoolOf(id);
        int d = 0;
        while (d < directors.rowCount() && directors.cell(d, DirectorCol::School) != school) ++d;
        ASSERT_LT(d, directors.rowCount());
        const QString to = directors.cell(d, DirectorCol::Email);
        QStringList lines;
        for (const auto& m : got)
            if (m.recipients == QStringList{to}) lines = TestMailServer::bodyLines(m.data);
        ASSERT_FALSE(lines.isEmpty()) << "no message to " << to.toStdString();
        const QString entry = id + QStringLiteral("  ") + nameOf(id);
        const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.startsWith(entry); });
        ASSERT_NE(line, lines.cend()) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(line->contains(QStringLiteral("No Show"))) << line->toStdString();
    }
    mail.close();
}

} // namespace
