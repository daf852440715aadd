#pragma once

// One outgoing e-mail as a value, and its composition into the bytes that go
// after DATA. Composition is a pure function of the message, a date and a
// random source, so a test with a fixed clock and seed gets the same bytes
// every time.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A file carried by a message. The bytes are read when the attachment is made,
// so a message never depends on a file that is changed or removed later.
struct MailAttachment {
    QString fileName;  // the name the recipient sees (no folder)
    QString mimeType;  // e.g. "text/plain"; empty means application/octet-stream
    QByteArray data;

    // The attachment of a file on disk, named after the file, typed by its name
    // and content; nullopt (and *error, when given) when it cannot be read.
    static std::optional<MailAttachment> fromFile(const QString& path, QString* error = nullptr);
};

struct MailMessage {
    QString from;
    QStringList to;
    QStringList cc;
    QString subject;
    QString textBody;  // line ends CR, LF or CRLF; all are sent as CRLF
    QString htmlBody;  // sent as an alternative to the text only when non-empty
    QList<QPair<QString, QString>> headers; // extra headers, e.g. X-Mailer
    QList<MailAttachment> attachments;

    void addTo(const QString& address) { to.append(address); }
    void addCc(const QString& address) { cc.append(address); }
    void addHeader(const QString& name, const QString& value) { headers.append({name, value}); }

    // The first of From, To and Cc (in that order) that is not a plain mail
    // address, or nullopt when all are sound. See IsPlainMailAddress.
    std::optional<QString> firstInvalidAddress() const;
};
Q_DECLARE_METATYPE(MailMessage)

// A plain address as it goes into MAIL FROM:<...> and RCPT TO:<...>: no control
// characters, no blanks, no "<" or ">", and an "@" with something on both
// sides. Anything else could break the command line or the header it lands in.
bool IsPlainMailAddress(const QString& address);

// The message as it goes after DATA (before dot-stuffing): headers, a blank
// line and the MIME body, every line ending in CRLF. `date` fills the Date
// header; `random(lo, hi)` gives the Message-ID and the part boundaries.
QByteArray ComposeMail(const MailMessage& message, const QDateTime& date,
                       const std::function<int(int, int)>& random);

// Quoted-printable of UTF-8 text: line ends of any kind become CRLF, blanks at
// a line's end are kept (encoded), lines are at most 76 characters with soft
// breaks.
QByteArray QuotedPrintable(const QString& text);

// An unstructured header value: control characters become blanks; a value with
// non-ASCII characters becomes RFC 2047 encoded words; the result is folded so
// that with `nameLength` characters of "Name: " in front no line passes 78
// characters where a blank allows a break.
QByteArray HeaderText(const QString& value, int nameLength);

// The date as a mail header writes it: "Sat, 02 Mar 2024 14:05:09 +0100",
// with English names whatever the locale.
QByteArray MailDate(const QDateTime& date);

// Text from a server as a message shows it (ShownText: control characters
// escaped), cut to at most `limit` characters (ending "..." when cut).
QString ShownServerText(const QByteArray& raw, int limit = 300);
