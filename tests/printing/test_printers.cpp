// Page ranges from the printer dialog, and the system's printers behind Qt's print dialog.

#include "platform/Printers.h"
#include "support/PdfReadBack.h"
#include "support/ScriptedPrinters.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PageRanges, AllPagesRunToNoLimitAndTheNextPageNeverOverflows)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    const PageRange all;
    EXPECT_TRUE(all.isAll());
    const struct {
        PageRange range;
        int page;
        bool contains;
        bool hasPageAfter;
    } cases[] = {
        {all, 1, true, true},          {all, 0, false, true},
        {all, kMax - 1, true, true},   {all, kMax, true, false},
        {{2, 2}, 1, false, true},      {{2, 2}, 2, true, false},      {{2, 2}, 3, false, false},
        {{3, 5}, 4, true, true},       {{3, 5}, 5, true, false},      {{3, 5}, 6, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.contains(c.page), c.contains) << c.range.first << ".." << c.range.last << " page " << c.page;
        EXPECT_EQ(c.range.hasPageAfter(c.page), c.hasPageAfter)
            << c.range.first << ".." << c.range.last << " page " << c.page;
    }
    EXPECT_FALSE((PageRange{2, PageRange::NoLimit}).isAll());
}

TEST(PageRanges, TheDialogsChoiceBecomesFirstAndLastPage)
{
    QPrinter printer;
    EXPECT_EQ(ChosenPageRange(printer), PageRange{}) << "nothing chosen: every page";

    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    EXPECT_EQ(ChosenPageRange(printer), (PageRange{2, 2}));

    QPageRanges several;
    several.addRange(3, 4);
    several.addPage(9);
    printer.setPageRanges(several);
    EXPECT_EQ(ChosenPageRange(printer), (PageRange{3, 9}));

    printer.setPrintRange(QPrinter::AllPages);
    EXPECT_EQ(ChosenPageRange(printer), PageRange{}) << "all pages wins over a range left behind";
}

// Puts the system's printers in place (a fresh provider) and HOME in a temporary folder, so
// that the dialog's print-to-file choice lands there.
class SystemPrinters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home_.path()));
        previous_ = SetPrinterProvider(nullptr);
    }
    void TearDown() override
    {
        SetPrinterProvider(std::move(previous_));
        qputenv("HOME", oldHome_);
    }

    // Answers the next print dialog: checks what it offers, then accepts or cancels it.
    void answerDialog(bool accept, bool rangeOffered)
    {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [=] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            EXPECT_EQ(dialog->parentWidget(), nullptr) << "the dialog has no parent window";
            EXPECT_EQ(dialog->testOption(QAbstractPrintDialog::PrintPageRange), rangeOffered);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        timer->start(20);
    }

    QTemporaryDir home_;
    QByteArray oldHome_;
    std::unique_ptr<PrinterProvider> previous_;
};

TEST_F(SystemPrinters, AnotherPrintoutsFileIsNeverWhereReceiptsGo)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers: the dialog would choose one of them";

    // A list printed to a file: its dialog chose that file for the list alone.
    answerDialog(true, false);
    std::unique_ptr<PageGraphics> g = Printers().printerDialog();
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    g->drawText(QStringLiteral("List"), 40, 40);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    ASSERT_TRUE(QFileInfo::exists(QDir(home_.path()).filePath(QStringLiteral("Tessivar.pdf"))));

    // No printer has been chosen for receipts: one printed without a dialog goes to the system's
    // default printer, and there is none.
    std::unique_ptr<PageGraphics> receipt = Printers().currentPrinter();
    ASSERT_NE(receipt, nullptr);
    receipt->drawText(QStringLiteral("Receipt"), 40, 40);
    EXPECT_FALSE(receipt->end());
    EXPECT_EQ(receipt->errorText(), QStringLiteral("No printer has been chosen, and this computer has no default printer."));
    EXPECT_EQ(QDir(home_.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tessivar.pdf")});
}

TEST_F(SystemPrinters, ACancelledDialogGivesNothingAndSaysNothing)
{
    answerDialog(false, false);
    EXPECT_EQ(Printers().printerDialog(), nullptr);
    EXPECT_TRUE(Printers().errorText().isEmpty());
}

TEST_F(SystemPrinters, PrintingToAFileKeepsEveryJobInAFileOfItsOwn)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers: the dialog would choose one of them";

    // Without printers a job for the current printer has nowhere to go until one is chosen.
    std::unique_ptr<PageGraphics> none = Printers().currentPrinter();
    ASSERT_NE(none, nullptr);
    none->drawText(QStringLiteral("Nowhere"), 40, 40);
    EXPECT_FALSE(none->end());

    // The dialog proposes printing to a file in the home folder.
    answerDialog(true, true);
    std::unique_ptr<PageGraphics> g = Printers().printerDialog(PageRangeChoice::Offered, PrinterUse::Receipts);
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    EXPECT_TRUE(g->pageRange().isAll());
    g->drawText(QStringLiteral("First"), 40, 40);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    const QString first = QDir(home_.path()).filePath(QStringLiteral("Tessivar.pdf"));
    ASSERT_TRUE(QFileInfo::exists(first));

    // The next receipt goes to the same printer without a dialog, and never over the first file.
    g = Printers().currentPrinter();
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    g->drawText(QStringLiteral("Second"), 40, 40);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    const QString second = QDir(home_.path()).filePath(QStringLiteral("Tessivar 2.pdf"));
    ASSERT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(PdfPageLines(first).front(), QStringList{QStringLiteral("First")});
    EXPECT_EQ(PdfPageLines(second).front(), QStringList{QStringLiteral("Second")});
    // Both on the fixed page set-up: the origin inside the margins.
    EXPECT_NEAR(PdfWords(second).front().xMin, 40 + kPageMargin, 0.05);
}

} // namespace
