#pragma once
// The tests' dialog provider: answers message boxes and file dialogs from a script queued by
// the test, records every message shown, and fails the test on a prompt nobody expected.

#include "platform/Dialogs.h"
#include "support/headless/QtPrinters.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <ostream>

// The messages shown, in order. One read by its place where none stands (the last of none: a
// message that never came) fails the test and reads as an empty text, where a plain list would
// crash the test program and lose what every other test would have said.
class ShownMessages : public QStringList {
public:
    const QString& last() const { return checked(size() - 1); }
    const QString& constLast() const { return checked(size() - 1); }
    const QString& back() const { return checked(size() - 1); }
    const QString& first() const { return checked(0); }
    const QString& constFirst() const { return checked(0); }
    const QString& front() const { return checked(0); }
    const QString& at(qsizetype i) const { return checked(i); }
    const QString& operator[](qsizetype i) const { return checked(i); }

private:
    const QString& checked(qsizetype i) const;
};

class ScriptedDialogs : public DialogProvider {
public:
    // Expects a message whose text (or explanation) contains `contains`; pushes `button`.
    ScriptedDialogs& answer(const QString& contains, const QString& button = QStringLiteral("OK"));
    // The same, and while the message is up (before it is answered) runs `whileShown`: what the
    // organiser sees behind the box is checked there.
    ScriptedDialogs& answer(const QString& contains, const QString& button, std::function<void()> whileShown);
    // Expects such a message and leaves it with Escape (the close box does the same).
    ScriptedDialogs& escape(const QString& contains);
    // Expects such a message and answers it with Return: its default button.
    ScriptedDialogs& pressReturn(const QString& contains);
    // Expects a save (open) dialog; answers the path, or cancels with the empty text.
    ScriptedDialogs& saveAs(const QString& path);
    ScriptedDialogs& chooseFile(const QString& path);
    ScriptedDialogs& chooseFolder(const QString& path);
    // Drives a modal window of that class: the driver fills it and presses its buttons.
    void onModal(const QString& className, std::function<void(Window&)> driver);

    // Every message shown, in order (text, then explanation on the next line when present).
    ShownMessages messages;
    // The same messages as asked: their buttons, default button and Escape's button.
    QList<MessageRequest> requests;
    QStringList urls;
    QString lastSaveDefaultName;
    QString lastSaveSuffix;
    int beeps = 0;
    // When set, every message and file dialog behaves towards the frame as a real one on a
    // desktop does: it takes the activation from the frame while it is up, and the window
    // manager gives the activation back to the frame once it has gone. What Qt then does with
    // the focus is what the organiser meets.
    bool boxesTakeActivation = false;
    // Expectations not yet met.
    int pending() const { return int(queue_.size()); }
    QStringList pendingDescriptions() const;

    int message(const MessageRequest& request) override;
    void beep() override { ++beeps; }
    QString openFile(const QString& caption, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& defaultName, const QString& filter,
                     const QString& suffix, const QString& completion) override;
    QString selectFolder(const QString& caption) override;
    bool driveModal(Window& window) override;
    // Every address handed to the system is recorded; with refuseUrls the system opens none of
    // them, as a computer without a program for the file or without its launcher does.
    bool openUrl(const QString& url) override
    {
        urls << url;
        return !refuseUrls;
    }
    bool refuseUrls = false;
    // A box the program takes down while it is up (see DialogProvider::withdraw) is not
    // answered with its scripted button: its text is recorded here instead.
    void withdraw(const MessageRequest& request) override;
    QStringList withdrawn;

private:
    void standInForABox();
    enum class Kind { Message, Save, Open, Folder };
    struct Step {
        Kind kind;
        QString text;
        QString reply;
        std::function<void()> whileShown = {};
    };
    QString take(Kind kind, const QString& what);
    static const QString kEscape;
    static const QString kReturn;
    std::deque<Step> queue_;
    // The boxes up now, and those of them taken down.
    std::vector<const MessageRequest*> showing_;
    std::vector<const MessageRequest*> withdrawn_;
    std::map<QString, std::function<void(Window&)>> drivers_;
};

// Installs a ScriptedDialogs for the life of the object and checks at the end that every
// expected prompt came.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    ScriptedDialogs* operator->() { return d_; }
    ScriptedDialogs& operator*() { return *d_; }
    void verify();

private:
    ScriptedDialogs* d_;
};

// The Print Results window answered as the organiser fills it in: the category at `category` in
// its menu, scores or not, every student or the seated ones only, then Print (or Abort).
void AnswerPrintResults(ScriptedDialogs& dialogs, int category, bool scores, bool seatedOnly, bool print = true);
