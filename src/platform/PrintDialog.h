#pragma once
// The print dialog: the printer (a print queue, or a PDF file), its paper, two-sided printing,
// grey, copies and, where the printout honours it, the page range. It asks the print system
// nothing itself: the queues it offers are asked for on the sending thread, which waits a
// limited time for each answer, and come back while the dialog shows. Until they come, it says
// it is asking; a print system that does not answer is said, and a PDF file can still be
// chosen (or the dialog cancelled). Print makes no printer of Qt's: its choice is a PrintTarget,
// which the sending thread hands to the queue. It proposes the printer chosen in the dialog
// before (a PDF file, another queue than the default), which its caller keeps.

#include "platform/Controls.h"
#include "platform/PageGraphics.h"
#include "platform/PrintQueues.h"
#include "platform/Window.h"

#include <functional>
#include <optional>

// Asks the print system for its queues away from the screen's thread and hands the answer to
// `answer` on the event loop (never once `context` has gone).
using PrintQueueAsker = std::function<void(QObject* context, std::function<void(const PrintQueueList&)> answer)>;
void SetPrintQueueAsker(PrintQueueAsker asker);

// The printer chosen in a print dialog, which the next one proposes.
struct ChosenPrinter {
    bool toFile = false;
    QString queue;  // the queue, when not a file
    QString file;   // the file, when a file: the next dialog proposes a new one beside it
    QString paper;  // the print system's name of the paper ("iso_a4_210x297mm")
    // The file the dialog numbers its proposals from, and the number `file` has in that series
    // (1: the file itself): "Roster.pdf" and 2 for "Roster 2.pdf" as proposed after "Roster.pdf".
    // A name the organiser gave begins a series of its own.
    QString series;
    int number = 1;
};

class PrintDialogWindow : public Window {
    Q_OBJECT
public:
    // `offerRange`: the printout honours a page range, so the dialog offers one. `last`: the
    // printer chosen the time before, proposed again when it is still there.
    explicit PrintDialogWindow(bool offerRange, std::optional<ChosenPrinter> last = std::nullopt);

    StaticText PrinterLabel;
    PopupMenu Printer;
    StaticText Status;
    StaticText FileLabel;
    EditField File;
    PushButton ChooseFile;
    StaticText PaperLabel;
    PopupMenu Paper;
    PopupMenu Orientation;
    StaticText SidesLabel;
    PopupMenu Sides;
    CheckBox Grey;
    StaticText CopiesLabel;
    EditField Copies;
    CheckBox Collate;
    RadioButton AllPages;
    RadioButton SomePages;
    EditField FromPage;
    StaticText ToLabel;
    EditField ToPage;
    PushButton Cancel;
    PushButton Print;

    // What was chosen, once Print was pressed: where the job goes, and its pages.
    struct Choice {
        PrintTarget target;
        PageRange range;
        ChosenPrinter printer;
    };
    // Shows the dialog modally; the choice, or nothing when it was cancelled.
    std::optional<Choice> ask();

    // The queues have been asked for and no answer has come yet.
    bool asking() const { return asking_; }
    // The row of the printer list that stands for a PDF file.
    int pdfRow() const { return Printer.listCount() - 1; }

    // What the dialog says while it waits, when the print system does not answer, when it
    // has no printers, and of a PDF file chosen.
    static QString askingText();
    static QString silentText();
    static QString noPrintersText();
    static QString fileText();

private:
    void askQueues();
    void answered(const PrintQueueList& list);
    void printerChanged();
    void chooseFile();
    void print();
    const PrintQueueOffer* chosenQueue() const;
    // The papers of the printer named so (its queue's name, or the file's), the first of
    // `preferred` that it offers chosen.
    void fillPapers(const QString& printer, const QStringList& media, const QStringList& preferred);
    void sayPrintSystem(const QString& text);
    void showStatus();
    // The file proposed: beside the file chosen the time before, next in its series.
    struct Proposal {
        QString file;
        QString series;
        int number = 1;
    };
    Proposal proposedFile() const;
    std::optional<Choice> choice() const;

    bool offerRange_;
    std::optional<ChosenPrinter> last_;
    bool asking_ = false;
    bool heard_ = false;  // some list has come, the queues are in the menu
    QString printSystem_;  // what is said of the print system while no printer of it is chosen
    QList<PrintQueueOffer> queues_;
    QStringList papers_;  // the print system's names of the papers in the menu
    QString papersOf_;    // the printer whose papers they are: a queue's name, or the file's row
    std::optional<Choice> chosen_;
    Proposal proposed_;
};
