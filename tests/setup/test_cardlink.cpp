// Category links as the organiser makes them: a double-click on a category opens the
// card-link dialog, Link writes the link tags, the overview lists every link, Clear Links
// removes them all.

#include "platform/ListBox.h"
#include "platform/Window.h"
#include "results/ResultsWindow.h"
#include "schedule/CardLinkWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"

#include <QImage>
#include <QPainter>

namespace {

// Drives category linking through the set-up window, the modal CardLink dialog and the AllLinks
// overview. A link lives in the tags of the category table: the primary's row holds its kind and
// the rows of its secondaries, and a secondary's row holds its kind and the row of its primary.
// The tests prepare the answer to a dialog first, then double-click a category or push a button,
// and afterwards read the tags, the open windows and the Changed count. Once results exist,
// linking and clearing must both be refused.
class SetupCardLinkTest : public AppTest {
protected:
    SetupWindow& S() { return ::Setup(); }
    ListBox& cat() { return S().Category; }

    void SetUp() override
    {
        AppTest::SetUp();
        // Percussion (row 17) with its instruments added as categories 34 to 38.
        for (const char* n : {"Tympani", "Snare", "Mallets", "Drum Set", "Auxiliary"})
            cat().addRow({QString(), QString(), QString::fromLatin1(n)});
        // Rows 3 and 12 are active as well, so that the dialog has categories to offer that do not
        // belong to Percussion.
        for (int r : {3, 12, 17, 34, 35, 36, 37, 38}) cat().setCellCheck(r, CategoryCol::Active, true);
    }

    void doubleClick(int row)
    {
        // DoubleClick takes no row and works on the selected one, so the selection has to come
        // first.
        cat().setListIndex(row);
        cat().DoubleClick();
    }
    // Opens the dialog on `row`, chooses the offered categories named and presses Link.
    void link(int row, const QStringList& names)
    {
        // Registered before the double-click, because the dialog is modal and has to be worked
        // from inside the handler. The names are captured by copy, so the handler does not depend
        // on the caller's list.
        dialogs().onModal(QStringLiteral("CardLink"), [names](Window& w) {
            auto& d = static_cast<CardLinkWindow&>(w);
            // Sets each offered row one way or the other, so a row selected beforehand does not
            // slip into the link.
            for (int i = 0; i < d.Links.rowCount(); ++i) d.Links.setSelected(i, names.contains(d.Links.cell(i, CardLinkCol::Name)));
            d.Link.push();
        });
        doubleClick(row);
    }
    static QStringList offered(CardLinkWindow& d)
    {
        // Pairs each name with its category row, as in Flute=3, so a wrong row number shows even
        // when the names are right.
        QStringList out;
        for (int i = 0; i < d.Links.rowCount(); ++i) out << d.Links.cell(i, CardLinkCol::Name) + QLatin1Char('=') + d.Links.cell(i, CardLinkCol::Row);
        return out;
    }
    static bool isOpen(const QString& className)
    {
        for (Window* w : Window::openWindows())
            if (w->className() == className) return true;
        return false;
    }
    bool anyTag() { return tagCount() > 0; }
    int tagCount()
    {
        // Counts the filled tags of the whole table, which also catches tags written to a wrong
        // cell. A primary with n secondaries accounts for 1 + n tags of its own and 2 for each
        // secondary, so three secondaries give 4 + 6 = 10.
        int n = 0;
        for (int r = 0; r < cat().rowCount(); ++r)
            for (int c = 0; c < cat().columnCount(); ++c)
                if (!ListModel::tagText(cat().cellTag(r, c)).isEmpty()) ++n;
        return n;
    }
    void expectIntTag(int r, int c, int value)
    {
        const QVariant t = cat().cellTag(r, c);
        // The type is checked as well as the value, because toInt would also accept the text 34.
        EXPECT_EQ(t.typeId(), QMetaType::Int) << r << "," << c;
        EXPECT_EQ(t.toInt(), value) << r << "," << c;
    }
};

TEST_F(SetupCardLinkTest, LinkingMakesAPrimaryWithItsSecondariesAndTheOverviewShowsThem)
{
    QString title;
    QStringList list;
    dialogs().onModal(QStringLiteral("CardLink"), [&](Window& w) {
        auto& d = static_cast<CardLinkWindow&>(w);
        title = d.title();
        list = offered(d);
        EXPECT_EQ(d.cIndex, QStringLiteral("17"));
        // Ctrl-clicks on Tympani, Snare and Mallets.
        d.Links.setSelected(2, true);
        // Positions in the offered list, not category rows: Flute and Trumpet come first, so 2, 3
        // and 4 are Tympani, Snare and Mallets.
        d.Links.setSelected(3, true);
        d.Links.setSelected(4, true);
        d.Link.push();
    });
    doubleClick(17);

    EXPECT_EQ(title, QStringLiteral("Create Sub-Categories for Percussion"));
    // Active categories other than the primary, in category order, with their rows.
    EXPECT_EQ(list, (QStringList{"Flute=3", "Trumpet=12", "Tympani=34", "Snare=35", "Mallets=36", "Drum Set=37",
                                 "Auxiliary=38"}));
    EXPECT_EQ(ListModel::tagText(cat().cellTag(17, CategoryLinkTag::Kind)), QStringLiteral("Primary"));
    // Tag columns 1 to 3 hold the secondaries' rows in list order; the column after the last one
    // stays without a value.
    expectIntTag(17, 1, 34);
    expectIntTag(17, 2, 35);
    expectIntTag(17, 3, 36);
    EXPECT_FALSE(cat().cellTag(17, 4).isValid());
    for (int s : {34, 35, 36}) {
        EXPECT_EQ(ListModel::tagText(cat().cellTag(s, CategoryLinkTag::Kind)), QStringLiteral("Secondary"));
        // The way back: column 1 of a secondary holds the row of its primary, 17.
        expectIntTag(s, 1, 17);
        EXPECT_FALSE(cat().cellTag(s, 2).isValid());
    }
    EXPECT_EQ(tagCount(), 4 + 3 * 2);
    EXPECT_EQ(S().Changed, 1);
    EXPECT_FALSE(isOpen(QStringLiteral("CardLink")));

    // The overview opens at once, showing the new links.
    ASSERT_TRUE(isOpen(QStringLiteral("AllLinks")));
    EXPECT_TRUE(AllLinks().visible());
    EXPECT_EQ(AllLinks().Links.text(), QStringLiteral("Percussion (Primary)\n   Tympani (Secondary)\n   Snare "
                                                      "(Secondary)\n   Mallets (Secondary)\n"));
    // SLinks must be off again by the time the overview is open, and the later activation must not
    // open it a second time.
    EXPECT_FALSE(S().SLinks.value());
    AllLinks().Close2.push();
    Pump();
    EXPECT_FALSE(isOpen(QStringLiteral("AllLinks")));
    // Closed, it stays closed: the set-up window coming to the front again does not bring it back.
    S().show();
    S().Event_Activate();
    Pump();
    EXPECT_FALSE(isOpen(QStringLiteral("AllLinks")));

    // Linked categories can be neither opened again nor offered to the next primary.
    dialogs().answer(QStringLiteral("This category is already linked and is not accessible. If you need to make "
                                    "changes, click Clear Links and begin again."));
    // Row 35 is a secondary and row 17 the primary; both are refused, so neither end of a link can
    // start another.
    doubleClick(35);
    dialogs().answer(QStringLiteral("This category is already linked"));
    doubleClick(17);
    dialogs().onModal(QStringLiteral("CardLink"), [&](Window& w) {
        list = offered(static_cast<CardLinkWindow&>(w));
        static_cast<CardLinkWindow&>(w).Close2.push();
    });
    doubleClick(12);
    // Percussion and its three secondaries are gone from the offer, and so is Trumpet, the
    // category being opened.
    EXPECT_EQ(list, (QStringList{"Flute=3", "Drum Set=37", "Auxiliary=38"}));
}

TEST_F(SetupCardLinkTest, FourSecondariesAreTheLimit)
{
    bool stayedOpen = false;
    dialogs().onModal(QStringLiteral("CardLink"), [&](Window& w) {
        auto& d = static_cast<CardLinkWindow&>(w);
        // Leaves out Flute and Trumpet and selects the five percussion instruments, one more than
        // the limit.
        for (int i = 0; i < d.Links.rowCount(); ++i) d.Links.setSelected(i, i >= 2);  // five rows
        ASSERT_EQ(d.Links.selCount(), 5);
        d.Link.push();
        // The state right after the refusal is noted here, while the dialog still exists, and
        // checked once the double-click has returned.
        stayedOpen = !d.isClosed() && d.Links.selCount() == 5 && !isOpen(QStringLiteral("AllLinks"));
        d.Close2.push();
    });
    dialogs().answer(QStringLiteral("You may not link more than 4 cards to a primary category."));
    doubleClick(17);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(anyTag());
    // The refused press still asks for the rebuild, and for the overview, which opens as the
    // dialog is closed.
    EXPECT_EQ(S().Changed, 1);
    EXPECT_TRUE(isOpen(QStringLiteral("AllLinks")));
    EXPECT_FALSE(S().SLinks.value());
    AllLinks().Close2.push();
    Pump();

    // Four is still accepted. The fourth secondary, Drum Set, fills tag column 4, and Auxiliary
    // stays unlinked.
    link(17, {"Tympani", "Snare", "Mallets", "Drum Set"});
    expectIntTag(17, 4, 37);
    EXPECT_EQ(ListModel::tagText(cat().cellTag(37, CategoryLinkTag::Kind)), QStringLiteral("Secondary"));
    EXPECT_TRUE(ListModel::tagText(cat().cellTag(38, CategoryLinkTag::Kind)).isEmpty());
}

TEST_F(SetupCardLinkTest, LinkWithNothingChosenLinksNothingButStillShowsTheOverview)
{
    link(17, {});
    EXPECT_FALSE(anyTag());
    // An empty choice closes the dialog, whereas too many leave it open for another try.
    EXPECT_FALSE(isOpen(QStringLiteral("CardLink")));
    EXPECT_TRUE(isOpen(QStringLiteral("AllLinks")));
    EXPECT_EQ(AllLinks().Links.text(), QString());
}

TEST_F(SetupCardLinkTest, ADoubleClickOpensTheDialogOnlyForAnActiveNamedUnlinkedCategory)
{
    // No selected row: nothing happens.
    cat().setListIndex(-1);
    // No answer has been prepared, and the count of three messages further down confirms that this
    // click gave none.
    cat().DoubleClick();

    dialogs().answer(QStringLiteral("This category must be checked before linking."));
    doubleClick(0);
    cat().setCell(0, CategoryCol::Name, QString());  // inactive and unnamed: the active box is asked first
    dialogs().answer(QStringLiteral("This category must be checked before linking."));
    doubleClick(0);
    cat().setCellCheck(0, CategoryCol::Active, true);
    dialogs().answer(QStringLiteral("This category must be defined before linking."));
    doubleClick(0);
    // One message for each refused double-click on row 0, and none from the click without a
    // selection.
    EXPECT_EQ(dialogs().messages.size(), 3);
    EXPECT_FALSE(isOpen(QStringLiteral("CardLink")));

    // A single results row is enough for judging to count as begun. Percussion is active, named
    // and unlinked, so nothing else stands in the way of the dialog.
    Results().rList.addRow({QStringLiteral("1 Band"), QStringLiteral("03-Flute")});
    dialogs().answer(QStringLiteral("Linking categories is not allowed after judging has begun."));
    doubleClick(17);
    EXPECT_FALSE(isOpen(QStringLiteral("CardLink")));
    EXPECT_FALSE(anyTag());
    EXPECT_EQ(S().Changed, 0);
}

TEST_F(SetupCardLinkTest, ClearLinksRemovesEveryTagAfterAYes)
{
    link(17, {"Tympani", "Snare"});
    link(12, {"Mallets"});
    // Percussion has 3 tags and its two secondaries 2 each; Trumpet has 2 and Mallets 2, which
    // makes 11.
    ASSERT_EQ(tagCount(), 3 + 2 * 2 + 2 + 2);
    // Linking has already raised the count; from zero, the checks below see only what Clear Links
    // does.
    S().Changed = 0;

    dialogs().answer(QStringLiteral("You are about to remove all category links. Do you wish to continue?"),
                     QStringLiteral("No"));
    S().ClearLinks.push();
    // After No all 11 tags are still there and nothing is marked as changed.
    EXPECT_EQ(tagCount(), 11);
    EXPECT_EQ(S().Changed, 0);

    dialogs().answer(QStringLiteral("You are about to remove all category links."), QStringLiteral("Yes"));
    S().ClearLinks.push();
    EXPECT_FALSE(anyTag());
    EXPECT_EQ(S().Changed, 1);
    // Nothing is grey any more, and every category can be linked again.
    QImage img(4, 4, QImage::Format_RGB32);
    QPainter p(&img);
    // Row 34 was a secondary until now; a false return means that the handler no longer paints it.
    EXPECT_FALSE(cat().CellBackgroundPaint(p, 34, 8, QRect(0, 0, 4, 4)));
    p.end();
    // The former secondary now serves as a primary, so no trace of its old role is left to block
    // it.
    link(34, {"Snare"});
    EXPECT_EQ(ListModel::tagText(cat().cellTag(34, CategoryLinkTag::Kind)), QStringLiteral("Primary"));
}

TEST_F(SetupCardLinkTest, LinksCannotBeClearedOrMadeOnceJudgingHasBegun)
{
    link(17, {"Tympani"});
    S().Changed = 0;
    // Added only after the link is made, because with a results row present the link itself would
    // be refused.
    Results().rList.addRow({QStringLiteral("1 Band"), QStringLiteral("03-Flute")});
    dialogs().answer(QStringLiteral("Clear Links is not allowed after judging has begun."));
    S().ClearLinks.push();
    // Two tags on Percussion and two on Tympani, all still in place after the refusal.
    EXPECT_EQ(tagCount(), 4);
    EXPECT_EQ(S().Changed, 0);
}

TEST_F(SetupCardLinkTest, TheOverviewReadsTagsAsAReopenedEventHoldsThemAndSkipsMissingRows)
{
    // With no links the overview still opens, just with empty text.
    S().ShowLinks.push();
    ASSERT_TRUE(isOpen(QStringLiteral("AllLinks")));
    EXPECT_EQ(AllLinks().Links.text(), QString());

    // Row numbers come back from the event file as decimal text; an inactive primary is listed.
    cat().setCellTag(12, CategoryLinkTag::Kind, QStringLiteral("primary"));
    cat().setCellTag(12, CategoryLinkTag::FirstLinked, QStringLiteral("35"));
    cat().setCellTag(12, 2, QStringLiteral("99"));  // a row the table no longer has
    cat().setCellTag(12, 3, QStringLiteral("34"));
    cat().setCellTag(35, CategoryLinkTag::Kind, QStringLiteral("Secondary"));
    cat().setCellTag(35, CategoryLinkTag::FirstLinked, QStringLiteral("12"));
    cat().setCellTag(34, CategoryLinkTag::Kind, QStringLiteral("Secondary"));
    cat().setCellTag(34, CategoryLinkTag::FirstLinked, QStringLiteral("12"));
    cat().setCellCheck(12, CategoryCol::Active, false);
    cat().setCellTag(3, CategoryLinkTag::Kind, QStringLiteral("Primary"));
    // These row numbers are integers, while Trumpet's are text; the overview has to read both
    // forms.
    cat().setCellTag(3, CategoryLinkTag::FirstLinked, 36);
    cat().setCellTag(36, CategoryLinkTag::Kind, QStringLiteral("Secondary"));
    cat().setCellTag(36, CategoryLinkTag::FirstLinked, 3);

    // Show Links again shows the links as they are now.
    S().ShowLinks.push();
    // Primaries follow the table order, so Flute in row 3 precedes Trumpet in row 12 although it
    // was tagged later. Secondaries follow the tag columns instead, which puts Snare, row 35,
    // before Tympani, row 34. Row 99 leaves no line behind.
    EXPECT_EQ(AllLinks().Links.text(), QStringLiteral("Flute (Primary)\n   Mallets (Secondary)\n"
                                                      "Trumpet (Primary)\n   Snare (Secondary)\n   Tympani "
                                                      "(Secondary)\n"));
}

} // namespace
