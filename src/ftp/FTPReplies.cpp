/*
 * Turns the bytes and lines of the control connection into values a session can act on, and builds
 * a few texts for it. Bytes go into ReplyLineCutter and come out as whole lines; ReplyBlock and
 * one of the two filters then decide whether a line counts as a reply, and the readers pull the
 * code, port, size or path out of it. Only the cutter and the block keep state between calls, so
 * both must see one connection's bytes and lines in order.
 */
#include "ftp/FTPReplies.h"

#include "platform/core/Text.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <limits>

// ---------------------------------------------------------------------------
// Line cutting

void ReplyLineCutter::Append(const QByteArray& bytes)
{
    m_bytes.append(bytes);
}

// Finds the next CR LF after the read offset. Bytes already scanned are not
// scanned again, so a line that arrives a byte at a time costs linear time. An
// over-long line is dropped here, and with it everything up to its line end.
static qsizetype findLineEnd(QByteArray& bytes, qsizetype& read, qsizetype& scanned,
                             bool& skipping, bool& overflowed, qsizetype maxLine)
{
    for (;;) {
        const qsizetype pos = bytes.indexOf("\r\n", read + scanned);
        if (pos < 0) {
            const qsizetype unread = bytes.size() - read;
            // A CR at the very end may yet meet its LF: leave it unscanned, and
            // do not count it as part of the line, so that the limit does not
            // depend on whether its LF came in the same piece.
            const bool endsInCr = unread > 0 && bytes.endsWith('\r');
            // With 10 unread bytes this becomes 9, so the next search starts at the last byte and
            // finds a CR LF split between two pieces.
            scanned = unread > 0 ? unread - 1 : 0;
            if (unread - (endsInCr ? 1 : 0) > maxLine) {
                if (!skipping)
                    overflowed = true;
                skipping = true;
                // The CR is kept while skipping, since an LF at the start of the next piece
                // completes the line end that stops the skipping.
                bytes = endsInCr ? QByteArray("\r") : QByteArray();
                read = 0;
                scanned = 0;
            }
            return -1;
        }
        // While skipping, this CR LF ends the dropped line, so the search goes on behind it
        // instead of handing out the tail as a line. A line of exactly maxLine bytes still passes.
        if (skipping || pos - read > maxLine) {
            if (!skipping)
                overflowed = true;
            skipping = false;
            read = pos + 2;
            scanned = 0;
            continue;
        }
        return pos;
    }
}

// Looking for a line can itself drop an over-long one and raise the overflow flag, so callers have
// to check TakeOverflow after either answer.
bool ReplyLineCutter::HasLine()
{
    return findLineEnd(m_bytes, m_read, m_scanned, m_skipping, m_overflowed, m_maxLine) >= 0;
}

std::optional<QByteArray> ReplyLineCutter::TakeLine()
{
    const qsizetype pos = findLineEnd(m_bytes, m_read, m_scanned, m_skipping, m_overflowed, m_maxLine);
    if (pos < 0)
        return std::nullopt;
    QByteArray line = m_bytes.mid(m_read, pos - m_read);
    m_read = pos + 2;
    // The scanned count is relative to m_read, so it goes back to 0 when m_read steps over a line.
    m_scanned = 0;
    compact();
    return line;
}

QByteArray ReplyLineCutter::Pending() const
{
    return m_bytes.mid(m_read);
}

void ReplyLineCutter::Clear()
{
    m_bytes.clear();
    m_read = 0;
    m_scanned = 0;
    // Left on, this would swallow the first line of a new connection as the tail of an old one.
    m_skipping = false;
}

bool ReplyLineCutter::TakeOverflow()
{
    const bool was = m_overflowed;
    m_overflowed = false;
    return was;
}

// Moves the unread bytes to the front once the taken ones outweigh them, so the
// buffer never grows with the number of lines taken.
void ReplyLineCutter::compact()
{
    // With 5000 bytes taken out of 9000 the rest is moved, out of 12000 it waits. A move thus
    // shifts fewer bytes than were taken before it, which keeps the total cost linear.
    if (m_read == m_bytes.size()) {
        m_bytes.clear();
        m_read = 0;
    } else if (m_read > 4096 && m_read * 2 > m_bytes.size()) {
        m_bytes.remove(0, m_read);
        m_read = 0;
    }
}

// ---------------------------------------------------------------------------
// Reply lines

static bool isDigit(QChar c)
{
    // Accepts ASCII digits only, unlike QChar::isDigit, because ReplyCode subtracts '0' from the
    // character.
    return c.unicode() >= '0' && c.unicode() <= '9';
}

int ReplyCode(const QString& line)
{
    qint64 value = 0;
    for (QChar c : line) {
        if (!isDigit(c))
            break;
        value = value * 10 + (c.unicode() - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the number is.
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return int(value);
}

bool PassesBlankFilter(const QString& line)
{
    return !line.isEmpty() && line[0] != u' ' && line.size() >= 4 && line[3] == u' ';
}

bool PassesDashFilter(const QString& line)
{
    // An empty line passes this filter, as does a bare "226", which the blank filter refuses.
    if (!line.isEmpty() && line[0] == u' ')
        return false;
    return line.size() < 4 || line[3] != u'-';
}

// An empty m_code means that no block is open. Traced: "230-Hello" stores 230 and is held back,
// "220 text" and "230-more" are held back too, and "230 Ready" clears the code and is admitted.
bool ReplyBlock::Admit(const QString& line)
{
    const bool codeFirst = line.size() >= 4 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]);
    if (m_code.isEmpty()) {
        if (codeFirst && line[3] == u'-') {
            m_code = line.left(3);
            return false;
        }
        return true;
    }
    if (line.startsWith(m_code) && (line.size() == 3 || line[3] == u' ')) {
        m_code.clear();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Data ports

qint64 CalculatePassivePort(const QString& line)
{
    const qsizetype open = line.indexOf(u'(');
    if (open < 0)
        return 0;
    QString list = line.mid(open + 1);
    const qsizetype nextOpen = list.indexOf(u'(');
    if (nextOpen >= 0)
        list.truncate(nextOpen);
    const qsizetype close = list.indexOf(u')');
    if (close >= 0)
        list.truncate(close);
    const QStringList fields = list.split(u',');
    auto field = [&](int i) -> qint64 { return i < fields.size() ? IntVal(fields[i]) : 0; };
    // A list ending in 117,53 gives 117 * 256 + 53 = 30005. With both port fields missing the
    // result is 0, which IsUsablePort refuses.
    return field(4) * 256 + field(5);
}

bool IsUsablePort(qint64 port)
{
    return port >= 1 && port <= 65535;
}

std::optional<QString> PortArgument(const QHostAddress& local, int port)
{
    bool isV4 = false;
    const quint32 v4 = local.toIPv4Address(&isV4);
    // The range check keeps both port bytes within 0 to 255: 30003 is written as 117,51.
    if (!isV4 || port < 0 || port > 65535)
        return std::nullopt;
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg((v4 >> 24) & 0xFF)
        .arg((v4 >> 16) & 0xFF)
        .arg((v4 >> 8) & 0xFF)
        .arg(v4 & 0xFF)
        .arg(port / 256)
        .arg(port % 256);
}

std::optional<qint64> SizeFromReply(const QString& line)
{
    static const QRegularExpression re(QStringLiteral("^213 +([0-9]+) *$"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern sets no limit on the digits, so a number beyond 64 bits matches but fails here
    // and gives no size.
    bool ok = false;
    const qint64 size = m.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return size;
}

std::optional<QString> QuotedPath(const QString& line)
{
    const qsizetype open = line.indexOf(u'"');
    if (open < 0)
        return std::nullopt;
    QString path;
    for (qsizetype i = open + 1; i < line.size(); ++i) {
        if (line[i] != u'"') {
            path += line[i];
            continue;
        }
        // Has to be tested before a quote is taken as the closing one: "/a""b" is read as /a"b.
        if (i + 1 < line.size() && line[i + 1] == u'"') {
            path += u'"';
            ++i;
            continue;
        }
        return path;
    }
    return std::nullopt; // no closing quote
}

// ---------------------------------------------------------------------------
// Texts and arguments

bool IsFTPEndMessage(const QString& message)
{
    // EndFTPSession reports a text as a success only when it is in this list, and as an error
    // otherwise. The array size must match the entries, since spare slots would hold null
    // pointers.
    static const std::array<const char*, 14> endMessages = {
        "File has been deleted.",
        "The file list has been transferred.",
        "File Transfer Complete.",
        "File Rename Complete.",
        "The directory has been deleted.",
        "Directory Transfer Complete.",
        "Directory Change Complete.",
        "Empty Directory Removed.",
        "Directory Created.",
        "The working directory has been transferred.",
        "Logon Complete.",
        "Logoff Complete.",
        "Chmod Command Complete.",
        "System information received.",
    };
    for (const char* m : endMessages)
        if (CiEquals(message, QLatin1String(m)))
            return true;
    return false;
}

bool HasLineBreakOrNul(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0)
            return true;
    }
    return false;
}


QString LocalWriteFailure(const QString& path, int systemError)
{
    return LocalWriteFailure(path, qt_error_string(systemError));
}

QString LocalWriteFailure(const QString& path, const QString& reason)
{
    return FTPTexts::WritingLocalFile + ShownText(QDir::toNativeSeparators(path)) + QStringLiteral(" (")
        + ShownText(reason) + QLatin1Char(')');
}
