#pragma once
// The started program against a real FTP server on 127.0.0.1 that plays the remote
// registration server (account "olwentap") or the update server (account "hestorvangle"),
// with Servers.ini in the preferences folder pointing at it.

#include "support/AppFixture.h"
#include "support/headless/EventWait.h"
#include "support/headless/FtpServer.h"

#include "app/App.h"
#include "platform/Launcher.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "remote/RemoteServers.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QSettings>
#include <QTimer>
#include <QTemporaryDir>

#include <memory>
#include <optional>

inline const QString kRegPassword = QStringLiteral("Reg!test-Pass#2025");
inline const QString kUpdPassword = QStringLiteral("Upd!test-Pass#2025");
inline const QString kEventName = QStringLiteral("Spring Festival 2025");

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(TESSIVAR_TEST_DATA "/imports/remote-folder/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class RemoteTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        QFile::remove(ServersFile());
    }
    void TearDown() override
    {
        if (App().hasQuit()) ClearTheQuit();
        server.reset();
        SetTestClock(std::nullopt);
        SetLauncher(nullptr);
        QFile::remove(ServersFile());
        AppTest::TearDown();
    }

    // Starts the server for an account; a failure to start fails the test.
    void startServer(const QString& user, const QString& password, FtpServerOptions options = {})
    {
        options.user = user;
        options.password = password;
        server = std::make_unique<FtpServer>(std::move(options));
        QString why;
        ASSERT_TRUE(server->start(&why)) << why.toStdString();
    }
    void startRegistrationServer(FtpServerOptions options = {})
    {
        options.retr226 = true;
        startServer(QStringLiteral("olwentap"), kRegPassword, std::move(options));
        pointAt(QStringLiteral("registration"), server->port(), kRegPassword);
    }
    void startUpdateServer(FtpServerOptions options = {})
    {
        startServer(QStringLiteral("hestorvangle"), kUpdPassword, std::move(options));
        pointAt(QStringLiteral("update"), server->port(), kUpdPassword);
    }
    // Servers.ini: the section's host, port and password (the user is left to its default).
    static void pointAt(const QString& section, int port, const QString& password,
                        const QString& host = QStringLiteral("127.0.0.1"))
    {
        QSettings settings(ServersFile(), QSettings::IniFormat);
        settings.beginGroup(section);
        settings.setValue(QStringLiteral("host"), host);
        settings.setValue(QStringLiteral("port"), port);
        settings.setValue(QStringLiteral("password"), password);
        settings.endGroup();
        settings.sync();
    }

    // The event as the organiser sets it up: a name and the companion settings' server
    // directory.
    static void nameEvent(const QString& serverDirectory, const QString& name = kEventName)
    {
        ::Setup().Groups.setCell(GroupsRow::EventName, GroupsCol::Name, name);
        CompanionFile().ServeDir.setText(serverDirectory);
    }

    // The event's server data area with two schools' files, one file of another event and a
    // subfolder.
    void fillDataArea(const QString& serverDirectory)
    {
        const QString area = server->path(QStringLiteral("DataArea/") + serverDirectory);
        ASSERT_TRUE(writeBytes(area + QStringLiteral("/A-adams.txt"), fixture(QStringLiteral("A-adams.txt"))));
        ASSERT_TRUE(writeBytes(area + QStringLiteral("/b-lincoln.txt"), fixture(QStringLiteral("b-lincoln.txt"))));
        ASSERT_TRUE(
            writeBytes(area + QStringLiteral("/d-other-event.txt"), fixture(QStringLiteral("d-other-event.txt"))));
        ASSERT_TRUE(writeBytes(area + QStringLiteral("/extra/note.txt"), "a note"));
    }

    std::unique_ptr<FtpServer> server;
};

// A launcher that allows fetched files and records what it is asked; opening the archive
// unpacks the helper beside it, as the system would.
class RecordingLauncher : public Launcher {
public:
    QStringList calls;
    bool allow = true;
    bool mayRunFetchedFiles() override
    {
        calls << QStringLiteral("may");
        return allow;
    }
    bool openArchive(const QString& path) override
    {
        calls << QStringLiteral("open ") + QFileInfo(path).fileName();
        writeBytes(QFileInfo(path).absolutePath() + QStringLiteral("/Merravine.app/Contents/helper"), "helper");
        return allow;
    }
    bool launchApplication(const QString& path) override
    {
        calls << QStringLiteral("launch ") + QFileInfo(path).fileName();
        return allow;
    }
};
