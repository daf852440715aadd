#include "judging/ChatsworthPortWindow.h"

ChatsworthPortWindow::ChatsworthPortWindow()
    : DataWindow(QStringLiteral("ChatsworthPort"), QStringLiteral("Chatsworth Port"), 400, 200, QString()),
      CurrentPort(this, QStringLiteral("CurrentPort"), 20, 20, 300, 20, QStringLiteral("None"))
{
}

ChatsworthPortWindow& ChatsworthPort() { return windowInstance<ChatsworthPortWindow>(); }
