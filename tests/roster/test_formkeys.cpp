// The record forms and the roster from the keyboard, as the organiser types: what Escape, the
// close box and "Close - No Save" do to a form that holds typing, where Tab lands, what Grade
// takes, and the order Tab goes through the Students window.

#include "support/RosterFixture.h"

#include "roster/DirectorAddRecordWindow.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

const QString kThrowAway = QStringLiteral("Throw away what you have typed in this form?");

QWidget* focused() { return QApplication::focusWidget(); }

// A key as the organiser presses it, into the control with the focus.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* at = focused();
    ASSERT_NE(at, nullptr) << "no control has the focus";
    QTest::keyClick(at, key, mods);
    Pump();
}

void type(const QString& text)
{
    QWidget* at = focused();
    ASSERT_NE(at, nullptr) << "no control has the focus";
    QTest::keyClicks(at, text);
    Pump();
}

// On a desktop a window takes the keys once the window manager has activated it.
::testing::AssertionResult keysInAField()
{
    return WaitForFocus([] { return qobject_cast<QLineEdit*>(focused()) != nullptr; });
}

bool isOpen(const QString& className)
{
    for (Window* w : Window::openWindows())
        if (w->className() == className) return true;
    return false;
}

class FormKeysTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        buildEvent();
    }
    AddRecordWindow& d() { return AddRecord(); }
    QString value(int row) { return d().Input.cell(row, InputCol::Value); }
    // The last question asked: No is its default and Escape's answer.
    void expectNoIsDefaultAndEscape()
    {
        ASSERT_FALSE(dialogs().requests.isEmpty());
        const MessageRequest& q = dialogs().requests.last();
        ASSERT_TRUE(q.buttons.contains(QStringLiteral("No"))) << q.buttons.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(q.buttons.value(q.defaultButton), QStringLiteral("No"));
        EXPECT_EQ(q.buttons.value(EscapeButtonOf(q)), QStringLiteral("No"));
    }
    // Add Student, then a student typed field by field and his category chosen from the keys.
    void typeAStudent()
    {
        S().Add.push();
        ASSERT_TRUE(keysInAField()) << "Add Records opened with no field taking the keys";
        type(QStringLiteral("Ann"));
        press(Qt::Key_Tab);
        type(QStringLiteral("Lee"));
        press(Qt::Key_Tab);
        type(QStringLiteral("9"));
        press(Qt::Key_Tab);
        for (int i = 0; i < 6 && focused() != &d().Categories; ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), &d().Categories);
        press(Qt::Key_Down);
        ASSERT_FALSE(d().Categories.text().isEmpty());
    }
};

// Escape in a field, Escape on the form, the close box and "Close - No Save" all ask before a
// typed student goes; No keeps every character, Yes lets him go; an empty form closes at once.
TEST_F(FormKeysTest, AFilledStudentFormAsksBeforeItsTypingGoes)
{
    typeAStudent();
    // Escape with the focus on the category menu: No, by Escape.
    dialogs().escape(kThrowAway);
    press(Qt::Key_Escape);
    expectNoIsDefaultAndEscape();
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(value(0), QStringLiteral("Ann"));
    EXPECT_EQ(value(1), QStringLiteral("Lee"));
    EXPECT_EQ(value(2), QStringLiteral("9"));

    // Escape in the middle of a field: the field keeps what was typed in it.
    d().Input.editCell(1, InputCol::Value);
    Pump();
    ASSERT_TRUE(keysInAField());
    press(Qt::Key_End);
    type(QStringLiteral("son"));
    dialogs().pressReturn(kThrowAway);
    press(Qt::Key_Escape);
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(value(1), QStringLiteral("Leeson"));
    // The typing goes on where it stood: the field's text is not selected for the next key to
    // replace.
    type(QStringLiteral("s"));
    EXPECT_EQ(value(1), QStringLiteral("Leesons"));
    // On a desktop the question takes the keys from the form while it is up; once answered, the
    // keys are back in the form, in a field, with every character kept and the cursor where it
    // stood.
    press(Qt::Key_Home);
    dialogs().boxesTakeActivation = true;
    dialogs().pressReturn(kThrowAway);
    press(Qt::Key_Escape);
    dialogs().boxesTakeActivation = false;
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_TRUE(keysInAField()) << "after No the keys went to " << (focused() ? focused()->objectName().toStdString() : "nothing");
    EXPECT_EQ(value(1), QStringLiteral("Leesons"));
    type(QStringLiteral("Mc"));
    EXPECT_EQ(value(1), QStringLiteral("McLeesons"));
    // The student can still be added: nothing was lost.
    press(Qt::Key_Tab);
    EXPECT_EQ(value(1), QStringLiteral("McLeesons"));

    // The close box and "Close - No Save" ask the same; No keeps the form.
    dialogs().answer(kThrowAway, QStringLiteral("No"));
    static_cast<QWidget&>(d()).close();
    Pump();
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    dialogs().answer(kThrowAway, QStringLiteral("Yes"));
    d().Close2.push();
    Pump();
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(roster().rowCount(), 0);

    // An empty form closes at once, from its first field.
    S().Add.push();
    ASSERT_TRUE(keysInAField());
    const int asked = int(dialogs().requests.size());
    press(Qt::Key_Escape);
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(int(dialogs().requests.size()), asked);
}

// The question sits in the form's own close request, not in its buttons: a close the program
// asks for while the form is in sight (the Students window's Add, which closes a form left open
// before it opens one afresh) asks as the close box does. No keeps the form and every character,
// and nothing new opens; Yes lets the student go. (The form is modal, so the organiser cannot
// press Add meanwhile; the request comes from the program.)
TEST_F(FormKeysTest, TheStudentsWindowsCommandsAskBeforeTheFormStartsAfresh)
{
    typeAStudent();
    dialogs().answer(kThrowAway, QStringLiteral("No"));
    S().Add.push();
    dialogs_->verify();
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(value(0), QStringLiteral("Ann"));
    EXPECT_EQ(value(1), QStringLiteral("Lee"));
    EXPECT_FALSE(d().Categories.text().isEmpty());

    dialogs().answer(kThrowAway, QStringLiteral("Yes"));
    S().Add.push();
    dialogs_->verify();
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_TRUE(value(0).isEmpty());
    EXPECT_TRUE(d().Categories.text().isEmpty());
    EXPECT_EQ(roster().rowCount(), 0);
}

// Return in a field adds the student ("New Input Screen") and leaves an empty form, which
// Escape closes at once. Change Records asks only once something was changed.
TEST_F(FormKeysTest, ChangeRecordsAsksOnlyForAChange)
{
    typeAStudent();
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), &d().Schools);
    press(Qt::Key_Down);
    d().Input.editCell(1, InputCol::Value);
    Pump();
    ASSERT_TRUE(keysInAField());
    press(Qt::Key_Return);
    const int row = roster().listIndex();
    ASSERT_GE(row, 0) << "Return in a field added no student";
    EXPECT_EQ(roster().cell(row, StudentCol::LastName), QStringLiteral("Lee"));
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    const int asked = int(dialogs().requests.size());
    ASSERT_TRUE(keysInAField());
    EXPECT_TRUE(value(0).isEmpty());
    press(Qt::Key_Escape);
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(int(dialogs().requests.size()), asked);

    roster().setListIndex(row);
    S().ChangeStudent.push();
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    ASSERT_TRUE(keysInAField());
    press(Qt::Key_Escape);
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord"))) << "an unchanged record asked before closing";
    EXPECT_EQ(int(dialogs().requests.size()), asked);

    S().ChangeStudent.push();
    ASSERT_TRUE(keysInAField());
    d().Late.setValue(true);
    dialogs().escape(kThrowAway);
    press(Qt::Key_Escape);
    expectNoIsDefaultAndEscape();
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_TRUE(d().Late.value());
    dialogs().answer(kThrowAway, QStringLiteral("Yes"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(roster().cell(row, StudentCol::EL), QString());
}

// In Change Records the keys go into the fields: the first is open for typing, Tab goes to the
// next, and what is typed there is what Return saves.
TEST_F(FormKeysTest, ChangeRecordsTakesTypingAfterTab)
{
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    roster().setListIndex(0);
    S().ChangeStudent.push();
    ASSERT_TRUE(isOpen(QStringLiteral("AddRecord")));
    ASSERT_TRUE(keysInAField()) << "Change Records opened with no field taking the keys";
    auto* first = qobject_cast<QLineEdit*>(focused());
    EXPECT_EQ(first->text(), QStringLiteral("Bo"));
    press(Qt::Key_Tab);
    auto* last = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(last, nullptr) << "Tab landed where typing goes nowhere";
    EXPECT_EQ(d().Input.cell(1, InputCol::Value), QStringLiteral("Ray"));
    press(Qt::Key_End);
    type(QStringLiteral("burn"));
    EXPECT_EQ(d().Input.cell(1, InputCol::Value), QStringLiteral("Rayburn"));
    press(Qt::Key_Return);
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(roster().cell(0, StudentCol::LastName), QStringLiteral("Rayburn"));

    // Shift+Tab back into the form from the category menu lands on a field as well.
    S().ChangeStudent.push();
    ASSERT_TRUE(keysInAField());
    for (int i = 0; i < 8 && focused() != &d().Categories; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), &d().Categories);
    for (int i = 0; i < 6 && !qobject_cast<QLineEdit*>(focused()); ++i) press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(qobject_cast<QLineEdit*>(focused()), nullptr) << "Shift+Tab into the form took no typing";
    press(Qt::Key_Escape);
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord")));
}

// Grade takes digits: a letter typed there is refused in words, and so is a paste that holds one.
TEST_F(FormKeysTest, GradeTakesDigitsOnly)
{
    const QString refusal = QStringLiteral("The grade is a number");
    S().Add.push();
    ASSERT_TRUE(keysInAField());
    // The names take any text.
    type(QStringLiteral("Ann-Marie 2nd"));
    EXPECT_EQ(value(0), QStringLiteral("Ann-Marie 2nd"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_NE(qobject_cast<QLineEdit*>(focused()), nullptr);
    type(QStringLiteral("1"));
    // The refusal takes the keys while it is up, as on a desktop; then they are back in Grade.
    dialogs().boxesTakeActivation = true;
    dialogs().answer(refusal);
    type(QStringLiteral("a"));
    dialogs().boxesTakeActivation = false;
    EXPECT_EQ(value(2), QStringLiteral("1"));
    EXPECT_EQ(dialogs().beeps, 1);
    ASSERT_TRUE(keysInAField()) << "after the refusal the keys left the form";
    press(Qt::Key_End);
    // A paste with a letter in it goes in not at all; one of digits goes in.
    QApplication::clipboard()->setText(QStringLiteral("1a"));
    dialogs().answer(refusal);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value(2), QStringLiteral("1"));
    QApplication::clipboard()->setText(QStringLiteral("2"));
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value(2), QStringLiteral("12"));
    // Editing keys and Ctrl+A are no characters: they go through without a word.
    press(Qt::Key_Backspace);
    EXPECT_EQ(value(2), QStringLiteral("1"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("9"));
    EXPECT_EQ(value(2), QStringLiteral("9"));
    EXPECT_EQ(dialogs().beeps, 2);
    dialogs().answer(kThrowAway, QStringLiteral("Yes"));
    press(Qt::Key_Escape);
}

// The director form: Escape in a field asks, No keeps the typing, Yes drops it and nothing is
// added; Change Director Records asks only for a change.
TEST_F(FormKeysTest, AFilledDirectorFormAsksBeforeItsTypingGoes)
{
    DirectorWindow& directors = Director();
    directors.show();
    const int before = directors.DirectorList.rowCount();
    bool keptAfterNo = false;
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        auto& form = static_cast<DirectorAddRecordWindow&>(w);
        ASSERT_TRUE(keysInAField()) << "Add Director Records opened with no field taking the keys";
        type(QStringLiteral("Pat"));
        press(Qt::Key_Tab);
        type(QStringLiteral("Kim"));
        press(Qt::Key_Tab);
        type(QStringLiteral("Lincoln"));
        dialogs().escape(kThrowAway);
        press(Qt::Key_Escape);
        expectNoIsDefaultAndEscape();
        keptAfterNo = !form.isClosed() && form.Input.cell(0, InputCol::Value) == QLatin1String("Pat") &&
                      form.Input.cell(2, InputCol::Value) == QLatin1String("Lincoln");
        dialogs().answer(kThrowAway, QStringLiteral("Yes"));
        press(Qt::Key_Escape);
    });
    directors.Add.push();
    Pump();
    EXPECT_TRUE(keptAfterNo);
    EXPECT_FALSE(isOpen(QStringLiteral("DirectorAddRecord")));
    EXPECT_EQ(directors.DirectorList.rowCount(), before);

    // Unchanged, the edit form closes at once; a change asks first.
    ASSERT_GT(before, 0);
    directors.DirectorList.setListIndex(0);
    const QString school = directors.DirectorList.cell(0, DirectorCol::School);
    int asked = 0;
    bool closedAtOnce = false;
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        ASSERT_TRUE(keysInAField()) << "Change Director Records opened with no field taking the keys";
        asked = int(dialogs().requests.size());
        // The form may be gone (deleted) once Escape has closed it.
        const QPointer<QWidget> alive(&static_cast<QWidget&>(w));
        press(Qt::Key_Escape);
        closedAtOnce = (!alive || w.isClosed()) && int(dialogs().requests.size()) == asked;
    });
    directors.ChangeDirector.push();
    EXPECT_TRUE(closedAtOnce);
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        ASSERT_TRUE(keysInAField());
        type(QStringLiteral("x"));
        dialogs().answer(kThrowAway, QStringLiteral("Yes"));
        static_cast<QWidget&>(w).close();
        Pump();
    });
    directors.ChangeDirector.push();
    EXPECT_FALSE(isOpen(QStringLiteral("DirectorAddRecord")));
    EXPECT_EQ(directors.DirectorList.cell(0, DirectorCol::School), school);
}

// "Close - No Save" takes the keyboard when it is clicked; answered No (by Return or Escape),
// every form hands it back to the line typed last, the cursor where it stood, so the next keys
// go on with the typing.
TEST_F(FormKeysTest, AfterCloseNoSaveAndNoTheCursorIsBackInTheLine)
{
    // Clicks the form's Close - No Save, answers its question No with `answer`, and types "Y":
    // answers the text of the line afterwards (empty when the keys went nowhere).
    const auto closeAnswerNoAndType = [this](RecordFormWindow& form, QPushButton& close2, ListBox& input, bool byEscape,
                                         int row) {
        if (byEscape) dialogs().escape(kThrowAway);
        else dialogs().pressReturn(kThrowAway);
        // On a desktop the question takes the keys while it is up.
        dialogs().boxesTakeActivation = true;
        QTest::mouseClick(&close2, Qt::LeftButton);
        Pump();
        dialogs().boxesTakeActivation = false;
        EXPECT_FALSE(form.isClosed());
        EXPECT_TRUE(keysInAField()) << "after No the keys went to "
                                    << (focused() ? focused()->objectName().toStdString() : "nothing");
        if (qobject_cast<QLineEdit*>(focused())) type(QStringLiteral("Y"));
        return input.cell(row, InputCol::Value);
    };

    // Add Records: the cursor stood between the "e"s of "Lee".
    typeAStudent();
    d().Input.editCell(1, InputCol::Value);
    Pump();
    press(Qt::Key_End);
    press(Qt::Key_Left);
    EXPECT_EQ(closeAnswerNoAndType(d(), d().Close2, d().Input, false, 1), QStringLiteral("LeYe"));
    dialogs().answer(kThrowAway, QStringLiteral("Yes"));
    press(Qt::Key_Escape);
    ASSERT_FALSE(isOpen(QStringLiteral("AddRecord")));

    // Change Records: typed at the start of the first name.
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    roster().setListIndex(0);
    S().ChangeStudent.push();
    ASSERT_TRUE(keysInAField());
    press(Qt::Key_Home);
    type(QStringLiteral("X"));
    EXPECT_EQ(closeAnswerNoAndType(d(), d().Close2, d().Input, true, 0), QStringLiteral("XYBo"));
    dialogs().answer(kThrowAway, QStringLiteral("Yes"));
    press(Qt::Key_Escape);
    ASSERT_FALSE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(roster().cell(0, StudentCol::FirstName), QStringLiteral("Bo"));

    // The director forms, added and changed.
    DirectorWindow& directors = Director();
    directors.show();
    QString added, changed;
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        auto& form = static_cast<DirectorAddRecordWindow&>(w);
        ASSERT_TRUE(keysInAField());
        type(QStringLiteral("Pat"));
        press(Qt::Key_Left);
        added = closeAnswerNoAndType(form, form.Close2, form.Input, true, 0);
        dialogs().answer(kThrowAway, QStringLiteral("Yes"));
        press(Qt::Key_Escape);
    });
    directors.Add.push();
    Pump();
    EXPECT_EQ(added, QStringLiteral("PaYt"));
    ASSERT_GT(directors.DirectorList.rowCount(), 0);
    directors.DirectorList.setListIndex(0);
    const QString first = directors.DirectorList.cell(0, 0);
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        auto& form = static_cast<DirectorAddRecordWindow&>(w);
        ASSERT_TRUE(keysInAField());
        press(Qt::Key_Home);
        type(QStringLiteral("X"));
        changed = closeAnswerNoAndType(form, form.Close2, form.Input, false, 0);
        dialogs().answer(kThrowAway, QStringLiteral("Yes"));
        press(Qt::Key_Escape);
    });
    directors.ChangeDirector.push();
    Pump();
    EXPECT_EQ(changed, QStringLiteral("XY") + first);
    EXPECT_EQ(directors.DirectorList.cell(0, 0), first);
}

// A letter with Alt opens nothing while a form is up (the menus are out of its reach): it types
// nothing, beeps, and Grade's digits stay digits, wherever the cursor stood.
TEST_F(FormKeysTest, AltWithALetterNeverTypes)
{
    S().Add.push();
    ASSERT_TRUE(keysInAField());
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    type(QStringLiteral("231"));
    press(Qt::Key_Left);
    const int beeps = dialogs().beeps;
    press(Qt::Key_F, Qt::AltModifier);
    press(Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(value(2), QStringLiteral("231"));
    EXPECT_EQ(dialogs().beeps, beeps + 2);
    ASSERT_TRUE(keysInAField());
    type(QStringLiteral("0"));
    EXPECT_EQ(value(2), QStringLiteral("2301"));
    // A character composed by an input method (a dead key) meets Grade's check as typed ones do.
    dialogs().answer(QStringLiteral("The grade is a number"));
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00e9"));
    QCoreApplication::sendEvent(focused(), &composed);
    Pump();
    EXPECT_EQ(value(2), QStringLiteral("2301"));
    QInputMethodEvent digit;
    digit.setCommitString(QStringLiteral("5"));
    QCoreApplication::sendEvent(focused(), &digit);
    Pump();
    EXPECT_EQ(value(2), QStringLiteral("23051"));
    dialogs().answer(kThrowAway, QStringLiteral("Yes"));
    press(Qt::Key_Escape);

    // Change Director Records' first name, as the issue met it.
    DirectorWindow& directors = Director();
    directors.show();
    ASSERT_GT(directors.DirectorList.rowCount(), 0);
    directors.DirectorList.setListIndex(0);
    const QString first = directors.DirectorList.cell(0, 0);
    QString typed;
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        auto& form = static_cast<DirectorAddRecordWindow&>(w);
        ASSERT_TRUE(keysInAField());
        press(Qt::Key_F, Qt::AltModifier);
        press(Qt::Key_E, Qt::AltModifier);
        typed = form.Input.cell(0, InputCol::Value);
        press(Qt::Key_Escape);
    });
    directors.ChangeDirector.push();
    Pump();
    EXPECT_EQ(typed, first);
    EXPECT_FALSE(isOpen(QStringLiteral("DirectorAddRecord"))) << "Alt with a letter changed the record";
}

// The two Add buttons answer to the same letters in the student and the director forms: Alt+A
// pushes the top one, "Add Record - New Input Screen" (the record is added and the form emptied
// for the next), Alt+R "Add Record - Close" (added, and the form closes). The student form had
// them the other way round, so the same keys closed one form and kept the other open.
TEST_F(FormKeysTest, AltAAddsAndKeepsTheFormAndAltRAddsAndClosesInBothAddForms)
{
    const QString keeps = QStringLiteral("&Add Record - New Input Screen");
    const QString closes = QStringLiteral("Add &Record - Close");

    const int none = roster().rowCount();
    typeAStudent();
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), &d().Schools);
    press(Qt::Key_Down);
    EXPECT_EQ(d().AddNew.text(), keeps);
    EXPECT_EQ(d().AddClose.text(), closes);
    press(Qt::Key_A, Qt::AltModifier);
    const int one = roster().rowCount();
    EXPECT_GT(one, none) << "Alt+A added no student";
    EXPECT_TRUE(isOpen(QStringLiteral("AddRecord"))) << "Alt+A closed the student form";
    EXPECT_TRUE(value(0).isEmpty());
    typeAStudent();
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), &d().Schools);
    press(Qt::Key_Down);
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_GT(roster().rowCount(), one) << "Alt+R added no student";
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord"))) << "Alt+R left the student form open";

    DirectorWindow& directors = Director();
    directors.show();
    const int before = directors.DirectorList.rowCount();
    QStringList captions;
    bool stayedOpen = false;
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        auto& form = static_cast<DirectorAddRecordWindow&>(w);
        ASSERT_TRUE(keysInAField());
        captions << form.AddNew.text() << form.AddClose.text();
        form.Input.setCell(DirectorCol::School, InputCol::Value, QStringLiteral("Oak Hill"));
        press(Qt::Key_A, Qt::AltModifier);
        stayedOpen = form.isVisible();
        EXPECT_TRUE(form.Input.cell(DirectorCol::School, InputCol::Value).isEmpty()) << "Alt+A left the form filled";
        form.Input.setCell(DirectorCol::School, InputCol::Value, QStringLiteral("Elm Park"));
        const QPointer<DirectorAddRecordWindow> up(&form);
        press(Qt::Key_R, Qt::AltModifier);
        if (up && up->isVisible()) {
            ADD_FAILURE() << "Alt+R left the director form open";
            up->hide();
        }
    });
    directors.Add.push();
    Pump();
    EXPECT_EQ(captions, QStringList({keeps, closes}));
    EXPECT_TRUE(stayedOpen) << "Alt+A closed the director form";
    EXPECT_EQ(directors.DirectorList.rowCount(), before + 2);
}

// Alt+C is "Close - No Save" in all four forms, whatever button stands above it: in Change
// Director Records it pushed "Change Director Information", and an e-mail address typed to be
// thrown away was saved.
TEST_F(FormKeysTest, AltCClosesWithoutSavingInEveryForm)
{
    const QString closeNoSave = QStringLiteral("&Close - No Save");
    S().Add.push();
    ASSERT_TRUE(keysInAField());
    EXPECT_EQ(d().Close2.text(), closeNoSave) << "Add Records";
    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord"))) << "Alt+C left an empty Add Records open";

    typeAStudent();
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), &d().Schools);
    press(Qt::Key_Down);
    press(Qt::Key_R, Qt::AltModifier);
    ASSERT_FALSE(isOpen(QStringLiteral("AddRecord")));
    const int row = roster().listIndex();
    ASSERT_GE(row, 0) << "Alt+R added no student";
    const QString first = roster().cell(row, StudentCol::FirstName);
    S().ChangeStudent.push();
    ASSERT_TRUE(keysInAField());
    EXPECT_EQ(d().Close2.text(), closeNoSave) << "Change Records";
    type(QStringLiteral("xyz"));
    dialogs().answer(kThrowAway, QStringLiteral("Yes"));
    press(Qt::Key_C, Qt::AltModifier);
    dialogs_->verify();
    EXPECT_FALSE(isOpen(QStringLiteral("AddRecord")));
    EXPECT_EQ(roster().cell(row, StudentCol::FirstName), first) << "Alt+C saved the typing in Change Records";

    DirectorWindow& directors = Director();
    directors.show();
    ListBox& list = directors.DirectorList;
    ASSERT_GT(list.rowCount(), 0);
    const QString email = list.cell(0, DirectorCol::Email);
    QStringList captions;
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        auto& form = static_cast<DirectorAddRecordWindow&>(w);
        ASSERT_TRUE(keysInAField());
        captions << form.Close2.text();
        press(Qt::Key_C, Qt::AltModifier);
    });
    directors.Add.push();
    Pump();
    EXPECT_FALSE(isOpen(QStringLiteral("DirectorAddRecord"))) << "Alt+C left an empty Add Director Records open";

    list.setListIndex(0);
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        auto& form = static_cast<DirectorAddRecordWindow&>(w);
        ASSERT_TRUE(keysInAField());
        captions << form.Close2.text();
        form.Input.setCell(DirectorCol::Email, InputCol::Value, QStringLiteral("typo@school.example"));
        dialogs().answer(kThrowAway, QStringLiteral("Yes"));
        const QPointer<DirectorAddRecordWindow> up(&form);
        press(Qt::Key_C, Qt::AltModifier);
        if (up && up->isVisible()) {
            ADD_FAILURE() << "Alt+C left Change Director Records open";
            up->hide();
        }
    });
    directors.ChangeDirector.push();
    Pump();
    dialogs_->verify();
    EXPECT_EQ(captions, QStringList({closeNoSave, closeNoSave}));
    EXPECT_EQ(list.cell(0, DirectorCol::Email), email) << "Alt+C saved the e-mail typed in Change Director Records";
}

// Tab goes through the Students window as it reads: the roster, then the first row of buttons
// left to right, the search box, then the second and third rows.
TEST_F(FormKeysTest, StudentsTabFollowsTheLayout)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Spring Honors"));
    StudentsWindow& s = S();
    s.show();
    Pump();
    s.Event_Activate();
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    Pump();
    ASSERT_TRUE(s.Add.isEnabled());
    ASSERT_TRUE(s.ChangeStudent.isEnabled());
    s.StudentList.setFocus();
    ASSERT_TRUE(WaitForFocus([&] { return s.StudentList.hasFocus() && focused(); }));
    const QStringList expected = {
        "EmailRegistration", "UseMyTimes", "ScrambleIDs", "ScrambleSchedule", "ChangeAnID", "Add",
        "FindThis", "PushButton1",
        "Primaries", "RenumberIDs", "RemoveDups", "TextFileSave", "ChangeStudent",
        "Secondaries", "SwitchTimes", "TimeBySeq", "Print", "Delete"};
    QStringList went;
    for (int i = 0; i < int(expected.size()); ++i) {
        press(Qt::Key_Tab);
        QWidget* at = focused();
        // A control inside another (the list's view, a field's editor) counts as its control.
        while (at && at->objectName().isEmpty()) at = at->parentWidget();
        went << (at ? at->objectName() : QStringLiteral("(none)"));
    }
    EXPECT_EQ(went, expected) << went.join(QStringLiteral(", ")).toStdString();
    // And round to the roster again; Shift+Tab goes back the same way.
    press(Qt::Key_Tab);
    QWidget* at = focused();
    while (at && at->objectName().isEmpty()) at = at->parentWidget();
    EXPECT_EQ(at ? at->objectName() : QString(), QStringLiteral("StudentList"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    at = focused();
    while (at && at->objectName().isEmpty()) at = at->parentWidget();
    EXPECT_EQ(at ? at->objectName() : QString(), QStringLiteral("Delete"));
}

} // namespace
