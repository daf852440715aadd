#pragma once
// Windows of the program: one class per window, at most one open instance per class,
// reached through an accessor that creates the instance on first use.
//
// A Window is a QWidget. Document windows live as sub-windows of the frame's MDI area;
// dialog windows are top-level dialogs (shown modally with showModal()). Closing a window
// asks its Event_CancelClose handler; a close that is not refused destroys the instance, and
// the next accessor call creates a new one with its design contents.

#include "platform/Activation.h"  // FrontWindowKeeper, which wraps every modal showing

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

class QMdiSubWindow;

class Window : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Document, Dialog };

    Window(const QString& className, const QString& title, int width, int height,
           Kind kind = Kind::Document);
    ~Window() override;

    QString className() const { return className_; }
    QString title() const { return title_; }
    void setTitle(const QString& t);
    Kind kind() const { return kind_; }

    // Shows the window and brings it to the front, without blocking.
    void show();
    void hide();
    bool visible() const { return shown_; }
    // Shows again, as it was, a window that code hid for a while (the grade filter hides every
    // window but the results): one that was minimised comes back as its icon, neither activated
    // nor brought out of it; any other is shown as show() shows it.
    void showAsItWas();
    // Shows the window modally: returns when it is hidden or closed. Tests answer modal
    // windows through a driver registered with the dialog provider. A document window shown so
    // is a dialog over the window in front, a window of its own outside the frame's area: it
    // comes up at its own size over its opener, the windows of the area keep their sizes,
    // states and places, and when it is done the window that was in front is in front and
    // active again, as it was.
    void showModal();
    bool isModalShowing() const { return modalDepth_ > 0; }

    // A close request, as from the close box. Returns true when the window closed.
    bool close();
    bool isClosed() const { return closed_; }

    // Makes a dialog window belong to another window: it is centred over its owner when next
    // shown, stays above it, goes when the owner goes, and takes the user's input while its
    // owner is shown modally (a modal window lets its own windows be used).
    void setOwner(Window* owner);
    Window* owner() const { return owner_; }

    // Sets the design size; the position is chosen by the frame.
    void setBackgroundColor(const QColor& c);

    // Window events, named after the events they stand for.
    virtual void Event_Open() {}
    virtual void Event_Activate() {}
    virtual bool Event_CancelClose(bool appQuitting) { (void)appQuitting; return false; }
    virtual void Event_Close() {}
    virtual void Event_MouseDown(int x, int y) { (void)x; (void)y; }
    // A key pressed while the window or a control that leaves it unhandled has the focus, as
    // the codes of platform/Keys.h; return true to consume it.
    virtual bool Event_KeyDown(int key) { (void)key; return false; }
    // The window was minimized (its frame's minimize button, or minimize()).
    virtual void Event_Minimize() {}
    // The window's size changed: windows whose controls follow its edges place them here.
    virtual void Event_Resized(int width, int height) { (void)width; (void)height; }

    // Minimizes the window, as its minimize button does.
    void minimize();
    // The window stands as its icon (minimized), out of sight though shown.
    bool isMinimised() const;
    // What the frame of a document window offers besides minimizing and closing: growing the
    // window by its edges, and the maximize button. Both are offered unless turned off before
    // the window is first shown.
    void setFrameOffers(bool resizable, bool maximizable);
    // A document window without a close box is left only by its own buttons.
    void setCloseBox(bool on) { closeBox_ = on; }
    // A small window whose controls stand where its design puts them keeps its design width
    // whatever its title: widened for a long title, it would leave them bunched at its left, and
    // the frame cuts the title instead.
    void setWidenedForTitle(bool on) { widenedForTitle_ = on; }

    // The maximised state of the frame's area. While one document window is maximised, every
    // window the area activates is maximised too; whenever the area leaves that state, every
    // window comes back at the size and place it had before, or at its design size when it never
    // had one of its own, wholly inside the area.
    bool isMaximised() const;
    void showMaximised();
    // A window that is never maximised: shown while the others are maximised, it stands at its
    // own size and the area leaves the maximised state, so the others come back at theirs.
    void setNeverMaximised() { neverMaximised_ = true; }
    // Moves a document window, at its size, to where it leaves a part of the other window (a
    // rectangle in its coordinates) in sight: beside that window if the area has room, else
    // beside the part, wholly inside the area.
    void standClearOf(const Window& other, const QRect& part);
    // The size the window was designed at.
    QSize designSize() const { return design_; }

    // A window's own menu handler table: offered a command before the application's.
    std::map<QString, std::function<bool()>> menuHandlers;

    // Whether new windows of this class are shown when created.
    bool visibleAtCreation = false;

    // Windows in front-to-back order; hidden windows count as open. A document window comes to
    // the front whenever the frame's area activates it, however that came about (showing it, a
    // click on it, the area's own choice when another one goes).
    static std::vector<Window*> openWindows();
    static Window* frontWindow();
    // How many times the program has shown a window so far, and the sub-window of the document
    // window it showed last after `since` (a count read earlier), when that one is still in
    // sight in the frame: the window the program itself brought to the front meanwhile.
    static quint64 showings();
    static QMdiSubWindow* subWindowShownSince(quint64 since);
    // True while a document window is shown modally: the frame, its menu bar included, takes
    // no input meanwhile.
    static bool documentModalShowing();
    // True while the application quits: close handlers are told so.
    static bool applicationQuitting;

protected:
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    // Qt moves the keys off a control that greys while it has them, as if Tab were pressed
    // there: onto the next control (a button, which takes no typing) or onto the sub-window
    // round the window, which is no control at all. In a document window they go where the
    // window gives its keys back to instead (WindowHost::takeTheKeys): Delete Student greys as
    // its student goes, and what the organiser typed right after the answer was lost.
    bool focusNextPrevChild(bool next) override;

private:
    // The sub-window that holds a document window in the frame's area.
    friend class WindowHost;
    void bringToFront();
    // Counts a showing of this window (see showings()).
    void countShowing();
    // The frame's area made this window's sub-window the active one.
    void activatedInArea();
    // Sizes (on its first showing) and places the sub-window of a document window inside the
    // frame's visible area.
    void placeSubWindow(bool firstShowing);
    // Places a dialog window over the frame on its first showing.
    void placeDialog();
    // A document window shown modally leaves the frame's area and stands as a dialog of its own
    // until it is next shown as a document.
    void standAsDialog();
    bool standsAlone() const { return kind_ == Kind::Dialog || ownDialog_; }
    QWidget* container() const;
    // The control of the window that has or last had the keys: a list rather than the editor
    // of the cell being typed in.
    QWidget* controlWithTheKeys() const;
    // Makes the window at least as wide as its frame needs to show its title whole (the event's
    // name makes a title longer than the window was designed for): raises its least width to
    // that, never above the screen's, and widens it now if it is narrower. It never narrows.
    // Nothing for a window that keeps its design width (setWidenedForTitle).
    void fitTheTitle();
    // Hides, for good, the controls placed wholly below the design height (flags and dormant
    // buttons laid out below the window): a window grown or maximised past its design size
    // would otherwise bring them into sight, over the controls meant to be used there.
    void keepControlsOutsideTheDesignOutOfSight();

    QString className_;
    QString title_;
    Kind kind_;
    bool shown_ = false;
    bool closed_ = false;
    int modalDepth_ = 0;
    bool placed_ = false;
    bool maximizable_ = true;
    bool closeBox_ = true;
    bool widenedForTitle_ = true;
    bool showing_ = false;
    // The count of showings (see showings()) at this window's last one.
    quint64 shownAt_ = 0;
    QSize design_;
    bool designSettled_ = false;
    bool ownDialog_ = false;
    QPointer<QMdiSubWindow> sub_;
    QPointer<Window> owner_;
    // The maximised state (see isMaximised): the place and size the sub-window had while it was
    // last neither maximised nor minimised, empty until it had one.
    bool neverMaximised_ = false;
    QRect normalPlace_;
    void backFromTheMaximisedState();
    // The modal window that was up when this one was last shown modally: its opener.
    QPointer<QWidget> modalOpener_;
};

// Every window class of the program, each with a way to make a fresh instance of it (not
// opened, not shown) and read its design title: what the manual's test and anything else that
// must account for every window go by. A class joins the list through its accessor, so there is
// no second list to keep up to date.
// A class that only lends its lists to code and is never shown says so with
// `static constexpr bool kNeverShown = true;`.
struct WindowClassEntry {
    const char* typeName;
    bool shown;
    std::function<std::unique_ptr<Window>()> make;
};
const std::vector<WindowClassEntry>& WindowClasses();
bool RegisterWindowClass(WindowClassEntry entry);

template <class W>
struct WindowClassRegistration {
    static inline const bool registered = RegisterWindowClass(
        {typeid(W).name(), !requires { W::kNeverShown; }, [] { return std::unique_ptr<Window>(new W()); }});
};

// Where the one instance of W is kept.
template <class W>
QPointer<W>& windowInstanceSlot()
{
    static QPointer<W> instance;
    return instance;
}

// The one open instance of W, created (and its Open event run) when there is none.
template <class W>
W& windowInstance()
{
    (void)WindowClassRegistration<W>::registered;
    QPointer<W>& instance = windowInstanceSlot<W>();
    if (!instance || instance->isClosed()) {
        W* w = new W();
        instance = w;
        w->Event_Open();
        if (w->visibleAtCreation) w->show();
    }
    return *instance;
}

// The open instance of W, or null when there is none (nothing is created).
template <class W>
W* existingWindow()
{
    QPointer<W>& instance = windowInstanceSlot<W>();
    return instance && !instance->isClosed() ? instance.data() : nullptr;
}
