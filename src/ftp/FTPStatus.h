#pragma once

// The status object through which every result of an FTP session leaves it:
// each command sent and reply line received (Response_FTP), each step's
// description (Status_FTP), the byte count of the data connection
// (Progress_FTP), and one end text per operation (Successful_FTP for an FTP end
// message, Error_FTP for any other text). The callbacks do nothing here; the
// program's remote-registration code derives from this class and routes them
// into its windows. A callback may start another operation on the session (for
// example Logoff after an error) but must not delete the session; use
// deleteLater for that.

#include <QPointer>
#include <QString>

class FTPSessionClass;

class FTPStatusClass
{
public:
    explicit FTPStatusClass(FTPSessionClass* session = nullptr);
    virtual ~FTPStatusClass();

    // The session that reports through this object; set again by the session
    // before each command it reports.
    QPointer<FTPSessionClass> Session;

    virtual void Error_FTP(const QString& message);
    virtual void Progress_FTP(int bytes);
    virtual void Status_FTP(const QString& description);
    virtual void Response_FTP(const QString& line);
    virtual void Successful_FTP(const QString& message);

    // A byte count for people: "512 bytes", "3 KB", "4.8 MB".
    virtual QString FormatBytes(qint64 bytes) const;
};
