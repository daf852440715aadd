// The companion categories file: "Categories.txt" on the desktop tells the remote
// registration service an event's categories and registration options. The file's layout
// lives in formats/CompanionCategories; this handler runs the dialogs, gathers the event from
// the set-up store and the settings window, and writes the bytes the layout gives.

#include "setup/SetupWindow.h"

#include "formats/CategoryReference.h"
#include "formats/CompanionCategories.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "schedule/LinkTags.h"
#include "setup/CheckRRCodeDuplicatesWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/FileExistsWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString kFileName = QStringLiteral("Categories.txt");

void reportWriteFailure(const QString& error)
{
    MsgBox(QStringLiteral("The file, %1, could not be written on your desktop.").arg(kFileName) + kEol + kEol + error,
           MsgIcon::Stop);
}

} // namespace

void SetupWindow::SaveCategoriesAsText_Action()
{
    if (RefusedWhileRunning(SaveCategoriesAsText.caption())) return;
    if (CheckCategories2()) return;
    // The service sends each line back as a student's category: a line that is also another
    // category's whole name would come back as two categories.
    const CategoryLookup categories = categoryLookup();
    for (const CompanionCategory& line : CompanionEventToWrite().categories) {
        const QString text = QStringLiteral("%1-%2").arg(line.row).arg(line.name.trimmed());
        int asName = -1, asReference = -1;
        if (!categories.readsTwoWays(text, &asName, &asReference)) continue;
        MsgBox(QStringLiteral("The companion file's line \"%1\" would read as two categories, %2 and %3: the "
                              "remote registration service sends it back as it is written. Please rename one of "
                              "them on the Categories page.")
                   .arg(text, categories.at(asName).name.trimmed(), categories.at(asReference).name.trimmed()));
        return;
    }

    QPointer<CompanionFileWindow> settings = &CompanionFile();
    settings->showModal();
    // A window closed meanwhile (the event was cleared) counts as cancelled.
    if (!settings || settings->isClosed() || settings->Abort2.value()) return;

    const CompanionEvent event = CompanionEventToWrite();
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
        const bool duplicate = CheckRRCodeDuplicates().TestForDuplicateCode(OneLine(event.eventName, false),
                                                                                  OneLine(event.eventCode, false));
        CheckRRCodeDuplicates().close();
        if (duplicate) return;
    }

    Result<QByteArray> bytes;
    if (append) {
        const std::optional<QByteArray> old = QFileInfo(path).isFile() ? ReadFileBytes(path) : std::nullopt;
        if (!old) {
            reportWriteFailure(QStringLiteral("Could not read the file \"%1\".").arg(QDir::toNativeSeparators(path)));
            return;
        }
        bytes = AppendCompanionEvent(*old, event);
    } else {
        bytes = WriteCompanionFile(event);
    }
    QString error = bytes.error;
    WriteKnown known;
    if (bytes.ok()) WriteFileBytes(path, bytes.value, &error, FileAccess::Default, nullptr, &known);
    // A file that took its name though the disk did not confirm that it keeps it holds the
    // categories: created, after the disk's word.
    if (known.inPlace && !error.isEmpty()) {
        MsgBox(error, MsgIcon::Caution);
    } else if (!error.isEmpty()) {
        reportWriteFailure(error);
        return;
    }
    // The desktop named by its path as well: it is where the organiser looks for the file.
    MsgBox(QStringLiteral("The file, %1, has been created on your desktop.").arg(kFileName) + kEol + kEol +
           QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

CompanionEvent SetupWindow::CompanionEventToWrite()
{
    const CompanionFileWindow& settings = CompanionFile();
    CompanionEvent e;
    e.version = QStringLiteral("%1.%2").arg(TESSIVAR_VERSION_MAJOR).arg(TESSIVAR_VERSION_MINOR);
    e.serverDirectory = settings.ServeDir.text();
    e.emailAddress = settings.EmailAddress.text();
    e.eventName = Groups.cell(GroupsRow::EventName, GroupsCol::Name);
    for (int r = 0; r < Category.rowCount(); ++r) {
        if (!Category.cellCheck(r, CategoryCol::Active)) continue;
        if (LinkTagIs(Category.cellTag(r, CategoryLinkTag::Kind), kSecondaryKind)) continue;
        e.categories.append({r, Category.cell(r, CategoryCol::Name)});
    }
    // Always four director fields: a list that is short of rows gives empty, optional ones.
    const ListBox& directors = settings.DirectorInput;
    for (int k = 0; k < int(e.directorFields.size()); ++k)
        e.directorFields[size_t(k)] = {directors.cell(k, DirectorInputCol::Label), k < directors.rowCount() && directors.cellCheck(k, DirectorInputCol::Required)};
    const ListBox& students = settings.StudentInput;
    for (int k = 0; k < students.rowCount(); ++k) e.studentFields.append({students.cell(k, StudentInputCol::Label), students.cellCheck(k, StudentInputCol::Required)});
    e.allowEarly = settings.AllowEarly.value();
    e.allowLate = settings.AllowLate.value();
    e.eventCode = settings.EventCode.text();
    return e;
}
