/*
 * Writes the settings straight into the program's mail window, where they stay after the call: no
 * old value is restored.
 */
#include "support/MailServerSettings.h"

#include "mail/SendMailWindowClass.h"

void UseTestMailServer(quint16 port, int replyTimeoutMs)
{
    SendMailWindowClass& smtp = SendMailWindow();
    smtp.serverFld.setText(QStringLiteral("127.0.0.1"));
    smtp.port = port;
    smtp.authenticateBox.setValue(false);
    smtp.connectTimeoutMs = 60000;
    smtp.replyTimeoutMs = replyTimeoutMs;
}
