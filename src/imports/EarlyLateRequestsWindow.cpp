/*
 * Lets the organiser give each early/late value of a text import a code, and keeps the codes for
 * the import to read. Selecting a row runs Requests_Change, which sets the radio buttons from the
 * row's code; clicking a radio button runs SetRadio, which writes the code back and looks whether
 * every row now has one. The codes live in column 1 of Requests, and an empty code there means
 * undecided until Finished is pressed.
 */
#include "imports/EarlyLateRequestsWindow.h"

#include "platform/core/Text.h"

#include <QCloseEvent>

namespace {
const QString kNR = QStringLiteral("NR");
const QString kE = QStringLiteral("E");
const QString kL = QStringLiteral("L");
} // namespace

EarlyLateRequestsWindow::EarlyLateRequestsWindow()
    : Window(QStringLiteral("EarlyLateRequests"), QStringLiteral("Early/Late"), 399, 300, Kind::Dialog),
      Requests(this, QStringLiteral("Requests")),
      ELGroup(this, QStringLiteral("ELGroup"), 227, 14, 151, 159, QStringLiteral("Early/Late Requests")),
      NoRequest(this, QStringLiteral("NoRequest"), 249, 51, 100, 20, QStringLiteral("No Request")),
      Early(this, QStringLiteral("Early"), 249, 88, 100, 20, QStringLiteral("Early")),
      Late(this, QStringLiteral("Late"), 249, 126, 100, 20, QStringLiteral("Late")),
      StaticText1(this, QStringLiteral("StaticText1"), 227, 185, 151, 35,
                  QStringLiteral("Click on each row, then select it's description."), true),
      Finished(this, QStringLiteral("Finished"), 298, 260, 80, 20, QStringLiteral("Finished"))
{
    visibleAtCreation = true;
    Requests.setBounds(20, 14, 195, 266);
    Requests.setColumnCount(2);
    Requests.setColumnWidths(QStringLiteral(",15%"));
    StaticText1.setAlignment(Qt::AlignCenter);
    // The radio buttons lie over the group box's frame; they stay in front of it.
    for (QWidget* w : std::initializer_list<QWidget*>{&NoRequest, &Early, &Late}) w->raise();
    Finished.setEnabled(false);
    NoRequest.Action = [this] { NoRequest_Action(); };
    Early.Action = [this] { Early_Action(); };
    Late.Action = [this] { Late_Action(); };
    Finished.Action = [this] { Finished_Action(); };
    // The handlers are assigned before fireOpen runs at the end, because Requests_Open sets the
    // alignment of the code column.
    Requests.Change = [this] { Requests_Change(); };
    Requests.Open = [this] { Requests_Open(); };
    Requests.fireOpen();
}

EarlyLateRequestsWindow& EarlyLateRequests() { return windowInstance<EarlyLateRequestsWindow>(); }

void EarlyLateRequestsWindow::Requests_Open() { Requests.setColumnAlignment(1, Align::Center); }

void EarlyLateRequestsWindow::Requests_Change()
{
    // No row is selected when the index is negative; the buttons then stay as they are.
    const int r = Requests.listIndex();
    if (r < 0) return;
    const QString code = Requests.cell(r, 1);
    if (CiEquals(code, kNR)) NoRequest.setValue(true);
    if (CiEquals(code, kE)) Early.setValue(true);
    if (CiEquals(code, kL)) Late.setValue(true);
    // An undecided row must clear all three buttons, or the code of the row selected before would
    // seem to belong to it.
    if (code.isEmpty()) {
        NoRequest.setValue(false);
        Early.setValue(false);
        Late.setValue(false);
    }
}

void EarlyLateRequestsWindow::SetRadio()
{
    const int r = Requests.listIndex();
    if (r < 0) return;
    if (NoRequest.value()) Requests.setCell(r, 1, kNR);
    if (Early.value()) Requests.setCell(r, 1, kE);
    if (Late.value()) Requests.setCell(r, 1, kL);
    // One row without a code ends the method early. With three rows coded E, NR and empty,
    // Finished stays disabled; "No Request" has a code of its own so that such a row counts as
    // decided.
    for (int k = 0; k < Requests.rowCount(); ++k)
        if (Requests.cell(k, 1).isEmpty()) return;
    Finished.setEnabled(true);
}

void EarlyLateRequestsWindow::Finished_Action()
{
    hide();
    // "NR" has served its purpose once every row is decided. Emptied here, it reaches the import
    // as no request at all, while "E" and "L" stay.
    for (int r = 0; r < Requests.rowCount(); ++r)
        if (CiEquals(Requests.cell(r, 1), kNR)) Requests.setCell(r, 1, QString());
}

void EarlyLateRequestsWindow::Restart()
{
    Requests.deleteAllRows();
    NoRequest.setValue(false);
    Early.setValue(false);
    Late.setValue(false);
    // The new list has no codes yet, so Finished must wait for SetRadio again.
    Finished.setEnabled(false);
    show();
}

void EarlyLateRequestsWindow::closeEvent(QCloseEvent* e)
{
    // A window already marked closed goes the base class's way; ignoring the event then would keep
    // it from ending.
    if (isClosed()) {
        Window::closeEvent(e);
        return;
    }
    // The close box only puts the dialog away: the import still reads its codes.
    e->ignore();
    hide();
}
