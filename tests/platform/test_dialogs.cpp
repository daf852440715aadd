// The program's own file and printer dialogs (Qt's), as the organiser meets them: each belongs
// to the window it comes from, and that window may go while the dialog is up (an event cleared,
// a dialog window closed by code). The dialog then goes with it, and the caller is told that
// nothing was chosen.

#include "platform/Dialogs.h"
#include "platform/Printers.h"
#include "platform/Window.h"
#include "support/headless/EventWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>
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
    EXPECT_TRUE(WaitUntil([&] { return owner.isNull(); }, 60000));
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

// Saving over a file that is there: the question names the whole path (a file of that name may
// lie in any folder), No is its default, and Return (No) goes back to the dialog at that file;
// Yes there takes it.
TEST(ProgramDialogsTest, TheReplaceQuestionNamesTheWholePathAndReturnKeepsTheFile)
{
    SetDialogProvider(nullptr);  // the program's own, Qt's dialogs
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("ev.TVd"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("another event\n");
    }
    QStringList asked;
    QStringList dialogStarts;
    QPointer<QWidget> lastSeen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* up = QApplication::activeModalWidget();
        if (!up || up == lastSeen || !up->isVisible()) return;
        lastSeen = up;
        // Answered once this check has returned: an answer may bring up the next box at once.
        if (auto* d = qobject_cast<QFileDialog*>(up)) {
            dialogStarts << d->selectedFiles().value(0);
            // The organiser types the file's whole path into the name field and presses Return.
            QTimer::singleShot(0, d, [d, &existing] {
                auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(existing);
                QTest::keyClick(name, Qt::Key_Return);
            });
        } else if (auto* box = qobject_cast<QMessageBox*>(up)) {
            asked << box->text();
            const bool first = asked.size() == 1;
            QTimer::singleShot(0, box, [box, first] {
                if (first) {
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QLatin1String("Yes")) b->click();
            });
        }
    });
    watch.start(10);
    const QString chosen = Dialogs().saveFile(QStringLiteral("Save"), dir.filePath(QStringLiteral("new.TVd")), QString(),
                                              QStringLiteral("TVd"));
    watch.stop();
    EXPECT_EQ(chosen, existing) << chosen.toStdString();
    const QString question = QStringLiteral("The file \"%1\" already exists. Do you want to replace it?")
                                 .arg(QDir::toNativeSeparators(existing));
    EXPECT_EQ(asked, QStringList({question, question})) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogStarts, QStringList({dir.filePath(QStringLiteral("new.TVd")), existing}))
        << dialogStarts.join(QLatin1Char('|')).toStdString();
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
