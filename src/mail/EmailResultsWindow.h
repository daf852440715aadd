#pragma once
// E-mail to schools: one message per school director, with the school's results or its
// registration. The send run is a state machine on the event loop: it hands one message to
// the mail server window, waits for that window's messageEnded signal, counts the outcome and
// goes on with the next director. No thread, no polling, no nested event loop.

#include "app/DataWindow.h"
#include "mail/SchoolMail.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/RunHold.h"

#include <QColor>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The columns of EmailResults.SendStats, the send log: one row per message attempt.
namespace SendStatsCol {
enum : int { School = 0, Status = 1 };
}

// The colour a send status is shown in, by what it says; none for the list's default.
std::optional<QColor> SendStatusColor(const QString& status);

class EmailResultsWindow : public DataWindow {
    Q_OBJECT
public:
    enum class Mode { Results, Registration };

    EmailResultsWindow();

    // Subject prefix and mode name of the current mode.
    QString WhatsItFor;
    QString WindowMode;
    // Whether the school of the message last composed has any results row.
    bool ScoresFound = false;
    // A results file for the next message only (see CreateResultsFile); empty for none.
    QString AttachmentFile;

    StaticText Instructions;
    GroupBox Stats;
    StaticText Attempts;
    StaticText Success;
    StaticText Failed;
    PushButton Close11;
    StaticText StaticText1;
    PushButton SendNow;
    PushButton StopSending;
    TextArea BodyMessage;
    ListBox SendStats;
    // Never shown: a stop of the all-schools run was asked for.
    CheckBox StopSend;
    StaticText StaticText2;
    StaticText StaticText3;
    StaticText StaticText4;
    StaticText StaticText5;
    // The settings of the e-mails to schools that are stored with the event.
    EditField ReturnAddress;
    StaticText StaticText7;
    CheckBox IncludeTimes;
    CheckBox IncludeIDs;
    // Never shown: the default body headings of the results and the registration e-mails,
    // several lines each.
    StaticText ResultsHeading;
    StaticText RegHeading;
    CheckBox IncludeScores;
    CheckBox IncludeChairs;
    PopupMenu SchoolsList;
    PushButton ChangeSMTP;
    CheckBox IncludeAllScores;

    // The openers: set the window up for the mode and show it modally. While a run goes on
    // (the window was closed and opened again) it is only shown, with its log and counters.
    void OpenFor(Mode mode);
    // Sets the window up for a mode: schools, title, options, heading; empty log, zero counters.
    void SetUp(Mode mode);

    void SchoolsList_Change();
    void SendNow_Action();
    void StopSending_Action();
    void Close11_Action();
    // Escape while the messages go out stops the run before the next school (the keyboard
    // monitor sees it); it never closes the window under the run.
    bool Event_KeyDown(int key) override;
    void ChangeSMTP_Action();
    // Composes the message of one director row into the mail window and sends it; false when
    // nothing was sent (no address).
    bool SendSingleSchool(int row);
    // A school's director as the run took him at its start.
    struct RunSchool {
        QString first, last, school, email;
    };
    static RunSchool SchoolAt(int row);
    bool SendSingleSchool(const RunSchool& to);
    // Counts the outcome of the message in the log's last row.
    void UpdateStats();
    // Writes the school's whole score sheets to a dated file on the desktop for the next
    // message to carry; AttachmentFile stays empty when it cannot be written.
    void CreateResultsFile(int row);

    bool running() const { return running_; }

private:
    void startRun(const std::vector<int>& rows, bool single);
    void nextSchool();
    void messageEnded();
    void finishRun(bool completed);
    // A run over all schools stopped before its last: how many messages went, and which schools
    // did not get theirs. `how`: "with Escape", "with Stop Sending", "for the quit".
    void sayStopped(const QString& how);
    // For a quit asked for under the run: how many schools have not been sent theirs yet.
    QString notYetSent() const;
    void raise(StaticText& counter);
    const SchoolMailIndex& index();

    bool running_ = false;
    // Held from Send Now's question to the run's end: nothing changes the lists the messages
    // are composed from meanwhile.
    std::unique_ptr<RunHold> hold_;
    bool single_ = false;
    bool awaiting_ = false;
    // The schools the run writes to, taken from the Directors window when it began: the
    // directory stays open to the organiser meanwhile (a heading clicked sorts it, a director
    // added or deleted moves the rows), and a message must still go to each school once.
    std::vector<RunSchool> runSchools_;
    // What the messages carry, as the window said it when the run began: its options and its
    // heading stay open to the organiser meanwhile, for the next run.
    SchoolMailOptions runOptions_;
    size_t next_ = 0;
    int logStart_ = 0;  // the first row of the send log that this run wrote
    QStringList notJudged_;
    std::unique_ptr<SchoolMailIndex> index_;
    std::vector<QMetaObject::Connection> watches_;
};

EmailResultsWindow& EmailResults();
// The Email Results button of the results and the Email Registration button of the roster.
void OpenEmailResults();
void OpenEmailRegistration();
