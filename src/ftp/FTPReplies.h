#pragma once

// Pure pieces of the FTP client: cutting the control connection's bytes into
// reply lines, reading reply codes, the two line filters, multi-line reply
// blocks, the PASV and PORT arithmetic, the SIZE reply, the end messages and the
// check on command arguments. No sockets, no session: each is tested
// on its own.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>

// Cuts received bytes into lines ended by CR LF. Bytes are appended at the end
// and lines taken from the front through a read offset, so a burst of many short
// replies costs one pass over the bytes. A line that grows past MaxLine bytes
// without its CR LF is a fault of the server: Overflowed() turns true, the bytes
// are dropped, and the rest of that line is skipped up to its CR LF.
class ReplyLineCutter
{
public:
    static constexpr qsizetype MaxLine = 64 * 1024;

    ReplyLineCutter() = default;
    // A cutter with another limit (tests and the fuzz target use small ones).
    explicit ReplyLineCutter(qsizetype maxLine) : m_maxLine(maxLine) {}

    void Append(const QByteArray& bytes);
    // The next complete line without its CR LF, or nullopt.
    std::optional<QByteArray> TakeLine();
    bool HasLine();
    // The bytes received and not yet taken as lines.
    QByteArray Pending() const;
    void Clear();
    // True once a line has passed MaxLine; cleared by TakeOverflow.
    bool Overflowed() const { return m_overflowed; }
    bool TakeOverflow();

private:
    void compact();

    QByteArray m_bytes;
    qsizetype m_read = 0;     // start of the unread bytes
    qsizetype m_scanned = 0;  // bytes from m_read already known to hold no CR LF
    bool m_skipping = false;  // dropping the rest of an over-long line
    bool m_overflowed = false;
    qsizetype m_maxLine = MaxLine;
};

// The number formed by the leading digits of a reply line (0 when it begins
// with none): "226 Done" and "226-Done" give 226, "Welcome" gives 0.
int ReplyCode(const QString& line);

// The blank filter: act on a line whose first character is not a blank and
// whose fourth is (the last line of a reply).
bool PassesBlankFilter(const QString& line);
// The dash filter: act on a line whose first character is not a blank and whose
// fourth, when it has one, is not "-".
bool PassesDashFilter(const QString& line);

// Follows multi-line replies: from a line "ddd-" up to its closing line "ddd "
// only the closing line is acted on; the lines in between (code lines, indented
// lines, plain text) are shown but never taken as replies.
class ReplyBlock
{
public:
    // Whether the line may reach a step machine.
    bool Admit(const QString& line);
    void Reset() { m_code.clear(); }
    bool Open() const { return !m_code.isEmpty(); }

private:
    QString m_code;
};

// The data port of a 227 reply: 256 times the fifth plus the sixth number of the
// comma list after the first "(" (up to ")"; the whole rest when ")" is missing).
// Missing or non-numeric fields count 0; the four address numbers are not used.
// The result may lie outside 1..65535; IsUsablePort says whether to connect.
qint64 CalculatePassivePort(const QString& line);
bool IsUsablePort(qint64 port);

// The argument of PORT: the IPv4 address with "," for "." and the port's two
// bytes. An IPv4-mapped IPv6 address is written in its IPv4 form; any other
// address has no such form and gives nullopt.
std::optional<QString> PortArgument(const QHostAddress& local, int port);

// The restart offset of a SIZE reply: "213", one or more blanks, then the
// digits of the size (trailing blanks allowed); nullopt for anything else.
std::optional<qint64> SizeFromReply(const QString& line);

// The path of a PWD reply ("257 \"/a/b\" is the current directory."): the text
// between the first double quote and the closing one, a doubled quote inside it
// standing for one quote. nullopt when the line holds no quoted path.
std::optional<QString> QuotedPath(const QString& line);

// Whether a text is one of the fourteen messages with which an FTP operation
// ends successfully (compared ignoring letter case, whole text).
bool IsFTPEndMessage(const QString& message);

// Whether a command argument would break the control connection's line
// structure (CR, LF or NUL inside it).
bool HasLineBreakOrNul(const QString& text);


// The end text of a local file or folder that the system would not make or write: the local
// path (as every message shows a name) and the system's reason for the error number, so that
// a folder that has gone (a stick pulled) is said as such.
QString LocalWriteFailure(const QString& path, int systemError);
// The same with the system's reason in words, as a file's errorString gives it.
QString LocalWriteFailure(const QString& path, const QString& reason);

// End texts of the FTP client that more than one file uses.
namespace FTPTexts {
inline const QString TimedOut = QStringLiteral("Error: The connection timed out. Ending session.");
inline const QString SyntheticNoop = QStringLiteral("200 NOOP command successful.");
inline const QString WritingLocalFile = QStringLiteral("Error writing local file: ");
inline const QString LineTooLong = QStringLiteral("Error: The server sent a reply line that is too long.");
inline const QString ListingTooLarge = QStringLiteral("Error: The directory list is too large.");
inline const QString BadArgument =
    QStringLiteral("Error: A command argument holds a line break or NUL; nothing was sent.");
inline const QString NoIPv4 = QStringLiteral("Error: The data port needs an IPv4 address.");
inline const QString CannotFindPath = QStringLiteral("Cannot find this path: ");
inline const QString UnsafeName = QStringLiteral("Error: Unsafe name: ");
inline const QString TreeTooDeep = QStringLiteral("Error: The directory tree is more than 32 levels deep.");
inline const QString TreeTooLarge = QStringLiteral("Error: The directory tree holds more than 100000 entries.");
inline const QString DownloadTooLarge = QStringLiteral("Error: The file is too large to download: ");
inline const QString DiskFull = QStringLiteral("Error: Not enough disk space for the file: ");
// Followed by the file's name, ", ", the bytes received, " of ", the bytes listed, " bytes.".
inline const QString CutShort = QStringLiteral("Error: A file arrived cut short: ");
} // namespace FTPTexts
