// An audition day run through the program as the organiser runs it: the set-up wizard, the
// registration from the remote server and by hand, the judging from the
// card reader on a serial line, saves and backups, and a start again from the latest backup
// after the program was killed. Every stage is checked against what the stages before it
// make of the lists, and every message on the way is one the day expects.

#include "DayAfternoon.h"
#include "DayDump.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "datafile/Backup.h"
#include "formats/CompanionCategories.h"
#include "formats/EventData.h"
#include "imports/ImportFromEmailsWindow.h"
#include "imports/TextFileImportWindow.h"
#include "judging/ChatsworthPortWindow.h"
#include "judging/CorrectionDialogs.h"
#include "judging/JudgeWindow.h"
#include "platform/ListBox.h"
#include "platform/Menu.h"
#include "platform/SerialPort.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "remote/DownloadWebDataWindow.h"
#include "remote/RemoteServers.h"
#include "results/ResultsWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/DirectorAddRecordWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/AdjustScoreWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/FullEvent.h"
#include "support/WizardSteps.h"
#include "support/headless/CardImages.h"
#include "support/headless/ChildTest.h"
#include "support/headless/EventWait.h"
#include "support/headless/FtpServer.h"
#include "support/headless/ManualTimer.h"
#include "support/headless/SimulatedReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <memory>

namespace {

// --- The event ----------------------------------------------------------------------------------

const QString kEvent = QStringLiteral("Lakeside Honors");
const QString kCode = QStringLiteral("LKHN");  // the event code and the server directory
const QString kRegPassword = QStringLiteral("Day!reg-Pass#2025");
// The day's clock stands still: every backup of the day is one file of a known name.
const QDateTime kMorning(QDate(2025, 3, 15), QTime(8, 30, 0));

const QString kFlute = QStringLiteral("03-Flute");
const QString kClarinet = QStringLiteral("05-Bb Sop Clarinet");
const QString kTrumpet = QStringLiteral("12-Trumpet");
const QString kPercussion = QStringLiteral("17-Percussion");
const QString kSnare = QStringLiteral("34-Snare");
const QString kMallets = QStringLiteral("35-Mallets");
// The judge rooms the wizard makes: one per single category in its list's order, then the
// shared room.
const QString kTrumpetRoom = QStringLiteral("1");
const QString kPercussionRoom = QStringLiteral("2");
const QString kSharedRoom = QStringLiteral("3");

// A student as the organiser knows him: the test's own model of the roster.
struct Entrant {
    QString first, last, category, school, grade, request;
};

struct School {
    QString name, directorFirst, directorLast, email;
    bool operator==(const School&) const = default;
};

const School kAdams{"Adams Middle School", "Bo", "Adams", "bo@adams.example"};
const School kBaker{"Baker Junior High", "Jo", "Baker", "jo@baker.example"};
const School kCedar{"Cedar Middle", "Lu", "Cedar", "lu@cedar.example"};
const School kCedarRenamed{"Cedar Ridge Middle", "Lu", "Cedar", "lu@cedar.example"};
const School kDelta{"Delta Academy", "Ray", "Delta", "ray@delta.example"};

// The roster lines an entrant makes: a linked category's student has a primary record and one
// record per linked category, all in the same room. The grade stands as registered: the add
// dialog writes two digits, the remote registration keeps what the school sent.
QStringList rosterLinesOf(const Entrant& e)
{
    const auto line = [&e](const QString& category, const QString& room) {
        return QStringList{e.first + QLatin1Char(' ') + e.last, category, e.school, e.grade, e.request,
                           QStringLiteral("0") + room}
            .join(QLatin1Char('|'));
    };
    if (e.category == kPercussion)
        return {line(kPercussion, kPercussionRoom), line(kSnare, kPercussionRoom), line(kMallets, kPercussionRoom)};
    if (e.category == kTrumpet) return {line(e.category, kTrumpetRoom)};
    return {line(e.category, kSharedRoom)};
}

QString directorLine(const School& s)
{
    return QStringList{s.name, s.directorFirst, s.directorLast, s.email}.join(QLatin1Char('|'));
}

// A card as the reader reads it.
struct Card {
    QString id;
    int judge = 1;
    QList<int> values;
};

QString cardsText(const QList<Card>& cards)
{
    QStringList out;
    for (const Card& c : cards) {
        QStringList values;
        for (int v : c.values) values << QString::number(v);
        out << c.id + QLatin1Char(':') + QString::number(c.judge) + QLatin1Char(':') + values.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char(';'));
}

QList<Card> cardsFromText(const QString& text)
{
    QList<Card> out;
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        Card c{parts.value(0), parts.value(1).toInt(), {}};
        for (const QString& v : parts.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) c.values << v.toInt();
        out << c;
    }
    return out;
}

// --- The fixture --------------------------------------------------------------------------------

class EventDay : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetTestClock(kMorning);
        QFile::remove(ServersFile());
        QFile::remove(PreferencesFolder() + QStringLiteral("/TessivarMyPrefs.txt"));
    }
    void TearDown() override
    {
        if (JudgeWindow* judge = existingWindow<JudgeWindow>()) judge->closeSerial();
        App().waitForBackup(120000);
        SetSerialPortList(std::nullopt);
        server_.reset();
        SetTestClock(std::nullopt);
        QFile::remove(ServersFile());
        AppTest::TearDown();
        reader_.reset();
    }

    // The messages a stage expects, in order: each is queued with its answer and, at the
    // stage's end, the messages shown since the last stage are compared with them.
    void expectMessage(const QString& text, const QString& button = QStringLiteral("OK"))
    {
        dialogs().answer(text, button);
        expected_ << text;
    }
    void endStage(const char* stage)
    {
        SCOPED_TRACE(stage);
        day::ExpectMessagesSince(dialogs(), mark_, expected_);
        day::ExpectScriptDone(dialogs());
        mark_ = int(dialogs().messages.size());
        expected_.clear();
    }

    void setUpTheEvent();
    void writeTheCompanionFile();
    void downloadAndImportRemoteFiles();
    void registerByHand();
    void checkTheRegistration();
    void judgeTheFirstStudents();
    void saveTheEvent();
    void killMidJudgingAndReopen();
    void judgeTheRest();

    // The judging station on the simulated reader: the reader on a pseudo-terminal offered as
    // the second port, the station's quiet-line timer fired by the test.
    void startReader();
    void chooseReader();
    // Feeds a card and lets the line fall quiet (a card the reader does not take fails).
    void feed(const CardMarks& marks);
    void feed(const Card& card) { feed(CardMarks::clean(card.judge, card.id, card.values)); }
    void settle();
    // The cards of one audition, judge after judge in the given order; the expected raws are
    // recorded for the judged list.
    QList<Card> cardsOf(const QString& id, QList<int> judges);
    void expectJudged(const QString& id, const QList<Card>& cards);
    // The judged list and the latest backup on disk hold every audition posted so far.
    void checkJudgedAndBackup();
    void checkJudged();
    // Posts one audition card by card, then checks the lists and the backup.
    void judge(const QString& id, const QList<int>& judges);
    QString backupPath(const QString& homeFolder) const;

    // The card marks of the day: each audition's values depend on its ID and judge, so that a
    // card posted to another student or judge shows in the dump.
    static QList<int> valuesOf(const QString& category, const QString& id, int judge);

    // The roster and directors as the stages so far make them.
    QStringList expectedRoster() const
    {
        QStringList out;
        for (const Entrant& e : entrants_) out << rosterLinesOf(e);
        out.sort();
        return out;
    }
    QStringList expectedDirectors() const
    {
        QStringList out;
        for (const School& s : schools_) out << directorLine(s);
        out.sort();
        return out;
    }

    QStringList companionCategories_;  // the category lines of the companion file on disk
    std::map<QString, QString> expectedJudged_;  // ID -> raws as the judged list holds them
    QString eventPath_;                          // where the event is saved
    ManualTimer* quiet_ = nullptr;
    QList<Entrant> entrants_;
    QList<School> schools_;
    std::unique_ptr<FtpServer> server_;
    std::unique_ptr<SimulatedReader> reader_;
    QStringList expected_;
    int mark_ = 0;
};

// --- Stage 1: the set-up wizard, page by page -------------------------------------------------

void EventDay::setUpTheEvent()
{
    App().menuBar().choose(*SetupData());
    SetupWindow& s = ::Setup();
    ASSERT_TRUE(s.visible());
    ASSERT_EQ(s.TabPanel1.value(), SetupWindow::Grouping);

    // Grouping: the event and two groups.
    s.Groups.setCell(GroupsRow::EventName, GroupsCol::Name, kEvent);
    s.Groups.setCell(GroupsRow::TopGroup, GroupsCol::Name, QStringLiteral("Wind Ensemble"));
    s.AddAGroup.push();
    s.Groups.setCell(2, GroupsCol::Name, QStringLiteral("Concert Band"));
    s.Next2.push();
    ASSERT_EQ(s.TabPanel1.value(), SetupWindow::Categories);

    // Categories: Flute and Clarinet with three judges dropping the extremes, Trumpet with two,
    // Percussion a primary category whose students play Snare and Mallets (added rows).
    ListBox& cat = s.Category;
    s.AddACategory.push();
    cat.setCell(34, CategoryCol::Name, QStringLiteral("Snare"));
    s.AddACategory.push();
    cat.setCell(35, CategoryCol::Name, QStringLiteral("Mallets"));
    FillWizardCategories({{3, "3", true, "4", "6"}, {5, "3", true, "4", "6"}, {12, "2", false, "2", "3"},
                          {17, "", false, "2", "2"}, {34, "1", false, "2", "2"}, {35, "1", false, "2", "2"}});
    LinkWizardCategories(dialogs(), 17, {QStringLiteral("Snare"), QStringLiteral("Mallets")});
    ASSERT_EQ(ListModel::tagText(cat.cellTag(17, CategoryLinkTag::Kind)), QStringLiteral("Primary"));
    s.Next2.push();
    ASSERT_EQ(s.TabPanel1.value(), SetupWindow::Judges);

    // Judges: Flute and Clarinet share a room; Trumpet and Percussion have rooms of their own.
    ListBox& single = s.SingleCategory;
    auto rowOf = [&single](const QString& ref) {
        for (int r = 0; r < single.rowCount(); ++r)
            if (single.cell(r, 0) == ref) return r;
        return -1;
    };
    ASSERT_TRUE(s.MultipleCategory.dropRowsFrom(single, {rowOf(kFlute)}, 0));
    ASSERT_TRUE(s.MultipleCategory.dropRowsFrom(single, {rowOf(kClarinet)}, 1));
    s.EndOfAGroup.push();
    s.Next2.push();
    ASSERT_EQ(s.TabPanel1.value(), SetupWindow::Scheduling);

    // Scheduling: five-minute auditions from 9:00a; the shared room breaks at 9:20a for ten
    // minutes, early enough for its students to feel it.
    ListBox& sch = s.Schedule;
    ASSERT_EQ(sch.rowCount(), 3);
    EXPECT_EQ(sch.cell(0, ScheduleCol::Categories), kTrumpet);
    EXPECT_EQ(sch.cell(1, ScheduleCol::Categories), kPercussion);
    EXPECT_EQ(sch.cell(2, ScheduleCol::Categories), kFlute + QLatin1Char(',') + kClarinet);
    for (int r = 0; r < sch.rowCount(); ++r) {
        sch.setCell(r, ScheduleCol::Minutes, QStringLiteral("5"));
        sch.setCell(r, ScheduleCol::Begin, QStringLiteral("9:00a"));
        sch.setCell(r, ScheduleCol::End, QStringLiteral("3:00p"));
        sch.setCell(r, ScheduleCol::MinMinutes, QStringLiteral("4"));
        sch.setCell(r, ScheduleCol::MaxMinutes, QStringLiteral("8"));
    }
    sch.setCell(2, ScheduleCol::FirstBreakBegin, QStringLiteral("9:20a"));
    sch.setCell(2, ScheduleCol::FirstBreakMinutes, QStringLiteral("10"));
    s.Next2.push();
    ASSERT_EQ(s.TabPanel1.value(), SetupWindow::Scoring) << dialogs().messages.join(QStringLiteral(" | ")).toStdString();

    // Scoring: set 1 for the winds, Sight Reading dragged to the top to break ties first; set 2
    // for Snare and Mallets.
    auto fill = [&s](const QStringList& names, const QStringList& values) {
        for (int i = 0; i < names.size(); ++i) {
            s.ScoreLines.setCell(i, ScoreLinesCol::Name, names[i]);
            s.ScoreLines.setCell(i, ScoreLinesCol::Value, values[i]);
            s.ScoreLines.CellTextChange(i, ScoreLinesCol::Value);
        }
    };
    fill({"Tone", "Technique", "Sight Reading"}, {"40", "40", "20"});
    ASSERT_TRUE(s.ScoreLines.dropRowsFrom(s.ScoreLines, {2}, 0));
    s.UpDown.upButton()->click();
    s.PopupMenu1.setListIndex(1);
    fill({"Accuracy", "Rhythm"}, {"60", "40"});
    ListBox& cs = s.CategoryScoring;
    for (int r = 0; r < cs.rowCount(); ++r) {
        const QString ref = cs.cell(r, CategoryScoringCol::Category);
        if (ref == kSnare || ref == kMallets) cs.CellClick(r, CategoryScoringCol::Set, 4, 4);
    }
    s.PopupMenu1.setListIndex(0);
    for (int r = 0; r < cs.rowCount(); ++r)
        if (cs.cell(r, CategoryScoringCol::Set).isEmpty()) cs.CellClick(r, CategoryScoringCol::Set, 4, 4);
    s.Next2.push();
    EXPECT_FALSE(s.visible()) << dialogs().messages.join(QStringLiteral(" | ")).toStdString();

    // What the wizard left: the rooms, the sets and the tie-break order of set 1.
    EXPECT_EQ(s.jc, 3);
    EXPECT_EQ(cat.cell(12, CategoryCol::JudgeRoom), kTrumpetRoom);
    EXPECT_EQ(cat.cell(17, CategoryCol::JudgeRoom), kPercussionRoom);
    EXPECT_EQ(cat.cell(3, CategoryCol::JudgeRoom), kSharedRoom);
    EXPECT_EQ(cat.cell(5, CategoryCol::JudgeRoom), kSharedRoom);
    ASSERT_EQ(s.ScoreSets.size(), 2u);
    EXPECT_EQ(s.ScoreSets[0][0], (SetupWindow::ScoreLine{"C", "Sight Reading", "20", "2"}));
    EXPECT_EQ(s.ScoreSets[0][1], (SetupWindow::ScoreLine{"A", "Tone", "40", "0"}));
    EXPECT_EQ(s.ScoreSets[1][0][ScoreLineField::Name], QStringLiteral("Accuracy"));
    std::map<QString, QString> sets;
    for (int r = 0; r < cs.rowCount(); ++r) sets[cs.cell(r, CategoryScoringCol::Category)] = cs.cell(r, CategoryScoringCol::Set);
    EXPECT_EQ(sets, (std::map<QString, QString>{{kFlute, "1"}, {kClarinet, "1"}, {kTrumpet, "1"},
                                                {kPercussion, "0"}, {kSnare, "2"}, {kMallets, "2"}}));
}

void EventDay::writeTheCompanionFile()
{
    const QString path = QDir(DesktopFolder()).filePath(QStringLiteral("Categories.txt"));
    QFile::remove(path);
    App().menuBar().choose(*SetupData());
    CompanionFileWindow& c = CompanionFile();
    c.EventCode.setText(kCode);
    c.ServeDir.setText(kCode);
    c.EmailAddress.setText(QStringLiteral("registrar@lakeside.org"));
    dialogs().onModal(QStringLiteral("CompanionFile"),
                      [](Window& w) { static_cast<CompanionFileWindow&>(w).PushButton1.push(); });
    expectMessage(QStringLiteral("The file, Categories.txt, has been created on your desktop."));
    ::Setup().SaveCategoriesAsText.push();
    ::Setup().hide();

    // On disk: the event with its code, and the categories a school can register for (the
    // linked ones are the program's business), as the remote service will offer them.
    const std::optional<QByteArray> bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes.has_value()) << path.toStdString();
    const Result<CompanionEvents> read = ReadCompanionEvents(*bytes);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.value.names, QStringList{kEvent});
    EXPECT_EQ(read.value.codes, QStringList{kCode});
    const QStringList& lines = read.value.lines;
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], kCode);
    const int name = int(lines.indexOf(QStringLiteral("+=+") + kEvent));
    const int extras = int(lines.indexOf(QStringLiteral("!Extras!")));
    ASSERT_TRUE(name > 0 && extras > name);
    companionCategories_ = lines.mid(name + 1, extras - name - 1);
    EXPECT_EQ(companionCategories_,
              (QStringList{"3-Flute", "5-Bb Sop Clarinet", "12-Trumpet", "17-Percussion"}));
}

// --- Stage 2: registration --------------------------------------------------------------------

void EventDay::downloadAndImportRemoteFiles()
{
    // The categories as the remote service sends them back: the companion file's lines.
    ASSERT_EQ(companionCategories_.size(), 4);
    const QString flute = companionCategories_[0], clarinet = companionCategories_[1],
                  trumpet = companionCategories_[2], percussion = companionCategories_[3];
    struct Sent {
        School school;
        QList<Entrant> students;  // category as sent
    };
    const QList<Sent> sent = {
        {kAdams,
         {{"Ava", "Stone", flute, kAdams.name, "8", "E"},
          {"Ben", "Ortiz", clarinet, kAdams.name, "7", ""},
          {"Cara", "Lin", trumpet, kAdams.name, "8", "L"},
          {"Dev", "Rao", percussion, kAdams.name, "8", ""}}},
        {kBaker,
         {{"Eli", "Park", flute, kBaker.name, "9", ""},
          {"Fay", "Ng", flute, kBaker.name, "9", "L"},
          {"Gus", "Hill", trumpet, kBaker.name, "8", ""},
          {"Hana", "Ito", clarinet, kBaker.name, "9", ""}}},
        {kCedar,
         {{"Ivy", "Cole", clarinet, kCedar.name, "7", ""},
          {"Jon", "Wu", percussion, kCedar.name, "8", "E"},
          {"Kim", "Diaz", flute, kCedar.name, "8", ""}}},
        {kDelta,
         {{"Omar", "Bell", flute, kDelta.name, "8", "E"},
          {"Pia", "Shaw", percussion, kDelta.name, "9", ""},
          {"Quin", "Lowe", trumpet, kDelta.name, "09", "L"},
          {"Rosa", "Vega", flute, kDelta.name, "8", ""}}},
    };

    // The server's data area for the event: one file per school.
    FtpServerOptions options;
    options.user = QStringLiteral("olwentap");
    options.password = kRegPassword;
    options.retr226 = true;
    server_ = std::make_unique<FtpServer>(options);
    QString why;
    ASSERT_TRUE(server_->start(&why)) << why.toStdString();
    {
        QSettings settings(ServersFile(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("registration"));
        settings.setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("port"), server_->port());
        settings.setValue(QStringLiteral("password"), kRegPassword);
        settings.endGroup();
        settings.sync();
    }
    const QString area = server_->path(QStringLiteral("DataArea/") + kCode);
    ASSERT_TRUE(QDir().mkpath(area));
    for (int i = 0; i < sent.size(); ++i) {
        RemoteSchool school;
        school.director = QStringList{sent[i].school.directorFirst, sent[i].school.directorLast, sent[i].school.name,
                                      QString(), QString(), QString(), QString(), sent[i].school.email};
        for (const Entrant& e : sent[i].students)
            school.students << QStringList{e.first, e.last, e.grade, e.category, e.request};
        QString error;
        ASSERT_TRUE(WriteFileBytes(area + QStringLiteral("/%1-school.txt").arg(i + 1),
                                   RemoteRegistrationFileBytes(kEvent, school), &error))
            << error.toStdString();
    }

    // File > Download Remote Registration Files from Server, into a folder of the documents.
    const QString downloads = QDir(home()).filePath(QStringLiteral("Downloads"));
    ASSERT_TRUE(QDir().mkpath(downloads));
    App().menuBar().choose(*FileDownloadRemoteRegistrationFiles());
    QPointer<DownloadWebDataWindow> w = OpenDownloadWebData();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ServerDirectory.text(), kCode);
    dialogs().chooseFolder(downloads);
    w->ChooseDir.push();
    ASSERT_TRUE(w->Download.isEnabled());
    const QString dated = kCode + kMorning.toString(QStringLiteral(" yyyy_MM_dd hh.mm.ss"));
    expectMessage(QStringLiteral("/Downloads, now contains the folder, ") + dated);
    expectMessage(QStringLiteral("would you like to now import these Remote Registration files"), QStringLiteral("Yes"));
    w->Download.push();
    ASSERT_TRUE(WaitUntil([&] { return !w && dialogs().pending() == 0; }, 60000))
        << dialogs().messages.join(QStringLiteral(" | ")).toStdString();

    // Process: every school and student of the three files.
    ImportFromEmailsWindow& import = ImportFromEmails();
    EXPECT_EQ(import.FilesToImport, QDir(downloads).filePath(dated));
    import.Process.push();
    ASSERT_TRUE(WaitUntil([] { return !App().backupRunning(); }, 60000));

    for (const Sent& s : sent) {
        schools_ << s.school;
        for (Entrant e : s.students) {
            // The roster keeps the event's references, in two digits.
            e.category = e.category == flute      ? kFlute
                         : e.category == clarinet ? kClarinet
                         : e.category == trumpet  ? kTrumpet
                                                  : kPercussion;
            entrants_ << e;
        }
    }
    EXPECT_EQ(day::DirectorLines(), expectedDirectors());
    EXPECT_EQ(day::RosterLines(), expectedRoster());
}

void EventDay::registerByHand()
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    auto choose = [](PopupMenu& popup, const QString& text) {
        for (int i = 0; i < popup.listCount(); ++i)
            if (popup.list(i) == text) popup.setListIndex(i);
        EXPECT_EQ(popup.text(), text);
    };
    auto add = [&](const Entrant& e) {
        students.Add.push();
        AddRecordWindow& d = AddRecord();
        d.Input.setCell(0, InputCol::Value, e.first);
        d.Input.setCell(1, InputCol::Value, e.last);
        d.Input.setCell(2, InputCol::Value, e.grade);
        choose(d.Categories, e.category);
        choose(d.Schools, e.school);
        d.Early.setValue(e.request == QLatin1String("E"));
        d.Late.setValue(e.request == QLatin1String("L"));
        d.AddClose.push();
        // The dialog keeps grades in two digits.
        Entrant added = e;
        added.grade = e.grade.rightJustified(2, QLatin1Char('0'));
        entrants_ << added;
    };
    add({"Lee", "Moss", kFlute, kCedar.name, "8", ""});
    add({"Max", "Fox", kTrumpet, kAdams.name, "7", ""});
    add({"Nia", "Reed", kClarinet, kBaker.name, "9", "E"});
    EXPECT_EQ(day::RosterLines(), expectedRoster());

    // Max Fox is Max Foxley and plays Flute after all.
    roster.setListIndex(day::RosterRowOf(day::IdOf("Max", "Fox", kTrumpet)));
    ASSERT_GE(roster.listIndex(), 0);
    students.ChangeStudent.push();
    {
        AddRecordWindow& d = AddRecord();
        EXPECT_EQ(d.title(), QStringLiteral("Change Records"));
        d.Input.setCell(1, InputCol::Value, QStringLiteral("Foxley"));
        choose(d.Categories, kFlute);
        d.AddNew.push();
    }
    for (Entrant& e : entrants_)
        if (e.first == QLatin1String("Max")) e.last = QStringLiteral("Foxley"), e.category = kFlute;

    // Gus Hill does not come.
    roster.setListIndex(day::RosterRowOf(day::IdOf("Gus", "Hill", kTrumpet)));
    ASSERT_GE(roster.listIndex(), 0);
    expectMessage(QStringLiteral("Are you sure you want to delete Gus Hill?"), QStringLiteral("Yes"));
    students.Delete.push();
    entrants_.erase(std::remove_if(entrants_.begin(), entrants_.end(), [](const Entrant& e) { return e.first == "Gus"; }),
                    entrants_.end());
    EXPECT_EQ(day::RosterLines(), expectedRoster());

    // Cedar Middle has a new name: the directors' window renames it everywhere.
    App().menuBar().choose(*DirectorData());
    DirectorWindow& directors = Director();
    ASSERT_TRUE(directors.visible());
    for (int r = 0; r < directors.DirectorList.rowCount(); ++r)
        if (directors.DirectorList.cell(r, DirectorCol::School) == kCedar.name) directors.DirectorList.setListIndex(r);
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [](Window& w) {
        auto& d = static_cast<DirectorAddRecordWindow&>(w);
        EXPECT_EQ(d.OldSchool, kCedar.name);
        d.Input.setCell(DirectorCol::School, InputCol::Value, kCedarRenamed.name);
        d.AddNew.push();
    });
    directors.ChangeDirector.push();
    schools_.replace(schools_.indexOf(kCedar), kCedarRenamed);
    for (Entrant& e : entrants_)
        if (e.school == kCedar.name) e.school = kCedarRenamed.name;
    EXPECT_EQ(day::DirectorLines(), expectedDirectors());
    EXPECT_EQ(day::RosterLines(), expectedRoster());
}

void EventDay::checkTheRegistration()
{
    // A bulk import fills an empty roster only: with students registered, Import Text File
    // (like the remote import) is switched off, and choosing it opens no wizard.
    App().Event_EnableMenuItems();
    EXPECT_FALSE(FileImportTextFile()->enabled());
    EXPECT_FALSE(FileDownloadRemoteRegistrationFiles()->enabled());
    dialogs().onModal(QStringLiteral("TextFileImport"), [](Window& w) {
        ADD_FAILURE() << "the text import wizard opened on a roster with students";
        static_cast<TextFileImportWindow&>(w).Abort.push();
    });
    App().menuBar().choose(*FileImportTextFile());

    // Every record numbered once, in its category's room, at a time of its own in the room;
    // none in the shared room's break.
    const ListBox& roster = Students().StudentList;
    QSet<QString> ids;
    std::map<QString, QSet<QString>> timesByRoom;
    for (int r = 0; r < roster.rowCount(); ++r) {
        const QString id = roster.cell(r, StudentCol::ID);
        EXPECT_TRUE(IntVal(id) >= 1001 && IntVal(id) <= 9999) << id.toStdString();
        EXPECT_FALSE(ids.contains(id)) << id.toStdString();
        ids.insert(id);
        const QString time = roster.cell(r, StudentCol::Time);
        if (IsSecondaryRecord(roster, r) || time.isEmpty()) continue;
        const QString room = roster.cell(r, StudentCol::Jdg);
        EXPECT_FALSE(timesByRoom[room].contains(time)) << room.toStdString() << " " << time.toStdString();
        timesByRoom[room].insert(time);
    }
    const QSet<QString>& shared = timesByRoom[QStringLiteral("0") + kSharedRoom];
    const auto inShared = [](const Entrant& e) { return e.category == kFlute || e.category == kClarinet; };
    EXPECT_EQ(shared.size(), std::count_if(entrants_.begin(), entrants_.end(), inShared));
    EXPECT_FALSE(shared.contains(QStringLiteral("9:20 AM")));
    EXPECT_FALSE(shared.contains(QStringLiteral("9:25 AM")));
    EXPECT_TRUE(shared.contains(QStringLiteral("9:30 AM")));
}

// --- Stage 3 and 4: judging, saves, backups, a kill -------------------------------------------

QList<int> EventDay::valuesOf(const QString& category, const QString& id, int judge)
{
    // Each line mixes ID and judge differently, so that no two students' cards are one
    // another's with the judges shifted (which would tie them on every line).
    const int id4 = IntVal(id);
    if (category == kSnare || category == kMallets) return {20 + (id4 * 7 + judge * 13) % 31, 10 + (id4 * 11 + judge * 5) % 29};
    // Tone and Technique of 40 points, Sight Reading of 20, on card lines A, B and C.
    return {10 + (id4 * 7 + judge * 13) % 31, 12 + (id4 * 11 + judge * 5) % 29, 4 + (id4 * 3 + judge * 7) % 17};
}

QString EventDay::backupPath(const QString& homeFolder) const
{
    return QDir(homeFolder).filePath(QStringLiteral("Desktop/AutoBackup--Tessivar Data--") + kEvent +
                                     kMorning.toString(QStringLiteral("--yyyy.MM.dd")) + QStringLiteral(".TVd"));
}

void EventDay::startReader()
{
    reader_ = std::make_unique<SimulatedReader>(SimModel::Acp200);
    ASSERT_FALSE(reader_->portPath().isEmpty()) << "no pseudo-terminal pair";
    SetSerialPortList(QList<SerialPortEntry>{{"ttyS0", "/dev/null"}, {"reader", reader_->portPath()}});
    reader_->StationHasRead = [] { return Judge().SerialBytesRead; };
}

void EventDay::chooseReader()
{
    App().menuBar().choose(*ViewJudge());
    JudgeWindow& j = Judge();
    ASSERT_TRUE(j.visible());
    ChatsworthPort().CurrentPort.setText(QStringLiteral("1  (reader)"));
    auto timer = std::make_unique<ManualTimer>();
    quiet_ = timer.get();
    j.useCardTimer(std::move(timer), 50);
    j.ChatsworthACP200.click();
    ASSERT_TRUE(WaitUntil([this] { return reader_->accepting(); }, 60000)) << "the reader was not switched on";
}

void EventDay::settle()
{
    ASSERT_TRUE(WaitUntil([&] { return reader_->received().size() == Judge().SerialBytesWritten; }, 60000))
        << "the reader did not get every command";
}

void EventDay::feed(const CardMarks& marks)
{
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_TRUE(reader_->feed(CardImage(marks))) << "the reader took no card";
    quiet_->fire();
    ASSERT_NO_FATAL_FAILURE(settle());
}

QList<Card> EventDay::cardsOf(const QString& id, QList<int> judges)
{
    const int r = day::RosterRowOf(id);
    EXPECT_GE(r, 0) << id.toStdString();
    const QString category = r < 0 ? QString() : Students().StudentList.cell(r, StudentCol::Category);
    QList<Card> cards;
    for (int j : judges) cards << Card{id, j, valuesOf(category, id, j)};
    return cards;
}

void EventDay::expectJudged(const QString& id, const QList<Card>& cards)
{
    // The raws in judge order, each judge's lines in card order.
    QList<Card> byJudge = cards;
    std::stable_sort(byJudge.begin(), byJudge.end(), [](const Card& a, const Card& b) { return a.judge < b.judge; });
    QStringList raws;
    for (const Card& c : byJudge)
        for (int v : c.values) raws << QString::number(v);
    expectedJudged_[id] = raws.join(QLatin1Char(','));

    // A linked student's combined row (without raws of its own) comes once every linked card
    // of his is posted.
    const ListModel& roster = Students().StudentList;
    const int r = day::RosterRowOf(id);
    if (r < 0 || !IsSecondaryRecord(roster, r)) return;
    const QString first = roster.cell(r, StudentCol::FirstName), last = roster.cell(r, StudentCol::LastName);
    if (expectedJudged_.count(day::IdOf(first, last, kSnare)) && expectedJudged_.count(day::IdOf(first, last, kMallets)))
        expectedJudged_[day::IdOf(first, last, kPercussion)] = QString();
}

void EventDay::judge(const QString& id, const QList<int>& judges)
{
    ASSERT_FALSE(id.isEmpty());
    const QList<Card> cards = cardsOf(id, judges);
    for (const Card& c : cards) ASSERT_NO_FATAL_FAILURE(feed(c));
    EXPECT_EQ(Judge().FormCount, 0) << id.toStdString();
    expectJudged(id, cards);
    checkJudgedAndBackup();
}

void EventDay::checkJudged()
{
    // Every card joined to its student, and a results row for each that names the student's
    // school and grade (the grade in two characters, which the results' readers rely on).
    QStringList judged, results;
    const ListModel& roster = Students().StudentList;
    for (const auto& [id, raws] : expectedJudged_) {
        const int r = day::RosterRowOf(id);
        ASSERT_GE(r, 0) << id.toStdString();
        const QString name = roster.cell(r, StudentCol::Category) + QLatin1Char(' ') +
                             roster.cell(r, StudentCol::FirstName) + QLatin1Char(' ') + roster.cell(r, StudentCol::LastName);
        judged << name + QLatin1Char('|') + raws;
        results << name + QLatin1Char('|') + roster.cell(r, StudentCol::School) + QLatin1Char('-') +
                       roster.cell(r, StudentCol::Gd).rightJustified(2, QLatin1Char('0'));
    }
    judged.sort();
    results.sort();
    EXPECT_EQ(day::JudgedLines(), judged);
    EXPECT_EQ(day::ResultsLines(), results);
}

void EventDay::checkJudgedAndBackup()
{
    ASSERT_TRUE(WaitUntil([] { return !App().backupRunning() && !Judge().MissedBackup; }, 60000));
    EXPECT_TRUE(Judge().SaveMonitor.fillColor() == JudgeWindow::backupGreen());
    ASSERT_NO_FATAL_FAILURE(checkJudged());
    QStringList ids;
    for (const auto& entry : expectedJudged_) ids << entry.first;

    // The latest backup holds every card posted, as the judged list does.
    const std::optional<QByteArray> bytes = ReadFileBytes(backupPath(home()));
    ASSERT_TRUE(bytes.has_value());
    const EventRead read = ReadEventData(*bytes);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    QStringList backedUp;
    for (const DataRow& row : read.event.Judged.JudgedList.rows)
        if (!row.empty()) backedUp << row[JudgedCol::ID].text;
    backedUp.sort();
    ids.sort();
    EXPECT_EQ(backedUp, ids);
}

void EventDay::judgeTheFirstStudents()
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    ASSERT_NO_FATAL_FAILURE(chooseReader());
    JudgeWindow& j = Judge();

    // A card of an ID nobody has is refused.
    expectMessage(QStringLiteral("Student ID#1000 was not found."));
    feed(CardMarks::clean(1, QStringLiteral("1000"), {30, 30, 10}));
    EXPECT_EQ(j.FormCount, 0);

    // Ava Stone: three clean cards out of judge order.
    const QString ava = day::IdOf("Ava", "Stone", kFlute);
    const QList<Card> avaCards = cardsOf(ava, {2, 1, 3});
    for (const Card& c : avaCards) feed(c);
    expectJudged(ava, avaCards);
    checkJudgedAndBackup();

    // Ben Ortiz: judge 2 forgot the judge mark; the organiser types it.
    const QString ben = day::IdOf("Ben", "Ortiz", kClarinet);
    const QList<Card> benCards = cardsOf(ben, {1, 2, 3});
    QStringList problems;
    dialogs().onModal(QStringLiteral("CardMarkingError"), [&problems](Window& w) {
        auto& d = static_cast<CardMarkingErrorWindow&>(w);
        problems << d.Errorinfo.text();
        d.CorrectData.setText(QStringLiteral("2"));
        d.Done.push();
    });
    feed(benCards[0]);
    CardMarks unmarked = CardMarks::clean(2, ben, benCards[1].values);
    unmarked.judges = {};
    feed(unmarked);
    EXPECT_EQ(problems, QStringList{QStringLiteral("Error: Judge number mark missing.")});
    feed(benCards[2]);
    expectJudged(ben, benCards);
    checkJudgedAndBackup();

    // Eli Park: judge 1's card read twice, the second reading taken.
    const QString eli = day::IdOf("Eli", "Park", kFlute);
    QList<Card> eliCards = cardsOf(eli, {1, 2, 3});
    Card first = eliCards[0];
    first.values = {11, 12, 13};
    feed(first);
    expectMessage(QStringLiteral("You've already feed judge #1.\nWould you like to accept this new feed?"),
                  QStringLiteral("Yes"));
    for (const Card& c : eliCards) feed(c);
    expectJudged(eli, eliCards);
    checkJudgedAndBackup();

    // Dev Rao's Snare typed at the keyboard, his Mallets from the reader.
    const QString devSnare = day::IdOf("Dev", "Rao", kSnare);
    const QString devMallets = day::IdOf("Dev", "Rao", kMallets);
    j.KBoard.click();
    ASSERT_TRUE(WaitUntil([this] { return !reader_->accepting(); }, 60000));
    const QList<Card> snare = cardsOf(devSnare, {1});
    j.ID.setText(devSnare);
    j.Go.push();
    ASSERT_EQ(j.Scores.cell(0, GridCol::Label).isEmpty(), false);
    for (int k = 0; k < snare[0].values.size(); ++k)
        j.Scores.setCell(k, GridCol::raw(1), QString::number(snare[0].values[k]));
    j.AcceptScores.push();
    expectJudged(devSnare, snare);
    j.ChatsworthACP200.click();
    ASSERT_TRUE(WaitUntil([this] { return reader_->accepting(); }, 60000));
    const QList<Card> mallets = cardsOf(devMallets, {1});
    feed(mallets[0]);
    expectJudged(devMallets, mallets);
    checkJudgedAndBackup();
}

void EventDay::saveTheEvent()
{
    eventPath_ = QDir(home()).filePath(QStringLiteral("Events/Lakeside Honors.tvd"));
    QDir().mkpath(QFileInfo(eventPath_).absolutePath());
    dialogs().saveAs(eventPath_);
    App().menuBar().choose(*FileSaveAll());
    ASSERT_TRUE(WaitUntil([] { return !App().backupRunning(); }, 60000));
    EXPECT_EQ(App().CurrentFile, eventPath_);
    const std::optional<QByteArray> bytes = ReadFileBytes(eventPath_);
    ASSERT_TRUE(bytes.has_value());
    const EventRead read = ReadEventData(*bytes);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.event.Judged.JudgedList.rows.size(), Judged().JudgedList.rowCount());
    EXPECT_EQ(read.event.Students.StudentList.rows.size(), size_t(Students().StudentList.rowCount()));
}

// The program killed between two cards: a child process of this test program runs the
// station on the saved event and is killed once it has posted some auditions and read the
// first card of the next; the program then starts again from the latest backup.
void EventDay::killMidJudgingAndReopen()
{
    const QString childHome = QDir(home()).filePath(QStringLiteral("Killed run"));
    QDir(childHome).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QDir(childHome).filePath(QStringLiteral("tmp"))));
    const QStringList postedInChild = {day::IdOf("Fay", "Ng", kFlute), day::IdOf("Hana", "Ito", kClarinet),
                                       day::IdOf("Ivy", "Cole", kClarinet)};
    const QString halfJudged = day::IdOf("Kim", "Diaz", kFlute);
    QList<Card> childCards;
    for (const QString& id : postedInChild) childCards << cardsOf(id, {3, 1, 2});
    childCards << cardsOf(halfJudged, {1});

    QProcess child;
    QProcessEnvironment env = ChildTestEnvironment();
    env.insert(QStringLiteral("TESSIVAR_DAY_CHILD_HOME"), childHome);
    env.insert(QStringLiteral("TESSIVAR_DAY_EVENT"), eventPath_);
    env.insert(QStringLiteral("TESSIVAR_DAY_CARDS"), cardsText(childCards));
    env.insert(QStringLiteral("TMPDIR"), QDir(childHome).filePath(QStringLiteral("tmp")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=EventDay.DISABLED_JudgeUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    // A child left running by a failed check is ended with the test.
    const auto guard = qScopeGuard([&child] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
        }
    });
    QByteArray said;
    QElapsedTimer t;
    t.start();
    while (!said.contains("HALF ") && child.state() != QProcess::NotRunning && t.elapsed() < 60000) {
        child.waitForReadyRead(50);
        said += child.readAll();
    }
    ASSERT_TRUE(said.contains("HALF " + halfJudged.toLatin1())) << said.toStdString();
    // The child's own checks (an unexpected message, a card not taken) print as failures.
    EXPECT_FALSE(said.contains("Failure")) << said.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QStringList posted;
    for (const QByteArray& line : said.split('\n'))
        if (line.startsWith("POSTED ")) posted << QString::fromLatin1(line.mid(7).trimmed());
    EXPECT_EQ(posted, postedInChild);

    // A fresh start of the program, then File > Open of the latest backup.
    if (JudgeWindow* judge = existingWindow<JudgeWindow>()) judge->closeSerial();
    ASSERT_TRUE(App().waitForBackup(120000));
    ResetApp();
    ASSERT_TRUE(App().startUp());
    const QString backup = backupPath(childHome);
    ASSERT_TRUE(QFileInfo::exists(backup)) << backup.toStdString();
    dialogs().chooseFile(backup);
    App().menuBar().choose(*FileOpen());
    ASSERT_EQ(::Setup().Groups.cell(GroupsRow::EventName, GroupsCol::Name), kEvent);

    // Every audition posted before the kill is there, the one half read is not.
    for (const QString& id : postedInChild) {
        QList<Card> cards;
        for (const Card& c : childCards)
            if (c.id == id) cards << c;
        expectJudged(id, cards);
    }
    checkJudged();
    EXPECT_EQ(day::RosterLines(), expectedRoster());
    EXPECT_EQ(day::DirectorLines(), expectedDirectors());
    // The set-up came back with it: the tie-break order and the companion settings.
    EXPECT_EQ(::Setup().ScoreSets[0][0], (SetupWindow::ScoreLine{"C", "Sight Reading", "20", "2"}));
    EXPECT_EQ(CompanionFile().EventCode.text(), kCode);
}

void EventDay::judgeTheRest()
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    ASSERT_NO_FATAL_FAILURE(chooseReader());
    // Kim Diaz again from her first card, then everyone else but the trumpet room.
    judge(day::IdOf("Kim", "Diaz", kFlute), {1, 2, 3});
    for (const auto& [first, last, category] : std::initializer_list<std::tuple<const char*, const char*, QString>>{
             {"Lee", "Moss", kFlute}, {"Max", "Foxley", kFlute}, {"Nia", "Reed", kClarinet}, {"Omar", "Bell", kFlute},
             {"Rosa", "Vega", kFlute}, {"Jon", "Wu", kSnare}, {"Jon", "Wu", kMallets}, {"Pia", "Shaw", kSnare},
             {"Pia", "Shaw", kMallets}}) {
        SCOPED_TRACE(first);
        const bool single = category == kSnare || category == kMallets;
        ASSERT_NO_FATAL_FAILURE(judge(day::IdOf(first, last, category), single ? QList<int>{1} : QList<int>{2, 3, 1}));
    }

    // Every audition judged but those of the trumpet room.
    const ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r) {
        if (IsPrimaryRecord(roster, r)) continue;
        const QString id = roster.cell(r, StudentCol::ID);
        EXPECT_EQ(expectedJudged_.count(id) == 1, roster.cell(r, StudentCol::Jdg) != QStringLiteral("0") + kTrumpetRoom)
            << id.toStdString();
    }

    // A score adjustment on the last student, then Re-Score All from the results, which
    // totals every card again from its raws and takes the adjustments out.
    std::map<QString, QString> totals;
    const ListBox& results = Results().rList;
    for (int r = 0; r < results.rowCount(); ++r) totals[results.cell(r, ResultsCol::ID)] = results.cell(r, ResultsCol::Score);
    const QString adjusted = day::IdOf("Pia", "Shaw", kMallets);
    ASSERT_EQ(Judge().ID.text(), adjusted);
    dialogs().onModal(QStringLiteral("AdjustScore"), [](Window& w) {
        auto& d = static_cast<AdjustScoreWindow&>(w);
        d.AdjustmentNumber.setText(QStringLiteral("2"));
        d.Comment.setText(QStringLiteral("late start"));
        d.Finished.push();
    });
    Judge().AdjustScores.push();
    auto scoreOf = [&results](const QString& id) {
        for (int r = 0; r < results.rowCount(); ++r)
            if (results.cell(r, ResultsCol::ID) == id) return results.cell(r, ResultsCol::Score);
        return QString();
    };
    EXPECT_DOUBLE_EQ(Val(scoreOf(adjusted)), Val(totals[adjusted]) + 2);
    App().menuBar().choose(*ViewResults());
    expectMessage(QStringLiteral("This module will recalculate the weighted scores for all students."), QStringLiteral("Yes"));
    expectMessage(QStringLiteral("Number of score adjustments to be cleared: 1"));
    expectMessage(QStringLiteral("All Scores have been recalculated."));
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    std::map<QString, QString> again;
    for (int r = 0; r < results.rowCount(); ++r) again[results.cell(r, ResultsCol::ID)] = results.cell(r, ResultsCol::Score);
    EXPECT_EQ(again, totals);
    checkJudgedAndBackup();
}

} // namespace

TEST_F(EventDay, WholeDay)
{
    // 1. A fresh start: the event set up through the wizard, the companion file written.
    ASSERT_NO_FATAL_FAILURE(setUpTheEvent());
    ASSERT_NO_FATAL_FAILURE(writeTheCompanionFile());
    endStage("set-up");

    // 2. Registration: the schools' files from the server, students by hand.
    ASSERT_NO_FATAL_FAILURE(downloadAndImportRemoteFiles());
    ASSERT_NO_FATAL_FAILURE(registerByHand());
    ASSERT_NO_FATAL_FAILURE(checkTheRegistration());
    endStage("registration");

    // 3. Judging from the reader, with the day's mishaps; 4. saves and backups on the way.
    ASSERT_NO_FATAL_FAILURE(judgeTheFirstStudents());
    ASSERT_NO_FATAL_FAILURE(saveTheEvent());
    ASSERT_NO_FATAL_FAILURE(killMidJudgingAndReopen());
    ASSERT_NO_FATAL_FAILURE(judgeTheRest());
    ASSERT_NO_FATAL_FAILURE(saveTheEvent());
    endStage("judging");

    // The morning ends: the event saved, every audition judged but the trumpet room's, which
    // the second computer judges in the afternoon (5.-7.: merge, results, printing, e-mail,
    // a next start).
    ASSERT_TRUE(QFileInfo::exists(eventPath_));
    ASSERT_EQ(dialogs().pending(), 0);
    RunAfternoon(dialogs(), printers(), home(), AfternoonStart{eventPath_, kTrumpetRoom});
}

// The program as the day's station runs it until it is killed: the saved event opened, the
// cards given by the parent read one after another; each audition is told once it is posted
// and its backup written (the light green), and after the last one the first card of the
// next audition is read and told, and the program waits for its end.
TEST_F(EventDay, DISABLED_JudgeUntilKilled)
{
    const QString childHome = qEnvironmentVariable("TESSIVAR_DAY_CHILD_HOME");
    if (childHome.isEmpty()) GTEST_SKIP() << "runs as a child of WholeDay";
    qputenv("TESSIVAR_HOME", childHome.toUtf8());
    dialogs().chooseFile(qEnvironmentVariable("TESSIVAR_DAY_EVENT"));
    App().menuBar().choose(*FileOpen());
    ASSERT_EQ(::Setup().Groups.cell(GroupsRow::EventName, GroupsCol::Name), kEvent);
    ASSERT_NO_FATAL_FAILURE(startReader());
    ASSERT_NO_FATAL_FAILURE(chooseReader());
    const QList<Card> cards = cardsFromText(qEnvironmentVariable("TESSIVAR_DAY_CARDS"));
    for (int i = 0; i < cards.size(); ++i) {
        const Card& c = cards[i];
        ASSERT_NO_FATAL_FAILURE(feed(c));
        if (Judge().FormCount != 0) {
            if (i == cards.size() - 1) {
                std::printf("HALF %s\n", qPrintable(c.id));
                std::fflush(stdout);
            }
            continue;
        }
        ASSERT_TRUE(WaitUntil([] {
            return !App().backupRunning() && !Judge().MissedBackup &&
                   Judge().SaveMonitor.fillColor() == JudgeWindow::backupGreen();
        }, 60000));
        std::printf("POSTED %s\n", qPrintable(c.id));
        std::fflush(stdout);
    }
    // Killed here by the parent.
    WaitUntil([] { return false; }, 60000);
}
