#pragma once
// Where the remote registration server and the update server are, and the accounts on them.
// They are read from "Servers.ini" in the preferences folder each time a session is made, so
// a corrected file takes effect at the next operation without a restart:
//
//   [registration]            [update]
//   host=ftp.example.org      host=...
//   port=21                   port=21
//   user=olwentap             user=hestorvangle
//   password=...              password=...
//
// Hosts and passwords default to empty: a server without a host fails as an unreachable
// one does. FTP sends the password as plain text.

#include <QString>

struct ServerAccount {
    QString host;
    int port = 21;
    QString user;
    QString password;
};

ServerAccount RegistrationServer();
ServerAccount UpdateServer();
// The file the accounts are read from.
QString ServersFile();
