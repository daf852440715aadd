// The card path: each batch the reader sends is framed and decoded; each card is checked
// against the student being read, corrected where it cannot be read, and its values go into
// its judge's column; the student is posted when every judge's card is in.
//
// One batch at a time: the framer hands over nothing while a batch is being handled, and the
// reader is switched off before every message and dialog, so a card fed meanwhile is dropped
// rather than started inside another card's handling.

#include "judging/JudgeWindow.h"

#include "formats/ScoreCard.h"
#include "judging/CorrectionDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SerialPort.h"
#include "platform/core/Text.h"
#include "formats/CardFramer.h"
#include "scoring/AdjustmentLink.h"
#include "scoring/JudgedWindow.h"

#include <QPointer>

namespace {

// Shows the card-marking dialog (the reader off first) and says whether the record survived.
// Escape in the dialog puts this card aside (CardSetAside): the record keeps the cards taken
// before it, and the answer is false.
bool askCardCorrection(JudgeWindow& judge, const QString& problem, const QString& prompt, const QString& entry = {})
{
    QPointer<CardMarkingErrorWindow> dialog = &CardMarkingError();
    dialog->prepare(problem, prompt, entry);
    Beep();
    judge.ReaderOFF();
    dialog->showModal();
    if (judge.AbortPressed) return false;
    judge.CardSetAside = dialog && dialog->left();
    return !judge.CardSetAside;
}

QString correctedText()
{
    CardMarkingErrorWindow* dialog = existingWindow<CardMarkingErrorWindow>();
    return dialog ? dialog->CorrectData.text() : QString();
}

} // namespace

CardTexts JudgeWindow::ConvertCard(const QByteArray& card)
{
    return ::ConvertCard(card);
}

void JudgeWindow::ProcessPort(const QByteArray& text)
{
    AbortPressed = false;
    CardSetAside = false;
    const ReaderModel model = ReaderModelNamed(WhichScanner);
    if (model == ReaderModel::None) MsgBox(QStringLiteral("Which Scanner not identified."));
    const CardBatch batch = FrameBatch(text, model);
    if (batch.kind == CardBatch::Kind::Card) {
        CardTexts card = ConvertCard(batch.card);
        // The identity of the card: the first card names the student, later ones must carry
        // the same ID.
        if (FormCount == 0 && Val(card[CardField::ID]) == 0) {
            if (askCardCorrection(*this, card[CardField::ID], QStringLiteral("Enter ID:")) && !ID.text().isEmpty()) {
                card[CardField::ID] = correctedText();
                ID.setText(card[CardField::ID]);
                card[CardField::Failed].clear();
            } else if (!CardSetAside) {
                AbandonCardRecord();
            }
        }
        if (!AbortPressed && !CardSetAside) ID.setText(card[CardField::ID]);
        if (FormCount > 0 && ID.text() != CardOldID && !CardOldID.isEmpty() && !AbortPressed && !CardSetAside) {
            if (ID.text() == QLatin1String(kIDNoMarks)) ID.setText(QStringLiteral("0000"));
            if (askCardCorrection(*this,
                                  QStringLiteral("The ID on the card is ") + ID.text() + QStringLiteral(". \n") +
                                      QStringLiteral("It should be ") + CardOldID + QLatin1Char('.'),
                                  QStringLiteral("Enter ID:"), CardOldID)) {
                card[CardField::ID] = CardOldID;
                ID.setText(CardOldID);
            } else if (CardSetAside) {
                // The student being read stays on screen with his cards.
                ID.setText(CardOldID);
            } else {
                AbandonCardRecord();
            }
        }
        if (!AbortPressed && !CardSetAside) HandleCardData(card);
    } else if (batch.kind == CardBatch::Kind::BadFeed) {
        Beep();
        ReaderOFF();
        MsgBox(QStringLiteral("Bad feed. Try again."));
        Serial1->clearInput();
        framer_->clear();
    }
    ReaderON();
}

void JudgeWindow::AbandonCardRecord()
{
    BeginAgain();
    // The input method can be changed again whatever ended the record.
    GroupBox1.setEnabled(true);
}

void JudgeWindow::ResetJudgeStatusLights()
{
    for (int j = 1; j <= kMaxJudges; ++j) JudgeStats[size_t(j)] = false;
}

QString JudgeWindow::judgeLights() const
{
    int set = 0;
    for (int j = 1; j <= kMaxJudges; ++j) set += JudgeStats[size_t(j)] ? 1 : 0;
    if (set == JudgeCount) return QStringLiteral("Done");
    if (kMaxJudges - set == JudgeCount) return QStringLiteral("First");
    return QStringLiteral("InProcess");
}

void JudgeWindow::HandleCardData(CardTexts& card)
{
    GroupBox1.setEnabled(false);
    AdjustmentMsg.setText(QString());
    ForgetLoadedAdjustment();
    if (FormCount == 0) {
        ResetJudgeStatusLights();
        ReplacingID.clear();
        ID.setText(card[CardField::ID]);
        const QString id = ID.text();
        const bool found = SearchID(id);
        // The previous student's drop marks and "Scored:" line go with his row, before any
        // message about this card stands over them.
        ClearDropped();
        if (!found) {
            Beep();
            ReaderOFF();
            MsgBox(QStringLiteral("Student ID#") + id + QStringLiteral(" was not found."));
            AbandonCardRecord();
            return;
        }
        if (primaryOnScreen()) {
            Beep();
            ReaderOFF();
            MsgBox(QStringLiteral("Student ID#") + id + QStringLiteral(" is a primary linked record and may not be scored."));
            AbandonCardRecord();
            return;
        }
        ScratchBox.deleteAllRows();
        if (refusedAsALinkedCardsCategory() || !BuildScoreList()) {
            AbandonCardRecord();
            return;
        }
        const int row = ScoresExist();
        if (row >= 0) {
            const QString answer = StudentFoundMsg();
            if (CiEquals(answer, QStringLiteral("Keep"))) return;
            if (CiEquals(answer, QStringLiteral("Delete"))) {
                if (!CiEquals(sure(), QStringLiteral("Delete"))) return;
                Judged().JudgedList.removeRow(row);
                DeleteIDResults();
                AbandonCardRecord();
                return;
            }
            // Enter New Scores: the stored card and its results stay until the new ones are
            // posted.
            GroupBox1.setEnabled(false);
            WarnAboutPrimaryAdjustments();
            ReplacingID = idOnScreen();
            Scores.deleteAllRows();
            BuildScoreList();
        }
    }
    if (CheckCardMarks(card) || AbortPressed) {
        if (CardSetAside && !AbortPressed) {
            // Only this card is put aside; with no card of the student taken yet, the input
            // method may change again.
            if (FormCount == 0) GroupBox1.setEnabled(true);
            return;
        }
        AbandonCardRecord();
        return;
    }
    if (!skipCard) {
        OutputScores(card);
        ++FormCount;
        if (FormCount == 1) CardOldID = ID.text();
    } else {
        skipCard = false;
    }
    if (FormCount != JudgeCount) return;

    calculateWeighedScores();
    ReplaceStoredCard();
    InsertIntoJudged();
    FormCount = 0;
    CardOldID.clear();
    ToResults();
    SortPostedResults();
    if (PrintEach.value()) PrintKidsScores(0);
    RunBackupThread();
}

bool JudgeWindow::CheckCardMarks(CardTexts& card)
{
    QString& judge = card[CardField::Judge];
    if (JudgeCount < 2) {
        judge = QStringLiteral("1");
    } else if (!AbortPressed) {
        const double number = Val(judge);
        if (number == 0 || number > JudgeCount) {
            if (judge.size() == 1) judge = QStringLiteral("Judge Number is out of range.");
            askCardCorrection(*this, judge, QStringLiteral("Judge Number:"));
            if (CardSetAside) return true;
            const QString corrected = correctedText();
            if (corrected.isEmpty() || AbortPressed) {
                CardOldID.clear();
                FormCount = 0;
                return true;
            }
            judge = corrected;
        }
        const int n = IntVal(judge);
        if (n >= 1 && n <= kMaxJudges && JudgeStats[size_t(n)]) {
            ReaderOFF();
            // Return and Escape answer No: the judge's earlier card stands, and nothing fed for
            // the student is lost to a key.
            const int answer = AskCustom(QStringLiteral("You've already feed judge #%1.\nWould you like to accept this new "
                                                        "feed?\nCancel will abort the entire record.")
                                             .arg(n),
                                         QString(), MsgIcon::Caution,
                                         {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}, 1, 1,
                                         QStringLiteral("Duplicate Card Feed"));
            if (answer == 0) {
                --FormCount;
            } else if (answer == 1) {
                skipCard = true;
            } else {
                BeginAgain();
                return true;
            }
        }
    }
    if (AbortPressed) return true;
    const int last = ScoreLines + CardField::LineA;
    for (int i = CardField::LineA; i <= last; ++i) {
        if (Val(card[size_t(i)]) != 0) continue;
        if (!askCardCorrection(*this, card[size_t(i)], QStringLiteral("Enter Score: ")) || correctedText().isEmpty()) {
            if (CardSetAside) return true;
            BeginAgain();
            return true;
        }
        card[size_t(i)] = correctedText();
    }
    return false;
}

void JudgeWindow::OutputScores(const CardTexts& card)
{
    const int j = IntVal(card[CardField::Judge]);
    if (j < 1 || j > JudgeCount) return;
    for (int k = 0; k <= ScoreLines; ++k) Scores.setCell(k, GridCol::raw(j), card[size_t(k + CardField::LineA)]);
    JudgeStats[size_t(j)] = true;
}
