#pragma once

// The fixture of the tests against the real FTP server (python3-pyftpdlib on
// 127.0.0.1), run once in passive and once in active mode.

#include "FtpTestSupport.h"

#include "ftp/FTPDataSocket.h"
#include "support/headless/FtpServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

class RealFtpFixture : public ::testing::TestWithParam<bool>
{
protected:
    bool passive() const { return GetParam(); }

    // Starts the server; a failure to start fails the test.
    void startServer(FtpServerOptions options = {})
    {
        server = std::make_unique<FtpServer>(std::move(options));
        QString why;
        ASSERT_TRUE(server->start(&why)) << why.toStdString();
    }

    // A session for this server, in this test's mode, downloading into `local`.
    void configure(FTPSessionClass& s)
    {
        s.SetLoginInfo(QStringLiteral("127.0.0.1"), server->user(), server->password());
        s.CommandPort = server->port();
        s.SetTimeoutSeconds(30);
        s.PassiveMode = passive();
        s.SetLocalDirectoryPathName(local.path() + "/");
        if (!passive()) {
            const auto [first, last] = freePortRange(10);
            ASSERT_NE(first, 0);
            s.SetDataPortRange(first, last);
        }
    }

    // Records the last progress of each file by the data connection's file name.
    static void trackProgress(FtpRun& run, std::map<QString, int>& finalProgress)
    {
        FTPSessionClass* session = run.session.get();
        run.status->onProgress = [session, &finalProgress](int bytes) {
            if (session->DataSocket)
                finalProgress[session->DataSocket->GetFileName()] = bytes;
        };
    }

    std::unique_ptr<FtpServer> server;
    QTemporaryDir local;
};

