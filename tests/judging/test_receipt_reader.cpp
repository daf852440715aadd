// Receipts with the card reader in use, over the pseudo-terminal and the simulated reader: the
// reader goes off before the printer dialog and on after it (also when it is cancelled), and a
// receipt batch keeps it off to its end.

#include "StationFixture.h"

namespace {

class ReceiptReaderTest : public StationTest {};

TEST_F(ReceiptReaderTest, TheReaderIsOffWhileThePrinterDialogWaits)
{
    setCategory(2, 1, false);
    chooseModel(SimModel::Acp200);
    J().PrintEach.setValue(true);
    const QString first = plainId(2, 0), second = plainId(2, 1);

    // Cancelled: nothing printed, and the reader is taking cards again.
    printers().cancel();
    feed(card(1, first));
    settle();
    ASSERT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(reader().received(), on(SimModel::Acp200) + off(SimModel::Acp200) + on(SimModel::Acp200));
    EXPECT_TRUE(reader().accepting());
    EXPECT_TRUE(printers().jobs.empty());

    // Printed: the same, and the next card is taken.
    printers().print();
    feed(card(1, second));
    settle();
    ASSERT_EQ(judged().rowCount(), 2);
    EXPECT_EQ(printers().jobs.size(), 1u);
    EXPECT_EQ(reader().received(), on(SimModel::Acp200) + off(SimModel::Acp200) + on(SimModel::Acp200) +
                                       off(SimModel::Acp200) + on(SimModel::Acp200));
    EXPECT_TRUE(reader().accepting());
}

TEST_F(ReceiptReaderTest, ABatchKeepsTheReaderOffToItsEnd)
{
    setCategory(2, 1, false);
    chooseModel(SimModel::Acp200);
    J().PrintEach.setValue(false);
    feed(card(1, plainId(2, 0)));
    feed(card(1, plainId(2, 1)));
    ASSERT_EQ(judged().rowCount(), 2);
    settle();
    const QByteArray before = reader().received();

    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    printers().print();
    J().PrintMissingReceipts.push();
    settle();
    EXPECT_EQ(printers().jobs.size(), 2u);
    // One off at the start, one on at the end: the printer dialog in between switched nothing.
    EXPECT_EQ(reader().received(), before + off(SimModel::Acp200) + on(SimModel::Acp200));
    EXPECT_TRUE(reader().accepting());
    EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner On."));
}

} // namespace
