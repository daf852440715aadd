#pragma once
// The mail server settings and the one outgoing message. The user sees the server, the login
// and Close; the message fields lie outside the visible area, where the e-mail window fills
// them for each school and SendIt hands them to the mail client. The outcome of the message
// is written into the last row of the e-mail window's send log.

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/core/SmtpClient.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <optional>

// A message text kept exactly as given. The body's line ends are single CRs, which an edit
// control would rewrite, so the body and the HTML live in plain holders; nobody sees them.
class MessageText {
public:
    QString text() const { return text_; }
    void setText(const QString& t) { text_ = t; }

private:
    QString text_;
};

// The addresses of a To or CC field: separated by commas or line ends of any kind, each
// trimmed; empty fields are skipped.
QStringList SplitRecipients(const QString& field);

class SendMailWindowClass : public DataWindow {
    Q_OBJECT
public:
    SendMailWindowClass();

    StaticText StaticText1;
    EditField fromAddressFld;
    StaticText StaticText2;
    TextArea toAddressFld;
    StaticText StaticText3;
    TextArea ccAddressFld;
    StaticText StaticText4;
    EditField subjectFld;
    MessageText bodyFld;
    StaticText StaticText5;
    MessageText htmlFld;
    StaticText StaticText6;
    PushButton PushButton1;
    SmtpClient Socket1;
    // Shown while a message is under way.
    ProgressBar ProgressBar1;
    StaticText StaticText7;
    EditField fileFld;
    // The mail server settings stored with the event (the password in clear text).
    StaticText StaticText9;
    EditField serverFld;
    StaticText StaticText10;
    EditField usernameFld;
    StaticText StaticText11;
    EditField passwordFld;
    CheckBox authenticateBox;
    // Never shown: the server refused the message under way.
    CheckBox SendError;
    PushButton Close;

    // Connection settings with no place in the window: the SMTP port, certificates trusted
    // besides the system's, and how long to wait for the server.
    quint16 port = 25;
    QList<QSslCertificate> extraCaCertificates;
    int connectTimeoutMs = 30000;
    int replyTimeoutMs = 60000;

    // Hands the message in the fields to the mail client; returns at once.
    void SendIt();
    // An e-mail run sends every message with the settings as they stood at its start: the
    // settings stay open to the organiser meanwhile, for the next run.
    void holdSettingsForRun() { runSettings_ = currentSettings(); }
    void releaseSettingsForRun() { runSettings_.reset(); }
    void PushButton1_Action() { SendIt(); }
    void Close_Action() { hide(); }
    // The settings shown modally over the window in front, the focus in Server, Tab going round
    // their own fields and Close; returns when they are closed.
    void ShowSettings();
    void Socket1_MailSent();
    void Socket1_ServerError(int code, const QString& text);
    void Socket1_Failed(const QString& reason);
    void Event_Open() override;

signals:
    // The outcome of a message is in the log and the bar is hidden.
    void messageEnded();

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void setLastStatus(const QString& status);
    void endMessage();
    SmtpSettings currentSettings() const;
    std::optional<SmtpSettings> runSettings_;
};

SendMailWindowClass& SendMailWindow();
