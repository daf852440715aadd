#pragma once
// Fixture files of the import tests and a readable flat form of a registration, so that a
// mismatch shows the field that differs.

#include "formats/RemoteRegistration.h"
#include "support/headless/QtPrinters.h"

#include <QFile>
#include <QString>
#include <QStringList>

inline QString importData(const QString& relative)
{
    return QStringLiteral(TESSIVAR_TEST_DATA "/imports/") + relative;
}

inline QByteArray fixtureBytes(const QString& relative)
{
    QFile file(importData(relative));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(missing fixture ") + relative.toUtf8() + ')';
    return file.readAll();
}

// "director: ..." then one "student: ..." line per student, fields joined by " | ".
inline QStringList describe(const RemoteRegistration& reg)
{
    QStringList out{QStringLiteral("director: ") + reg.director.join(QStringLiteral(" | "))};
    for (const RemoteStudent& s : reg.students)
        out << QStringLiteral("student: ") +
                   (QStringList{s.firstName, s.lastName, s.grade, s.category, s.earlyLate} + s.extras)
                       .join(QStringLiteral(" | "));
    return out;
}

inline const char* outcomeName(RemoteFileReading::Outcome o)
{
    switch (o) {
    case RemoteFileReading::Outcome::Registration: return "Registration";
    case RemoteFileReading::Outcome::NotDataFile: return "NotDataFile";
    case RemoteFileReading::Outcome::OtherEvent: return "OtherEvent";
    case RemoteFileReading::Outcome::Damaged: return "Damaged";
    case RemoteFileReading::Outcome::Unreadable: return "Unreadable";
    case RemoteFileReading::Outcome::Empty: return "Empty";
    }
    return "?";
}

inline void PrintTo(RemoteFileReading::Outcome o, std::ostream* os) { *os << outcomeName(o); }

inline const QString kEvent = QStringLiteral("Spring Festival 2025");
