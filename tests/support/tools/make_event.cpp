// Writes an event built by the full-event generator to an event file, for the manual's
// pictures of an event with data (the roster, judging, results) and for anyone who wants one
// to look at. The program runs without a display, in a private home folder, and saves through
// its own writer, so the file is what File > Save All writes.
//
//   make_event PATH [--full] [--unjudged | --half-judged] [--settings]
//                   [--rooms N] [--directors N] [--students N] [--judges N]
//
// By default the event is small enough to read on one screen (8 rooms, 6 schools, 40
// students, 4 of them in a category with linked cards) and every record is judged.

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "support/FullEvent.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// The organiser who wants the file written: saves go to the path asked for, questions take
// their default answer, and any message is passed on to the terminal.
class SaveToPath : public DialogProvider {
public:
    explicit SaveToPath(QString path) : path_(std::move(path)) {}
    int message(const MessageRequest& r) override
    {
        std::fprintf(stderr, "make_event: the program said: %s\n", qPrintable(r.text));
        return r.defaultButton;
    }
    void beep() override {}
    QString openFile(const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return path_;
    }
    QString selectFolder(const QString&) override { return {}; }
    bool driveModal(Window& w) override
    {
        w.hide();
        return true;
    }
    bool openUrl(const QString&) override { return true; }

private:
    QString path_;
};

int usage()
{
    std::fprintf(stderr,
                 "usage: make_event PATH [--full] [--unjudged | --half-judged] [--settings]\n"
                 "                  [--rooms N] [--directors N] [--students N] [--judges N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // No display is needed: the windows are built but never shown on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TESSIVAR_HOME", home.path().toUtf8());
    QApplication qapp(argc, argv);

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1String("-"))) return usage();
    const QString path = QFileInfo(args.first()).absoluteFilePath();

    FullEventSize size{.rooms = 8, .judges = 3, .directors = 6, .plainStudents = 36, .linkGroups = 4,
        .primaryCategories = 1, .secondariesPerGroup = 2, .scoreLines = 5};
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto number = [&](int* into) {
            bool ok = false;
            if (i + 1 < args.size()) *into = args[++i].toInt(&ok);
            return ok && *into >= 0;
        };
        if (a == QLatin1String("--full")) {
            size = FullEventSize();
        } else if (a == QLatin1String("--unjudged")) {
            size.judged = false;
        } else if (a == QLatin1String("--half-judged")) {
            size.judged = true;
            size.judgedEvery = 2;
        } else if (a == QLatin1String("--settings")) {
            size.settings = true;
        } else if (a == QLatin1String("--rooms")) {
            if (!number(&size.rooms) || size.rooms < 1) return usage();
        } else if (a == QLatin1String("--directors")) {
            if (!number(&size.directors) || size.directors < 1) return usage();
        } else if (a == QLatin1String("--students")) {
            if (!number(&size.plainStudents)) return usage();
        } else if (a == QLatin1String("--judges")) {
            if (!number(&size.judges) || size.judges < 1) return usage();
        } else {
            return usage();
        }
    }
    // The linked categories are the first rooms' categories: there must be a room left for the
    // plain students.
    if (size.primaryCategories >= size.rooms) size.primaryCategories = size.rooms - 1;
    if (size.primaryCategories <= 0) size.linkGroups = 0;

    SetDialogProvider(std::make_unique<SaveToPath>(path));
    App().startUp();
    BuildFullEvent(size);
    App().AutoSave = false;
    const SaveOutcome saved = App().SaveAll(SaveKind::Normal);
    // The program completes a name without its extension (".TVd"): the file written is the one
    // the save made the event's own, not necessarily the path asked for.
    const QString written = App().CurrentFile;
    if (saved != SaveOutcome::Saved || written.isEmpty() || !QFileInfo::exists(written)) {
        std::fprintf(stderr, "make_event: the event was not saved to %s\n", qPrintable(path));
        ResetApp();
        return 1;
    }
    std::printf("%s\n", qPrintable(written));
    // The program's windows go while the application they belong to still exists.
    ResetApp();
    return 0;
}
