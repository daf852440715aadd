#pragma once
// The program's one frame window: the menu bar and the MDI area that holds every document
// window. Closing the frame is a quit request; the program does not quit when its last
// sub-window closes.

#include <QMainWindow>
#include <functional>

class QMdiArea;

class Frame : public QMainWindow {
    Q_OBJECT
public:
    Frame();
    ~Frame() override;
    QMdiArea* area() const { return area_; }
    // A sub-window was hidden or closed: the area's scrolling is fitted to the windows still
    // shown, so that it is never left scrolled away with nothing to scroll back to.
    void subWindowGone();

    // Called when the user closes the frame; the handler decides whether to quit.
    std::function<void()> quitRequested;

    // The frame that exists, or null.
    static Frame* instance();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QMdiArea* area_;
};
