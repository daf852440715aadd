/*
 * Builds date and time texts by hand from the numeric fields. The public functions test validity
 * themselves or leave it to clock12, and the time forms share clock12 while the sortable forms
 * share pad. Nothing here keeps state beyond the constant name tables.
 */
#include "platform/core/DateTime.h"

namespace {

// Written by hand rather than through QLocale: the day and month names and the
// AM/PM markers must not follow the system's or the default locale.
const char* const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",
                                   "May",     "June",     "July",      "August",
                                   "September", "October", "November", "December"};

QString pad(int v, int width)
{
    // The width is a minimum: 5 at width 2 gives "05", while a longer number is not cut.
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

QString clock12(const QTime& t, bool seconds)
{
    if (!t.isValid())
        return QString();
    // Hours 0 and 12 both leave 0 and are written as 12; 13 becomes 1.
    int h = t.hour() % 12;
    if (h == 0)
        h = 12;
    QString out = QString::number(h) + u':' + pad(t.minute(), 2);
    if (seconds)
        out += u':' + pad(t.second(), 2);
    // Goes by the 24-hour value, as h no longer tells morning from afternoon.
    out += t.hour() < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
    return out;
}

} // namespace

QString ShortTime(const QTime& t)
{
    return clock12(t, false);
}

QString ShortTime(const QDateTime& dt)
{
    // The whole value is checked, since an invalid date-time can still carry a valid time.
    return dt.isValid() ? clock12(dt.time(), false) : QString();
}

QString LongTime(const QTime& t)
{
    return clock12(t, true);
}

QString LongTime(const QDateTime& dt)
{
    return dt.isValid() ? clock12(dt.time(), true) : QString();
}

QString ShortDate(const QDate& d)
{
    if (!d.isValid())
        return QString();
    return QString::number(d.month()) + u'/' + QString::number(d.day()) + u'/'
           + QString::number(d.year());
}

QString LongDate(const QDate& d)
{
    if (!d.isValid())
        return QString();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday and month() from 1 to 12, hence the minus
    // one for both tables.
    return QLatin1String(kDayNames[d.dayOfWeek() - 1]) + QLatin1String(", ")
           + QLatin1String(kMonthNames[d.month() - 1]) + u' ' + QString::number(d.day())
           + QLatin1String(", ") + QString::number(d.year());
}

QString SqlDate(const QDate& d)
{
    if (!d.isValid())
        return QString();
    // Zero padding makes text order match date order for four-digit years.
    return pad(d.year(), 4) + u'-' + pad(d.month(), 2) + u'-' + pad(d.day(), 2);
}

QString SqlDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return QString();
    const QTime t = dt.time();
    return SqlDate(dt.date()) + u' ' + pad(t.hour(), 2) + u':' + pad(t.minute(), 2) + u':'
           + pad(t.second(), 2);
}

QString Stamp14(const QDateTime& dt)
{
    if (!dt.isValid())
        return QString();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The fields of SqlDateTime without separators: 14 digits for a four-digit year, with
    // milliseconds dropped.
    return pad(d.year(), 4) + pad(d.month(), 2) + pad(d.day(), 2) + pad(t.hour(), 2)
           + pad(t.minute(), 2) + pad(t.second(), 2);
}
