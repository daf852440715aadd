#include "mail/EmailResultsWindow.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "mail/SendMailWindowClass.h"
#include "platform/Dialogs.h"
#include "platform/KeyMonitor.h"
#include "platform/Keys.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "results/FilterResultsWindow.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/CompanionFileWindow.h"

#include <QDir>
#include <QSet>
#include <QTimer>

#include <initializer_list>

namespace {

const QString kSending = QStringLiteral("Sending...");
// How a refused command names the e-mail run.
const QString kEmailRun = QStringLiteral("the e-mail run");

QString instructionText()
{
    const QString indent = QStringLiteral("     ");
    return QStringLiteral("This module allows you to send an email with the results of this event to a school or "
                          "everyone in the Directors window.\n\n"
                          "The Email Body Heading will be included at the opening of the body of each email.\n\n"
                          "To send emails...\n") +
           indent + QStringLiteral("1) Modify Email Body Heading if necessary.\n") + indent +
           QStringLiteral("2) Click the items you'd like included in the email.\n") + indent +
           QStringLiteral("3) Specify the return email address.\n") + indent +
           QStringLiteral("4) Select Send To.\n") + indent + QStringLiteral("5) Click Send Now.");
}

// An event code can hold anything the organiser typed; in a file name a separator or a
// control character would put the file elsewhere or fail to create it.
QString FileNameSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const bool bad = c.category() == QChar::Other_Control || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                         c == QLatin1Char(':');
        out += bad ? QLatin1Char('_') : c;
    }
    return out;
}

} // namespace

std::optional<QColor> SendStatusColor(const QString& status)
{
    if (CiContains(status, QStringLiteral("error"))) return QColor(150, 0, 0);
    if (CiContains(status, QStringLiteral("successful!"))) return QColor(0, 150, 0);
    if (CiContains(status, QStringLiteral("sending"))) return QColor(0, 0, 150);
    return std::nullopt;
}

EmailResultsWindow::EmailResultsWindow()
    : DataWindow(QStringLiteral("EmailResults"), QStringLiteral("Email"), 704, 555, QString()),
      Instructions(this, QStringLiteral("Instructions"), 20, 10, 440, 190, instructionText(), true),
      Stats(this, QStringLiteral("Stats"), 370, 290, 170, 115, QStringLiteral("Emails to send:")),
      Attempts(&Stats, QStringLiteral("Attempts"), 100, 25, 60, 20, QStringLiteral("0")),
      Success(&Stats, QStringLiteral("Success"), 100, 50, 60, 20, QStringLiteral("0")),
      Failed(&Stats, QStringLiteral("Failed"), 100, 75, 60, 20, QStringLiteral("0")),
      Close11(this, QStringLiteral("Close11"), 560, 370, 124, 24, QStringLiteral("Close")),
      StaticText1(this, QStringLiteral("StaticText1"), 480, 150, 200, 18, QStringLiteral("Send to:")),
      SendNow(this, QStringLiteral("SendNow"), 560, 300, 124, 24, QStringLiteral("Send Now")),
      StopSending(this, QStringLiteral("StopSending"), 560, 335, 124, 24, QStringLiteral("Stop Sending")),
      BodyMessage(this, QStringLiteral("BodyMessage"), 20, 310, 330, 95),
      SendStats(this, QStringLiteral("SendStats")),
      StopSend(this, QStringLiteral("StopSend"), 800, 10, 100, 20, QStringLiteral("StopSend")),
      StaticText2(&Stats, QStringLiteral("StaticText2"), 10, 25, 85, 20, QStringLiteral("Attempts:")),
      StaticText3(&Stats, QStringLiteral("StaticText3"), 10, 50, 85, 20, QStringLiteral("Successful:")),
      StaticText4(&Stats, QStringLiteral("StaticText4"), 10, 75, 85, 20, QStringLiteral("Failed:")),
      StaticText5(this, QStringLiteral("StaticText5"), 20, 290, 200, 18, QStringLiteral("Email Body Heading...")),
      ReturnAddress(this, QStringLiteral("ReturnAddress"), 380, 235, 300, 22),
      StaticText7(this, QStringLiteral("StaticText7"), 380, 212, 200, 18, QStringLiteral("Email Return Address:")),
      IncludeTimes(this, QStringLiteral("IncludeTimes"), 20, 235, 200, 20, QStringLiteral("Include Times"), true),
      IncludeIDs(this, QStringLiteral("IncludeIDs"), 20, 210, 200, 20, QStringLiteral("Include IDs")),
      ResultsHeading(this, QStringLiteral("ResultsHeading"), 800, 40, 400, 60,
                     QStringLiteral("Please find below results for the recent audition event.\n"
                                    "Listings across are ID, Name, Score, Position.\n"
                                    "If you have questions, please contact the event chair."), true),
      RegHeading(this, QStringLiteral("RegHeading"), 800, 110, 400, 60,
                 QStringLiteral("Please find below student registration data for the upcoming audition event.\n"
                                "\n"
                                "If there are errors the registration listing, please contact the event chair."), true),
      IncludeScores(this, QStringLiteral("IncludeScores"), 20, 210, 200, 20, QStringLiteral("Include Totals"), true),
      IncludeChairs(this, QStringLiteral("IncludeChairs"), 20, 260, 200, 20, QStringLiteral("Include Chair Positions"), true),
      SchoolsList(this, QStringLiteral("SchoolsList"), 480, 170, 204, 24),
      ChangeSMTP(this, QStringLiteral("ChangeSMTP"), 480, 115, 204, 24, QStringLiteral("View/Change SMTP")),
      IncludeAllScores(this, QStringLiteral("IncludeAllScores"), 20, 235, 200, 20, QStringLiteral("Include All Scores"), true)
{
    Instructions.setWordWrap(true);
    Instructions.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StopSend.hide();
    ResultsHeading.hide();
    RegHeading.hide();
    SendNow.setEnabled(false);
    StopSending.setEnabled(false);

    SendStats.setBounds(20, 415, 664, 125);
    SendStats.setColumnCount(2);
    SendStats.setHeadings({"School", "Email Send Status"});
    SendStats.setHasHeading(true);
    SendStats.setColumnWidths(QStringLiteral("40%,60%"));
    SendStats.CellTextColor = [this](int row, int column) {
        if (column != SendStatsCol::Status) return QColor();
        return SendStatusColor(SendStats.cell(row, column)).value_or(QColor());
    };

    SchoolsList.Change = [this] { SchoolsList_Change(); };
    SendNow.Action = [this] { SendNow_Action(); };
    StopSending.Action = [this] { StopSending_Action(); };
    Close11.Action = [this] { Close11_Action(); };
    // Tab goes through the fields in the order of the instructions: the heading, what to
    // include, the return address, whom to send to, then the buttons.
    QWidget* previous = &BodyMessage;
    for (QWidget* next : std::initializer_list<QWidget*>{&IncludeIDs, &IncludeScores, &IncludeTimes, &IncludeAllScores,
                                                         &IncludeChairs, &ReturnAddress, &SchoolsList, &SendNow,
                                                         &StopSending, &Close11, &ChangeSMTP}) {
        setTabOrder(previous, next);
        previous = next;
    }
    ChangeSMTP.Action = [this] { ChangeSMTP_Action(); };
}

// --- Opening and setting up ----------------------------------------------------------------

void EmailResultsWindow::OpenFor(Mode mode)
{
    // Opening the window again while a run goes on must not empty the log under it.
    if (!running_) SetUp(mode);
    BodyMessage.setFocus();
    showModal();
}

void EmailResultsWindow::SetUp(Mode mode)
{
    ListBox& directors = Director().DirectorList;
    directors.setColumnSortDirection(DirectorCol::School, 1);
    directors.pressHeader(DirectorCol::School);

    SchoolsList.Change = nullptr;
    SchoolsList.deleteAllRows();
    SchoolsList.addItem(QStringLiteral("All Schools"));
    for (int i = 0; i < directors.rowCount(); ++i) SchoolsList.addItem(directors.cell(i, DirectorCol::School), i);
    SchoolsList.setListIndex(-1);
    SchoolsList.Change = [this] { SchoolsList_Change(); };

    const bool results = mode == Mode::Results;
    const QString name = App().eventName();
    setTitle((results ? QStringLiteral("Email Results for ") : QStringLiteral("Email Registration Data for ")) + name);
    QString text = Instructions.text();
    if (results) text.replace(QStringLiteral("registration data"), QStringLiteral("results"), Qt::CaseInsensitive);
    else text.replace(QStringLiteral("results"), QStringLiteral("registration data"), Qt::CaseInsensitive);
    Instructions.setText(text);
    IncludeTimes.setVisible(!results);
    IncludeIDs.setVisible(!results);
    IncludeScores.setVisible(results);
    IncludeAllScores.setVisible(results);
    IncludeChairs.setVisible(results);
    WhatsItFor = results ? QStringLiteral("Results for ") : QStringLiteral("Student Registration for ");
    WindowMode = results ? QStringLiteral("Results") : QStringLiteral("Registration");
    if (results) Results().GroupEm();
    BodyMessage.setText(results ? ResultsHeading.text() : RegHeading.text());

    SendStats.deleteAllRows();
    Attempts.setText(QStringLiteral("0"));
    Success.setText(QStringLiteral("0"));
    Failed.setText(QStringLiteral("0"));
    Stats.setTitle(QStringLiteral("Emails to send:"));
    SendNow.setEnabled(false);
    StopSending.setEnabled(false);
}

void EmailResultsWindow::SchoolsList_Change()
{
    if (running_) return;
    SendNow.setEnabled(true);
    if (SchoolsList.listIndex() < 1)
        Stats.setTitle(QStringLiteral("Emails to send: ") + QString::number(Director().DirectorList.rowCount()));
    else
        Stats.setTitle(QStringLiteral("Emails to send: 1"));
}

// --- Buttons ---------------------------------------------------------------------------------

void EmailResultsWindow::SendNow_Action()
{
    if (running_) return;
    // Another run (Re-Score All, a merge) has the lists half rebuilt: nothing is composed from them.
    if (RefusedWhileRunning(QStringLiteral("Send Now"))) return;
    // Results go out only from the whole results list, never from what the grade filter left.
    if (CiEquals(WindowMode, QStringLiteral("Results")) && RefusedWhileFiltered(QStringLiteral("Email Results")))
        return;
    const QString from = ReturnAddress.text();
    if (from.isEmpty()) {
        MsgBox(QStringLiteral("The return email address must be specified."));
        return;
    }
    const int k = SchoolsList.listIndex();
    if (k < 0) {
        MsgBox(QStringLiteral("Please select a send to school."));
        return;
    }
    // From the question on, the lists stay as they are until the last message has gone.
    auto hold = std::make_unique<RunHold>(kEmailRun);
    if (!CompanionFile().CheckValidEmailAddress(from)) return;
    hold_ = std::move(hold);
    // A quit asked for meanwhile says how many schools are still to get theirs, and stops the run
    // only on Yes. Then, as with Stop Sending, the message under way is waited for and counted
    // before the run stops (at its next school): the box names exactly the schools that did not
    // get theirs, and the quit goes on once the run has ended.
    hold_->answerQuitWith({.notDone = [this] { return notYetSent(); }});

    SendMailWindowClass& smtp = SendMailWindow();
    smtp.hide();
    smtp.fromAddressFld.setText(from);
    std::vector<int> rows;
    if (k >= 1) {
        rows.push_back(SchoolsList.itemData(k).toInt());
    } else {
        const int n = Director().DirectorList.rowCount();
        for (int i = 0; i < n; ++i) rows.push_back(i);
    }
    startRun(rows, k >= 1);
}

void EmailResultsWindow::StopSending_Action()
{
    StopSend.setValue(true);
}

void EmailResultsWindow::Close11_Action()
{
    SendMailWindow().hide();
    close();
}

bool EmailResultsWindow::Event_KeyDown(int key)
{
    return key == Key::Escape && running_;
}

void EmailResultsWindow::ChangeSMTP_Action()
{
    // The settings come up modally over this window, and the user returns here after Close, to
    // the first field.
    SendMailWindow().ShowSettings();
    BodyMessage.setFocus();
}

// --- The send run ----------------------------------------------------------------------------

void EmailResultsWindow::startRun(const std::vector<int>& rows, bool single)
{
    running_ = true;
    single_ = single;
    awaiting_ = false;
    runSchools_.clear();
    // One message per school and address: a director row that repeats another's school and
    // address (a school typed by hand and imported again) would send the same results twice.
    // Two directors of one school at their own addresses each get theirs.
    QSet<QString> sentTo;
    for (int row : rows) {
        const RunSchool to = SchoolAt(row);
        const QString email = to.email.trimmed();
        if (!email.isEmpty() && !single) {
            const QString key = to.school.trimmed().toCaseFolded() + QLatin1Char('\n') + email.toCaseFolded();
            if (sentTo.contains(key)) continue;
            sentTo.insert(key);
        }
        runSchools_.push_back(to);
    }
    next_ = 0;
    logStart_ = SendStats.rowCount();
    notJudged_.clear();
    // A stop asked for in an earlier run, or Escape pressed before this one, does not end it.
    StopSend.setValue(false);
    // Only an Escape in this window, in front, is the organiser's stop: one that closes a menu,
    // a box or a list's cell, or goes to another window while the run goes on behind, is not.
    Keyboard().startRun(this);
    runOptions_ = SchoolMailOptions{};
    runOptions_.results = WindowMode == QStringLiteral("Results");
    runOptions_.includeIDs = IncludeIDs.value();
    runOptions_.includeTimes = IncludeTimes.value();
    runOptions_.includeScores = IncludeScores.value();
    runOptions_.includeChairs = IncludeChairs.value();
    runOptions_.includeAllScores = IncludeAllScores.value();
    runOptions_.heading = BodyMessage.text();
    SendMailWindow().holdSettingsForRun();
    SendNow.setEnabled(false);
    StopSending.setEnabled(true);
    index_.reset();
    // The run waits on the mail window's report, never on a loop of its own. The mail window
    // is re-created with the event, so the link is made for the one that sends now.
    connect(&SendMailWindow(), &SendMailWindowClass::messageEnded, this, &EmailResultsWindow::messageEnded,
            Qt::UniqueConnection);
    // The look-ups hold row numbers: any change of the lists they were made from retires them.
    const SchoolMailLists lists{Students().StudentList, Results().rList, Judged().JudgedList};
    for (const ListModel* list : {&lists.students, &lists.results, &lists.judged}) {
        auto stale = [this] { index_.reset(); };
        watches_.push_back(connect(list, &QAbstractItemModel::rowsInserted, this, stale));
        watches_.push_back(connect(list, &QAbstractItemModel::rowsRemoved, this, stale));
        watches_.push_back(connect(list, &QAbstractItemModel::rowsMoved, this, stale));
        watches_.push_back(connect(list, &QAbstractItemModel::modelReset, this, stale));
        watches_.push_back(connect(list, &QAbstractItemModel::layoutChanged, this, stale));
        watches_.push_back(connect(list, &QAbstractItemModel::dataChanged, this, stale));
    }
    // The button returns first; the run goes on from the event loop.
    QTimer::singleShot(0, this, [this] { nextSchool(); });
}

const SchoolMailIndex& EmailResultsWindow::index()
{
    if (!index_)
        index_ = std::make_unique<SchoolMailIndex>(
            SchoolMailLists{Students().StudentList, Results().rList, Judged().JudgedList});
    return *index_;
}

void EmailResultsWindow::nextSchool()
{
    if (!running_) return;
    // Every school has had its message: the run is whole, whatever was pressed while the last
    // one went.
    if (next_ >= runSchools_.size()) {
        finishRun(true);
        return;
    }
    if (hold_ && hold_->stopAsked()) {
        finishRun(false);
        sayStopped(QStringLiteral("for the quit"));
        return;
    }
    if (!single_) {
        if (Keyboard().cancelPressed() || Keyboard().escapeHeld()) {
            finishRun(false);
            sayStopped(QStringLiteral("with Escape"));
            return;
        }
        if (StopSend.value()) {
            StopSend.setValue(false);
            finishRun(false);
            sayStopped(QStringLiteral("with Stop Sending"));
            return;
        }
    }
    if (SendSingleSchool(runSchools_[next_++])) {
        awaiting_ = true;
        return;
    }
    // Nothing was sent (no address): counted at once.
    if (single_) {
        finishRun(false);
        return;
    }
    UpdateStats();
    QTimer::singleShot(0, this, [this] { nextSchool(); });
}

void EmailResultsWindow::messageEnded()
{
    if (!running_ || !awaiting_) return;
    awaiting_ = false;
    UpdateStats();
    if (single_) {
        Stats.setTitle(QStringLiteral("Done."));
        QTimer::singleShot(0, this, [this] { finishRun(false); });
        return;
    }
    // From the event loop, not from inside the mail client's report.
    QTimer::singleShot(0, this, [this] { nextSchool(); });
}

void EmailResultsWindow::finishRun(bool completed)
{
    running_ = false;
    SendMailWindow().releaseSettingsForRun();
    awaiting_ = false;
    for (const QMetaObject::Connection& c : watches_) disconnect(c);
    watches_.clear();
    index_.reset();
    if (completed && !single_) {
        Stats.setTitle(QStringLiteral("Done."));
        // A stop asked for while the last message went has nothing left to stop.
        StopSend.setValue(false);
    }
    SendNow.setEnabled(true);
    StopSending.setEnabled(false);
    // A stray Return after the run must not mail every school again: the keys rest on Close,
    // never on a button that starts or stops a run.
    if (QWidget* keys = focusWidget(); !keys || keys == &SendNow || keys == &StopSending) Close11.setFocus();
    hold_.reset();
    // Told once, after the run, so that no dialog holds a message under way.
    if (!notJudged_.isEmpty()) {
        const QString ids = notJudged_.join(QStringLiteral(", "));
        notJudged_.clear();
        MsgBox(QStringLiteral("ID not found in Judged.JudgedList: ") + ids);
    }
}

namespace {
// Whether a line of the send log is a message the server took.
bool SentWell(const QString& status) { return CiContains(status, QStringLiteral("Successful!")); }
} // namespace

void EmailResultsWindow::sayStopped(const QString& how)
{
    int went = 0;
    QStringList without;
    for (int r = std::min(logStart_, SendStats.rowCount()); r < SendStats.rowCount(); ++r) {
        if (SentWell(SendStats.cell(r, SendStatsCol::Status)))
            ++went;
        else
            without << SendStats.cell(r, SendStatsCol::School);
    }
    for (size_t i = next_; i < runSchools_.size(); ++i) without << runSchools_[i].school;
    QString text = QStringLiteral("Sending was stopped %1 after %2 of %3 messages; %4 of them went.")
                       .arg(how)
                       .arg(next_)
                       .arg(runSchools_.size())
                       .arg(went);
    if (!without.isEmpty())
        text += kEol + kEol + QStringLiteral("These schools did not get theirs: ") + without.join(QStringLiteral(", ")) +
                QStringLiteral(".") + kEol + kEol +
                QStringLiteral("To send them theirs, choose each of them under Send to: and press Send Now.");
    MsgBox(text, MsgIcon::Caution);
}

QString EmailResultsWindow::notYetSent() const
{
    // The schools not yet written to, and the one whose message is still going out.
    const size_t started = std::min(next_, runSchools_.size());
    const qsizetype left = qsizetype(runSchools_.size() - started) + (awaiting_ && started > 0 ? 1 : 0);
    const bool results = CiEquals(WindowMode, QStringLiteral("Results"));
    return left == 1 ? QStringLiteral("1 of %1 schools has not been sent its %2 yet.")
                           .arg(runSchools_.size())
                           .arg(results ? QStringLiteral("results") : QStringLiteral("registration data"))
                     : QStringLiteral("%1 of %2 schools have not been sent their %3 yet.")
                           .arg(left)
                           .arg(runSchools_.size())
                           .arg(results ? QStringLiteral("results") : QStringLiteral("registration data"));
}

void EmailResultsWindow::raise(StaticText& counter)
{
    counter.setText(QString::number(IntVal(counter.text()) + 1));
}

void EmailResultsWindow::UpdateStats()
{
    if (SendStats.rowCount() == 0) return;
    const QString status = SendStats.cell(SendStats.lastIndex(), SendStatsCol::Status);
    if (SentWell(status)) raise(Success);
    if (CiContains(status, QStringLiteral("Error"))) raise(Failed);
}

EmailResultsWindow::RunSchool EmailResultsWindow::SchoolAt(int row)
{
    const ListBox& directors = Director().DirectorList;
    if (row < 0 || row >= directors.rowCount()) return {};
    return {directors.cell(row, DirectorCol::FirstName), directors.cell(row, DirectorCol::LastName),
            directors.cell(row, DirectorCol::School), directors.cell(row, DirectorCol::Email)};
}

bool EmailResultsWindow::SendSingleSchool(int row) { return SendSingleSchool(SchoolAt(row)); }

bool EmailResultsWindow::SendSingleSchool(const RunSchool& to)
{
    const QDateTime now = Now();
    SendMailWindowClass& smtp = SendMailWindow();
    const QString& email = to.email;
    const QString& school = to.school;
    const QString& first = to.first;
    const QString& last = to.last;
    smtp.toAddressFld.setText(email);
    smtp.subjectFld.setText(WhatsItFor + App().eventName() + QStringLiteral(" as of ") + ShortDate(now.date()) +
                            QLatin1Char(' ') + ShortTime(now));
    smtp.bodyFld.setText(MailOpening(first, last, school, runOptions_.heading));
    raise(Attempts);
    ScoresFound = false;
    SendStats.addRow({school, kSending});
    if (email.isEmpty()) {
        SendStats.setCell(SendStats.lastIndex(), SendStatsCol::Status, QStringLiteral("Error: No email address."));
        if (single_) raise(Failed);
        return false;
    }
    const SchoolMailBody body = ComposeSchoolBody(
        first, last, school, runOptions_, SchoolMailLists{Students().StudentList, Results().rList, Judged().JudgedList},
        index());
    ScoresFound = body.scoresFound;
    for (const QString& id : body.idsNotJudged)
        if (!notJudged_.contains(id)) notJudged_.append(id);
    smtp.bodyFld.setText(body.text);
    smtp.SendIt();
    return true;
}

// --- The school results file -----------------------------------------------------------------

void EmailResultsWindow::CreateResultsFile(int row)
{
    AttachmentFile.clear();
    const QString stamp = SqlDateTime(Now()).replace(QLatin1Char(':'), QLatin1Char('.'));
    const QString name = QStringLiteral("Results ") + FileNameSafe(CompanionFile().EventCode.text()) +
                         QLatin1Char(' ') + stamp + QStringLiteral(".txt");
    const QString path = QDir(DesktopFolder()).filePath(name);
    QString text;
    if (ScoresFound) {
        const ListBox& grid = Judge().Scores;
        QStringList headings;
        for (int c = 0; c < grid.columnCount(); ++c) headings.append(grid.heading(c));
        text = SchoolResultsFileText(Results().rList, Director().DirectorList.cell(row, DirectorCol::School),
                                     headings.join(QLatin1Char('\t')), QStringLiteral("\n"));
    }
    // A file that took its name though the disk did not confirm that it keeps it holds the
    // results, and goes with the message.
    WriteKnown known;
    if (WriteTextFile(path, text, nullptr, nullptr, &known) || known.inPlace) AttachmentFile = path;
}

// --- Openers ---------------------------------------------------------------------------------

void OpenEmailResults()
{
    EmailResults().OpenFor(EmailResultsWindow::Mode::Results);
}

void OpenEmailRegistration()
{
    EmailResults().OpenFor(EmailResultsWindow::Mode::Registration);
}

EmailResultsWindow& EmailResults() { return windowInstance<EmailResultsWindow>(); }
