// What the organiser does with the roster's buttons: adding and editing students (the openers of
// the dialog), deleting a student everywhere, the text export, the tool buttons with their
// guards, changing single IDs by hand and the find box.

#include "roster/StudentsWindow.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "mail/EmailResultsWindow.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/DirectorWindow.h"
#include "rostertools/RemoveDuplicatesWindow.h"
#include "rostertools/RenumberStudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "schedule/MyTimeScheduleWindow.h"
#include "schedule/TimeBySequenceWindow.h"
#include "schedule/StudentIds.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimer>

namespace {

const QColor kNotFound(255, 0, 0);
const QColor kWhite(255, 255, 255);

// True, after telling the organiser, once judging has begun: judged cards and results rows
// hold the students' IDs and times.
bool refusedOnceJudged(const QString& message)
{
    if (!SetupWindow::judgingHasBegun()) return false;
    MsgBox(message);
    return true;
}

// The add/edit dialog starts afresh at every opening: one left open goes first, after asking
// when it holds typing. Kept (No), it comes to the front and nothing new opens: false.
bool closeAddRecordDialog()
{
    AddRecordWindow* open = existingWindow<AddRecordWindow>();
    if (!open || open->close()) return true;
    open->show();
    return false;
}

} // namespace

namespace {

// Whether one of ids names the student who waits part-way at the Judge window.
bool waitsAtJudge(const QStringList& ids)
{
    const JudgeWindow* judge = existingWindow<JudgeWindow>();
    if (!judge || !judge->studentPartWay()) return false;
    // However he was typed in or fed, the station holds him by the whole ID of his record.
    const QString waiting = judge->ScoreStudent.cell(0, ScoreStudentCol::ID);
    const QString filedUnder = IsSecondaryRecord(judge->ScoreStudent, 0) ? LinkKey(judge->ScoreStudent, 0) : QString();
    for (const QString& id : ids) {
        if (id.isEmpty()) continue;
        if (SameStudentId(id, waiting) || (!filedUnder.isEmpty() && SameStudentId(id, filedUnder))) return true;
    }
    return false;
}

} // namespace

bool RefusedForWaitingStudent(const QString& command, const QStringList& ids)
{
    return waitsAtJudge(ids) && RefusedWhileStudentWaits(command);
}

// --- Adding and editing -------------------------------------------------------------------------

void StudentsWindow::Add_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Add Student"))) return;
    if (closeAddRecordDialog()) AddRecord().openForAdd();
}

void StudentsWindow::ChangeStudent_Action()
{
    const int row = StudentList.listIndex();
    if (row < 0) return;
    if (RefusedWhileRunning(QStringLiteral("Edit Student"))) return;
    // His score grid was built for his category and judge room as they are now.
    if (RefusedForWaitingStudent(QStringLiteral("Edit Student"), {StudentList.cell(row, StudentCol::ID)})) return;
    if (closeAddRecordDialog()) AddRecord().openForEdit(row);
}

bool StudentsWindow::HasStudentBeenScored(int row)
{
    const QString id = StudentList.cell(row, StudentCol::ID);
    if (id.isEmpty()) return false;
    const ListBox& results = Results().rList;
    for (int r = 0; r < results.rowCount(); ++r) {
        // A linked student's results rows carry his primary record's ID as their link key.
        if (!SameStudentId(results.cell(r, ResultsCol::ID), id) &&
            !SameStudentId(ListModel::tagText(results.cellTag(r, ResultsTag::LinkKey)), id))
            continue;
        Beep();
        MsgBox(QStringLiteral("Scores have already been generated for ") + StudentList.cell(row, StudentCol::FirstName) +
               QLatin1Char(' ') + StudentList.cell(row, StudentCol::LastName) + QLatin1Char('.') + kEol + kEol +
               QStringLiteral("If you would like to change this record, delete the student from the results screen."));
        return true;
    }
    return false;
}

// --- Deleting -----------------------------------------------------------------------------------

void StudentsWindow::Delete_Action()
{
    const int row = StudentList.listIndex();
    if (row < 0) return;
    // A run reads the roster, the judged cards and the results from its start to its end.
    if (RefusedWhileRunning(QStringLiteral("Delete Student"))) return;
    // The whole link group goes, listed or hidden: the primary and every secondary record.
    const QString own = StudentList.cell(row, StudentCol::ID);
    QStringList group;
    if (IsPrimaryRecord(StudentList, row)) {
        group = LinkedIds(StudentList, row);
    } else if (IsSecondaryRecord(StudentList, row)) {
        group << LinkKey(StudentList, row);
        group += LinkedIds(StudentList, row);
    }
    if (RefusedForWaitingStudent(QStringLiteral("Delete Student"), QStringList(group) << own)) return;
    if (AskYesNo(QStringLiteral("Are you sure you want to delete ") + StudentList.cell(row, StudentCol::FirstName) +
                     QLatin1Char(' ') + StudentList.cell(row, StudentCol::LastName) + QLatin1Char('?'),
                 MsgIcon::Question, Answer::No) != Answer::Yes)
        return;
    // The row chosen goes itself (another row may carry the same ID by mistake); the rest of
    // the student's rows go by ID.
    StudentList.removeRow(row);
    App().DeleteStudentAllRecords({own}, 1);
    App().DeleteStudentAllRecords(group, 0);
    CalculateStudentCountBox();
    Judge().RunBackupThread();
}

// --- The text export ----------------------------------------------------------------------------

QString StudentsWindow::textFileName(const QString& eventName, bool withDirectors) const
{
    // The title carries the event name, which may hold characters a file name cannot.
    QString name = titleFor(eventName) + (withDirectors ? QStringLiteral(" with Directors") : QString()) +
                   QStringLiteral(" - Text File.txt");
    for (QChar bad : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')}) name.replace(bad, QLatin1Char('-'));
    return name;
}

void StudentsWindow::TextFileSave_Action()
{
    if (StudentList.rowCount() == 0) return;
    MsgBox(QStringLiteral("This module allows the data in this screen to be saved as a text file with tabs after "
                          "each field and a carriage return at the end of each record. This is commonly called a "
                          "tab delimited text file.") +
           kEol + kEol + QStringLiteral("The file can be imported to most spreadsheets and data bases."));
    const Answer answer = AskYesNoCancel(QStringLiteral("Would you like to add the data from the DIRECTORS' screen?"),
                                         MsgIcon::Question, Answer::Cancel);
    if (answer == Answer::Cancel) return;
    const bool withDirectors = answer == Answer::Yes;
    const QString path = AskSaveFile(QStringLiteral("Save as Text"), textFileName(App().eventName(), withDirectors),
                                     QStringLiteral("Text (*.txt)"), QStringLiteral(".txt"), false);
    if (path.isEmpty()) return;
    // The file holds what the lists hold as committed, a cell being typed in as it was before its
    // editing (its typing goes on untouched).
    const CommittedTextOnly committed;

    // Each school's first director record, found once for the whole roster.
    const ListBox& directors = Director().DirectorList;
    QHash<QString, int> directorOf;
    for (int d = directors.rowCount() - 1; d >= 0; --d)
        directorOf[directors.cell(d, DirectorCol::School).toCaseFolded()] = d;
    QStringList missing;
    QSet<QString> missingKeys;

    QString text;
    for (int r = 0; r < StudentList.rowCount(); ++r) {
        QString line;
        for (int c = 0; c < StudentList.columnCount(); ++c)
            line += OneLine(StudentList.cell(r, c), true) + QLatin1Char('\t');
        if (withDirectors) {
            const QString school = StudentList.cell(r, StudentCol::School);
            const int d = directorOf.value(school.toCaseFolded(), -1);
            if (d >= 0) {
                for (int c = 0; c < directors.columnCount(); ++c)
                    if (c != DirectorCol::School) line += OneLine(directors.cell(d, c), true) + QLatin1Char('\t');
            } else if (!missingKeys.contains(school.toCaseFolded())) {
                missingKeys.insert(school.toCaseFolded());
                missing << school;
            }
        }
        text += line + kExportLineEnd;
    }
    if (!WriteTextFileOrSay(path, text)) return;
    if (!missing.isEmpty()) {
        QStringList lines;
        for (const QString& school : missing) lines << school + QStringLiteral(" was not found in the Director listing.");
        MsgBox(lines.join(kEol));
    }
    Beep();
    // The file written, with its folder: the organiser may have typed another name or folder.
    MsgBox(QDir::toNativeSeparators(path) + QStringLiteral(" has been saved."));
}

// --- The tool buttons ---------------------------------------------------------------------------

void StudentsWindow::RemoveDups_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Remove Duplicates"))) return;
    if (RefusedWhileStudentWaits(QStringLiteral("Remove Duplicates"))) return;
    if (Judged().IsAnythingHidden()) return;
    RemoveDuplicates().showModal();
}

void StudentsWindow::RenumberIDs_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Renumber IDs"))) return;
    if (RefusedWhileStudentWaits(QStringLiteral("Renumber IDs"))) return;
    if (refusedOnceJudged(QStringLiteral("Renumbering IDs is not allowed after judging has begun."))) return;
    if (Judged().IsAnythingHidden()) return;
    RenumberStudents().show();
}

void StudentsWindow::ScrambleSchedule_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Scramble Schedule"))) return;
    App().ScrambleSchedule();
}

void StudentsWindow::ScrambleIDs_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Scramble IDs"))) return;
    if (RefusedWhileStudentWaits(QStringLiteral("Scramble IDs"))) return;
    ScrambleStudentIDs();
}

void StudentsWindow::Print_Action()
{
    App()._FilePrint_Action();
}

void StudentsWindow::ChangeAnID_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Change An ID"))) {
        // The column stays closed until the run has ended.
        StudentList.setColumnType(StudentCol::ID, ColumnType::Default);
        return;
    }
    const Answer a = AskYesNo(
        QStringLiteral("This button allows ID numbers to be changed one at a time. Double click anywhere in the ID "
                       "column to make a change. Use Tab to move through the column. When you're done, click the "
                       "'Change an ID' button again and answer NO to protect the column from further changes. Back "
                       "up before proceeding.      WARNING!!!    Wrong IDs can wreak havoc with your audition!  "
                       "Manually modifying IDs is NOT recommended. Do you wish to continue?"),
        MsgIcon::Caution, Answer::No);
    StudentList.setColumnType(StudentCol::ID, a == Answer::Yes ? ColumnType::Editable : ColumnType::Default);
}

void StudentsWindow::SwitchTimes_Action()
{
    MsgBox(QStringLiteral("To switch times between two students with the same judge number, while holding down "
                          "the Ctrl key, click on the two students."));
}

void StudentsWindow::TimeBySeq_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Time By Sequence"))) return;
    if (refusedOnceJudged(QStringLiteral("Changing the time schedule is not allowed after judging has begun."))) return;
    if (Judged().IsAnythingHidden()) return;
    TimeBySequence().show();
}

void StudentsWindow::UseMyTimes_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Use My Times"))) return;
    MyTimeSchedule().showModal();
}

void StudentsWindow::EmailRegistration_Action()
{
    OpenEmailRegistration();
}

// --- Changing an ID by hand ---------------------------------------------------------------------

namespace {

// Whether scores are filed under the ID: a judged card or a results row carries it as its own
// ID or as the link key of a linked student's card or row. Re-scoring, receipts, the results
// e-mail, the No Shows and the judged list find a student's scores by his whole ID, so the ID
// of a judged student never changes, the fixed-slot mark after his number included: his
// results would stay under the old ID and he would be a no-show under the new one.
bool scoresFiledUnder(const QString& id)
{
    if (id.isEmpty()) return false;
    const auto holds = [&id](const ListModel& list, int idColumn, int linkTag) {
        for (int r = 0; r < list.rowCount(); ++r)
            if (SameStudentId(list.cell(r, idColumn), id) || SameStudentId(ListModel::tagText(list.cellTag(r, linkTag)), id))
                return true;
        return false;
    };
    return holds(Judged().JudgedList, JudgedCol::ID, JudgedTag::PrimaryOrSecondaries) ||
           holds(Results().rList, ResultsCol::ID, ResultsTag::LinkKey);
}

// The row of the master copy of the linked record whose ID is `id`, in the Links list of its
// kind: -1 when that list holds no copy of it, or more than one (then nobody can tell which
// one is the record's).
int masterCopyRow(const ListBox& master, const QString& id)
{
    int found = -1;
    for (int r = 0; r < master.rowCount(); ++r) {
        if (!SameStudentId(master.cell(r, StudentCol::ID), id)) continue;
        if (found >= 0) return -1;
        found = r;
    }
    return found;
}

// A linked record is named by its ID in its master copy and in the link tags of its group (a
// primary by its secondaries' link key, a secondary in the ID lists of the others): all of them
// take the new ID, so that hiding and listing the records again, the judging station and the
// event file still find the group whole.
void carryIdThroughLinks(ListBox& master, int masterRow, const QString& from, const QString& to)
{
    master.setCell(masterRow, StudentCol::ID, to);
    LinksWindow& links = Links();
    const int idTags[] = {LinkTag::Key, LinkTag::FirstId, LinkTag::FirstId + 1, LinkTag::FirstId + 2,
                          LinkTag::FirstId + 3};
    for (ListBox* list : {&Students().StudentList, &links.Primary, &links.Secondary})
        for (int r = 0; r < list->rowCount(); ++r)
            for (int t : idTags)
                if (t < list->columnCount() && !from.isEmpty() && SameStudentId(ListModel::tagText(list->cellTag(r, t)), from))
                    list->setCellTag(r, t, to);
}

} // namespace

void StudentsWindow::StudentList_CellGotFocus(int row, int column)
{
    if (column == StudentCol::Time) holdTimeText = StudentList.cell(row, StudentCol::Time);
    if (column != StudentCol::ID || StudentList.columnType(StudentCol::ID) != ColumnType::Editable) return;
    holdIdText = StudentList.cell(row, StudentCol::ID);
    HoldID = IntVal(holdIdText);
}

void StudentsWindow::StudentList_CellLostFocus(int row, int column)
{
    if (column != StudentCol::ID || StudentList.columnType(StudentCol::ID) != ColumnType::Editable) return;
    const QString typed = StudentList.cell(row, StudentCol::ID);
    if (typed == holdIdText) return;
    // Judged cards, results and link tags find a student by his ID: an ID that no card can
    // carry, or one that another record holds, would send scores to the wrong student.
    QString problem;
    const int number = IntVal(typed);
    // The column may have been opened before a run began, or before the student came to the
    // Judge window: the typed ID goes back, told in the words of the command. The station holds
    // him by his whole ID, so a fixed-slot mark added or taken away is a change like any other.
    if (RunHold::active() || waitsAtJudge({holdIdText})) {
        StudentList.setCell(row, StudentCol::ID, holdIdText);
        const QStringList ids{holdIdText};
        // Said once the editor has gone, in the words of what refused it now: the run may have
        // ended by then.
        if (RunHold::active())
            QTimer::singleShot(0, this, RefusalToSayLater(QStringLiteral("Change An ID")));
        else
            QTimer::singleShot(0, this, [ids] { RefusedForWaitingStudent(QStringLiteral("Change An ID"), ids); });
        return;
    }
    if (scoresFiledUnder(holdIdText)) {
        problem = StudentList.cell(row, StudentCol::FirstName) + QLatin1Char(' ') +
                  StudentList.cell(row, StudentCol::LastName) +
                  QStringLiteral(" has been judged: the scores are filed under this ID, so it cannot be changed.");
    } else if (!IsWellFormedStudentId(typed)) {
        problem = QStringLiteral("\"%1\" is not a student ID: IDs are four digits from %2 to %3, optionally "
                                 "followed by *.")
                      .arg(typed)
                      .arg(kFirstStudentId)
                      .arg(kLastStudentId);
    } else if (number != HoldID) {
        // Taken are the four digits, mark or none: the Judge window finds a student by them
        // (StationKey), so "1234*" beside another student's 1234 would send his cards to one of
        // the two, whichever it met first.
        QString holder;
        for (int r = 0; r < StudentList.rowCount() && holder.isEmpty(); ++r)
            if (r != row && IntVal(StudentList.cell(r, StudentCol::ID)) == number)
                holder = StudentList.cell(r, StudentCol::ID);
        LinksWindow& links = Links();
        for (const ListBox* list : {&links.Primary, &links.Secondary})
            for (int r = 0; r < list->rowCount() && holder.isEmpty(); ++r)
                if (IntVal(list->cell(r, StudentCol::ID)) == number) holder = list->cell(r, StudentCol::ID);
        if (SameStudentId(holder, typed))
            problem = QStringLiteral("ID %1 belongs to another student.").arg(holder);
        else if (!holder.isEmpty())
            problem = QStringLiteral("\"%1\" cannot be used: the Judge window finds a student by the four digits "
                                     "of his ID, mark or none, so %1 would be found there as %2, the ID of "
                                     "another student.")
                          .arg(typed, holder);
    }
    ListBox* master = nullptr;
    int masterRow = -1;
    if (problem.isEmpty() && !RecordKind(StudentList, row).isEmpty()) {
        LinksWindow& links = Links();
        if (IsPrimaryRecord(StudentList, row)) master = &links.Primary;
        else if (IsSecondaryRecord(StudentList, row)) master = &links.Secondary;
        if (master) masterRow = masterCopyRow(*master, holdIdText);
        if (masterRow < 0)
            problem = StudentList.cell(row, StudentCol::FirstName) + QLatin1Char(' ') +
                      StudentList.cell(row, StudentCol::LastName) +
                      QStringLiteral(" is a linked record whose copy in the Links window cannot be found, so the ID "
                                     "cannot be carried to the records linked with it.");
    }
    if (!problem.isEmpty()) {
        StudentList.setCell(row, StudentCol::ID, holdIdText);
        // Told once the editor has gone, so that the message does not interrupt the list.
        const QString text = problem + QStringLiteral(" The ID %1 was put back.").arg(holdIdText);
        QTimer::singleShot(0, this, [text] { MsgBox(text); });
        return;
    }
    if (master) carryIdThroughLinks(*master, masterRow, holdIdText, typed);
    // A mark added widens the ID: the column shows it whole at once.
    App().columnize(StudentList);
    Judge().RunBackupThread();
}

// --- The find box -------------------------------------------------------------------------------

void StudentsWindow::PushButton1_Action()
{
    if (FindThis.text().isEmpty()) return;
    StartRow.setText(App().Search(StartRow.text(), FindThis.text(), StudentList));
    if (StartRow.text().isEmpty()) FindThis.setBackColor(kNotFound);
}

bool StudentsWindow::FindThis_KeyDown()
{
    // A new text starts a new search from the top.
    StartRow.setText(QString());
    FindThis.setBackColor(kWhite);
    return false;
}

bool StudentsWindow::FindThis_MouseDown()
{
    FindThis.setBackColor(kWhite);
    return false;
}
