// A complete event set up from an empty one, page by page, as an organiser does it; then the
// whole set-up store is dumped and compared with a fixture, cell for cell, and each page is
// photographed for a look.

#include "app/App.h"
#include "platform/core/Files.h"
#include "platform/ListBox.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupErrorWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/FullEvent.h"
#include "support/WizardSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>

namespace {

class FullEventTest : public AppTest {
protected:
    SetupWindow& S() { return ::Setup(); }
    void setUpWholeEvent();
    // The generator's event at the size of its command-line tool, saved and opened again.
    void openGeneratedEvent()
    {
    BuildFullEvent(FullEventSize{.rooms = 8, .judges = 3, .directors = 6, .plainStudents = 36, .linkGroups = 4,
                                 .primaryCategories = 1, .secondariesPerGroup = 2, .scoreLines = 5});
    const QString file = QDir(home()).filePath(QStringLiteral("Generated.TVd"));
    dialogs().saveAs(file);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    dialogs().answer(QStringLiteral("Would you like to save before opening a different event?"), QStringLiteral("No"));
    dialogs().chooseFile(file);
    App()._FileOpen_Action();
    }
};

void FullEventTest::setUpWholeEvent()
{
    S().show();
    // Grouping: the event and three groups.
    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Region 5 Honors"));
    S().Groups.setCell(1, GroupsCol::Name, QStringLiteral("Wind Ensemble"));
    S().AddAGroup.push();
    S().Groups.setCell(2, GroupsCol::Name, QStringLiteral("Concert Band"));
    S().Next2.push();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Categories);

    // Categories: four instruments, percussion as a primary with two sub-categories.
    ListBox& cat = S().Category;
    S().AddACategory.push();
    cat.setCell(34, 2, QStringLiteral("Snare"));
    S().AddACategory.push();
    cat.setCell(35, 2, QStringLiteral("Mallets"));
    FillWizardCategories({{3, "3", true, "6", "8-9,10"}, {5, "3", true, "10", "12"}, {12, "2", false, "4", "6"},
                          {17, "", false, "", ""}, {34, "1", false, "2", "2"}, {35, "1", false, "2", "2"}});
    LinkWizardCategories(dialogs(), 17, {QStringLiteral("Snare"), QStringLiteral("Mallets")});
    ASSERT_EQ(cat.cellTag(17, 0).toString(), QStringLiteral("Primary"));
    S().Next2.push();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Judges);

    // Judges: Flute and Bb Clarinet share a room; the others have rooms of their own.
    ListBox& single = S().SingleCategory;
    auto rowOf = [&single](const QString& ref) {
        for (int r = 0; r < single.rowCount(); ++r)
            if (single.cell(r, 0) == ref) return r;
        return -1;
    };
    ASSERT_TRUE(S().MultipleCategory.dropRowsFrom(single, {rowOf(QStringLiteral("03-Flute"))}, 0));
    ASSERT_TRUE(S().MultipleCategory.dropRowsFrom(single, {rowOf(QStringLiteral("05-Bb Sop Clarinet"))}, 1));
    S().EndOfAGroup.push();
    S().Next2.push();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Scheduling);

    // Scheduling: every room from 9:00a, with a lunch break in the first.
    ListBox& sch = S().Schedule;
    for (int r = 0; r < sch.rowCount(); ++r) {
        sch.setCell(r, 2, QStringLiteral("5"));
        sch.setCell(r, 3, QStringLiteral("9:00a"));
        sch.setCell(r, 4, QStringLiteral("3:00p"));
        sch.setCell(r, 5, QStringLiteral("4"));
        sch.setCell(r, 6, QStringLiteral("8"));
    }
    sch.setCell(0, 7, QStringLiteral("12:00p"));
    sch.setCell(0, 8, QStringLiteral("45"));
    S().Next2.push();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Scoring) << dialogs().messages.join(QStringLiteral(" | ")).toStdString();

    // Scoring: two sets; set 1 for winds, set 2 for the percussion cards.
    auto fill = [this](const QStringList& names, const QStringList& values) {
        for (int i = 0; i < names.size(); ++i) {
            S().ScoreLines.setCell(i, ScoreLinesCol::Name, names[i]);
            S().ScoreLines.setCell(i, ScoreLinesCol::Value, values[i]);
            S().ScoreLines.CellTextChange(i, 2);
        }
    };
    fill({"Tone", "Technique", "Sight Reading"}, {"40", "40", "20"});
    S().UpDown.upButton()->click();
    S().PopupMenu1.setListIndex(1);
    fill({"Accuracy", "Rhythm"}, {"60", "40"});
    ListBox& cs = S().CategoryScoring;
    for (int r = 0; r < cs.rowCount(); ++r) {
        const QString ref = cs.cell(r, 0);
        if (ref.startsWith(QLatin1String("34")) || ref.startsWith(QLatin1String("35"))) cs.CellClick(r, 1, 4, 4);
    }
    S().PopupMenu1.setListIndex(0);
    for (int r = 0; r < cs.rowCount(); ++r)
        if (cs.cell(r, 1).isEmpty()) cs.CellClick(r, 1, 4, 4);
    S().Next2.push();
    EXPECT_FALSE(S().visible()) << dialogs().messages.join(QStringLiteral(" | ")).toStdString();
}

// Every list, check box, cell tag and property of the store, one value per line.
QString dumpStore(SetupWindow& s)
{
    QStringList out;
    auto tag = [](const QVariant& v) { return ListModel::tagText(v); };
    auto list = [&](const char* name, ListBox& l) {
        out << QStringLiteral("[%1] rows=%2 columns=%3").arg(QString::fromLatin1(name)).arg(l.rowCount()).arg(l.columnCount());
        QStringList headings;
        for (int c = 0; c < l.columnCount(); ++c) headings << l.heading(c);
        out << QStringLiteral("headings: ") + headings.join(QLatin1Char('|'));
        for (int r = 0; r < l.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < l.columnCount(); ++c) {
                QString cell = l.cell(r, c);
                if (l.columnType(c) == ColumnType::CheckBox) cell = l.cellCheck(r, c) ? QStringLiteral("[x]") : QStringLiteral("[ ]");
                if (!tag(l.cellTag(r, c)).isEmpty()) cell += QStringLiteral("{") + tag(l.cellTag(r, c)) + QStringLiteral("}");
                cells << cell;
            }
            out << QString::number(r) + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
        }
    };
    list("Groups", s.Groups);
    list("Category", s.Category);
    list("SingleCategory", s.SingleCategory);
    list("MultipleCategory", s.MultipleCategory);
    list("Schedule", s.Schedule);
    list("CategoryScoring", s.CategoryScoring);
    list("ScoreLines", s.ScoreLines);
    out << QStringLiteral("ScoreCount: ") + s.ScoreCount.text();
    QStringList items;
    for (int i = 0; i < s.PopupMenu1.listCount(); ++i) items << s.PopupMenu1.list(i);
    out << QStringLiteral("PopupMenu1: ") + items.join(QLatin1Char('|'));
    out << QStringLiteral("jc=%1 page=%2 AddCount=%3 Changed=%4 JudgesChanged=%5 MustReschedule=%6 TabNum=%7")
               .arg(s.jc).arg(s.page).arg(s.AddCount).arg(s.Changed).arg(s.JudgesChanged)
               .arg(s.MustReschedule.value()).arg(s.TabNum.text());
    for (size_t set = 0; set < s.ScoreSets.size(); ++set)
        for (int p = 0; p < 12; ++p) {
            const auto& line = s.ScoreSets[set][size_t(p)];
            out << QStringLiteral("ScoreSets(%1,%2): %3|%4|%5|%6").arg(set).arg(p).arg(line[0], line[1], line[2], line[3]);
        }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TEST_F(FullEventTest, WholeEventThroughTheWizardMatchesTheStoreFixture)
{
    ASSERT_NO_FATAL_FAILURE(setUpWholeEvent());
    const QString dump = dumpStore(S());
    const QString fixture = QStringLiteral(TESSIVAR_TEST_DATA "/setup/full_event_store.txt");
    // A changed store is written beside the build for a look; the fixture is updated by hand.
    WriteTextFile(QCoreApplication::applicationDirPath() + QStringLiteral("/full_event_store.actual.txt"), dump);
    EXPECT_EQ(dump, ReadTextFile(fixture).value_or(QStringLiteral("(no fixture)")));
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Grouping);
    EXPECT_EQ(S().Next2.caption(), QStringLiteral("Next"));
}

TEST_F(FullEventTest, EveryPageRendersItsControls)
{
    ASSERT_NO_FATAL_FAILURE(setUpWholeEvent());
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    S().show();
    for (int p = SetupWindow::Grouping; p <= SetupWindow::Scoring; ++p) {
        S().TabNum.setText(QString::number(p));
        S().TabPanel1.setValue(p);
        Pump(20);
        QPixmap shot = S().grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/setup-page-%1.png").arg(p)));
        // Only the page's own lists are visible.
        EXPECT_EQ(ListViewForTests(S().Groups)->isVisible(), p == SetupWindow::Grouping);
        EXPECT_EQ(ListViewForTests(S().Category)->isVisible(), p == SetupWindow::Categories);
        EXPECT_EQ(ListViewForTests(S().Schedule)->isVisible(), p == SetupWindow::Scheduling);
        if (p == SetupWindow::Scheduling)
            EXPECT_TRUE(ListViewForTests(S().Schedule)->horizontalHeader()->isVisible());
        EXPECT_EQ(ListViewForTests(S().ScoreLines)->isVisible(), p == SetupWindow::Scoring);
        EXPECT_TRUE(S().Next2.isVisible());
        EXPECT_FALSE(S().SLinks.isVisible());
        EXPECT_FALSE(S().cTag.isVisible());
        EXPECT_FALSE(S().AutoSaveSign.isVisible());
    }
}

// The generator's event (what tests, benchmarks and organisers' trials start from), saved and
// opened again, passes the set-up's own checks: the organiser walks every page with Next and
// leaves with Done, and nothing is said.
TEST_F(FullEventTest, AGeneratedEventLeavesEverySetupPageWithoutAMessage)
{
    ASSERT_NO_FATAL_FAILURE(openGeneratedEvent());
    ASSERT_EQ(S().Groups.cell(GroupsRow::EventName, GroupsCol::Name), QString::fromLatin1(kFullEventName));
    ASSERT_GT(Students().StudentList.rowCount(), 0);
    const qsizetype said = dialogs().messages.size();

    App()._SetupData_Action();  // View > Setup
    for (int page = SetupWindow::Grouping; page <= SetupWindow::Scoring; ++page) {
        ASSERT_EQ(S().TabPanel1.value(), page) << dialogs().messages.mid(said).join(QStringLiteral(" | ")).toStdString();
        S().Next2.push();
    }
    EXPECT_FALSE(S().visible());
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Grouping);
    EXPECT_EQ(dialogs().messages.mid(said), QStringList());
    // Every scored category has its set on both pages, as the wizard leaves them.
    const ListBox& scoring = S().CategoryScoring;
    ASSERT_GT(scoring.rowCount(), 0);
    for (int r = 0; r < scoring.rowCount(); ++r) {
        const int category = S().categoryRowOf(scoring.cell(r, CategoryScoringCol::Category));
        const bool primary = S().isPrimaryCategory(category);
        EXPECT_EQ(scoring.cell(r, CategoryScoringCol::Set), primary ? QStringLiteral("0") : QStringLiteral("1")) << r;
        EXPECT_EQ(S().Category.cell(category, CategoryCol::ScoreSet), primary ? QString() : QStringLiteral("1")) << r;
    }
}

// The Scoring page of a generated event shows the lines of the set in the set's own order, the
// tie-break order, from the top of the list: the generator arranges them C, D, E, A, B, then F to
// L, and that is what the page shows, each row its own line, the first row in sight. A value
// typed on the row that reads "A" goes to line A, the card's first line, wherever it stands.
TEST_F(FullEventTest, TheScoringPageOfAGeneratedEventShowsTheLinesInTheSetsOrder)
{
    ASSERT_NO_FATAL_FAILURE(openGeneratedEvent());
    App()._SetupData_Action();
    for (int page = SetupWindow::Grouping; page < SetupWindow::Scoring; ++page) S().Next2.push();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Scoring);
    Pump();

    const ListBox& lines = S().ScoreLines;
    const SetupWindow::ScoreSet& set = S().ScoreSets[size_t(S().page)];
    QStringList shown, stored;
    for (int p = 0; p < lines.rowCount(); ++p) {
        shown << lines.cell(p, ScoreLinesCol::Letter);
        stored << set[size_t(p)][ScoreLineField::Letter];
        EXPECT_EQ(lines.cell(p, ScoreLinesCol::Name), set[size_t(p)][ScoreLineField::Name]) << p;
        EXPECT_EQ(lines.cell(p, ScoreLinesCol::Value), set[size_t(p)][ScoreLineField::Value]) << p;
        EXPECT_EQ(ListModel::tagText(lines.cellTag(p, ScoreLinesCol::Letter)), set[size_t(p)][ScoreLineField::CardLine]) << p;
    }
    EXPECT_EQ(stored.join(QString()), QStringLiteral("CDEABFGHIJKL"));
    EXPECT_EQ(shown.join(QString()), stored.join(QString()));
    QTableView* view = ListViewForTests(lines);
    EXPECT_EQ(view->rowAt(0), 0) << "the list is not at its top";

    // A value typed on the row that reads "A".
    const int rowA = int(shown.indexOf(QStringLiteral("A")));
    ASSERT_GE(rowA, 0);
    S().ScoreLines.setCell(rowA, ScoreLinesCol::Value, QStringLiteral("25"));
    S().ScoreLines.CellTextChange(rowA, ScoreLinesCol::Value);
    const auto lineA = std::find_if(set.begin(), set.end(), [](const SetupWindow::ScoreLine& l) {
        return l[ScoreLineField::Letter] == QLatin1String("A");
    });
    ASSERT_NE(lineA, set.end());
    EXPECT_EQ((*lineA)[ScoreLineField::Value], QStringLiteral("25"));
    EXPECT_EQ((*lineA)[ScoreLineField::CardLine], QStringLiteral("0"));
}

} // namespace
