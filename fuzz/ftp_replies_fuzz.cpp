// Fuzz target: the FTP client's reply reader and the helpers that read replies.
//
// The input is a server's control-connection bytes: its first byte picks a line
// limit (1 to 64 bytes, so that over-long lines are common), its second seeds
// the cuts of the rest into TCP pieces of 1 to 16 bytes. Beyond not crashing,
// it stops at the first breach of:
//   - the line cutter, fed piece by piece and read as the control connection
//     reads it, gives the same lines and the same over-long reports as a plain
//     splitter over the whole stream: how the network cut the bytes never
//     changes the outcome, and what is left unread is the unfinished line;
//   - every line: its reply code is its leading digits (saturated); a line the
//     blank filter passes, the dash filter passes too; multi-line replies open
//     and close as their codes say;
//   - a 227 reply built from the line's bytes gives the port it names, and PORT's
//     argument reads back to its port; a SIZE reply gives exactly its digits;
//     a PWD path, quoted as a server quotes it, reads back whole;
//   - the line as an error text quotes a name (ShownText) holds only characters
//     shown plainly, and a plain line stays as it is.
//
// The same function runs over the seeds (tests/data/ftp_replies) in test_ftp.

#include "FuzzCheck.h"

#include "ftp/FTPReplies.h"
#include "platform/core/Text.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// A line taken, or an over-long line reported (empty optional).
using Events = QList<std::optional<QByteArray>>;

void add(Events& events, std::optional<QByteArray> event)
{
    // Two reports in a row are one: the cutter may find several over-long lines
    // in one look.
    if (!event && !events.isEmpty() && !events.last())
        return;
    events.append(std::move(event));
}

// The plain splitter: every CR LF ends a line; a line above the limit is
// reported instead of taken, and so is an unfinished one that has already
// passed it (a CR at its end may yet be half of its line end).
Events plainSplit(const QByteArray& stream, qsizetype limit, QByteArray& rest)
{
    Events events;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype end = stream.indexOf("\r\n", pos);
        if (end < 0)
            break;
        const QByteArray line = stream.mid(pos, end - pos);
        add(events, line.size() > limit ? std::nullopt : std::optional<QByteArray>(line));
        pos = end + 2;
    }
    rest = stream.mid(pos);
    if (rest.size() - (rest.endsWith('\r') ? 1 : 0) > limit) {
        add(events, std::nullopt);
        rest.clear();
    }
    return events;
}

// The control connection's receive loop over one piece.
void readPiece(ReplyLineCutter& cutter, const QByteArray& piece, Events& events)
{
    cutter.Append(piece);
    for (;;) {
        if (!cutter.HasLine()) {
            if (cutter.TakeOverflow())
                add(events, std::nullopt);
            return;
        }
        if (cutter.TakeOverflow())
            add(events, std::nullopt);
        const std::optional<QByteArray> line = cutter.TakeLine();
        check(line.has_value());
        add(events, line);
    }
}

int plainReplyCode(const QString& line)
{
    qint64 value = 0;
    for (const QChar c : line) {
        if (c < u'0' || c > u'9')
            break;
        value = std::min<qint64>(value * 10 + (c.unicode() - '0'), std::numeric_limits<int>::max());
    }
    return int(value);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString quoted(const QString& path)
{
    QString q = path;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

void checkLine(const QString& line, ReplyBlock& block, const QByteArray& raw)
{
    check(ReplyCode(line) == plainReplyCode(line));
    check(!PassesBlankFilter(line) || PassesDashFilter(line));

    const bool wasOpen = block.Open();
    const bool admitted = block.Admit(line);
    const bool codeFirst = line.size() >= 4 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]);
    if (!wasOpen)
        check(admitted == !(codeFirst && line[3] == u'-'));
    else
        check(admitted ? !block.Open() && isDigit(line[0]) : block.Open());

    // A 227 reply naming a port made of two of the line's bytes.
    const int p1 = raw.isEmpty() ? 0 : quint8(raw.front());
    const int p2 = raw.isEmpty() ? 0 : quint8(raw.back());
    const QString pasv = QStringLiteral("227 Entering Passive Mode (127,0,0,1,%1,%2)").arg(p1).arg(p2);
    check(CalculatePassivePort(pasv) == qint64(p1) * 256 + p2);
    (void)IsUsablePort(CalculatePassivePort(line)); // any text: no overflow, no crash
    const int port = p1 * 256 + p2;
    const quint32 address = raw.size() >= 4 ? quint32(quint8(raw[0])) << 24 | quint32(quint8(raw[1])) << 16
                                                  | quint32(quint8(raw[2])) << 8 | quint8(raw[3])
                                            : 0x7F000001u;
    const std::optional<QString> argument = PortArgument(QHostAddress(address), port);
    check(argument.has_value());
    check(CalculatePassivePort(QStringLiteral("(") + *argument + QStringLiteral(")")) == port);

    // SIZE: the digits after "213 " and nothing else.
    if (const std::optional<qint64> size = SizeFromReply(line)) {
        check(line.startsWith(QStringLiteral("213 ")) && *size >= 0);
        QString digits = line.mid(4).trimmed();
        while (digits.size() > 1 && digits.front() == u'0')
            digits.remove(0, 1);
        check(digits == QString::number(*size));
    }
    const bool digitsOnly = !line.isEmpty() && line.size() <= 18
        && std::all_of(line.begin(), line.end(), [](QChar c) { return isDigit(c); });
    if (digitsOnly)
        check(SizeFromReply(QStringLiteral("213 ") + line) == line.toLongLong());

    // A name quoted in an error text: nothing that could act on a terminal or
    // hide a line break is left raw, and plain names stay as they are.
    const QString shown = ShownText(line);
    check(shownPlainly(shown));
    check(shown.size() >= line.size());
    if (!line.contains(u'\\') && shown.size() == line.size())
        check(shown == line);

    // PWD: a path found lies quoted in the line; any text quoted reads back.
    if (const std::optional<QString> path = QuotedPath(line))
        check(line.indexOf(quoted(*path)) == line.indexOf(u'"'));
    check(QuotedPath(QStringLiteral("257 ") + quoted(line) + QStringLiteral(" is current.")) == line);
}

quint32 nextRandom(quint32& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype limit = 1 + data[0] % 64;
    quint32 state = 0x9E3779B9u ^ (quint32(data[1]) * 0x01000193u);
    const QByteArray stream(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    QByteArray expectedRest;
    const Events expected = plainSplit(stream, limit, expectedRest);

    ReplyLineCutter cutter(limit);
    Events got;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype length = std::min<qsizetype>(1 + nextRandom(state) % 16, stream.size() - at);
        readPiece(cutter, stream.mid(at, length), got);
        at += length;
    }
    check(got == expected);
    const QByteArray rest = cutter.Pending();
    if (expectedRest.isEmpty() && !expected.isEmpty() && !expected.last())
        check(rest.size() <= limit + 1 && stream.endsWith(rest)); // the tail of a line being dropped
    else
        check(rest == expectedRest);

    ReplyBlock latin1Block;
    ReplyBlock utf8Block;
    for (const std::optional<QByteArray>& line : expected) {
        if (!line)
            continue;
        checkLine(QString::fromLatin1(*line), latin1Block, *line);
        checkLine(QString::fromUtf8(*line), utf8Block, *line);
    }
    return 0;
}
