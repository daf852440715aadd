#pragma once

// The messages whose composed bytes are kept in tests/data/smtp/*.eml, with
// the fixed clock and random source they were composed with.

#include "platform/core/MailMessage.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>

inline QDateTime SampleDate()
{
    return QDateTime(QDate(2024, 3, 2), QTime(14, 5, 9), QTimeZone(3600));
}

// A fixed, repeatable sequence in place of the random source.
inline std::function<int(int, int)> SampleRandom()
{
    return [n = 0](int lo, int hi) mutable {
        return lo + int((0x5A17C3u + 0x9E3779u * unsigned(n++)) % unsigned(hi - lo + 1));
    };
}

// A school's text message: CR line ends as the composer writes them, a
// non-ASCII subject and name, lines that begin with dots, trailing blanks,
// a line longer than a mail line may be, an "=" and no line end at the end.
// From the organiser to the director, as the program's messages carry X-Mailer.
inline MailMessage SampleFromOrganiser()
{
    MailMessage m;
    m.from = QStringLiteral("organiser@auditions.example");
    m.addTo(QStringLiteral("director@school.example"));
    m.addHeader(QStringLiteral("X-Mailer"), QStringLiteral("Tessivar"));
    return m;
}

inline MailMessage SampleTextMessage()
{
    MailMessage m = SampleFromOrganiser();
    m.addCc(QStringLiteral("office@school.example"));
    m.subject = QStringLiteral("Résultats — Musikschule Zürich");
    m.textBody = QStringLiteral(
        "Dear Ms. Müller,\r\r"
        "Your school's results:\r"
        ".hidden line that begins with a dot\r"
        "..two dots\r"
        ".\r"
        "Trailing blanks   \r"
        "Tab at the end\t\r"
        "1001  Anna Lee  Flute  94.25  First chair of the Honour Band, seat 012, "
        "grade 11, audition at 9:05a in room 3\n"
        "Score = 94.25 (100% judged)\r\n"
        "Last line without an end");
    return m;
}

// Text and HTML alternatives with a file attached.
inline MailMessage SampleMixedMessage()
{
    MailMessage m = SampleFromOrganiser();
    m.addTo(QStringLiteral("band@school.example"));
    m.subject = QStringLiteral("Results for Lincoln High");
    m.textBody = QStringLiteral("Results attached.\r");
    m.htmlBody = QStringLiteral("<p>Results <b>attached</b>.</p>\n");
    MailAttachment a;
    a.fileName = QStringLiteral("Results ABCD 2024-03-02 14.05.09.txt");
    a.mimeType = QStringLiteral("text/plain");
    a.data = QByteArray("\r\n1001\tAnna\tLee\r\n\r\n Raw1\tJudge1  \tTotal\r\n"
                        "A\t45\t9.00\t\r\n************\r\n\r\n");
    m.attachments.append(a);
    return m;
}
