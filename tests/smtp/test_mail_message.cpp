// Composing a message into the bytes sent after DATA.

#include "MailSamples.h"

#include "platform/core/MailMessage.h"
#include "support/headless/QtPrinters.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened yields a marker text instead of empty bytes, so the comparison
// fails visibly and can never match an empty result.
QByteArray expectedFile(const char* name)
{
    QFile f(QStringLiteral(TESSIVAR_TEST_DATA "/smtp/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing file>");
}

// The mail must contain the blank line that ends its headers. Adding 2 keeps the line end of the
// last header, which headerValue relies on to find the end of every line.
QByteArray headerSection(const QByteArray& mail)
{
    return mail.left(mail.indexOf("\r\n\r\n") + 2);
}

// The value of a header, its folded lines joined again.
QByteArray headerValue(const QByteArray& mail, const QByteArray& name)
{
    const QByteArray head = headerSection(mail);
    // The name is searched together with the line end before it, so looking for "Subject" does not
    // stop at "X-Subject". The first header has no line end in front and needs its own test.
    qsizetype at = head.startsWith(name + ": ") ? 0 : head.indexOf("\r\n" + name + ": ");
    if (at < 0)
        return {};
    // A match past the start points at the preceding CRLF, which is skipped here; at 0 there is
    // none.
    if (at > 0)
        at += 2;
    at += name.size() + 2;
    QByteArray value;
    for (;;) {
        const qsizetype end = head.indexOf("\r\n", at);
        value += head.mid(at, end - at);
        // A following line that starts with a blank or tab continues the value. The size is tested
        // first so that the last header does not read past the end.
        if (end + 2 >= head.size() || (head[end + 2] != ' ' && head[end + 2] != '\t'))
            return value;
        // Only the CRLF is dropped; the blank that starts the next line stays, so "a\r\n b" gives
        // "a b".
        at = end + 2;
    }
}

// Every CR is followed by LF and every LF follows a CR.
bool onlyCrlfLineEnds(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A CR as the very last byte has no partner and counts as bare, as does an LF as the first
        // byte below.
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

// The length leaves out the line end: "ab\r\nabc\r\n" splits into "ab\r", "abc\r" and an empty
// piece, and gives 3.
int longestLine(const QByteArray& bytes)
{
    int longest = 0;
    for (const QByteArray& line : bytes.split('\n'))
        longest = std::max(longest, int(line.size()) - (line.endsWith('\r') ? 1 : 0));
    return longest;
}

// Joins the bytes of all the encoded words before decoding them as UTF-8. Text between the words,
// such as the blank left by a fold, is dropped.
QString decodeEncodedWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray bytes;
    auto it = word.globalMatch(QString::fromLatin1(value));
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

} // namespace

TEST(MailCompose, TextMessageMatchesExpectedBytes)
{
    // Date and random source are handed in, which is what makes a comparison with a stored file
    // possible.
    EXPECT_EQ(ComposeMail(SampleTextMessage(), SampleDate(), SampleRandom()),
              expectedFile("text.eml"));
}

TEST(MailCompose, AlternativesAndAttachmentMatchExpectedBytes)
{
    const QByteArray mail = ComposeMail(SampleMixedMessage(), SampleDate(), SampleRandom());
    EXPECT_EQ(mail, expectedFile("mixed.eml"));
    // The attachment decodes back to the file's bytes.
    const qsizetype start = mail.indexOf("Content-Transfer-Encoding: base64\r\n");
    // Without a match start is -1 and useless as an offset, so the test has to stop here.
    ASSERT_GT(start, 0);
    const qsizetype body = mail.indexOf("\r\n\r\n", start) + 4;
    // The body ends at the line end before the next boundary. Base64 has no "-", so the first
    // "\r\n--" cannot lie inside the data; fromBase64 skips the line ends within it.
    const QByteArray encoded = mail.mid(body, mail.indexOf("\r\n--", body) - body);
    EXPECT_EQ(QByteArray::fromBase64(encoded), SampleMixedMessage().attachments.first().data);
}

TEST(MailCompose, NoHtmlPartWithoutHtmlAndNoMixedWithoutAttachment)
{
    const QByteArray mail = ComposeMail(SampleTextMessage(), SampleDate(), SampleRandom());
    EXPECT_FALSE(mail.contains("multipart/"));
    MailMessage withHtml = SampleTextMessage();
    // An HTML body alone asks for the alternative wrapper; the mixed one must appear only with an
    // attachment.
    withHtml.htmlBody = QStringLiteral("<p>x</p>");
    const QByteArray alt = ComposeMail(withHtml, SampleDate(), SampleRandom());
    EXPECT_TRUE(alt.contains("Content-Type: multipart/alternative;"));
    EXPECT_FALSE(alt.contains("multipart/mixed"));
}

TEST(MailCompose, HeaderValuesCannotBreakOutOfTheirLine)
{
    MailMessage m = SampleTextMessage();
    m.subject = QStringLiteral("Scores\r\nBcc: everyone@school.example");
    // headerValue returns the first match, so a sample header of the same name would hide the one
    // added below.
    m.headers.clear();
    m.addHeader(QStringLiteral("X-Mailer"), QStringLiteral("Tessivar\nX-Injected: 1"));
    m.addHeader(QStringLiteral("X-Bad\r\nName:"), QStringLiteral("v"));
    m.attachments.append({QStringLiteral("a\r\nb.txt"), QStringLiteral("text/plain\r\nX: y"), "x"});
    const QByteArray mail = ComposeMail(m, SampleDate(), SampleRandom());
    EXPECT_TRUE(onlyCrlfLineEnds(mail));
    // The injected text may remain inside a value; what must not happen is that it starts a line
    // and becomes a header.
    for (const QByteArray& line : mail.split('\n')) {
        EXPECT_FALSE(line.startsWith("Bcc:")) << line.constData();
        EXPECT_FALSE(line.startsWith("X-Injected:")) << line.constData();
        EXPECT_FALSE(line.startsWith("X:")) << line.constData();
    }
    // CR and LF each turn into a space, hence two here and one for the lone LF in X-Mailer. In a
    // header name they are removed, along with the colon.
    EXPECT_EQ(headerValue(mail, "Subject"), "Scores  Bcc: everyone@school.example");
    EXPECT_EQ(headerValue(mail, "X-Mailer"), "Tessivar X-Injected: 1");
    EXPECT_EQ(headerValue(mail, "X-BadName"), "v");
    // A media type holding a line break is replaced as a whole, not repaired.
    EXPECT_TRUE(mail.contains("Content-Type: application/octet-stream;"));
}

TEST(MailCompose, LongSubjectsAreFoldedAndDecodeBack)
{
    // The first subject is ASCII and must stay readable, only folded. The last is 25 characters
    // outside the BMP, built by replacing each placeholder with a surrogate pair: 100 bytes of
    // UTF-8, more than one encoded word can hold.
    struct Case {
        QString subject;
        bool encoded;
    } cases[] = {
        {QStringLiteral("Results of the Northern Region Honour Band and Second Band auditions for "
                        "Lincoln High School, with every judge's score sheet"), false},
        {QString(40, QChar(0x00FC)) + QStringLiteral(" Zürich \U0001D11E ") + QString(30, QChar(0x20AC)), true},
        {QString(25, QChar(0xD834)).replace(QChar(0xD834), QStringLiteral("\U0001D11E")), true},
    };
    for (const Case& c : cases) {
        MailMessage m = SampleTextMessage();
        m.subject = c.subject;
        const QByteArray mail = ComposeMail(m, SampleDate(), SampleRandom());
        EXPECT_LE(longestLine(headerSection(mail)), 78) << c.subject.toStdString();
        const QByteArray value = headerValue(mail, "Subject");
        if (c.encoded) {
            EXPECT_EQ(decodeEncodedWords(value), c.subject);
            // An encoded word may have 75 characters at most. The two delimiters take 4, so 72 or
            // more between them means at least 76. Excluding spaces keeps a match from running
            // across a space into the next word.
            static const QRegularExpression tooLong(QStringLiteral("=\\?[^ ]{72,}\\?="));
            EXPECT_FALSE(QString::fromLatin1(value).contains(tooLong)) << value.constData();
        } else {
            // Equality after unfolding means a fold may only put a CRLF before a blank that was
            // already there.
            EXPECT_EQ(QString::fromLatin1(value), c.subject);
        }
    }
}

TEST(MailCompose, QuotedPrintable)
{
    // Lengths around the limit of 76 characters a line, which includes the "=" of a soft break. 76
    // letters fit as they are; with one more, 75 letters and "=" fill the line and "ab" moves on.
    // After 74 letters even "=C3" would reach 77, so the whole character goes to the next line.
    const QByteArray a76(76, 'a');
    const QByteArray a75(75, 'a');
    const QByteArray a74(74, 'a');
    // Blanks and tabs are encoded only at the end of a line, also before a line break inside the
    // text. CR, LF and CRLF each become one CRLF, so two CRs make two. A leading dot stays single
    // here.
    struct Case {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QString(), ""},
        {QStringLiteral("plain text, punctuation ~!"), "plain text, punctuation ~!"},
        {QStringLiteral("blank at end "), "blank at end=20"},
        {QStringLiteral("tab at end\t"), "tab at end=09"},
        {QStringLiteral("in  the  middle"), "in  the  middle"},
        {QStringLiteral("a=b"), "a=3Db"},
        {QStringLiteral("Müller"), "M=C3=BCller"},
        {QStringLiteral("cr\rlf\ncrlf\r\nend"), "cr\r\nlf\r\ncrlf\r\nend"},
        {QStringLiteral("blank \rnext"), "blank=20\r\nnext"},
        {QStringLiteral("\r\r"), "\r\n\r\n"},
        {QStringLiteral(".dot"), ".dot"},
        {QString::fromLatin1(a76), a76},
        {QString::fromLatin1(a76 + "b"), a75 + "=\r\nab"},
        // An encoded character is never split by a soft break.
        {QString::fromLatin1(a74) + QStringLiteral("é"), a74 + "=\r\n=C3=A9"},
        {QString::fromLatin1(a75) + QStringLiteral(" "), a75 + "=\r\n=20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotedPrintable(c.text), c.expected) << c.text.toStdString();
}

TEST(MailCompose, MailDate)
{
    // QTimeZone takes the offset in seconds: -12600 is written as -0330 and 20700 as +0545. The
    // day of the month keeps its leading zero.
    struct Case {
        QDateTime date;
        QByteArray expected;
    } cases[] = {
        {SampleDate(), "Sat, 02 Mar 2024 14:05:09 +0100"},
        {QDateTime(QDate(2025, 12, 28), QTime(0, 0, 0), QTimeZone::utc()), "Sun, 28 Dec 2025 00:00:00 +0000"},
        {QDateTime(QDate(2024, 1, 1), QTime(23, 59, 59), QTimeZone(-(3 * 3600 + 1800))),
         "Mon, 01 Jan 2024 23:59:59 -0330"},
        {QDateTime(QDate(2024, 7, 10), QTime(8, 1, 2), QTimeZone(5 * 3600 + 2700)),
         "Wed, 10 Jul 2024 08:01:02 +0545"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailDate(c.date), c.expected);
}

TEST(MailCompose, PlainAddresses)
{
    // The client puts addresses between angle brackets in its MAIL and RCPT commands, so a bracket
    // or line break in one could end the command and begin another. A domain without a dot is
    // accepted.
    struct Case {
        QString address;
        bool plain;
    } cases[] = {
        {QStringLiteral("director@school.example"), true},
        {QStringLiteral("first.last+band@sub.school.example"), true},
        {QStringLiteral("a@b"), true},
        {QString(), false},
        {QStringLiteral("no-at-sign.example"), false},
        {QStringLiteral("@school.example"), false},
        {QStringLiteral("director@"), false},
        {QStringLiteral("two words@school.example"), false},
        {QStringLiteral("tab\t@school.example"), false},
        {QStringLiteral("<director@school.example>"), false},
        {QStringLiteral("director@school.example>\r\nRCPT TO:<x@y"), false},
        {QStringLiteral("line\nfeed@school.example"), false},
        {QStringLiteral("bell\a@school.example"), false},
        {QStringLiteral("nbsp\u00A0@school.example"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainMailAddress(c.address), c.plain) << c.address.toStdString();

    MailMessage m = SampleTextMessage();
    EXPECT_EQ(m.firstInvalidAddress(), std::nullopt);
    // The bad Cc is added first, yet the bad To is reported: the order checked is sender, To, Cc,
    // not the order of adding.
    m.addCc(QStringLiteral("bad cc"));
    m.addTo(QStringLiteral("bad to"));
    EXPECT_EQ(m.firstInvalidAddress(), QStringLiteral("bad to"));
    m.from = QString();
    // An empty sender is reported as an empty string, which differs from nullopt, the answer when
    // every address is valid. Callers must test the optional, not the text.
    EXPECT_EQ(m.firstInvalidAddress(), QString());
}

TEST(MailCompose, ServerTextShownToTheUser)
{
    EXPECT_EQ(ShownServerText("550 5.1.1 No such mailbox"), QStringLiteral("550 5.1.1 No such mailbox"));
    // Control characters become visible escapes, while the line end at the close of the reply is
    // dropped. The next case does the same for U+202E, which would reverse the text shown after
    // it.
    EXPECT_EQ(ShownServerText("550 bad\a\x1b[31m box\r\n"), QStringLiteral("550 bad\\x07\\x1B[31m box"));
    EXPECT_EQ(ShownServerText("550 \xE2\x80\xAE" "reversed"), QStringLiteral("550 \\u202Ereversed"));
    const QString capped = ShownServerText("550 " + QByteArray(1000, 'y'));
    // The cap includes the dots: "550 ", 293 times "y" and "..." make 300.
    EXPECT_EQ(capped.size(), 300);
    EXPECT_TRUE(capped.startsWith(QStringLiteral("550 yyy")));
    EXPECT_TRUE(capped.endsWith(QStringLiteral("y...")));
}
