#include "support/FullEvent.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "mail/EmailResultsWindow.h"
#include "mail/SendMailWindowClass.h"
#include "results/PrintResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "scoring/Posting.h"
#include "setup/CompanionFileWindow.h"
#include "platform/Frame.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/CardLinkWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/StudentIds.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"
#include "formats/RemoteRegistration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {

const char* const kFirst[] = {"Anna",  "Ben",   "Chloe",  "Daniel", "Elif",   "Farid", "Grace",
                              "Hiro",  "Isla",  "Jonah",  "Keira",  "Liam",   "Maya",  "Noah",
                              "Olive", "Priya", "Quinn",  "Rosa",   "Samir",  "Tess"};
// Some last names are long enough to reach the padding rules of the roster's sort keys.
const char* const kLast[] = {"Smith",   "Okafor",  "Nguyen",   "Garcia",  "Kowalski", "Andersson",
                             "Chen",    "Brown",   "Ito",      "Smithers", "Martinez-Lopez",
                             "Montgomery-Worthington", "Abernathy-Fairweather-Ellington", "Lee",
                             "Fischer", "Moreau",  "Haddad",   "Novak",   "Silva",    "Kim"};
// The long names of FullEventSize::longNames: 40 and 60 characters, in words as a form gives them.
const char* const kLongFirst[] = {"Maximiliana Anastasia Josephine-Eleonora", "Bartholomew-Alexander Konstantin Emanuel"};
const char* const kLongLast[] = {"Vandenburgh-Castellanos-Oyelaran-Papadopoulos-Fitzwilliamson",
                                 "Oyelaran-Fitzwilliams-Papadopoulos-Castellanos-Vandenberghes"};
constexpr int kFirstCount = int(sizeof(kFirst) / sizeof(kFirst[0]));
constexpr int kLastCount = int(sizeof(kLast) / sizeof(kLast[0]));
constexpr int kDefaultCategories = 34;

QString numbered(const char* stem, int n, int width)
{
    return QString::fromLatin1(stem) + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

void buildSetup(const FullEventSize& size)
{
    SetupWindow& s = Setup();
    s.Groups.setCell(0, 1, size.eventName.isEmpty() ? QString::fromLatin1(kFullEventName) : size.eventName);
    s.Groups.setCell(1, 1, QStringLiteral("Honor Band"));
    s.AddAGroup_Action();
    s.Groups.setCell(2, 1, QStringLiteral("Concert Band"));
    // The name typed is finished, as Next finishes it.
    s.Groups.commitEdit();
    // On to the categories: the table gains a column per group.
    s.TabNum.setText(QString::number(SetupWindow::Categories));
    s.TabPanel1.setValue(SetupWindow::Categories);

    // Rooms' categories first, then the linked cards of the primary categories.
    ListBox& cat = s.Category;
    const int cards = size.primaryCategories * size.secondariesPerGroup;
    const int total = size.rooms + cards;
    while (cat.rowCount() < total) {
        s.AddACategory_Action();
        cat.setCell(cat.lastIndex(), 2, numbered("Category ", cat.lastIndex(), 2));
    }
    for (qsizetype r = 0; r < size.categoryNames.size() && r < cat.rowCount(); ++r)
        if (!size.categoryNames.at(r).isEmpty()) cat.setCell(int(r), 2, size.categoryNames.at(r));
    for (int r = 0; r < total; ++r) {
        if (r >= size.rooms && r < kDefaultCategories) cat.setCell(r, 2, numbered("Card ", r, 2));
        cat.setCellCheck(r, 3, true);
        cat.CellAction(r, 3);
        cat.setCell(r, 4, QString::number(size.judges));
        cat.setCellCheck(r, 5, size.judges > 2);
        cat.setCell(r, 8, QStringLiteral("12"));
        cat.setCell(r, 9, QStringLiteral("12"));
    }
    if (size.primaryCategories > 0 && !size.primaryCategoryName.isEmpty()) cat.setCell(0, 2, size.primaryCategoryName);
    if (cards > 0 && !size.cardCategoryName.isEmpty()) cat.setCell(size.rooms, 2, size.cardCategoryName);
    // Links made as the organiser makes them: the primary chosen, its cards picked in the
    // card-link dialog.
    for (int p = 0; p < size.primaryCategories; ++p) {
        cat.setListIndex(p);
        CardLinkWindow& link = CardLink();
        QSet<QString> wanted;
        for (int k = 0; k < size.secondariesPerGroup; ++k)
            wanted.insert(QString::number(size.rooms + p * size.secondariesPerGroup + k));
        for (int i = 0; i < link.Links.rowCount(); ++i) link.Links.setSelected(i, wanted.contains(link.Links.cell(i, 1)));
        link.LinkCategories();
        CloseLinksOverview();
    }
    cat.setListIndex(-1);

    // One score set: its lines arranged out of card order (the tie-break order), values
    // summing to 100 for eight lines. Primary categories are not scored themselves.
    static const char* const kLineNames[] = {"Tone",   "Intonation", "Rhythm",  "Technique", "Musicianship", "Sight Reading",
                                             "Scales", "Etude",      "Balance", "Diction",   "Phrasing",     "Articulation"};
    static const int kLineValues[] = {20, 15, 15, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    const int lines = std::clamp(size.scoreLines, 1, 12);
    SetupWindow::ScoreSet& set = s.ScoreSets[0];
    for (int p = 0; p < 12; ++p) {
        // Position p carries card line (p + 2) mod lines: C, D, ... then A, B.
        const int card = p < lines ? (p + 2) % lines : p;
        const QString name = card == 0 && !size.firstScoreLineName.isEmpty() ? size.firstScoreLineName
                                                                             : QString::fromLatin1(kLineNames[card]);
        set[size_t(p)] = {QString(QChar(u'A' + card)), p < lines ? name : QString(),
                          p < lines ? QString::number(kLineValues[card]) : QString(), QString::number(card)};
    }
    s.DisplayScores();

    // The wizard's page change makes the rooms and the schedule rows; every room runs from
    // 8:00a at 4 minutes a student, with lunch at noon.
    s.TabNum.setText(QString::number(SetupWindow::Scheduling));
    s.TabPanel1.setValue(SetupWindow::Scheduling);
    ListBox& schedule = s.Schedule;
    for (int r = 0; r < schedule.rowCount(); ++r) {
        schedule.setCell(r, 2, QStringLiteral("4"));
        schedule.setCell(r, 3, QStringLiteral("8:00a"));
        schedule.setCell(r, 4, QStringLiteral("5:30p"));
        schedule.setCell(r, 5, QStringLiteral("3"));
        schedule.setCell(r, 6, QStringLiteral("6"));
        schedule.setCell(r, 7, QStringLiteral("12:00p"));
        schedule.setCell(r, 8, QStringLiteral("45"));
    }
    // On the Scoring page every category but the primary ones is given the set as the
    // organiser gives it: the set chosen, then a click on each category's Set cell, which
    // fills the category/score-set list and the category table's SCR column alike.
    s.TabNum.setText(QString::number(SetupWindow::Scoring));
    s.TabPanel1.setValue(SetupWindow::Scoring);
    s.PopupMenu1.setListIndex(0);
    ListBox& scoring = s.CategoryScoring;
    for (int r = 0; r < scoring.rowCount(); ++r)
        if (!s.isPrimaryCategory(s.categoryRowOf(scoring.cell(r, CategoryScoringCol::Category))))
            scoring.CellClick(r, CategoryScoringCol::Set, 4, 4);
    // Done leaves the wizard on its first page.
    s.TabNum.setText(QString::number(SetupWindow::Grouping));
    s.TabPanel1.setValue(SetupWindow::Grouping);
}

void buildSettings()
{
    CompanionFileWindow& cf = CompanionFile();
    cf.ServeDir.setText(QStringLiteral("RHFE26"));
    cf.EventCode.setText(QStringLiteral("RHFE"));
    cf.EmailAddress.setText(QStringLiteral("registrar@example.org"));
    cf.AllowEarly.setValue(true);
    cf.DirectorInput_GotFocus();
    const char* const directorFields[] = {"Association Number", "Fax", "Region", ""};
    for (int r = 0; r < 4; ++r) {
        cf.DirectorInput.setCell(r, 0, QString::fromLatin1(directorFields[r]));
        cf.DirectorInput.setCellCheck(r, 1, r != 1 && r != 3);
    }
    cf.LittleArrows1_Up();
    cf.LittleArrows1_Up();
    cf.StudentInput.setCell(0, 1, QStringLiteral("Shirt Size"));
    cf.StudentInput.setCellCheck(0, 2, true);
    cf.StudentInput.setCell(1, 1, QStringLiteral("Instrument Make"));
    cf.AddColumns();

    EmailResultsWindow& mail = EmailResults();
    mail.ReturnAddress.setText(QStringLiteral("chair@example.org"));
    mail.IncludeIDs.setValue(true);
    mail.IncludeChairs.setValue(false);
    mail.ResultsHeading.setText(QStringLiteral("Results of the Region Honors.\nCongratulations to all!"));
    SendMailWindowClass& server = SendMailWindow();
    server.serverFld.setText(QStringLiteral("smtp.example.org"));
    server.usernameFld.setText(QStringLiteral("organiser"));
    server.passwordFld.setText(QStringLiteral("s3cret pass~word"));

    // Raw totals before the standardized ones.
    RankTieBreakers().rkTies.moveRow(2, 0);
    Judge().PrintEach.setValue(true);
}

void buildDirectors(const FullEventSize& size)
{
    ListBox& list = Director().DirectorList;
    for (int d = 0; d < size.directors; ++d) {
        list.addRow({QString::fromLatin1(kFirst[(d * 7) % kFirstCount]), numbered("Director-", d + 1, 3),
                     numbered("School ", d + 1, 3), numbered("", 100 + d, 0) + QStringLiteral(" Main Street"),
                     QStringLiteral("Springfield"), QStringLiteral("IL"), numbered("", 62700 + d, 5),
                     numbered("director", d + 1, 3) + QStringLiteral("@school.example.org"),
                     QStringLiteral("555-0100"), QStringLiteral("555-0101"), QStringLiteral("555-0102"),
                     QString(), QString(), QString(), QString()});
    }
}

void buildRoster(const FullEventSize& size)
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    SetupWindow& s = Setup();
    const int total = size.plainStudents + size.linkGroups;
    const int plainRooms = std::max(1, size.rooms - size.primaryCategories);
    std::vector<int> nextSlot(size_t(std::max(size.rooms, 1)), 0);
    AddRecordWindow& dialog = AddRecord();
    dialog.hide();
    for (int i = 0; i < total; ++i) {
        // The student this row registers: in a roster that repeats its first half, a row of the
        // second half is the same student as the row half the roster above it.
        const int who = size.repeatHalf && i >= total / 2 ? i - total / 2 : i;
        // Linked students spread evenly through the roster.
        const bool primary = qint64(who + 1) * size.linkGroups / total > qint64(who) * size.linkGroups / total;
        const int linked = int(qint64(who) * size.linkGroups / total);
        const int plain = who - linked;
        const int category = primary ? (linked % std::max(1, size.primaryCategories))
                                     : size.primaryCategories + (plain % plainRooms);
        const QString request = i % 10 == 3 ? QStringLiteral("E") : i % 13 == 5 ? QStringLiteral("L") : QString();
        const bool longName = i < std::min(size.longNames, 2);
        roster.addRow({QString::number(kFirstStudentId + i),
                       QString::fromLatin1(longName ? kLongFirst[i] : kFirst[who % kFirstCount]),
                       QString::fromLatin1(longName ? kLongLast[i] : kLast[(who * 7 + who / kFirstCount) % kLastCount]),
                       s.categoryReference(category),
                       numbered("School ", 1 + who % std::max(1, size.directors), 3),
                       FormatNumber(9 + who % 4, QStringLiteral("00")), request});
        const int row = roster.lastIndex();
        // The event's own fields, where it has them.
        for (int c = StudentCol::Extra; c < roster.columnCount(); ++c)
            roster.setCell(row, c, c == StudentCol::Extra ? QString::fromLatin1(i % 3 ? "M" : "L") : QStringLiteral("Brand %1").arg(i % 7));
        roster.setCell(row, StudentCol::Jdg, dialog.FindJudgeNumber(row));
        const int room = IntVal(roster.cell(row, StudentCol::Jdg)) - 1;
        if (room >= 0 && room < int(nextSlot.size()))
            roster.setCell(row, StudentCol::PLc, FormatNumber(nextSlot[size_t(room)]++, QStringLiteral("000")));
        students.PositionToTime(roster, row);
    }
    dialog.HandleAllLinks();
    dialog.close();
}

// Every record but the primaries scored at the station and posted, in roster order, with raw
// scores that differ from student to student and judge to judge; one re-sort at the end.
void buildJudging(int every, int unjudgedRoom)
{
    const ListBox& roster = Students().StudentList;
    JudgeWindow& judge = Judge();
    {
        ScoringBatch batch;
        for (int r = 0; r < roster.rowCount(); ++r) {
            if (IsPrimaryRecord(roster, r) || r % std::max(1, every) != 0) continue;
            if (unjudgedRoom > 0 && IntVal(roster.cell(r, StudentCol::Jdg)) == unjudgedRoom) continue;
            if (!judge.SearchStudent(roster.cell(r, StudentCol::ID)) || !judge.BuildScoreList(true)) continue;
            for (int j = 1; j <= judge.JudgeCount; ++j)
                for (int line = 0; line <= judge.ScoreLines; ++line)
                    judge.Scores.setCell(line, GridCol::raw(j), QString::number(1 + (r * 7 + j * 3 + line * 5) % 50));
            judge.calculateWeighedScores();
            judge.PostStudent();
        }
    }
    PrintResults().SortResults();
    judge.Scores.deleteAllRows();
    judge.ScoreStudent.deleteAllRows();
    judge.ClearDropped();
}

} // namespace

namespace {

// Lets the event loop run until `done` holds or `ms` have passed. A window manager maps and
// activates a new window in its own time, and a dialog closed before it was active leaves the
// desktop with no active window at all.
bool SettleUntil(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace

void CloseLinksOverview()
{
    QPointer<AllLinksWindow> overview = existingWindow<AllLinksWindow>();
    if (!overview) return;
    // Closed as the organiser closes it: once it stands in front, and then the frame has the
    // activation again. Only a desktop's window manager activates in its own time; without
    // one (the offscreen platform) the activation is there at once or never.
    const bool windowManager = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (windowManager) SettleUntil([&] { return !overview || QApplication::activeWindow() == overview; }, 15000);
    if (overview) overview->Close2.push();
    QCoreApplication::processEvents();
    Frame* frame = Frame::instance();
    if (!frame) return;
    if (windowManager && SettleUntil([&] { return QApplication::activeWindow() == frame; }, 1000)) return;
    frame->activateWindow();
    if (windowManager) SettleUntil([&] { return QApplication::activeWindow() == frame; }, 15000);
    QCoreApplication::processEvents();
}

void BuildFullEvent(const FullEventSize& size)
{
    if (size.settings) buildSettings();
    buildSetup(size);
    buildDirectors(size);
    buildRoster(size);
    if (size.judged) buildJudging(size.judgedEvery, size.unjudgedRoom);
    Students().UpdateRegAudCounts();
    // The lists fitted to their contents, as an import leaves them.
    App().columnize(Students().StudentList);
    App().columnize(Director().DirectorList);
}

QByteArray RemoteRegistrationFileBytes(const QString& eventName, const RemoteSchool& school)
{
    QStringList lines{QString::fromLatin1(kRemoteRegistrationMarker), QStringLiteral("Remote Registration data file"),
                      QStringLiteral("Created 3/14/2025 10:22:51 AM"), QStringLiteral("Do not edit by hand"),
                      RemoteEventLine(eventName)};
    for (int c = DirectorCol::FirstName; c <= DirectorCol::CellPhone; ++c) lines << school.director.value(c);
    lines << QString();  // the office phone's extension
    for (int c = DirectorCol::Extra1; c <= DirectorCol::Extra4; ++c) lines << school.director.value(c);
    lines << QString::number(school.students.size()) << QStringLiteral("5");
    for (const QStringList& student : school.students)
        for (int v = 0; v < 5; ++v) lines << student.value(v);
    lines << QStringLiteral("END OF REGISTRATION");
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

std::vector<RemoteDataFile> RemoteRegistrationFilesOfEvent(const QString& eventName)
{
    const ListBox& directors = Director().DirectorList;
    const ListBox& roster = Students().StudentList;
    QHash<QString, QList<int>> bySchool;
    // A school registers its students; the linked categories' records are made by the import.
    for (int r = 0; r < roster.rowCount(); ++r)
        if (!IsSecondaryRecord(roster, r)) bySchool[roster.cell(r, StudentCol::School).toLower()].append(r);
    std::vector<RemoteDataFile> files;
    files.reserve(size_t(directors.rowCount()));
    for (int d = 0; d < directors.rowCount(); ++d) {
        RemoteSchool school;
        for (int c = DirectorCol::FirstName; c <= DirectorCol::Extra4; ++c) school.director << directors.cell(d, c);
        for (int r : bySchool.value(directors.cell(d, DirectorCol::School).toLower()))
            school.students << QStringList{roster.cell(r, StudentCol::FirstName), roster.cell(r, StudentCol::LastName),
                                           roster.cell(r, StudentCol::Gd), roster.cell(r, StudentCol::Category),
                                           roster.cell(r, StudentCol::EL)};
        files.push_back({QStringLiteral("%1-school.txt").arg(d + 1, 3, 10, QLatin1Char('0')),
                         RemoteRegistrationFileBytes(eventName, school)});
    }
    return files;
}
