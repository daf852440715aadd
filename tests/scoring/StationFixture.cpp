/*
 * Points the shared Station() hooks at controls the fixture owns, so code that goes through them
 * works on lists the test has filled. showStudent and showPrimary lay out one student, and
 * shownTotal reads the total back from whichever list the visibility of ScratchBox selects. SetUp
 * saves the earlier hooks and TearDown restores them.
 */
#include "StationFixture.h"

#include "schedule/LinkTags.h"

StationTest::Lists::Lists()
    : ScoreStudent(this, QStringLiteral("ScoreStudent")),
      Scores(this, QStringLiteral("Scores")),
      ScratchBox(this, QStringLiteral("ScratchBox")),
      AdjustmentMsg(this, QStringLiteral("AdjustmentMsg"), 0, 0, 300, 20),
      ProgressBar1(this, QStringLiteral("ProgressBar1"), 0, 30, 200, 20)
{
    ScoreStudent.setColumnCount(10);
    Scores.setColumnCount(12);
    ScratchBox.setColumnCount(2);
    ScratchBox.setVisible(false);
    ProgressBar1.setVisible(false);
}

void StationTest::SetUp()
{
    ScoringTest::SetUp();
    lists_ = std::make_unique<Lists>();
    // The judging station's own hooks come back when the test ends.
    previous_ = Station();
    ScoringStation& s = Station();
    s.ScoreStudent = &lists_->ScoreStudent;
    s.Scores = &lists_->Scores;
    s.ScratchBox = &lists_->ScratchBox;
    s.AdjustmentMsg = &lists_->AdjustmentMsg;
    s.ProgressBar1 = &lists_->ProgressBar1;
    // cardMode_ is read at each call, so a test can change it after SetUp.
    s.cardMode = [this] { return cardMode_; };
    // Only changes of state are logged: starting from off, the calls on, on, off add just "on" and
    // "off".
    s.ReaderON = [this] {
        if (readerOn_) return;
        readerOn_ = true;
        switches_ << QStringLiteral("on");
    };
    s.ReaderOFF = [this] {
        if (!readerOn_) return;
        readerOn_ = false;
        switches_ << QStringLiteral("off");
    };
}

void StationTest::TearDown()
{
    // The hooks are restored before the lists are destroyed, or Station() would keep pointers to
    // freed controls.
    Station() = previous_;
    lists_.reset();
    ScoringTest::TearDown();
}

void StationTest::showStudent(const QString& id, const QString& category, const QString& total, const QString& kind,
                              const QString& primary)
{
    ListBox& student = lists_->ScoreStudent;
    student.deleteAllRows();
    student.addRow({id, QStringLiteral("First") + id, QStringLiteral("Last") + id, category});
    student.setCellTag(0, LinkTag::Kind, kind);
    student.setCellTag(0, LinkTag::Key, primary);
    ListBox& grid = lists_->Scores;
    grid.deleteAllRows();
    grid.addRow({QStringLiteral("A")});
    grid.addRow({QStringLiteral("TL")});
    grid.setCell(1, 11, total);
    lists_->ScratchBox.setVisible(false);
    lists_->AdjustmentMsg.setText(QString());
}

void StationTest::showPrimary(const QString& id, const QString& category, const QStringList& secondaryScores,
                              const QString& total)
{
    // This hides ScratchBox and blanks the grid's total, so the box has to be shown after it.
    showStudent(id, category, QString(), kPrimaryKind);
    ListBox& box = lists_->ScratchBox;
    box.deleteAllRows();
    for (const QString& score : secondaryScores) box.addRow({QStringLiteral("card"), score});
    // The closing row comes last either way: scores 80 and 90 with total 170 make three rows
    // ending in "170", and an empty total ends in "incomplete." instead.
    if (total.isEmpty())
        box.addRow({QStringLiteral("Scores are"), QStringLiteral("incomplete.")});
    else
        box.addRow({QStringLiteral("GRAND TOTAL"), total});
    box.setVisible(true);
}

QString StationTest::shownTotal() const
{
    const ListBox& box = lists_->ScratchBox.visible() ? lists_->ScratchBox : lists_->Scores;
    return OnScreen::lastCell(&box);
}
