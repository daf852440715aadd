// The registration imports at an event's ceiling: the full event's 6,999 students (and, once
// linked, its 8,999 IDs) and 300 schools brought in again from outside, as a tab-delimited
// file through the wizard's six steps and as 300 remote registration data files through
// Process, each from reading its files to the end of the completion pass.

#include "BenchProgram.h"

#include "app/App.h"
#include "formats/RemoteRegistration.h"
#include "imports/EarlyLateRequestsWindow.h"
#include "imports/ImportFromEmailsWindow.h"
#include "imports/TextFileImportWindow.h"
#include "platform/core/FolderItems.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// What the generated event holds, kept before the benchmarks empty its lists.
struct EventRecords {
    // Columns 0 to 14 of the director list, in their order. Index 2 is the school, the key by
    // which the file builders below match students to their director.
    QList<QStringList> directors;                // 15 fields
    QList<QStringList> students;                 // the roster's non-secondary rows
    QHash<QString, QString> categoryName;        // reference -> name
};

// The first call builds the event and copies its lists; later calls return that same copy. It has
// to run before the first EmptyRegistration, so the benchmarks fetch their files, which need it,
// ahead of their timing loops.
const EventRecords& eventRecords()
{
    static EventRecords records = [] {
        HoldEventOfSize(FullEventSize{.judged = false});
        EventRecords r;
        const ListBox& d = Director().DirectorList;
        for (int row = 0; row < d.rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < 15; ++c) cells << d.cell(row, c);
            r.directors << cells;
        }
        const ListBox& roster = Students().StudentList;
        for (int row = 0; row < roster.rowCount(); ++row) {
            // The import takes one row per student, so secondary records stay out of the files.
            // The 8,999 rows expected afterwards include the linked records that the completion
            // pass adds.
            if (IsSecondaryRecord(roster, row)) continue;
            QStringList cells;
            for (int c = 0; c < roster.columnCount(); ++c) cells << roster.cell(row, c);
            r.students << cells;
        }
        // The roster stores a category by reference. The tab file gives its name and so needs this
        // look-up; the remote files write the reference itself.
        const ListBox& cat = Setup().Category;
        for (int row = 0; row < cat.rowCount(); ++row)
            r.categoryName.insert(Setup().categoryReference(row), cat.cell(row, CategoryCol::Name));
        return r;
    }();
    return records;
}

QTemporaryDir& workFolder()
{
    // Static, so the folder outlives the cached paths' users and is removed with its files when
    // the program ends.
    static QTemporaryDir dir;
    return dir;
}

// The tab file: the school's fifteen director fields, then first and last name, the category's
// name, the grade and the E/L request ("E", "L" or empty).
QString tabFile()
{
    static const QString path = [] {
        const EventRecords& r = eventRecords();
        QHash<QString, QStringList> directorOf;
        for (const QStringList& d : r.directors) directorOf.insert(d.at(2), d);
        QStringList lines;
        for (const QStringList& s : r.students) {
            // A school with no director gets 15 empty fields, so the student's own fields still
            // start at index 15. The next line then fills in the school, which changes nothing
            // when a director was found.
            QStringList f = directorOf.value(s.at(StudentCol::School), QStringList(15));
            f[2] = s.at(StudentCol::School);
            // These land at indexes 15 to 19, making 20 fields a line; the wizard benchmark's
            // column matching relies on this order.
            f << s.at(StudentCol::FirstName) << s.at(StudentCol::LastName)
              << r.categoryName.value(s.at(StudentCol::Category)) << s.at(StudentCol::Gd) << s.at(StudentCol::EL);
            lines << f.join(QLatin1Char('\t'));
        }
        const QString p = workFolder().filePath(QStringLiteral("students.txt"));
        QFile file(p);
        if (file.open(QIODevice::WriteOnly)) file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        return p;
    }();
    return path;
}

// One data file per school.
QString dataFolder()
{
    static const QString path = [] {
        const EventRecords& r = eventRecords();
        const QString folder = workFolder().filePath(QStringLiteral("remote"));
        QDir().mkpath(folder);
        QHash<QString, QList<const QStringList*>> studentsOf;
        // The pointers refer into the static records, which are not changed after they are built,
        // so no student row is copied.
        for (const QStringList& s : r.students) studentsOf[s.at(StudentCol::School)].append(&s);
        int n = 0;
        for (const QStringList& d : r.directors) {
            QStringList lines{QString::fromLatin1(kRemoteRegistrationMarker), "header", "header", "header",
                              RemoteEventLine(QString::fromLatin1(kFullEventName))};
            // The 15 director fields take 16 lines: indexes 0 to 10, an empty line, then 11 to 14.
            lines << d.mid(0, 11) << QString() << d.mid(11, 4);
            // A school without students yields an empty list, so its file states a count of 0 and
            // goes straight on to the closing lines.
            const auto& students = studentsOf.value(d.at(2));
            lines << QString::number(students.size()) << QStringLiteral("5");
            for (const QStringList* s : students)
                lines << s->at(StudentCol::FirstName) << s->at(StudentCol::LastName) << s->at(StudentCol::Gd)
                      << s->at(StudentCol::Category) << s->at(StudentCol::EL);
            lines << QStringLiteral("END");
            // The number is padded to three digits, as in school-001.txt, so that order by name is
            // also the order of the directors for up to 999 files.
            QFile file(QStringLiteral("%1/school-%2.txt").arg(folder).arg(++n, 3, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly)) file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        }
        return folder;
    }();
    return path;
}

void counters(benchmark::State& state)
{
    state.counters["students"] = double(Students().StudentList.rowCount());
    state.counters["directors"] = double(Director().DirectorList.rowCount());
}

void BM_TextImportWizard(benchmark::State& state)
{
    // Fetched before the loop, so that generating the event and writing the file are not timed.
    const QString file = tabFile();
    SetBenchOpenPath(file);
    double readMs = 0, checksMs = 0, categoriesMs = 0, importMs = 0;
    for (auto _ : state) {
        // Each pass must start from an empty registration, and the emptying is kept out of the
        // measured time.
        state.PauseTiming();
        EmptyRegistration();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        TextFileImportWindow& w = TextFileImport();
        w.Next2_Action();  // step 1: the file read into list #1
        readMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        // Row k is matched to field k of the tab file: 0 to 14 are the director's fields, 15 to 19
        // the student's. Rows from 20 on are left as they are.
        for (int row = 0; row < w.MatchCategories.rowCount() && row < 20; ++row)
            w.MatchCategories.setCell(row, 1, QString::number(row));
        w.Next2_Action();  // step 2: the numbers and the data checked
        w.Data2.setValue(true);
        w.Next2_Action();  // step 3: the categories listed
        checksMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        // Maps each of the program's category names to its row number, which is then entered
        // beside the same name from the file. A name that is not found gets 0, the default of
        // value(), and so points at the first row.
        QHash<QString, int> numberOf;
        for (int r = 0; r < w.TessivarCategories.rowCount(); ++r)
            numberOf.insert(w.TessivarCategories.cell(r, 1), r);
        for (int r = 0; r < w.TextFileCategories.rowCount(); ++r)
            w.TextFileCategories.setCell(r, 0, QString::number(numberOf.value(w.TextFileCategories.cell(r, 1))));
        w.Next2_Action();  // step 4: the early/late values listed
        EarlyLateRequestsWindow& d = EarlyLateRequests();
        // Every value stands for itself, E for E and L for L, except "No Request", which is
        // matched to an empty request.
        for (int r = 0; r < d.Requests.rowCount(); ++r)
            d.Requests.setCell(r, 1, d.Requests.cell(r, 0) == QLatin1String("No Request") ? QString() : d.Requests.cell(r, 0));
        categoriesMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        w.Next2_Action();  // step 5: the records made and completed
        importMs += double(t.nsecsElapsed()) / 1e6;
        // Five presses of Next lead from step 1 to step 6, so any other number means a step did
        // not go through. SkipWithError does not leave the function, so Abort_Action still runs
        // and ends this pass's wizard.
        if (w.c.text() != QLatin1String("6")) state.SkipWithError("the wizard stopped early");
        w.Abort_Action();
    }
    // The stage times are sums over all passes; dividing by the passes gives milliseconds for one
    // import.
    const double n = double(state.iterations());
    state.counters["read_ms"] = readMs / n;
    state.counters["checks_ms"] = checksMs / n;
    state.counters["categories_ms"] = categoriesMs / n;
    state.counters["import_and_pass_ms"] = importMs / n;
    counters(state);
    // Looks at the roster as the last pass left it: the 6,999 imported students plus 2,000
    // secondary records.
    if (Students().StudentList.rowCount() != 8999) state.SkipWithError("not every student came in");
}
BENCHMARK(BM_TextImportWizard)->Unit(benchmark::kMillisecond);

void BM_RemoteImportProcess(benchmark::State& state)
{
    const QString folder = dataFolder();
    for (auto _ : state) {
        state.PauseTiming();
        EmptyRegistration();
        state.ResumeTiming();
        ImportFromEmailsWindow& w = ImportFromEmails();
        // The folder has to be set before the list of files is made from it, and the list made
        // before Process works through it.
        w.FilesToImport = folder;
        w.GetTheListOfFiles();
        w.Process_Action();
    }
    counters(state);
    if (Students().StudentList.rowCount() != 8999) state.SkipWithError("not every student came in");
}
BENCHMARK(BM_RemoteImportProcess)->Unit(benchmark::kMillisecond);

// The reading stage of Process alone: every file of the folder read and checked.
void BM_RemoteImportReadFiles(benchmark::State& state)
{
    const QString folder = dataFolder();
    const QString event = QString::fromLatin1(kFullEventName);
    qsizetype students = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter shows the students of one reading and not the sum of
        // all. They are counted from the parsed files, not from the roster, so secondary records
        // are not among them.
        students = 0;
        for (const FolderItem& item : ListFolderByName(folder))
            students += ReadRemoteRegistrationItem(folder, item.name, event).registration.students.size();
    }
    state.counters["students"] = double(students);
}
BENCHMARK(BM_RemoteImportReadFiles)->Unit(benchmark::kMillisecond);

} // namespace
