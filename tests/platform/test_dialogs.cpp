// The program's own file and printer dialogs (Qt's), as the organiser meets them: each belongs
// to the window it comes from, and that window may go while the dialog is up (an event cleared,
// a dialog window closed by code). The dialog then goes with it, and the caller is told that
// nothing was chosen.

#include "platform/Dialogs.h"
#include "platform/Printers.h"
#include "platform/Window.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class OwnerWindow : public Window {
public:
    OwnerWindow() : Window(QStringLiteral("Owner"), QStringLiteral("Owner"), 300, 200, Kind::Dialog) {}
};

// Shows a modal window of its own that the dialogs will belong to, and closes it as soon as a
// dialog of type D is up over it.
template <class D>
void closeOwnerUnder(const std::function<void()>& ask)
{
    QPointer<OwnerWindow> owner = new OwnerWindow;
    owner->setWindowModality(Qt::ApplicationModal);
    owner->QWidget::show();
    ASSERT_EQ(QApplication::activeModalWidget(), owner.data());
    bool sawDialog = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!qobject_cast<D*>(QApplication::activeModalWidget())) return;
        sawDialog = true;
        watch.stop();
        if (owner) owner->close();
    });
    watch.start(10);
    ask();
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(WaitUntil([&] { return owner.isNull(); }, 5000));
}

TEST(ProgramDialogsTest, AFileDialogWhoseWindowGoesAnswersNothing)
{
    SetDialogProvider(nullptr);  // the program's own, Qt's dialogs
    const struct {
        const char* what;
        std::function<QString()> ask;
    } cases[] = {
        {"save", [] { return Dialogs().saveFile(QStringLiteral("Save As"), QStringLiteral("Event.tvd"), QString(), QStringLiteral("tvd")); }},
        {"open", [] { return Dialogs().openFile(QStringLiteral("Open"), QString()); }},
        {"open in", [] { return Dialogs().openFileIn(QDir::tempPath(), QStringLiteral("Open"), QString()); }},
        {"folder", [] { return Dialogs().selectFolder(QStringLiteral("Choose a folder")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString chosen = QStringLiteral("unanswered");
        closeOwnerUnder<QFileDialog>([&] { chosen = c.ask(); });
        EXPECT_EQ(chosen, QString());
    }
}

TEST(ProgramDialogsTest, APrinterDialogWhoseWindowGoesPrintsNothing)
{
    SetPrinterProvider(nullptr);  // the system's printers through Qt's dialog
    bool printed = true;
    closeOwnerUnder<QPrintDialog>([&] { printed = Printers().printerDialog() != nullptr; });
    EXPECT_FALSE(printed);
    EXPECT_EQ(Printers().errorText(), QString());
}

}  // namespace
