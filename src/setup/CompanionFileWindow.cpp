/*
 * Collects and checks the settings that go into the companion file, then carries the extra fields
 * over to the roster and director lists as column headings. Continue runs the checks one after
 * another, and the first that fails leaves the window open; only when all have passed are the
 * headings set and the window hidden. Abort and the close box hide it too, but tick Abort2 first,
 * which is how the waiting writer tells the two outcomes apart. The controls themselves hold all
 * the state, so the handlers read and correct them in place.
 */
#include "setup/CompanionFileWindow.h"

#include "app/App.h"
#include "formats/CompanionCategories.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/Keys.h"
#include "platform/core/Text.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"


namespace {

// The help texts are turned into strings with fromLatin1, which takes one byte as one character.
// Keep them to plain ASCII: a character saved as several bytes in UTF-8 would show up as several
// wrong ones.
const char* kExplanation =
    "This screen allows you to create the Categories.txt file that Remote Registration needs to "
    "work properly. It tells Remote Registration which categories will be used and if additional "
    "data is required of those who register for the event.\n\n"
    "Remote Registration already requests this information of the director: first/last name, "
    "school address, email, music room/home/cell phones. You may add four more data fields.\n\n"
    "Remote Registration requests this information of the student: first/last name, grade, "
    "category, early/late? You may add as many as you wish.\n\n"
    "Remote Registration allows students to register for an early or late audition. You may "
    "turn this feature on/off below.\n\n"
    "If you complete the server directory field, Remote Registration will attempt to send data "
    "files to the Tessivar web site. If you complete the email address field, it will attempt to "
    "send data files to the specified email address. If you complete both, Remote Registration "
    "will attempt to send to the web site first, then if unsuccessful will email.";

const char* kEventCodeHelp =
    "Remote Registration needs a four letter event code for saving files. For example, the "
    "Lakeside Area Honor Choir might use LAHC. If you are registering more than one event at the "
    "same time, be sure this code is different for each audition group.\n\n"
    "Do not use an illegal character for your operating system.";

const char* kServerDirHelp =
    "Remote Registration files are kept on the remote registration server. You must specify the "
    "directory where they are to be stored. The directory is typically the initials of your "
    "association. (For example: NVMEA) Making a mistake in this entry will mean that your Remote "
    "Registration files cannot be saved, or they'll be saved in a wrong location. If you are "
    "unsure, ask the person who looks after your association's registration server.";

// Control characters, line breaks among them, and the Unicode line and paragraph separators.
bool holdsControlCharacter(const QString& s)
{
    for (QChar c : s) {
        // The two separators are named one by one because Unicode puts them in categories of their
        // own, not among the control characters, so the category test alone would let them
        // through.
        if (c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029))
            return true;
    }
    return false;
}


// The number of characters the organiser sees (a character outside the basic plane is one).
qsizetype characterCount(const QString& s)
{
    // QString::size() counts UTF-16 units, so three letters and one emoji would give 5; converted
    // to UCS-4 they give 4.
    return s.toUcs4().size();
}

} // namespace

bool badServerDirectory(const QString& dir)
{
    // Two dots are refused wherever they stand, so "A..B" fails as well as "..". An empty
    // directory passes here; whether a blank is meant is asked separately by the Continue handler.
    return dir.contains(QLatin1Char('/')) || dir.contains(QLatin1Char('\\')) ||
           dir.contains(QStringLiteral("..")) || holdsControlCharacter(dir);
}

namespace {

QString markNote()
{
    return QStringLiteral("Note: It may not begin with \"%1\"; in the companion file that starts a new event.")
        .arg(QString::fromLatin1(kCompanionEventMark));
}

// The next row for the tab key: the row below, or the first after the last.
int nextRowForTab(int row, int rows)
{
    // With four rows, row 1 leads to row 2 and row 3 wraps to row 0. A single row leads back to
    // itself.
    return row + 1 >= rows ? 0 : row + 1;
}

} // namespace

CompanionFileWindow::CompanionFileWindow()
    : DataWindow(QStringLiteral("CompanionFile"),
                 QStringLiteral("Create Companion File (Categories.txt) for Remote Registration"), 585, 574,
                 QString()),
      StaticText1(this, QStringLiteral("StaticText1"), 17, 17, 548, 315, QString::fromLatin1(kExplanation), true),
      DirectorInput(this, QStringLiteral("DirectorInput")),
      StudentInput(this, QStringLiteral("StudentInput")),
      AllowEarly(this, QStringLiteral("AllowEarly"), 17, 501, 182, 20, QStringLiteral("Allow Early Registration.")),
      AllowLate(this, QStringLiteral("AllowLate"), 17, 533, 183, 20, QStringLiteral("Allow Late Registration.")),
      LittleArrows1(this, QStringLiteral("LittleArrows1"), 305, 344, 13, 23),
      InputCount(this, QStringLiteral("InputCount"), 318, 344, 33, 20, QStringLiteral("0")),
      EventCode(this, QStringLiteral("EventCode"), 244, 532, 80, 22),
      FourLetterEventCode(this, QStringLiteral("FourLetterEventCode"), 233, 494, 100, 34,
                          QStringLiteral("Four Letter\nEvent Code"), true),
      PushButton1(this, QStringLiteral("PushButton1"), 485, 534, 80, 20, QStringLiteral("Continue")),
      Abort(this, QStringLiteral("Abort"), 393, 534, 80, 20, QStringLiteral("Abort")),
      Abort2(this, QStringLiteral("Abort2"), 369, 534, 21, 20),
      ServeDir(this, QStringLiteral("ServeDir"), 216, 404, 135, 22),
      StaticText2(this, QStringLiteral("StaticText2"), 216, 385, 135, 18, QStringLiteral("Server Directory")),
      EmailAddress(this, QStringLiteral("EmailAddress"), 20, 467, 331, 22),
      StaticText3(this, QStringLiteral("StaticText3"), 20, 448, 331, 18, QStringLiteral("Email Address"))
{
    DirectorInput.setBounds(20, 344, 183, 95);
    DirectorInput.setColumnCount(2);
    DirectorInput.setHeadings({QStringLiteral("Director Input"), QStringLiteral("Req")});
    DirectorInput.setColumnWidths(QStringLiteral(",20%"));

    StudentInput.setBounds(363, 344, 202, 166);
    StudentInput.setColumnCount(3);
    StudentInput.setHeadings({QStringLiteral("#"), QStringLiteral("Student Input"), QStringLiteral("Req")});
    StudentInput.setColumnWidths(QStringLiteral("15%,,20%"));

    for (ListBox* l : {&DirectorInput, &StudentInput})
        for (int c = 0; c < l->columnCount(); ++c) l->setColumnSortDirection(c, 0);

    Abort2.hide();

    const QString studentHelp = QStringLiteral(
        "To add additional data fields for student input in Remote Registration, click the up arrow "
        "to the left of this box. To remove the last field, click the down arrow. Use the tab key to "
        "move quickly through the list.");
    DirectorInput.setToolTip(QStringLiteral(
        "You may add up to four additional field for director input in Remote Registration. Use "
        "the tab key to move quickly through the list."));
    StudentInput.setToolTip(studentHelp);
    LittleArrows1.setToolTip(QStringLiteral(
        "To add additional data fields for student input in Remote Registration, click the up arrow. "
        "To remove the last field, click the down arrow. Use the tab key to move quickly through the "
        "list."));
    InputCount.setToolTip(QStringLiteral("The number of additional student data fields."));
    AllowEarly.setToolTip(QStringLiteral(
        "If you wish for directors to be able to request an early time slot, check here."));
    AllowLate.setToolTip(QStringLiteral(
        "If you wish for directors to be able to request a late time slot, check here."));
    EventCode.setToolTip(QString::fromLatin1(kEventCodeHelp));
    FourLetterEventCode.setToolTip(QString::fromLatin1(kEventCodeHelp));
    ServeDir.setToolTip(QString::fromLatin1(kServerDirHelp));
    StaticText2.setToolTip(QString::fromLatin1(kServerDirHelp));

    // The two Open handlers are not among those bound here, so the constructor calls them itself.
    // They set the column types and the starting count, and need the column counts set above.
    bindHandlers();
    DirectorInput_Open();
    StudentInput_Open();
}

void CompanionFileWindow::bindHandlers()
{
    DirectorInput.CellKeyDown = [this](int r, int c, int k) { return DirectorInput_CellKeyDown(r, c, k); };
    StudentInput.CellKeyDown = [this](int r, int c, int k) { return StudentInput_CellKeyDown(r, c, k); };
    DirectorInput.GotFocus = [this] { DirectorInput_GotFocus(); };
    LittleArrows1.Up = [this] { LittleArrows1_Up(); };
    LittleArrows1.Down = [this] { LittleArrows1_Down(); };
    PushButton1.Action = [this] { PushButton1_Action(); };
    Abort.Action = [this] { Abort_Action(); };
}

// --- The lists -------------------------------------------------------------------------------

void CompanionFileWindow::DirectorInput_Open()
{
    DirectorInput.setColumnType(DirectorInputCol::Label, ColumnType::Editable);
    DirectorInput.setColumnType(DirectorInputCol::Required, ColumnType::CheckBox);
}

void CompanionFileWindow::DirectorInput_GotFocus()
{
    // The four extra director fields; no control adds or removes rows afterwards.
    if (DirectorInput.rowCount() > 0) return;
    // Rows are created on the first focus, not in the constructor, so until then the list is
    // empty. The guard above makes the call repeatable: AddDirectorHeadings uses it to be sure of
    // four rows, and rows already filled in are left alone.
    for (int k = 0; k < 4; ++k) DirectorInput.addRow({QString(), QString()});
}

bool CompanionFileWindow::DirectorInput_CellKeyDown(int row, int column, int key)
{
    if (key != Key::Tab) return false;
    // Tab stays in the same column, so the organiser can type one label after another down the
    // list, or go down the check boxes.
    DirectorInput.editCell(nextRowForTab(row, DirectorInput.rowCount()), column);
    return true;
}

void CompanionFileWindow::StudentInput_Open()
{
    StudentInput.setColumnType(StudentInputCol::Label, ColumnType::Editable);
    StudentInput.setColumnType(StudentInputCol::Required, ColumnType::CheckBox);
    InputCount.setText(QString::number(StudentInput.rowCount()));
}

bool CompanionFileWindow::StudentInput_CellKeyDown(int row, int column, int key)
{
    if (key != Key::Tab) return false;
    StudentInput.editCell(nextRowForTab(row, StudentInput.rowCount()), column);
    return true;
}

void CompanionFileWindow::LittleArrows1_Up()
{
    // The new number comes from the displayed count, not from the list, so the two must be kept in
    // step: at "2" the text becomes "3" and the added row is numbered 3. Code that adds or removes
    // student rows elsewhere has to update InputCount as well.
    const int n = IntVal(InputCount.text()) + 1;
    InputCount.setText(QString::number(n));
    StudentInput.addRow({QString::number(n), QString(), QString()});
}

void CompanionFileWindow::LittleArrows1_Down()
{
    // Without this guard a click on an empty list would take the count to -1 and ask for the
    // removal of a row that does not exist.
    if (StudentInput.rowCount() == 0) return;
    const int n = IntVal(InputCount.text()) - 1;
    InputCount.setText(QString::number(n));
    // Only the last row goes, so the remaining rows stay numbered 1, 2, 3 without a gap.
    StudentInput.removeRow(StudentInput.lastIndex());
}

// --- Continue and Abort ------------------------------------------------------------------------

void CompanionFileWindow::PushButton1_Action()
{
    // The code ends a block of the companion file and names the service's files: exactly four
    // characters, none of which may break a line.
    const QString code = EventCode.text();
    if (characterCount(code) != 4 || holdsControlCharacter(code)) {
        MsgBox(QStringLiteral("Please correct the four letter event code."));
        return;
    }
    // A line of the companion file that begins with the event mark reads back as another
    // event, so no value that stands on a line of its own may begin with it.
    if (StartsCompanionEvent(code)) {
        MsgBox(QStringLiteral("Please correct the four letter event code.") + kEol + kEol + markNote());
        return;
    }

    // The corrected text is put back into the field, because the field is the store the file is
    // written from: " nvmea " becomes "NVMEA". The copy in dir is taken after both steps, so the
    // checks below see what will be stored.
    ServeDir.setText(ServeDir.text().toUpper());
    ServeDir.setText(ServeDir.text().trimmed());
    const QString dir = ServeDir.text();
    // Outer spaces are gone by now, so this catches those inside the name, such as "NV MEA". It
    // comes before the general check to give a message of its own.
    if (dir.contains(QLatin1Char(' '))) {
        MsgBox(QStringLiteral("Please correct the Server Directory.") + kEol + kEol +
               QStringLiteral("Note: Spaces are not allowed."));
        return;
    }
    if (badServerDirectory(dir)) {
        MsgBox(QStringLiteral("Please correct the Server Directory.") + kEol + kEol +
               QStringLiteral("Note: Slashes, \"..\" and control characters are not allowed."));
        return;
    }
    // A blank directory is allowed, but only once the organiser has confirmed it; another answer
    // returns to the window with nothing else changed.
    if (dir.isEmpty() &&
        AskYesNo(QStringLiteral("Did you mean to leave the Server Director blank?"), MsgIcon::Question,
                 Answer::Yes) != Answer::Yes)
        return;

    EmailAddress.setText(EmailAddress.text().trimmed());
    // This comes before the check of the address's form, since that one can be overruled by the
    // organiser and this one cannot: a line starting with the mark would split the event in the
    // file.
    if (StartsCompanionEvent(EmailAddress.text())) {
        MsgBox(QStringLiteral("Please correct the email address.") + kEol + kEol + markNote());
        return;
    }
    if (!EmailAddress.text().isEmpty()) {
        if (!CheckValidEmailAddress(EmailAddress.text())) return;
    } else if (AskYesNo(QStringLiteral("Did you mean to leave the email address blank?"), MsgIcon::Question,
                        Answer::Yes) != Answer::Yes) {
        return;
    }

    // The field names are the last of the entries to be checked, and no list outside this window
    // has been touched up to here, so each refusal above leaves the roster and director headings
    // as they were.
    if (!CheckFieldNames()) return;

    // The student fields become the roster's columns, which a run reads.
    if (RefusedWhileRunning(QStringLiteral("Create Companion File for Remote Registration"))) return;
    // The headings are set before the window is hidden, so they are in place by the time the
    // writer that waits on it goes on.
    AddColumns();
    hide();
}

bool CompanionFileWindow::CheckFieldNames()
{
    auto refused = [](const QString& which, const QString& name) {
        // The result is true when the name is refused and the message has been shown. The callers
        // stop at the first such name, so the organiser corrects them one at a time.
        if (!StartsCompanionEvent(name)) return false;
        MsgBox(QStringLiteral("Please correct the %1 \"%2\".").arg(which, name) + kEol + kEol + markNote());
        return true;
    };
    // If the director list never had the focus it has no rows, and this loop passes at once.
    for (int k = 0; k < DirectorInput.rowCount(); ++k)
        if (refused(QStringLiteral("director field"), DirectorInput.cell(k, DirectorInputCol::Label))) return false;
    for (int k = 0; k < StudentInput.rowCount(); ++k)
        if (refused(QStringLiteral("student field"), StudentInput.cell(k, StudentInputCol::Label))) return false;
    return true;
}

void CompanionFileWindow::Abort_Action()
{
    // What was typed stays: it is part of the event's settings. Only the file is not written.
    Abort2.setValue(true);
    hide();
}

void CompanionFileWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    // An earlier Abort must not count against this visit, so the flag is cleared each time the
    // window is activated.
    Abort2.setValue(false);
}

bool CompanionFileWindow::Event_CancelClose(bool appQuitting)
{
    // When the application quits or everything is being cleared, the close goes ahead without
    // being treated as an Abort. Otherwise the window is only hidden and the close is cancelled,
    // since destroying it would lose the settings its controls hold.
    if (appQuitting || App().ClearAllVariables) return false;
    // The writer waiting on this window must learn that nothing is to be written.
    Abort_Action();
    return true;
}

// --- Headings of the roster and director lists ----------------------------------------------

void CompanionFileWindow::AddColumns()
{
    AddStudentHeadings();
    AddDirectorHeadings();
}

void CompanionFileWindow::AddStudentHeadings()
{
    const int n = StudentInput.rowCount();
    // Without student fields the roster keeps whatever extra columns it has.
    if (n == 0) return;
    ListBox& list = Students().StudentList;
    // The columns must exist before their headings are set. The count is set outright, not added
    // to: with two fields the last column is Extra + 1, and columns left from a longer set of
    // fields drop out.
    list.setColumnCount(StudentCol::Extra + n);
    for (int k = 0; k < n; ++k)
        list.setHeading(StudentCol::Extra + k, StudentInput.cell(k, StudentInputCol::Label) +
                                    (StudentInput.cellCheck(k, StudentInputCol::Required) ? QStringLiteral("*") : QString()));
    // The master copies of linked records keep the roster's layout.
    Links().FollowRosterColumns();
}

void CompanionFileWindow::AddDirectorHeadings()
{
    // The loop below reads rows 0 to 3, which do not exist yet if the organiser never clicked into
    // the list; this call creates them when needed.
    DirectorInput_GotFocus();
    ListBox& list = Director().DirectorList;
    // Columns count from 0, so the number needed is the last index plus one.
    list.setColumnCount(DirectorCol::Extra4 + 1);
    // Unlike the student fields, all four are written each time, so a label left blank also blanks
    // the heading it had before.
    for (int k = 0; k < 4; ++k)
        list.setHeading(DirectorCol::Extra1 + k, DirectorInput.cell(k, DirectorInputCol::Label) +
                                    (DirectorInput.cellCheck(k, DirectorInputCol::Required) ? QStringLiteral("*") : QString()));
}

bool CompanionFileWindow::CheckValidEmailAddress(const QString& address)
{
    // The list is split once, on the first call, and kept. Each ending includes its dot, so
    // "a@bcom" does not pass for ".com".
    static const QStringList endings =
        QStringLiteral(".aero|.biz|.com|.coop|.edu|.gov|.info|.int|.jobs|.mil|.mobi|.museum|.name|"
                       ".net|.org|.pro|.tel|.travel|.us|.rus")
            .split(QLatin1Char('|'));
    bool endingKnown = false;
    for (const QString& e : endings) {
        if (address.endsWith(e, Qt::CaseInsensitive)) {
            endingKnown = true;
            break;
        }
    }
    const bool looksRight = !address.startsWith(QLatin1Char('@')) && address.count(QLatin1Char('@')) == 1 &&
                            endingKnown && !holdsControlCharacter(address);
    if (looksRight) return true;
    return AskYesNo(QStringLiteral("The email address may be invalid. Accept anyway?"), MsgIcon::Question,
                    Answer::Yes) == Answer::Yes;
}

CompanionFileWindow& CompanionFile() { return windowInstance<CompanionFileWindow>(); }
