#pragma once
// A started program with an event ready for an import: eight rooms of one category each
// (Clarinet in row 3 and Trumpet in row 7 among them), the two extra student fields of the
// event's settings, no director and no student yet.

#include "support/RosterFixture.h"

#include <QStringList>
#include <QTemporaryDir>

class ImportTest : public RosterTest {
protected:
    void SetUp() override;
    // Every row of a list, cells joined by " | ", from column first to the list's last.
    static QStringList rowsOf(const ListModel& list, int first = 0, int last = -1);
    static const QString kEventName;
    // A file of the lines, each ended by eol, made in a folder of the test's own.
    QString writeLines(const QStringList& lines, const QString& eol = QStringLiteral("\n"));
    QTemporaryDir files_;
    int fileCount_ = 0;
};
