#include "platform/core/Files.h"

#include "platform/core/ProgramRun.h"
#include "platform/core/Text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif


namespace {

QString homeOverride()
{
    return qEnvironmentVariable("TESSIVAR_HOME");
}

QString ensureFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QDir().mkpath(clean);
    return clean;
}

// A sub-folder of TESSIVAR_HOME, or the standard location (plus an optional
// sub-folder of our own) when it is not set.
QString folder(const char* overrideName, QStandardPaths::StandardLocation location,
               const QString& subFolder = QString())
{
    const QString home = homeOverride();
    if (!home.isEmpty())
        return ensureFolder(QDir(home).filePath(QLatin1String(overrideName)));
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        base = QDir::homePath();
    return ensureFolder(subFolder.isEmpty() ? base : QDir(base).filePath(subFolder));
}

void setError(QString* error, const QString& path, const QString& reason)
{
    if (error)
        *error = QStringLiteral("Could not write the file \"%1\": %2.")
                     .arg(QDir::toNativeSeparators(path), reason);
}

// The system's own words for an error number ("No space left on device", "File too large").
QString systemReason(int number)
{
    return qt_error_string(number);
}

// Why a file could not be written, in the system's words; never Qt's "Unknown error", which it
// gives when it did not keep the system's answer.
QString reasonOf(const QFileDevice& file)
{
    const QString reason = file.errorString();
    if (reason.isEmpty() || reason.startsWith(QLatin1String("Unknown error"), Qt::CaseInsensitive))
        return QStringLiteral("the disk did not take the whole file");
    return reason;
}

// Why a file could not be opened for writing. The file or its folder that the system will not
// let be written says so in the system's words ("Read-only file system", "Permission denied"):
// Qt's own text for it names the file a second time.
QString openRefusal(const QString& path, const QFileDevice& file)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.exists() ? info.absoluteFilePath() : info.absolutePath());
    if (::access(target.constData(), W_OK) != 0 && errno != ENOENT)
        return systemReason(errno);
#endif
    return reasonOf(file);
}

// Why the folder a file is to be written in is not there. A plain file standing where the folder,
// or a folder above it, should be, and a read-only disk under the place where it should be, are
// why it could not be made (the program makes its own folders when they are missing): they are
// said in the system's words ("Not a directory", "Read-only file system"). Otherwise it was never
// made or has gone (a memory stick taken out), and that is what is said.
QString missingFolderReason(const QString& folder)
{
#ifdef Q_OS_UNIX
    QString at = QDir::cleanPath(folder);
    for (;;) {
        const QByteArray name = QFile::encodeName(at);
        struct stat st;
        if (::stat(name.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return systemReason(ENOTDIR);
            if (at != QDir::cleanPath(folder) && ::access(name.constData(), W_OK) != 0 && errno == EROFS)
                return systemReason(EROFS);
            break;
        }
        if (errno == ENOTDIR) return systemReason(ENOTDIR);
        if (errno != ENOENT) break;
        const QString up = QFileInfo(at).path();
        if (up == at) break;
        at = up;
    }
#endif
    return QStringLiteral("the folder \"%1\" does not exist").arg(QDir::toNativeSeparators(folder));
}

// Makes the system write what it holds of the file to the disk; false, with errno set, when the
// disk refuses it.
bool syncToDisk(QFileDevice& file)
{
#ifdef Q_OS_UNIX
    const int fd = file.handle();
    if (fd < 0) return true;
    while (::fdatasync(fd) != 0) {
        // A file that cannot be synced (a special file) has nothing waiting.
        if (errno != EINTR) return errno == EINVAL;
    }
#else
    Q_UNUSED(file);
#endif
    return true;
}

// Makes the system write the folder's entries to the disk: a file made, renamed or removed in it
// is there after a power cut only once its folder is synced (a memory stick need not keep the
// order of such changes). Why not, in the system's words, when the disk refuses it.
std::optional<QString> syncFolder(const QDir& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return systemReason(errno);
    int result;
    while ((result = ::fsync(fd)) != 0 && errno == EINTR) {}
    const int error = errno;
    ::close(fd);
    // A file system that has nothing to sync for a folder says so; it keeps its entries itself.
    if (result != 0 && error != EINVAL && error != ENOTSUP) return systemReason(error);
#else
    Q_UNUSED(folder);
#endif
    return std::nullopt;
}

// Writes all the bytes to a file opened unbuffered and syncs them to the disk; why not, in the
// system's words, when the disk refuses them.
std::optional<QString> writeWhole(QFileDevice& file, const QByteArray& data)
{
    // A disk that takes part of a write says why only when asked for the rest.
    for (qsizetype done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0) return reasonOf(file);
        done += written;
    }
    // A disk that took the bytes into memory may still refuse them on the way to the disk
    // (network folders, quotas).
    if (!syncToDisk(file)) return systemReason(errno);
    return std::nullopt;
}

// The notes of the writes this program has under way at this moment (their folder's place, see
// PlaceKey, and their name: a folder is reached through links and in other letters too): their
// copies are not cut off.
// Writes run on several threads (a backup's worker beside the main thread).
QMutex writesMutex;
QSet<QString> notesUnderWay;

QString underWayKey(const QString& folderPath, const QString& name)
{
    return PlaceKey(folderPath) + QLatin1Char('/') + name;
}

const QString kNoteTail = QStringLiteral(".tessivar-note");
const QString kCopyTail = QStringLiteral(".tessivar-copy");
const QByteArray kNoteHeading = QByteArrayLiteral("Tessivar write in progress");
// What a note records of a file that was not there when the write began, and of one that could
// not be read then.
const QByteArray kNoFile = QByteArrayLiteral("none");
const QByteArray kUnreadFile = QByteArrayLiteral("unknown");
// A write on another computer cannot be asked whether it still runs: its note is taken for one
// under way while it is this recent (a write takes seconds), for one cut off after that.
constexpr qint64 kOtherComputerWriteMs = 10 * 60 * 1000;

// A file's digest in hex, read a piece at a time as it stands; empty when it cannot be read. A
// note records the Blake2b-256 of WriteDigest; notes of earlier versions recorded SHA-1.
QByteArray digestOfFile(const QString& path, QCryptographicHash::Algorithm algorithm = QCryptographicHash::Blake2b_256)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(algorithm);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) return {};
    return hash.result().toHex();
}

// The lengths of the two digests notes hold, in hex: the write's own, and an earlier version's.
constexpr qsizetype kDigestLength = 64;
constexpr qsizetype kSha1Length = 40;

// A file's modification time to the millisecond, as the note records it.
qint64 msecsOfFile(const QFileInfo& info)
{
    return info.lastModified().toMSecsSinceEpoch();
}

// What stands in a note's mark of the replaced file when the file carries none of its own: the
// digest of its bytes after this. A mark of the program's own is letters, digits and dashes.
const QByteArray kBytesMark = QByteArrayLiteral("bytes=");

// What a note records of the file a write is about to replace: that there is none; or its size,
// its time and what it holds: the mark the caller knows it by (an event file's save, read from its
// first lines: a full event's file is megabytes), else the digest of its bytes. A time tells
// nothing of what a file holds: a file copied back, touched by a tool that syncs folders or read
// on a stick with another time offset keeps its bytes under another time.
QByteArray replacedRecord(const QFileInfo& target, const QByteArray& mark)
{
    if (!PathTaken(target.absoluteFilePath())) return kNoFile;
    if (!target.isFile()) return kUnreadFile;
    QByteArray holds = mark;
    if (holds.isEmpty())
        if (const QByteArray digest = digestOfFile(target.absoluteFilePath()); !digest.isEmpty())
            holds = kBytesMark + digest;
    return QByteArray::number(target.size()) + '\t' + QByteArray::number(msecsOfFile(target)) + '\t' + holds;
}

ProgramRun runOf(const CutWrite& cut)
{
    return {cut.pid, cut.program, cut.computer, cut.computerId, cut.bootId};
}

// Whether another copy of the program still writes what the note tells of. This program's own
// writes under way are known in memory (notesUnderWay); any other note of this very process is
// of a write stopped on its way.
bool underWayElsewhere(const CutWrite& cut)
{
    if (cut.pid <= 0) return false;
    const ProgramRun run = runOf(cut);
    if (!OnThisComputer(run)) {
        const QDateTime noted = QFileInfo(cut.note).lastModified();
        return noted.isValid() && std::abs(noted.msecsTo(QDateTime::currentDateTimeUtc())) < kOtherComputerWriteMs;
    }
    const ProgramRun self = ThisProgramRun();
    if (run.pid == self.pid && (run.bootId.isEmpty() || run.bootId == self.bootId)) return false;
    return RunsHere(run, RunBy::AnyUser);
}
// A note is a few lines; anything longer is not one.
constexpr qint64 kMostNoteBytes = 4096;

std::function<bool(const QString&, const QString&)>& beforeCopyTakesItsName()
{
    static std::function<bool(const QString&, const QString&)> hook;
    return hook;
}

std::function<int(const QString&)>& folderSyncAfterRename()
{
    static std::function<int(const QString&)> hook;
    return hook;
}

// The note's name for a write of `fileName` drawn as `letters`: the file's name is cut as far as
// the whole has to be to be a file name (the note names the file whole).
QString noteName(const QString& fileName, const QString& letters)
{
    return FitFileName(QStringLiteral("."), fileName, QLatin1Char('-') + letters + kNoteTail);
}

// The copy's name (or path) that goes with a note's.
QString copyNameOfNote(const QString& note)
{
    return note.left(note.size() - kNoteTail.size()) + kCopyTail;
}

QString sixLetters()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString text;
    for (int i = 0; i < 6; ++i) text += QLatin1Char(letters[QRandomGenerator::global()->bounded(52)]);
    return text;
}

// Marks a write's note as under way for as long as it lives.
class WriteMark {
public:
    explicit WriteMark(const QString& note)
        : note_(underWayKey(QFileInfo(note).absolutePath(), QFileInfo(note).fileName()))
    {
        const QMutexLocker lock(&writesMutex);
        notesUnderWay.insert(note_);
    }
    ~WriteMark()
    {
        const QMutexLocker lock(&writesMutex);
        notesUnderWay.remove(note_);
    }
    WriteMark(const WriteMark&) = delete;
    WriteMark& operator=(const WriteMark&) = delete;

private:
    QString note_;
};

// A note whose own writing was cut off (the program killed between making the note and writing
// its few lines): empty, or the beginning of the note a write of the file its name gives would
// have written, before the time it began. No copy was made after such a note, so it tells of a
// write with nothing to recover, and holds nothing anyone could miss. Anything else is not one.
std::optional<CutWrite> cutNote(const QDir& folder, const QString& name, const QByteArray& text)
{
    // ".<file>-<six letters>.tessivar-note"
    const qsizetype tail = 1 + 6 + kNoteTail.size();
    if (name.size() <= 1 + tail || name.at(name.size() - tail) != u'-') return std::nullopt;
    const QString fileName = name.mid(1, name.size() - 1 - tail);
    const QStringView letters = QStringView(name).mid(name.size() - tail + 1, 6);
    if (fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        !std::all_of(letters.begin(), letters.end(), [](QChar c) { return c.isLetter() && c.unicode() < 128; }))
        return std::nullopt;
    const QString copyName = copyNameOfNote(name);
    const QByteArray begun = kNoteHeading + "\nfile\t" + fileName.toUtf8() + "\ncopy\t" + copyName.toUtf8() + "\nbegun\t";
    if (!begun.startsWith(text) || PathTaken(folder.absoluteFilePath(copyName))) return std::nullopt;
    CutWrite cut;
    cut.note = folder.absoluteFilePath(name);
    cut.file = folder.absoluteFilePath(fileName);
    cut.copy = folder.absoluteFilePath(copyName);
    return cut;
}

// The cut write a file in `folder` tells of, when it is one of this program's notes: named as a
// note, beginning with the notes' heading, naming a file and the copy whose name goes with the
// note's own. Nothing else is opened.
std::optional<CutWrite> readNote(const QDir& folder, const QString& canonicalFolder, const QString& name)
{
    if (!name.startsWith(u'.') || !name.endsWith(kNoteTail)) return std::nullopt;
    const QFileInfo info(folder.filePath(name));
    if (info.isSymLink() || !info.isFile() || info.size() > kMostNoteBytes) return std::nullopt;
    {
        const QMutexLocker lock(&writesMutex);
        if (notesUnderWay.contains(canonicalFolder + QLatin1Char('/') + name)) return std::nullopt;
    }
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.read(kMostNoteBytes);
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first() != kNoteHeading) return cutNote(folder, name, text);
    CutWrite cut;
    cut.note = info.absoluteFilePath();
    QString fileName, copyName;
    for (const QByteArray& line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) continue;
        const QByteArray key = line.left(tab);
        const QString value = QString::fromUtf8(line.mid(tab + 1));
        const QByteArray bytes = line.mid(tab + 1);
        if (key == "file") fileName = value;
        else if (key == "copy") copyName = value;
        else if (key == "begun") cut.begun = QDateTime::fromString(value, Qt::ISODateWithMs);
        else if (key == "computer") cut.computer = value;
        else if (key == "computer-id") cut.computerId = bytes;
        else if (key == "boot") cut.bootId = bytes;
        else if (key == "process") cut.pid = bytes.toLongLong();
        else if (key == "program") cut.program = value;
        else if (key == "replaces") {
            // "none", an earlier version's digest, or the file's size, time and mark.
            const QList<QByteArray> parts = bytes.split('\t');
            bool sized = false, timed = false;
            const qint64 size = parts.value(0).toLongLong(&sized);
            const qint64 time = parts.value(1).toLongLong(&timed);
            if (parts.size() == 1)
                cut.replaces = bytes;
            else if (parts.size() == 3 && sized && timed && size >= 0) {
                cut.replacedSize = size;
                cut.replacedTime = time;
                cut.replacedMark = parts[2];
            }
        } else if (key == "finished") {
            // The copy's size and digest, and the span the digest leaves out where it does (an
            // earlier version's: the size and a SHA-1): only a line written whole counts.
            const QList<QByteArray> parts = bytes.split('\t');
            bool ok = false, atOk = true, lengthOk = true;
            const qint64 size = parts.value(0).toLongLong(&ok);
            const qint64 at = parts.size() == 4 ? parts[2].toLongLong(&atOk) : 0;
            const qint64 length = parts.size() == 4 ? parts[3].toLongLong(&lengthOk) : 0;
            const qsizetype digestLength = parts.value(1).size();
            if (ok && atOk && lengthOk && size >= 0 && at >= 0 && length >= 0 && at + length <= size &&
                ((parts.size() == 2 && (digestLength == kSha1Length || digestLength == kDigestLength)) ||
                 (parts.size() == 4 && digestLength == kDigestLength))) {
                cut.finishedSize = size;
                cut.finishedDigest = parts[1];
                cut.digestAt = at;
                cut.digestLength = length;
            }
        }
    }
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == QLatin1String(".") ||
        fileName == QLatin1String("..") || copyName != copyNameOfNote(name))
        return std::nullopt;
    cut.file = folder.absoluteFilePath(fileName);
    cut.copy = folder.absoluteFilePath(copyName);
    return cut;
}

std::vector<CutWrite> cutWritesIn(const QString& folderPath)
{
    const QDir folder(folderPath);
    std::vector<CutWrite> found;
    const QString canonical = underWayKey(folderPath, QString()).chopped(1);
    // The names are sifted before any file is looked at: a desktop may hold many files.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (std::optional<CutWrite> cut = readNote(folder, canonical, name)) found.push_back(std::move(*cut));
    return found;
}

#ifdef Q_OS_UNIX
// The file system's own entry for a path, when something stands there.
std::optional<std::pair<dev_t, ino_t>> entryOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return std::pair(st.st_dev, st.st_ino);
}
#endif

// The name in other letters: every letter's case turned.
QString caseTurned(const QString& name)
{
    QString turned = name;
    for (QChar& c : turned) c = c.isUpper() ? c.toLower() : c.toUpper();
    return turned;
}

// Whether the folder takes a name in any letter case (a memory stick's does): a name it holds,
// looked up with its letters turned, reaches that entry, or reaches a file under a name the folder
// does not list (a driver may give each spelling found an entry of its own). A folder that tells
// cases apart finds no file under the turned name, or lists that name as a file of its own.
bool foldsCase(const QString& folderPath)
{
#ifdef Q_OS_UNIX
    DIR* dir = ::opendir(QFile::encodeName(folderPath).constData());
    if (!dir) return false;
    QSet<QString> listed;
    while (const dirent* entry = ::readdir(dir)) listed.insert(QFile::decodeName(entry->d_name));
    ::closedir(dir);
    const QDir folder(folderPath);
    for (const QString& name : listed) {
        const QString turned = caseTurned(name);
        if (turned == name || listed.contains(turned)) continue;
        const auto own = entryOf(folder.filePath(name));
        if (!own) continue;
        return entryOf(folder.filePath(turned)).has_value();
    }
    return false;
#else
    Q_UNUSED(folderPath);
    return true;
#endif
}

} // namespace

QString DesktopFolder()
{
    return folder("Desktop", QStandardPaths::DesktopLocation);
}

QString PreferencesFolder()
{
    return folder("Preferences", QStandardPaths::GenericConfigLocation, QStringLiteral("Tessivar"));
}

QString DocumentsFolder()
{
    return folder("Documents", QStandardPaths::DocumentsLocation);
}

QString ProgramFolder()
{
    const QString dir = qEnvironmentVariable("TESSIVAR_PROGRAM_DIR");
    if (!dir.isEmpty())
        return QDir::cleanPath(QDir(dir).absolutePath());
    return QCoreApplication::applicationDirPath();
}

QString TrashFolder()
{
    const QString home = homeOverride();
    if (!home.isEmpty())
        return ensureFolder(QDir(home).filePath(QStringLiteral("Trash")));
    // The desktop's trash (freedesktop.org layout); QFile::moveToTrash fills it.
    return QDir::cleanPath(
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("Trash")));
}

QString DataFolder()
{
    return folder("Data", QStandardPaths::AppDataLocation);
}

QString FittingStart(const QString& text, qsizetype bytes)
{
    qsizetype used = 0, i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // A lone half of a pair is written as U+FFFD, 3 bytes.
        const int size = pair ? 4 : c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        if (used + size > bytes) break;
        used += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QString FitFileName(const QString& before, const QString& name, const QString& after)
{
    const qsizetype fixed = before.toUtf8().size() + after.toUtf8().size();
    return before + FittingStart(name, std::max<qsizetype>(0, kMostFileNameBytes - fixed)) + after;
}

bool PathTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString UnusedPath(const QString& folderPath, const QString& base, const QString& tail)
{
    const QDir dir(folderPath);
    QString candidate = dir.filePath(base + tail);
    for (int n = 2; PathTaken(candidate); ++n)
        candidate = dir.filePath(base + QLatin1Char(' ') + QString::number(n) + tail);
    return candidate;
}

QString UnusedFilePath(const QString& folderPath, const QString& fileName)
{
    const QFileInfo fi(fileName);
    QString base = fi.completeBaseName();
    QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    if (base.isEmpty()) { // a name such as ".profile"
        base = fileName;
        suffix.clear();
    }
    if (!PathTaken(QDir(folderPath).filePath(fileName))) return QDir(folderPath).filePath(fileName);
    return UnusedPath(folderPath, base, suffix);
}

std::optional<QByteArray> ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QString> ReadTextFile(const QString& path)
{
    const std::optional<QByteArray> bytes = ReadFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return DecodeText(*bytes);
}

bool WriteTextFile(const QString& path, const QString& text, QString* error, QString* cleared, WriteKnown* known)
{
    return WriteFileBytes(path, text.toUtf8(), error, FileAccess::Default, cleared, known);
}

namespace {

// The file a write of `path` replaces: a link is followed, the file it points at is the one
// replaced, and the link stays.
QFileInfo writeTarget(const QFileInfo& info)
{
    return QFileInfo(info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
}

// Why a write of the file cannot even begin, in the words WriteFileBytes says it with; nothing
// is opened or made to find out.
std::optional<QString> writeRefusal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) return missingFolderReason(info.absolutePath());
    if (info.isDir()) return QStringLiteral("a folder of that name is in the way");
#ifdef Q_OS_UNIX
    // A file that may not be written is not replaced behind the system's back; a folder that
    // takes no new file takes no copy of it either.
    const QFileInfo target = writeTarget(info);
    const QString checked = target.exists() ? target.absoluteFilePath() : target.absolutePath();
    if (::access(QFile::encodeName(checked).constData(), W_OK) != 0) return systemReason(errno);
#endif
    return std::nullopt;
}

// The writes of the file at `path` that notes beside it tell of (cut off, or under way in another
// copy of the program), in whatever letter case the folder takes the file's name.
std::vector<CutWrite> writesOf(const QString& path)
{
    const QFileInfo target(path);
    std::vector<CutWrite> found;
    for (CutWrite& cut : cutWritesIn(target.absolutePath()))
        if (SameNameInFolder(target.absolutePath(), QFileInfo(cut.file).fileName(), target.fileName()))
            found.push_back(std::move(cut));
    return found;
}

QString shownPath(const QString& path)
{
    return ShownText(QDir::toNativeSeparators(path));
}

QString shownTime(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The words for a whole copy newer than the file that a write's success cleared away: the work
// it held is not in the file the write made, and is where it went.
QString clearedWords(const QString& path, const CutWrite& cut, const QDateTime& written, const QString& inTrash,
                     const QString& beside)
{
    QString words = QStringLiteral("An earlier save of \"%1\" was cut off as it finished (the program or the computer "
                                   "stopped at that moment). Its new copy, written at %2, was whole and newer than the "
                                   "file, and was not in the file's place; the file now holds what was just saved. ")
                        .arg(shownPath(path), shownTime(written));
    if (!inTrash.isEmpty())
        return words + QStringLiteral("That copy is in the trash as \"%1\".").arg(shownPath(inTrash));
    return words + QStringLiteral("That copy could not go to the trash: it is kept beside the file as \"%1\".")
                       .arg(shownPath(beside.isEmpty() ? cut.copy : beside));
}

} // namespace

bool FileMayBeWritten(const QString& path, QString* error)
{
    const std::optional<QString> refused = writeRefusal(path);
    if (refused) setError(error, path, *refused);
    return !refused;
}

QByteArray WriteDigest(const QByteArray& bytes, qsizetype at, qsizetype length)
{
    at = std::clamp<qsizetype>(at, 0, bytes.size());
    length = std::clamp<qsizetype>(length, 0, bytes.size() - at);
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    hash.addData(QByteArrayView(bytes).first(at));
    hash.addData(QByteArrayView(bytes).sliced(at + length));
    return hash.result().toHex();
}

bool WriteFileBytes(const QString& path, const QByteArray& data, QString* error, FileAccess access, QString* cleared,
                    WriteKnown* known)
{
    if (cleared) cleared->clear();
    if (known) known->inPlace = false;
    if (!FileMayBeWritten(path, error)) return false;
    const QFileInfo target = writeTarget(QFileInfo(path));
    const QString targetPath = target.absoluteFilePath();
    const QDir folder = target.absoluteDir();
    // The notes beside the file, read once: another copy of the program writing this file at this
    // moment, and the writes of it that were cut off.
    std::vector<CutWrite> cuts;
    for (CutWrite& cut : writesOf(targetPath))
        if (underWayElsewhere(cut)) {
            // That copy would put its copy in the file's place after this write, or find it gone:
            // neither is done without a word.
            setError(error, path,
                     QStringLiteral("%1 began saving it at %2 and may still be saving it; save again once that save "
                                    "has finished, or save under another name")
                         .arg(WriterOf(cut), shownTime(cut.begun)));
            return false;
        } else {
            cuts.push_back(std::move(cut));
        }
    const std::function<QByteArray(const QString&)> markOf = known ? known->markOf : nullptr;
    // The whole copies newer than the file that earlier cut-off writes left: this write's
    // success clears them away, which is said.
    std::vector<std::pair<CutWrite, QDateTime>> wholeAndNewer;
    for (const CutWrite& cut : cuts)
        if (WholeAndNewer(cut, markOf).value_or(false)) wholeAndNewer.emplace_back(cut, WrittenAt(cut));
    // The note first, so that a copy found beside the file later is known for this program's,
    // made by a write of this file. A name already taken, by anything, is not used.
    QString notePath;
    for (int tries = 0; notePath.isEmpty() || PathTaken(notePath) || PathTaken(copyNameOfNote(notePath)); ++tries) {
        if (tries == 100) {
            setError(error, path, QStringLiteral("no free name for its temporary copy"));
            return false;
        }
        notePath = folder.filePath(noteName(target.fileName(), sixLetters()));
    }
    const QString copyPath = copyNameOfNote(notePath);
    const WriteMark underWay(notePath);
    QFile note(notePath);
    if (!note.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        setError(error, path, openRefusal(targetPath, note));
        return false;
    }
    // The note tells all it will ever tell before the copy is begun: what the copy holds once it
    // is whole (its size and digest, which the caller may have taken already), and what the file
    // it is to replace holds, from what is known of it. A copy cut off part-way does not match it.
    const bool digested = known && known->digest.size() == kDigestLength;
    const QByteArray digest = digested ? known->digest : WriteDigest(data);
    QByteArray finished = QByteArray::number(data.size()) + '\t' + digest;
    if (digested && known->digestLength > 0)
        finished += '\t' + QByteArray::number(known->digestAt) + '\t' + QByteArray::number(known->digestLength);
    const ProgramRun self = ThisProgramRun();
    const QByteArray noteText = kNoteHeading + "\nfile\t" + target.fileName().toUtf8() + "\ncopy\t" +
                                QFileInfo(copyPath).fileName().toUtf8() + "\nbegun\t" +
                                QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() +
                                "\ncomputer\t" + OneLine(self.computer, false).toUtf8() + "\ncomputer-id\t" +
                                self.computerId + "\nboot\t" + self.bootId + "\nprocess\t" +
                                QByteArray::number(self.pid) + "\nprogram\t" + OneLine(self.program, false).toUtf8() +
                                "\nreplaces\t" + replacedRecord(target, known ? known->replacedMark : QByteArray()) +
                                "\nfinished\t" + finished + "\n";
    // Synced before the copy is made: after a power cut no copy stands without the note that
    // tells what it is (the note's sync takes its entry in the folder with it, as the copy's does).
    if (const std::optional<QString> refused = writeWhole(note, noteText)) {
        note.close();
        QFile::remove(notePath);
        setError(error, path, *refused);
        return false;
    }
    note.close();
    // Unbuffered, so that every byte reaches the system in the loop below and a refusal is seen
    // there with its reason.
    QFile file(copyPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const QString reason = openRefusal(targetPath, file);
        QFile::remove(notePath);
        setError(error, path, reason);
        return false;
    }
    // Whatever goes wrong from here, the copy and the note go and the old file stays as it was.
    auto fail = [&](const QString& reason) {
        file.close();
        QFile::remove(copyPath);
        QFile::remove(notePath);
        setError(error, path, reason);
        return false;
    };
    // Set on the new file before a byte is written: it replaces the old file whole, so no
    // moment exists in which others could read what it holds. A file replaced keeps who may
    // read it.
    if (access == FileAccess::OwnerOnly) {
        if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return fail(reasonOf(file));
    } else if (target.exists()) {
        file.setPermissions(target.permissions());
    }
    // The copy's bytes are on the disk before it takes the file's name: else a power cut could
    // leave the name on an empty file.
    if (const std::optional<QString> refused = writeWhole(file, data)) return fail(*refused);
    file.close();
    if (file.error() != QFileDevice::NoError) return fail(reasonOf(file));
    if (beforeCopyTakesItsName() && !beforeCopyTakesItsName()(copyPath, targetPath)) {
        setError(error, path, QStringLiteral("the write was stopped before its copy took the file's name"));
        return false;
    }
    // One step: up to here the old file is whole in its place, from here on the new one is.
    if (std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(targetPath).constData()) != 0)
        return fail(systemReason(errno));
    if (known) known->inPlace = true;
    // The new file's name is on the disk before the write is said done, and before the note that
    // tells of its copy goes: a note removed while the rename is lost would leave a copy nothing
    // names. The note's own removal need not be on the disk: a note whose copy is gone is cleared
    // away at the next look.
    std::optional<QString> refused = syncFolder(folder);
    if (folderSyncAfterRename())
        if (const int number = folderSyncAfterRename()(folder.absolutePath())) refused = systemReason(number);
    if (refused) {
        if (error)
            *error = QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm "
                                    "that it keeps it (%2): it may be lost if the computer stops or the disk is taken "
                                    "out before the system has written it. Save again, or save a copy on another "
                                    "disk.")
                         .arg(QDir::toNativeSeparators(path), *refused);
        return false;
    }
    QFile::remove(notePath);
    // A copy an earlier cut-off write of this file left is older than the file now in place.
    // (After a failure they stay: one of them may be the newest whole copy.)
    QStringList words;
    for (const CutWrite& cut : cuts) {
        QString inTrash, beside;
        DiscardCutWrite(cut, &inTrash, &beside);
        const auto newer = std::find_if(wholeAndNewer.begin(), wholeAndNewer.end(),
                                        [&](const auto& whole) { return whole.first.note == cut.note; });
        if (newer != wholeAndNewer.end())
            words << clearedWords(targetPath, cut, newer->second, inTrash, beside);
        else if (!beside.isEmpty())
            words << CutCopyKeptBesideWords(cut, beside);
    }
    if (cleared) *cleared = words.join(QStringLiteral("\n\n"));
    return true;
}

bool AppendTextFile(const QString& path, const QString& text, QString* error)
{
    QString whole;
    if (QFileInfo::exists(path)) {
        const std::optional<QString> old = ReadTextFile(path);
        if (!old) {
            setError(error, path, QStringLiteral("its present contents cannot be read"));
            return false;
        }
        whole = *old;
    }
    whole += text;
    return WriteTextFile(path, whole, error);
}

bool AppendToFileDurably(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile file(path);
    // Appending only: the file is never made here, so that its folder's entries need no sync.
    if (!QFileInfo(path).isFile()) {
        setError(error, path, systemReason(ENOENT));
        return false;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        setError(error, path, openRefusal(path, file));
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            setError(error, path, reasonOf(file));
            return false;
        }
        written += n;
    }
    if (!syncToDisk(file)) {
        setError(error, path, QStringLiteral("the disk did not confirm that it keeps it (%1)").arg(systemReason(errno)));
        return false;
    }
    return true;
}

std::vector<CutWrite> CutWritesOf(const QString& path)
{
    std::vector<CutWrite> found;
    for (CutWrite& cut : writesOf(path))
        if (!underWayElsewhere(cut)) found.push_back(std::move(cut));
    // When each began, by the program's own record to the millisecond; the copy's time for a note
    // without one.
    auto timeOf = [](const CutWrite& c) {
        if (c.begun.isValid()) return c.begun.toMSecsSinceEpoch();
        const QFileInfo copy(c.copy);
        return copy.isFile() ? copy.lastModified().toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const CutWrite& a, const CutWrite& b) { return timeOf(a) > timeOf(b); });
    return found;
}

std::vector<CutWrite> WritesUnderWayElsewhere(const QString& path)
{
    std::vector<CutWrite> found;
    for (CutWrite& cut : writesOf(path))
        if (underWayElsewhere(cut)) found.push_back(std::move(cut));
    return found;
}

QString WriterOf(const CutWrite& write)
{
    const ProgramRun run = runOf(write);
    if (OnThisComputer(run))
        return QStringLiteral("another copy of Tessivar on this computer (process %1)").arg(run.pid);
    return QStringLiteral("a copy of Tessivar on the computer \"%1\"").arg(ShownText(ComputerName(run)));
}

std::optional<bool> WholeAndNewer(const CutWrite& cut, const std::function<QByteArray(const QString&)>& markOf)
{
    const bool sized = cut.replacedSize >= 0;
    // A note of an earlier version names no writer and records nothing of the copy.
    if (cut.pid <= 0 && cut.replaces.isEmpty() && !sized) return std::nullopt;
    if (cut.replaces == kUnreadFile) return std::nullopt;
    const QFileInfo copy(cut.copy);
    if ((cut.replaces.isEmpty() && !sized) || cut.finishedDigest.isEmpty() || !copy.isFile() || copy.isSymLink() ||
        copy.size() != cut.finishedSize)
        return false;
    const std::optional<QByteArray> bytes = ReadFileBytes(cut.copy);
    if (!bytes || bytes->size() != cut.finishedSize) return false;
    const QByteArray digest = cut.finishedDigest.size() == kSha1Length
                                  ? QCryptographicHash::hash(*bytes, QCryptographicHash::Sha1).toHex()
                                  : WriteDigest(*bytes, cut.digestAt, cut.digestLength);
    if (digest != cut.finishedDigest) return false;
    // The file is still the one the write was replacing: nothing was written over it since.
    if (cut.replaces == kNoFile) return !PathTaken(cut.file);
    const QFileInfo file(cut.file);
    if (!file.isFile()) return false;
    if (!sized) return digestOfFile(cut.file, QCryptographicHash::Sha1) == cut.replaces;
    if (file.size() != cut.replacedSize) return false;
    // What it holds tells it wherever it went meanwhile (a stick in another computer keeps other
    // times): its bytes, or its mark where the caller can read one; else (a note of an earlier
    // version) its time.
    if (cut.replacedMark.startsWith(kBytesMark))
        return digestOfFile(cut.file) == cut.replacedMark.sliced(kBytesMark.size());
    if (!cut.replacedMark.isEmpty() && markOf) return markOf(cut.file) == cut.replacedMark;
    return msecsOfFile(file) == cut.replacedTime;
}

bool WholeCopyNotedFor(const QString& path)
{
    if (PathTaken(path)) return false;
    for (const CutWrite& cut : CutWritesOf(path))
        if (WholeAndNewer(cut).value_or(false)) return true;
    return false;
}

QDateTime WrittenAt(const CutWrite& cut)
{
    if (cut.begun.isValid()) return cut.begun.toLocalTime();
    return QFileInfo(cut.copy).lastModified();
}

bool SameNameInFolder(const QString& folder, const QString& a, const QString& b)
{
    if (a == b) return true;
    if (a.compare(b, Qt::CaseInsensitive) != 0) return false;
#ifdef Q_OS_UNIX
    const QDir dir(folder);
    const auto first = entryOf(dir.filePath(a));
    if (first && first == entryOf(dir.filePath(b))) return true;
#endif
    return foldsCase(folder);
}

QString PlaceKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    const QString at = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    const QFileInfo here(at);
    const QString folder = here.path();
    if (folder == at) return at;
    QString key = PlaceKey(folder);
    if (!key.endsWith(QLatin1Char('/'))) key += QLatin1Char('/');
    return key + (foldsCase(folder) ? here.fileName().toCaseFolded() : here.fileName());
}

bool SameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_UNIX
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
#else
    if (!QFileInfo::exists(a) || !QFileInfo::exists(b)) return false;
#endif
    return PlaceKey(a) == PlaceKey(b);
}

QStringList FilesWithCutWritesIn(const QString& folder)
{
    QStringList files;
    for (const CutWrite& cut : cutWritesIn(folder))
        if (!files.contains(cut.file) && !underWayElsewhere(cut)) files << cut.file;
    return files;
}

bool DiscardCutWrite(const CutWrite& cut, QString* inTrash, QString* beside)
{
    if (inTrash) inTrash->clear();
    if (beside) beside->clear();
    const QFileInfo copy(cut.copy);
    // The program's copies are plain files: a folder or a link under that name is someone else's.
    const bool ours = copy.isFile() && !copy.isSymLink();
    if (ours && !MoveToTrash(cut.copy, inTrash)) {
        // Where the trash cannot take it, nothing is removed: the copy stays, under a name that
        // shows what it is, and the caller says where.
        const QString kept = PlainNameBeside(cut.file, QStringLiteral("cut-off save"), WrittenAt(cut));
        if (std::rename(QFile::encodeName(cut.copy).constData(), QFile::encodeName(kept).constData()) != 0)
            return false;
        if (beside) *beside = kept;
    }
    return QFile::remove(cut.note) || !PathTaken(cut.note);
}

QString CutCopyKeptBesideWords(const CutWrite& cut, const QString& beside)
{
    return QStringLiteral("An earlier save of \"%1\", begun at %2, was cut off (the program or the computer stopped) "
                          "and left a copy that is not a whole save newer than the file: cut off part-way, or older "
                          "than the file's last save. It could not go to the trash: it is kept beside the file as "
                          "\"%3\".")
        .arg(shownPath(cut.file), shownTime(WrittenAt(cut)), shownPath(beside));
}

QString PlainNameBeside(const QString& path, const QString& words, const QDateTime& time)
{
    const QFileInfo info(path);
    const QString tail = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    return UnusedPath(info.absolutePath(),
                      base + QStringLiteral(" (") + words + QLatin1Char(' ') +
                          time.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")) + QLatin1Char(')'),
                      info.completeBaseName().isEmpty() ? QString() : tail);
}

void SetBeforeCopyTakesItsNameForTests(std::function<bool(const QString& copy, const QString& path)> hook)
{
    beforeCopyTakesItsName() = std::move(hook);
}

void SetFolderSyncAfterRenameForTests(std::function<int(const QString& folder)> hook)
{
    folderSyncAfterRename() = std::move(hook);
}


bool MoveToTrash(const QString& path, QString* where)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    const bool plainFile = info.isFile() && !info.isSymLink();
    const qint64 size = plainFile ? info.size() : -1;
    QString moved;
    if (homeOverride().isEmpty()) {
        if (!QFile::moveToTrash(path, &moved)) return false;
    } else {
        // A rename only: one that would have to copy (the trash on another disk) is refused, as a
        // copy on a full disk could be cut short.
        moved = UnusedFilePath(TrashFolder(), info.fileName());
        if (std::rename(QFile::encodeName(info.absoluteFilePath()).constData(), QFile::encodeName(moved).constData()) != 0)
            return false;
    }
    // Taken only once the trash holds it whole and it has left its place.
    const QFileInfo there(moved);
    if (moved.isEmpty() || PathTaken(info.absoluteFilePath()) || !PathTaken(moved) ||
        (plainFile && there.size() != size))
        return false;
    if (where) *where = there.absoluteFilePath();
    return true;
}
