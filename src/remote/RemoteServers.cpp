/*
 * Builds each server account from its own section of one INI file, opened afresh at each call,
 * with a fallback for every missing value.
 */
#include "remote/RemoteServers.h"

#include "platform/core/Files.h"

#include <QSettings>

namespace {

ServerAccount readAccount(const QString& section, const QString& defaultUser)
{
    QSettings settings(ServersFile(), QSettings::IniFormat);
    settings.beginGroup(section);
    ServerAccount account;
    account.host = settings.value(QStringLiteral("host")).toString().trimmed();
    bool ok = false;
    const int port = settings.value(QStringLiteral("port"), 21).toInt(&ok);
    // A port that is no number or lies outside 1 to 65535 becomes 21: "abc" and "70000" both give
    // 21, "2121" stays.
    account.port = ok && port > 0 && port <= 65535 ? port : 21;
    account.user = settings.value(QStringLiteral("user"), defaultUser).toString();
    account.password = settings.value(QStringLiteral("password")).toString();
    return account;
}

} // namespace

QString ServersFile()
{
    return PreferencesFolder() + QStringLiteral("/Servers.ini");
}

ServerAccount RegistrationServer()
{
    return readAccount(QStringLiteral("registration"), QStringLiteral("olwentap"));
}

ServerAccount UpdateServer()
{
    return readAccount(QStringLiteral("update"), QStringLiteral("hestorvangle"));
}
