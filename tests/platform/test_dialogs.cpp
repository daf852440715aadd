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
        {"save", [] { return Dialogs().saveFile(QStringLiteral("Save As"), QStringLiteral("Event.tvd"), QString(), QStringLiteral("tvd"), QString()); }},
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

// Drives Qt's own save dialog and the boxes after it as the organiser does: each showing of the
// dialog gets the next name typed into its name field and Return (Escape once none is left);
// each box the next answer ("Return" or a button's caption). Records the boxes' texts and the
// file each showing of the dialog started at.
struct SaveDriver {
    QStringList typed;
    QStringList answers;
    QStringList asked;
    QStringList dialogStarts;

    QString run(const QString& defaultName, const QString& extension, bool completeEveryName = true)
    {
        QPointer<QWidget> lastSeen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* up = QApplication::activeModalWidget();
            if (!up || up == lastSeen || !up->isVisible()) return;
            lastSeen = up;
            // Answered once this check has returned: an answer may bring up the next box at once.
            if (auto* d = qobject_cast<QFileDialog*>(up)) {
                dialogStarts << d->selectedFiles().value(0);
                const QString name = typed.isEmpty() ? QString() : typed.takeFirst();
                QTimer::singleShot(0, d, [d, name] {
                    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(edit, nullptr);
                    if (name.isEmpty()) {
                        QTest::keyClick(edit, Qt::Key_Escape);
                        return;
                    }
                    edit->setText(name);
                    QTest::keyClick(edit, Qt::Key_Return);
                });
            } else if (auto* box = qobject_cast<QMessageBox*>(up)) {
                asked << box->text();
                const QString answer = answers.isEmpty() ? QStringLiteral("Return") : answers.takeFirst();
                QTimer::singleShot(0, box, [box, answer] {
                    if (answer == QLatin1String("Return")) {
                        QTest::keyClick(box, Qt::Key_Return);
                        return;
                    }
                    for (QAbstractButton* b : box->buttons())
                        if (QString(b->text()).remove(QLatin1Char('&')) == answer) b->click();
                });
            }
        });
        watch.start(10);
        const QString chosen = AskSaveFile(QStringLiteral("Save"), defaultName, QString(), extension, completeEveryName);
        watch.stop();
        return chosen;
    }
};

void writeFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("another event\n");
}

QString replaceQuestion(const QString& path)
{
    return QStringLiteral("The file \"%1\" already exists. Do you want to replace it?").arg(QDir::toNativeSeparators(path));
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
    writeFile(existing);
    SaveDriver driver;
    // The organiser types the file's whole path into the name field and presses Return.
    driver.typed = {existing, existing};
    driver.answers = {QStringLiteral("Return"), QStringLiteral("Yes")};
    const QString chosen = driver.run(dir.filePath(QStringLiteral("new.TVd")), QStringLiteral(".TVd"));
    EXPECT_EQ(chosen, existing) << chosen.toStdString();
    EXPECT_EQ(driver.asked, QStringList({replaceQuestion(existing), replaceQuestion(existing)}))
        << driver.asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(driver.dialogStarts, QStringList({dir.filePath(QStringLiteral("new.TVd")), existing}))
        << driver.dialogStarts.join(QLatin1Char('|')).toStdString();
}

// A name the program completes: "x.csv" typed where x.csv and x.csv.TVd both lie is saved as
// x.csv.TVd. One question, about that file (x.csv is not written), and its No goes back to the
// dialog, at the file it named, rather than ending the save.
TEST(ProgramDialogsTest, OneQuestionNamesTheFileTheCompletedNameWrites)
{
    SetDialogProvider(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("x.csv")));
    const QString written = dir.filePath(QStringLiteral("x.csv.TVd"));
    writeFile(written);
    SaveDriver driver;
    driver.typed = {QStringLiteral("x.csv"), QStringLiteral("x.csv")};
    driver.answers = {QStringLiteral("No"), QStringLiteral("Yes")};
    EXPECT_EQ(driver.run(dir.filePath(QStringLiteral("AuditionEvent.TVd")), QStringLiteral(".TVd")), written);
    EXPECT_EQ(driver.asked, QStringList({replaceQuestion(written), replaceQuestion(written)}))
        << driver.asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(driver.dialogStarts.value(1), written);

    // No, then Escape in the dialog: nothing chosen.
    SaveDriver cancelled;
    cancelled.typed = {QStringLiteral("x.csv")};
    cancelled.answers = {QStringLiteral("No")};
    EXPECT_EQ(cancelled.run(dir.filePath(QStringLiteral("AuditionEvent.TVd")), QStringLiteral(".TVd")), QString());
    EXPECT_EQ(cancelled.asked, QStringList({replaceQuestion(written)}));
    EXPECT_EQ(cancelled.dialogStarts.size(), 2);
}

// Qt's dialog reads double quotes as marks around several names and kept the quoted word alone
// ("final.txt"). The name typed is one name: the file is written under it, in the dialog's folder,
// with the default suffix added as for any name without one.
TEST(ProgramDialogsTest, ANameTypedWithDoubleQuotesIsSavedAsTyped)
{
    SetDialogProvider(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString typed = QStringLiteral("R\u00e9sultats \"final\" \u00e9t\u00e9");
    const struct {
        const char* what;
        QString typed;
        QString written;
        bool completeEveryName;
    } cases[] = {
        {"completed with .txt", typed, dir.filePath(typed + QStringLiteral(".txt")), true},
        {"the dialog's suffix only", typed, dir.filePath(typed + QStringLiteral(".txt")), false},
        {"with a suffix of its own", QStringLiteral("\"a\" b.csv"), dir.filePath(QStringLiteral("\"a\" b.csv")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveDriver driver;
        driver.typed = {c.typed};
        EXPECT_EQ(driver.run(dir.filePath(QStringLiteral("rList Text File.txt")), QStringLiteral(".txt"),
                             c.completeEveryName),
                  c.written);
        EXPECT_TRUE(driver.asked.isEmpty()) << driver.asked.join(QLatin1Char('|')).toStdString();
    }
    // A file of that name is there: the one question names it.
    writeFile(dir.filePath(typed + QStringLiteral(".txt")));
    SaveDriver driver;
    driver.typed = {typed};
    driver.answers = {QStringLiteral("Yes")};
    EXPECT_EQ(driver.run(dir.filePath(QStringLiteral("rList Text File.txt")), QStringLiteral(".txt")),
              dir.filePath(typed + QStringLiteral(".txt")));
    EXPECT_EQ(driver.asked, QStringList({replaceQuestion(dir.filePath(typed + QStringLiteral(".txt")))}));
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
