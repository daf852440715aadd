/*
 * Drives a listing and a deletion on the server, each started by a button and finished by a later
 * call from the status routing. The listing fills the rows and only then are the selection buttons
 * enabled. A deletion notes the row numbers in queued_ and sends the names; success and failure
 * both end in removeDeleted, which takes the deleted rows away and makes the buttons ready again.
 * Since queued_ holds positions in FileListBox, it is valid only while the existing rows keep
 * their places.
 */
#include "remote/DeleteWindowClass.h"

#include "ftp/FTPListing.h"
#include "ftp/FTPSession.h"
#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "remote/Dld.h"
#include "setup/CompanionFileWindow.h"

#include <algorithm>

namespace {

// Shared by the constructor and removeDeleted, so that the button gets the same caption back after
// a deletion.
const QString kDeleteCaption = QStringLiteral("Permanently Delete Selected Files");

} // namespace

DeleteWindowClass::DeleteWindowClass()
    : Window(QStringLiteral("DeleteWindow"), QStringLiteral("Delete Selected Remote Registration Files from Server"),
             508, 405),
      FileListBox(this, QStringLiteral("FileListBox")),
      DownloadFiles(this, QStringLiteral("DownloadFiles"), 218, 301, 270, 20,
                    QStringLiteral("Download File List from Server")),
      StaticText1(this, QStringLiteral("StaticText1"), 24, 301, 109, 20, QStringLiteral("Server Files:")),
      NumberOfFiles(this, QStringLiteral("NumberOfFiles"), 137, 301, 31, 20, QStringLiteral("0")),
      SelectAll(this, QStringLiteral("SelectAll"), 218, 333, 270, 20, QStringLiteral("Select All")),
      DeleteSelected(this, QStringLiteral("DeleteSelected"), 218, 365, 270, 20, kDeleteCaption),
      StaticText2(this, QStringLiteral("StaticText2"), 24, 325, 109, 20, QStringLiteral("Selected Files:")),
      StaticText3(this, QStringLiteral("StaticText3"), 24, 350, 109, 20, QStringLiteral("Deleted Files:")),
      SelectedFiles(this, QStringLiteral("SelectedFiles"), 137, 325, 31, 20, QStringLiteral("0")),
      DeletedFiles(this, QStringLiteral("DeletedFiles"), 137, 350, 31, 20, QStringLiteral("0"))
{
    visibleAtCreation = true;
    setFrameOffers(false, false);
    FileListBox.setBounds(20, 14, 468, 271);
    FileListBox.setColumnCount(4);
    FileListBox.setHasHeading(true);
    FileListBox.setHeadings({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date"),
                             QStringLiteral("Time")});
    FileListBox.setColumnWidths(QStringLiteral("50%"));
    FileListBox.setMultiSelect(true);
    for (StaticText* label : {&StaticText1, &StaticText2, &StaticText3})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // There is nothing to select or delete yet; FillFileList enables both buttons once a listing
    // is complete.
    SelectAll.setEnabled(false);
    DeleteSelected.setEnabled(false);
    FileListBox.Change = [this] { FileListBox_Change(); };
    DownloadFiles.Action = [this] { DownloadFiles_Action(); };
    SelectAll.Action = [this] { SelectAll_Action(); };
    DeleteSelected.Action = [this] { DeleteSelected_Action(); };
}

void DeleteWindowClass::FileListBox_Change()
{
    // removeDeleted calls this handler directly as well, so the count is brought up to date after
    // rows are removed.
    SelectedFiles.setText(QString::number(FileListBox.selCount()));
}

void DeleteWindowClass::DownloadFiles_Action()
{
    const QString problem = dld::ServerDirectoryProblem(CompanionFile().ServeDir.text(), false);
    if (!problem.isEmpty()) {
        MsgBox(problem);
        return;
    }
    // Prevents a second listing while this one runs; ListingFailed enables the button again.
    DownloadFiles.setEnabled(false);
    dld::GetDirectoryListing(*this);
}

void DeleteWindowClass::FillFileList(const QString& listing)
{
    // Every line counts, the last one too when no line end follows it: a server that leaves
    // it off would otherwise hide a file from the organiser. The download cuts its listings
    // the same way, so both see the same files.
    const QStringList lines = ListingLines(listing);
    std::vector<ListModel::Row> rows;
    rows.reserve(size_t(lines.size()));
    for (const QString& line : lines) {
        const FTPParsedDirListLineClass parsed = FTPSessionClass::ParseDirListLine(line);
        // Folders and lines that do not describe a file are passed over, so a listing of 12 lines
        // with 2 folders adds 10 rows.
        if (!parsed.IsFile) continue;
        ListModel::Row row(4);
        row[ServerFileCol::Name].text = parsed.Name;
        row[ServerFileCol::Size].text = QString::number(parsed.Size);
        row[ServerFileCol::Date].text = parsed.ModDate;
        row[ServerFileCol::Time].text = parsed.ModTime;
        rows.push_back(std::move(row));
    }
    // One batch: the list and the count change once, however long the listing.
    if (FileListBox.rowCount() == 0) {
        FileListBox.replaceRows(std::move(rows));
    } else {
        // Rows already in the list are kept and the new ones are added to them.
        for (const ListModel::Row& row : rows)
            FileListBox.addRow({row[0].text, row[1].text, row[2].text, row[3].text});
    }
    NumberOfFiles.setText(QString::number(FileListBox.rowCount()));
    QPointer<DeleteWindowClass> guard(this);
    // The box waits until the status callback has returned. Later checks the window only before
    // the box opens, and the window may be destroyed while the box is up, hence the second check
    // before the buttons are touched.
    dld::Later(this, [guard] {
        MsgBox(QStringLiteral("The server's file listing is complete."));
        if (!guard) return;
        guard->SelectAll.setEnabled(true);
        guard->DeleteSelected.setEnabled(true);
    });
}

void DeleteWindowClass::ListingFailed()
{
    DownloadFiles.setEnabled(true);
}

void DeleteWindowClass::SelectAll_Action()
{
    const int n = FileListBox.rowCount();
    // The caption is the only record of which way the button works next, so its text must match
    // the string compared here. removeDeleted puts it back to "Select All".
    const bool select = CiEquals(SelectAll.caption(), QStringLiteral("Select All"));
    SelectAll.setCaption(select ? QStringLiteral("Unselect All") : QStringLiteral("Select All"));
    for (int r = 0; r < n; ++r) FileListBox.setSelected(r, select);
}

void DeleteWindowClass::DeleteSelected_Action()
{
    // Checked again because the setup field can have been edited since the listing was fetched.
    const QString problem = dld::ServerDirectoryProblem(CompanionFile().ServeDir.text(), true);
    if (!problem.isEmpty()) {
        MsgBox(problem);
        return;
    }
    // Both lists are filled in one pass from top to bottom, so equal positions mean the same file.
    // removeDeleted relies on the ascending order to tell which files went first.
    std::vector<int> rows;
    QStringList names;
    for (int r = 0; r < FileListBox.rowCount(); ++r) {
        if (!FileListBox.selected(r)) continue;
        rows.push_back(r);
        names << FileListBox.cell(r, ServerFileCol::Name);
    }
    if (rows.empty()) {
        MsgBox(QStringLiteral("No files have been selected."));
        return;
    }
    DeleteSelected.setCaption(QStringLiteral("Deleting Files. Please stand by."));
    // Both buttons stay off until removeDeleted runs, so a second deletion cannot overwrite
    // queued_ in the meantime.
    DeleteSelected.setEnabled(false);
    SelectAll.setEnabled(false);
    // What is removed and counted at the end is what is sent now, whatever the organiser
    // selects while the deletion runs.
    queued_ = rows;
    // Started last, because the methods that handle the result need queued_ and undo the button
    // changes made above.
    dld::DeleteSelectedFiles(*this, names);
}

void DeleteWindowClass::RemoveSelected()
{
    // The rows go before the box opens, so the list is already up to date behind it. The number
    // comes from the rows sent, not from the present selection.
    const int k = removeDeleted(int(queued_.size()));
    MsgBox(QStringLiteral("The ") + QString::number(k) +
           (k == 1 ? QStringLiteral(" selected file has been permanently deleted from the server.")
                   : QStringLiteral(" selected files have been permanently deleted from the server.")));
}

void DeleteWindowClass::DeletionFailed(int deleted)
{
    removeDeleted(deleted);
}

int DeleteWindowClass::removeDeleted(int count)
{
    // The clamp keeps the subtraction below from wrapping round. With queued_ holding 2, 5 and 9
    // and a count of 2, the loop starts at position 1 and marks rows 5 and 9; row 2 stays.
    const int k = std::clamp(count, 0, int(queued_.size()));
    // One mark per row lets the list remove them together; removing them singly would shift the
    // numbers still to be used.
    std::vector<char> drop(size_t(FileListBox.rowCount()), 0);
    for (size_t i = queued_.size() - size_t(k); i < queued_.size(); ++i) {
        const int r = queued_[i];
        // A row number the list no longer has is skipped, though it still counts in k.
        if (r >= 0 && r < int(drop.size())) drop[size_t(r)] = 1;
    }
    queued_.clear();
    // The label's text itself holds the running total over several deletions: "3" and a k of 2
    // give "5".
    DeletedFiles.setText(QString::number(IntVal(DeletedFiles.text()) + k));
    FileListBox.removeRows(drop);
    NumberOfFiles.setText(QString::number(FileListBox.rowCount()));
    FileListBox_Change();
    DeleteSelected.setCaption(kDeleteCaption);
    DeleteSelected.setEnabled(true);
    SelectAll.setEnabled(true);
    // Reset even if rows are still selected after a failed deletion, so the next click selects
    // everything.
    SelectAll.setCaption(QStringLiteral("Select All"));
    return k;
}

DeleteWindowClass& DeleteWindow() { return windowInstance<DeleteWindowClass>(); }
