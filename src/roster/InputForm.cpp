#include "roster/InputForm.h"

#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/core/Text.h"

#include <QPainter>

namespace {
const QString kMissingMark = QStringLiteral("Yes");
const QColor kMissingColour(255, 255, 0);
} // namespace

void SetUpInputForm(ListBox& input)
{
    input.setColumnCount(2);
    input.setHasHeading(false);
    input.setColumnWidths(QStringLiteral("40%,*"));
    input.setColumnAlignment(InputCol::Label, Align::Right);
    input.setColumnType(InputCol::Value, ColumnType::Editable);
    // Tab after the last value is left to the list, which ends the editing and passes the focus
    // on: wrapping back to the first value would keep the keyboard in the form for good, and the
    // lists and buttons after it could be reached only with the mouse.
    input.CellKeyDown = [&input](int row, int column, int key) {
        if (key != Key::Tab || row + 1 >= input.rowCount()) return false;
        input.editCell(row + 1, column);
        return true;
    };
    input.CellBackgroundPaint = [&input](QPainter& g, int row, int column, const QRect& cell) {
        if (row >= input.rowCount() || !CiEquals(ListModel::tagText(input.cellTag(row, column)), kMissingMark))
            return false;
        g.fillRect(cell, kMissingColour);
        return true;
    };
}

void FillInputForm(ListBox& input, const QStringList& labels)
{
    input.deleteAllRows();
    for (const QString& label : labels) input.addRow({label});
}

bool RefuseMissingFields(ListBox& input)
{
    bool missing = false;
    for (int r = 0; r < input.rowCount(); ++r) {
        const bool empty = input.cell(r, InputCol::Label).endsWith(QLatin1Char('*')) &&
                           input.cell(r, InputCol::Value).isEmpty();
        input.setCellTag(r, InputCol::Value, empty ? QVariant(kMissingMark) : QVariant());
        missing = missing || empty;
    }
    if (missing) MsgBox(QStringLiteral("Please complete the highlighted fields before continuing."));
    return missing;
}

bool ConfirmOnReturn(int key, PushButton& confirm)
{
    if (key != Key::Return && key != Key::Enter) return false;
    confirm.push();
    return true;
}
