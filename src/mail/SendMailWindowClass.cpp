#include "mail/SendMailWindowClass.h"

#include "mail/EmailResultsWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <initializer_list>

namespace {
// The message fields lie right of the visible area: holders, not controls the user meets.
constexpr int kOff = 300;
}

QStringList SplitRecipients(const QString& field)
{
    QString text = field;
    text.replace(QLatin1Char(','), QChar(13));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(QChar(10), QChar(13));
    QStringList out;
    for (const QString& part : text.split(QChar(13))) {
        const QString address = part.trimmed();
        // A trailing or doubled comma would otherwise become an empty recipient, which the
        // server refuses, and with it the whole message.
        if (!address.isEmpty()) out.append(address);
    }
    return out;
}

SendMailWindowClass::SendMailWindowClass()
    : DataWindow(QStringLiteral("SendMailWindow"), QStringLiteral("SMTP Settings"), 249, 224, QString()),
      StaticText1(this, QStringLiteral("StaticText1"), kOff, 10, 60, 18, QStringLiteral("From:")),
      fromAddressFld(this, QStringLiteral("fromAddressFld"), kOff + 70, 10, 250, 22),
      StaticText2(this, QStringLiteral("StaticText2"), kOff, 40, 60, 18, QStringLiteral("To:")),
      toAddressFld(this, QStringLiteral("toAddressFld"), kOff + 70, 40, 250, 40),
      StaticText3(this, QStringLiteral("StaticText3"), kOff, 90, 60, 18, QStringLiteral("CC:")),
      ccAddressFld(this, QStringLiteral("ccAddressFld"), kOff + 70, 90, 250, 40),
      StaticText4(this, QStringLiteral("StaticText4"), kOff, 140, 60, 18, QStringLiteral("Subject:")),
      subjectFld(this, QStringLiteral("subjectFld"), kOff + 70, 140, 250, 22),
      StaticText5(this, QStringLiteral("StaticText5"), kOff, 170, 60, 18, QStringLiteral("Body:")),
      StaticText6(this, QStringLiteral("StaticText6"), kOff, 200, 60, 18, QStringLiteral("HTML:")),
      PushButton1(this, QStringLiteral("PushButton1"), kOff, 230, 80, 22, QStringLiteral("Send")),
      ProgressBar1(this, QStringLiteral("ProgressBar1"), kOff + 90, 230, 150, 16),
      StaticText7(this, QStringLiteral("StaticText7"), kOff, 260, 60, 18, QStringLiteral("File:")),
      fileFld(this, QStringLiteral("fileFld"), kOff + 70, 260, 250, 22),
      StaticText9(this, QStringLiteral("StaticText9"), 20, 14, 171, 18, QStringLiteral("Server...")),
      serverFld(this, QStringLiteral("serverFld"), 20, 34, 171, 22),
      StaticText10(this, QStringLiteral("StaticText10"), 20, 66, 101, 18, QStringLiteral("Username...")),
      usernameFld(this, QStringLiteral("usernameFld"), 20, 86, 101, 22, QStringLiteral("hestorvangle")),
      StaticText11(this, QStringLiteral("StaticText11"), 20, 118, 101, 18, QStringLiteral("Password...")),
      passwordFld(this, QStringLiteral("passwordFld"), 20, 138, 101, 22),
      authenticateBox(this, QStringLiteral("authenticateBox"), 20, 180, 110, 22, QStringLiteral("Authenticate"), true),
      SendError(this, QStringLiteral("SendError"), kOff, 290, 100, 20, QStringLiteral("SendError")),
      Close(this, QStringLiteral("Close"), 150, 180, 80, 24, QStringLiteral("Close"))
{
    passwordFld.setEchoMode(QLineEdit::Password);
    ProgressBar1.setRange(0, 0);
    ProgressBar1.hide();
    SendError.hide();
    // The message fields, their labels, Send and File are holders that the e-mail run fills and
    // reads: the user sees only the settings and Close, however far the window is widened.
    for (QWidget* holder : std::initializer_list<QWidget*>{&StaticText1, &fromAddressFld, &StaticText2, &toAddressFld,
                                                          &StaticText3, &ccAddressFld, &StaticText4, &subjectFld,
                                                          &StaticText5, &StaticText6, &PushButton1, &StaticText7, &fileFld})
        holder->hide();
    PushButton1.Action = [this] { PushButton1_Action(); };
    Close.setDefault(true);
    Close.Action = [this] { Close_Action(); };
    connect(&Socket1, &SmtpClient::mailSent, this, [this] { Socket1_MailSent(); });
    connect(&Socket1, &SmtpClient::serverError, this,
            [this](int code, const QString& text, const MailMessage&) { Socket1_ServerError(code, text); });
    connect(&Socket1, &SmtpClient::failed, this, [this](const QString& reason) { Socket1_Failed(reason); });
}

void SendMailWindowClass::ShowSettings()
{
    serverFld.setFocus();
    showModal();
}

void SendMailWindowClass::Event_Open()
{
    setAcceptDrops(true);
}

void SendMailWindowClass::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void SendMailWindowClass::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        // Several files dropped at once: the first one is shown.
        fileFld.setText(QFileInfo(url.toLocalFile()).absoluteFilePath());
        e->acceptProposedAction();
        return;
    }
}

SmtpSettings SendMailWindowClass::currentSettings() const
{
    SmtpSettings settings;
    settings.host = serverFld.text();
    settings.port = port;
    if (authenticateBox.value()) {
        settings.user = usernameFld.text();
        settings.password = passwordFld.text();
    }
    settings.extraCaCertificates = extraCaCertificates;
    settings.connectTimeoutMs = connectTimeoutMs;
    settings.replyTimeoutMs = replyTimeoutMs;
    return settings;
}

void SendMailWindowClass::SendIt()
{
    Socket1.setSettings(runSettings_ ? *runSettings_ : currentSettings());

    MailMessage message;
    message.from = fromAddressFld.text();
    message.subject = subjectFld.text();
    message.textBody = bodyFld.text();
    message.htmlBody = htmlFld.text();
    message.addHeader(QStringLiteral("X-Mailer"), QStringLiteral("Tessivar"));
    for (const QString& a : SplitRecipients(toAddressFld.text())) message.addTo(a);
    for (const QString& a : SplitRecipients(ccAddressFld.text())) message.addCc(a);

    // A results file goes with this one message only: left in place it would travel on to
    // the next school.
    EmailResultsWindow& mail = EmailResults();
    const QString attachment = mail.AttachmentFile;
    mail.AttachmentFile.clear();
    if (!attachment.isEmpty() && mail.ScoresFound) {
        QString error;
        std::optional<MailAttachment> file = MailAttachment::fromFile(attachment, &error);
        if (!file) {
            // Without its file the message would be reported sent incomplete.
            ProgressBar1.show();
            const QString reason = QStringLiteral("attachment not readable: ") + QFileInfo(attachment).fileName();
            QTimer::singleShot(0, this, [this, reason] { Socket1_Failed(reason); });
            return;
        }
        message.attachments.append(*file);
    }
    ProgressBar1.show();
    Socket1.send(message);
}

void SendMailWindowClass::setLastStatus(const QString& status)
{
    ListBox& log = EmailResults().SendStats;
    if (log.rowCount() > 0) log.setCell(log.lastIndex(), 1, status);
}

void SendMailWindowClass::endMessage()
{
    SendError.setValue(false);
    ProgressBar1.hide();
    emit messageEnded();
}

void SendMailWindowClass::Socket1_MailSent()
{
    if (!SendError.value()) setLastStatus(QStringLiteral("Send Successful!"));
    endMessage();
}

void SendMailWindowClass::Socket1_ServerError(int code, const QString& text)
{
    (void)code;
    setLastStatus(QStringLiteral("Error: ") + text);
    SendError.setValue(true);
}

void SendMailWindowClass::Socket1_Failed(const QString& reason)
{
    // The message never reached the server whole: its row must not stay "Sending...", and a
    // refusal before the loss must not mark the next message. The server's own refusal,
    // when it gave one, says more than the loss that followed it.
    if (!SendError.value()) setLastStatus(QStringLiteral("Error: ") + reason);
    endMessage();
}

SendMailWindowClass& SendMailWindow() { return windowInstance<SendMailWindowClass>(); }
