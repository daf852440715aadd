#include "formats/TabImportFile.h"

#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"

#include <algorithm>

QString TabTable::cell(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= rows.size())
        return QString();
    const QStringList& fields = rows.at(row);
    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
}

bool TabTable::isBlankRow(qsizetype row) const
{
    // Trailing empty fields are never stored, so a blank row holds no fields at all.
    return row >= 0 && row < rows.size() && rows.at(row).isEmpty();
}

QString UnquoteField(QStringView field)
{
    constexpr QChar quote = u'"';
    if (field.size() < 2 || field.front() != quote || field.back() != quote)
        return field.toString();
    QString bare = field.sliced(1, field.size() - 2).toString();
    bare.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return bare;
}

TabFileReading ReadTabText(const QString& text)
{
    TabFileReading result;
    TabTable& table = result.table;
    QStringList lines = SplitLines(text);
    if (lines.isEmpty())
        lines.append(QString());
    table.rows.reserve(lines.size());
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString& line = lines.at(k);
        // Counted before splitting, so a hostile line is refused before it costs anything.
        const qsizetype fieldCount = line.count(u'\t') + 1;
        if (fieldCount > kTabFileMaxFields) {
            result.table = TabTable();
            result.error = QStringLiteral("line %1 has %2 fields, more than %3")
                               .arg(k + 1)
                               .arg(fieldCount)
                               .arg(kTabFileMaxFields);
            return result;
        }
        table.columnCount = std::max(table.columnCount, fieldCount);
        QStringList fields;
        fields.reserve(fieldCount);
        for (qsizetype start = 0;;) {
            const qsizetype tab = line.indexOf(u'\t', start);
            const qsizetype end = tab < 0 ? line.size() : tab;
            fields.append(UnquoteField(QStringView(line).sliced(start, end - start).trimmed()).trimmed());
            if (tab < 0)
                break;
            start = tab + 1;
        }
        while (!fields.isEmpty() && fields.constLast().isEmpty())
            fields.removeLast();
        table.rows.append(std::move(fields));
    }
    return result;
}

TabFileReading ReadTabBytes(QByteArrayView bytes)
{
    return ReadTabText(DecodeText(bytes.toByteArray()));
}

TabFileReading ReadTabFile(const QString& path)
{
    const FileRead file = ReadBoundedFile(path, kTabFileMaxBytes);
    TabFileReading result;
    if (!file.ok()) {
        result.error = file.reason;
        return result;
    }
    // A file without a record is no import: said in the words the other imports use for an
    // empty file, before the wizard asks for its columns.
    if (file.bytes.isEmpty()) {
        result.error = QStringLiteral("it is empty (0 bytes)");
        return result;
    }
    result = ReadTabBytes(file.bytes);
    if (result.ok() && std::all_of(result.table.rows.cbegin(), result.table.rows.cend(),
                                   [](const QStringList& row) { return row.isEmpty(); })) {
        result.table = TabTable();
        result.error = QStringLiteral("it holds nothing but blank lines");
    }
    return result;
}

void DropBlankRows(TabTable& table)
{
    table.rows.removeIf([](const QStringList& row) { return row.isEmpty(); });
}
