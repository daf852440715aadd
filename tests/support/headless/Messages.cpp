/*
 * Routes Qt's messages through a handler that fails the running test on an unexpected warning or
 * critical message. Live ExpectMessage objects stand in a shared list under a mutex, since
 * messages may come from several threads. A message one of them takes stops there; everything
 * else, failures included, goes on to the handler that was installed before.
 */
#include "support/headless/Messages.h"

#include <QMutex>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

struct MessageGuard {
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static std::vector<ExpectMessage*>& expected()
    {
        static std::vector<ExpectMessage*> list;
        return list;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }

    // Qt's notices about the platform under the tests, not about the program.
    static bool platformNotice(const QMessageLogContext& context, const QString& text)
    {
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        if (category.startsWith(QLatin1String("qt.qpa."))) return true;
        static const QStringList notices = {
            QStringLiteral("This plugin does not support"),  // offscreen: raise(), propagateSizeHints()
            QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"),
            QStringLiteral("QStandardPaths: runtime directory"),
        };
        return std::any_of(notices.begin(), notices.end(),
                           [&](const QString& n) { return text.startsWith(n); });
    }

    // True when an expectation took the message.
    static bool takenByExpectation(const QString& text)
    {
        QMutexLocker lock(&mutex());
        // The newest expectation is asked first and a message counts for one only. With "cell"
        // declared outside and "cell 5" inside, "cell 5 out of range" raises the inner count and
        // leaves the outer at 0.
        for (auto it = expected().rbegin(); it != expected().rend(); ++it) {
            if (text.contains((*it)->contains_)) {
                ++(*it)->seen_;
                return true;
            }
        }
        return false;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Debug and info messages pass straight on, and so do fatal ones, which end the program
        // anyway.
        const bool problem = type == QtWarningMsg || type == QtCriticalMsg;
        if (problem && !platformNotice(context, text)) {
            if (takenByExpectation(text)) return;
            ADD_FAILURE() << "Unexpected " << (type == QtWarningMsg ? "warning" : "critical message")
                          << ": " << text.toStdString();
        }
        if (previous()) previous()(type, context, text);
    }
};

void InstallMessageGuard()
{
    MessageGuard::previous() = qInstallMessageHandler(&MessageGuard::handle);
}

ExpectMessage::ExpectMessage(const QString& contains) : contains_(contains)
{
    QMutexLocker lock(&MessageGuard::mutex());
    MessageGuard::expected().push_back(this);
}

ExpectMessage::~ExpectMessage()
{
    {
        QMutexLocker lock(&MessageGuard::mutex());
        auto& list = MessageGuard::expected();
        // Once off the list, this object can't be reached by the handler, so seen_ is final when
        // it is read below without the lock.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (seen_ == 0) ADD_FAILURE() << "Expected a message containing \"" << contains_.toStdString() << "\"";
}
