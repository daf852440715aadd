#pragma once
// Tells when the program's first modal showing comes up (a message box, a file or printer
// dialog, a window shown modally) and when the last one goes. Whatever must not act behind a
// box listens here rather than at every box: the judging station's card reader takes no card
// while one is up.
//
// A box often brings another that follows from it (the print dialog's Print, the job it gave
// refused or waiting in a paused printer; the print system's answers on several jobs, said one
// after another): work that may still bring such a box holds a Sequel meanwhile, and the boxes
// are over only once the last showing has gone and no Sequel is left. A Sequel during whose life
// no showing came up changes nothing.

#include <QObject>

class ModalShowings : public QObject {
    Q_OBJECT
public:
    static ModalShowings& instance();
    // Whether a modal showing is up now, or one has gone and a box that follows from it may
    // still come.
    static bool any();

    // One modal showing begins, and ends (FrontWindowKeeper, which wraps every one, calls them).
    static void begin();
    static void end();

    // Held (on the event loop's thread) by work that may bring a box following from one up now
    // or about to come: while it lives, the boxes are not over.
    class Sequel {
    public:
        Sequel();
        ~Sequel();
        Sequel(const Sequel&) = delete;
        Sequel& operator=(const Sequel&) = delete;
    };

signals:
    // The first showing has come up (true), or the last has gone with nothing left to follow
    // from it (false).
    void upChanged(bool up);

private:
    // Says the boxes over when nothing is up and nothing can follow.
    void settle();

    int showings_ = 0;
    int sequels_ = 0;
    bool up_ = false;
};
