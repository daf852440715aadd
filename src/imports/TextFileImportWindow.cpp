/*
 * Takes a tab delimited file through a wizard whose current step is the number shown in c.
 * Next2_Action runs the check of the step being left and then does the work of the move: reading
 * the file, matching columns, settling the heading, matching categories, asking for early/late
 * codes and importing. The four lists hold the state between steps, and their cell tags carry what
 * the organiser does not see, such as a field's target column. fields(), table() and
 * categoryMatches() copy the lists into plain values for the functions that check and convert
 * them.
 */
#include "imports/TextFileImportWindow.h"

#include "app/App.h"
#include "imports/EarlyLateRequestsWindow.h"
#include "imports/Completion.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kGreen(0x00, 0xFF, 0x00);
const QColor kLightBlue(0xE2, 0xE2, 0xFF);
const QColor kMagenta(0xFF, 0x00, 0xFF);

const QString kError = QStringLiteral("Error");
// These two tags mark a row of list #2 as a director or a student field. They decide its colour,
// and fields() reads the kind of the field from them.
const QString kDirectorField = QStringLiteral("D");
const QString kStudentField = QStringLiteral("S");

QString tagOf(const ListModel& list, int r, int c) { return ListModel::tagText(list.cellTag(r, c)); }

// Returning true lets a paint handler write "condition && fill(...)": the cell is filled only when
// the condition holds, and the result tells whether it was painted.
bool fill(QPainter& g, const QRect& cell, const QColor& colour)
{
    g.fillRect(cell, colour);
    return true;
}

} // namespace

// One text for each step, in step order: the text of step n is at index n - 1. A step added or
// removed needs its text moved here too.
const QStringList TextFileImportWindow::kInstructionTexts = {
    QStringLiteral("This module allows you to import student data via a tab delimited text file. This allows you to "
                   "gather your data via Excel, Access, AppleWorks and most other spreadsheets and data bases, then "
                   "create a text file that Tessivar can configure to its needs. If you have setup your audition and "
                   "you have your text file ready, click NEXT."),
    QStringLiteral("Yellow is director information; green is student information. In list box #2, place the number "
                   "of its matching column from list box #1. For example, if column 3 in list box #1 is Student "
                   "First Name, then put a 3 next to Green First Name in list box #2. Use the tab key to move quickly "
                   "through the list. When you're done, click NEXT."),
    QStringLiteral("Is the first line (red) of list box #1 a heading or data?"),
    QStringLiteral("Your categories are in list box #3. Tessivar's are in list box #4. Match the category numbers (blue "
                   "column) in list box #3 to those in list box #4 (magenta column)."),
    QStringLiteral("Are you ready to import your data into Tessivar? Click NEXT. Otherwise, close this screen."),
    QStringLiteral("Tessivar's students and director screens have been updated. Check them carefully to make sure the "
                   "data looks correct. You may now close this screen."),
};

// Step 1 needs no call to UpdateInstructions, because the first text and the "1" in c are set
// here. Next2_Action works from the text of c, so the label is the wizard's state and not just a
// display.
TextFileImportWindow::TextFileImportWindow()
    : Window(QStringLiteral("TextFileImport"), QStringLiteral("Text File Import"), 958, 517, Kind::Dialog),
      StaticText1(this, QStringLiteral("StaticText1"), 21, 12, 309, 20, QStringLiteral("#1 - Your Text File Data")),
      TextFileData(this, QStringLiteral("TextFileData")),
      StaticText8(this, QStringLiteral("StaticText8"), 369, 12, 172, 20, QStringLiteral("# 2 - Match Categories")),
      MatchCategories(this, QStringLiteral("MatchCategories")),
      StaticText2(this, QStringLiteral("StaticText2"), 567, 12, 172, 20, QStringLiteral("#3 - Text File Categories")),
      TextFileCategories(this, QStringLiteral("TextFileCategories")),
      StaticText3(this, QStringLiteral("StaticText3"), 766, 12, 172, 20, QStringLiteral("#4 - Tessivar Categories")),
      TessivarCategories(this, QStringLiteral("TessivarCategories")),
      Instructions(this, QStringLiteral("Instructions"), 369, 364, 569, 101, kInstructionTexts.first(), true),
      HeadingType(this, QStringLiteral("HeadingType"), 527, 397, 133, 100, QStringLiteral("Heading or Data")),
      Data2(this, QStringLiteral("Data2"), 548, 427, 94, 20, QStringLiteral("Data")),
      Heading2(this, QStringLiteral("Heading2"), 548, 459, 94, 20, QStringLiteral("Heading")),
      StaticText7(this, QStringLiteral("StaticText7"), 369, 477, 39, 20, QStringLiteral("Step:")),
      c(this, QStringLiteral("c"), 413, 477, 27, 20, QStringLiteral("1")),
      Abort(this, QStringLiteral("Abort"), 766, 477, 80, 20, QStringLiteral("Close")),
      Next2(this, QStringLiteral("Next2"), 858, 477, 80, 20, QStringLiteral("Next"))
{
    for (StaticText* t : {&StaticText1, &StaticText8, &StaticText2, &StaticText3}) t->setAlignment(Qt::AlignCenter);
    StaticText3.setToolTip(QStringLiteral("Tessivar Categories"));
    StaticText7.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Instructions.setTextSize(16);

    TextFileData.setBounds(20, 43, 310, 454);
    TextFileData.setColumnCount(1);
    TextFileData.setHeadings({QString()});
    MatchCategories.setBounds(369, 43, 172, 309);
    MatchCategories.setColumnCount(2);
    MatchCategories.setColumnWidths(QStringLiteral(",20%"));
    TextFileCategories.setBounds(567, 43, 172, 309);
    TextFileCategories.setColumnCount(2);
    TextFileCategories.setColumnWidths(QStringLiteral("20%"));
    TessivarCategories.setBounds(766, 43, 172, 309);
    TessivarCategories.setColumnCount(2);
    TessivarCategories.setColumnWidths(QStringLiteral("20%"));

    // The Heading/Data choice shows at step 3 only.
    for (QWidget* w : std::initializer_list<QWidget*>{&HeadingType, &Data2, &Heading2}) w->setVisible(false);
    // The two buttons lie within the bounds of the HeadingType group box and are raised to stay in
    // front of it.
    Data2.raise();
    Heading2.raise();

    TextFileData.CellBackgroundPaint = [this](QPainter& g, int r, int col, const QRect& cell) {
        return TextFileData_CellBackgroundPaint(g, r, col, cell);
    };
    MatchCategories.CellBackgroundPaint = [this](QPainter& g, int r, int col, const QRect& cell) {
        return MatchCategories_CellBackgroundPaint(g, r, col, cell);
    };
    TextFileCategories.CellBackgroundPaint = [this](QPainter& g, int r, int col, const QRect& cell) {
        return TextFileCategories_CellBackgroundPaint(g, r, col, cell);
    };
    TessivarCategories.CellBackgroundPaint = [this](QPainter& g, int r, int col, const QRect& cell) {
        return TessivarCategories_CellBackgroundPaint(g, r, col, cell);
    };
    MatchCategories.CellKeyDown = [this](int r, int col, int key) { return tabMovesDown(MatchCategories, r, col, key); };
    TextFileCategories.CellKeyDown = [this](int r, int col, int key) {
        return tabMovesDown(TextFileCategories, r, col, key);
    };
    // The number columns can be typed in until their step is left.
    MatchCategories.Open = [this] { MatchCategories.setColumnType(1, ColumnType::Editable); };
    TextFileCategories.Open = [this] { TextFileCategories.setColumnType(0, ColumnType::Editable); };
    // Fired by hand after the Open handlers are assigned, because those handlers make the number
    // columns editable.
    MatchCategories.fireOpen();
    TextFileCategories.fireOpen();

    Next2.Action = [this] { Next2_Action(); };
    Abort.Action = [this] { Abort_Action(); };
}

TextFileImportWindow& TextFileImport() { return windowInstance<TextFileImportWindow>(); }

// Moves the cell editor down its column on Tab and from the last row back to the first: in a list
// of 5 rows, Tab in row 4 opens row 0. True means that the key was used here; any other key, or an
// empty list, gives false.
bool TextFileImportWindow::tabMovesDown(ListBox& list, int row, int column, int key)
{
    if (key != Key::Tab || list.rowCount() == 0) return false;
    list.editCell(row + 1 < list.rowCount() ? row + 1 : 0, column);
    return true;
}

// --- The lists as the core takes them --------------------------------------------------------

QList<ImportField> TextFileImportWindow::fields() const
{
    // Field k is row k of list #2, and the FieldRow positions used elsewhere count on that order,
    // so the rows must not be sorted or removed. The tag of column 1 is the field's column in the
    // director list or the roster; the cell itself is the number the organiser typed, still as
    // text.
    QList<ImportField> out;
    out.reserve(MatchCategories.rowCount());
    for (int r = 0; r < MatchCategories.rowCount(); ++r)
        out.append({MatchCategories.cell(r, 0), CiEquals(tagOf(MatchCategories, r, 0), kDirectorField),
                    MatchCategories.cellTag(r, 1).toInt(), MatchCategories.cell(r, 1)});
    return out;
}

TabTable TextFileImportWindow::table() const
{
    // The result is a copy, so callers can sort it without moving a line of list #1. Row r of the
    // copy is row r of the list, which lets the checks mark list rows by the numbers they get
    // back.
    TabTable t;
    t.columnCount = std::max(1, TextFileData.columnCount());
    t.rows.reserve(TextFileData.rowCount());
    for (int r = 0; r < TextFileData.rowCount(); ++r) {
        // Empty cells are dropped from the end only. A line read as "Ann", "", "5", "", "" becomes
        // three cells, and the empty one in the middle stays so that "5" keeps its column.
        QStringList cells;
        cells.reserve(TextFileData.columnCount());
        for (int col = 0; col < TextFileData.columnCount(); ++col) cells << TextFileData.cell(r, col);
        // The table keeps no empty fields at the end of a line (a blank line holds none).
        while (!cells.isEmpty() && cells.constLast().isEmpty()) cells.removeLast();
        t.rows.append(std::move(cells));
    }
    return t;
}

void TextFileImportWindow::setTable(const TabTable& t)
{
    TextFileData.deleteAllRows();
    // The list is widened when the table needs it but never narrowed, and this comes before the
    // rows go in so that their last cells have a column.
    if (TextFileData.columnCount() < t.columnCount) TextFileData.setColumnCount(int(t.columnCount));
    TextFileData.addRows(t.rows);
}

QList<CategoryMatch> TextFileImportWindow::categoryMatches() const
{
    QList<CategoryMatch> out;
    // The pair is the reverse of the list's columns: the file's value from column 1 comes first,
    // then the number typed in column 0.
    for (int r = 0; r < TextFileCategories.rowCount(); ++r)
        out.append({TextFileCategories.cell(r, 1), TextFileCategories.cell(r, 0)});
    return out;
}

// --- Steps -----------------------------------------------------------------------------------

void TextFileImportWindow::AdvanceC() { c.setText(QString::number(IntVal(c.text()) + 1)); }

void TextFileImportWindow::UpdateInstructions()
{
    const int s = IntVal(c.text());
    // Step 2 shows the text at index 1. A step outside the range leaves the present text in place.
    if (s >= 2 && s <= kInstructionTexts.size()) Instructions.setText(kInstructionTexts.at(s - 1));
}

void TextFileImportWindow::Next2_Action()
{
    // s keeps the step being left, although AdvanceC changes c during the same press. A check that
    // returns early leaves c alone, so the organiser stays at the step.
    const QString s = c.text();
    // The check of the step being left.
    if (s == QLatin1String("2") && Check1()) return;
    if (s == QLatin1String("3")) {
        // The numbers of list #2 can still be changed at this step: none may name a column
        // the file does not have.
        if (!fieldNumbersInRange()) return;
        // The data is looked through again because a number changed at step 3 may point to a
        // column with gaps.
        if (CheckData()) {
            // With Next disabled the wizard cannot go on. List #2 is redrawn because its field
            // colours depend on that button being enabled.
            Next2.setEnabled(false);
            MatchCategories.redraw();
            return;
        }
        // Must stay the last check of this step, because it removes the heading row. If a later
        // check refused the press, the next press would remove a line of data as well.
        if (check2()) return;
    }
    if (s == QLatin1String("4") && Check3()) return;

    // The move to the next step.
    if (s == QLatin1String("1")) {
        QString why;
        QStringList notes;
        // A cancelled file dialog leaves why empty, so only the general sentence is shown; an
        // unreadable file puts its own reason in front.
        if (!ImportFile(&why, &notes)) {
            MsgBox((why.isEmpty() ? QString() : why + kEol + kEol) +
                   QStringLiteral("Sorry, your import was unsuccessful. Start again."));
            close();
            return;
        }
        // Blank lines go first, so that the columns are sized and the fields matched against the
        // records that remain.
        RemoveBlankText();
        App().columnize(TextFileData);
        // Told over list #1 as it stays: the lines named are found there without blank rows,
        // in columns wide enough to read.
        for (const QString& note : std::as_const(notes)) MsgBox(note);
        AdvanceC();
        UpdateInstructions();
        Load2ForMatching();
    } else if (s == QLatin1String("2")) {
        AdvanceC();
        UpdateInstructions();
        for (QWidget* w : std::initializer_list<QWidget*>{&HeadingType, &Data2, &Heading2}) w->setVisible(true);
        ColorFirstLine();
    } else if (s == QLatin1String("3")) {
        // The number column closes here because the later steps read fields() again without
        // checking it; a number changed after this would go into the import untested.
        MatchCategories.setColumnType(1, ColumnType::Default);
        AdvanceC();
        UpdateInstructions();
        for (QWidget* w : std::initializer_list<QWidget*>{&HeadingType, &Data2, &Heading2}) w->setVisible(false);
        // The red first line belongs to step 3 with the heading choice in sight. Both have just
        // changed, so list #1 is painted again.
        TextFileData.redraw();
        // By now check2 has removed a heading row, so its text is not offered as a category.
        PutCategoriesInTextFileCategories();
        PutTessivarCategoryIn4();
    } else if (s == QLatin1String("4")) {
        TextFileCategories.setColumnType(0, ColumnType::Default);
        // The early/late codes are asked for one step before the import, so the organiser can fill
        // them in before pressing Next at step 5.
        HandleEarlyLate();
        AdvanceC();
        UpdateInstructions();
    } else if (s == QLatin1String("5")) {
        TextFileCategories.setColumnType(0, ColumnType::Default);
        // The step moves on before the import, so it reads 6 even when nothing was imported. The
        // text of step 6 says that the screens were updated and is therefore set only on success.
        AdvanceC();
        QStringList ungraded;
        if (ImportData(&ungraded)) {
            UpdateInstructions();
            Judge().RunBackupThread();
            // Once, at the end: the import goes on without a grade, but grade seating would
            // take these students for grade 0 unless the organiser corrects them.
            if (!ungraded.isEmpty()) MsgBox(UngradedStudentsMessage(ungraded));
        } else {
            Instructions.setText(QStringLiteral("Nothing was imported. You may now close this screen."));
        }
        // ImportData has disabled Next, and list #2 loses its field colours with it.
        MatchCategories.redraw();
    }
}

void TextFileImportWindow::Abort_Action()
{
    // existingWindow is used so that an early/late dialog is not created merely to be closed.
    if (EarlyLateRequestsWindow* d = existingWindow<EarlyLateRequestsWindow>()) d->close();
    close();
}

bool TextFileImportWindow::ImportFile(QString* why, QStringList* notes)
{
    const QString path = Dialogs().openFileIn(DesktopFolder(), QStringLiteral("Open Tab Delimited Text File"), QString());
    // A cancelled dialog returns false with why untouched, which is how the caller tells it from a
    // file that could not be read.
    if (path.isEmpty()) return false;
    const TabFileReading reading = ReadTabFile(path);
    // An unreadable file, one over the size limit, or one far wider than any export, is no
    // import: the organiser is told which file and why.
    if (!reading.ok()) {
        if (why)
            *why = QStringLiteral("The file \"%1\" cannot be imported: %2.")
                       .arg(ShownText(QFileInfo(path).fileName()), reading.error);
        return false;
    }
    // The columns are set before the rows are added, so that the widest line has room for all its
    // cells.
    TextFileData.setColumnCount(int(reading.table.columnCount));
    TextFileData.addRows(reading.table.rows);
    for (int col = 0; col < TextFileData.columnCount(); ++col) TextFileData.setColumnSortDirection(col, 0);
    // A quote that held lines together is named before anything is imported: a stray one
    // would have made several students one row.
    if (notes && !reading.spanned.isEmpty()) *notes << SpannedRecordsMessage(reading.table, reading.spanned);
    // So is a quote read as it stands on its line that could have held lines together: a stray
    // one is harmless, a spreadsheet's cell read apart leaves its record's columns out of place.
    if (notes && !reading.unjoined.isEmpty()) *notes << UnjoinedQuotesMessage(reading.table, reading.unjoined);
    return true;
}

void TextFileImportWindow::RemoveBlankText()
{
    // A blank line is no record, in the middle of the file as at its end: left in, it would
    // be a line without a school and stop the import as missing data.
    const TabTable t = table();
    // One mark for each row, by its number in the list. The marked rows are removed in one call;
    // taken out one at a time from the top, each removal would shift the marks of the rows after
    // it.
    std::vector<char> drop(size_t(t.rowCount()), 0);
    for (qsizetype r = 0; r < t.rowCount(); ++r) drop[size_t(r)] = t.isBlankRow(r) ? 1 : 0;
    if (std::find(drop.cbegin(), drop.cend(), 1) != drop.cend()) TextFileData.removeRows(drop);
}

// Offers the organiser the fields to match: every director column first, then the roster columns.
// The order fixes the row numbers by which the fields are found later.
void TextFileImportWindow::Load2ForMatching()
{
    const ListBox& directors = Director().DirectorList;
    const ListBox& roster = Students().StudentList;
    for (int i = 0; i < directors.columnCount(); ++i) {
        MatchCategories.addRow({directors.heading(i)});
        MatchCategories.setCellTag(MatchCategories.lastIndex(), 0, kDirectorField);
        // The tag keeps the target column because the row number does not give it: with 4 director
        // columns, roster column 1 stands in row 4 and carries the tag 1.
        MatchCategories.setCellTag(MatchCategories.lastIndex(), 1, i);
    }
    for (int j = 1; j < roster.columnCount(); ++j) {
        // These roster columns are not offered, nor is column 0. The school is matched through a
        // director field, and the completion pass gives the times, slots and judge rooms.
        if (j == StudentCol::School || j == StudentCol::Time || j == StudentCol::PLc || j == StudentCol::Jdg) continue;
        MatchCategories.addRow({roster.heading(j)});
        MatchCategories.setCellTag(MatchCategories.lastIndex(), 0, kStudentField);
        MatchCategories.setCellTag(MatchCategories.lastIndex(), 1, j);
    }
    MatchCategories.setFocus();
    MatchCategories.editCell(0, 1);
}

void TextFileImportWindow::PutCategoriesInTextFileCategories()
{
    // The category is read from its fixed row: a director field whose name holds the word
    // must not stand in for it.
    const int column = FieldColumn(fields(), FieldRow::Category);
    // List #1 keeps the file's order at every step, so that a line marked there is found in the
    // file: the values are sorted apart from it.
    TabTable t = table();
    SortTableByColumn(t, column);
    QList<QStringList> rows;
    // The first cell starts empty and waits for the number of a category in list #4.
    for (const QString& value : DistinctColumnValues(t, column)) rows.append({QString(), value});
    TextFileCategories.addRows(rows);
    TextFileCategories.setFocus();
    // A file without records gives no rows, and there is then no cell to open.
    if (TextFileCategories.rowCount() > 0) TextFileCategories.editCell(0, 0);
}

void TextFileImportWindow::PutTessivarCategoryIn4()
{
    const ListBox& category = Setup().Category;
    // n counts the rows shown and j those of the setup list, and they part at the first row left
    // out. If setup row 1 of four is inactive, the list shows 0, 1 and 2 with the tags "00-",
    // "02-" and "03-", so typing 1 picks setup row 2.
    int n = 0;
    for (int j = 0; j < category.rowCount(); ++j) {
        // Inactive categories and secondary ones are left out, so no value of the file can be
        // matched to them.
        if (!category.cellCheck(j, CategoryCol::Active) || CiEquals(tagOf(category, j, 0), kSecondaryKind)) continue;
        TessivarCategories.addRow({QString::number(n++), category.cell(j, CategoryCol::Name)});
        TessivarCategories.setCellTag(TessivarCategories.lastIndex(), 1,
                                      FormatNumber(j, QStringLiteral("00")) + QLatin1Char('-'));
    }
}

// --- Checks ----------------------------------------------------------------------------------

bool TextFileImportWindow::fieldNumbersInRange()
{
    // True means that the numbers are in order, the opposite of the Check methods, where true
    // stops the wizard.
    const QString told = FieldNumbersOutOfRange(fields(), TextFileData.columnCount());
    if (told.isEmpty()) return true;
    MsgBox(told);
    return false;
}

bool TextFileImportWindow::Check1()
{
    // The range comes first: the checks after it use the typed numbers as columns of list #1, and
    // CheckData reads the cells there.
    if (!fieldNumbersInRange()) return true;
    const QString missing = MissingRequiredStudentNumbers(fields());
    if (!missing.isEmpty()) {
        MsgBox(missing);
        return true;
    }
    if (CheckData()) {
        Next2.setEnabled(false);
        MatchCategories.redraw();
        return true;
    }
    const QStringList others = MissingOtherRequiredFields(fields());
    if (others.isEmpty()) return false;
    // Other missing fields are a question and not a refusal. Any answer but Yes keeps the
    // organiser at step 2, with Next still enabled to try again.
    return AskYesNo(MissingOtherRequiredQuestion(others), MsgIcon::Question, Answer::Yes) != Answer::Yes;
}

bool TextFileImportWindow::CheckData()
{
    const QList<qsizetype> rows = RowsMissingData(table(), fields());
    // The tag on column 0 marks the whole row: the paint handler reads it there for every cell of
    // the row.
    for (qsizetype r : rows) TextFileData.setCellTag(int(r), 0, kError);
    if (rows.isEmpty()) return false;
    // The first yellow row in sight as the message says so, wherever it stands in a long file:
    // at the top of the list, the keyboard on it, and left unselected so that its yellow shows.
    const int first = int(rows.first());
    TextFileData.setScrollPosition(first);
    TextFileData.setKeyCell(first, 0);
    TextFileData.redraw();
    MsgBox(MissingDataMessage());
    return true;
}

bool TextFileImportWindow::check2()
{
    if (!Data2.value() && !Heading2.value()) {
        MsgBox(HeadingOrDataMessage());
        return true;
    }
    // Each call with Heading chosen removes another first row, so this may run only once in an
    // import.
    if (Heading2.value() && TextFileData.rowCount() > 0) TextFileData.removeRow(0);
    return false;
}

bool TextFileImportWindow::Check3()
{
    const QList<CategoryMatch> matches = categoryMatches();
    QString told = CategoryNumbersOutOfRange(matches, TessivarCategories.rowCount());
    // A number out of range is told before a missing one, and only one message is shown for each
    // press of Next.
    if (told.isEmpty()) told = CategoryWithoutNumber(matches);
    if (told.isEmpty()) return false;
    MsgBox(told);
    return true;
}

void TextFileImportWindow::ColorFirstLine()
{
    TextFileData.setListIndex(0);
    // The selection is cleared again at once, so the first line is left unselected for its red to
    // show.
    TextFileData.setListIndex(-1);
    TextFileData.redraw();
}

// --- The records -----------------------------------------------------------------------------

void TextFileImportWindow::HandleEarlyLate()
{
    const QList<ImportField> f = fields();
    // No number was typed for the early/late field, so the file has no such column and no dialog
    // is needed.
    if (ReadTypedNumber(f.value(FieldRow::EarlyLate).number).empty) return;
    const int column = FieldColumn(f, FieldRow::EarlyLate);
    // A dialog left from an earlier import starts again empty.
    const bool leftOver = existingWindow<EarlyLateRequestsWindow>() != nullptr;
    // EarlyLateRequests() gives back a dialog in any case, so whether one was there before had to
    // be asked first.
    EarlyLateRequestsWindow& dialog = EarlyLateRequests();
    dialog.setOwner(this);
    if (leftOver) dialog.Restart();
    TabTable t = table();
    // The prepared column is written back to list #1, because ImportData builds its records from
    // that list and FixEL then looks up their values among those shown in the dialog.
    const QStringList values = PrepareEarlyLateColumn(t, column);
    setTable(t);
    QList<QStringList> rows;
    // Only the value is given. The code column stays empty, which the dialog reads as undecided.
    for (const QString& v : values) rows.append({v});
    dialog.Requests.addRows(rows);
    dialog.show();
}

bool TextFileImportWindow::ImportData(QStringList* ungraded)
{
    // Disabled before any work starts and not enabled again here, so a second press cannot import
    // the same file twice.
    Next2.setEnabled(false);
    Instructions.setText(QStringLiteral("Importing Students"));
    // The work below runs without returning to the event loop, so each new text is painted at
    // once.
    Instructions.repaint();

    const QList<ImportField> f = fields();
    // The records are made school by school; list #1 stays in the file's order.
    TabTable t = table();
    SortTableByColumn(t, FieldColumn(f, FieldRow::School));

    // List #4 becomes the category references; list #3's values name them by their numbers.
    for (int r = 0; r < TessivarCategories.rowCount(); ++r)
        TessivarCategories.setCell(r, 1, tagOf(TessivarCategories, r, 1) + TessivarCategories.cell(r, 1));
    // Maps a value of the file, ignoring case, to the full category reference. If "Piano Solo" was
    // given the number 1 and row 1 of list #4 has the tag "02-", the key "piano solo" leads to
    // "02-" and that category's name.
    QHash<QString, QString> reference;
    for (int r = 0; r < TextFileCategories.rowCount(); ++r) {
        const TypedNumber k = ReadTypedNumber(TextFileCategories.cell(r, 0));
        const QString key = TextFileCategories.cell(r, 1).toCaseFolded();
        // When two values differ only in case, the first one's number counts. A number without a
        // row in list #4 adds nothing.
        if (k.valid && k.value < TessivarCategories.rowCount() && !reference.contains(key))
            reference.insert(key, TessivarCategories.cell(k.value, 1));
    }

    ListBox& roster = Students().StudentList;
    ListBox& directors = Director().DirectorList;
    // All records are made before the first one is added to the roster or the director list.
    const TextImportRecords records =
        MakeTextImportRecords(t, f, reference, roster.columnCount(), directors.columnCount());
    // These counts mark where the imported rows begin. The two passes below start at rosterBefore,
    // so students already in the roster keep their grades and requests.
    const int rosterBefore = roster.rowCount();
    const int directorsBefore = directors.rowCount();
    roster.addRows(records.students);
    Instructions.setText(QStringLiteral("Importing Schools Information."));
    Instructions.repaint();
    directors.addRows(DirectorRowsNotListed(records.directors));

    Instructions.setText(QStringLiteral("Assigning Audition Times. - This may take a while."));
    Instructions.repaint();
    // Both passes must come before the completion, which sorts the roster by room; after that, the
    // new students no longer stand together from rosterBefore on.
    FixEL(rosterBefore);
    const QStringList withoutGrade = FormatGDs(rosterBefore);
    if (!CompleteImportOrTakeItBack(rosterBefore, directorsBefore)) return false;
    // The names are handed over only when the students stayed in the roster; after a failed
    // completion there is nobody to correct.
    if (ungraded) *ungraded = withoutGrade;
    Instructions.setText(QStringLiteral("Entering Early/Late Requests"));
    Instructions.repaint();
    return true;
}

// Replaces the file's early/late values in the new roster rows with the requests that the
// organiser's codes stand for.
void TextFileImportWindow::FixEL(int firstRow)
{
    EarlyLateRequestsWindow* dialog = existingWindow<EarlyLateRequestsWindow>();
    // The dialog may still be open when the import starts. It is put away, and its codes count as
    // they stand.
    if (dialog) dialog->hide();
    if (ReadTypedNumber(fields().value(FieldRow::EarlyLate).number).empty) return;
    QList<EarlyLateCoding> codes;
    // Without a dialog the code list stays empty, and the rows are still passed through with no
    // codes to find.
    if (dialog)
        for (int r = 0; r < dialog->Requests.rowCount(); ++r)
            codes.append({dialog->Requests.cell(r, 0), dialog->Requests.cell(r, 1)});
    const QHash<QString, QString> requests = EarlyLateRequestsByValue(codes);
    ListBox& roster = Students().StudentList;
    for (int r = firstRow; r < roster.rowCount(); ++r)
        roster.setCell(r, StudentCol::EL, EarlyLateRequest(roster.cell(r, StudentCol::EL), requests));
}

// Brings the grades of the new rows into the roster's form and returns the students whose grade is
// no number, each as "First Last, School".
QStringList TextFileImportWindow::FormatGDs(int firstRow)
{
    // Without a grade column every student is 00, as the organiser agreed at step 2.
    const bool gradeMapped = !ReadTypedNumber(fields().value(FieldRow::Grade).number).empty;
    ListBox& roster = Students().StudentList;
    QStringList ungraded;
    for (int r = firstRow; r < roster.rowCount(); ++r) {
        const QString grade = roster.cell(r, StudentCol::Gd);
        // The grade is tested as the file gave it, before FormatGrade replaces it below;
        // afterwards a bad grade could no longer be told from a real one.
        if (gradeMapped && !GradeIsNumber(grade))
            ungraded << ShownText(roster.cell(r, StudentCol::FirstName) + QLatin1Char(' ') +
                                  roster.cell(r, StudentCol::LastName) + QStringLiteral(", ") +
                                  roster.cell(r, StudentCol::School));
        roster.setCell(r, StudentCol::Gd, FormatGrade(grade));
    }
    return ungraded;
}

// --- Painting --------------------------------------------------------------------------------

bool TextFileImportWindow::TextFileData_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    // A cell outside the data is left to the list, as it has no tag to read.
    if (row >= TextFileData.rowCount() || column >= TextFileData.columnCount()) return false;
    // While the heading choice is in sight only the first line is coloured, and the question about
    // the red line refers to it.
    if (step(QStringLiteral("3")) && Heading2.isVisible()) return row == 0 && fill(g, cell, kRed);
    return CiEquals(tagOf(TextFileData, row, 0), kError) && fill(g, cell, kYellow);
}

bool TextFileImportWindow::MatchCategories_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    // The field colours go once Next is disabled, so each place that disables it redraws this list
    // afterwards. A selected row is not filled, which keeps its selection visible.
    if (column != 0 || row >= MatchCategories.rowCount() || !Next2.isEnabled() || MatchCategories.selected(row))
        return false;
    const QString kind = tagOf(MatchCategories, row, 0);
    if (CiEquals(kind, kDirectorField)) return fill(g, cell, kYellow);
    if (CiEquals(kind, kStudentField)) return fill(g, cell, kGreen);
    return false;
}

bool TextFileImportWindow::TextFileCategories_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    // Only the number column is coloured, to match the "blue column" of the step 4 instructions.
    if (column != 0 || TextFileCategories.rowCount() == 0 || TextFileCategories.selected(row)) return false;
    return fill(g, cell, kLightBlue);
}

bool TextFileImportWindow::TessivarCategories_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    // The magenta column holds the numbers to type into list #3, as the step 4 instructions say.
    if (column != 0 || TessivarCategories.rowCount() == 0 || TessivarCategories.selected(row)) return false;
    return fill(g, cell, kMagenta);
}
