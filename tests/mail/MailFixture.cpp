/*
 * Fills the program's own lists with small rows and composes a school's e-mail body from them.
 * Students, results, judged cards and directors go straight into the list boxes of their windows,
 * without the scoring or posting steps. A result copies its category from the roster, so a student
 * must be added before his result. Composing reads the lists as they stand at the call, while
 * model testers watch five of them from set-up to teardown.
 */
#include "MailFixture.h"

#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/JudgedWindow.h"
#include "platform/core/Text.h"
#include "support/SeatingEvent.h"

void MailTest::SetUp()
{
    // The base set-up comes first, since the lists the testers attach to belong to the started
    // program.
    AppTest::SetUp();
    for (QAbstractItemModel* m : std::initializer_list<QAbstractItemModel*>{
             &EmailResults().SendStats, &Students().StudentList, &Results().rList, &Judged().JudgedList,
             &Director().DirectorList})
        testers_.push_back(std::make_unique<QAbstractItemModelTester>(
            m, QAbstractItemModelTester::FailureReportingMode::Warning));
}

void MailTest::TearDown()
{
    // The testers go before the program is taken down, so none is still watching a list at that
    // point.
    testers_.clear();
    AppTest::TearDown();
}

void MailTest::addStudent(const QString& id, const QString& first, const QString& last, const QString& category,
                          const QString& school, const QString& time, const QString& kind)
{
    ListBox& roster = Students().StudentList;
    roster.addRow({id, first, last, category, school, QStringLiteral("10"), QString(), time, QStringLiteral("000"),
                   QStringLiteral("01")});
    if (!kind.isEmpty()) roster.setCellTag(roster.lastIndex(), LinkTag::Kind, kind);
}

void MailTest::addResult(const QString& seat, const QString& id, const QString& school, const QString& score,
                         const QString& kind, const QString& data)
{
    const ListBox& roster = Students().StudentList;
    QString category;
    QString key;
    // Stops at the first record with this ID that has a category. If there is none, category and
    // key both stay empty.
    for (int s = 0; s < roster.rowCount() && category.isEmpty(); ++s) {
        if (roster.cell(s, StudentCol::ID) != id) continue;
        category = roster.cell(s, StudentCol::Category);
        // The first two characters of the reference are the category number: "03-Flute" gives 3.
        key = PostedRankingKey(IntVal(category.left(2)), score.toDouble());
    }
    ListBox& results = Results().rList;
    results.addRow({seat, category, id, QString(), QString(), school + QStringLiteral("-10"), score, key});
    const int r = results.lastIndex();
    if (!kind.isEmpty()) results.setCellTag(r, ResultsTag::Kind, kind);
    if (!data.isEmpty()) results.setCellTag(r, ResultsTag::DataString, data);
}

void MailTest::addJudged(const QString& id, const QString& points, const QString& comment)
{
    ListBox& judged = Judged().JudgedList;
    judged.addRow({id});
    // A comment passed without points is ignored, as no adjustment is written at all.
    if (!points.isEmpty()) AdjustTags::set(judged, judged.lastIndex(), QStringLiteral("80.00"), points, comment);
}

void MailTest::makeSeatingEvent(const QString& event, int flute, int horn, int trumpet)
{
    // The position in this list is the category number, so Flute, Horn and Trumpet must stay at 3,
    // 5 and 7 to match the roster's references.
    const QStringList names = {"Oboe", "Clarinet", "Bassoon", "Flute", "Tuba", "Horn", "Cello", "Trumpet"};
    MakeSeatingEvent(event, {QStringLiteral("Honor Band")}, names);
    // Every category gets zero seats first; run after the three calls below, this would wipe their
    // counts.
    for (int r = 0; r < names.size(); ++r) SetGroupCounts(r, {QStringLiteral("0")});
    SetGroupCounts(3, {QString::number(flute)});
    SetGroupCounts(5, {QString::number(horn)});
    SetGroupCounts(7, {QString::number(trumpet)});
}

void MailTest::addDirector(const QString& first, const QString& last, const QString& school, const QString& email)
{
    ListBox& list = Director().DirectorList;
    list.addRow({first, last, school});
    list.setCell(list.lastIndex(), DirectorCol::Email, email);
}

SchoolMailBody MailTest::compose(const QString& school, const SchoolMailOptions& options)
{
    const SchoolMailLists lists{Students().StudentList, Results().rList, Judged().JudgedList};
    // Built anew on each call, so rows added since the last one are included.
    const SchoolMailIndex index(lists);
    return ComposeSchoolBody(QStringLiteral("DF"), QStringLiteral("DL"), school, options, lists, index);
}

QString MailTest::cr(const QStringList& lines)
{
    return lines.join(QChar(13));
}
