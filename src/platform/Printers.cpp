#include "platform/Printers.h"

#include "platform/Dialogs.h"
#include "platform/PrintDialog.h"
#include "platform/PrintQueues.h"
#include "platform/Window.h"
#include "platform/core/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace {

const QString kDocName = QStringLiteral("Tessivar");

// The system's printers through the program's print dialog. The printer chosen in a receipt's dialog
// stays the current printer for the receipts that follow without a dialog; the printer chosen in
// any dialog is the one the next dialog proposes.
class SystemPrinters : public PrinterProvider {
public:
    std::unique_ptr<PageGraphics> printerDialog(PageRangeChoice choice, PrinterUse use) override
    {
        error_.clear();
        gone_ = false;
        // A dialog of our own, which asks the print system nothing on the screen's thread (see
        // PrintDialogWindow). Made on the heap: should the window it belongs to go while it
        // shows, the dialog goes with it, and nothing is printed.
        QPointer<PrintDialogWindow> dialog = new PrintDialogWindow(choice == PageRangeChoice::Offered, lastChosen_);
        QPointer<QWidget> owner = DialogOwner();
        QMetaObject::Connection ownerGone;
        if (owner)
            ownerGone = QObject::connect(owner, &QObject::destroyed, dialog, [dialog] {
                if (dialog) dialog->hide();
            });
        const bool ownerWasThere = !owner.isNull();
        std::optional<PrintDialogWindow::Choice> chosen = dialog->ask();
        QObject::disconnect(ownerGone);
        if (dialog) dialog->deleteLater();
        if (!chosen || (ownerWasThere && !owner)) return nullptr;
        PrintTarget target = std::move(chosen->target);
        if (target.toFile) target.file = fileTarget(target.file);
        // Whatever the printout, the next dialog proposes this printer again.
        lastChosen_ = chosen->printer;
        // A folder given for the file names a file of its own, which begins its own series.
        if (lastChosen_->file != target.file) {
            lastChosen_->series = target.file;
            lastChosen_->number = 1;
        }
        lastChosen_->file = target.file;
        if (use == PrinterUse::Receipts) chosen_ = Chosen{target};
        const PageRange range = choice == PageRangeChoice::Offered ? chosen->range : PageRange{};
        return TargetGraphics(std::move(target), range);
    }

    // Nothing is asked of the print system here: the receipts go out one after another without a
    // dialog, and a print system that does not answer must not hold the screen. The job's sending
    // asks whether the queue takes jobs and says what it finds.
    std::unique_ptr<PageGraphics> currentPrinter() override
    {
        error_.clear();
        gone_ = false;
        if (!chosen_) {
            // The system's default queue, named as the job is sent.
            PrintTarget target;
            target.title = kDocName;
            return TargetGraphics(std::move(target));
        }
        PrintTarget target = chosen_->target;
        // A later job never overwrites an earlier job's file.
        if (target.toFile) target.file = nextNumberedFile(*chosen_);
        return TargetGraphics(std::move(target));
    }

    QString errorText() const override { return error_; }
    bool printerGone() const override { return gone_; }

private:
    struct Chosen {
        PrintTarget target;  // with the file chosen in the dialog, for a file
        int nextNumber = 2;  // of the next job's file beside the one chosen
    };

    // The file of a job to the file chosen in the dialog: the chosen name numbered ("Receipts
    // 2.pdf", "Receipts 3.pdf"...), counted on from the job before, so that the thousandth job
    // does not try every earlier number again; a name taken meanwhile is passed over. Each job
    // has a number of its own, so a job that fails is named as the file it was writing.
    static QString nextNumberedFile(Chosen& c)
    {
        const QFileInfo file(c.target.file);
        QString base = file.completeBaseName();
        QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
        if (base.isEmpty()) {  // a name such as ".pdf"
            base = file.fileName();
            suffix.clear();
        }
        const QDir folder = file.absoluteDir();
        QString candidate;
        do
            candidate = folder.filePath(base + QLatin1Char(' ') + QString::number(c.nextNumber++) + suffix);
        while (PathTaken(candidate));
        return candidate;
    }

    // The dialog's file name, or a file in the folder it names (the dialog offers a bare
    // folder where it has no name to propose), never an existing file that was not chosen.
    static QString fileTarget(const QString& chosen)
    {
        if (!chosen.isEmpty() && !QFileInfo(chosen).isDir())
            return chosen;
        const QString folder = chosen.isEmpty() ? DocumentsFolder() : chosen;
        return UnusedFilePath(folder, kDocName + QStringLiteral(".pdf"));
    }

    std::optional<Chosen> chosen_;
    std::optional<ChosenPrinter> lastChosen_;  // in any print dialog, for as long as the program runs
    QString error_;
    bool gone_ = false;
};

std::unique_ptr<PrinterProvider>& current()
{
    static std::unique_ptr<PrinterProvider> p;
    return p;
}

PrinterProvider& provider()
{
    if (!current())
        current() = std::make_unique<SystemPrinters>();
    return *current();
}

// Whichever provider answers, the printer dialog is a modal showing over the window in front,
// which is kept in front (see FrontWindowKeeper).
class KeptInFront : public PrinterProvider {
public:
    std::unique_ptr<PageGraphics> printerDialog(PageRangeChoice range, PrinterUse use) override
    {
        // Made before the dialog comes up, so that its going is not the end of the boxes while
        // the job chosen in it may still bring one.
        auto dialog = std::make_unique<ModalShowings::Sequel>();
        std::unique_ptr<PageGraphics> g;
        {
            const FrontWindowKeeper keeper;
            g = provider().printerDialog(range, use);
        }
        if (g) g->followsFromDialog(std::move(dialog));
        return g;
    }
    std::unique_ptr<PageGraphics> currentPrinter() override { return provider().currentPrinter(); }
    QString errorText() const override { return provider().errorText(); }
    bool printerGone() const override { return provider().printerGone(); }
};

} // namespace

PrinterProvider& Printers()
{
    static KeptInFront printers;
    return printers;
}

std::unique_ptr<PrinterProvider> SetPrinterProvider(std::unique_ptr<PrinterProvider> p)
{
    std::unique_ptr<PrinterProvider> old = std::move(current());
    current() = std::move(p);
    return old;
}
