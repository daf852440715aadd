/*
 * Turns a MailMessage into the bytes of a MIME mail. ComposeMail writes the header block first,
 * then wraps the content from the inside out: the plain text, an alternative pair when there is
 * HTML, a mixed container when there are attachments. Free-text header values have their control
 * characters blanked before they are folded or encoded. The random source is used step by step for
 * the Message-ID, the alternative boundary and the mixed boundary, so reordering these steps
 * changes the output for a given seed. Composition does not check addresses; firstInvalidAddress
 * is a separate call to make beforehand.
 */
#include "platform/core/MailMessage.h"

#include "platform/core/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

constexpr int kMaxHeaderLine = 78;
// Counts the "=" of a soft break, so a broken line holds at most 75 characters of content.
constexpr int kMaxQpLine = 76;
constexpr int kMaxEncodedWord = 75;
constexpr int kBase64Line = 76;
const QByteArray kCrlf("\r\n");

bool isControl(QChar c)
{
    // This category covers U+0000 to U+001F, DEL and U+0080 to U+009F, so a tab counts as a
    // control too.
    return c.category() == QChar::Other_Control;
}

// Control characters (CR and LF above all) would end a header line early and
// let a value smuggle in headers of its own.
QString blankControls(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (isControl(c))
            c = QLatin1Char(' ');
    return out;
}

bool isAscii(const QString& s)
{
    // DEL (0x7F) fails the test but controls below 0x20 pass it, so callers blank or drop controls
    // first.
    for (QChar c : s)
        if (c.unicode() > 0x7E)
            return false;
    return true;
}

// Breaks an ASCII header value at blanks so that lines stay within 78
// characters where possible; `used` is what the line holds before the value.
// A break is made only after a non-blank word, so no line is blanks alone.
QByteArray foldAtBlanks(const QByteArray& value, int used)
{
    // A run of blanks yields empty words here, so joining them again with single blanks keeps the
    // run's full length.
    const QList<QByteArray> words = value.split(' ');
    QByteArray out;
    int lineLength = used;
    bool wordOnLine = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray& word = words[i];
        if (i > 0) {
            // With 70 characters on the line, a 10-character word would make 81, so CRLF goes out
            // first. The blank added next then marks the new line as a continuation, and unfolding
            // restores the value. A word longer than a line stays whole.
            if (!word.isEmpty() && wordOnLine && lineLength + 1 + word.size() > kMaxHeaderLine) {
                out += kCrlf;
                lineLength = 0;
                wordOnLine = false;
            }
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += int(word.size());
        wordOnLine = wordOnLine || !word.isEmpty();
    }
    return out;
}

// RFC 2047 encoded words ("=?UTF-8?B?...?="), each at most 75 characters and
// each on its own line after the first; a word never splits a character.
QByteArray encodedWords(const QString& value, int used)
{
    const QByteArray prefix("=?UTF-8?B?");
    const QByteArray suffix("?=");
    QByteArray out;
    int available = kMaxHeaderLine - used;
    qsizetype i = 0;
    while (i < value.size()) {
        const int room = std::min(available, kMaxEncodedWord) - int(prefix.size() + suffix.size());
        // Base64 turns 3 bytes into 4 characters, so the room is rounded down to whole groups.
        // After "Subject: " 69 characters are left, less 12 for prefix and suffix is 57, which
        // gives 14 groups or 42 bytes. The floor of 6 covers long header names that leave little
        // or negative room.
        const int maxBytes = std::max(room / 4 * 3, 6);
        QByteArray chunk;
        while (i < value.size()) {
            // Both halves of a surrogate pair are converted together, since neither is valid UTF-8
            // alone.
            const qsizetype step = (value[i].isHighSurrogate() && i + 1 < value.size()) ? 2 : 1;
            const QByteArray bytes = value.mid(i, step).toUtf8();
            // An empty chunk accepts its first character whatever the size, so the outer loop
            // always advances.
            if (!chunk.isEmpty() && chunk.size() + bytes.size() > maxBytes)
                break;
            chunk += bytes;
            i += step;
        }
        if (!out.isEmpty())
            out += "\r\n ";
        out += prefix + chunk.toBase64() + suffix;
        // One character goes to the blank that opens a continuation line. Mail readers drop the
        // white space between adjacent encoded words, so the fold adds nothing to the text.
        available = kMaxHeaderLine - 1;
    }
    return out;
}

QByteArray hexOf(int value, int digits)
{
    return QByteArray::number(value, 16).rightJustified(digits, '0');
}

QByteArray boundary(const std::function<int(int, int)>& random)
{
    // "=_" can occur neither in quoted-printable nor in base64 text, so the
    // boundary never collides with a part's content.
    return "=_Part_" + hexOf(random(0, 0xFFFFFF), 6) + hexOf(random(0, 0xFFFFFF), 6);
}

QByteArray multipart(const QByteArray& mark, const QList<QByteArray>& parts)
{
    QByteArray out;
    // The CRLF after a part belongs to the delimiter that follows, not to the part's content.
    for (const QByteArray& part : parts)
        out += "--" + mark + kCrlf + part + kCrlf;
    out += "--" + mark + "--" + kCrlf;
    return out;
}

QByteArray textPart(const QByteArray& subtype, const QString& text)
{
    return "Content-Type: text/" + subtype + "; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
           + QuotedPrintable(text);
}

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArray("!#$&^_.+-").contains(c);
}

QByteArray mimeTypeText(const QString& type)
{
    // Characters outside Latin-1 become "?", which isTokenChar refuses. Parameters are refused as
    // well: "text/plain; charset=x" falls back to the default because of the ";" and the blank.
    const QByteArray bytes = type.trimmed().toLatin1();
    const qsizetype slash = bytes.indexOf('/');
    bool sound = slash > 0 && slash < bytes.size() - 1 && bytes.count('/') == 1;
    for (char c : bytes)
        sound = sound && (c == '/' || isTokenChar(c));
    return sound ? bytes : QByteArray("application/octet-stream");
}

// A file-name parameter: a quoted string for plain ASCII names, the RFC 2231
// form (name*=UTF-8''...) otherwise.
QByteArray fileNameParameter(const QByteArray& parameter, const QString& fileName)
{
    QString name;
    for (QChar c : fileName)
        if (!isControl(c))
            name += c;
    if (isAscii(name)) {
        QByteArray quoted = name.toLatin1();
        // Backslashes are doubled first; the other order would double the ones just added before
        // quotes. The name a"b\c becomes a\"b\\c.
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        return parameter + "=\"" + quoted + '"';
    }
    // The listed characters stay literal, while "%", "*" and "'" are encoded because they have a
    // meaning in this form. "é.txt" becomes "%C3%A9.txt".
    return parameter + "*=UTF-8''" + name.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

QByteArray attachmentPart(const MailAttachment& attachment)
{
    QByteArray out = "Content-Type: " + mimeTypeText(attachment.mimeType) + ";\r\n "
                     + fileNameParameter("name", attachment.fileName) + kCrlf
                     + "Content-Transfer-Encoding: base64\r\n"
                       "Content-Disposition: attachment;\r\n "
                     + fileNameParameter("filename", attachment.fileName) + kCrlf + kCrlf;
    const QByteArray encoded = attachment.data.toBase64();
    // A 100-byte file gives 136 base64 characters, so one line of 76 and one of 60. Empty data
    // gives no lines.
    for (qsizetype at = 0; at < encoded.size(); at += kBase64Line)
        out += encoded.mid(at, kBase64Line) + kCrlf;
    return out;
}

QByteArray addressHeader(const QByteArray& name, const QStringList& addresses)
{
    QByteArray list;
    for (const QString& address : addresses) {
        if (!list.isEmpty())
            list += ", ";
        // Addresses go out as UTF-8 rather than through HeaderText, because encoded words are not
        // allowed inside an address.
        list += blankControls(address).trimmed().toUtf8();
    }
    return name + ": " + foldAtBlanks(list, int(name.size()) + 2) + kCrlf;
}

QByteArray messageId(const MailMessage& message, const QDateTime& date,
                     const std::function<int(int, int)>& random)
{
    // Stands in when From is not a plain address; the .invalid top-level domain is reserved and
    // never resolves.
    QByteArray domain("tessivar.invalid");
    if (IsPlainMailAddress(message.from))
        domain = message.from.mid(message.from.lastIndexOf(QLatin1Char('@')) + 1).toUtf8();
    return '<' + date.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + '.'
           + hexOf(random(0, 0xFFFFFF), 6) + hexOf(random(0, 0xFFFFFF), 6) + '@' + domain + '>';
}

} // namespace

std::optional<MailAttachment> MailAttachment::fromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    MailAttachment attachment;
    // Drops the folder, so the recipient does not see the local path. The type lookup below needs
    // both this name and the data.
    attachment.fileName = QFileInfo(path).fileName();
    attachment.data = file.readAll();
    attachment.mimeType =
        QMimeDatabase().mimeTypeForFileNameAndData(attachment.fileName, attachment.data).name();
    return attachment;
}

bool IsPlainMailAddress(const QString& address)
{
    for (QChar c : address)
        if (isControl(c) || c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    // An empty address fails here, as indexOf gives -1. "@b" and "a@" fail too, but "a@b@c"
    // passes.
    return address.indexOf(QLatin1Char('@')) > 0
        && address.lastIndexOf(QLatin1Char('@')) < address.size() - 1;
}

std::optional<QString> MailMessage::firstInvalidAddress() const
{
    // An empty From comes back as an empty string inside the optional, so test for a value, not
    // for text. Empty To and Cc lists pass.
    if (!IsPlainMailAddress(from))
        return from;
    for (const QStringList* list : {&to, &cc})
        for (const QString& address : *list)
            if (!IsPlainMailAddress(address))
                return address;
    return std::nullopt;
}

QByteArray QuotedPrintable(const QString& text)
{
    QString unified = text;
    // CRLF must be replaced first, or its CR and LF would count as two line ends.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = unified.split(QLatin1Char('\n'));

    QByteArray out;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (n > 0)
            out += kCrlf;
        const QByteArray bytes = lines[n].toUtf8();
        QList<QByteArray> tokens;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            const bool last = i == bytes.size() - 1;
            // A blank at a line's end would be stripped in transit: encode it.
            const bool literal = (b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last);
            // Tokens are single literal bytes or "=XX" escapes: "=" becomes "=3D" and "é" becomes
            // "=C3" and "=A9". Soft breaks fall between tokens, so an escape is never split.
            tokens.append(literal ? QByteArray(1, char(b))
                                  : "=" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0'));
        }
        qsizetype remaining = 0;
        for (const QByteArray& t : tokens)
            remaining += t.size();
        qsizetype lineLength = 0;
        for (const QByteArray& t : tokens) {
            // Here remaining still includes t. A line of exactly 76 characters needs no break;
            // with 77, the break comes after 75, where "=" brings the line to 76 and two
            // characters move on.
            if (lineLength + remaining > kMaxQpLine && lineLength + t.size() > kMaxQpLine - 1) {
                out += "=\r\n";
                lineLength = 0;
            }
            out += t;
            lineLength += t.size();
            remaining -= t.size();
        }
    }
    return out;
}

QByteArray HeaderText(const QString& value, int nameLength)
{
    const QString clean = blankControls(value);
    if (isAscii(clean))
        return foldAtBlanks(clean.toLatin1(), nameLength + 2);
    // The 2 counts the ": " after the name, so nameLength is the bare name, such as 7 for Subject.
    return encodedWords(clean, nameLength + 2);
}

QByteArray MailDate(const QDateTime& date)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The date must be valid: dayOfWeek() and month() give 0 otherwise, which would index before
    // the start of the arrays.
    const QDate d = date.date();
    const QTime t = date.time();
    const int offset = date.offsetFromUtc() / 60;
    // Sign and digits are written separately, so -210 minutes becomes "-0330" without a second
    // minus sign in the minutes.
    const int absOffset = std::abs(offset);
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()).rightJustified(2, '0')
           + ' ' + months[d.month() - 1] + ' ' + QByteArray::number(d.year()) + ' '
           + t.toString(QStringLiteral("HH:mm:ss")).toLatin1() + ' ' + (offset < 0 ? '-' : '+')
           + QByteArray::number(absOffset / 60).rightJustified(2, '0')
           + QByteArray::number(absOffset % 60).rightJustified(2, '0');
}

QByteArray ComposeMail(const MailMessage& message, const QDateTime& date,
                       const std::function<int(int, int)>& random)
{
    QByteArray head = "Date: " + MailDate(date) + kCrlf;
    head += "From: " + blankControls(message.from).trimmed().toUtf8() + kCrlf;
    if (!message.to.isEmpty())
        head += addressHeader("To", message.to);
    if (!message.cc.isEmpty())
        head += addressHeader("Cc", message.cc);
    const QByteArray subject = HeaderText(message.subject, 7);
    head += subject.isEmpty() ? QByteArray("Subject:\r\n") : "Subject: " + subject + kCrlf;
    head += "Message-ID: " + messageId(message, date, random) + kCrlf;
    head += "MIME-Version: 1.0\r\n";
    for (const auto& [name, value] : message.headers) {
        QByteArray cleanName;
        // Keeps printable ASCII other than the colon, so "X Mailer:" becomes "XMailer". A name
        // with nothing left drops the whole header.
        for (char c : name.toLatin1())
            if (c > 32 && c < 127 && c != ':')
                cleanName += c;
        if (!cleanName.isEmpty())
            head += cleanName + ": " + HeaderText(value, int(cleanName.size())) + kCrlf;
    }

    QByteArray body = textPart("plain", message.textBody);
    if (!message.htmlBody.isEmpty()) {
        const QByteArray mark = boundary(random);
        // The boundary needs its quotes because "=" is not allowed in a bare parameter value.
        // Plain text comes before HTML, as alternatives are listed with the preferred form last.
        body = "Content-Type: multipart/alternative;\r\n boundary=\"" + mark + "\"\r\n\r\n"
               + multipart(mark, {body, textPart("html", message.htmlBody)});
    }
    if (!message.attachments.isEmpty()) {
        const QByteArray mark = boundary(random);
        // The text, or the whole alternative container, becomes the first part, so its own headers
        // move inside the mixed container.
        QList<QByteArray> parts{body};
        for (const MailAttachment& attachment : message.attachments)
            parts.append(attachmentPart(attachment));
        body = "Content-Type: multipart/mixed;\r\n boundary=\"" + mark + "\"\r\n\r\n"
               + multipart(mark, parts);
    }
    // The content part's own headers join the message's headers; the blank
    // line after them separates headers from the body.
    QByteArray mail = head + body;
    // Multipart bodies already end in CRLF; a lone text part whose text has no final line end does
    // not.
    if (!mail.endsWith(kCrlf))
        mail += kCrlf;
    return mail;
}

QString ShownServerText(const QByteArray& raw, int limit)
{
    // The reply's own line end and blanks around it are no part of what it says.
    const QString text = QString::fromUtf8(raw).trimmed();
    const QString whole = ShownText(text);
    // The length is measured after escaping, which can lengthen the text. A limit of 300 cuts at
    // 297 to leave room for "...", and limits below 4 still pass at least 1.
    return whole.size() <= limit ? whole : ShownText(text, std::max(limit - 3, 1));
}
