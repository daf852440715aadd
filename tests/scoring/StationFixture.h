#pragma once
// The judging station's side of the scoring tests: the student on screen, his grid, a
// primary's combined totals, the adjustment note and the card reader's switch, installed as
// the station that the store, the adjustments and re-totalling use.

#include "ScoringFixture.h"

#include "platform/Controls.h"
#include "scoring/ScoringStation.h"

#include <QWidget>

#include <memory>

class StationTest : public ScoringTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts a student on screen: his record (ID and category reference; kind and primary in
    // the link tags) and a grid whose grand total is `total` ("" while incomplete).
    void showStudent(const QString& id, const QString& category, const QString& total, const QString& kind = {},
                     const QString& primary = {});
    // Puts a primary on screen with his combined totals: one row per secondary score, then
    // "GRAND TOTAL" and the total, or "Scores are" / "incomplete.".
    void showPrimary(const QString& id, const QString& category, const QStringList& secondaryScores,
                     const QString& total);
    QString shownTotal() const;
    QString note() const { return lists_->AdjustmentMsg.text(); }

    struct Lists : QWidget {
        Lists();
        ListBox ScoreStudent;
        ListBox Scores;
        ListBox ScratchBox;
        StaticText AdjustmentMsg;
        ProgressBar ProgressBar1;
    };
    std::unique_ptr<Lists> lists_;
    // The card reader: chosen or not, switched on or off, and the switches made.
    bool cardMode_ = false;
    bool readerOn_ = true;
    QStringList switches_;

private:
    ScoringStation previous_;
};
