#include "mail/SendMailWindowClass.h"

SendMailWindowClass::SendMailWindowClass()
    : DataWindow(QStringLiteral("SendMailWindow"), QStringLiteral("SMTP Settings"), 500, 400, QString())
{
}

SendMailWindowClass& SendMailWindow() { return windowInstance<SendMailWindowClass>(); }
