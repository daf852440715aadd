#pragma once
// The no-show list: the registered students, of one category or of all, whose ID has no
// results row yet; those never given a judge room are only counted, apart. Shown, without waiting, by the Results window's "No Shows" button; closing
// it discards it. The list is a snapshot taken when a category is chosen.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

namespace MissingCol {
enum : int { ID = 0, FirstName = 1, LastName = 2, Category = 3, School = 4, Time = 5, Count = 6 };
}

class NoShowsWindow : public Window {
    Q_OBJECT
public:
    NoShowsWindow();

    StaticText StaticText1;
    PopupMenu CatList;
    ListBox Missing;
    StaticText MissingCount;
    PushButton PrintList;
    PushButton Close;

    void Event_Open() override;
    void CatList_Open();
    void CatList_Change();
    void Missing_Open();
    // The sort key of a row: Last Name sorts by the padded last name and the first name.
    QString Missing_SortKey(int row, int column) const;
    void PrintList_Action();
    void Close_Action();
    // Prints the list as it stands: 45 rows a page of Letter, portrait, under a dated header.
    void PrintListbox();

    // The rows a page of Letter, portrait holds; a page taller or shorter holds a row more or
    // fewer for each line of height it has more or less.
    static constexpr int kRowsPerPage = 45;
    static int rowsPerPage(double pageHeight, int lineHeight);

private:
    // After the count: the students of the choice left out as never given a judge room; empty
    // when there are none.
    QString unscheduledNote() const;
    int unscheduled_ = 0;
};

NoShowsWindow& NoShows();
