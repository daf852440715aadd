// The input method and the card reader's link: the serial port, the reader's accept mode and
// the bytes it sends.
//
// The caption of Scanner is the one record of the reader's accept mode. While it reads
// "Scanner Off." everything the port receives is read and dropped, so a card fed while the
// station is busy is lost rather than queued; while it reads "Scanner On." the bytes go to the
// card framer, which hands a batch over once a card's worth has come and the line is quiet.
// A run that holds the station is the exception: the reader is switched off as it begins, but
// a card it had already taken, or took before the command reached it, still comes down the
// line. Those bytes are kept, and read as the first thing once the hold ends. A box is not: what
// comes while one is up is dropped like any other, and the card is fed again once it is answered.
// "Scanner On." is written only once the port is open and the reader has been sent its
// command: a port that is gone or will not take the command is said in words, and the station
// goes back to the keyboard until the reader is chosen again.

#include "judging/JudgeWindow.h"

#include "formats/CardFramer.h"
#include "formats/ScoreCard.h"
#include "judging/ChatsworthPortWindow.h"
#include "judging/CorrectionDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SerialPort.h"
#include "platform/core/OneShotTimer.h"
#include "platform/core/Text.h"

#include <utility>

namespace {

const QString kScannerOn = QStringLiteral("Scanner On.");
const QString kScannerOff = QStringLiteral("Scanner Off.");

// Says that the reader cannot be used, with the port's name and the system's reason, and hands
// the station to the keyboard (ID box and Go) until the organiser chooses the reader again. A
// student whose cards were being fed is given up, and the Input group, greyed for him, can be
// used again: choosing the reader again there is how the organiser goes on.
void readerNotConnected(JudgeWindow& judge, const QString& reason, const QString& lead = QString())
{
    // The line is closed before the box goes up: the box waits in an event loop of its own,
    // and what the port still had to report of the same failure is not said a second time.
    judge.closeSerial();
    // A run holds the station (and gives the Input group back when it ends): its student is
    // the run's, not one being fed.
    if (!judge.stationHeld()) judge.AbandonCardRecord();
    QString why = reason.trimmed();
    if (why.isEmpty()) why = QStringLiteral("the port is not open");
    if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
    MsgBox(lead + QStringLiteral("The card reader is not connected (%1): %2").arg(judge.Serial1->portName(), why) +
           kEol + kEol +
           QStringLiteral("The station now takes students by keyboard: type the ID and press Go. To use the "
                          "reader again, check its cable and power, then choose it again in Input."));
    judge.KBoard.setValue(true);
    judge.KBoard_Action();
}

} // namespace

void JudgeWindow::useCardTimer(std::unique_ptr<OneShotTimer> timer, int quietGapMs)
{
    framer_ = std::make_unique<CardFramer>(std::move(timer));
    framer_->setQuietGap(quietGapMs);
    framer_->HandOver = [this](const QByteArray& batch) { ProcessPort(batch); };
}

bool JudgeWindow::readerOn() const
{
    return CiEquals(Scanner.text(), kScannerOn);
}

void JudgeWindow::ReaderON()
{
    if (!CiEquals(Scanner.text(), kScannerOff)) return;
    // A run holding the station keeps the reader off until the hold ends, whatever asks for it;
    // so does a box that took it off, until the last box has gone.
    if ((held_ || readerAside_ || readerBackAfterBox_) && !releasingHold_) return;
    // At the keyboard there is no reader to switch on (a path that ends in card mode calls this
    // whatever became of the reader meanwhile).
    if (KBoard.value()) return;
    if (CardMarkingErrorWindow* dialog = existingWindow<CardMarkingErrorWindow>()) dialog->closeFromCode();
    if (!Serial1->isOpen()) {
        readerNotConnected(*this, Serial1->errorString());
        return;
    }
    // Whatever came while the reader was off (the rest of a card fed meanwhile, noise) is no
    // part of the next card; but when a hold ends, what the line still brings is the rest of
    // what was kept during it.
    if (!releasingHold_) {
        Serial1->clearInput();
        framer_->clear();
    }
    const ReaderModel model = ReaderModelNamed(WhichScanner);
    if (model == ReaderModel::None) {
        MsgBox(QStringLiteral("Scanner not specified."));
        return;
    }
    const QByteArray command = ReaderEnableCommand(model);
    if (!Serial1->write(command)) {
        readerNotConnected(*this, Serial1->errorString());
        return;
    }
    SerialBytesWritten += command.size();
    Scanner.setTextColor(QColor(0x00, 0x55, 0x00));
    Scanner.setText(kScannerOn);
    Scanner.repaint();
}

void JudgeWindow::ReaderOFF()
{
    if (!CiEquals(Scanner.text(), kScannerOn)) return;
    Scanner.setTextColor(QColor(0x55, 0x00, 0x00));
    Scanner.setText(kScannerOff);
    Scanner.repaint();
    framer_->clear();
    const ReaderModel model = ReaderModelNamed(WhichScanner);
    if (model != ReaderModel::None) sendCommand(ReaderDisableCommand(model));
}

void JudgeWindow::sendCommand(const QByteArray& command)
{
    if (Serial1->write(command)) SerialBytesWritten += command.size();
}

void JudgeWindow::Serial1_DataAvailable()
{
    const QByteArray bytes = Serial1->readAll();
    SerialBytesRead += bytes.size();
    if (readerOn())
        framer_->feed(bytes);
    else if (keepingReaderBytes())
        keepReaderBytes(bytes);
}

void JudgeWindow::holdReader()
{
    heldBytes_.append(framer_->take());
    const QByteArray unread = Serial1->readAll();
    SerialBytesRead += unread.size();
    keepReaderBytes(unread);
    ReaderOFF();
}

void JudgeWindow::giveReaderBack()
{
    const QByteArray unread = Serial1->readAll();
    SerialBytesRead += unread.size();
    keepReaderBytes(unread);
    releasingHold_ = true;
    ReaderON();
    releasingHold_ = false;
    const QByteArray kept = std::exchange(heldBytes_, QByteArray());
    if (readerOn()) framer_->putBack(kept);
}

void JudgeWindow::readerOffBehindBoxes(bool up)
{
    if (up) {
        // Boxes come up when they will (the print system's answer, a fault of the port, a
        // command of another window), perhaps between a student's cards or with a card on its
        // way down the line: what the reader has sent of it goes, with all that follows.
        if (!readerOn() || held_ || KBoard.value()) return;
        readerAside_ = true;
        const QByteArray unread = Serial1->readAll();
        SerialBytesRead += unread.size();
        ReaderOFF();
        return;
    }
    const bool aside = std::exchange(readerAside_, false);
    const bool holdEnded = std::exchange(readerBackAfterBox_, false);
    if (!(aside || holdEnded) || held_ || KBoard.value()) return;
    // The line is gone (said in a box of its own, the station going back to the keyboard): there
    // is nothing to switch on.
    if (!Serial1->isOpen()) return;
    // A card being handled switches the reader on again as its last step, from a clean line:
    // what a hold kept is not read after it.
    if (framer_->handingOver()) {
        heldBytes_.clear();
        return;
    }
    if (holdEnded)
        giveReaderBack();
    else
        ReaderON();
}

void JudgeWindow::keepReaderBytes(const QByteArray& bytes)
{
    // A reader told to take no card sends at most the card in flight; a line that goes on
    // streaming meanwhile is noise, of which the first part is as good as any.
    heldBytes_.append(bytes.left(std::max<qsizetype>(0, kMostHeldBytes - heldBytes_.size())));
}

void JudgeWindow::Serial1_Error(SerialFault fault, const QString& text)
{
    if (fault != SerialFault::DeviceGone) {
        MsgBox(QStringLiteral("Data Available Error"));
        return;
    }
    // The port is closed already: the reader is off, with nothing to say to it.
    framer_->clear();
    Scanner.setTextColor(QColor(0x55, 0x00, 0x00));
    Scanner.setText(kScannerOff);
    // A card being handled (its dialogs open) is finished first: its last step switches the
    // reader on again, finds the port gone and says so. So is a receipt being printed (its
    // printer dialog open): it prints the student it began with, then says it.
    if (framer_->handingOver() || receiptInHand_) return;
    readerNotConnected(*this, text);
}

void JudgeWindow::closeSerial()
{
    Serial1->close();
    framer_->clear();
    heldBytes_.clear();
}

int JudgeWindow::SystemInfo()
{
    ChatsworthPortWindow& port = ChatsworthPort();
    if (CiEquals(port.CurrentPort.text(), QStringLiteral("None"))) port.showModal();
    return port.chosenIndex();
}

void JudgeWindow::KBoard_Action()
{
    if (KBoard.value()) ChatsworthOrKeyboard();
}

void JudgeWindow::ChatsworthACP100_Action()
{
    WhichScanner = QStringLiteral("ACP-100");
    if (ChatsworthACP100.value()) ChatsworthOrKeyboard();
}

void JudgeWindow::ChatsworthACP200_Action()
{
    WhichScanner = QStringLiteral("ACP-200");
    if (ChatsworthACP200.value()) ChatsworthOrKeyboard();
}

void JudgeWindow::ChatsworthOrKeyboard()
{
    AdjustmentMsg.setText(QString());
    if (KBoard.value()) {
        for (QWidget* w : {static_cast<QWidget*>(&Go), static_cast<QWidget*>(&AcceptScores),
                           static_cast<QWidget*>(&AbortScoring), static_cast<QWidget*>(&EnterID)})
            w->setVisible(true);
        IDReady();
        BeginAgain();
        // Off while the port is still open, so that the reader hears it.
        ReaderOFF();
        closeSerial();
        ID.setFocus();
        return;
    }

    BeginAgain();
    ScratchBox.setVisible(false);
    Scores.setVisible(true);
    const int index = SystemInfo();
    const QList<SerialPortEntry> ports = SerialPortList();
    // No choice, a damaged one or a port the system no longer has: nothing is opened.
    if (index < 0 || index > int(ports.size()) - 1) {
        MsgBox(QStringLiteral("The serial port is not configured correctly, or the scanner's usb port is not plugged "
                              "in, or the scanner is off."));
        WhichScanner.clear();
        KBoard.setValue(true);
        KBoard_Action();
        return;
    }
    if (!Serial1->open(ports[index])) {
        readerNotConnected(*this, Serial1->errorString(), QStringLiteral("The serial port could not be opened. "));
        return;
    }
    Serial1->clearInput();
    framer_->clear();
    ID.setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(&Go), static_cast<QWidget*>(&AcceptScores),
                       static_cast<QWidget*>(&AbortScoring), static_cast<QWidget*>(&EnterID)})
        w->setVisible(false);
    // Last: a reader that cannot be sent its command puts the keyboard back.
    ReaderON();
}
