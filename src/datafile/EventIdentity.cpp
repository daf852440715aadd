#include "datafile/EventIdentity.h"

#include "datafile/EventFile.h"
#include "formats/EventData.h"
#include "platform/core/Files.h"
#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QString kFileWord = QStringLiteral("Tessivar file");
const QString kBackupWord = QStringLiteral("Tessivar backup of");
const QString kNoSave = QStringLiteral("-");

QString newIdentity()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// An identity made from texts: the same texts give the same one.
QString identityFrom(QChar kind, const QStringList& texts)
{
    return QString(kind) + QString::fromLatin1(QCryptographicHash::hash(texts.join(QLatin1Char('\n')).toUtf8(),
                                                                         QCryptographicHash::Sha256)
                                                   .toHex()
                                                   .left(32));
}

QString keyOf(const QString& file, const QString& save)
{
    return file + QLatin1Char(' ') + save;
}

// A file without a mark is known by its bytes.
FileMark derivedMark(const QByteArray& bytes)
{
    FileMark mark;
    mark.derived = true;
    mark.file = QStringLiteral("h") +
                QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32));
    mark.save = mark.file;
    return mark;
}

bool isToken(const QString& text)
{
    if (text.isEmpty() || text.size() > 64) return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-'))
            return false;
    return true;
}

// The mark a header line holds; none when the line is not one (the empty line older programs
// write, or whatever else stands there).
std::optional<FileMark> parsedMark(const QString& line)
{
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() < 3 || parts.size() > 5) return std::nullopt;
    FileMark mark;
    if (parts[0] == kBackupWord)
        mark.backup = true;
    else if (parts[0] != kFileWord)
        return std::nullopt;
    if (!isToken(parts[1]) || !isToken(parts[2])) return std::nullopt;
    mark.file = parts[1];
    mark.save = parts[2] == kNoSave ? QString() : parts[2];
    if (parts.size() >= 4) mark.waiting = parts[3].split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() == 5) {
        // The place, in Base64: a path may hold any character.
        const auto place = QByteArray::fromBase64Encoding(parts[4].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!place) return std::nullopt;
        mark.place = QString::fromUtf8(*place);
    }
    return mark;
}

// The fourth line of a file's beginning when it begins with the header.
QString headerMarkIn(const QByteArray& head)
{
    const QStringList lines = SplitLines(DecodeText(head));
    if (lines.size() < 5 || !CiEquals(lines[0], QString::fromLatin1(kEventFileWarning))) return {};
    return lines[3];
}

} // namespace

QString HeaderMarkLine(const FileMark& mark)
{
    QStringList parts{mark.backup ? kBackupWord : kFileWord, mark.file, mark.save.isEmpty() ? kNoSave : mark.save};
    if (!mark.waiting.isEmpty() || !mark.place.isEmpty()) parts << mark.waiting.join(QLatin1Char(','));
    if (!mark.place.isEmpty()) parts << QString::fromLatin1(mark.place.toUtf8().toBase64());
    return parts.join(QLatin1Char('\t'));
}

QByteArray SavedEventBytes(const EventData& event, FileMark& mark, WriteKnown* known)
{
    const QString unsaved = HeaderMarkLine(mark);
    QByteArray bytes = WriteEventData(event, ProgramFileVersion(), unsaved);
    // The save's identity is what it holds, its file's identity among it: the same event saved
    // again to its file is the same file to the byte, and a copy that went on to hold other work
    // is told from it. It is taken of every byte but its own place in the mark, once: the writer's
    // note records the same digest, with that place left out, to know the copy whole by.
    const QByteArray own = unsaved.toUtf8();
    const qsizetype line = bytes.indexOf('\n' + own + '\n');
    // The save's place: the mark's third field.
    const qsizetype second = own.indexOf('\t', own.indexOf('\t') + 1);
    const qsizetype third = own.indexOf('\t', second + 1);
    const bool placed = line >= 0 && second >= 0;
    const qsizetype at = placed ? line + 1 + second + 1 : bytes.size();
    const qsizetype length = placed ? (third < 0 ? own.size() : third) - (second + 1) : 0;
    const QByteArray digest = WriteDigest(bytes, at, length);
    mark.save = QStringLiteral("s") + QString::fromLatin1(digest.left(32));
    const QByteArray save = placed ? mark.save.toLatin1() : QByteArray();
    if (placed) bytes.replace(at, length, save);
    if (known) {
        known->digest = digest;
        known->digestAt = at;
        known->digestLength = save.size();
    }
    return bytes;
}

FileMark MarkOf(const EventRead& read, const QByteArray& bytes)
{
    if (const std::optional<FileMark> mark = parsedMark(read.headerMark)) return *mark;
    return derivedMark(bytes);
}

FileMark MarkOnDisk(const QString& path)
{
    // The mark stands at the beginning: only a file without one is read whole.
    const FileRead head = ReadBoundedFile(path, kFileHeadBytes);
    if (head.status != FileRead::Status::Read && head.status != FileRead::Status::TooLarge) return {};
    if (const std::optional<FileMark> mark = parsedMark(headerMarkIn(head.bytes))) return *mark;
    if (head.ok()) return derivedMark(head.bytes);
    const FileRead whole = ReadBoundedFile(path, kMostEventFileBytes);
    return whole.ok() ? derivedMark(whole.bytes) : FileMark{};
}

FileMark PlacedMark(const FileMark& mark, const QString& path)
{
    if (mark.file.isEmpty() || mark.derived || mark.backup || mark.place.isEmpty()) return mark;
    // At its own place, however reached.
    if (SameFile(mark.place, path)) return mark;
    // Its place holds no file of its identity: the file was renamed or moved (or its place is
    // on a disk not here), and is still the file.
    if (!QFileInfo(mark.place).isFile() || MarkOnDisk(mark.place).file != mark.file) return mark;
    // A copy of the file that still lies at its place: a file of its own, known by where it lies
    // until the program writes it.
    FileMark copy = mark;
    copy.file = identityFrom(u'c', {mark.file, PlaceKey(path)});
    return copy;
}

bool IsBackupFileName(const QString& fileName)
{
    static const QRegularExpression name(
        QStringLiteral("^AutoBackup--Tessivar Data--.*--\\d{4}\\.\\d{2}\\.\\d{2}( \\(kept\\)( \\d+)?)?\\.tvd$"),
        QRegularExpression::CaseInsensitiveOption);
    return name.match(fileName).hasMatch();
}

bool SameEventHeld(const QByteArray& a, const QByteArray& b)
{
    // The mark is the header's fourth line; a file an older program wrote has none to pass over.
    const auto withoutMark = [](const QByteArray& bytes) -> std::pair<QByteArrayView, QByteArrayView> {
        const QByteArrayView all(bytes);
        if (!all.startsWith(QByteArrayView(kEventFileWarning))) return {all, {}};
        qsizetype at = 0;
        for (int line = 0; line < 3; ++line) {
            at = all.indexOf('\n', at);
            if (at < 0) return {all, {}};
            ++at;
        }
        const qsizetype end = all.indexOf('\n', at);
        if (end < 0) return {all, {}};
        return {all.first(at), all.sliced(end)};
    };
    const auto [aHead, aRest] = withoutMark(a);
    const auto [bHead, bRest] = withoutMark(b);
    return aHead == bHead && aRest == bRest;
}

EventIdentity::EventIdentity()
{
    clear();
}

void EventIdentity::clear()
{
    file_ = newIdentity();
    save_.clear();
    place_.clear();
    branch_ = false;
    openedBackup_.clear();
    own_ << keyOf(file_, save_);
}

void EventIdentity::opened(const FileMark& mark, const QString& path, bool byItself, const QString& applied)
{
    file_ = mark.file.isEmpty() ? newIdentity() : mark.file;
    save_ = mark.save;
    place_ = QFileInfo(path).absoluteFilePath();
    branch_ = byItself;
    // The event holds what that backup held: the backup is the organiser's work before him.
    openedBackup_ = applied.isEmpty() ? QString() : QFileInfo(applied).absoluteFilePath();
    if (byItself) {
        // The branch's own save, the same each time that backup is opened: its backups are newer
        // work of no file, and are told from another branch's.
        save_ = identityFrom(u'b', {mark.file, mark.save, PlaceKey(path)});
        openedBackup_ = place_;
    }
    own_ << keyOf(file_, save_);
}

FileMark EventIdentity::markForSave(const FileMark& onDisk, const QStringList& waiting, const QString& path) const
{
    FileMark mark;
    // Saved to a file before, and now to a file that is not that one (Save As, over another
    // event's file, over a copy or a backup), or a branch saved anywhere: the file written is a
    // file of its own from here on.
    const bool anotherFile = branch_ || (!save_.isEmpty() && (onDisk.backup || onDisk.file != file_));
    mark.file = anotherFile ? newIdentity() : file_;
    mark.waiting = waiting;
    mark.place = QFileInfo(path).absoluteFilePath();
    return mark;
}

void EventIdentity::saved(const FileMark& written)
{
    file_ = written.file;
    save_ = written.save;
    place_ = written.place;
    branch_ = false;
    own_ << keyOf(file_, save_);
}

bool EventIdentity::wrote(const FileMark& backup, const QString& backupPath) const
{
    if (!openedBackup_.isEmpty() && SameFile(openedBackup_, backupPath)) return true;
    // An older program's mark is made from the bytes: none of this run's events has it.
    return !backup.derived && own_.contains(keyOf(backup.file, backup.save));
}

FileMark EventIdentity::markForBackup(const QStringList& waiting) const
{
    FileMark mark;
    mark.backup = true;
    mark.file = file_;
    mark.save = save_;
    mark.waiting = waiting;
    mark.place = place_;
    return mark;
}

bool EventIdentity::continues(const FileMark& backup, const FileMark& file)
{
    if (backup.derived) return file.derived;
    return backup.backup && backup.sameSave(file);
}

QString EventIdentity::owner() const
{
    return QStringLiteral("event ") + file_;
}
