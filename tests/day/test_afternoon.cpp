// The afternoon of the event day on a small judged event whose last room is still open, as
// the morning leaves it: the event saved, one judge room unjudged, nothing left to answer.

#include "DayAfternoon.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "judging/JudgeWindow.h"
#include "platform/Menu.h"
#include "scoring/AdjustScoreWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/FullEvent.h"

#include <QDir>
#include <QFile>

namespace {

class AfternoonTest : public AppTest {};

} // namespace

TEST_F(AfternoonTest, TheOpenRoomIsJudgedElsewhereMergedRankedPrintedMailedAndKept)
{
    const FullEventSize size{.rooms = 4, .judges = 3, .directors = 3, .plainStudents = 12, .linkGroups = 2,
                             .primaryCategories = 1, .secondariesPerGroup = 2, .scoreLines = 4,
                             .unjudgedRoom = 4, .settings = true};
    BuildFullEvent(size);
    // Fewer seats than students: two in the Honor Band, one in the Concert Band for grades 9
    // and 10 only.
    ListBox& categories = ::Setup().Category;
    for (int r = 0; r < categories.rowCount(); ++r) {
        categories.setCell(r, CategoryCol::FirstGroup, QStringLiteral("2"));
        categories.setCell(r, CategoryCol::FirstGroup + 1, QStringLiteral("1-9,10"));
    }
    // One judged card adjusted at the station, as the morning does.
    App().menuBar().choose(*ViewJudge());
    JudgeWindow& judge = Judge();
    const QString adjusted = Judged().JudgedList.cell(0, JudgedCol::ID);
    judge.ID.setText(adjusted);
    dialogs().answer(QStringLiteral("Scores have been found for "), QStringLiteral("Keep Scores"));
    judge.Go.push();
    dialogs().onModal(QStringLiteral("AdjustScore"), [](Window& w) {
        auto& d = static_cast<AdjustScoreWindow&>(w);
        d.AdjustmentNumber.setText(QStringLiteral("2.5"));
        d.Comment.setText(QStringLiteral("late start"));
        d.Finished.push();
    });
    judge.AdjustScores.push();
    ASSERT_EQ(AdjustTags::points(Judged().JudgedList, 0), QStringLiteral("2.5"));
    const QString path = QDir(home()).filePath(QStringLiteral("Morning/Region Honors.tvd"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(App().waitForBackup(120000));
    dialogs().saveAs(path);
    App().menuBar().choose(*FileSaveAll());
    ASSERT_EQ(App().CurrentFile, path);
    ASSERT_EQ(dialogs().pending(), 0);

    RunAfternoon(dialogs(), printers(), home(), AfternoonStart{path, QString::number(size.unjudgedRoom)});
}
