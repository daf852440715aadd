#include "judging/CorrectionDialogs.h"

#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/core/Text.h"
#include "scoring/ScoreArithmetic.h"

#include <QFontMetrics>

CorrectionDialog::CorrectionDialog(const QString& className, const QString& title, Kind kind)
    : Window(className, title, 364, 136, kind),
      CorrectData(this, QStringLiteral("CorrectData"), 132, 77, 80, 22),
      ErrorInstructions(this, QStringLiteral("ErrorInstructions"), 20, 78, 100, 20, QStringLiteral("Label:")),
      Errorinfo(this, QStringLiteral("Errorinfo"), 20, 20, 325, 37, QString(), true),
      Done(this, QStringLiteral("Done"), 276, 69, 69, 20, QStringLiteral("Done")),
      Abort(this, QStringLiteral("Abort"), 276, 101, 69, 20, QStringLiteral("Abort"))
{
    setFrameOffers(false, false);
    QFont info = Errorinfo.font();
    info.setPointSize(14);
    info.setBold(true);
    Errorinfo.setFont(info);
    Errorinfo.setAlignment(Qt::AlignCenter);
    Errorinfo.setTextColor(QColor(0xC0, 0x00, 0x00));
    Errorinfo.setAutoFillBackground(true);
    QPalette pale = Errorinfo.palette();
    pale.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x7F));
    Errorinfo.setPalette(pale);
    Errorinfo.setTextInteractionFlags(Qt::NoTextInteraction);
    for (QWidget* w : {static_cast<QWidget*>(&ErrorInstructions), static_cast<QWidget*>(&CorrectData)}) {
        QFont f = w->font();
        f.setPointSize(12);
        w->setFont(f);
    }
    ErrorInstructions.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Done.setDefault(true);
    Done.Action = [this] { Done_Action(); };
    Abort.Action = [this] { Abort_Action(); };
    // Return presses Done, the default button.
    CorrectData.KeyDown = [this](int key, const QString&) {
        if (key != Key::Return && key != Key::Enter) return false;
        Done.push();
        return true;
    };
}

namespace {

// The label's type at the largest size, from `largest` points down, at which its whole text
// fits its box, so that a long problem is never cut off.
void fitType(QLabel& label, int largest, bool wrap)
{
    QFont f = label.font();
    const QRect box = label.contentsRect();
    for (int points = largest; points >= 7; --points) {
        f.setPointSize(points);
        const QFontMetrics fm(f);
        const QRect needed = fm.boundingRect(QRect(0, 0, box.width(), 10000),
                                             int(Qt::AlignCenter) | (wrap ? int(Qt::TextWordWrap) : 0), label.text());
        if (needed.height() <= box.height() && needed.width() <= box.width()) break;
    }
    label.setFont(f);
}

} // namespace

void CorrectionDialog::prepare(const QString& problem, const QString& prompt, const QString& entry)
{
    Errorinfo.setText(problem);
    ErrorInstructions.setText(prompt);
    fitType(Errorinfo, 14, true);
    fitType(ErrorInstructions, 12, false);
    CorrectData.setText(entry);
    CorrectData.setFocus();
    left_ = false;
}

void CorrectionDialog::refuse()
{
    CorrectData.setText(QString());
    Beep();
}

void CorrectionDialog::closeFromCode()
{
    if (closing_) return;
    closing_ = true;
    close();
}

bool CorrectionDialog::Event_CancelClose(bool appQuitting)
{
    if (!appQuitting && !closing_) {
        closing_ = true;
        Abort_Action();
    }
    return false;
}

bool CorrectionDialog::Event_KeyDown(int key)
{
    // Escape never throws away what was typed or fed for the student, as Abort does: it only
    // leaves the dialog. Abort stays on its button.
    if (key != Key::Escape) return false;
    left_ = true;
    hide();
    return true;
}

// --- KeyboardError ------------------------------------------------------------------------------

KeyboardErrorWindow::KeyboardErrorWindow()
    : CorrectionDialog(QStringLiteral("KeyboardError"), QStringLiteral("Keyboard Error"), Kind::Document)
{
}

void KeyboardErrorWindow::Event_Activate()
{
    Judge().ReaderOFF();
}

void KeyboardErrorWindow::Done_Action()
{
    if (!IsTypedRawScoreTaken(CorrectData.text())) {
        refuse();
        return;
    }
    Judge().ErrorCorrected = CorrectData.text().trimmed();
    hide();
}

void KeyboardErrorWindow::Abort_Action()
{
    // Abandoning the student closes this dialog.
    Judge().BeginAgain();
}

KeyboardErrorWindow& KeyboardError() { return windowInstance<KeyboardErrorWindow>(); }

// --- CardMarkingError ---------------------------------------------------------------------------

CardMarkingErrorWindow::CardMarkingErrorWindow()
    : CorrectionDialog(QStringLiteral("CardMarkingError"), QStringLiteral("Card Marking Error"), Kind::Dialog)
{
}

void CardMarkingErrorWindow::Done_Action()
{
    // The problem text says which kind of value is asked for.
    const QString problem = Errorinfo.text();
    const QString typed = CorrectData.text();
    const double value = Val(typed);
    JudgeWindow& judge = Judge();
    if (CiEquals(problem.mid(7, 2), QStringLiteral("ID"))) {
        if (value < 1001) {
            refuse();
            return;
        }
        judge.ID.setText(typed);
        hide();
        return;
    }
    const bool scoreAsked = CiEquals(problem.mid(7, 5), QStringLiteral("Score"));
    if (scoreAsked && !IsTypedRawScoreTaken(typed)) {
        refuse();
        return;
    }
    if (CiContains(problem, QStringLiteral("Judge")) && (value < 1 || value > judge.JudgeCount)) {
        refuse();
        return;
    }
    if (CiContains(problem, QStringLiteral("should")) && typed != judge.CardOldID) {
        // Only the first card's ID is taken; the field shows the ID read from this card again.
        CorrectData.setText(judge.ID.text());
        Beep();
        return;
    }
    // The score goes onto the card without the blanks typed around it.
    if (scoreAsked) CorrectData.setText(typed.trimmed());
    hide();
}

void CardMarkingErrorWindow::Abort_Action()
{
    JudgeWindow& judge = Judge();
    judge.BeginAgain();
    judge.GroupBox1.setEnabled(true);
    hide();
}

CardMarkingErrorWindow& CardMarkingError() { return windowInstance<CardMarkingErrorWindow>(); }
