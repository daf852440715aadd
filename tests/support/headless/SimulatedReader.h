#pragma once
// A card reader on the far end of a pseudo-terminal pair. The station under test opens
// portPath() as its serial port; the reader logs the command bytes it receives, follows
// accept mode, and sends cards, pieces of cards and noise.

#include "support/headless/CardImages.h"
#include "support/headless/EventWait.h"

#include <QObject>
#include <QSocketNotifier>

#include <termios.h>

#include <functional>
#include <memory>

class SimulatedReader : public QObject {
    Q_OBJECT
public:
    explicit SimulatedReader(SimModel model);
    ~SimulatedReader() override;

    // The pseudo-terminal the station opens; empty when no pair could be had.
    QString portPath() const { return path_; }
    SimModel model() const { return model_; }

    // Every byte the station sent, in order.
    QByteArray received() const { return commands_.received(); }
    bool accepting() const { return commands_.accepting(); }
    // Waits (in the event loop) until the station has sent at least n bytes in all.
    bool waitForReceived(int n, int ms = 2000);

    // Tells the reader how many bytes the station has read so far; with it, every piece of
    // a send is waited for until the station has read it, so pieces arrive as separate reads.
    std::function<qint64()> StationHasRead;

    // Feeds a card: sent framed, cut at the given offsets, when the reader is in accept
    // mode; a reader out of accept mode takes no card and sends nothing (false).
    bool feed(const QByteArray& image, FrameStyle style = {}, const QList<int>& cuts = {});
    // Sends bytes whatever the mode (noise, hand-made frames, two cards at once), cut at the
    // given offsets. False when they could not be written or the station did not read them.
    bool send(const QByteArray& bytes, const QList<int>& cuts = {});

    // The line settings of the pair as the station left them.
    bool lineSettings(termios* settings) const;

    // A reader that stops reading (a stuck device): what the station writes piles up.
    void setReading(bool on)
    {
        if (notifier_) notifier_->setEnabled(on);
    }

    // The reader's end goes away, as when its cable is pulled.
    void hangUp();

private:
    void readCommands();

    SimModel model_;
    ReaderCommands commands_;
    QString path_;
    int master_ = -1;
    int slave_ = -1;  // held open so that the pair outlives the station's opens and closes
    qint64 sent_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};
