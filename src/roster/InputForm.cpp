#include "roster/InputForm.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/core/Text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
const QString kMissingMark = QStringLiteral("Yes");
const QColor kMissingColour(255, 255, 0);
} // namespace

void SetUpInputForm(ListBox& input, PushButton& confirm, RecordFormWindow& form)
{
    input.setColumnCount(2);
    input.setHasHeading(false);
    input.setColumnWidths(QStringLiteral("40%,*"));
    input.setColumnAlignment(InputCol::Label, Align::Right);
    input.setColumnType(InputCol::Value, ColumnType::Editable);
    form.setFormInput(input);
    // Tab after the last value is left to the list, which ends the editing and passes the focus
    // on: wrapping back to the first value would keep the keyboard in the form for good, and the
    // lists and buttons after it could be reached only with the mouse.
    input.CellKeyDown = [&input, &confirm, &form](int row, int column, int key) {
        if (key == Key::Return || key == Key::Enter) {
            // The list would keep the key to itself: it only ends the editing.
            input.commitEdit();
            confirm.push();
            return true;
        }
        if (key == Key::Escape) {
            // The list alone would give the value back the text it had before this editing
            // began: one Escape would take a typed field, the next the whole form.
            form.Close2_Action();
            return true;
        }
        if (key != Key::Tab || row + 1 >= input.rowCount()) return false;
        input.editCell(row + 1, column);
        return true;
    };
    // A form has nothing to do with the keys but type: the list taking the keyboard (Tab or
    // Shift+Tab into it, the dialog's first showing) opens the value of the row the keyboard is
    // on, which would otherwise be its label, where typing goes nowhere. Looked at once the
    // focus has settled: an editor closed by Tab or Return hands the list the focus on its way
    // to the next control, or to a fresh form.
    input.GotFocus = [&input] {
        QTimer::singleShot(0, &input, [&input] {
            if (!input.hasFocus() || input.editing() || input.rowCount() == 0) return;
            const int row = input.keyRow();
            input.editCell(row >= 0 && row < input.rowCount() ? row : 0, InputCol::Value);
        });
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

QStringList FormValues(const ListBox& input)
{
    QStringList values;
    for (int r = 0; r < input.rowCount(); ++r) values << input.cell(r, InputCol::Value);
    return values;
}

bool MayLeaveForm(bool holdsTyping)
{
    if (!holdsTyping) return true;
    const int no = 1;
    return AskCustom(QStringLiteral("Throw away what you have typed in this form?"),
                     QStringLiteral("Yes closes the form and nothing of it is saved. No keeps the form open "
                                    "with everything you typed."),
                     MsgIcon::Caution, {QStringLiteral("Yes"), QStringLiteral("No")}, no, no) == 0;
}

void RecordFormWindow::Close2_Action()
{
    const QPointer<RecordFormWindow> self(this);
    close();
    if (!self || isClosed() || !isVisible() || !input_ || input_->rowCount() == 0) return;
    // Escape in a line or on a menu of the form leaves the keyboard where it was; only a button
    // that was pushed holds it now.
    if (!qobject_cast<QAbstractButton*>(focusWidget())) return;
    const bool known = lastRow_ >= 0 && lastRow_ < input_->rowCount();
    input_->resumeEditing(known ? lastRow_ : 0, InputCol::Value, known ? lastCursor_ : -1);
}

void RecordFormWindow::setFormInput(ListBox& input)
{
    input_ = &input;
    // A line's editor closes as the keyboard leaves it (for a button, a menu of the form) and
    // names its row then; the focus change that follows still hands over the editor, with its
    // cursor where the organiser left it.
    input.CellLostFocus = [this](int row, int column) {
        if (column != InputCol::Value) return;
        lastRow_ = row;
        lastCursor_ = -1;
        closedEditorPending_ = true;
    };
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (!closedEditorPending_) return;
        closedEditorPending_ = false;
        if (auto* editor = qobject_cast<QLineEdit*>(old); editor && isAncestorOf(editor))
            lastCursor_ = editor->cursorPosition();
    });
}

bool RecordFormWindow::Event_CancelClose(bool appQuitting)
{
    if (appQuitting || App().ClearAllVariables || !isVisible()) return false;
    return !MayLeaveForm(holdsTyping());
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
