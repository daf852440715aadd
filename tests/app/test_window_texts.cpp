// The words the organiser reads in the windows themselves: titles, captions, static texts and
// help tags of every window, and the later steps of the text file import. Misspellings that
// organisers met there stay mended.

#include "support/AppFixture.h"

#include "imports/TextFileImportWindow.h"
#include "platform/Window.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>

namespace {

class WindowTextsTest : public AppTest {};

QStringList textsOf(const Window& w)
{
    QStringList texts{w.windowTitle()};
    for (const QWidget* c : w.findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<const QLabel*>(c)) texts << label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(c)) texts << button->text();
        if (auto* box = qobject_cast<const QGroupBox*>(c)) texts << box->title();
        if (auto* line = qobject_cast<const QLineEdit*>(c)) texts << line->text() << line->placeholderText();
        if (auto* edit = qobject_cast<const QTextEdit*>(c)) texts << edit->toPlainText();
        if (auto* plain = qobject_cast<const QPlainTextEdit*>(c)) texts << plain->toPlainText();
        texts << c->toolTip();
    }
    return texts;
}

TEST_F(WindowTextsTest, NoWindowTextIsMisspelt)
{
    QStringList texts;
    for (const WindowClassEntry& entry : WindowClasses()) {
        std::unique_ptr<Window> w = entry.make();
        texts << textsOf(*w);
    }
    texts << TextFileImportWindow::kInstructionTexts;

    // The sentences that held the misspellings are among the texts read, so that the check
    // below looks at them.
    for (const char* sentence : {"scanner is powered up with the USB cable plugged in",
                                 "Your times will now appear on all printouts and",
                                 "of the student: first/last name, grade",
                                 "create a text file that Tessivar can configure to",
                                 "place the number of",
                                 "to those in list box #4",
                                 "Would you like to append this data to the file",
                                 "Junior and Senior Choir auditions"}) {
        bool found = false;
        for (const QString& t : texts) found = found || t.contains(QLatin1String(sentence));
        EXPECT_TRUE(found) << sentence;
    }
    for (const char* wrong : {"Chatworth", "lables", "infomation", "request this", "it's needs", "your have",
                              "it's matching", "megenta", "Overwright", "If you having"}) {
        for (const QString& t : texts)
            EXPECT_FALSE(t.contains(QLatin1String(wrong), Qt::CaseInsensitive)) << wrong << " in: " << t.toStdString();
    }
}

} // namespace
