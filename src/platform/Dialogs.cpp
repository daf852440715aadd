#include "platform/Dialogs.h"

#include "platform/DialogKeys.h"
#include "platform/Frame.h"
#include "platform/Window.h"
#include "platform/core/Files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A box of the program. Its buttons answer to Alt and their letters; a letter alone, typed for
// the window the box came up over, answers nothing (Qt's box takes it for its button's letter).
class QuestionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
            for (QAbstractButton* b : buttons())
                if (!b->shortcut().isEmpty() && b->shortcut()[0].key() == Qt::Key(e->key())) {
                    e->accept();
                    return;
                }
        QMessageBox::keyPressEvent(e);
    }

    // Qt sizes the box to its whole text whenever it is shown or laid out again: a long list (the
    // schools a stopped run did not reach) made a box taller than the screen, its buttons below
    // the edge. The text then scrolls inside the box, which keeps the width Qt gave it and stands
    // wholly on the screen with its buttons.
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        fitTheScreen(true);
    }
    bool event(QEvent* e) override
    {
        const bool taken = QMessageBox::event(e);
        if (e->type() == QEvent::LayoutRequest) fitTheScreen(false);
        return taken;
    }

private:
    void fitTheScreen(bool showing)
    {
        if (!isVisible() || fitting_) return;
        const QScreen* shown = screen();
        if (!shown) return;
        const QRect avail = shown->availableGeometry();
        // The window manager's frame and title bar around the box, and a little room.
        const int frame = std::max(frameGeometry().height() - geometry().height(), kFrameAllowance);
        const int most = avail.height() - frame - 2 * kScreenMargin;
        if (!scroll_ && height() <= most) return;
        fitting_ = true;
        if (!scroll_) {
            auto* grid = qobject_cast<QGridLayout*>(layout());
            auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            const int at = grid && label ? grid->indexOf(label) : -1;
            if (at < 0) {
                fitting_ = false;
                return;
            }
            textWidth_ = width();
            int row = 0, column = 0, rows = 1, columns = 1;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            grid->removeWidget(label);
            scroll_ = new QScrollArea(this);
            scroll_->setFrameShape(QFrame::NoFrame);
            scroll_->setWidgetResizable(true);
            // A word wider than the box (a path, a name without blanks) scrolls sideways.
            scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            scroll_->setWidget(label);
            label_ = label;
            grid->addWidget(scroll_, row, column, rows, columns);
        }
        // Every line wraps at the box's width. Qt's own sizing, at each new layout of the box,
        // takes the wrapping off the text to measure it: a long line (the schools named one after
        // the other) then ran on past the box's right edge, out of reach.
        if (label_) label_->setWordWrap(true);
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        setFixedSize(std::min(textWidth_ + scrollBar, avail.width() - 2 * kScreenMargin), most);
        if (showing) {
            // Placed over its window before Qt knew its new height: whole on the screen now, its
            // title bar (most of the frame) above it.
            move(x(), avail.top() + (avail.height() - most + frame) / 2);
        }
        fitting_ = false;
    }

    static constexpr int kFrameAllowance = 40;
    static constexpr int kScreenMargin = 12;
    QScrollArea* scroll_ = nullptr;
    QPointer<QLabel> label_;
    int textWidth_ = 0;
    bool fitting_ = false;
};

// Qt's save dialog reads double quotes in the typed name as marks around several names and
// keeps the one quoted ("Results "final" summer" saved as final.txt). A save writes one file:
// a name typed with double quotes is that one name, in the folder the dialog shows (or where
// its path says), with the default suffix added as the dialog adds it.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString typed;  // the path of a name typed with double quotes; empty otherwise

protected:
    void accept() override
    {
        typed.clear();
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit || !edit->text().contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        const QString name = edit->text();
        QString path = QDir::isAbsolutePath(name) ? name : directory().filePath(name);
        const QFileInfo info(path);
        if (info.isDir()) {
            setDirectory(path);
            edit->clear();
            return;
        }
        if (!defaultSuffix().isEmpty() && info.suffix().isEmpty() && !name.endsWith(QLatin1Char('.')))
            path += QLatin1Char('.') + defaultSuffix();
        typed = QDir::cleanPath(path);
        QDialog::accept();
    }
};

// The open dialog. A name with no file but a whole copy that a cut-off save left for it (the
// program stopped as a first save under that name finished) is taken: opening it recovers the
// save. Qt's dialog would answer that the file was not found.
class OpenDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString noted;  // the path of such a name; empty otherwise

protected:
    void accept() override
    {
        noted.clear();
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString name = edit ? edit->text().trimmed() : QString();
        if (!name.isEmpty() && !name.contains(QLatin1Char('"'))) {
            const QString path = QDir::cleanPath(QDir::isAbsolutePath(name) ? name : directory().filePath(name));
            if (WholeCopyNotedFor(path)) {
                noted = path;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }
};

// A file dialog of the program: Qt's own, whose settings stay in the program's folders. Qt's
// dialog keeps what it showed last (the folders visited, its view) in Qt's settings file, which
// is in the user's configuration folder unless told otherwise: it goes in the program's
// preferences folder, wherever that is at the moment. A desktop's own dialog would keep lists of
// recent files of its own elsewhere (and the save dialog's reading of a typed name is Qt's).
template <class D>
D* newFileDialog(const QString& caption, const QString& folder, const QString& filter)
{
    const QString preferences = PreferencesFolder();
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, preferences);
    auto* d = new D(DialogOwner(), caption, folder, filter);
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    return d;
}

class QtDialogs : public DialogProvider {
public:
    // A box that comes up while a key is held takes no repeat of it.
    QtDialogs() { DialogKeys::keepRepeatsWhereTheKeyWasPressed(); }
    int message(const MessageRequest& r) override
    {
        // Made on the heap: should the window it belongs to go while it shows, the box goes
        // with it, and the answer is Escape's.
        QPointer<QMessageBox> box = new QuestionBox(DialogOwner());
        box->setWindowTitle(r.title.isEmpty() ? QStringLiteral("Tessivar") : r.title);
        box->setText(r.text);
        if (!r.explanation.isEmpty()) box->setInformativeText(r.explanation);
        switch (r.icon) {
        case MsgIcon::None: box->setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Note: box->setIcon(QMessageBox::Information); break;
        case MsgIcon::Caution: box->setIcon(QMessageBox::Warning); break;
        case MsgIcon::Stop: box->setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box->setIcon(QMessageBox::Question); break;
        }
        std::vector<QPushButton*> buttons;
        // Only the box shows the letters: the captions the program asks with, logs and answers by
        // stay plain.
        const QStringList shown = DialogKeys::WithAccessKeys(r.buttons);
        for (int b = 0; b < r.buttons.size(); ++b) {
            const QString& caption = r.buttons[b];
            QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
            if (caption == QLatin1String("Cancel")) role = QMessageBox::RejectRole;
            else if (caption == QLatin1String("No")) role = QMessageBox::NoRole;
            buttons.push_back(box->addButton(shown[b], role));
            DialogKeys::PushAtOnceByAccessKey(*buttons.back());
        }
        if (r.defaultButton >= 0 && r.defaultButton < int(buttons.size()))
            box->setDefaultButton(buttons[size_t(r.defaultButton)]);
        const int escape = EscapeButtonOf(r);
        if (escape >= 0 && escape < int(buttons.size())) box->setEscapeButton(buttons[size_t(escape)]);
        showing_.push_back({&r, box, false});
        box->exec();
        bool withdrawn = false;
        for (auto it = showing_.begin(); it != showing_.end(); ++it)
            if (it->request == &r) {
                withdrawn = it->withdrawn;
                showing_.erase(it);
                break;
            }
        if (withdrawn) {
            delete box.data();
            return kMessageWithdrawn;
        }
        if (!box) return escape;
        int pushed = escape;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (box->clickedButton() == buttons[i]) pushed = int(i);
        delete box.data();
        return pushed;
    }
    void beep() override { QApplication::beep(); }
    void withdraw(const MessageRequest& request) override
    {
        for (Showing& s : showing_)
            if (s.request == &request && !s.withdrawn) {
                s.withdrawn = true;
                if (s.box) s.box->done(0);
            }
    }
    QString openFile(const QString& caption, const QString& filter) override
    {
        return openFileIn(QString(), caption, filter);
    }
    QString openFileIn(const QString& folder, const QString& caption, const QString& filter) override
    {
        QPointer<OpenDialog> d = newFileDialog<OpenDialog>(caption, folder, filter);
        d->setFileMode(QFileDialog::ExistingFile);
        const bool accepted = d->exec() == QDialog::Accepted;
        if (!d) return {};
        const QStringList chosen = !accepted ? QStringList() : !d->noted.isEmpty() ? QStringList{d->noted} : d->selectedFiles();
        delete d.data();
        return chosen.value(0);
    }
    QString saveFile(const QString& caption, const QString& defaultName, const QString& filter,
                     const QString& suffix, const QString& completion) override
    {
        QString start = defaultName;
        for (;;) {
            QPointer<SaveDialog> d = newFileDialog<SaveDialog>(caption, QString(), filter);
            d->setAcceptMode(QFileDialog::AcceptSave);
            d->setFileMode(QFileDialog::AnyFile);
            // The dialog's own question names the file alone; the program's names its folder.
            d->setOption(QFileDialog::DontConfirmOverwrite, true);
            if (!suffix.isEmpty()) d->setDefaultSuffix(suffix);
            d->selectFile(start);
            const bool accepted = d->exec() == QDialog::Accepted;
            if (!d) return {};
            QString chosen;
            if (accepted) chosen = d->typed.isEmpty() ? d->selectedFiles().value(0) : d->typed;
            delete d.data();
            // A name the program completes writes another file, which it asks about itself.
            const bool completed = !completion.isEmpty() && !chosen.endsWith(completion, Qt::CaseInsensitive);
            if (chosen.isEmpty() || completed || !QFileInfo::exists(chosen) || AskReplaceFile(chosen)) return chosen;
            start = chosen;  // No: back to the dialog, at the file it named
        }
    }
    QString selectFolder(const QString& caption) override
    {
        return fileDialog(caption, QString(), QString(), [](QFileDialog& d) {
            d.setFileMode(QFileDialog::Directory);
            d.setOption(QFileDialog::ShowDirsOnly, true);
        });
    }

private:
    // A file dialog made on the heap, as the message box is: should the window it belongs to go
    // while it shows, the dialog goes with it, and nothing was chosen.
    static QString fileDialog(const QString& caption, const QString& folder, const QString& filter,
                              const std::function<void(QFileDialog&)>& setUp)
    {
        QPointer<QFileDialog> d = newFileDialog<QFileDialog>(caption, folder, filter);
        setUp(*d);
        const bool accepted = d->exec() == QDialog::Accepted;
        if (!d) return {};
        const QStringList chosen = accepted ? d->selectedFiles() : QStringList();
        delete d.data();
        return chosen.isEmpty() ? QString() : chosen.first();
    }

    // The boxes up now, the innermost last.
    struct Showing {
        const MessageRequest* request;
        QPointer<QMessageBox> box;
        bool withdrawn;
    };
    std::vector<Showing> showing_;

public:
    bool driveModal(Window&) override { return false; }
    bool openUrl(const QString& url) override
    {
        QUrl u = url.contains(QLatin1String("://")) || url.startsWith(QLatin1String("mailto:"))
                     ? QUrl(url)
                     : QUrl::fromLocalFile(url);
        return QDesktopServices::openUrl(u);
    }
};

// Unattended runs (TESSIVAR_DIALOG_LOG names a file): every message is appended to the file
// and answered with its default button; modal windows are hidden. File dialogs take in turn
// the paths of TESSIVAR_DIALOG_FILES (one a line) and are cancelled once there is none left.
// Nothing ever waits for a person.
class LoggingDialogs : public DialogProvider {
public:
    explicit LoggingDialogs(const QString& path)
        : path_(path),
          files_(qEnvironmentVariable("TESSIVAR_DIALOG_FILES").split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    {
    }
    int message(const MessageRequest& r) override
    {
        log(QStringLiteral("message: ") + QString(r.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return r.defaultButton;
    }
    void beep() override { log(QStringLiteral("beep")); }
    QString openFile(const QString& caption, const QString&) override { return fileAnswer(caption); }
    QString saveFile(const QString& caption, const QString&, const QString&, const QString&, const QString&) override
    {
        return fileAnswer(caption);
    }
    QString selectFolder(const QString& caption) override { return fileAnswer(caption); }
    bool driveModal(Window& w) override
    {
        log(QStringLiteral("modal: ") + w.className());
        w.hide();
        return true;
    }
    bool openUrl(const QString& url) override
    {
        log(QStringLiteral("url: ") + url);
        return true;
    }

private:
    QString fileAnswer(const QString& caption)
    {
        const QString answer = files_.isEmpty() ? QString() : files_.takeFirst();
        log(QStringLiteral("file: ") + caption + QStringLiteral(": ") + answer);
        return answer;
    }
    void log(const QString& line)
    {
        QFile f(path_);
        if (f.open(QIODevice::Append | QIODevice::Text)) f.write((line + QLatin1Char('\n')).toUtf8());
    }
    QString path_;
    QStringList files_;
};

std::unique_ptr<DialogProvider> defaultProvider()
{
    QString log = qEnvironmentVariable("TESSIVAR_DIALOG_LOG");
    if (!log.isEmpty()) return std::make_unique<LoggingDialogs>(log);
    return std::make_unique<QtDialogs>();
}

std::unique_ptr<DialogProvider>& current()
{
    static std::unique_ptr<DialogProvider> p = defaultProvider();
    return p;
}

// Whichever provider answers, every box and file dialog is a modal showing over the window in
// front, which is kept in front (see FrontWindowKeeper).
class KeptInFront : public DialogProvider {
public:
    int message(const MessageRequest& request) override
    {
        const FrontWindowKeeper keeper;
        return current()->message(request);
    }
    void beep() override { current()->beep(); }
    QString openFile(const QString& caption, const QString& filter) override
    {
        const FrontWindowKeeper keeper;
        return current()->openFile(caption, filter);
    }
    QString openFileIn(const QString& folder, const QString& caption, const QString& filter) override
    {
        const FrontWindowKeeper keeper;
        return current()->openFileIn(folder, caption, filter);
    }
    QString saveFile(const QString& caption, const QString& defaultName, const QString& filter,
                     const QString& suffix, const QString& completion) override
    {
        const FrontWindowKeeper keeper;
        return current()->saveFile(caption, defaultName, filter, suffix, completion);
    }
    QString selectFolder(const QString& caption) override
    {
        const FrontWindowKeeper keeper;
        return current()->selectFolder(caption);
    }
    // A modal window keeps the window in front itself (Window::showModal).
    bool driveModal(Window& window) override { return current()->driveModal(window); }
    bool openUrl(const QString& url) override { return current()->openUrl(url); }
    void withdraw(const MessageRequest& request) override { current()->withdraw(request); }
};

int ask(const QString& text, MsgIcon icon, const QStringList& buttons, int def)
{
    MessageRequest r;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = def;
    return Dialogs().message(r);
}

Answer answerFor(const QString& caption)
{
    if (caption == QLatin1String("Yes")) return Answer::Yes;
    if (caption == QLatin1String("No")) return Answer::No;
    if (caption == QLatin1String("OK")) return Answer::OK;
    return Answer::Cancel;
}

QString captionFor(Answer a)
{
    switch (a) {
    case Answer::OK: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    }
    return {};
}

Answer askStandard(const QString& text, MsgIcon icon, const QStringList& buttons, Answer def)
{
    int i = ask(text, icon, buttons, int(buttons.indexOf(captionFor(def))));
    if (i < 0 || i >= buttons.size()) return Answer::Cancel;
    return answerFor(buttons[i]);
}

} // namespace

QWidget* DialogOwner()
{
    // A window already off the screen owns nothing, though Qt may still take it for the active
    // one (the window system's word on the activation comes late on a busy machine): a dialog
    // just answered, deleted a moment later, would take the next dialog down with it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    return Frame::instance();
}

DialogProvider& Dialogs()
{
    static KeptInFront provider;
    return provider;
}

std::unique_ptr<DialogProvider> SetDialogProvider(std::unique_ptr<DialogProvider> p)
{
    std::unique_ptr<DialogProvider> old = std::move(current());
    current() = p ? std::move(p) : defaultProvider();
    return old;
}

void MsgBox(const QString& text, MsgIcon icon)
{
    ask(text, icon, {QStringLiteral("OK")}, 0);
}

Answer AskYesNoCancel(const QString& text, MsgIcon icon, Answer def)
{
    return askStandard(text, icon, {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}, def);
}

Answer AskYesNo(const QString& text, MsgIcon icon, Answer def)
{
    return askStandard(text, icon, {QStringLiteral("Yes"), QStringLiteral("No")}, def);
}

Answer AskOkCancel(const QString& text, MsgIcon icon, Answer def)
{
    return askStandard(text, icon, {QStringLiteral("OK"), QStringLiteral("Cancel")}, def);
}

bool AskReplaceFile(const QString& path)
{
    return AskYesNo(QStringLiteral("The file \"%1\" already exists. Do you want to replace it?")
                        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                    MsgIcon::Caution, Answer::No) == Answer::Yes;
}

QString WithExtension(const QString& path, const QString& extension)
{
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

QString AskSaveFile(const QString& caption, const QString& defaultName, const QString& filter,
                    const QString& extension, bool completeEveryName)
{
    const QString suffix = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    const QString completion = completeEveryName ? extension : QString();
    QString start = defaultName;
    for (;;) {
        const QString chosen = Dialogs().saveFile(caption, start, filter, suffix, completion);
        if (chosen.isEmpty()) return {};
        const QString full = QFileInfo(completion.isEmpty() ? chosen : WithExtension(chosen, completion)).absoluteFilePath();
        // The dialog asked about a name kept as chosen; a completed one is asked about here.
        if (full == QFileInfo(chosen).absoluteFilePath() || !QFileInfo::exists(full) || AskReplaceFile(full))
            return full;
        start = full;  // No: back to the dialog, at the file it named
    }
}

QString SavedFileMessage(const QString& path)
{
    return QStringLiteral("Your file has been saved.") + kEol + kEol +
           QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

int AskCustom(const QString& text, const QString& explanation, MsgIcon icon,
              const QStringList& buttons, int def, int escape, const QString& title)
{
    MessageRequest r;
    r.text = text;
    r.explanation = explanation;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = def;
    r.escapeButton = escape;
    r.title = title;
    return Dialogs().message(r);
}

int EscapeButtonOf(const MessageRequest& r)
{
    if (r.escapeButton >= 0 && r.escapeButton < r.buttons.size()) return r.escapeButton;
    // The button that leaves things as they are: Cancel, else No (Escape never says Yes to a
    // question of its own), whatever their letter case or blanks; else the last.
    for (const char* word : {"Cancel", "No"})
        for (int i = 0; i < r.buttons.size(); ++i)
            if (r.buttons[i].trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return i;
    return int(r.buttons.size()) - 1;
}

void Beep() { Dialogs().beep(); }

bool WriteTextFileOrSay(const QString& path, const QString& text)
{
    QString error, cleared;
    WriteKnown known;
    const bool written = WriteTextFile(path, text, &error, &cleared, &known);
    // A file that took its name though the disk did not confirm that it keeps it holds the text:
    // written, with the disk's word.
    if (written || known.inPlace) {
        if (!written) MsgBox(error, MsgIcon::Caution);
        if (!cleared.isEmpty()) MsgBox(cleared, MsgIcon::Caution);
        return true;
    }
    Beep();
    MsgBox(error, MsgIcon::Stop);
    return false;
}

bool OpenUrlOrSay(const QString& url, const QString& refusal)
{
    if (Dialogs().openUrl(url)) return true;
    MsgBox(refusal, MsgIcon::Caution);
    return false;
}
