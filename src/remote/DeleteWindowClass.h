#pragma once
// The listing and clean-up of the event's server data area: the window lists the files of
// "/DataArea/" + the server directory, the organiser selects some or all of them, and the
// window deletes those from the server for good. Nothing it shows is kept anywhere else.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

#include <vector>

// The columns of DeleteWindow.FileListBox, one server file per row.
namespace ServerFileCol {
enum : int { Name = 0, Size = 1, Date = 2, Time = 3 };
}

class DeleteWindowClass : public Window {
    Q_OBJECT
public:
    DeleteWindowClass();

    // --- Controls, in creation order -------------------------------------------------------
    ListBox FileListBox;  // ServerFileCol
    PushButton DownloadFiles;
    StaticText StaticText1;
    StaticText NumberOfFiles;
    PushButton SelectAll;
    PushButton DeleteSelected;
    StaticText StaticText2;
    StaticText StaticText3;
    StaticText SelectedFiles;
    StaticText DeletedFiles;

    // --- Handlers ------------------------------------------------------------------------------
    void FileListBox_Change();
    void DownloadFiles_Action();
    void SelectAll_Action();
    void DeleteSelected_Action();

    // --- What the status routing calls -----------------------------------------------------------
    // The listing has arrived: every line that is a file becomes a row (a last line without a
    // line end too), then the organiser is told and may select.
    void FillFileList(const QString& listing);
    // The listing has failed (the routing has told why): the list can be asked for again.
    void ListingFailed();
    // The deletion has succeeded: the rows that were sent for deletion go.
    void RemoveSelected();
    // The deletion has failed (the routing has told why) after the server deleted the last
    // `deleted` of the rows sent, which go; the window is ready for another try.
    void DeletionFailed(int deleted);

    // The rows sent for deletion, top to bottom (empty while no deletion runs).
    const std::vector<int>& queuedRows() const { return queued_; }

private:
    // Removes and counts the last `count` rows sent for deletion (the server deletes the
    // bottom one first) and makes the window ready again; the number removed.
    int removeDeleted(int count);

    std::vector<int> queued_;
};

DeleteWindowClass& DeleteWindow();
