#pragma once
// The text import wizard: a tab-delimited file (a spreadsheet's or a database's export) whose
// columns the organiser matches to the event's director and student fields, in six steps
// behind one Next button. Nothing outside the wizard changes before the last step, which adds
// the students and directors, completes them and asks for a backup.
//
// The lists: #1 TextFileData the file; #2 MatchCategories the fields and the file column the
// organiser types for each; #3 TextFileCategories the file's categories and the number of an
// event category typed for each; #4 TessivarCategories the event's categories. The reading,
// the checks and the making of the records are in formats/TextImport.h; the wizard gathers
// its lists' values, calls them, and shows what they give.

#include "formats/TextImport.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

class QPainter;

class TextFileImportWindow : public Window {
    Q_OBJECT
public:
    TextFileImportWindow();

    StaticText StaticText1;
    ListBox TextFileData;
    StaticText StaticText8;
    ListBox MatchCategories;
    StaticText StaticText2;
    ListBox TextFileCategories;
    StaticText StaticText3;
    ListBox TessivarCategories;
    StaticText Instructions;
    GroupBox HeadingType;
    RadioButton Data2;
    RadioButton Heading2;
    StaticText StaticText7;
    StaticText c;  // the step counter, "1" to "6"
    PushButton Abort;
    PushButton Next2;

    // The step driver: the check of the step being left, then the move to the next step.
    void Next2_Action();
    // Closes the early/late dialog and the wizard.
    void Abort_Action();
    void AdvanceC();
    void UpdateInstructions();

    // Step 1: the file into list #1. False when no file was chosen or the chosen one could not
    // be read; `why` then says which file and why (empty when the dialog was cancelled).
    // `notes` are what the organiser is told of the file's quotes, once list #1 is laid out.
    bool ImportFile(QString* why = nullptr, QStringList* notes = nullptr);
    void RemoveBlankText();
    void Load2ForMatching();
    // Step 3 passed: the file's categories into list #3, the event's into list #4.
    void PutCategoriesInTextFileCategories();
    void PutTessivarCategoryIn4();

    // The checks: true keeps the wizard on its step (the organiser has been told why).
    bool Check1();
    bool CheckData();
    bool check2();
    bool Check3();
    void ColorFirstLine();

    // Step 4 passed: the early/late values into the early/late dialog.
    void HandleEarlyLate();
    // Step 5 passed: the records, the completion pass. False when the pass refused: the rows
    // added are taken out again and nothing has changed. ungraded, when given, receives the
    // students whose grade was no number (see FormatGDs).
    bool ImportData(QStringList* ungraded = nullptr);
    // The imported students' early/late values as the organiser coded them.
    void FixEL(int firstRow);
    // The imported students' grades in two digits. When the file has a grade column, gives
    // the students ("First Last, School") whose grade was no number and became 00.
    QStringList FormatGDs(int firstRow);

    static const QStringList kInstructionTexts;

    // Painting of the lists' cells.
    bool TextFileData_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool MatchCategories_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool TextFileCategories_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool TessivarCategories_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);

    // The lists' contents as the import's core takes them.
    QList<ImportField> fields() const;
    TabTable table() const;
    void setTable(const TabTable& table);
    QList<CategoryMatch> categoryMatches() const;

private:
    bool step(const QString& s) const { return c.text() == s; }
    // Tab in a number column goes on to the same column of the next row, from the last to row 0.
    static bool tabMovesDown(ListBox& list, int row, int column, int key);
    bool fieldNumbersInRange();
};

TextFileImportWindow& TextFileImport();
