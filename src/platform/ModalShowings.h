#pragma once
// Tells when the program's first modal showing comes up (a message box, a file or printer
// dialog, a window shown modally) and when the last one goes. Whatever must not act behind a
// box listens here rather than at every box: the judging station's card reader takes no card
// while one is up.

#include <QObject>

class ModalShowings : public QObject {
    Q_OBJECT
public:
    static ModalShowings& instance();
    // Whether a modal showing is up now.
    static bool any();

    // One modal showing begins, and ends (FrontWindowKeeper, which wraps every one, calls them).
    static void begin();
    static void end();

signals:
    // The first showing has come up (true), or the last has gone (false).
    void upChanged(bool up);

private:
    int up_ = 0;
};
