// Score adjustments: the dialog's checks and input rules, storing and removing an adjustment,
// showing it at the station, carrying it into the results and a linked primary's total, and
// the card reader kept off while the dialog is up.

#include "StationFixture.h"

#include "app/App.h"
#include "platform/core/Text.h"
#include "schedule/LinkTags.h"
#include "scoring/AdjustScoreWindow.h"

#include <QTest>

namespace {

class AdjustTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        App().AutoSave = false;
    }
    // A plain student judged at 200.00 in category 7, on screen.
    void judgedStudent(const QString& id = QStringLiteral("1001"), const QString& total = QStringLiteral("200.00"))
    {
        addCard({id, QStringLiteral("07-Trumpet"), {total}, total});
        judged().setCellTag(judged().lastIndex(), JudgedTag::PrintedMark, QStringLiteral("p"));
        addResult(id, QStringLiteral("07-Trumpet"), total,
                  QStringLiteral("92*") + FormatNumber(Val(total), QStringLiteral("0000.00")) + QStringLiteral("*080.00*120.00"));
        showStudent(id, QStringLiteral("07-Trumpet"), total);
    }
    // Opens the dialog with the Adjust Score button's action, types into it and presses
    // Finished; a refused entry is left with Close. Answers whether Finished closed it.
    bool adjust(const QString& text, const QString& comment = {})
    {
        bool finished = false;
        dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
            auto& d = static_cast<AdjustScoreWindow&>(w);
            d.AdjustmentNumber.setText(text);
            d.Comment.setText(comment);
            d.Finished.push();
            finished = !d.visible();
            if (!finished) d.CloseMe.push();
        });
        AdjustScore().OkToAdjust();
        return finished;
    }
    int card(const QString& id) { return rowOf(judged(), JudgedCol::ID, id); }
    int result(const QString& id) { return rowOf(results(), ResultsCol::ID, id); }
    QStringList tags(const QString& id)
    {
        const int r = card(id);
        return {AdjustTags::before(judged(), r), AdjustTags::points(judged(), r), AdjustTags::comment(judged(), r)};
    }
};

constexpr const char* kNumbersOnly = "Numbers only please in the Score Adjustment.";
constexpr const char* kRange = "The score adjustment may not cause the final total score to be greater than 9999.99";

TEST_F(AdjustTest, EntriesAcceptedAndRefused)
{
    struct Case {
        const char* text;
        const char* stored;  // nullptr: refused with the message
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"5", "5", nullptr, "205.00"},
        {"  5  ", "5", nullptr, "205.00"},
        {"-2.5", "-2.5", nullptr, "197.50"},
        {".5", ".5", nullptr, "200.50"},
        {"-10%", "-20", nullptr, "180.00"},
        {"10%", "20", nullptr, "220.00"},
        {"0.125%", "0.25", nullptr, "200.25"},
        {"9799.99", "9799.99", nullptr, "9999.99"},
        {"-200", "-200", nullptr, ".00"},
        {"+5", nullptr, kNumbersOnly, nullptr},
        {"10 %", nullptr, kNumbersOnly, nullptr},
        {"1,5", nullptr, kNumbersOnly, nullptr},
        {"10%5", nullptr, kNumbersOnly, nullptr},
        {"1-2", nullptr, kNumbersOnly, nullptr},
        {"1.2.3", nullptr, kNumbersOnly, nullptr},
        {"-", nullptr, kNumbersOnly, nullptr},
        {".", nullptr, kNumbersOnly, nullptr},
        {"5-", nullptr, kNumbersOnly, nullptr},
        {"9799.991", nullptr, kRange, nullptr},
        {"-200.01", nullptr, kRange, nullptr},
        {"5000%", nullptr, kRange, nullptr},
    };
    for (const Case& c : cases) {
        judged().deleteAllRows();
        results().deleteAllRows();
        Adjustment::Discard();
        judgedStudent();
        if (c.message) dialogs().answer(QString::fromLatin1(c.message));
        const bool finished = adjust(QString::fromLatin1(c.text), QStringLiteral("why"));
        EXPECT_EQ(finished, c.stored != nullptr) << c.text;
        if (c.stored) {
            EXPECT_EQ(tags(QStringLiteral("1001")), QStringList({"200.00", c.stored, "why"})) << c.text;
            EXPECT_EQ(shownTotal(), QString::fromLatin1(c.shown)) << c.text;
            EXPECT_EQ(results().cell(0, ResultsCol::Score), QString::fromLatin1(c.shown)) << c.text;
        } else {
            EXPECT_EQ(tags(QStringLiteral("1001")), QStringList({"", "", ""})) << c.text;
            EXPECT_EQ(shownTotal(), QStringLiteral("200.00")) << c.text;
            EXPECT_EQ(results().cell(0, ResultsCol::Score), QStringLiteral("200.00")) << c.text;
        }
        EXPECT_EQ(dialogs().pending(), 0) << c.text;
    }
}

TEST_F(AdjustTest, AnAdjustmentReachesTheResultsKeyTheNoteAndClearsTheReceiptMark)
{
    judgedStudent();
    results().addRow({QString(), QStringLiteral("07-Trumpet"), QStringLiteral("1002")});  // another student
    ASSERT_TRUE(adjust(QStringLiteral("5"), QStringLiteral("late card")));
    EXPECT_EQ(note(), QStringLiteral("Score increased 5.00 points. (late card) Original: 200.00"));
    const int r = result(QStringLiteral("1001"));
    EXPECT_EQ(results().cell(r, ResultsCol::Score), QStringLiteral("205.00"));
    // Only the total field changes; the tie-break fields stay in place.
    EXPECT_EQ(results().cell(r, ResultsCol::SortString), QStringLiteral("92*0205.00*080.00*120.00"));
    EXPECT_TRUE(tag(judged(), card(QStringLiteral("1001")), JudgedTag::PrintedMark).isEmpty());
    // An unlinked student's card keeps its own total.
    EXPECT_EQ(judged().cell(card(QStringLiteral("1001")), JudgedCol::Score), QStringLiteral("200.00"));

    ASSERT_TRUE(adjust(QStringLiteral("-12.5")));
    // The amount shows without its sign; the unit stays without a comment.
    EXPECT_EQ(note(), QStringLiteral("Score decreased 12.50 points. Original: 200.00"));
    EXPECT_EQ(shownTotal(), QStringLiteral("187.50"));
}

TEST_F(AdjustTest, ReAdjustingStartsFromTheOriginalTotal)
{
    judgedStudent();
    AdjustTags::set(judged(), 0, QStringLiteral("200.00"), QStringLiteral("10"), QStringLiteral("first"));
    // The stored card is shown at the station: its adjustment with it.
    Adjustment::ShowStoredAdjustment();
    EXPECT_EQ(shownTotal(), QStringLiteral("210.00"));
    EXPECT_EQ(note(), QStringLiteral("Score increased 10.00 points. (first) Original: 200.00"));
    ASSERT_TRUE(adjust(QStringLiteral("5"), QStringLiteral("second")));
    EXPECT_EQ(shownTotal(), QStringLiteral("205.00"));
    EXPECT_EQ(tags(QStringLiteral("1001")), QStringList({"200.00", "5", "second"}));
}

TEST_F(AdjustTest, ClearingOrAnAmountOfNothingRestoresTheOriginal)
{
    for (const char* clearing : {"", "   ", "0", "0%", "-0.00"}) {
        judged().deleteAllRows();
        results().deleteAllRows();
        Adjustment::Discard();
        judgedStudent();
        ASSERT_TRUE(adjust(QStringLiteral("5"), QStringLiteral("late"))) << clearing;
        judged().setCellTag(0, JudgedTag::PrintedMark, QStringLiteral("p"));
        ASSERT_TRUE(adjust(QString::fromLatin1(clearing))) << clearing;
        EXPECT_EQ(tags(QStringLiteral("1001")), QStringList({"", "", ""})) << clearing;
        EXPECT_TRUE(tag(judged(), 0, JudgedTag::PrintedMark).isEmpty()) << clearing;
        EXPECT_EQ(shownTotal(), QStringLiteral("200.00")) << clearing;
        EXPECT_TRUE(note().isEmpty()) << clearing;
        EXPECT_EQ(results().cell(0, ResultsCol::SortString), QStringLiteral("92*0200.00*080.00*120.00")) << clearing;
        // The dialog was closed: nothing of it is left.
        EXPECT_EQ(AdjustScoreWindow::existing(), nullptr) << clearing;
        EXPECT_FALSE(Loaded().found) << clearing;
    }
}

TEST_F(AdjustTest, ASecondaryUpdatesItsCardsAndItsPrimarysCombinedRow)
{
    const QString primary = QStringLiteral("1002");
    addCard({"1003", "05-Card 05", {"70"}, "70.00", kSecondaryKind, primary});
    addCard({"1004", "06-Card 06", {"75"}, "75.00", kSecondaryKind, primary});
    addCard({primary, "00-Oboe", {}, "", kPrimaryKind, "1003*1004"});
    AdjustTags::set(judged(), 2, QStringLiteral("145.00"), QStringLiteral("3"), QString());  // the primary's own
    addResult("1003", "05-Card 05", "70.00", "94*0070.00*070.00***********", kSecondaryKind, primary);
    addResult("1004", "06-Card 06", "75.00", "93*0075.00*075.00***********", kSecondaryKind, primary);
    addResult(primary, "00-Oboe", "148.00", "99*0145.00*145.00***********", kPrimaryKind, primary);
    showStudent(QStringLiteral("1003"), QStringLiteral("05-Card 05"), QStringLiteral("70.00"), kSecondaryKind, primary);
    ASSERT_TRUE(adjust(QStringLiteral("10%")));
    EXPECT_EQ(judged().cell(0, JudgedCol::Score), QStringLiteral("77.00"));
    EXPECT_EQ(tag(judged(), 0, JudgedTag::JudgeTotalSum), QStringLiteral("0077.00"));
    EXPECT_EQ(results().cell(result("1003"), ResultsCol::Score), QStringLiteral("77.00"));
    // The combined row: both secondaries' results and the primary's own adjustment.
    EXPECT_EQ(results().cell(result(primary), ResultsCol::Score), QStringLiteral("155.00"));
    EXPECT_EQ(results().cell(result(primary), ResultsCol::SortString), QStringLiteral("99*0155.00*145.00***********"));
    EXPECT_EQ(judged().cell(2, JudgedCol::Score), QString());  // the primary's card is not touched
}

TEST_F(AdjustTest, APrimaryIsAdjustedOnItsCombinedTotalOnceComplete)
{
    const QString primary = QStringLiteral("1002");
    addCard({primary, "00-Oboe", {}, "", kPrimaryKind, "1003*1004"});
    addResult("1003", "05-Card 05", "70.00", "94*0070.00", kSecondaryKind, primary);
    addResult(primary, "00-Oboe", "145.00", "99*0145.00*145.00", kPrimaryKind, primary);
    showPrimary(primary, QStringLiteral("00-Oboe"), {"70.00"}, QString());
    dialogs().answer(QStringLiteral("Scores must be complete before adjustments can be made."));
    AdjustScore().OkToAdjust();
    EXPECT_EQ(dialogs().beeps, 1);

    showPrimary(primary, QStringLiteral("00-Oboe"), {"70.00", "75.00"}, QStringLiteral("145.00"));
    ASSERT_TRUE(adjust(QStringLiteral("-5"), QStringLiteral("rule")));
    EXPECT_EQ(shownTotal(), QStringLiteral("140.00"));
    EXPECT_EQ(tags(primary), QStringList({"145.00", "-5", "rule"}));
    EXPECT_EQ(results().cell(result(primary), ResultsCol::Score), QStringLiteral("140.00"));
    EXPECT_EQ(results().cell(result(primary), ResultsCol::SortString), QStringLiteral("99*0140.00*145.00"));
    EXPECT_EQ(results().cell(result("1003"), ResultsCol::Score), QStringLiteral("70.00"));

    // Shown again later, the combined total carries the adjustment.
    Adjustment::Discard();
    showPrimary(primary, QStringLiteral("00-Oboe"), {"70.00", "75.00"}, QStringLiteral("145.00"));
    Adjustment::ShowStoredAdjustment();
    EXPECT_EQ(shownTotal(), QStringLiteral("140.00"));
}

TEST_F(AdjustTest, RefusedWithoutAStudentOrACompleteTotal)
{
    dialogs().answer(QStringLiteral("Please enter an ID number."));
    AdjustScore().OkToAdjust();
    cardMode_ = true;
    dialogs().answer(QStringLiteral("Please feed a card."));
    AdjustScore().OkToAdjust();
    showStudent(QStringLiteral("1001"), QStringLiteral("07-Trumpet"), QString());
    dialogs().answer(QStringLiteral("The total weighted scores must be complete before adjustments can be made."));
    AdjustScore().OkToAdjust();
    EXPECT_EQ(dialogs().beeps, 3);
    // Each refusal in card mode switched the reader off and on again.
    EXPECT_EQ(switches_, QStringList({"off", "on", "off", "on"}));
}

TEST_F(AdjustTest, TheCardReaderIsOffWhileTheDialogIsUpAndOnAtEveryWayOut)
{
    judgedStudent();
    cardMode_ = true;
    QStringList during;
    auto driveWith = [&](std::function<void(AdjustScoreWindow&)> steps) {
        dialogs().onModal(QStringLiteral("AdjustScore"), [&, steps](Window& w) {
            during << (readerOn_ ? "on" : "off");
            steps(static_cast<AdjustScoreWindow&>(w));
        });
        AdjustScore().OkToAdjust();
    };
    // Close.
    driveWith([](AdjustScoreWindow& d) { d.CloseMe.push(); });
    // A refused Finished leaves it off; Close then switches it on.
    dialogs().answer(QString::fromLatin1(kNumbersOnly));
    driveWith([&](AdjustScoreWindow& d) {
        d.AdjustmentNumber.setText(QStringLiteral("x"));
        d.Finished.push();
        during << (readerOn_ ? "on" : "off");
        d.CloseMe.push();
    });
    // A completed Finished.
    driveWith([](AdjustScoreWindow& d) {
        d.AdjustmentNumber.setText(QStringLiteral("5"));
        d.Finished.push();
    });
    // The dialog's close box.
    driveWith([](AdjustScoreWindow& d) { d.close(); });
    EXPECT_EQ(during, QStringList({"off", "off", "off", "off", "off"}));
    EXPECT_TRUE(readerOn_);
    EXPECT_EQ(switches_, QStringList({"off", "on", "off", "on", "off", "on", "off", "on"}));
}

TEST_F(AdjustTest, CloseKeepsTheTypedTextForTheSameStudentOnly)
{
    judgedStudent();
    dialogs().onModal(QStringLiteral("AdjustScore"), [](Window& w) {
        auto& d = static_cast<AdjustScoreWindow&>(w);
        d.AdjustmentNumber.setText(QStringLiteral("7"));
        d.CloseMe.push();
    });
    AdjustScore().OkToAdjust();
    EXPECT_TRUE(tags(QStringLiteral("1001")).join(QString()).isEmpty());  // nothing stored
    QString seen;
    dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
        seen = static_cast<AdjustScoreWindow&>(w).AdjustmentNumber.text();
        w.hide();
    });
    AdjustScore().OkToAdjust();
    EXPECT_EQ(seen, QStringLiteral("7"));

    // Another student looked up: the dialog starts afresh with his stored adjustment.
    Adjustment::Discard();
    judgedStudent(QStringLiteral("1005"), QStringLiteral("150.00"));
    AdjustTags::set(judged(), card(QStringLiteral("1005")), QStringLiteral("150.00"), QStringLiteral("-4"), QString());
    AdjustScore().OkToAdjust();
    EXPECT_EQ(seen, QStringLiteral("-4"));
}

// The texts kept by Close (or Escape) show again selected: the next entry typed replaces them,
// where typed after them it would be refused as no number ("77") or run into the old comment.
TEST_F(AdjustTest, KeptTextsShowSelectedSoTheNextEntryReplacesThem)
{
    judgedStudent();
    dialogs().onModal(QStringLiteral("AdjustScore"), [](Window& w) {
        auto& d = static_cast<AdjustScoreWindow&>(w);
        QTest::keyClicks(&d.AdjustmentNumber, QStringLiteral("7"));
        QTest::keyClicks(&d.Comment, QStringLiteral("Over time"));
        QTest::keyClick(&d.Comment, Qt::Key_Escape);
    });
    AdjustScore().OkToAdjust();
    ASSERT_TRUE(AdjustScore().isHidden());
    ASSERT_EQ(AdjustScore().Comment.text(), QStringLiteral("Over time"));
    bool finished = false;
    dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
        auto& d = static_cast<AdjustScoreWindow&>(w);
        EXPECT_EQ(d.AdjustmentNumber.selectedText(), QStringLiteral("7"));
        EXPECT_EQ(d.Comment.selectedText(), QStringLiteral("Over time"));
        QTest::keyClicks(&d.AdjustmentNumber, QStringLiteral("-5.5"));
        QTest::keyClicks(&d.Comment, QStringLiteral("Late"));
        QTest::keyClick(&d.AdjustmentNumber, Qt::Key_Return);
        finished = !d.visible();
        if (!finished) d.CloseMe.push();
    });
    AdjustScore().OkToAdjust();
    EXPECT_TRUE(finished) << dialogs().messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tags(QStringLiteral("1001")), QStringList({"200.00", "-5.5", "Late"}));
}

TEST_F(AdjustTest, AnAdjustmentNeverOutlivesTheCardItBelongsTo)
{
    judgedStudent();
    AdjustTags::set(judged(), 0, QStringLiteral("200.00"), QStringLiteral("10"), QStringLiteral("old"));
    Adjustment::ShowStoredAdjustment();
    ASSERT_TRUE(Loaded().found);
    // "Enter New Scores": the card is replaced by one of new scores (new stamp, no tags),
    // posted without the old adjustment, and shown with its own total.
    judged().removeRow(0);
    addCard({"1001", "07-Trumpet", {"150"}, "150.00", {}, {}, QStringLiteral("3/14/2026 2:00:00 PM")});
    results().setCell(0, ResultsCol::Score, QStringLiteral("150.00"));
    results().setCell(0, ResultsCol::SortString, QStringLiteral("92*0150.00*080.00*120.00"));
    showStudent(QStringLiteral("1001"), QStringLiteral("07-Trumpet"), QStringLiteral("150.00"));
    QString seen = QStringLiteral("unset");
    dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
        auto& d = static_cast<AdjustScoreWindow&>(w);
        seen = d.AdjustmentNumber.text();
        d.AdjustmentNumber.setText(QStringLiteral("5"));
        d.Finished.push();
    });
    AdjustScore().OkToAdjust();
    EXPECT_TRUE(seen.isEmpty());
    // Measured from the new total, not from the old card's original.
    EXPECT_EQ(shownTotal(), QStringLiteral("155.00"));
    EXPECT_EQ(tags(QStringLiteral("1001")), QStringList({"150.00", "5", ""}));
}

// Scores on screen that no stored card holds (a card deleted since it was shown, or one that a
// stopped run took back out of the event) are never adjusted: the organiser is told so in words,
// and neither the screen, the cards nor the results change.
TEST_F(AdjustTest, ScoresThatNoStoredCardHoldsAreNeverAdjusted)
{
    addResult(QStringLiteral("1001"), QStringLiteral("07-Trumpet"), QStringLiteral("200.00"), QStringLiteral("92*0200.00"));
    showStudent(QStringLiteral("1001"), QStringLiteral("07-Trumpet"), QStringLiteral("200.00"));
    cardMode_ = true;
    bool opened = false;
    dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
        opened = true;
        auto& d = static_cast<AdjustScoreWindow&>(w);
        d.AdjustmentNumber.setText(QStringLiteral("5"));
        d.Finished.push();
    });
    dialogs().answer(QStringLiteral("ID# 1001 has no judged card in this event, so there is nothing to adjust."));
    AdjustScore().OkToAdjust();
    EXPECT_FALSE(opened);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(dialogs().beeps, 1);
    EXPECT_EQ(judged().rowCount(), 0);
    EXPECT_EQ(results().cell(0, ResultsCol::Score), QStringLiteral("200.00"));
    EXPECT_EQ(results().cell(0, ResultsCol::SortString), QStringLiteral("92*0200.00"));
    EXPECT_EQ(shownTotal(), QStringLiteral("200.00"));
    EXPECT_TRUE(note().isEmpty());
    // The reader is off while the refusal is said, and on again after it.
    EXPECT_EQ(switches_, QStringList({"off", "on"}));
}

} // namespace
