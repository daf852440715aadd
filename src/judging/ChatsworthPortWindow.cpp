#include "judging/ChatsworthPortWindow.h"

#include "datafile/RecentFilesWindow.h"
#include "platform/Dialogs.h"
#include "platform/SerialPort.h"
#include "platform/core/Text.h"


namespace {

QString instructions()
{
    return QStringLiteral(
               "Make sure the Chatsworth scanner is powered up with the USB cable plugged in. Then select the "
               "appropriate port from the drop down menu.\n\n"
               "On Macs, look for the selection that begins with \"USBSerial.\"\n\n"
               "On PCs, click Window's Device Manager below to find the port number of USBSerial or try the "
               "highest COM port available.\n\n"
               "If you make mistakes, the scanner or operating system may become confused. Close Tessivar, "
               "unplug the scanner's USB and power cables, then try again.\n\n") +
           QStringLiteral("If the scanner reads marks that were completely erased, it is set too sensitive. A "
                          "utility that sets its sensitivity can be downloaded from the scanner maker's web site.");
}

} // namespace

ChatsworthPortWindow::ChatsworthPortWindow()
    : DataWindow(QStringLiteral("ChatsworthPort"), QStringLiteral("Chatsworth Port"), 350, 457, QString()),
      Port(this, QStringLiteral("Port"), 10, 14, 100, 20, QStringLiteral("Current Port:")),
      CurrentPort(this, QStringLiteral("CurrentPort"), 116, 14, 224, 20, QStringLiteral("None")),
      StaticText1(this, QStringLiteral("StaticText1"), 14, 46, 322, 326, instructions(), true),
      ComPorts(this, QStringLiteral("ComPorts"), 14, 382, 322, 26),
      DeviceMgr(this, QStringLiteral("DeviceMgr"), 14, 418, 150, 26, QStringLiteral("Device Manager"))
{
    Port.setTextColor(QColor(0xC8, 0x00, 0x00));
    Port.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DeviceMgr.setEnabled(false);
    ComPorts.Change = [this] { ComPorts_Change(); };
    // The list always shows a port, so picking the one it shows is a pick too, though it
    // changes nothing in the list; the window must not say "None" under it.
    ComPorts.Chosen = [this] { ComPorts_Change(); };
    DeviceMgr.Action = [this] { DeviceMgr_Action(); };
}

void ChatsworthPortWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    LoadPorts();
}

void ChatsworthPortWindow::LoadPorts()
{
    const QList<SerialPortEntry> ports = SerialPortList();
    if (ports.isEmpty()) return;
    loading_ = true;
    ComPorts.deleteAllRows();
    for (const SerialPortEntry& p : ports) ComPorts.addRow(p.name);
    // The closed list shows the port in use, or the first port while none is (a list showing
    // nothing looks like a computer without ports). Only a pick rewrites the choice.
    const int inUse = chosenIndex();
    ComPorts.setListIndex(inUse >= 0 && inUse < ports.size() ? inUse : 0);
    loading_ = false;
}

int ChatsworthPortWindow::chosenIndex() const
{
    const QString t = CurrentPort.text().trimmed();
    const bool number = !t.isEmpty() && (t[0].isDigit() || (t[0] == QLatin1Char('-') && t.size() > 1 && t[1].isDigit()));
    if (!number) return -1;
    const int index = IntVal(t);
    return index < 0 ? -1 : index;
}

void ChatsworthPortWindow::ComPorts_Change()
{
    if (loading_ || ComPorts.listIndex() < 0) return;
    const QString choice =
        QString::number(ComPorts.listIndex()) + QStringLiteral("  (") + ComPorts.text() + QLatin1Char(')');
    if (choice == CurrentPort.text()) return;
    CurrentPort.setText(choice);
    RecentFiles().SavePrefs();
}

void ChatsworthPortWindow::DeviceMgr_Action()
{
    // No system console of that kind exists here.
    MsgBox(QStringLiteral("Device Manager was not found. Try accessing through the control panel."));
}

ChatsworthPortWindow& ChatsworthPort() { return windowInstance<ChatsworthPortWindow>(); }
