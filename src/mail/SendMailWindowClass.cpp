#include "mail/SendMailWindowClass.h"

SendMailWindowClass::SendMailWindowClass()
    : DataWindow(QStringLiteral("SendMailWindow"), QStringLiteral("SMTP Settings"), 500, 400, QString()),
      StaticText9(this, QStringLiteral("StaticText9"), 20, 20, 171, 18, QStringLiteral("Server...")),
      serverFld(this, QStringLiteral("serverFld"), 20, 40, 171, 22),
      StaticText10(this, QStringLiteral("StaticText10"), 20, 72, 101, 18, QStringLiteral("Username...")),
      usernameFld(this, QStringLiteral("usernameFld"), 20, 92, 101, 22, QStringLiteral("hestorvangle")),
      StaticText11(this, QStringLiteral("StaticText11"), 20, 124, 101, 18, QStringLiteral("Password...")),
      passwordFld(this, QStringLiteral("passwordFld"), 20, 144, 101, 22),
      authenticateBox(this, QStringLiteral("authenticateBox"), 20, 180, 120, 20, QStringLiteral("Authenticate"), true)
{
    passwordFld.setEchoMode(QLineEdit::Password);
}

SendMailWindowClass& SendMailWindow() { return windowInstance<SendMailWindowClass>(); }
