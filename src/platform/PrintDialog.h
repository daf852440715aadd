#pragma once
// The print dialog: the printer (a print queue, or a PDF file), its paper, two-sided printing,
// grey, copies and, where the printout honours it, the page range. It asks the print system
// nothing itself: the queues it offers are asked for on the sending thread, which waits a
// limited time for each answer, and come back while the dialog shows. Until they come, it says
// it is asking; a print system that does not answer is said, and a PDF file can still be
// chosen (or the dialog cancelled). Print makes no printer of Qt's: its choice is a PrintTarget,
// which the sending thread hands to the queue.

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

class PrintDialogWindow : public Window {
    Q_OBJECT
public:
    // `offerRange`: the printout honours a page range, so the dialog offers one.
    explicit PrintDialogWindow(bool offerRange);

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
    };
    // Shows the dialog modally; the choice, or nothing when it was cancelled.
    std::optional<Choice> ask();

    // The queues have been asked for and no answer has come yet.
    bool asking() const { return asking_; }
    // The row of the printer list that stands for a PDF file.
    int pdfRow() const { return Printer.listCount() - 1; }

    // What the dialog says while it waits, and when the print system does not answer.
    static QString askingText();
    static QString silentText();

private:
    void askQueues();
    void answered(const PrintQueueList& list);
    void printerChanged();
    void chooseFile();
    void print();
    const PrintQueueOffer* chosenQueue() const;
    void fillPapers(const QStringList& media, const QString& chosen);
    std::optional<Choice> choice() const;

    bool offerRange_;
    bool asking_ = false;
    bool heard_ = false;  // some list has come, the queues are in the menu
    QList<PrintQueueOffer> queues_;
    QStringList papers_;  // the print system's names of the papers in the menu
    std::optional<Choice> chosen_;
};
