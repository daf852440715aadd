#include "datafile/EventMapping.h"

#include "app/App.h"
#include "datafile/FileDtsWindow.h"
#include "judging/ChatsworthPortWindow.h"
#include "judging/JudgeWindow.h"
#include "mail/EmailResultsWindow.h"
#include "mail/SendMailWindowClass.h"
#include "platform/ListBox.h"
#include "platform/RunHold.h"
#include "results/FilterResultsWindow.h"
#include "results/PrintResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"

#include <algorithm>

namespace {

// The director list keeps at least this many columns however few a file stores: the eleven
// fixed fields and two of the four named ones.
constexpr int kLeastDirectorColumns = DirectorCol::Extra2 + 1;
constexpr int kSlotPositions = 501;

template <typename Control, typename Value>
void setIf(const std::optional<Value>& v, Control& control)
{
    if (v) control.setValue(*v);
}

template <typename Control>
void setTextIf(const std::optional<QString>& v, Control& control)
{
    if (v) control.setText(*v);
}

// --- Gathering ---------------------------------------------------------------------------

void gatherSettings(EventData& e)
{
    e.App.AutoSave = App().AutoSave;

    CompanionFileWindow& cf = CompanionFile();
    e.CompanionFile.ServeDir = cf.ServeDir.text();
    // The file always holds four director fields; the window keeps the rows it is given.
    if (cf.DirectorInput.rowCount() == 0)
        for (int k = 0; k < 4; ++k) cf.DirectorInput.addRow({QString(), QString()});
    std::array<DirectorInputRow, 4> directorInput;
    for (int r = 0; r < 4; ++r)
        directorInput[size_t(r)] = {cf.DirectorInput.cell(r, DirectorInputCol::Label),
                                    cf.DirectorInput.cellCheck(r, DirectorInputCol::Required)};
    e.CompanionFile.DirectorInput = directorInput;
    std::vector<StudentInputRow> studentInput;
    for (int r = 0; r < cf.StudentInput.rowCount(); ++r)
        studentInput.push_back({cf.StudentInput.cell(r, StudentInputCol::Number),
                                cf.StudentInput.cell(r, StudentInputCol::Label),
                                cf.StudentInput.cellCheck(r, StudentInputCol::Required)});
    e.CompanionFile.StudentInput = std::move(studentInput);
    e.CompanionFile.AllowEarly = cf.AllowEarly.value();
    e.CompanionFile.AllowLate = cf.AllowLate.value();
    e.CompanionFile.EventCode = cf.EventCode.text();
    e.CompanionFile.EmailAddress = cf.EmailAddress.text();

    e.ChatsworthPort.CurrentPort = ChatsworthPort().CurrentPort.text();

    SetupWindow& s = Setup();
    e.Setup.jc = s.jc;
    e.Setup.page = s.page;
    e.Setup.Changed = s.Changed;
    e.Setup.AddCount = s.AddCount;

    e.Results.RelationalSort = Results().RelationalSort.value();
    e.Judge.PrintEach = Judge().PrintEach.value();
    e.Students.MyTime = Students().MyTime.value();

    EmailResultsWindow& er = EmailResults();
    e.EmailResults.ReturnAddress = er.ReturnAddress.text();
    e.EmailResults.IncludeIDs = er.IncludeIDs.value();
    e.EmailResults.IncludeTimes = er.IncludeTimes.value();
    e.EmailResults.IncludeScores = er.IncludeScores.value();
    e.EmailResults.IncludeChairs = er.IncludeChairs.value();
    e.EmailResults.ResultsHeading = er.ResultsHeading.text();
    e.EmailResults.RegHeading = er.RegHeading.text();

    SendMailWindowClass& sm = SendMailWindow();
    e.SendMailWindow.authenticateBox = sm.authenticateBox.value();
    e.SendMailWindow.serverFld = sm.serverFld.text();
    e.SendMailWindow.usernameFld = sm.usernameFld.text();
    e.SendMailWindow.passwordFld = sm.passwordFld.text();
}

ListSnapshot snapshotOf(const ListModel& list, bool withTags, bool withHeadings = false)
{
    ListSnapshot s;
    s.columns = list.columnCount();
    if (withHeadings)
        for (int c = 0; c < s.columns; ++c) s.headings.append(list.heading(c));
    s.rows = list.sharedRows();
    s.withTags = withTags;
    return s;
}

// A list as the file stores it: tags as text when the file stores them.
DataList toDataList(const ListSnapshot& from)
{
    DataList list;
    list.columns = from.columns;
    list.headings = from.headings;
    list.rows.resize(size_t(from.rows.size()));
    for (qsizetype r = 0; r < from.rows.size(); ++r) {
        const ListModel::Row& source = from.rows[r];
        DataRow& row = list.rows[size_t(r)];
        row.resize(source.size());
        for (size_t c = 0; c < source.size(); ++c) {
            const ListModel::Cell& cell = source[c];
            row[c].text = cell.text;
            if (from.withTags && cell.tag.isValid()) row[c].tag = ListModel::tagText(cell.tag);
            row[c].checked = cell.checked;
        }
    }
    return list;
}

void snapshotSetUp(EventSnapshot& snap)
{
    SetupWindow& s = Setup();
    snap.Groups = snapshotOf(s.Groups, false);
    snap.Category = snapshotOf(s.Category, true, true);
    snap.SingleCategory = snapshotOf(s.SingleCategory, false);
    snap.MultipleCategory = snapshotOf(s.MultipleCategory, false);
    snap.Schedule = snapshotOf(s.Schedule, false);
    snap.CategoryScoring = snapshotOf(s.CategoryScoring, false);
    EventData& e = snap.event;
    e.Setup.ScoreSets.assign(s.ScoreSets.begin(), s.ScoreSets.end());

    const ListBox& ties = RankTieBreakers().rkTies;
    std::array<DataCell, 4> rkTies;
    for (int r = 0; r < 4; ++r) rkTies[size_t(r)] = {ties.cell(r, TieBreakCol::Rule), ListModel::tagText(ties.cellTag(r, TieBreakCol::Rule)), false};
    e.RankTieBreakers.rkTies = rkTies;
}

void snapshotSections(EventSnapshot& snap)
{
    EventData& e = snap.event;
    DirectorWindow& d = Director();
    snap.DirectorList = snapshotOf(d.DirectorList, false);
    e.Director.DirectorListWidths = d.DirectorList.columnWidths();

    StudentsWindow& st = Students();
    snap.StudentList = snapshotOf(st.StudentList, true);
    e.Students.IDCount = st.IDCount;
    e.Students.StudentListWidths = st.StudentList.columnWidths();
    snap.Primary = snapshotOf(Links().Primary, true);
    snap.Secondary = snapshotOf(Links().Secondary, true);
    e.Students.PrimariesShowing = st.PrimariesShowing.value();
    e.Students.SecondariesShowing = st.SecondariesShowing.value();
    e.Students.PrimariesCaption = st.Primaries.caption();
    e.Students.SecondariesCaption = st.Secondaries.caption();
    // The rooms the file stores: 0 to jc, 501 slot positions each.
    const size_t rooms = size_t(std::max(Setup().jc, 0)) + 1;
    e.Students.time.assign(rooms, std::vector<bool>(kSlotPositions, false));
    for (size_t i = 0; i < rooms && i < st.time.size(); ++i)
        std::copy_n(st.time[i].begin(), std::min(st.time[i].size(), size_t(kSlotPositions)), e.Students.time[i].begin());

    snap.JudgedList = snapshotOf(Judged().JudgedList, true);
    snap.rList = snapshotOf(Results().rList, true);
    // Rows the grade filter holds are results all the same; they follow the list's rows, as
    // ending the filter puts them back.
    snap.rList.rows.append(HeldResultsRows());
}

// --- Applying, in file order ---------------------------------------------------------------

void applySettings(const EventRead& r)
{
    const EventData& e = r.event;
    if (e.App.AutoSave) App().AutoSave = *e.App.AutoSave;

    CompanionFileWindow& cf = CompanionFile();
    setTextIf(e.CompanionFile.ServeDir, cf.ServeDir);
    if (e.CompanionFile.DirectorInput) {
        cf.DirectorInput.deleteAllRows();
        for (const DirectorInputRow& row : *e.CompanionFile.DirectorInput) {
            cf.DirectorInput.addRow({row.label});
            cf.DirectorInput.setCellCheck(cf.DirectorInput.lastIndex(), DirectorInputCol::Required, row.required);
        }
    }
    if (e.CompanionFile.StudentInput) {
        cf.StudentInput.deleteAllRows();
        for (const StudentInputRow& row : *e.CompanionFile.StudentInput) {
            cf.StudentInput.addRow({row.number, row.label});
            cf.StudentInput.setCellCheck(cf.StudentInput.lastIndex(), StudentInputCol::Required, row.required);
        }
        cf.InputCount.setText(QString::number(cf.StudentInput.rowCount()));
    }
    setIf(e.CompanionFile.AllowEarly, cf.AllowEarly);
    setIf(e.CompanionFile.AllowLate, cf.AllowLate);
    setTextIf(e.CompanionFile.EventCode, cf.EventCode);
    setTextIf(e.CompanionFile.EmailAddress, cf.EmailAddress);
    // The card reader's port is this computer's, kept in the preferences: the one the file
    // names (perhaps another computer's) is not taken.

    SetupWindow& s = Setup();
    s.ScoreCount.setText(QString::number(std::max<size_t>(e.Setup.ScoreSets.size(), 1)));
    s.jc = e.Setup.jc;
    s.page = e.Setup.page;
    s.Changed = e.Setup.Changed;
    s.AddCount = e.Setup.AddCount;

    setIf(e.Results.RelationalSort, Results().RelationalSort);
    setIf(e.Judge.PrintEach, Judge().PrintEach);
    setIf(e.Students.MyTime, Students().MyTime);

    EmailResultsWindow& er = EmailResults();
    setTextIf(e.EmailResults.ReturnAddress, er.ReturnAddress);
    setIf(e.EmailResults.IncludeIDs, er.IncludeIDs);
    setIf(e.EmailResults.IncludeTimes, er.IncludeTimes);
    setIf(e.EmailResults.IncludeScores, er.IncludeScores);
    setIf(e.EmailResults.IncludeChairs, er.IncludeChairs);
    setTextIf(e.EmailResults.ResultsHeading, er.ResultsHeading);
    setTextIf(e.EmailResults.RegHeading, er.RegHeading);

    SendMailWindowClass& sm = SendMailWindow();
    sm.hide();
    setIf(e.SendMailWindow.authenticateBox, sm.authenticateBox);
    setTextIf(e.SendMailWindow.serverFld, sm.serverFld);
    setTextIf(e.SendMailWindow.usernameFld, sm.usernameFld);
    setTextIf(e.SendMailWindow.passwordFld, sm.passwordFld);
}

void applySetUp(const EventRead& r, const QString& path)
{
    const EventData& e = r.event;
    SetupWindow& s = Setup();
    ApplyDataList(e.Setup.Groups, s.Groups);
    ApplyDataList(e.Setup.Category, s.Category);
    ApplyDataList(e.Setup.SingleCategory, s.SingleCategory);
    ApplyDataList(e.Setup.MultipleCategory, s.MultipleCategory);
    s.ShowJudgeRoomCount();
    ApplyDataList(e.Setup.Schedule, s.Schedule);
    ApplyDataList(e.Setup.CategoryScoring, s.CategoryScoring);
    s.ScoreSets.assign(e.Setup.ScoreSets.begin(), e.Setup.ScoreSets.end());
    if (s.ScoreSets.empty()) s.ScoreSets.resize(1);
    s.page = std::clamp(s.page, 0, int(s.ScoreSets.size()) - 1);

    // What follows the set-up: the score-set chooser and the set shown, the companion fields'
    // headings, and the warning when this copy is older than the event's last save here.
    s.BuildPopup1();
    s.DisplayScores();
    if (r.versioned) CompanionFile().AddColumns();
    FileDts().amf = path;
    FileDts().CheckFDates();
}

void applyTieBreakers(const EventRead& r)
{
    if (const auto& ties = r.event.RankTieBreakers.rkTies) {
        ListBox& list = RankTieBreakers().rkTies;
        QStringList numbers;
        for (const DataCell& rule : *ties) numbers << rule.tag;
        list.deleteAllRows();
        // An order that does not name each rule once would rank by rules twice or not at all:
        // such a file ranks by the default order, as a file without one does.
        if (!RankTieBreakersWindow::IsValidOrder(numbers)) {
            RankTieBreakers().rkTies_Open();
        } else {
            for (const DataCell& rule : *ties) {
                list.addRow({rule.text});
                list.setCellTag(list.lastIndex(), TieBreakCol::Rule, rule.tag);
            }
        }
    }
    Director().hide();
}

void applyDirectors(const EventRead& r)
{
    const EventData& e = r.event;
    ListBox& list = Director().DirectorList;
    list.deleteAllRows();
    if (e.Director.DirectorList.columns == 0) return;  // "DirectoryMissing"
    ApplyDataList(e.Director.DirectorList, list);
    list.setColumnWidths(e.Director.DirectorListWidths);
    if (list.columnCount() < kLeastDirectorColumns) list.setColumnCount(kLeastDirectorColumns);
}

void applyRoster(const EventRead& r)
{
    const EventData& e = r.event;
    StudentsWindow& st = Students();
    st.StudentList.deleteAllRows();
    // The taken-slot table stands in every roster section and in no "StudentsMissing".
    if (e.Students.time.empty()) return;
    ApplyDataList(e.Students.StudentList, st.StudentList);
    st.IDCount = e.Students.IDCount;
    st.StudentList.setColumnWidths(e.Students.StudentListWidths);
    if (e.Links.Primary) ApplyDataList(*e.Links.Primary, Links().Primary);
    if (e.Links.Secondary) ApplyDataList(*e.Links.Secondary, Links().Secondary);
    setIf(e.Students.PrimariesShowing, st.PrimariesShowing);
    setIf(e.Students.SecondariesShowing, st.SecondariesShowing);
    if (e.Students.PrimariesCaption) st.Primaries.setCaption(*e.Students.PrimariesCaption);
    if (e.Students.SecondariesCaption) st.Secondaries.setCaption(*e.Students.SecondariesCaption);
    st.CalculateStudentCountBox();

    // Rooms beyond the stored ones that the table already has are left as they are.
    if (st.time.size() < e.Students.time.size()) st.time.resize(e.Students.time.size());
    for (size_t i = 0; i < e.Students.time.size(); ++i) {
        std::vector<bool>& room = st.time[i];
        if (room.size() < size_t(kSlotPositions)) room.resize(size_t(kSlotPositions), false);
        const std::vector<bool>& stored = e.Students.time[i];
        std::copy(stored.begin(), stored.end(), room.begin());
    }
}

// The judged cards as stored: nothing is re-totalled on opening.
void applyJudged(const EventRead& r)
{
    Judged().hide();
    Judged().JudgedList.deleteAllRows();
    ApplyDataList(r.event.Judged.JudgedList, Judged().JudgedList);
}

// The results as stored: nothing is re-ranked on opening.
void applyResults(const EventRead& r)
{
    Results().hide();
    Results().rList.deleteAllRows();
    ApplyDataList(r.event.Results.rList, Results().rList);
}

// After a results section (not after "ResultsMissing"): the directors' and the roster's
// columns fitted to what they hold, and trailing blank rows removed.
void afterResults()
{
    PrintResults().hide();
    App().columnize(Director().DirectorList);
    App().columnize(Students().StudentList);
    App().RemoveEmptyRows();
}

} // namespace

void ApplyDataList(const DataList& from, ListModel& to)
{
    if (from.columns > 0) to.setColumnCount(from.columns);
    for (int c = 0; c < int(from.headings.size()) && c < to.columnCount(); ++c) to.setHeading(c, from.headings[c]);
    std::vector<ListModel::Row> rows(from.rows.size());
    for (size_t r = 0; r < from.rows.size(); ++r) {
        const DataRow& source = from.rows[r];
        ListModel::Row& row = rows[r];
        row.resize(source.size());
        for (size_t c = 0; c < source.size(); ++c) {
            row[c].text = source[c].text;
            // The file keeps an empty tag as an empty line: the cell has no tag.
            if (!source[c].tag.isEmpty()) row[c].tag = source[c].tag;
            row[c].checked = source[c].checked;
        }
    }
    to.replaceRows(std::move(rows));
}

EventSnapshot TakeSnapshot()
{
    // A file holds what the lists hold as committed: a cell left half typed (an ID, a time, the
    // event's name) is written as it was before its editing, past none of its checks, and the
    // typing goes on in its cell untouched.
    const CommittedTextOnly committed;
    EventSnapshot snap;
    gatherSettings(snap.event);
    snapshotSetUp(snap);
    snapshotSections(snap);
    return snap;
}

EventData EventFromSnapshot(const EventSnapshot& snap)
{
    EventData e = snap.event;
    e.Setup.Groups = toDataList(snap.Groups);
    e.Setup.Category = toDataList(snap.Category);
    e.Setup.SingleCategory = toDataList(snap.SingleCategory);
    e.Setup.MultipleCategory = toDataList(snap.MultipleCategory);
    e.Setup.Schedule = toDataList(snap.Schedule);
    e.Setup.CategoryScoring = toDataList(snap.CategoryScoring);
    e.Director.DirectorList = toDataList(snap.DirectorList);
    e.Students.StudentList = toDataList(snap.StudentList);
    e.Links.Primary = toDataList(snap.Primary);
    e.Links.Secondary = toDataList(snap.Secondary);
    e.Judged.JudgedList = toDataList(snap.JudgedList);
    e.Results.rList = toDataList(snap.rList);
    return e;
}

EventData GatherEvent()
{
    return EventFromSnapshot(TakeSnapshot());
}

namespace {
void applySections(const EventRead& r, EventReadMode mode)
{
    if (r.through < EventSection::Directors) return;
    applyDirectors(r);
    if (mode == EventReadMode::SetUpAndDirectors || r.through < EventSection::Roster) return;
    applyRoster(r);
    if (mode == EventReadMode::AllExceptScores || r.through < EventSection::Judged) return;
    applyJudged(r);
    if (r.through < EventSection::Results) return;
    applyResults(r);
    if (r.resultsStored) afterResults();
}
} // namespace

void ApplyEvent(const EventRead& r, EventReadMode mode, const QString& path)
{
    applySettings(r);
    applySetUp(r, path);
    if (mode == EventReadMode::SetUp) return;
    applyTieBreakers(r);
    applySections(r, mode);
    // The roster comes to the front once the whole event is in, so that what its activation
    // sets up (the buttons that judging locks, captions stored as "0") sees the event read.
    Students().show();
}
