#include "formats/CompanionCategories.h"

#include "platform/core/Text.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

const QString kMark = QString::fromLatin1(kCompanionEventMark);

QString truthWord(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The line end an existing file uses, so that an appended block matches it; a file without
// any line end gets LF.
QByteArray lineEndOf(const QByteArray& bytes)
{
    const qsizetype lf = bytes.indexOf('\n');
    const qsizetype cr = bytes.indexOf('\r');
    if (cr < 0) return QByteArrayLiteral("\n");
    if (lf == cr + 1) return QByteArrayLiteral("\r\n");
    if (lf < 0 || cr < lf) return QByteArrayLiteral("\r");
    return QByteArrayLiteral("\n");
}

// The values that stand on lines of their own, with what to call each in an error, in file
// order. The event name is not among them: its line begins with the mark on purpose.
QString refusedValue(const CompanionEvent& e)
{
    auto check = [](const QString& what, const QString& value) -> QString {
        if (!StartsCompanionEvent(OneLine(value, false))) return QString();
        return QStringLiteral("The %1 \"%2\" begins with \"%3\", which would start another event in the file.")
            .arg(what, value, kMark);
    };
    QString why = check(QStringLiteral("e-mail address"), e.emailAddress);
    for (const CompanionField& f : e.directorFields)
        if (why.isEmpty()) why = check(QStringLiteral("director field"), f.label);
    for (const CompanionField& f : e.studentFields)
        if (why.isEmpty()) why = check(QStringLiteral("student field"), f.label);
    if (why.isEmpty()) why = check(QStringLiteral("event code"), e.eventCode);
    return why;
}

QStringList blockLines(const CompanionEvent& e)
{
    QStringList lines;
    lines << OneLine(e.emailAddress, false);
    lines << kMark + OneLine(e.eventName, false);
    for (const CompanionCategory& c : e.categories)
        lines << QString::number(c.row) + QLatin1Char('-') + OneLine(c.name, false);
    lines << QStringLiteral("!Extras!");
    for (const CompanionField& f : e.directorFields) lines << OneLine(f.label, false) << truthWord(f.required);
    lines << QString::number(e.studentFields.size());
    for (const CompanionField& f : e.studentFields) lines << OneLine(f.label, false) << truthWord(f.required);
    lines << truthWord(e.allowEarly) << truthWord(e.allowLate);
    lines << OneLine(e.eventCode, false);
    return lines;
}

QByteArray joined(const QStringList& lines, const QByteArray& eol)
{
    QByteArray out;
    for (const QString& line : lines) out += line.toUtf8() + eol;
    return out;
}

} // namespace

bool StartsCompanionEvent(const QString& value)
{
    return value.startsWith(kMark);
}

Result<QByteArray> WriteCompanionFile(const CompanionEvent& event)
{
    if (const QString why = refusedValue(event); !why.isEmpty()) return Result<QByteArray>::failure(why);
    QStringList lines{OneLine(event.version, false), OneLine(event.serverDirectory, false)};
    lines += blockLines(event);
    return Result<QByteArray>::success(joined(lines, QByteArrayLiteral("\n")));
}

Result<QByteArray> AppendCompanionEvent(const QByteArray& existing, const CompanionEvent& event)
{
    if (const QString why = refusedValue(event); !why.isEmpty()) return Result<QByteArray>::failure(why);
    const QByteArray eol = lineEndOf(existing);
    QByteArray out = existing;
    // A last line without its line end would otherwise run into the new e-mail line.
    if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r')) out += eol;
    out += joined(blockLines(event), eol);
    return Result<QByteArray>::success(out);
}

CompanionEvents FindCompanionEvents(const QStringList& lines)
{
    CompanionEvents found;
    found.lines = lines;
    const qsizetype n = lines.size();
    // The header and one event's e-mail and name lines take four lines: a shorter file
    // (emptied or cut short outside the program) holds no event.
    if (n < 4) return found;
    // Line 3 is the first name line whatever its first three characters are.
    found.names << lines[3].mid(3);
    for (qsizetype k = 4; k < n; ++k) {
        if (!StartsCompanionEvent(lines[k])) continue;
        found.names << lines[k].mid(3);
        found.codes << lines[k - 2];
    }
    found.codes << lines[n - 1];
    return found;
}

Result<CompanionEvents> ReadCompanionEvents(const QByteArray& bytes)
{
    return Result<CompanionEvents>::success(FindCompanionEvents(SplitLines(DecodeText(bytes))));
}

Result<CompanionEvents> ReadCompanionEvents(QIODevice& device)
{
    if (!device.isOpen() || !device.isReadable())
        return Result<CompanionEvents>::failure(QStringLiteral("The companion file is not open for reading."));
    const QByteArray bytes = device.readAll();
    // Only a file device says whether a read failed half-way; others give what they hold.
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && file->error() != QFileDevice::NoError)
        return Result<CompanionEvents>::failure(QStringLiteral("The companion file could not be read: %1.")
                                                    .arg(file->errorString()));
    return ReadCompanionEvents(bytes);
}
