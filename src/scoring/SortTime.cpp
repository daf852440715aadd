#include "scoring/JudgedWindow.h"

#include <QStringList>

QString JudgedWindow::MakeSortTime(int row) const
{
    // The stamp is "month/day/year h:mm:ss AM"; a stamp of another shape gives empty pieces,
    // so that every row still has a key and one ID's cards still sort together.
    const QStringList blanks = JudgedList.cell(row, 2).split(QLatin1Char(' '));
    auto piece = [](const QStringList& parts, int i) { return i < parts.size() ? parts[i] : QString(); };
    const QStringList date = piece(blanks, 0).split(QLatin1Char('/'));
    QString month = piece(date, 0), day = piece(date, 1);
    if (month.size() == 1) month.prepend(QLatin1Char('0'));
    if (day.size() == 1) day.prepend(QLatin1Char('0'));
    QString time = piece(blanks, 1);
    if (time.size() == 7) time.prepend(QLatin1Char('0'));
    // On the 12-hour clock 12 comes first in its half of the day (12:30 PM is before 1:15 PM):
    // as "00" it also sorts first, so the card scored last always has the greatest key.
    if (time.startsWith(QLatin1String("12:"))) time.replace(0, 2, QStringLiteral("00"));
    return JudgedList.cell(row, 0) + piece(date, 2) + month + day + piece(blanks, 2) + time;
}
