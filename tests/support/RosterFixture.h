#pragma once
// A started program with a small event: four rooms of one category each (Oboe, English Horn,
// Bassoon, Flute), Oboe a primary category with two linked cards, three schools. Every list a
// roster test touches runs under the model tester.

#include "support/AppFixture.h"
#include "support/FullEvent.h"
#include "support/LinkInvariants.h"

#include "judging/JudgeWindow.h"
#include "platform/ListBox.h"
#include "roster/AddRecordWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "setup/SetupWindow.h"

#include <QAbstractItemModelTester>
#include <functional>
#include <memory>
#include <vector>

class RosterTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static FullEventSize smallSize();
    // Builds the small event (or another size) and shows the roster.
    void buildEvent(const FullEventSize& size = smallSize());

    StudentsWindow& S() { return Students(); }
    ListBox& roster() { return Students().StudentList; }
    ListBox& primaries() { return Links().Primary; }
    ListBox& secondaries() { return Links().Secondary; }

    // Adds a student through Add Student and the dialog ("Add Record - Close"); answers the
    // roster row selected afterwards (-1 when none).
    int addStudent(const QString& first, const QString& last, const QString& category, const QString& school,
                   const QString& grade = QStringLiteral("10"), const QString& request = QString());
    // The category reference of the category named name ("01-English Horn").
    static QString ref(const QString& name);
    // The roster row holding the ID, -1 when none.
    static int rowOf(const ListModel& list, const QString& id);
    // Takes the records of a kind out of the roster and clears its flag, as hiding them does.
    void hideKind(const QString& kind);
    // Whether running action requested a backup: one being written is simulated, so that the
    // request is remembered as missed.
    bool requestsBackup(const std::function<void()>& action);

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
};
