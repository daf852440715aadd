/*
 * Answers the program's prompts from one queue, in which messages and file dialogs share a single
 * order: a prompt is held against the front step only. A match uses the step up; a mismatch fails
 * the test, leaves the step queued and gives a harmless answer so that the run goes on. Modal
 * windows are handled apart from the queue, by drivers looked up by class name. DialogScript
 * installs the provider, and reports at its end the steps still queued.
 */
#include "support/ScriptedDialogs.h"

#include "platform/Frame.h"
#include "platform/Window.h"
#include "results/PrintResultsWindow.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

ScriptedDialogs& ScriptedDialogs::answer(const QString& contains, const QString& button)
{
    queue_.push_back({Kind::Message, contains, button});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answer(const QString& contains, const QString& button,
                                         std::function<void()> whileShown)
{
    queue_.push_back({Kind::Message, contains, button, std::move(whileShown)});
    return *this;
}

// The control character in front keeps this mark from being equal to a button's caption; message()
// compares the reply with it before looking for a button.
const QString ScriptedDialogs::kEscape = QStringLiteral("\x1b<Escape>");

ScriptedDialogs& ScriptedDialogs::escape(const QString& contains)
{
    queue_.push_back({Kind::Message, contains, kEscape});
    return *this;
}

const QString ScriptedDialogs::kReturn = QStringLiteral("\x1b<Return>");

ScriptedDialogs& ScriptedDialogs::pressReturn(const QString& contains)
{
    queue_.push_back({Kind::Message, contains, kReturn});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::saveAs(const QString& path)
{
    queue_.push_back({Kind::Save, {}, path});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::chooseFile(const QString& path)
{
    queue_.push_back({Kind::Open, {}, path});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::chooseFolder(const QString& path)
{
    queue_.push_back({Kind::Folder, {}, path});
    return *this;
}

// A driver stays for later windows of its class until another replaces it, and pending() does not
// count it: one that is never used goes unreported.
void ScriptedDialogs::onModal(const QString& className, std::function<void(Window&)> driver)
{
    drivers_[className] = std::move(driver);
}

QStringList ScriptedDialogs::pendingDescriptions() const
{
    QStringList out;
    for (const Step& s : queue_)
        out << (s.kind == Kind::Message ? QStringLiteral("message containing \"%1\"").arg(s.text)
                                        : QStringLiteral("file dialog answered \"%1\"").arg(s.reply));
    return out;
}

// The empty text returned on a mismatch is the same answer as a scripted cancel.
QString ScriptedDialogs::take(Kind kind, const QString& what)
{
    if (queue_.empty() || queue_.front().kind != kind) {
        ADD_FAILURE() << "Unexpected prompt: " << what.toStdString()
                      << (queue_.empty() ? std::string(" (nothing expected)")
                                         : " (expected " + pendingDescriptions().first().toStdString() + ")");
        return QString();
    }
    Step s = queue_.front();
    queue_.pop_front();
    return s.reply;
}

// With boxesTakeActivation set, runs a short real dialog before the scripted answer is given, so
// that the frame goes through a change of activation.
void ScriptedDialogs::standInForABox()
{
    if (!boxesTakeActivation) return;
    // A window of its own, as a message box is, up for a moment and then answered.
    QDialog box;
    box.resize(200, 80);
    // The timer is set before exec(), which blocks until the box is accepted.
    QTimer::singleShot(20, &box, &QDialog::accept);
    box.exec();
    // The window manager activates the frame again once the box has gone: after the caller
    // had its turn, as on a desktop.
    if (Frame* frame = Frame::instance()) {
        QPointer<Frame> f(frame);
        // A zero timer fires only when the event loop runs again, so the caller carries on before
        // the frame is activated.
        QTimer::singleShot(0, frame, [f] {
            if (f) f->activateWindow();
        });
    }
}

const QString& ShownMessages::checked(qsizetype i) const
{
    if (i >= 0 && i < size()) return QStringList::at(i);
    ADD_FAILURE() << "Message " << i + 1 << " read, of " << size() << " shown";
    // Static because a reference is returned, which has to outlive the call.
    static const QString none;
    return none;
}

// Records the message, matches it with the front step and returns the index of the button pressed.
// The text searched is the text and the explanation joined by a line break, so a step can match
// either.
int ScriptedDialogs::message(const MessageRequest& r)
{
    standInForABox();
    QString shown = r.text;
    if (!r.explanation.isEmpty()) shown += QLatin1Char('\n') + r.explanation;
    messages << shown;
    requests << r;
    // For a message that can't be answered by the script: with the buttons Yes, No, Cancel it
    // gives 2, and without a Cancel the default button.
    auto fallback = [&r] {
        int cancel = int(r.buttons.indexOf(QStringLiteral("Cancel")));
        return cancel >= 0 ? cancel : r.defaultButton;
    };
    if (queue_.empty() || queue_.front().kind != Kind::Message ||
        !shown.contains(queue_.front().text)) {
        ADD_FAILURE() << "Unexpected message: \"" << shown.toStdString() << "\""
                      << (queue_.empty() ? std::string()
                                         : " (expected " + pendingDescriptions().first().toStdString() + ")");
        return fallback();
    }
    // The step is copied and removed before whileShown runs, because that may bring up a further
    // prompt, which must find its own step at the front.
    QString button = queue_.front().reply;
    const std::function<void()> whileShown = queue_.front().whileShown;
    queue_.pop_front();
    // withdraw() accepts only requests listed here, so a box can be taken down only while its
    // whileShown runs. Nested messages are added and removed in stack order.
    showing_.push_back(&r);
    if (whileShown) whileShown();
    showing_.pop_back();
    if (const auto it = std::find(withdrawn_.begin(), withdrawn_.end(), &r); it != withdrawn_.end()) {
        // Requests are known by address, so the entry is erased at once: a later request at the
        // same address would otherwise count as withdrawn.
        withdrawn_.erase(it);
        withdrawn << shown;
        return kMessageWithdrawn;
    }
    if (button == kEscape) return EscapeButtonOf(r);
    if (button == kReturn) return r.defaultButton;
    int i = int(r.buttons.indexOf(button));
    if (i < 0) {
        ADD_FAILURE() << "Message \"" << shown.toStdString() << "\" has no button "
                      << button.toStdString() << "; it has " << r.buttons.join(QLatin1Char(',')).toStdString();
        return fallback();
    }
    return i;
}

// A request that isn't up, or is already withdrawn, is ignored, which keeps one entry for each
// box.
void ScriptedDialogs::withdraw(const MessageRequest& request)
{
    if (std::find(showing_.begin(), showing_.end(), &request) != showing_.end() &&
        std::find(withdrawn_.begin(), withdrawn_.end(), &request) == withdrawn_.end())
        withdrawn_.push_back(&request);
}

QString ScriptedDialogs::openFile(const QString& caption, const QString&)
{
    standInForABox();
    return take(Kind::Open, QStringLiteral("open dialog ") + caption);
}

QString ScriptedDialogs::saveFile(const QString& caption, const QString& defaultName, const QString&,
                                  const QString& suffix, const QString&)
{
    standInForABox();
    lastSaveDefaultName = defaultName;
    lastSaveSuffix = suffix;
    return take(Kind::Save, QStringLiteral("save dialog ") + caption);
}

QString ScriptedDialogs::selectFolder(const QString& caption)
{
    standInForABox();
    return take(Kind::Folder, QStringLiteral("folder dialog ") + caption);
}

bool ScriptedDialogs::driveModal(Window& window)
{
    // A driver registered for PrintDialog is used like any other; only without one does that
    // window return false here.
    auto it = drivers_.find(window.className());
    // The print dialog of the system's printers runs its own loop, answered from a timer as the
    // organiser does (AnswerNextPrintDialog): its printers come in while it shows.
    if (it == drivers_.end() && window.className() == QLatin1String("PrintDialog")) return false;
    if (it == drivers_.end()) {
        ADD_FAILURE() << "Unexpected modal window " << window.className().toStdString();
        // Hidden and reported as handled, so that the test fails but continues.
        window.hide();
        return true;
    }
    it->second(window);
    return true;
}

DialogScript::DialogScript()
{
    auto p = std::make_unique<ScriptedDialogs>();
    // The plain pointer is taken before ownership moves to SetDialogProvider; d_ owns nothing.
    d_ = p.get();
    SetDialogProvider(std::move(p));
}

DialogScript::~DialogScript()
{
    // The queue is read through d_, so this comes before the provider is replaced.
    verify();
    SetDialogProvider(nullptr);
}

void DialogScript::verify()
{
    EXPECT_EQ(d_->pending(), 0) << "Prompts expected but never shown: "
                                << d_->pendingDescriptions().join(QStringLiteral("; ")).toStdString();
}

void AnswerPrintResults(ScriptedDialogs& dialogs, int category, bool scores, bool seatedOnly, bool print)
{
    // The driver runs after this function has returned, so it captures the choices by value.
    dialogs.onModal(QStringLiteral("PrintResults"), [=](Window& w) {
        auto& d = static_cast<PrintResultsWindow&>(w);
        d.CatMenu.setListIndex(category);
        d.PrintScores.setValue(scores);
        (seatedOnly ? d.Groups : d.All).setValue(true);
        (print ? d.PrintEm : d.Abort).push();
    });
}
