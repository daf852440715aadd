// Send runs against a real mail server on 127.0.0.1 (Debian's aiosmtpd, started by the test),
// a silent one and none at all: what the log, the counters and the server show afterwards.

#include "MailFixture.h"

#include "app/App.h"
#include "imports/ImportFromEmailsWindow.h"
#include "platform/Keys.h"
#include "platform/Menu.h"
#include "platform/core/Text.h"
#include "platform/Frame.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "results/FilterResultsWindow.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/DirectorAddRecordWindow.h"
#include "roster/InputForm.h"
#include "roster/StudentsWindow.h"
#include "rostertools/RenumberStudentsWindow.h"
#include "schedule/CardLinkWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "schedule/TimeBySequenceWindow.h"
#include "scoring/JudgedWindow.h"
#include "support/FullEvent.h"
#include "support/MailServerSettings.h"
#include "support/RealKeys.h"
#include "support/SeatingEvent.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"
#include "support/headless/EventWait.h"
#include "support/headless/ManualTimer.h"
#include "support/headless/TestMailServer.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTableView>
#include <QTcpSocket>
#include <QTest>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cerrno>

#include <functional>

#include <sys/socket.h>

namespace {

// A mail server that takes every command at once but, on its first connection, reads the
// message after DATA a few kilobytes at a time: steady progress, never a stall, and no end
// in reasonable time. Later connections read at full speed.
class SlowReadingMailServer {
public:
    explicit SlowReadingMailServer(int bytesPerTick) : m_bytesPerTick(bytesPerTick)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        // Small kernel buffers on the accepted sockets, so that the sender feels the slow reader.
        const int small = 16 * 1024;
        ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) serve(s, m_connections++ == 0);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int accepted() const { return m_accepted; }

private:
    void serve(QTcpSocket* s, bool slow)
    {
        auto buffer = std::make_shared<QByteArray>();
        auto inData = std::make_shared<bool>(false);
        auto take = [this, s, buffer, inData] {
            for (;;) {
                if (*inData) {
                    const qsizetype end = buffer->indexOf("\r\n.\r\n");
                    if (end < 0) return;
                    buffer->remove(0, end + 5);
                    *inData = false;
                    ++m_accepted;
                    s->write("250 Accepted\r\n");
                    continue;
                }
                const qsizetype eol = buffer->indexOf("\r\n");
                if (eol < 0) return;
                const QByteArray line = buffer->left(eol).toUpper();
                buffer->remove(0, eol + 2);
                if (line.startsWith("DATA")) {
                    *inData = true;
                    s->write("354 Go on\r\n");
                    buffer->prepend("\r\n"); // the message may end at once
                } else if (line.startsWith("QUIT")) {
                    s->write("221 Bye\r\n");
                    s->disconnectFromHost();
                    return;
                } else {
                    s->write("250 Ok\r\n");
                }
            }
        };
        if (slow) {
            // Qt reads no more from the kernel than this; a timer drains it slowly.
            s->setReadBufferSize(m_bytesPerTick);
            auto* tick = new QTimer(s);
            QObject::connect(tick, &QTimer::timeout, s, [s, buffer, take, this] {
                buffer->append(s->read(m_bytesPerTick));
                take();
            });
            tick->start(20);
        } else {
            QObject::connect(s, &QIODevice::readyRead, s, [s, buffer, take] {
                buffer->append(s->readAll());
                take();
            });
        }
        s->write("220 Slow mail server\r\n");
    }

    QTcpServer m_server;
    int m_bytesPerTick;
    int m_connections = 0;
    int m_accepted = 0;
};

const QString kSamples = QStringLiteral(TESSIVAR_TEST_DATA "/mail/");

// Every cell and tag of a list, row by row.
QStringList contents(const ListBox& list)
{
    QStringList rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.cell(r, c) << list.cellTag(r, c).toString();
        rows << cells.join('|');
    }
    return rows;
}

class MailSendTest : public MailTest {
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        dialogs().onModal("EmailResults", [](Window&) {});
        ::Setup().Groups.setCell(0, 1, "Spring Auditions");
        SetTestClock(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 9)));
        SmtpClient& client = SendMailWindow().Socket1;
        client.setClock([] { return QDateTime(QDate(2024, 3, 2), QTime(14, 5, 9), QTimeZone(3600)); });
        client.setRandomSource([n = 0](int lo, int hi) mutable {
            return lo + int((0x5A17C3u + 0x9E3779u * unsigned(n++)) % unsigned(hi - lo + 1));
        });
    }
    void TearDown() override
    {
        SetTestClock(std::nullopt);
        MailTest::TearDown();
    }

    EmailResultsWindow& w() { return EmailResults(); }

    // The time-outs are bounds for a server that answers, far beyond any pause of a loaded
    // machine; a test of a time-out gives its own.
    void useServer(quint16 port, int replyTimeoutMs = 60000) { UseTestMailServer(port, replyTimeoutMs); }
    // Opens the window for results, chooses the row of the choice and presses Send Now.
    void send(int choice)
    {
        OpenEmailResults();
        w().ReturnAddress.setText("chair@example.org");
        w().SchoolsList.setListIndex(choice);
        w().SendNow.push();
    }
    // The registration data to every school from the Students window, the run held at its first
    // message (a "hold-" address) and its window closed: the run goes on behind the organiser.
    bool registrationRunHeld(TestMailServer& server)
    {
        Students().EmailRegistration.push();
        w().ReturnAddress.setText("chair@example.org");
        w().SchoolsList.setListIndex(0);
        w().SendNow.push();
        if (!WaitUntil([&] { return server.holding(); }, 60000)) return false;
        w().Close11.push();
        return w().running();
    }
    bool runEnds(int ms = 60000)
    {
        return WaitUntil([this] { return !w().running(); }, ms);
    }
    QString status(int row) { return w().SendStats.cell(row, SendStatsCol::Status); }
    void threeSchools()
    {
        addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
        addDirector("Bo", "Birch", "Birch School", "birch@schools.example");
        addDirector("Cy", "Cedar", "Cedar School", "cedar@schools.example");
    }
    static QByteArray sample(const QString& name, const QByteArray& got)
    {
        // Run with TESSIVAR_WRITE_MAIL_SAMPLES set to write what arrived (then read it through).
        if (qEnvironmentVariableIsSet("TESSIVAR_WRITE_MAIL_SAMPLES")) {
            QDir().mkpath(kSamples);
            QFile out(kSamples + name);
            if (out.open(QIODevice::WriteOnly)) out.write(got);
        }
        QFile f(kSamples + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing sample>");
    }
};

} // namespace

// A night's run over six schools: sent, no address, refused, dropped, a non-ASCII name, and a
// message to two addresses; every body has a line beginning with ".".
TEST_F(MailSendTest, AllSchoolsAgainstARealServer)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());

    addDirector("Fay", "Fir", "Fir School", "fir@schools.example, office-fir@schools.example");
    addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
    addDirector("Bo", "Birch", "Birch School", "");
    addDirector("Cy", "Cedar", "Cedar School", "refuse-cedar@schools.example");
    addDirector("Dee", "Dogwood", "Dogwood School", "drop-dogwood@schools.example");
    addDirector(QString::fromUtf8("Jürgen"), QString::fromUtf8("Müller"), "Elm Schule", "elm@schools.example");

    // Opening the window ranks and seats: two trumpets and two horns in the Honor Band, no flute.
    makeSeatingEvent("Spring Auditions", 0, 2, 2);
    const QString sheet = "h|Tone~40~8.00~45~9.00~17.00|Total~~8.00~~9.00~17.00|";
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "Alder School", "9:00a");
    addStudent("1002", "Ben", "Ito", "03-Flute", "Alder School", "9:10a");
    addStudent("1003", "Cy", "Kim", "05-Horn", "Cedar School", "9:20a");
    addStudent("1004", "Di", "Ng", "07-Trumpet", "Elm Schule", "9:30a");
    addStudent("1005", "Ed", "Ox", "03-Flute", "Fir School", "9:40a");
    addStudent("1006", "Fay", "Oh", "05-Horn", "Dogwood School", "9:50a");
    addResult("", "1001", "Alder School", "17.00", "", sheet);
    addResult("", "1003", "Cedar School", "16.00", "", sheet);
    addResult("", "1004", "Elm Schule", "15.00", "", sheet);
    addResult("", "1005", "Fir School", "14.00", "", sheet);
    addResult("", "1006", "Dogwood School", "13.00", "", sheet);
    for (const char* id : {"1001", "1003", "1004", "1005", "1006"}) addJudged(id);
    w().ResultsHeading.setText(".Results of the spring auditions.\nThank you.");

    send(0);
    ASSERT_TRUE(runEnds());

    // The seats the messages name are the ones ranking gave, category by category.
    const ListBox& results = Results().rList;
    QStringList seats;
    for (int r = 0; r < results.rowCount(); ++r)
        seats << results.cell(r, ResultsCol::ID) + " " + results.cell(r, ResultsCol::Group);
    EXPECT_EQ(seats, (QStringList{"1005 ", "1003 001-Honor Band", "1006 002-Honor Band", "1001 001-Honor Band",
                                  "1004 002-Honor Band"}));

    const ListBox& log = w().SendStats;
    ASSERT_EQ(log.rowCount(), 6);
    const char* schools[] = {"Alder School", "Birch School", "Cedar School", "Dogwood School", "Elm Schule",
                             "Fir School"};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(log.cell(r, SendStatsCol::School), schools[r]);
    EXPECT_EQ(status(0), "Send Successful!");
    EXPECT_EQ(status(1), "Error: No email address.");
    EXPECT_TRUE(status(2).startsWith("Error: 550")) << status(2).toStdString();
    EXPECT_EQ(status(3), "Error: connection lost");
    EXPECT_EQ(status(4), "Send Successful!");
    EXPECT_EQ(status(5), "Send Successful!");
    EXPECT_EQ(w().Attempts.text(), "6");
    EXPECT_EQ(w().Success.text(), "3");
    EXPECT_EQ(w().Failed.text(), "3");
    EXPECT_EQ(w().Stats.title(), "Done.");
    EXPECT_TRUE(w().SendNow.isEnabled());
    EXPECT_FALSE(w().StopSending.isEnabled());
    EXPECT_TRUE(SendMailWindow().ProgressBar1.isHidden());

    // Only the three sent messages arrived, each exactly as composed.
    const QList<TestMailServer::Delivered> got = server.delivered();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].recipients, QStringList{"alder@schools.example"});
    EXPECT_EQ(got[1].recipients, QStringList{"elm@schools.example"});
    EXPECT_EQ(got[2].recipients, (QStringList{"fir@schools.example", "office-fir@schools.example"}));
    for (const auto& d : got) EXPECT_EQ(d.from, "chair@example.org");
    EXPECT_EQ(got[0].data, sample("alder.eml", got[0].data));
    EXPECT_EQ(got[1].data, sample("elm.eml", got[1].data));
    EXPECT_EQ(got[2].data, sample("fir.eml", got[2].data));
    // No school's message names another school's students.
    const char* ids[] = {"1001", "1002", "1003", "1004", "1005", "1006"};
    const QList<QStringList> own = {{"1001", "1002"}, {"1004"}, {"1005"}};
    for (int m = 0; m < 3; ++m)
        for (const char* id : ids)
            EXPECT_EQ(got[m].data.contains(id), own[m].contains(id)) << m << " " << id;
}

// With the grade filter on, the results list holds only the other grades: a message composed
// from it would call the filtered students no-shows. Results go out only from the whole list.
TEST_F(MailSendTest, ResultsAreNeverSentWhileFiltered)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Cy", "Cedar", "Cedar High", "cedar@schools.example");
    makeSeatingEvent("Spring Auditions", 0, 2, 2);
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "Cedar High", "9:00a");
    addStudent("1002", "Ben", "Ito", "05-Horn", "Cedar High", "9:10a");
    addStudent("1003", "Cy", "Kim", "07-Trumpet", "Cedar High", "9:20a");
    addResult("", "1001", "Cedar High", "88.00");
    addResult("", "1002", "Cedar High", "72.00");
    addResult("", "1003", "Cedar High", "70.00");
    for (const char* id : {"1001", "1002", "1003"}) addJudged(id);
    ListBox& results = Results().rList;
    results.setCell(2, ResultsCol::School, "Cedar High-11");

    // The Send Now of a window set up before the filter, and the Email Results button with
    // the filter on: both refused, saying how to go on; nothing is composed or sent.
    OpenEmailResults();
    w().ReturnAddress.setText("chair@example.org");
    w().SchoolsList.setListIndex(1);
    Results().show();
    Results().FilterResultsWdw.push();
    FilterResults().GradesToTrans.setText("10");
    FilterResults().ActivateFilter.push();
    ASSERT_TRUE(App().FilterOpen);
    ASSERT_EQ(results.rowCount(), 1);
    const QString refusal =
        "Email Results is not available while the results are filtered. Close the Filter Results window first.";
    dialogs().answer(refusal);
    w().SendNow.push();
    EXPECT_FALSE(w().running());
    dialogs().answer(refusal);
    Results().EmailResultsBtn.push();
    EXPECT_EQ(dialogs().messages, (QStringList{refusal, refusal}));
    EXPECT_FALSE(w().visible());
    EXPECT_EQ(w().SendStats.rowCount(), 0);
    EXPECT_EQ(w().Attempts.text(), "0");
    QTest::qWait(200);
    EXPECT_TRUE(server.delivered().isEmpty());
    EXPECT_EQ(results.rowCount(), 1);

    // With the filter ended the school gets every student's seat.
    FilterResults().close();
    ASSERT_FALSE(App().FilterOpen);
    Results().EmailResultsBtn.push();
    ASSERT_TRUE(w().visible());
    w().ReturnAddress.setText("chair@example.org");
    w().SchoolsList.setListIndex(1);
    w().SendNow.push();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(status(0), "Send Successful!");
    ASSERT_EQ(server.delivered().size(), 1);
    const QByteArray body = server.delivered()[0].data;
    EXPECT_FALSE(body.contains("No Show.")) << body.toStdString();
    for (const char* seated : {"1001  Ann Lee  Total: 88.00  Honor Band, Trumpet",
                               "1002  Ben Ito  Total: 72.00  Honor Band, Horn",
                               "1003  Cy Kim  Total: 70.00  Honor Band, Trumpet"})
        EXPECT_TRUE(body.contains(seated)) << seated << "\n" << body.toStdString();
}

// While an e-mail run is under way (the window closed, the first message held by the server),
// every command that would change the results it sends is refused in words that name the run,
// and the lists stay as they were: the next school's message holds the whole results. Once the
// run has ended the commands work again.
TEST_F(MailSendTest, CommandsThatChangeTheResultsWaitForTheEmailRun)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Ann", "Archer", "Alder School", "hold-alder@schools.example");
    addDirector("Cy", "Cedar", "Cedar High", "cedar@schools.example");
    makeSeatingEvent("Spring Auditions", 0, 2, 2);
    addStudent("1000", "Al", "Ash", "07-Trumpet", "Alder School", "8:50a");
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "Cedar High", "9:00a");
    addStudent("1002", "Ben", "Ito", "05-Horn", "Cedar High", "9:10a");
    addStudent("1003", "Cy", "Kim", "07-Trumpet", "Cedar High", "9:20a");
    addResult("", "1000", "Alder School", "60.00");
    addResult("", "1001", "Cedar High", "88.00");
    addResult("", "1002", "Cedar High", "72.00");
    addResult("", "1003", "Cedar High", "70.00");
    for (const char* id : {"1000", "1001", "1002", "1003"}) addJudged(id);
    ListBox& results = Results().rList;
    results.setCell(3, ResultsCol::School, "Cedar High-11");

    // The grade filter is open, not yet on, when the run starts.
    Results().show();
    Results().FilterResultsWdw.push();
    ASSERT_TRUE(FilterResults().visible());
    send(0);
    ASSERT_TRUE(WaitUntil([&] { return server.holding(); }, 60000));
    w().Close11.push();
    ASSERT_TRUE(w().running());
    const QStringList resultsBefore = contents(results);
    ASSERT_TRUE(resultsBefore.join('\n').contains("Honor Band"));
    const int judgedBefore = Judged().JudgedList.rowCount();

    auto menu = [](const char* item) {
        return [item] { App().menuBar().find(QString::fromLatin1(item))->action()->trigger(); };
    };
    struct Case {
        const char* command;
        std::function<void()> press;
    } cases[] = {
        {"Activate Filter",
         [] {
             FilterResults().GradesToTrans.setText("11");
             FilterResults().ActivateFilter.push();
         }},
        {"Filter Results", [] { Results().FilterResultsWdw.push(); }},
        {"Sort Groups", [] { Results().SortGroups.push(); }},
        {"Sort Groups", [&results] { results.pressHeader(ResultsCol::Group); }},
        {"Relational Sort",
         [] {
             QTest::mouseClick(&Results().RelationalSort, Qt::LeftButton, {},
                               QPoint(5, Results().RelationalSort.height() / 2));
         }},
        {"Re-Score All", [] { Results().ReScoreAll.push(); }},
        {"Clear All Scores", [] { Results().Clear.push(); }},
        {"Delete Student",
         [&results] {
             results.setListIndex(3);
             Results().Delete.push();
         }},
        {"Merge Results from Another Computer", menu("FileMergeResults")},
        {"Import Setup Data", menu("FileImportSetupData")},
        {"Import Setup/Directory", menu("ImportSetupDir")},
        {"Import All Except Scores", menu("FileImportAllExceptScores")},
        // With students on the roster the menu offers these two no more; their handlers refuse too.
        {"Import Text File", [] { App()._FileImportTextFile_Action(); }},
        {"Remote Registration Import", [] { App()._FileImportfromEmails_Action(); }},
        // The older student data import, with no menu item of its own, replaces the event.
        {"Import Student Data", [] { App().dispatchCommand("FileImportStudentData"); }},
        {"Process", [] { ImportFromEmails().Process.push(); }},
        {"New", menu("FileNew")},
        {"Open", menu("FileOpen")},
        {"Open Recent", menu("RecentFilesFileItem")},
        {"Opening another event", [] { App().Event_OpenDocument("/nonexistent/Other Event.tsv"); }},
        // Printing the results ranks and seats them first; a receipt run re-totals and marks the
        // cards through the held station.
        {"Print",
         [] {
             Results().show();
             App().dispatchCommand("FilePrint");
         }},
        {"Print", [] { Results().PushButton1.push(); }},
        {"Print Receipts", [] { Results().PrintAll.push(); }},
        {"Print",
         [] {
             Judged().show();
             App().dispatchCommand("FilePrint");
         }},
        {"Delete Print File", menu("ToolsDeletePrintFile")},
    };
    // Were the dialog reached, it would rank and seat the results at once.
    dialogs().onModal("PrintResults", [](Window& window) { static_cast<PrintResultsWindow&>(window).PrintEm.push(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QString refusal =
            QString::fromLatin1(c.command) + " is not available while the e-mail run is under way. Wait until it ends.";
        dialogs().messages.clear();
        dialogs().answer(refusal);
        c.press();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(dialogs().messages, QStringList{refusal});
    }
    EXPECT_FALSE(App().FilterOpen);
    EXPECT_FALSE(Results().RelationalSort.value());
    EXPECT_EQ(Judged().JudgedList.rowCount(), judgedBefore);
    EXPECT_EQ(contents(results), resultsBefore);
    ASSERT_TRUE(w().running());

    server.release();
    ASSERT_TRUE(runEnds(60000));
    EXPECT_EQ(w().Stats.title(), "Done.");
    ASSERT_EQ(server.delivered().size(), 2);
    const QByteArray cedar = server.delivered()[1].data;
    EXPECT_FALSE(cedar.contains("No Show.")) << cedar.toStdString();
    for (const char* seated : {"1001  Ann Lee  Total: 88.00  Honor Band, Trumpet",
                               "1002  Ben Ito  Total: 72.00  Honor Band, Horn",
                               "1003  Cy Kim  Total: 70.00  Honor Band, Trumpet"})
        EXPECT_TRUE(cedar.contains(seated)) << seated << "\n" << cedar.toStdString();

    // The run over, the lists are the organiser's again.
    dialogs().messages.clear();
    Results().SortGroups.push();
    FilterResults().ActivateFilter.push();
    EXPECT_TRUE(App().FilterOpen);
    EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join("\n").toStdString();
    FilterResults().close();
}

// The roster is read by the run as much as the results: every command of the Students window
// that would change a student waits for the run too, whether it is a button of the roster, a
// tool window left open before the run, or an ID typed into a column opened before it.
TEST_F(MailSendTest, TheRostersCommandsWaitForTheEmailRun)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Ann", "Archer", "Alder School", "hold-alder@schools.example");
    addDirector("Cy", "Cedar", "Cedar High", "cedar@schools.example");
    makeSeatingEvent("Spring Auditions", 0, 2, 2);
    addStudent("1000", "Al", "Ash", "07-Trumpet", "Alder School", "8:50a");
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "Cedar High", "9:00a");
    addStudent("1002", "Ben", "Ito", "05-Horn", "Cedar High", "9:10a");
    // Ann's secondary record of a linked category, listed in the roster from its master copy.
    addStudent("1003", "Ann", "Lee", "05-Horn", "Cedar High", "9:00a", kSecondaryKind);
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    for (ListBox* master : {&Links().Primary, &Links().Secondary}) {
        master->addRow();
        students.MoveRecord(roster, master == &Links().Primary ? 1 : 3, *master, 0);
    }
    // Left open from before the run: the roster, Ben's record form with his grade retyped, the
    // renumbering window and the ID column.
    students.show();
    Pump();
    roster.setListIndex(2);
    students.ChangeStudent.push();
    AddRecordWindow& form = AddRecord();
    ASSERT_TRUE(form.visible());
    form.Input.setCell(2, InputCol::Value, "11");
    RenumberStudents().show();
    TimeBySequence().show();
    roster.setColumnType(StudentCol::ID, ColumnType::Editable);
    // The organiser's own times are typed into the Time column (as My Time Schedule leaves it).
    students.MyTime.setValue(true);
    roster.setColumnType(StudentCol::Time, ColumnType::Editable);
    // Typed into a cell's editor; Return commits it unless `commit` is false.
    const auto typeInto = [&roster](int row, int column, const QString& text, bool commit = true) {
        TypeIntoCell(roster, row, column, text, commit);
    };

    // The schools' registration data goes out: nothing is judged yet, so every tool of the
    // roster is offered.
    ASSERT_TRUE(registrationRunHeld(server));
    const QStringList rosterBefore = contents(roster);
    auto selected = [&roster](int row, PushButton& button) {
        return [&roster, row, &button] {
            roster.setListIndex(row);
            button.push();
        };
    };
    struct Case {
        const char* command;
        std::function<void()> press;
    } cases[] = {
        {"Delete Student", selected(1, students.Delete)},
        {"Delete Student", selected(2, students.Delete)},
        {"Change An ID",
         [&] {
             roster.CellGotFocus(2, StudentCol::ID);
             roster.setCell(2, StudentCol::ID, "1010");
             roster.CellLostFocus(2, StudentCol::ID);
             Pump();
         }},
        {"Change An ID", [&] { typeInto(1, StudentCol::ID, "1011"); }},
        {"Change An ID", [&] { students.ChangeAnID.push(); }},
        {"Changing the times", [&] { typeInto(2, StudentCol::Time, "11:45a"); }},
        {"Remove Duplicates", [&] { students.RemoveDups.push(); }},
        {"Renumber IDs", [&] { students.RenumberIDs.push(); }},
        {"Renumber IDs", [] { RenumberStudents().Renumber.push(); }},
        {"Scramble IDs", [&] { students.ScrambleIDs.push(); }},
        {"Scramble Schedule", [&] { students.ScrambleSchedule.push(); }},
        {"Time By Sequence", [&] { students.TimeBySeq.push(); }},
        {"Time By Sequence", [] { TimeBySequence().AssignTimes.push(); }},
        {"Use My Times", [&] { students.UseMyTimes.push(); }},
        {"Rescheduling the students", [] { ::Setup().ApplyToSchedule.push(); }},
        {"Add Student", [&] { students.Add.push(); }},
        {"Edit Student", selected(2, students.ChangeStudent)},
        {"Edit Student", [&form] { form.AddNew.push(); }},
        {"Hide Secondaries", [&] { students.Secondaries.push(); }},
        {"Hide Primaries", [&] { students.Primaries.push(); }},
        {"Switch Times",
         [&] {
             QTableView* view = ListViewForTests(roster);
             for (int row : {0, 1})
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, row ? Qt::ControlModifier : Qt::NoModifier,
                                   view->visualRect(roster.index(row, StudentCol::FirstName)).center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QString refusal =
            QString::fromLatin1(c.command) + " is not available while the e-mail run is under way. Wait until it ends.";
        dialogs().messages.clear();
        dialogs().answer(refusal);
        c.press();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(dialogs().messages, QStringList{refusal});
        EXPECT_EQ(contents(roster), rosterBefore);
    }
    // The refused Change An ID closed the column for the rest of the run.
    EXPECT_EQ(roster.columnType(StudentCol::ID), ColumnType::Default);
    // The form keeps what was typed for after the run.
    ASSERT_TRUE(form.visible());
    EXPECT_EQ(form.Input.cell(2, InputCol::Value), "11");

    // A time typed half-way while the run goes on: the next school's message is made meanwhile,
    // from the roster as the run began.
    typeInto(2, StudentCol::Time, "11:45a", false);
    server.release();
    ASSERT_TRUE(runEnds(60000));
    ASSERT_EQ(server.delivered().size(), 2);
    const QByteArray cedar = server.delivered()[1].data;
    EXPECT_TRUE(cedar.contains("Ben")) << cedar.toStdString();
    EXPECT_TRUE(cedar.contains("9:10a")) << cedar.toStdString();
    EXPECT_FALSE(cedar.contains("11:45a")) << cedar.toStdString();
    // The run over, the time typed goes in.
    dialogs().messages.clear();
    QLineEdit* open = OpenCellEditor(roster);
    ASSERT_NE(open, nullptr);
    QTest::keyClick(open, Qt::Key_Return);
    Pump();
    EXPECT_EQ(roster.cell(2, StudentCol::Time), "11:45a");
    // The run over, the roster is the organiser's again. Horn is given its judge room, as the
    // set-up's room lists give an active category one: without it the edit would rightly say
    // that Ben has no room.
    dialogs().messages.clear();
    ::Setup().Category.setCell(5, CategoryCol::JudgeRoom, QStringLiteral("1"));
    form.AddNew.push();
    EXPECT_EQ(dialogs().messages, QStringList{});
    EXPECT_EQ(roster.cell(2, StudentCol::Gd), "11");
    dialogs().answer("Are you sure you want to delete Ben Ito?", "Yes");
    selected(2, students.Delete)();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(roster.rowCount(), 3);
    RenumberStudents().hide();
    TimeBySequence().hide();
}

// A cell typed half-way before Send Now (its window left for the e-mail window, the cell still
// open) is not what the school is sent: the message is made from what was committed. The cell
// stays open with the typing, which goes into it again once the run is over; Escape there puts
// back what the message said.
TEST_F(MailSendTest, ACellHalfTypedBeforeSendNowIsNeverSent)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Cy", "Cedar", "Cedar High", "cedar@schools.example");
    makeSeatingEvent("Spring Auditions", 0, 2, 2);
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "Cedar High", "9:00a");
    addStudent("1002", "Ben", "Ito", "05-Horn", "Cedar High", "9:10a");
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    // The organiser's own times are typed into the Time column (as My Time Schedule leaves it),
    // and IDs into the ID column (as Change An ID opens it).
    students.MyTime.setValue(true);
    roster.setColumnType(StudentCol::Time, ColumnType::Editable);
    roster.setColumnType(StudentCol::ID, ColumnType::Editable);
    SetupWindow& setup = ::Setup();
    const struct {
        const char* cell;
        std::function<void()> show;
        ListBox& list;
        int row, column;
        QString typed, committed;
        // In the school's message: the committed text, and never the typed one.
        QByteArray sent, notSent;
    } cases[] = {
        {"a time after Use My Times", [&] { students.show(); }, roster, 1, StudentCol::Time, "11:4", "9:10a",
         "1002  Ben Ito  Horn  9:10a", "11:4"},
        {"an ID", [&] { students.show(); }, roster, 1, StudentCol::ID, "10", "1002", "1002  Ben Ito  Horn  9:10a",
         "10  Ben"},
        {"the event's name",
         [] { ShowSetupPage(SetupWindow::Grouping); },
         setup.Groups, GroupsRow::EventName, GroupsCol::Name, "Winter Gala", "Spring Auditions",
         "Subject: Student Registration for Spring Auditions as of", "Winter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        c.show();
        Pump();
        TypeIntoCell(c.list, c.row, c.column, c.typed, false);
        ASSERT_EQ(c.list.cell(c.row, c.column), c.typed);
        const qsizetype before = server.delivered().size();

        students.EmailRegistration.push();
        w().IncludeIDs.setValue(true);
        w().IncludeTimes.setValue(true);
        w().ReturnAddress.setText("chair@example.org");
        w().SchoolsList.setListIndex(1);
        w().SendNow.push();
        ASSERT_TRUE(runEnds());
        w().Close11.push();
        ASSERT_EQ(server.delivered().size(), before + 1);
        const QByteArray sent = server.delivered().last().data;
        EXPECT_TRUE(sent.contains(c.sent)) << sent.toStdString();
        EXPECT_FALSE(sent.contains(c.notSent)) << sent.toStdString();

        // Still open, with what was typed, in the cell again now that the run is over.
        QLineEdit* editor = OpenCellEditor(c.list);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), c.typed);
        EXPECT_EQ(c.list.cell(c.row, c.column), c.typed);
        // Escape there: the event says what the school was sent.
        QTest::keyClick(editor, Qt::Key_Escape);
        Pump();
        EXPECT_FALSE(c.list.editing());
        EXPECT_EQ(c.list.cell(c.row, c.column), c.committed);
    }
}

// Opening the window ranks and seats the results, and the run sends those seats: a seat count
// or a group's name typed half-way in the set-up and left open is not what they are made by.
// Escape in the cell afterwards would leave the schools told of seats the event never gave.
TEST_F(MailSendTest, ResultsAreSeatedByTheCommittedSetUpThoughACellIsHalfTyped)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Cy", "Cedar", "Cedar High", "cedar@schools.example");
    SetupWindow& setup = ::Setup();
    const struct {
        const char* cell;
        SetupWindow::Page page;
        ListBox& list;
        int row, column;
        QString typed;
    } cases[] = {
        // Two trumpet seats committed, three typed.
        {"a seat count", SetupWindow::Categories, setup.Category, 7, CategoryCol::GroupBase + 1, "3"},
        {"a group's name", SetupWindow::Grouping, setup.Groups, 1, GroupsCol::Name, "Jazz Band"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        Students().StudentList.deleteAllRows();
        Results().rList.deleteAllRows();
        makeSeatingEvent("Spring Auditions", 0, 2, 2);
        addStudent("1001", "Ann", "Lee", "07-Trumpet", "Cedar High", "9:00a");
        addStudent("1002", "Ben", "Ito", "07-Trumpet", "Cedar High", "9:10a");
        addStudent("1003", "Cal", "Ray", "07-Trumpet", "Cedar High", "9:20a");
        addResult("", "1001", "Cedar High", "17.00");
        addResult("", "1002", "Cedar High", "16.00");
        addResult("", "1003", "Cedar High", "15.00");
        setup.TabNum.setText(QString::number(c.page));
        setup.TabPanel1.setValue(c.page);
        setup.show();
        Pump();
        const QString committed = c.list.cell(c.row, c.column);
        TypeIntoCell(c.list, c.row, c.column, c.typed, false);
        ASSERT_EQ(c.list.cell(c.row, c.column), c.typed);
        const qsizetype before = server.delivered().size();

        w().IncludeScores.setValue(false);
        w().IncludeAllScores.setValue(false);
        w().IncludeChairs.setValue(true);
        send(1);
        ASSERT_TRUE(runEnds());
        w().Close11.push();
        ASSERT_EQ(server.delivered().size(), before + 1);
        const QByteArray sent = server.delivered().last().data;
        EXPECT_TRUE(sent.contains("1001  Ann Lee  Honor Band, Trumpet 1.")) << sent.toStdString();
        EXPECT_TRUE(sent.contains("1002  Ben Ito  Honor Band, Trumpet 2.")) << sent.toStdString();
        EXPECT_TRUE(sent.contains("1003  Cal Ray  Trumpet    No assignment.")) << sent.toStdString();
        EXPECT_FALSE(sent.contains("Jazz")) << sent.toStdString();

        // The typing is in the cell again, the editor still open; Escape leaves the event as the
        // school was told.
        QLineEdit* editor = OpenCellEditor(c.list);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), c.typed);
        EXPECT_EQ(c.list.cell(c.row, c.column), c.typed);
        QTest::keyClick(editor, Qt::Key_Escape);
        Pump();
        EXPECT_FALSE(c.list.editing());
        EXPECT_EQ(c.list.cell(c.row, c.column), committed);
    }
}

// The run reads the groups, the categories with their seats and links, and the judge rooms as
// they were at its start: every set-up change, by whichever page, button, typed cell or menu
// command, waits for it; so does Insert P's, which marks the judged cards. A typed cell goes
// back to what it held.
TEST_F(MailSendTest, TheSetUpWaitsForTheEmailRun)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Ann", "Archer", "Alder School", "hold-alder@schools.example");
    makeSeatingEvent("Spring Auditions", 0, 2, 2);
    addStudent("1000", "Al", "Ash", "07-Trumpet", "Alder School", "8:50a");
    addJudged("1000");
    SetupWindow& setup = ::Setup();
    ListBox& groups = setup.Groups;
    ListBox& category = setup.Category;
    // Two score sets, the first shown on the Scoring page.
    setup.TabNum.setText(QString::number(SetupWindow::Scoring));
    setup.TabPanel1.setValue(SetupWindow::Scoring);
    setup.UpDown.upButton()->click();
    setup.PopupMenu1.setListIndex(0);
    setup.ScoreSets[0][0] = {"A", "Tone", "60", "0"};
    setup.ScoreSets[0][1] = {"B", "Rhythm", "40", "1"};
    setup.ScoreSets[1][0] = {"A", "Sound", "100", "0"};
    setup.DisplayScores();
    ASSERT_EQ(setup.ScoreLines.cell(0, ScoreLinesCol::Name), "Tone");
    // A second group, the rooms as the Judges page lists them, the Cello category unticked (a
    // change the next page change carries into the rooms), and an empty room row left at the
    // bottom for Clean Grids.
    groups.addRow({QString(), "Jazz Band"});
    category.setColumnCount(CategoryCol::FirstGroup + 2);
    setup.PopulateSingleCategory();
    setup.CategoryScoring.addRow({CategoryReference(7)});
    category.setData(category.index(6, CategoryCol::Active), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_EQ(setup.Changed, 1);
    setup.SingleCategory.addRow();
    setup.show();
    dialogs().onModal("CardLink", [](Window& window) { static_cast<CardLinkWindow&>(window).Close2.push(); });
    dialogs().onModal("CompanionFile", [](Window& window) { static_cast<CompanionFileWindow&>(window).Abort.push(); });

    ASSERT_TRUE(registrationRunHeld(server));
    const auto state = [&] {
        QStringList all;
        for (const ListBox* list : {&groups, &category, &setup.SingleCategory, &setup.MultipleCategory,
                                    &setup.CategoryScoring, &Judged().JudgedList, &Students().StudentList}) {
            all += contents(*list);
            for (int r = 0; r < list->rowCount(); ++r)
                for (int c = 0; c < list->columnCount(); ++c)
                    if (list->cellCheck(r, c)) all << QString("%1,%2 checked").arg(r).arg(c);
        }
        all += contents(setup.ScoreLines);
        all << setup.ScoreCount.text();
        for (const SetupWindow::ScoreSet& set : setup.ScoreSets)
            for (const SetupWindow::ScoreLine& line : set) all << QStringList(line.begin(), line.end()).join('|');
        return all;
    };
    const QStringList before = state();
    // Typed into the cell's editor on its page, and Return.
    const auto typed = [&setup](int page, ListBox& list, int row, int column, const QString& text) {
        return [&setup, page, &list, row, column, text] {
            setup.TabNum.setText(QString::number(page));
            setup.TabPanel1.setValue(page);
            Pump();
            TypeIntoCell(list, row, column, text);
        };
    };
    const auto ticked = [&category](int row, int column, bool on) {
        return [&category, row, column, on] {
            category.setData(category.index(row, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        };
    };
    struct Case {
        QString command;
        std::function<void()> press;
    } cases[] = {
        {"Add A Group", [&] { setup.AddAGroup.push(); }},
        {"Remove Bottom Group", [&] { setup.RemoveBottomGroup.push(); }},
        {"Changing the groups", typed(SetupWindow::Grouping, groups, 2, GroupsCol::Name, "Wind Band")},
        {"Changing the categories", typed(SetupWindow::Categories, category, 7, CategoryCol::FirstGroup, "5")},
        {"Changing the categories", typed(SetupWindow::Categories, category, 7, CategoryCol::FirstGroup + 1, "3")},
        {"Changing the categories", typed(SetupWindow::Categories, category, 7, CategoryCol::Judges, "2")},
        {"Changing the categories", ticked(4, CategoryCol::Active, false)},
        {"Changing the categories", ticked(4, CategoryCol::DropHighLow, true)},
        {"Add A Category", [&] { setup.AddACategory.push(); }},
        {"Clear Links", [&] { setup.ClearLinks.push(); }},
        {"Linking categories",
         [&] {
             category.setListIndex(4);
             category.DoubleClick();
         }},
        {"Create Companion File for Remote Registration", [&] { setup.SaveCategoriesAsText.push(); }},
        {"Regrouping the judge rooms", [&] { setup.StartOver.push(); }},
        {"Regrouping the judge rooms",
         [&] {
             setup.SingleCategory.setListIndex(0);
             setup.SingleCategory.KeyDown(Key::Return);
         }},
        {"Regrouping the judge rooms", [&] { setup.MultipleCategory.dropRowsFrom(setup.SingleCategory, {1}, 0); }},
        {"Assigning a score set", [&] { setup.CategoryScoring.CellClick(0, CategoryScoringCol::Set, 0, 0); }},
        {"Changing the score sets", typed(SetupWindow::Scoring, setup.ScoreLines, 0, ScoreLinesCol::Name, "Pitch")},
        {"Changing the score sets", typed(SetupWindow::Scoring, setup.ScoreLines, 1, ScoreLinesCol::Value, "45")},
        {"Changing the score sets",
         [&] {
             QTableView* view = ListViewForTests(setup.ScoreLines);
             setup.ScoreLines.setListIndex(0);
             view->setFocus();
             QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
         }},
        {"Changing the score sets", [&] { setup.UpDown.downButton()->click(); }},
        {setup.Next2.caption(), [&] { setup.Next2.push(); }},
        {"Clean Grids", [] { ChooseMenuCommand("ToolsCleanGrids"); }},
        {"Insert P's", [] { Judged().MarkAllStudentsReceiptsPrinted.push(); }},
        {"Insert P's", [] { Judged().MarkAllStudentsReceiptsPrinted1.push(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        const QString refusal = c.command + " is not available while the e-mail run is under way. Wait until it ends.";
        dialogs().messages.clear();
        dialogs().answer(refusal);
        c.press();
        // A typed cell's refusal is said once its editor has closed, from the event loop.
        EXPECT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
        EXPECT_EQ(dialogs().messages, QStringList{refusal});
        EXPECT_EQ(state(), before);
    }

    server.release();
    ASSERT_TRUE(runEnds(60000));
    // The run over, the set-up is the organiser's again.
    dialogs().messages.clear();
    typed(SetupWindow::Grouping, groups, 2, GroupsCol::Name, "Wind Band")();
    setup.AddAGroup.push();
    EXPECT_EQ(dialogs().messages, QStringList{});
    EXPECT_EQ(groups.cell(2, GroupsCol::Name), "Wind Band");
    EXPECT_EQ(groups.rowCount(), 4);
}

// The directory stays open to the organiser during a run: a heading clicked sorts it, a
// director is added or deleted. Each school the run began with still gets its one message, and
// a changed school name, which the results carry, waits for the run's end.
// The run's own window stays open to the organiser: what is ticked, typed or set there while it
// goes on (the options, the heading, the SMTP settings) is for the next run. Every school of this
// one gets its message as the run began.
TEST_F(MailSendTest, TheRunSendsAsItBeganWhateverItsWindowSaysMeanwhile)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Ann", "Archer", "Alder School", "hold-alder@schools.example");
    addDirector("Cy", "Cedar", "Cedar High", "cedar@schools.example");
    makeSeatingEvent("Spring Auditions", 0, 2, 2);
    addStudent("1000", "Al", "Ash", "07-Trumpet", "Alder School", "8:50a");
    addStudent("1002", "Ben", "Ito", "05-Horn", "Cedar High", "9:10a");
    Students().EmailRegistration.push();
    w().BodyMessage.setText("Heading as the run began.");
    w().IncludeTimes.setValue(true);
    w().ReturnAddress.setText("chair@example.org");
    w().SchoolsList.setListIndex(0);
    w().SendNow.push();
    ASSERT_TRUE(WaitUntil([&] { return server.holding(); }, 60000));
    w().Close11.push();
    ASSERT_TRUE(w().running());

    // The window opened again, its options and heading changed, the server's name cleared.
    Students().EmailRegistration.push();
    w().IncludeTimes.setValue(false);
    w().BodyMessage.setText("Heading typed during the run.");
    dialogs().onModal("SendMailWindow", [](Window& window) {
        auto& settings = static_cast<SendMailWindowClass&>(window);
        settings.serverFld.setText(QString());
        settings.Close.push();
    });
    w().ChangeSMTP.push();
    ASSERT_EQ(SendMailWindow().serverFld.text(), "");

    server.release();
    ASSERT_TRUE(runEnds(60000));
    EXPECT_EQ(w().SendStats.cell(1, SendStatsCol::Status), "Send Successful!");
    ASSERT_EQ(server.delivered().size(), 2);
    const QByteArray cedar = server.delivered()[1].data;
    EXPECT_TRUE(cedar.contains("Heading as the run began.")) << cedar.toStdString();
    EXPECT_TRUE(cedar.contains("Ben Ito  Horn  9:10a")) << cedar.toStdString();
    // What was changed stays for the next run.
    EXPECT_FALSE(w().IncludeTimes.value());
    EXPECT_EQ(w().BodyMessage.text(), "Heading typed during the run.");
    EXPECT_EQ(SendMailWindow().serverFld.text(), "");
}

TEST_F(MailSendTest, EachSchoolGetsItsOneMessageWhateverTheDirectoryDoesMeanwhile)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Ann", "Archer", "Alder School", "hold-alder@schools.example");
    addDirector("Bo", "Birch", "Birch School", "birch@schools.example");
    addDirector("Cy", "Cedar", "Cedar High", "cedar@schools.example");
    makeSeatingEvent("Spring Auditions", 0, 2, 2);
    addStudent("1000", "Al", "Ash", "07-Trumpet", "Alder School", "8:50a");
    addStudent("1001", "Bea", "Lee", "07-Trumpet", "Birch School", "9:00a");
    addStudent("1002", "Ben", "Ito", "05-Horn", "Cedar High", "9:10a");
    ASSERT_TRUE(registrationRunHeld(server));

    DirectorWindow& directors = Director();
    ListBox& list = directors.DirectorList;
    directors.show();
    ASSERT_EQ(list.cell(1, DirectorCol::School), "Birch School");
    list.setListIndex(1);
    dialogs().answer("Are you sure you want to delete Birch School?", "Yes");
    directors.Delete.push();
    EXPECT_EQ(dialogs().pending(), 0);
    list.addRow({"Di", "Dogwood", "Dogwood School", "", "", "", "", "dogwood@schools.example"});
    list.setColumnSortDirection(DirectorCol::LastName, -1);
    list.pressHeader(DirectorCol::LastName);
    ASSERT_EQ(list.cell(0, DirectorCol::School), "Dogwood School");

    // Cedar High renamed: refused, the form keeps the new name for after the run.
    const int cedar = 1;
    ASSERT_EQ(list.cell(cedar, DirectorCol::School), "Cedar High");
    list.setListIndex(cedar);
    const QString refusal =
        "Change Director Records is not available while the e-mail run is under way. Wait until it ends.";
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& window) {
        auto& form = static_cast<DirectorAddRecordWindow&>(window);
        form.Input.setCell(DirectorCol::School, InputCol::Value, "Cedar Heights");
        dialogs().answer(refusal);
        form.AddNew.push();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_TRUE(form.visible());
        EXPECT_EQ(form.Input.cell(DirectorCol::School, InputCol::Value), "Cedar Heights");
        form.hide();
    });
    directors.ChangeDirector.push();
    EXPECT_EQ(list.cell(cedar, DirectorCol::School), "Cedar High");
    EXPECT_EQ(Students().StudentList.cell(2, StudentCol::School), "Cedar High");

    server.release();
    ASSERT_TRUE(runEnds(60000));
    QStringList to;
    for (const auto& message : server.delivered()) to << message.recipients;
    EXPECT_EQ(to, (QStringList{"hold-alder@schools.example", "birch@schools.example", "cedar@schools.example"}));
    ASSERT_EQ(server.delivered().size(), 3);
    EXPECT_TRUE(server.delivered()[1].data.contains("Bea")) << server.delivered()[1].data.toStdString();
    EXPECT_TRUE(server.delivered()[2].data.contains("Ben")) << server.delivered()[2].data.toStdString();
    directors.hide();
}

// Escape or Stop Sending while the last school's message goes stops nothing: every school has
// had its message, and the run ends as a whole one does.
TEST_F(MailSendTest, AStopDuringTheLastMessageEndsTheRunDone)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
    addDirector("Bo", "Birch", "Birch School", "birch@schools.example");
    addDirector("Cy", "Cedar", "Cedar School", "hold-cedar@schools.example");
    const std::pair<const char*, std::function<void()>> stops[] = {
        {"Escape", [this] { QTest::keyClick(&w(), Qt::Key_Escape); }},
        {"Stop Sending", [this] { w().StopSending.push(); }},
    };
    int sent = 0;
    for (const auto& [how, stop] : stops) {
        SCOPED_TRACE(how);
        dialogs().messages.clear();
        send(0);
        ASSERT_TRUE(WaitUntil([&] { return server.holding(); }, 60000));
        ASSERT_EQ(w().SendStats.rowCount(), 3);
        stop();
        server.release();
        ASSERT_TRUE(runEnds(60000));
        sent += 3;
        EXPECT_EQ(int(server.delivered().size()), sent);
        EXPECT_EQ(w().Success.text(), "3");
        EXPECT_EQ(w().Stats.title(), "Done.");
        EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join("\n").toStdString();
        EXPECT_FALSE(w().StopSend.value());
        EXPECT_TRUE(w().SendNow.isEnabled());
    }
}

// The judging station's own results: every school's message carries its students and none of
// another school's.
TEST_F(MailSendTest, EachSchoolGetsOnlyItsOwnScores)
{
    const FullEventSize size{.rooms = 4, .directors = 3, .plainStudents = 12, .linkGroups = 0,
        .primaryCategories = 0, .scoreLines = 3};
    BuildFullEvent(size);
    ASSERT_GT(Results().rList.rowCount(), 0);
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());

    send(0);
    ASSERT_TRUE(runEnds());
    const QList<TestMailServer::Delivered> got = server.delivered();
    ASSERT_EQ(got.size(), 3);
    const ListBox& roster = Students().StudentList;
    for (const auto& d : got) {
        const ListBox& directors = Director().DirectorList;
        int director = -1;
        for (int r = 0; r < directors.rowCount(); ++r)
            if (d.recipients.value(0) == directors.cell(r, DirectorCol::Email)) director = r;
        ASSERT_GE(director, 0);
        const QString school = directors.cell(director, DirectorCol::School);
        for (int r = 0; r < roster.rowCount(); ++r) {
            const QByteArray entry = (roster.cell(r, StudentCol::ID) + "  ").toUtf8();
            EXPECT_EQ(d.data.contains(entry), roster.cell(r, StudentCol::School) == school)
                << school.toStdString() << " " << entry.toStdString();
        }
        EXPECT_TRUE(d.data.contains("TL:"));
    }
}

TEST_F(MailSendTest, Logins)
{
    addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
    SendMailWindowClass& s = SendMailWindow();
    for (const char* mechanism : {"PLAIN", "LOGIN"}) {
        SCOPED_TRACE(mechanism);
        TestMailServer server({"organiser", "s3cret pass", {mechanism}, false});
        ASSERT_EQ(server.startError(), "");
        useServer(server.port());
        s.authenticateBox.setValue(true);
        s.usernameFld.setText("organiser");
        s.passwordFld.setText("s3cret pass");
        send(1);
        ASSERT_TRUE(runEnds());
        EXPECT_EQ(status(0), "Send Successful!");
        ASSERT_EQ(server.delivered().size(), 1);
        EXPECT_EQ(server.delivered()[0].login, "organiser");

        s.passwordFld.setText("wrong");
        send(1);
        ASSERT_TRUE(runEnds());
        EXPECT_TRUE(status(0).startsWith("Error: 535")) << status(0).toStdString();
        EXPECT_EQ(w().Failed.text(), "1");
        EXPECT_EQ(server.delivered().size(), 1);
    }

    // Authenticate off: no login, though a user name is typed.
    TestMailServer open;
    useServer(open.port());
    s.usernameFld.setText("organiser");
    send(1);
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(status(0), "Send Successful!");
    ASSERT_EQ(open.delivered().size(), 1);
    EXPECT_EQ(open.delivered()[0].login, "");

    // A server that offers STARTTLS gets the message encrypted.
    TestMailServer tls({QString(), QString(), {}, true});
    ASSERT_EQ(tls.startError(), "");
    useServer(tls.port());
    s.extraCaCertificates = {TestMailServer::certificate()};
    send(1);
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(status(0), "Send Successful!");
    ASSERT_EQ(tls.delivered().size(), 1);
    EXPECT_TRUE(tls.delivered()[0].tls);
}

// A server that never answers, and none at all: each message ends in an error within the
// time-out and the run goes on to the next school.
TEST_F(MailSendTest, SilentAndMissingServers)
{
    threeSchools();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    useServer(silent.serverPort(), 300);
    send(0);
    ASSERT_TRUE(runEnds(60000));
    ASSERT_EQ(w().SendStats.rowCount(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(status(r), "Error: time-out waiting for the server");
    EXPECT_EQ(w().Failed.text(), "3");
    EXPECT_EQ(w().Stats.title(), "Done.");
    EXPECT_TRUE(SendMailWindow().ProgressBar1.isHidden());
    EXPECT_FALSE(SendMailWindow().SendError.value());

    const quint16 closedPort = silent.serverPort();
    silent.close();
    useServer(closedPort);
    send(2);
    ASSERT_TRUE(runEnds(60000));
    EXPECT_EQ(status(0), "Error: connection refused");
    EXPECT_EQ(w().Stats.title(), "Done.");

    // A director whose address is not plain: refused before any connection.
    Director().DirectorList.setCell(0, DirectorCol::Email, "Ann <alder@schools.example>");
    send(1);
    ASSERT_TRUE(runEnds(60000));
    EXPECT_EQ(status(0), "Error: invalid address Ann <alder@schools.example>");
}

// A server that takes a message's bytes steadily but too slowly: each write makes progress,
// yet the message must be taken within ten reply time-outs. The send fails with a clear
// error in the log and the run goes on to the next school.
TEST_F(MailSendTest, AServerThatReadsTooSlowlyEndsTheMessage)
{
    addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
    addDirector("Bo", "Birch", "Birch School", "birch@schools.example");
    // About 50 kB a second: the message of two 1 MB headings would take some forty seconds, and
    // longer on a slower machine, never less. The message's own time-out is ten reply time-outs.
    SlowReadingMailServer server(1024);
    ASSERT_NE(server.port(), 0);
    useServer(server.port(), 1500);
    const QString big =
        QStringLiteral("The results of the spring auditions, at some length, line ...\n").repeated(16 * 1024);
    w().ResultsHeading.setText(big);
    w().RegHeading.setText(big);
    SmtpClient& client = SendMailWindow().Socket1;
    // A small send buffer too, so that the client's kernel does not take the whole message.
    client.setSocketFactory([] {
        auto* socket = new QSslSocket;
        QObject::connect(socket, &QAbstractSocket::connected, socket, [socket] {
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 16 * 1024);
        });
        return socket;
    });
    // Only the message's own time-out runs. The wait for each reply is held by the test and
    // never fires: a pause of a loaded machine (the server reads in this process) would read as
    // the server's silence, and the wait's time-out is another test's subject.
    client.setTimers(std::make_unique<ManualTimer>(), NewOneShotTimer());

    QElapsedTimer clock;
    clock.start();
    send(0);
    // A bound, not a measure: the run ends at the time-out and the second school, however slow the machine.
    const bool ended = runEnds(180000) && WaitUntil([&] { return !client.isBusy(); }, 60000);
    client.setSocketFactory([] { return new QSslSocket; });
    client.setTimers(NewOneShotTimer(), NewOneShotTimer());
    ASSERT_TRUE(ended);
    ASSERT_EQ(w().SendStats.rowCount(), 2);
    EXPECT_EQ(status(0), "Error: time-out: the server took more than 15 seconds to take the message");
    EXPECT_EQ(status(1), "Send Successful!");
    EXPECT_EQ(w().Failed.text(), "1");
    EXPECT_EQ(w().Success.text(), "1");
    EXPECT_EQ(w().Stats.title(), "Done.");
    EXPECT_EQ(server.accepted(), 1);
    EXPECT_GE(clock.elapsed(), 15000); // never before its time
}

TEST_F(MailSendTest, StopEscapeAndClose)
{
    threeSchools();
    // The first school's message is held by the server until the test lets it go: the run is
    // under way for as long as the test needs, however fast or slow the machine.
    Director().DirectorList.setCell(0, DirectorCol::Email, "hold-alder@schools.example");
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    auto underWay = [&] { return WaitUntil([&] { return server.holding(); }, 60000); };

    // Stop Sending: the message under way is waited for and counted; nobody else is mailed, and
    // the organiser is told who did not get theirs.
    send(0);
    ASSERT_TRUE(underWay());
    dialogs().answer(QStringLiteral("Sending was stopped with Stop Sending after 1 of 3 messages; 1 of them went."));
    w().StopSending.push();
    server.release();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_TRUE(dialogs().messages.last().contains(
        QStringLiteral("These schools did not get theirs: Birch School, Cedar School.")))
        << dialogs().messages.last().toStdString();
    EXPECT_EQ(w().SendStats.rowCount(), 1);
    EXPECT_EQ(status(0), "Send Successful!");
    EXPECT_EQ(w().Success.text(), "1");
    EXPECT_EQ(w().Stats.title(), "Emails to send: 3");
    EXPECT_TRUE(w().SendNow.isEnabled());
    EXPECT_FALSE(w().StopSend.value());

    // Escape does the same.
    send(0);
    ASSERT_TRUE(underWay());
    dialogs().answer(QStringLiteral("Sending was stopped with Escape after 1 of 3 messages; 1 of them went."));
    QTest::keyClick(&w(), Qt::Key_Escape);
    server.release();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(w().SendStats.rowCount(), 1);
    EXPECT_EQ(w().Stats.title(), "Emails to send: 3");
    EXPECT_EQ(server.delivered().size(), 2);

    // Close hides the window; the run goes on to the last school.
    send(0);
    ASSERT_TRUE(underWay());
    w().Close11.push();
    EXPECT_FALSE(w().visible());
    // Opened again (or activated) meanwhile, it shows the run as it goes: nothing is reset.
    OpenEmailResults();
    w().Event_Activate();
    EXPECT_EQ(w().SendStats.rowCount(), 1);
    EXPECT_EQ(w().Attempts.text(), "1");
    EXPECT_FALSE(w().SendNow.isEnabled());
    server.release();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(w().SendStats.rowCount(), 3);
    EXPECT_EQ(w().Success.text(), "3");
    EXPECT_EQ(w().Stats.title(), "Done.");
    EXPECT_EQ(server.delivered().size(), 5);

    // A stop asked for during a one-school run does not silently end the next run.
    send(1);
    ASSERT_TRUE(underWay());
    w().StopSending.push();
    server.release();
    ASSERT_TRUE(runEnds());
    send(0);
    ASSERT_TRUE(underWay());
    server.release();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(w().SendStats.rowCount(), 3);
    EXPECT_EQ(server.delivered().size(), 9);
}

// Only an Escape meant for the e-mail run stops it: one that closes a menu, answers a box or
// leaves a list's open cell, or goes to another window while the run goes on behind, is not the
// organiser's stop, and every school gets its message. With the run's window in front it stops.
TEST_F(MailSendTest, OnlyAnEscapeMeantForTheRunStopsIt)
{
    threeSchools();
    Director().DirectorList.setCell(0, DirectorCol::Email, "hold-alder@schools.example");
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    ListBox& roster = Students().StudentList;
    roster.setColumnType(StudentCol::ID, ColumnType::Editable);
    roster.addRow({"1001", "Ann", "Lee", "07-Trumpet", "Alder School", "10"});
    const struct {
        const char* escape;
        std::function<void()> press;
        bool stops;
    } cases[] = {
        {"closing the File menu",
         [] {
             QMenu* file = App().menuBar().find(QStringLiteral("FileQuit"))->parent()->menu();
             file->popup(QPoint(0, 0));
             ASSERT_TRUE(WaitForFocus([&] { return QApplication::activePopupWidget() == file; }));
             QTest::keyClick(file, Qt::Key_Escape);
             EXPECT_FALSE(file->isVisible());
         }},
        {"answering a message box",
         [] {
             QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QStringLiteral("Tessivar"),
                                                         QStringLiteral("Clean the grids?"),
                                                         QMessageBox::Ok | QMessageBox::Cancel);
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->show();
             QTest::keyClick(box.data(), Qt::Key_Escape);
             EXPECT_TRUE(box.isNull() || !box->isVisible());
         }},
        {"leaving a list's open cell",
         [&roster] {
             Students().show();
             QTableView* view = ListViewForTests(roster);
             const QModelIndex cell = view->model()->index(0, StudentCol::ID);
             view->setCurrentIndex(cell);
             view->edit(cell);
             auto* editor = view->viewport()->findChild<QLineEdit*>();
             ASSERT_NE(editor, nullptr);
             QTest::keyClick(editor, Qt::Key_Escape);
             EXPECT_FALSE(roster.editing());
         }},
        {"in another window", [] { QTest::keyClick(&Students(), Qt::Key_Escape); }},
        {"in the run's window, in front",
         [this] {
             OpenEmailResults();
             QTest::keyClick(&w(), Qt::Key_Escape);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escape);
        const size_t before = server.delivered().size();
        dialogs().messages.clear();
        send(0);
        ASSERT_TRUE(WaitUntil([&] { return server.holding(); }, 60000));
        w().Close11.push();
        if (c.stops)
            dialogs().answer(QStringLiteral("Sending was stopped with Escape after 1 of 3 messages; 1 of them went."));
        c.press();
        server.release();
        ASSERT_TRUE(runEnds());
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        EXPECT_EQ(server.delivered().size(), before + (c.stops ? 1 : 3));
        EXPECT_EQ(w().Stats.title(), c.stops ? QStringLiteral("Emails to send: 3") : QStringLiteral("Done."));
    }
}

// On an X display with a window manager, the keys pressed on the server itself, as the organiser's
// keyboard presses them: the key's state is the server's, and the window with the keyboard gets it.
class MailOnTheDesktopTest : public MailSendTest {
protected:
    void SetUp() override
    {
        MailSendTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(RealKeysAvailable()) << "the X server takes no test keys";
    }
};

// A popup of the e-mail window (the Send to: drop-down, a field's context menu) opened while the
// messages go out and closed with Escape: the Escape was the popup's, and every school gets its
// message.
TEST_F(MailOnTheDesktopTest, AnEscapeThatClosesAPopupOfTheRunsWindowDoesNotStopIt)
{
    threeSchools();
    Director().DirectorList.setCell(0, DirectorCol::Email, "hold-alder@schools.example");
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    constexpr unsigned kMenuKey = 0xff67;
    constexpr unsigned kDown = 0xff54;
    const struct {
        const char* popup;
        QWidget* control;
        unsigned key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"the Send to: drop-down", &w().SchoolsList, kDown, Qt::AltModifier},
        {"the return address's context menu", &w().ReturnAddress, kMenuKey, {}},
        {"the heading's context menu", &w().BodyMessage, kMenuKey, {}},
    };
    // The window stays up, in front, from run to run.
    OpenEmailResults();
    w().ReturnAddress.setText("chair@example.org");
    w().SchoolsList.setListIndex(0);
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &w(); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        const qsizetype before = server.delivered().size();
        w().SendNow.push();
        ASSERT_TRUE(WaitUntil([&] { return server.holding(); }, 60000));
        c.control->setFocus();
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == c.control; }));
        RealKeyClick(c.key, c.modifiers);
        ASSERT_TRUE(RealKeysTaken());
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activePopupWidget() != nullptr; }));
        RealKeyClick(0xff1b);
        ASSERT_TRUE(RealKeysTaken());
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activePopupWidget() == nullptr; }));
        server.release();
        ASSERT_TRUE(runEnds());
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        EXPECT_EQ(server.delivered().size(), before + 3);
        EXPECT_EQ(w().Stats.title(), "Done.");
    }
}

// After a whole run the keys rest on no button that starts or stops a run: a stray Return sends
// nothing.
TEST_F(MailSendTest, ReturnAfterAWholeRunSendsNothing)
{
    threeSchools();
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    OpenEmailResults();
    w().ReturnAddress.setText("chair@example.org");
    w().SchoolsList.setListIndex(0);
    // Send Now with the keys, as the organiser does: Tab to it and press Return.
    w().SendNow.setFocus();
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &w().SendNow; }));
    QTest::keyClick(&w().SendNow, Qt::Key_Return);
    ASSERT_TRUE(w().running());
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(server.delivered().size(), 3u);
    EXPECT_EQ(w().Stats.title(), "Done.");
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    EXPECT_NE(keys, &w().SendNow);
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_FALSE(w().running());
    Pump();
    EXPECT_EQ(server.delivered().size(), 3u);
}

// A quit asked for while the e-mail run goes on behind its closed window, by every way out: it
// names the run and the schools still to get theirs, No (the default) keeps the program and the
// run going, and Yes stops the run, which says how far it got, before the quit goes on. The
// message under way when Yes is answered (held by the server) is waited for and counted, as Stop
// Sending does: the box names exactly the schools that did not get theirs.
TEST_F(MailSendTest, QuitDuringTheEmailRunAsksFirstByEveryPath)
{
    const QString question = QStringLiteral("The e-mail run is under way: 4 of 6 schools have not been sent their "
                                            "results yet. Stop the e-mail run and quit?");
    const QString exitQuestion = QStringLiteral("You are about to exit Tessivar WITHOUT SAVING!!!");
    const QString saveQuestion = QStringLiteral("Would you like to save before quitting?");
    const std::vector<QuitPath> paths = QuitPaths();
    bool first = true;
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        // Each path quits the program: the next one starts it afresh.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        // A server of its own: the last path's message is held by the last one for good.
        TestMailServer server;
        ASSERT_EQ(server.startError(), "");
        useServer(server.port());
        addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
        addDirector("Bo", "Birch", "Birch School", "birch@schools.example");
        addDirector("Cy", "Cedar", "Cedar School", "hold-cedar@schools.example");
        addDirector("Dee", "Dogwood", "Dogwood School", "dogwood@schools.example");
        addDirector("Ed", "Elm", "Elm School", "elm@schools.example");
        addDirector("Fay", "Fir", "Fir School", "fir@schools.example");
        send(0);
        ASSERT_TRUE(WaitUntil([&] { return server.holding(); }, 60000));
        w().Close11.push();
        ASSERT_TRUE(w().running());

        if (p.setUpExit) dialogs().answer(exitQuestion, QStringLiteral("Yes"));
        dialogs().pressReturn(question);
        p.quit();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        const MessageRequest asked = dialogs().requests.last();
        EXPECT_EQ(asked.buttons.value(asked.defaultButton), QStringLiteral("No"));
        EXPECT_FALSE(App().hasQuit());
        EXPECT_TRUE(w().running());

        if (p.setUpExit) dialogs().answer(exitQuestion, QStringLiteral("Yes"));
        dialogs()
            .answer(question, QStringLiteral("Yes"))
            .answer(QStringLiteral("Sending was stopped for the quit after 3 of 6 messages; 3 of them went.") + kEol +
                    kEol + QStringLiteral("These schools did not get theirs: Dogwood School, Elm School, Fir School."));
        if (!p.setUpExit) dialogs().answer(saveQuestion, QStringLiteral("No"));
        p.quit();
        // The quit waits for Cedar School's message.
        Pump();
        EXPECT_FALSE(App().hasQuit());
        EXPECT_TRUE(w().running());
        server.release();
        EXPECT_TRUE(PumpUntil([] { return App().hasQuit(); }));
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        // Nobody after the school whose message was under way was written to.
        EXPECT_EQ(server.delivered().size(), 3u);
    }
}

// The quit agreed to while the one chosen school's message goes out waits for its outcome: the
// school got its message, so the run ends whole, with nothing to report, and the quit goes on.
TEST_F(MailSendTest, QuitDuringAOneSchoolRunWaitsForItsMessage)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Cy", "Cedar", "Cedar School", "hold-cedar@schools.example");
    send(1);
    ASSERT_TRUE(WaitUntil([&] { return server.holding(); }, 60000));
    w().Close11.push();
    dialogs()
        .answer(QStringLiteral("The e-mail run is under way: 1 of 1 schools has not been sent its results yet. Stop "
                               "the e-mail run and quit?"),
                QStringLiteral("Yes"))
        .answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
    QuitPaths().front().quit();
    Pump();
    EXPECT_FALSE(App().hasQuit());
    server.release();
    EXPECT_TRUE(PumpUntil([] { return App().hasQuit(); }));
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    EXPECT_EQ(server.delivered().size(), 1u);
}

// The school's results file: its name, its text, and one message that carries it.
TEST_F(MailSendTest, ResultsFileGoesWithOneMessage)
{
    addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
    addResult("001-Honor Band", "1001", "Alder School", "17.00", "", "1001~Ann|Tone~40~8.00~45~9.00~17.00|");
    addResult("", "1009", "Birch School", "9.00", "", "1009~Zed|Tone~9~9.00|");
    CompanionFile().EventCode.setText("AB/C\tD");
    SetTestClock(QDateTime(QDate(2024, 3, 2), QTime(9, 5, 9)));

    w().ScoresFound = true;
    w().CreateResultsFile(0);
    const QString path = QDir(DesktopFolder()).filePath("Results AB_C_D 2024-03-02 09.05.09.txt");
    ASSERT_EQ(w().AttachmentFile, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, QByteArray("\n1001\tAnn\n\n \tRaw1\tJudge1  \tRaw2\tJudge2  \tRaw3\tJudge3  \tRaw4\tJudge4  "
                                "\tRaw5\tJudge5  \tTotal\nTone\t40\t8.00\t45\t9.00\t17.00\n\n************\n\n"));

    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    SendMailWindowClass& s = SendMailWindow();
    s.fromAddressFld.setText("chair@example.org");
    s.toAddressFld.setText("alder@schools.example");
    s.subjectFld.setText("Results");
    s.bodyFld.setText("See the file.");
    s.SendIt();
    EXPECT_EQ(w().AttachmentFile, "");
    s.SendIt();
    ASSERT_TRUE(WaitUntil([&] { return server.delivered().size() == 2; }));
    const QByteArray first = server.delivered()[0].data;
    const QByteArray second = server.delivered()[1].data;
    EXPECT_TRUE(first.contains("filename=\"Results AB_C_D 2024-03-02 09.05.09.txt\""));
    const qsizetype start = first.indexOf("\r\n\r\n", first.indexOf("Content-Disposition: attachment"));
    const qsizetype end = first.indexOf("\r\n--", start);
    ASSERT_GT(start, 0);
    EXPECT_EQ(QByteArray::fromBase64(first.mid(start, end - start).replace("\r\n", "")), bytes);
    EXPECT_FALSE(second.contains("attachment"));

    // A school without results: an empty file, and nothing attached.
    w().ScoresFound = false;
    SetTestClock(QDateTime(QDate(2024, 3, 2), QTime(9, 5, 10)));
    w().CreateResultsFile(0);
    EXPECT_EQ(QFileInfo(w().AttachmentFile).size(), 0);
    s.SendIt();
    ASSERT_TRUE(WaitUntil([&] { return server.delivered().size() == 3; }));
    EXPECT_FALSE(server.delivered()[2].data.contains("attachment"));

    // A file that cannot be written leaves nothing to attach.
    SetTestClock(QDateTime(QDate(2024, 3, 2), QTime(9, 5, 11)));
    ASSERT_TRUE(QDir(DesktopFolder()).mkpath("Results AB_C_D 2024-03-02 09.05.11.txt"));
    w().ScoresFound = true;
    w().CreateResultsFile(0);
    EXPECT_EQ(w().AttachmentFile, "");

    // A file that took its name though the disk did not confirm that it keeps it holds the
    // results: it is attached.
    SetTestClock(QDateTime(QDate(2024, 3, 2), QTime(9, 5, 12)));
    const QString unsure = QDir(DesktopFolder()).filePath("Results AB_C_D 2024-03-02 09.05.12.txt");
    SetFolderSyncAfterRenameForTests(
        [&](const QString& folder) { return folder == QFileInfo(unsure).absolutePath() ? EIO : 0; });
    const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
    w().CreateResultsFile(0);
    EXPECT_EQ(w().AttachmentFile, unsure);
    EXPECT_EQ(QFileInfo(unsure).size(), bytes.size());
}

// Students with results but no judged card: their totals go out bare, and the organiser is
// told once after the run, each ID once, however many messages named them.
TEST_F(MailSendTest, MissingJudgedCardsToldOnceAfterTheRun)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
    addDirector("Al", "Second", "Alder School", "office@schools.example");
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "Alder School");
    addStudent("1002", "Ben", "Ito", "03-Flute", "Alder School");
    makeSeatingEvent("Spring Auditions", 1, 1, 1);
    addResult("", "1001", "Alder School", "17.00");
    addResult("", "1002", "Alder School", "16.00");
    send(0);
    // The message comes only once the run has ended: no dialog holds a message under way.
    dialogs().answer("ID not found in Judged.JudgedList");
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(dialogs().messages, QStringList{"ID not found in Judged.JudgedList: 1001, 1002"});
    ASSERT_EQ(server.delivered().size(), 2);
    for (const auto& d : server.delivered()) EXPECT_TRUE(d.data.contains("1001  Ann Lee  Total: 17.00  Honor Band"));
    EXPECT_EQ(w().Success.text(), "2");
}

// A total adjusted by hand: the adjustment stands apart in parentheses, with its comment when
// there is one, so that "55.60" followed by "-2" is never read as one number.
TEST_F(MailSendTest, AnAdjustmentStandsApartFromItsTotal)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
    makeSeatingEvent("Spring Auditions", 1, 1, 1);
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "Alder School");
    addStudent("1002", "Ben", "Ito", "03-Flute", "Alder School");
    addStudent("1003", "Cy", "Kim", "05-Horn", "Alder School");
    addResult("", "1001", "Alder School", "55.60");
    addResult("", "1002", "Alder School", "17.00");
    addResult("", "1003", "Alder School", "40.50");
    addJudged("1001", "-2");
    addJudged("1002", "-5", "Over time");
    addJudged("1003", "3");
    send(1);
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(server.delivered().size(), 1);
    const QByteArray body = server.delivered().first().data;
    for (const char* line : {"1001  Ann Lee  Total: 55.60 (-2)  Honor Band, Trumpet 1.",
                             "1002  Ben Ito  Total: 17.00 (-5, Over time)  Honor Band, Flute 1.",
                             "1003  Cy Kim  Total: 40.50 (+3)  Honor Band, Horn 1."})
        EXPECT_TRUE(body.contains(line)) << line << "\n" << body.toStdString();
}

// A school's director listed twice with the same address (typed by hand, then imported) gets
// one message; another director of that school, at an address of his own, gets his.
TEST_F(MailSendTest, OneMessagePerSchoolAndAddress)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
    addDirector("Bo", "Birch", "Birch School", "birch@schools.example");
    addDirector("Ann", "Archer", "Alder School", "alder@schools.example");
    addDirector("ann", "archer", "ALDER SCHOOL", " Alder@Schools.example ");  // the same, as typed
    addDirector("Al", "Alvarez", "Alder School", "al@schools.example");
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "Alder School");
    addResult("", "1001", "Alder School", "88.00");
    addJudged("1001");
    send(0);
    ASSERT_TRUE(runEnds());
    QStringList to;
    for (const auto& message : server.delivered()) to << message.recipients;
    to.sort();
    EXPECT_EQ(to, (QStringList{"al@schools.example", "alder@schools.example", "birch@schools.example"}));
    EXPECT_EQ(w().SendStats.rowCount(), 3);
    EXPECT_EQ(w().Attempts.text(), "3");
    EXPECT_EQ(w().Success.text(), "3");
}

// Students an import kept without a judge room (a name no category has, a hyphened name that is
// no other category's, a linked card's category, which is judged only on its primary category's
// cards) are told to their school as they are, in both e-mails: the category whole, and that
// they have no audition and why, where "No Show." or a time would stand.
TEST_F(MailSendTest, AStudentKeptWithoutARoomIsToldAsHeIs)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), "");
    useServer(server.port());
    makeSeatingEvent("Spring Auditions", 0, 2, 2);
    ListBox& category = ::Setup().Category;
    ASSERT_EQ(category.cell(1, CategoryCol::Name), "Clarinet");
    category.setCell(1, CategoryCol::JudgeRoom, "2");
    category.setCell(7, CategoryCol::JudgeRoom, "1");
    // Snare-Drum a card of Hand-Drums, which has students of its own: it has no room.
    category.setCell(4, CategoryCol::Name, "Hand-Drums");
    category.setCell(4, CategoryCol::JudgeRoom, "3");
    category.setCell(6, CategoryCol::Name, "Snare-Drum");
    category.setCellTag(4, CategoryLinkTag::Kind, kPrimaryKind);
    category.setCellTag(4, CategoryLinkTag::FirstLinked, 6);
    category.setCellTag(6, CategoryLinkTag::Kind, kSecondaryKind);
    category.setCellTag(6, CategoryLinkTag::FirstLinked, 4);

    QTemporaryDir folder;
    QFile file(folder.filePath("cedar.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(RemoteRegistrationFileBytes(
        "Spring Auditions",
        RemoteSchool{{"Cy", "Cedar", "Cedar High", "", "", "", "", "cedar@schools.example"},
                     {{"Ann", "Lee", "10", "Trumpet", ""},
                      {"Ivy", "Ito", "10", "Alto Saxophone", ""},
                      {"Bo", "Bass", "10", "Bass-Clarinet", ""},
                      {"Di", "Drum", "10", "Snare-Drum", ""}}}));
    file.close();
    App().dispatchCommand("FileImportfromEmails");
    dialogs().chooseFolder(folder.path());
    ImportFromEmails().Directory.push();
    dialogs().answer("Di Drum, Cedar High: \"06-Snare-Drum\" (Snare-Drum is judged as part of Hand-Drums)");
    ImportFromEmails().Process.push();
    dialogs_->verify();
    ASSERT_EQ(Students().StudentList.rowCount(), 4);
    addResult("", "1001", "Cedar High", "88.00");
    addJudged("1001");

    auto lastBody = [&server] {
        const QList<TestMailServer::Delivered> got = server.delivered();
        return got.isEmpty() ? QString() : TestMailServer::bodyLines(got.last().data).join(u'\n');
    };
    auto expectHolds = [](const QString& body, std::initializer_list<const char*> lines) {
        for (const char* line : lines) EXPECT_TRUE(body.contains(line)) << line << "\n" << body.toStdString();
    };
    send(1);
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(server.delivered().size(), 1);
    const QString results = lastBody();
    expectHolds(results, {"1002  Ivy Ito  Alto Saxophone  No audition (no judge room: no category has that name).",
                          "1003  Bo Bass  Bass-Clarinet  No audition (no judge room: no category has that name).",
                          "1004  Di Drum  Snare-Drum  No audition (no judge room: Snare-Drum is judged as part of "
                          "Hand-Drums).",
                          "1001  Ann Lee  Total: 88.00"});
    EXPECT_FALSE(results.contains("No Show.")) << results.toStdString();
    w().Close11.push();

    Students().EmailRegistration.push();
    w().IncludeTimes.setValue(true);
    w().ReturnAddress.setText("chair@example.org");
    w().SchoolsList.setListIndex(1);
    w().SendNow.push();
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(server.delivered().size(), 2);
    expectHolds(lastBody(), {"Ivy Ito  Alto Saxophone  No audition (no judge room: no category has that name).",
                             "Bo Bass  Bass-Clarinet  No audition (no judge room: no category has that name).",
                             "Di Drum  Snare-Drum  No audition (no judge room: Snare-Drum is judged as part of Hand-Drums).",
                             "Ann Lee  Trumpet"});
}
