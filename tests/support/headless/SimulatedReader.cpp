/*
 * Plays the reader on the master end of a pseudo-terminal pair, while the station opens the slave
 * end by its path. A notifier hands arriving bytes to commands_, whose accept state decides
 * whether feed sends a card, so the event loop has to run for that state to change.
 */
#include "support/headless/SimulatedReader.h"

#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

SimulatedReader::SimulatedReader(SimModel model) : model_(model), commands_(model)
{
    char name[256] = {};
    // Raw from the start, so bytes pass without echo or line-end changes even before the station
    // applies its own settings.
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    path_ = QString::fromLocal8Bit(name);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SimulatedReader::readCommands);
}

SimulatedReader::~SimulatedReader() { hangUp(); }

void SimulatedReader::readCommands()
{
    char buf[256];
    // Reads until the non-blocking master has nothing left.
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            commands_.take(QByteArray(buf, static_cast<qsizetype>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
}

bool SimulatedReader::waitForReceived(int n, int ms)
{
    return WaitUntil([&] { return received().size() >= n; }, ms);
}

bool SimulatedReader::feed(const QByteArray& image, FrameStyle style, const QList<int>& cuts)
{
    if (!accepting()) return false;
    return send(FrameCard(image, model_, style), cuts);
}

bool SimulatedReader::send(const QByteArray& bytes, const QList<int>& cuts)
{
    if (master_ < 0) return false;
    QList<int> ends = cuts;
    // The full size serves as the last cut: 10 bytes cut at 4 go out as 0 to 4 and 4 to 10. Cuts
    // that are out of order, repeated or past the end are skipped.
    ends.append(static_cast<int>(bytes.size()));
    int from = 0;
    for (int end : ends) {
        if (end <= from || end > bytes.size()) continue;
        const char* p = bytes.constData() + from;
        qsizetype left = end - from;
        while (left > 0) {
            const ssize_t n = ::write(master_, p, static_cast<size_t>(left));
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                QThread::usleep(500);
                continue;
            }
            if (n <= 0) return false;
            p += n;
            left -= n;
        }
        sent_ += end - from;
        from = end;
        // sent_ runs on over all sends, so StationHasRead must give a running total too.
        if (StationHasRead && !WaitUntil([this] { return StationHasRead() >= sent_; })) return false;
    }
    return true;
}

bool SimulatedReader::lineSettings(termios* settings) const
{
    return slave_ >= 0 && ::tcgetattr(slave_, settings) == 0;
}

void SimulatedReader::hangUp()
{
    // The notifier goes before the descriptor it watches is closed. The -1 values make a second
    // call, as from the destructor, do nothing.
    notifier_.reset();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}
