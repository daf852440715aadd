#include "platform/PrintDialog.h"

#include "platform/Dialogs.h"
#include "platform/core/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

PrintQueueAsker& queueAsker()
{
    static PrintQueueAsker asker;
    return asker;
}

const QString kDocName = QStringLiteral("Tessivar");

// The papers offered for a PDF file, Letter first (the labels' stock); each printout is laid
// out on the paper and orientation chosen.
const QStringList kFilePapers = {QStringLiteral("na_letter_8.5x11in"), QStringLiteral("na_legal_8.5x14in"),
                                 QStringLiteral("iso_a4_210x297mm")};

QString sidesCaption(const QString& keyword)
{
    if (keyword == QLatin1String("one-sided")) return QStringLiteral("Off");
    if (keyword == QLatin1String("two-sided-long-edge")) return QStringLiteral("Long edge");
    if (keyword == QLatin1String("two-sided-short-edge")) return QStringLiteral("Short edge");
    return keyword;
}

// A whole number typed into a field, or 0 when it is none.
int typedNumber(const EditField& field)
{
    bool ok = false;
    const int n = field.text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

void SetPrintQueueAsker(PrintQueueAsker asker)
{
    queueAsker() = std::move(asker);
}

QString PrintDialogWindow::askingText()
{
    return QStringLiteral("Asking the print system for its printers\u2026");
}

QString PrintDialogWindow::silentText()
{
    return QStringLiteral("The print system does not answer. You can print to a PDF file, or cancel and print "
                          "later; the printers appear here once it answers.");
}

QString PrintDialogWindow::noPrintersText()
{
    return QStringLiteral("This computer has no printers. You can print to a PDF file.");
}

QString PrintDialogWindow::fileText()
{
    return QStringLiteral("The printout is written as a PDF file, under the name below, once it is made.");
}

PrintDialogWindow::PrintDialogWindow(bool offerRange, std::optional<ChosenPrinter> last)
    : Window(QStringLiteral("PrintDialog"), QStringLiteral("Print"), 470, 316, Window::Kind::Dialog),
      PrinterLabel(this, QStringLiteral("PrinterLabel"), 20, 20, 75, 20, QStringLiteral("Printer:")),
      Printer(this, QStringLiteral("Printer"), 100, 18, 350, 24),
      Status(this, QStringLiteral("Status"), 100, 46, 350, 56, QString(), true),
      FileLabel(this, QStringLiteral("FileLabel"), 20, 110, 75, 20, QStringLiteral("File:")),
      File(this, QStringLiteral("File"), 100, 108, 255, 24),
      ChooseFile(this, QStringLiteral("ChooseFile"), 362, 108, 88, 24, QStringLiteral("Choose\u2026")),
      PaperLabel(this, QStringLiteral("PaperLabel"), 20, 142, 75, 20, QStringLiteral("Paper:")),
      Paper(this, QStringLiteral("Paper"), 100, 140, 170, 24),
      Orientation(this, QStringLiteral("Orientation"), 280, 140, 170, 24),
      SidesLabel(this, QStringLiteral("SidesLabel"), 20, 174, 75, 20, QStringLiteral("Two-sided:")),
      Sides(this, QStringLiteral("Sides"), 100, 172, 170, 24),
      Grey(this, QStringLiteral("Grey"), 280, 174, 170, 20, QStringLiteral("Grey only")),
      CopiesLabel(this, QStringLiteral("CopiesLabel"), 20, 206, 75, 20, QStringLiteral("Copies:")),
      Copies(this, QStringLiteral("Copies"), 100, 204, 60, 24, QStringLiteral("1")),
      Collate(this, QStringLiteral("Collate"), 170, 206, 100, 20, QStringLiteral("Collate"), true),
      AllPages(this, QStringLiteral("AllPages"), 20, 238, 100, 20, QStringLiteral("All pages"), true),
      SomePages(this, QStringLiteral("SomePages"), 130, 238, 70, 20, QStringLiteral("Pages")),
      FromPage(this, QStringLiteral("FromPage"), 200, 236, 60, 24),
      ToLabel(this, QStringLiteral("ToLabel"), 266, 238, 24, 20, QStringLiteral("to")),
      ToPage(this, QStringLiteral("ToPage"), 290, 236, 60, 24),
      Cancel(this, QStringLiteral("Cancel"), 262, 278, 88, 26, QStringLiteral("Cancel")),
      Print(this, QStringLiteral("Print"), 362, 278, 88, 26, QStringLiteral("Print")),
      offerRange_(offerRange),
      last_(std::move(last))
{
    Cancel.setCancel(true);
    Print.setDefault(true);
    Status.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Status.setWordWrap(true);
    // Until the print system has answered, the first row stands for the queues it is asked for.
    // A PDF file chosen the time before is proposed at once: it needs no answer.
    Printer.addRow(QStringLiteral("(asking the print system\u2026)"));
    Printer.addRow(QStringLiteral("Print to a PDF file"));
    Printer.setListIndex(last_ && last_->toFile ? pdfRow() : 0);
    Orientation.addRow(QStringLiteral("Portrait"));
    Orientation.addRow(QStringLiteral("Landscape"));
    Orientation.setListIndex(0);
    proposed_ = proposedFile();
    File.setText(proposed_.file);
    for (QWidget* w : std::initializer_list<QWidget*>{&AllPages, &SomePages, &FromPage, &ToLabel, &ToPage})
        w->setVisible(offerRange_);
    const auto typedIntoRange = [this] {
        if (!SomePages.value()) SomePages.setValue(true);
    };
    FromPage.TextChange = typedIntoRange;
    ToPage.TextChange = typedIntoRange;
    Printer.Change = [this] { printerChanged(); };
    ChooseFile.Action = [this] { chooseFile(); };
    Cancel.Action = [this] { hide(); };
    Print.Action = [this] { print(); };
    printerChanged();
    Printer.setFocus();
    askQueues();
}

std::optional<PrintDialogWindow::Choice> PrintDialogWindow::ask()
{
    chosen_.reset();
    showModal();
    return chosen_;
}

void PrintDialogWindow::askQueues()
{
    if (!queueAsker()) {
        sayPrintSystem(QStringLiteral("The print system cannot be asked. You can print to a PDF file."));
        return;
    }
    asking_ = true;
    sayPrintSystem(askingText());
    const QPointer<PrintDialogWindow> self(this);
    queueAsker()(this, [self](const PrintQueueList& list) {
        if (self) self->answered(list);
    });
}

void PrintDialogWindow::answered(const PrintQueueList& list)
{
    asking_ = false;
    if (list.state.noAnswer || !list.state.error.isEmpty()) {
        if (heard_) return;  // the queues heard before stay offered
        Printer.setItemText(0, QStringLiteral("(no printer)"));
        if (list.state.noAnswer) {
            // Asked again (the sending thread waits its limit each time) until it answers.
            asking_ = true;
            sayPrintSystem(silentText());
            const QPointer<PrintDialogWindow> self(this);
            queueAsker()(this, [self](const PrintQueueList& again) {
                if (self) self->answered(again);
            });
        } else {
            sayPrintSystem(QStringLiteral("The printers cannot be listed (%1). You can print to a PDF file.")
                               .arg(list.state.error));
        }
        return;
    }
    heard_ = true;
    queues_ = list.queues;
    // What the organiser chose meanwhile (a PDF file) stays chosen; otherwise the queue chosen
    // the time before, when it is still there, else the print system's default.
    const bool toFile = Printer.listIndex() == pdfRow();
    const QSignalBlocker quiet(Printer);
    Printer.deleteAllRows();
    int lastQueue = -1, defaultQueue = -1;
    for (const PrintQueueOffer& q : queues_) {
        if (last_ && !last_->toFile && q.name == last_->queue) lastQueue = Printer.listCount();
        if (q.name == list.defaultQueue) defaultQueue = Printer.listCount();
        Printer.addRow(q.info.isEmpty() || q.info == q.name ? q.name : q.name + QStringLiteral(" (") + q.info + QLatin1Char(')'));
    }
    if (queues_.isEmpty()) Printer.addRow(QStringLiteral("(no printer)"));
    Printer.addRow(QStringLiteral("Print to a PDF file"));
    Printer.setListIndex(toFile ? pdfRow() : lastQueue >= 0 ? lastQueue : std::max(defaultQueue, 0));
    printSystem_ = queues_.isEmpty() ? noPrintersText() : QString();
    printerChanged();
}

const PrintQueueOffer* PrintDialogWindow::chosenQueue() const
{
    const int row = Printer.listIndex();
    return heard_ && row >= 0 && row < queues_.size() ? &queues_[row] : nullptr;
}

void PrintDialogWindow::fillPapers(const QString& printer, const QStringList& media, const QStringList& preferred)
{
    // Filled again for the same printer (its queues came in meanwhile), the paper picked stays;
    // another printer comes with its own.
    const QString picked = printer == papersOf_ ? papers_.value(Paper.listIndex()) : QString();
    papersOf_ = printer;
    Paper.deleteAllRows();
    papers_.clear();
    for (const QString& m : media) {
        const QPageSize size = PaperOfMedia(m);
        if (!size.isValid()) continue;
        papers_ << m;
        Paper.addRow(size.name());
    }
    qsizetype at = picked.isEmpty() ? -1 : papers_.indexOf(picked);
    for (const QString& p : preferred)
        if (at < 0 && !p.isEmpty()) at = papers_.indexOf(p);
    Paper.setListIndex(int(std::max<qsizetype>(at, 0)));
    Paper.setEnabled(!papers_.isEmpty());
}

void PrintDialogWindow::printerChanged()
{
    const bool toFile = Printer.listIndex() == pdfRow();
    const PrintQueueOffer* q = chosenQueue();
    File.setEnabled(toFile);
    ChooseFile.setEnabled(toFile);
    Print.setEnabled(toFile || q);
    // The paper chosen the time before comes back with its printer; any other printer is given
    // its own default paper.
    const bool lastOne = last_ && last_->toFile == toFile && (toFile || (q && last_->queue == q->name));
    const QString lastPaper = lastOne ? last_->paper : QString();
    if (toFile)
        fillPapers(QStringLiteral("/file"), kFilePapers, {lastPaper, kFilePapers.first()});
    else if (q)
        fillPapers(q->name, q->media, {lastPaper, q->mediaDefault});
    else
        fillPapers(QString(), {}, {});
    Sides.deleteAllRows();
    const QStringList sides = q ? q->sides : QStringList();
    for (const QString& s : sides) Sides.addRow(sidesCaption(s));
    Sides.setListIndex(int(std::max<qsizetype>(sides.indexOf(q ? q->sidesDefault : QString()), 0)));
    Sides.setEnabled(sides.size() > 1);
    Grey.setEnabled(q && q->colour);
    Copies.setEnabled(!toFile);
    Collate.setEnabled(!toFile);
    showStatus();
}

void PrintDialogWindow::sayPrintSystem(const QString& text)
{
    printSystem_ = text;
    showStatus();
}

void PrintDialogWindow::showStatus()
{
    const bool toFile = Printer.listIndex() == pdfRow();
    const PrintQueueOffer* q = chosenQueue();
    // While the print system is still asked, that is said whatever is chosen; then what the
    // printer chosen does with the printout.
    if (q) {
        QString state = q->info;
        if (q->paused) state = QStringLiteral("This printer is paused: what it is given waits until it is resumed.");
        if (!q->acceptingJobs) state = QStringLiteral("This printer takes no jobs now.");
        Status.setText(state);
    } else if (toFile && !(asking_ && !heard_)) {
        Status.setText(fileText());
    } else {
        Status.setText(printSystem_);
    }
}

namespace {

// The file numbered `number` in the series of `series`: the file itself for 1, else its name with
// a blank and the number before its extension ("Roster 3.pdf").
QString numberedInSeries(const QString& series, int number)
{
    if (number <= 1) return series;
    const QFileInfo file(series);
    QString base = file.completeBaseName();
    QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    if (base.isEmpty()) {  // a name such as ".pdf"
        base = file.fileName();
        suffix.clear();
    }
    return file.absoluteDir().filePath(base + QLatin1Char(' ') + QString::number(number) + suffix);
}

} // namespace

PrintDialogWindow::Proposal PrintDialogWindow::proposedFile() const
{
    // Beside the file chosen the time before: that name while no file has it, else the next name
    // of its series not taken, counted on from its number ("Roster 3.pdf" after "Roster 2.pdf"),
    // so that the earlier printout is never written over without a word.
    if (last_ && last_->toFile && !last_->file.isEmpty() && QFileInfo(last_->file).absoluteDir().exists()) {
        if (!PathTaken(last_->file)) return {last_->file, last_->series.isEmpty() ? last_->file : last_->series, last_->number};
        const QString series = last_->series.isEmpty() ? last_->file : last_->series;
        int number = last_->series.isEmpty() ? 1 : std::max(last_->number, 1);
        QString file;
        do
            file = numberedInSeries(series, ++number);
        while (PathTaken(file));
        return {file, series, number};
    }
    const QString series = QDir(DocumentsFolder()).filePath(kDocName + QStringLiteral(".pdf"));
    int number = 1;
    QString file = series;
    while (PathTaken(file)) file = numberedInSeries(series, ++number);
    return {file, series, number};
}

void PrintDialogWindow::chooseFile()
{
    const QString path = AskSaveFile(QStringLiteral("Print to a PDF file"), File.text(),
                                     QStringLiteral("PDF files (*.pdf)"), QStringLiteral(".pdf"));
    if (!path.isEmpty()) File.setText(path);
}

std::optional<PrintDialogWindow::Choice> PrintDialogWindow::choice() const
{
    Choice c;
    PrintTarget& t = c.target;
    t.title = kDocName;
    const QPageSize paper = papers_.isEmpty() ? QPageSize(QPageSize::Letter) : PaperOfMedia(papers_.value(Paper.listIndex()));
    t.layout = QPageLayout(paper, Orientation.listIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin), QPageLayout::Point);
    if (Printer.listIndex() == pdfRow()) {
        t.toFile = true;
        t.file = File.text().trimmed();
        t.paperEdges = QMarginsF();
    } else {
        const PrintQueueOffer* q = chosenQueue();
        if (!q) return std::nullopt;
        t.queue = q->name;
        // The printout may reach as near the paper's edges as the printer prints.
        const QString paperName = papers_.value(Paper.listIndex());
        if (q->paperEdges.contains(paperName)) t.paperEdges = q->paperEdges.value(paperName);
        const auto add = [&](const QByteArray& name, const QString& value) { t.options.append({name, value.toUtf8()}); };
        if (!papers_.isEmpty()) add("media", papers_.value(Paper.listIndex()));
        if (!q->sides.isEmpty()) add("sides", q->sides.value(Sides.listIndex()));
        if (q->colour && Grey.value()) add("print-color-mode", QStringLiteral("monochrome"));
        const int copies = typedNumber(Copies);
        if (copies > 1) {
            add("copies", QString::number(copies));
            add("Collate", Collate.value() ? QStringLiteral("True") : QStringLiteral("False"));
        }
    }
    if (offerRange_ && SomePages.value()) {
        const int first = typedNumber(FromPage), last = typedNumber(ToPage);
        c.range = {first, last};
    }
    // The file proposed goes on in its series; a name given in its place begins one.
    const bool proposed =
        t.toFile && QFileInfo(t.file).absoluteFilePath() == QFileInfo(proposed_.file).absoluteFilePath();
    c.printer = {t.toFile, t.queue, t.file, papers_.value(Paper.listIndex()), proposed ? proposed_.series : t.file,
                 proposed ? proposed_.number : 1};
    return c;
}

void PrintDialogWindow::print()
{
    const bool toFile = Printer.listIndex() == pdfRow();
    if (!toFile) {
        const int copies = typedNumber(Copies);
        if (copies < 1 || copies > 999) {
            MsgBox(QStringLiteral("Type a number of copies from 1 to 999."));
            Copies.setFocus();
            return;
        }
    }
    if (offerRange_ && SomePages.value()) {
        const int first = typedNumber(FromPage), last = typedNumber(ToPage);
        if (first < 1 || last < first) {
            MsgBox(QStringLiteral("Type the first and the last page to print, the first no later than the last."));
            FromPage.setFocus();
            return;
        }
    }
    chosen_ = choice();
    if (chosen_) hide();
}
