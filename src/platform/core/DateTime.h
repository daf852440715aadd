#pragma once

// Dates and times as the program writes them: fixed US-English forms whatever
// the system locale, so files, receipts and tests read the same everywhere.
// An invalid date or time gives an empty text.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

QString ShortTime(const QTime& t);         // "10:45 AM", "12:05 PM", "12:00 AM"
QString ShortTime(const QDateTime& dt);
QString LongTime(const QTime& t);          // "10:45:03 AM"
QString LongTime(const QDateTime& dt);
QString ShortDate(const QDate& d);         // "12/5/2026"
QString LongDate(const QDate& d);          // "Saturday, December 12, 2026"
QString SqlDate(const QDate& d);           // "2026-12-12"
QString SqlDateTime(const QDateTime& dt);  // "2026-12-12 09:05:03"
QString Stamp14(const QDateTime& dt);      // "20261212090503"
