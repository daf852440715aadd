#pragma once
// The event data file in the running program: a fresh program per test over a home folder
// emptied first (desktop, preferences, documents), so that no test sees another's recent
// files, file dates or backups.

#include "app/App.h"
#include "formats/EventData.h"
#include "support/AppFixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct FullEventSize;

class DataFileTest : public AppTest {
protected:
    void SetUp() override;

    // A path in the home folder (made when missing).
    QString path(const QString& relative) const;
    QString desktop() const;
    // A fixture of tests/data/datafile.
    static QString fixture(const QString& name);

    // A small event built through the program's operations, with the settings and all judged.
    static FullEventSize smallEvent();
    void buildSmallEvent();

    // File > Save to `file` (through the save dialog): the outcome.
    SaveOutcome saveTo(const QString& file);
    // File > Open of `file` with no event to save first.
    void openFile(const QString& file);

    // The event as the file stores it, gathered from the windows.
    static EventData dump();

    static QByteArray bytesOf(const QString& file);
    static void writeBytes(const QString& file, const QByteArray& bytes);
    static QStringList linesOf(const QString& file);
};
