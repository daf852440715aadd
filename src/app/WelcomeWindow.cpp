/*
 * Implements two windows that show the program's version and credit text: a welcome window that
 * closes itself, and an About window with buttons for the web site and e-mail. The welcome
 * window's constructor only wires its controls; opening the window starts the countdown, and from
 * then on the timer or a click closes it, unless Stay Open switches the timer off first. The About
 * window has no timer and handles no window events of its own.
 */
#include "app/WelcomeWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"

namespace {
// Shared by both windows, so an edit shows in each; the About window adds a paragraph of its own
// after it.
const char* kCredit =
    "Created by...\n\nThe Tessivar Project\n100 Example Street\nSpringfield, ST 00000\n\n"
    "555-0100";
}

// Static, so the constructor can call it while the window's members are still being built. The ten
// seconds and the menu paths are plain words: they have to be kept in step with Timer1's period
// and the captions in MenuBar1.cpp.
QString WelcomeWindow::welcomeText()
{
    return QStringLiteral(
        "WELCOME TO TESSIVAR!\n\n"
        "This window will disappear in about 10 seconds if you don't check Stay Open. Click "
        "anywhere to close it. Go to View/Welcome to open it.\n\n"
        "The menus above will take you where you need to go.\n\n"
        "If you're here for the first time, you'll need to\nsetup your audition. Go to "
        "View/Setup.\n\n"
        "If you have already saved an audition file, Go to File/Open or File/Open Recent.\n\n"
        "You can view all the data screens by going to View.\n\n"
        "Need help? Go to Help/Manual.\n\n"
        "Need to reach the Tessivar Project about the software, Chatsworth scanners or score "
        "cards?\nGo to Help/About.\n\n"
        "Hope you enjoy Tessivar!");
}

WelcomeWindow::WelcomeWindow()
    : Window(QStringLiteral("Welcome"), QStringLiteral("Welcome!"), 652, 395),
      GroupBox1(this, QStringLiteral("GroupBox1"), 18, 42, 229, 249, QStringLiteral("Version")),
      StaticText1(this, QStringLiteral("StaticText1"), 39, 65, 187, 30),
      StaticText2(this, QStringLiteral("StaticText2"), 39, 110, 187, 152,
                  QString::fromLatin1(kCredit), true),
      WelcomeText(this, QStringLiteral("WelcomeText"), 260, 14, 372, 361, welcomeText(), true),
      Timer1(this, QStringLiteral("Timer1"), 10000),
      Stay(this, QStringLiteral("Stay"), 20, 355, 95, 20, QStringLiteral("Stay Open"))
{
    visibleAtCreation = true;
    setBackgroundColor(QColor(218, 255, 190));
    StaticText1.setAlignment(Qt::AlignCenter);
    StaticText2.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    WelcomeText.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticText1.setText(App().versionLine());
    // The callback captures the window by pointer, and the timer that holds it is a member of that
    // same window.
    Timer1.Action = [this] { close(); };
    // Switches the timer off without reading the box's value, so unticking Stay Open does not
    // start the countdown again.
    Stay.Action = [this] { Timer1.setMode(Timer::Mode::Off); };
}

void WelcomeWindow::Event_Open()
{
    // The countdown starts here and not in the constructor, so the 10000 milliseconds run from the
    // opening of the window, not from its creation.
    Timer1.setMode(Timer::Mode::Single);
}

// The position is ignored: where the click fell makes no difference.
void WelcomeWindow::Event_MouseDown(int, int)
{
    close();
}

WelcomeWindow& Welcome() { return windowInstance<WelcomeWindow>(); }

AboutWindowClass::AboutWindowClass()
    : Window(QStringLiteral("AboutWindow"), QStringLiteral("About Tessivar"), 300, 311),
      StaticText1(this, QStringLiteral("StaticText1"), 17, 6, 263, 30),
      StaticText2(this, QStringLiteral("StaticText2"), 20, 41, 260, 176,
                  QString::fromLatin1(kCredit) +
                      QStringLiteral("\n\nContact the Tessivar Project for Tessivar score cards, "
                                     "Chatsworth scanners and help with Tessivar."),
                  true),
      PushButton1(this, QStringLiteral("PushButton1"), 17, 239, 263, 20,
                  QStringLiteral("Go to ") + QString::fromLatin1(TessivarApp::kWebSite)),
      PushButton2(this, QStringLiteral("PushButton2"), 17, 271, 263, 20,
                  QStringLiteral("Email ") + QString::fromLatin1(TessivarApp::kMailAddress))
{
    visibleAtCreation = true;
    StaticText1.setAlignment(Qt::AlignCenter);
    StaticText2.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The word Version is added here because this window has no caption for it; in the welcome
    // window the group box around the text supplies it.
    StaticText1.setText(QStringLiteral("Version ") + App().versionLine());
    PushButton1.Action = [] { TessivarApp::OpenWebSite(); };
    PushButton2.Action = [] {
        // The button's caption, the link and the failure message all take the address from this
        // one constant, so they cannot disagree.
        const QString mail = QString::fromLatin1(TessivarApp::kMailAddress);
        OpenUrlOrSay(QStringLiteral("mailto:") + mail + QStringLiteral("?subject=From the Tessivar Software"),
                     QStringLiteral("Your computer could not open a new e-mail message to ") + mail +
                         QStringLiteral(". You can write to that address from your e-mail program."));
    };
}

AboutWindowClass& AboutWindow() { return windowInstance<AboutWindowClass>(); }
