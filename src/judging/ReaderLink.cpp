// The input method and the card reader's link: the serial port, the reader's accept mode and
// the bytes it sends.
//
// The caption of Scanner is the one record of the reader's accept mode. While it reads
// "Scanner Off." everything the port receives is read and dropped, so a card fed while the
// station is busy is lost rather than queued; while it reads "Scanner On." the bytes go to the
// card framer, which hands a batch over once a card's worth has come and the line is quiet.

#include "judging/JudgeWindow.h"

#include "formats/CardFramer.h"
#include "formats/ScoreCard.h"
#include "judging/ChatsworthPortWindow.h"
#include "judging/CorrectionDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SerialPort.h"
#include "platform/core/OneShotTimer.h"
#include "platform/core/Text.h"

namespace {

const QString kScannerOn = QStringLiteral("Scanner On.");
const QString kScannerOff = QStringLiteral("Scanner Off.");

// The port index a port choice text begins with ("3  (ttyUSB0)"); -1 when it begins with no
// number (no choice was made) or with a negative one (a damaged preferences file).
int portIndexOf(const QString& choice)
{
    const QString t = choice.trimmed();
    const bool number = !t.isEmpty() && (t[0].isDigit() || (t[0] == QLatin1Char('-') && t.size() > 1 && t[1].isDigit()));
    if (!number) return -1;
    const int index = IntVal(t);
    return index < 0 ? -1 : index;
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
    if (CardMarkingErrorWindow* dialog = existingWindow<CardMarkingErrorWindow>()) dialog->closeFromCode();
    Scanner.setTextColor(QColor(0x00, 0x55, 0x00));
    Scanner.setText(kScannerOn);
    Scanner.repaint();
    // Whatever came while the reader was off (the rest of a card fed meanwhile, noise) is no
    // part of the next card.
    Serial1->clearInput();
    framer_->clear();
    const ReaderModel model = ReaderModelNamed(WhichScanner);
    if (model == ReaderModel::None) {
        MsgBox(QStringLiteral("Scanner not specified."));
        return;
    }
    sendCommand(ReaderEnableCommand(model));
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
    if (readerOn()) framer_->feed(bytes);
}

void JudgeWindow::Serial1_Error(SerialFault fault, const QString& text)
{
    (void)text;
    if (fault == SerialFault::DeviceGone) {
        // The port is closed already: the reader is off, with nothing to say to it.
        framer_->clear();
        Scanner.setTextColor(QColor(0x55, 0x00, 0x00));
        Scanner.setText(kScannerOff);
    }
    MsgBox(QStringLiteral("Data Available Error"));
}

void JudgeWindow::closeSerial()
{
    Serial1->close();
    framer_->clear();
}

int JudgeWindow::SystemInfo()
{
    ChatsworthPortWindow& port = ChatsworthPort();
    if (CiEquals(port.CurrentPort.text(), QStringLiteral("None"))) port.showModal();
    return portIndexOf(port.CurrentPort.text());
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
        MsgBox(QStringLiteral("The serial port could not be opened."));
        return;
    }
    Serial1->clearInput();
    framer_->clear();
    ReaderON();
    ID.setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(&Go), static_cast<QWidget*>(&AcceptScores),
                       static_cast<QWidget*>(&AbortScoring), static_cast<QWidget*>(&EnterID)})
        w->setVisible(false);
}
