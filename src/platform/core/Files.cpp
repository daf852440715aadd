#include "platform/core/Files.h"

#include "platform/core/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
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
// QSaveFile's own text for it names the file a second time.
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

// The files being written by this program at this moment (their absolute paths), each with the
// number of writes of it under way: their copies are not leftovers. Writes run on several
// threads (a backup's worker beside the main thread).
QMutex writesMutex;
QHash<QString, int> writesUnderWay;

QString writeKey(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Marks a write of the path as under way for as long as it lives.
class WriteMark {
public:
    explicit WriteMark(const QString& path) : key_(writeKey(path))
    {
        const QMutexLocker lock(&writesMutex);
        ++writesUnderWay[key_];
    }
    ~WriteMark()
    {
        const QMutexLocker lock(&writesMutex);
        if (--writesUnderWay[key_] <= 0) writesUnderWay.remove(key_);
    }
    WriteMark(const WriteMark&) = delete;
    WriteMark& operator=(const WriteMark&) = delete;

private:
    QString key_;
};

// Moves the leftover copies of the path to the trash unless more writes of it than the caller's
// own (`own`, 0 or 1) are under way: another thread may be putting its copy in place.
void discardLeftovers(const QString& path, int own)
{
    {
        const QMutexLocker lock(&writesMutex);
        if (writesUnderWay.value(writeKey(path)) > own) return;
    }
    for (const QString& copy : LeftoverCopiesOf(path)) MoveToTrash(copy);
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

bool WriteTextFile(const QString& path, const QString& text, QString* error)
{
    return WriteFileBytes(path, text.toUtf8(), error);
}

bool WriteFileBytes(const QString& path, const QByteArray& data, QString* error, FileAccess access)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) {
        setError(error, path, missingFolderReason(info.absolutePath()));
        return false;
    }
    if (info.isDir()) {
        setError(error, path, QStringLiteral("a folder of that name is in the way"));
        return false;
    }
    // Unbuffered, so that every byte reaches the system in the loop below and a refusal is seen
    // there with its reason: a buffered write holds a small file until commit(), which does not
    // report a failure of that last write and renames the cut file over the old one.
    const WriteMark underWay(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(error, path, openRefusal(path, file));
        return false;
    }
    // Whatever goes wrong from here, the temporary file goes with the QSaveFile and the old
    // file stays as it was.
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        setError(error, path, reason);
        return false;
    };
    // Set on the new file before a byte is written: it replaces the old file whole, so no
    // moment exists in which others could read what it holds.
    if (access == FileAccess::OwnerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(reasonOf(file));
    // A disk that takes part of a write says why only when asked for the rest.
    for (qsizetype done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0) return fail(reasonOf(file));
        done += written;
    }
    // A disk that took the bytes into memory may still refuse them on the way to the disk
    // (network folders, quotas). commit() syncs too but ignores a failure and renames all the
    // same; its sync then finds little left to write (a few milliseconds a file).
    if (!syncToDisk(file)) return fail(systemReason(errno));
    if (!file.commit()) {
        setError(error, path, reasonOf(file));
        return false;
    }
    // A copy an earlier write left beside the file is older than the file now in place. (After
    // a failure they stay: one of them may be the newest whole copy there is.)
    discardLeftovers(path, 1);
    return true;
}

bool IsLeftoverCopyName(const QString& name, const QString& fileName)
{
    // The temporary copy's name: the file's name, "." and six letters A-Z or a-z.
    if (fileName.isEmpty() || name.size() != fileName.size() + 7 || !name.startsWith(fileName) ||
        name[fileName.size()] != u'.')
        return false;
    for (qsizetype i = fileName.size() + 1; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) return false;
    }
    return true;
}

QStringList LeftoverCopiesOf(const QString& path)
{
    const QFileInfo target(path);
    const QString fileName = target.fileName();
    const QDir folder = target.absoluteDir();
    QFileInfoList found;
    // Hidden too: the copy of a file whose name begins with a dot begins with one as well. The
    // names are sifted before any file is looked at: a desktop may hold many files.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!IsLeftoverCopyName(name, fileName)) continue;
        const QFileInfo f(folder.filePath(name));
        if (!f.isSymLink() && f.isFile()) found << f;
    }
    std::sort(found.begin(), found.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    QStringList paths;
    for (const QFileInfo& f : found) paths << f.absoluteFilePath();
    return paths;
}

bool WriteUnderWay(const QString& path)
{
    const QMutexLocker lock(&writesMutex);
    return writesUnderWay.value(writeKey(path)) > 0;
}

void DiscardLeftoverCopies(const QString& path)
{
    discardLeftovers(path, 0);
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

bool MoveToTrash(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (homeOverride().isEmpty())
        return QFile::moveToTrash(path);

    const QString target = UnusedFilePath(TrashFolder(), info.fileName());
    if (info.isDir() && !info.isSymLink())
        return QDir().rename(info.absoluteFilePath(), target);
    return QFile::rename(info.absoluteFilePath(), target);
}
