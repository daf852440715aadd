// Page ranges, and the system's printers behind the program's print dialog.

#include "platform/Printers.h"
#include "platform/PrintDialog.h"
#include "platform/core/Files.h"
#include "support/CupsScheduler.h"
#include "support/PdfReadBack.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPrinters.h"
#include "support/headless/EventWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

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

// Puts the system's printers in place (a fresh provider) and HOME in a temporary folder, so
// that the file the dialog proposes is in a folder of the test's own.
class SystemPrinters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home_.path()));
        oldProgramHome_ = qgetenv("TESSIVAR_HOME");
        qputenv("TESSIVAR_HOME", QFile::encodeName(home_.path()));
        previous_ = SetPrinterProvider(nullptr);
    }
    void TearDown() override
    {
        SetPrinterProvider(std::move(previous_));
        qputenv("HOME", oldHome_);
        qputenv("TESSIVAR_HOME", oldProgramHome_);
    }

    // Answers the next print dialog: checks what it offers, then prints to the file it proposes
    // (this machine has no printers) or cancels it.
    void answerDialog(bool accept, bool rangeOffered)
    {
        DriveNextPrintDialog([=, this](PrintDialogWindow& dialog) {
            EXPECT_EQ(dialog.parentWidget(), nullptr) << "the dialog has no parent window";
            EXPECT_EQ(dialog.SomePages.isVisibleTo(&dialog), rangeOffered);
            if (!accept) {
                dialog.Cancel.push();
                return true;
            }
            dialog.Printer.setListIndex(dialog.pdfRow());
            proposed_ = dialog.File.text();
            dialog.Print.push();
            return true;
        });
    }
    // The file the dialog proposed, in the organiser's documents folder, and its folder.
    QString proposed_;
    QDir proposedFolder() const { return QFileInfo(proposed_).dir(); }

    QTemporaryDir home_;
    QByteArray oldHome_;
    QByteArray oldProgramHome_;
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
    EXPECT_EQ(proposed_, QDir(DocumentsFolder()).filePath(QStringLiteral("Tessivar.pdf")));
    ASSERT_TRUE(QFileInfo::exists(proposed_));

    // No printer has been chosen for receipts: one printed without a dialog goes to the system's
    // default printer, and there is none.
    std::unique_ptr<PageGraphics> receipt = Printers().currentPrinter();
    ASSERT_NE(receipt, nullptr);
    receipt->drawText(QStringLiteral("Receipt"), 40, 40);
    EXPECT_FALSE(receipt->end());
    EXPECT_EQ(receipt->errorText(), QStringLiteral("No printer has been chosen, and this computer has no default printer."));
    EXPECT_EQ(proposedFolder().entryList(QDir::Files), QStringList{QStringLiteral("Tessivar.pdf")});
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
    const QString first = proposed_;
    ASSERT_TRUE(QFileInfo::exists(first));

    // The next receipt goes to the same printer without a dialog, and never over the first file.
    g = Printers().currentPrinter();
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    g->drawText(QStringLiteral("Second"), 40, 40);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    const QString second = proposedFolder().filePath(QStringLiteral("Tessivar 2.pdf"));
    ASSERT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(PdfFirstPageLines(first), QStringList{QStringLiteral("First")});
    EXPECT_EQ(PdfFirstPageLines(second), QStringList{QStringLiteral("Second")});
    // Both on the fixed page set-up: the origin inside the margins.
    EXPECT_NEAR(PdfWords(second).front().xMin, 40 + kPageMargin, 0.05);
}

// What the system reports of the files of one folder (inotify), by name, in order: "made",
// "written", "closed after writing" (opened to be written, whether or not anything was), "changed"
// (its permissions or times), "moved in", "removed". A file opened only to be read is not
// reported: reading a file leaves it as it is.
class FolderEvents {
public:
    explicit FolderEvents(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0)
            watch_ = inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                       IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO | IN_DELETE);
    }
    ~FolderEvents()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;
    bool ok() const { return fd_ >= 0 && watch_ >= 0; }

    // What happened to the file of that name so far, in order ("made, closed after writing, removed").
    QString of(const QString& name)
    {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0) {
                    const QString file = QFile::decodeName(e->name);
                    for (const auto& [mask, what] : {std::pair{IN_CREATE, "made"}, {IN_MODIFY, "written"},
                                                     {IN_CLOSE_WRITE, "closed after writing"},
                                                     {IN_ATTRIB, "changed"}, {IN_MOVED_TO, "moved in"}, {IN_DELETE, "removed"}})
                        if (e->mask & mask) seen_.append({file, QLatin1String(what)});
                }
                at += ssize_t(sizeof(inotify_event)) + e->len;
            }
        }
        QStringList events;
        for (const auto& [file, what] : seen_)
            if (file == name) events << what;
        return events.join(QStringLiteral(", "));
    }

private:
    int fd_;
    int watch_ = -1;
    QList<std::pair<QString, QString>> seen_;
};

// A printout to a PDF file leaves the file alone until the whole printout is written through
// the program's writer (its note and copy first, then the copy takes the name): the file is
// neither made, empty, nor opened to be written before, whether it is new or one it replaces.
TEST_F(SystemPrinters, APrintoutToAFileTouchesTheFileOnlyToPutItInPlace)
{
    const QString path = QDir(home_.path()).filePath(QStringLiteral("List.pdf"));
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        if (replacing) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the list before\n");
        }
        FolderEvents events(home_.path());
        ASSERT_TRUE(events.ok());
        DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
            dialog.Printer.setListIndex(dialog.pdfRow());
            dialog.File.setText(path);
            dialog.Print.push();
            return true;
        });
        std::unique_ptr<PageGraphics> g = Printers().printerDialog();
        ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
        g->drawText(QStringLiteral("List"), 40, 40);
        EXPECT_EQ(events.of(QStringLiteral("List.pdf")), QString()) << "the printout is not made yet";
        ASSERT_TRUE(g->end()) << g->errorText().toStdString();
        EXPECT_EQ(events.of(QStringLiteral("List.pdf")), QStringLiteral("moved in"));
        ASSERT_EQ(PdfPageCount(path), 1);
        EXPECT_EQ(PdfFirstPageLines(path), QStringList{QStringLiteral("List")});
    }
}

// A window that has left the screen, which Qt still takes for the active one (the print dialog
// just answered, waiting to be deleted, as the next receipt's dialog comes up at once), owns no
// dialog: when it is deleted, the dialog over the frame stays, and what is chosen in it prints.
TEST_F(SystemPrinters, AWindowAlreadyGoneOwnsNoDialogThatComesUpAfterIt)
{
    QPointer<QWidget> gone = new QWidget;
    gone->show();
    gone->hide();
    // The window system's word that it is active comes after it has gone.
    QApplication::setActiveWindow(gone);
    ASSERT_EQ(QApplication::activeWindow(), gone.data()) << "the activation moved on at once: nothing here to own the dialog";
    const QString file = QDir(home_.path()).filePath(QStringLiteral("second.pdf"));
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        delete gone.data();
        dialog.Printer.setListIndex(dialog.pdfRow());
        dialog.File.setText(file);
        dialog.Print.push();
        return true;
    });
    std::unique_ptr<PageGraphics> g = Printers().printerDialog(PageRangeChoice::NotOffered, PrinterUse::Receipts);
    EXPECT_TRUE(gone.isNull());
    ASSERT_NE(g, nullptr) << "the dialog went with a window it never stood over";
    g->drawText(QStringLiteral("Second"), 40, 40);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    EXPECT_EQ(PdfFirstPageLines(file), QStringList{QStringLiteral("Second")});
}

// The page range is offered only where the printout honours it, and a range that is no range
// is said, the dialog staying up to be mended.
TEST_F(SystemPrinters, ThePageRangeChosenIsThePrintoutsAndIsCheckedFirst)
{
    DialogScript script;
    script->answer(QStringLiteral("Type the first and the last page to print"));
    int tries = 0;
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        EXPECT_TRUE(dialog.SomePages.isVisibleTo(&dialog));
        dialog.Printer.setListIndex(dialog.pdfRow());
        ++tries;
        // Typing into the range chooses it.
        dialog.FromPage.setFocus();
        QTest::keyClicks(&dialog.FromPage, QStringLiteral("3"));
        EXPECT_TRUE(dialog.SomePages.value());
        dialog.ToPage.setText(tries == 1 ? QStringLiteral("2") : QStringLiteral("5"));
        dialog.Print.push();
        if (tries == 1) {
            EXPECT_TRUE(dialog.isVisible()) << "a range from 3 to 2 is not taken";
            dialog.FromPage.clear();
            return false;
        }
        return true;
    });
    std::unique_ptr<PageGraphics> g = Printers().printerDialog(PageRangeChoice::Offered);
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    EXPECT_EQ(g->pageRange(), (PageRange{3, 5}));
    EXPECT_EQ(tries, 2);
    script.verify();
}

// Return in an open list of the print dialog (the printer, the paper) picks the entry under it
// and prints nothing: the organiser goes on to the orientation and the copies. Return with the
// lists closed prints, on the printer and paper picked. Every key goes in through the dialog's
// window, as the window system hands it on: the dialog keeps the keyboard while its list is open.
TEST_F(SystemPrinters, ReturnInAnOpenListOnlyPicksTheEntry)
{
    const QString file = QDir(home_.path()).filePath(QStringLiteral("Picked.pdf"));
    QStringList stepsWrong;
    bool printedAtOnce = false;
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        QWindow* window = dialog.window()->windowHandle();
        // Opens the list with Alt+Down, moves to `row` and picks it with Return.
        const auto pickInOpenList = [&](PopupMenu& list, int row) {
            if (const QString wrong = OpenPrintDialogList(dialog, list, ListOpening::AltDown, row); !wrong.isEmpty()) {
                stepsWrong << wrong;
                return;
            }
            QTest::keyClick(window, Qt::Key_Return);
            WaitUntil([&] { return !list.view()->isVisible(); }, 60000);
            if (!dialog.isVisible()) printedAtOnce = true;
            if (list.listIndex() != row) stepsWrong << list.objectName() + QStringLiteral(": the entry was not picked");
        };
        pickInOpenList(dialog.Printer, dialog.pdfRow());
        if (!dialog.isVisible()) return true;
        dialog.File.setText(file);
        const int a4 = dialog.Paper.findText(QPageSize(QPageSize::A4).name());
        if (a4 < 0) stepsWrong << QStringLiteral("no A4 paper offered for a PDF file");
        pickInOpenList(dialog.Paper, std::max(a4, 0));
        if (!dialog.isVisible()) return true;
        // With the lists closed Return prints.
        dialog.Orientation.setFocus();
        QTest::keyClick(window, Qt::Key_Return);
        return true;
    });
    std::unique_ptr<PageGraphics> g = Printers().printerDialog();
    EXPECT_TRUE(stepsWrong.isEmpty()) << stepsWrong.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(printedAtOnce) << "Return in an open list printed";
    ASSERT_NE(g, nullptr) << "Return with the lists closed printed nothing";
    g->drawText(QStringLiteral("Picked"), 40, 40);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    ASSERT_TRUE(QFileInfo::exists(file));
    const QSizeF sheet = PdfPageSize(file), a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    EXPECT_NEAR(sheet.width(), a4.width(), 1);
    EXPECT_NEAR(sheet.height(), a4.height(), 1);
}

// Escape in an open list of the print dialog, opened with Alt+Down or a click, closes the list
// and nothing more: the entry shown stays, the dialog stays up. Escape with the lists closed
// cancels the dialog.
TEST_F(SystemPrinters, EscapeInAnOpenListOnlyClosesIt)
{
    // A queue beside the PDF file, so that the printer list has an entry to move to.
    CupsScheduler cups;
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
    QStringList stepsWrong;
    int dialogsShown = 0;
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        ++dialogsShown;
        QWindow* window = dialog.window()->windowHandle();
        dialog.Printer.setListIndex(dialog.pdfRow());
        const struct {
            PopupMenu& list;
            ListOpening how;
        } lists[] = {{dialog.Printer, ListOpening::AltDown}, {dialog.Printer, ListOpening::Click},
                     {dialog.Paper, ListOpening::AltDown}, {dialog.Paper, ListOpening::Click}};
        for (const auto& l : lists) {
            if (const QString wrong = EscapeInPrintDialogList(dialog, l.list, l.how); !wrong.isEmpty()) stepsWrong << wrong;
            if (!dialog.isVisible()) return true;
        }
        // With the lists closed Escape cancels.
        dialog.Orientation.setFocus();
        QTest::keyClick(window, Qt::Key_Escape);
        return true;
    });
    std::unique_ptr<PageGraphics> g = Printers().printerDialog();
    EXPECT_TRUE(stepsWrong.isEmpty()) << stepsWrong.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(g, nullptr) << "Escape with the lists closed did not cancel";
}

// After a printout to a PDF file the dialog proposes the next name beside it, counting on from
// the number of the file written last; a name the organiser typed begins its own count.
TEST_F(SystemPrinters, TheFileProposedAfterAPrintoutCountsOn)
{
    // Prints through the dialog to the file it proposes, or to `typed`; the file proposed.
    const auto printProposed = [&](const QString& typed) {
        DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
            dialog.Printer.setListIndex(dialog.pdfRow());
            proposed_ = dialog.File.text();
            if (!typed.isEmpty()) dialog.File.setText(typed);
            dialog.Print.push();
            return true;
        });
        std::unique_ptr<PageGraphics> g = Printers().printerDialog();
        EXPECT_NE(g, nullptr) << Printers().errorText().toStdString();
        if (g) {
            g->drawText(QStringLiteral("Printout"), 40, 40);
            EXPECT_TRUE(g->end()) << g->errorText().toStdString();
        }
        return QFileInfo(proposed_).fileName();
    };
    EXPECT_EQ(printProposed({}), QStringLiteral("Tessivar.pdf"));
    EXPECT_EQ(printProposed({}), QStringLiteral("Tessivar 2.pdf"));
    EXPECT_EQ(printProposed({}), QStringLiteral("Tessivar 3.pdf"));
    EXPECT_EQ(printProposed(QDir(home_.path()).filePath(QStringLiteral("Roster 2027.pdf"))), QStringLiteral("Tessivar 4.pdf"));
    EXPECT_EQ(printProposed({}), QStringLiteral("Roster 2027 2.pdf"));
    EXPECT_EQ(printProposed({}), QStringLiteral("Roster 2027 3.pdf"));
    EXPECT_EQ(QDir(home_.path()).entryList({QStringLiteral("Roster*")}, QDir::Files),
              QStringList({QStringLiteral("Roster 2027 2.pdf"), QStringLiteral("Roster 2027 3.pdf"),
                           QStringLiteral("Roster 2027.pdf")}));
}

} // namespace
