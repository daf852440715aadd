// The simulated card reader as a process of its own, for the test that plays it across a
// socat pair: card_reader_sim DEVICE ACP-100|ACP-200
//
// It opens DEVICE raw, logs every byte the station sends and follows accept mode. Its
// operator speaks on standard input, one line each:
//   card JUDGE:ID:V1,V2,...[@CUT]   feed a card once the reader is in accept mode (waits up
//                                   to 10 s for it); sent in two pieces when CUT is given
//   quit                            wait up to 10 s for accept mode to end, then print the
//                                   bytes received as hex on standard output and exit
// The exit status is 0 when everything went as asked, 1 otherwise.

#include "support/headless/CardImages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

int device = -1;
ReaderCommands* commands = nullptr;

// Reads what the station sent, for up to ms milliseconds or until done() holds.
template <typename Done>
bool serveUntil(Done done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{device, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = ::read(device, buf, sizeof buf);
            if (n > 0) commands->take(QByteArray(buf, static_cast<int>(n)));
        }
    }
    return true;
}

bool writeAll(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(device, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool feedCard(SimModel model, const QString& spec)
{
    // JUDGE:ID:V1,V2,...[@CUT]
    const QStringList cut = spec.split(u'@');
    const QStringList parts = cut[0].split(u':');
    if (parts.size() != 3) return false;
    QList<int> values;
    for (const QString& v : parts[2].split(u',', Qt::SkipEmptyParts)) values.append(v.toInt());
    const QByteArray frame = FrameCard(CardImage(CardMarks::clean(parts[0].toInt(), parts[1], values)), model);
    if (!serveUntil([] { return commands->accepting(); }, 10000)) return false;
    const int at = cut.size() > 1 ? cut[1].toInt() : 0;
    if (at <= 0 || at >= frame.size()) return writeAll(frame);
    if (!writeAll(frame.left(at))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return writeAll(frame.mid(at));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const SimModel model = QByteArray(argv[2]) == "ACP-100" ? SimModel::Acp100 : SimModel::Acp200;
    device = ::open(argv[1], O_RDWR | O_NOCTTY);
    if (device < 0) return 2;
    termios raw{};
    ::tcgetattr(device, &raw);
    cfmakeraw(&raw);
    ::tcsetattr(device, TCSANOW, &raw);
    ReaderCommands log(model);
    commands = &log;

    bool ok = true;
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (text.startsWith(QLatin1String("card "))) {
            ok = feedCard(model, text.mid(5)) && ok;
        } else if (text == QLatin1String("quit")) {
            ok = serveUntil([] { return !commands->accepting(); }, 10000) && ok;
            break;
        }
    }
    std::printf("%s\n", log.received().toHex().constData());
    std::fflush(stdout);
    ::close(device);
    return ok ? 0 : 1;
}
