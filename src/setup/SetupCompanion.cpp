// The companion categories file: "Categories.txt" on the desktop tells the remote
// registration service an event's categories and registration options. A new file holds a
// two-line header (program version, server directory) and one event block; further events
// are appended as blocks of their own. One value per line:
//
//   e-mail address | "+=+" event name | one "r-Name" line per active, non-secondary category |
//   "!Extras!" | four director fields (label, True/False) | number of student fields |
//   the student fields (label, True/False) | early allowed | late allowed | event code
//
// The duplicate check (CheckRRCodeDuplicates) reads names and codes back by that layout, so
// no value may break a line.

#include "setup/SetupWindow.h"

#include "platform/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "schedule/CardLinkWindow.h"
#include "setup/CheckRRCodeDuplicatesWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/FileExistsWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString kFileName = QStringLiteral("Categories.txt");

// A value as one line of the file: every line break inside it becomes a blank, so that no
// label, name or address can shift the lines the service and the duplicate check count on.
QString oneLine(const QString& value)
{
    return OneLine(value, false);
}

QString truthWord(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The line end an existing file uses, so that an appended block matches it; a new file gets
// the platform's.
QString lineEndOf(const QString& text)
{
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr < 0) return QStringLiteral("\n");
    if (lf == cr + 1) return QStringLiteral("\r\n");
    if (lf < 0 || cr < lf) return QStringLiteral("\r");
    return QStringLiteral("\n");
}

void reportWriteFailure(const QString& error)
{
    MsgBox(QStringLiteral("The file, CATEGORIES.TXT, could not be written on your desktop.") + kEol + kEol + error,
           MsgIcon::Stop);
}

} // namespace

void SetupWindow::SaveCategoriesAsText_Action()
{
    if (CheckCategories2()) return;

    QPointer<CompanionFileWindow> settings = &CompanionFile();
    settings->showModal();
    // A window closed meanwhile (the event was cleared) counts as cancelled.
    if (!settings || settings->isClosed() || settings->Abort2.value()) return;

    const QString eventName = oneLine(Groups.cell(0, 1));
    const QString eventCode = oneLine(settings->EventCode.text());
    const QString path = QDir(DesktopFolder()).filePath(kFileName);

    bool append = false;
    if (QFileInfo::exists(path)) {
        QPointer<FileExistsWindow> ask = &FileExists();
        ask->showModal();
        if (!ask || ask->isClosed()) return;
        if (ask->Rtn.value()) {
            ask->Rtn.setValue(false);
            return;
        }
        if (ask->visible()) ask->hide();
        if (ask->myAppend.value()) {
            append = true;
        } else if (!ask->Overwright.value()) {
            return;
        }
    }

    if (append) {
        CheckRRCodeDuplicates().hide();
        const bool duplicate = CheckRRCodeDuplicates().TestForDuplicateCode(eventName, eventCode);
        CheckRRCodeDuplicates().close();
        if (duplicate) return;
    }

    // The existing text, when appending: the block goes after it, and it decides the line end.
    QString existing;
    if (append) {
        const std::optional<QString> old = QFileInfo(path).isFile() ? ReadTextFile(path) : std::nullopt;
        if (!old) {
            reportWriteFailure(QStringLiteral("Could not read the file \"%1\".").arg(QDir::toNativeSeparators(path)));
            return;
        }
        existing = *old;
    }
    const QString eol = append ? lineEndOf(existing) : QStringLiteral("\n");

    QStringList lines;
    if (!append) {
        lines << QStringLiteral("%1.%2").arg(TESSIVAR_VERSION_MAJOR).arg(TESSIVAR_VERSION_MINOR);
        lines << oneLine(settings->ServeDir.text());
    }
    lines << oneLine(settings->EmailAddress.text());
    lines << QStringLiteral("+=+") + eventName;
    for (int r = 0; r < Category.rowCount(); ++r) {
        if (!Category.cellCheck(r, 3)) continue;
        if (LinkTagIs(Category.cellTag(r, 0), "Secondary")) continue;
        lines << QString::number(r) + QLatin1Char('-') + oneLine(Category.cell(r, 2));
    }
    lines << QStringLiteral("!Extras!");
    // Always four director fields: a list that is short of rows gives empty, optional ones.
    const ListBox& directors = settings->DirectorInput;
    for (int k = 0; k < 4; ++k) {
        lines << oneLine(directors.cell(k, 0));
        lines << truthWord(k < directors.rowCount() && directors.cellCheck(k, 1));
    }
    const ListBox& students = settings->StudentInput;
    lines << QString::number(students.rowCount());
    for (int k = 0; k < students.rowCount(); ++k) {
        lines << oneLine(students.cell(k, 1));
        lines << truthWord(students.cellCheck(k, 2));
    }
    lines << truthWord(settings->AllowEarly.value());
    lines << truthWord(settings->AllowLate.value());
    lines << eventCode;

    QString text = lines.join(eol) + eol;
    if (append) {
        // A last line without its line end would otherwise run into the new e-mail line.
        if (!existing.isEmpty() && !existing.endsWith(QLatin1Char('\n')) && !existing.endsWith(QLatin1Char('\r')))
            existing += eol;
        text = existing + text;
    }

    QString error;
    if (!WriteTextFile(path, text, &error)) {
        reportWriteFailure(error);
        return;
    }
    MsgBox(QStringLiteral("The file, CATEGORIES.TXT, has been created on your desktop."));
}
