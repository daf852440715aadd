// The program itself, started under a file-size limit as shared and managed machines set one
// (a shell's `ulimit -f`): a save larger than the limit fails with the system's "File too
// large" and the program goes on; the system does not kill it. The program runs on Qt's VNC
// platform, whose keyboard the test plays over 127.0.0.1; its messages and file dialogs are
// answered unattended (TESSIVAR_DIALOG_LOG, TESSIVAR_DIALOG_FILES).

#include "app/App.h"
#include "datafile/EventMapping.h"
#include "formats/EventData.h"
#include "platform/core/Files.h"
#include "support/AppFixture.h"
#include "support/FullEvent.h"
#include "support/headless/ChildTest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>

namespace {

constexpr quint32 kControl = 0xffe3;  // the left Control key's keysym

// A VNC viewer that only types: the RFB handshake without security, then key events.
class VncKeyboard {
public:
    bool connectTo(quint16 port, QProcess& program, int ms = 60000)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && program.state() == QProcess::Running) {
            socket_.connectToHost(QHostAddress::LocalHost, port);
            if (socket_.waitForConnected(500) && handshake()) return true;
            socket_.abort();
            program.waitForFinished(200);
        }
        return false;
    }
    // Presses the keys of a chord together (Control first), then lets them go.
    void chord(const QList<quint32>& keys)
    {
        for (quint32 k : keys) key(k, true);
        for (auto it = keys.crbegin(); it != keys.crend(); ++it) key(*it, false);
        socket_.flush();
        socket_.waitForBytesWritten(1000);
    }

private:
    bool read(qint64 n, QByteArray* out)
    {
        QByteArray bytes;
        const QDeadlineTimer deadline(5000);
        while (bytes.size() < n && !deadline.hasExpired()) {
            if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(200)) continue;
            bytes += socket_.read(n - bytes.size());
        }
        if (out) *out = bytes;
        return bytes.size() == n;
    }
    bool handshake()
    {
        QByteArray version;
        if (!read(12, &version) || !version.startsWith("RFB 003.")) return false;
        socket_.write(version);
        QByteArray b;
        if (version.startsWith("RFB 003.003")) {
            // The server names the one security type: 1, none.
            if (!read(4, &b) || qFromBigEndian<quint32>(b.constData()) != 1) return false;
        } else {
            if (!read(1, &b) || b[0] == 0 || !read(quint8(b[0]), &b) || !b.contains('\x01')) return false;
            socket_.write(QByteArray(1, '\x01'));
            if (!read(4, &b) || qFromBigEndian<quint32>(b.constData()) != 0) return false;
        }
        socket_.write(QByteArray(1, '\x01'));  // shared
        // The server's screen: size, pixel format, then its name.
        if (!read(24, &b)) return false;
        return read(qFromBigEndian<quint32>(b.constData() + 20), nullptr);
    }
    void key(quint32 keysym, bool down)
    {
        char event[8] = {4, char(down ? 1 : 0), 0, 0};
        qToBigEndian(keysym, event + 4);
        socket_.write(event, sizeof event);
    }

    QTcpSocket socket_;
};

class FileSizeLimitTest : public AppTest {};

// Qt's VNC server listens on every address of the machine (it has no address option): the test
// runs again as a process of its own in a network namespace it makes, where nothing but its own
// loopback is reachable, and the program is typed to there.
constexpr char kInNamespace[] = "TESSIVAR_FILE_LIMIT_IN_NETNS";

TEST_F(FileSizeLimitTest, ASaveOverTheLimitFailsInWordsAndTheProgramGoesOn)
{
    if (!qEnvironmentVariableIsSet(kInNamespace)) {
        QProcess inner;
        QProcessEnvironment env = ChildTestEnvironment();
        env.insert(QLatin1String(kInNamespace), QStringLiteral("1"));
        inner.setProcessEnvironment(env);
        inner.setProcessChannelMode(QProcess::MergedChannels);
        inner.start(QStringLiteral("unshare"),
                    {QStringLiteral("--map-root-user"), QStringLiteral("--net"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("ip link set lo up || exit 77; exec \"$0\" --gtest_filter=$1"),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("FileSizeLimitTest.ASaveOverTheLimitFailsInWordsAndTheProgramGoesOn")});
        if (!inner.waitForStarted(10000)) GTEST_SKIP() << "unshare cannot be started: " << inner.errorString().toStdString();
        ASSERT_TRUE(inner.waitForFinished(240000)) << "the test in its namespace did not end";
        const QString out = QString::fromLocal8Bit(inner.readAll());
        if (inner.exitCode() == 77 || out.contains(QStringLiteral("unshare: ")))
            GTEST_SKIP() << "no network namespace of the test's own can be made here: " << out.toStdString();
        if (out.contains(QStringLiteral("[  SKIPPED ]"))) GTEST_SKIP() << out.toStdString();
        EXPECT_EQ(inner.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(inner.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqvnc.so")))
        GTEST_SKIP() << "Qt's VNC platform plugin is not installed (Debian: qt6-qpa-plugins)";
    // An event of this version, larger than the limit.
    FullEventSize size;
    size.rooms = 3;
    size.judges = 2;
    size.directors = 4;
    size.plainStudents = 40;
    size.linkGroups = 0;
    size.primaryCategories = 0;
    BuildFullEvent(size);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString event = work.filePath(QStringLiteral("Spring.tvd"));
    // Written as File > Save writes it, without recording it among this test home's files.
    const std::optional<QByteArray> saved = WriteEventData(GatherEvent());
    ASSERT_TRUE(WriteFileBytes(event, *saved));
    constexpr rlim_t kLimit = 8 * 1024;  // `ulimit -f 8`
    ASSERT_GT(saved->size(), qsizetype(kLimit));

    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    const QString log = work.filePath(QStringLiteral("said.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSIVAR_HOME"), work.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("TESSIVAR_DIALOG_LOG"), log);
    // File > Open takes the event, File > Save writes it back over itself. One answer more:
    // a repeated Ctrl+O that the program took late opens the event a second time.
    env.insert(QStringLiteral("TESSIVAR_DIALOG_FILES"), QStringList(3, event).join(QLatin1Char('\n')));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=1024x768:port=%1").arg(port));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProgram(QStringLiteral(TESSIVAR_PROGRAM));
    // As a shell's `ulimit -f 8` starts it: the limit, and the signal's default action (which
    // kills), whatever this test process does with the signal.
    program.setChildProcessModifier([] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
    });
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));
    auto said = [&] { return ReadTextFile(log).value_or(QString()); };
    auto waitFor = [&](const QString& text, int ms = 30000) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && program.state() == QProcess::Running && !said().contains(text))
            program.waitForFinished(100);
        return said().contains(text);
    };

    VncKeyboard keys;
    ASSERT_TRUE(keys.connectTo(port, program)) << "no keyboard: " << said().toStdString();
    // Ctrl+O until the open dialog has been shown (the frame may not take keys at once).
    const QDeadlineTimer opening(60000);
    while (!said().contains(QStringLiteral("file: ")) && !opening.hasExpired() &&
           program.state() == QProcess::Running) {
        keys.chord({kControl, 'o'});
        waitFor(QStringLiteral("file: "), 2000);
    }
    ASSERT_TRUE(said().contains(QStringLiteral("file: "))) << said().toStdString();
    // Ctrl+S until the save has said why it failed: a key pressed while the event is still
    // being read may find nothing to save yet.
    const QDeadlineTimer saving(60000);
    bool told = false;
    while (!told && !saving.hasExpired() && program.state() == QProcess::Running) {
        keys.chord({kControl, 's'});
        told = waitFor(QStringLiteral("File too large"), 5000);
    }
    program.waitForFinished(500);

    // Not killed: it said why, and it is still running, with the file on the disk as it was.
    EXPECT_EQ(program.state(), QProcess::Running)
        << "exit " << program.exitCode() << (program.exitStatus() == QProcess::CrashExit ? " (killed)" : "");
    EXPECT_TRUE(told) << said().toStdString();
    EXPECT_EQ(ReadFileBytes(event).value_or(QByteArray()), *saved);

    // It goes on: quitting asks first (the default answer, Cancel, keeps it running).
    keys.chord({kControl, 'q'});
    EXPECT_TRUE(waitFor(QStringLiteral("Would you like to save before quitting?"))) << said().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(5000);
}

} // namespace
