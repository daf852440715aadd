/*
 * Gathers a sentence for each broken rule of the linked records or the schedule, so that one
 * failed check can tell several faults at once. LinksAreConsistent first indexes both Links lists
 * by ID, then goes from each primary to its secondaries, back from each secondary to its primary,
 * and last holds the roster against both lists. SlotsAreDistinct stands apart: it walks the same
 * three lists and notes who holds each position and time of a room.
 */
#include "support/LinkInvariants.h"

#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// Tags are read as text, so that they compare as strings and a cell without a tag reads empty.
QString tag(const ListModel& l, int r, int c) { return ListModel::tagText(l.cellTag(r, c)); }

// Rows of a list by folded ID; an ID met twice is reported.
QHash<QString, int> indexById(const ListModel& l, const QString& name, QStringList& faults)
{
    QHash<QString, int> out;
    for (int r = 0; r < l.rowCount(); ++r) {
        const QString id = l.cell(r, StudentCol::ID).toCaseFolded();
        // A row without an ID, or with one already met, stays out of the index, so a repeated ID
        // leads to its first row.
        if (id.isEmpty()) faults << QStringLiteral("%1 row %2 has no ID").arg(name).arg(r);
        else if (out.contains(id)) faults << QStringLiteral("%1 holds ID %2 twice").arg(name, id);
        else out.insert(id, r);
    }
    return out;
}

// Cells and tags equal over the wider of the two lists (missing columns read empty).
bool sameRecord(const ListModel& a, int ra, const ListModel& b, int rb)
{
    // With 12 columns against 14, columns 12 and 13 are compared too, and text in either makes the
    // records differ.
    const int n = std::max(a.columnCount(), b.columnCount());
    for (int c = 0; c < n; ++c)
        if (a.cell(ra, c) != b.cell(rb, c) || tag(a, ra, c) != tag(b, rb, c)) return false;
    return true;
}

} // namespace

::testing::AssertionResult LinksAreConsistent()
{
    QStringList faults;
    StudentsWindow& s = Students();
    const ListBox& roster = s.StudentList;
    const ListBox& primary = Links().Primary;
    const ListBox& secondary = Links().Secondary;

    const QHash<QString, int> primaries = indexById(primary, QStringLiteral("Links.Primary"), faults);
    const QHash<QString, int> secondaries = indexById(secondary, QStringLiteral("Links.Secondary"), faults);
    for (auto it = primaries.begin(); it != primaries.end(); ++it)
        if (secondaries.contains(it.key())) faults << QStringLiteral("ID %1 is a primary and a secondary").arg(it.key());

    for (int r = 0; r < primary.rowCount(); ++r) {
        const QString pid = primary.cell(r, StudentCol::ID);
        if (!IsPrimaryRecord(primary, r)) faults << QStringLiteral("Links.Primary row %1 is not tagged Primary").arg(r);
        const int n = IntVal(tag(primary, r, LinkTag::Count));
        // A count out of range is reported, yet the row is still followed: with 0 no ID is read
        // and the first ID tag must be empty.
        if (n < 1 || n > LinkTag::kMaxSecondaries) faults << QStringLiteral("primary %1 counts %2 secondaries").arg(pid).arg(n);
        QStringList ids;
        for (int k = 0; k < n; ++k) ids << tag(primary, r, LinkTag::FirstId + k);
        // With a count of 2 the IDs stand at FirstId and FirstId + 1, so the tag at FirstId + 2
        // has to be empty.
        if (!tag(primary, r, LinkTag::FirstId + n).isEmpty())
            faults << QStringLiteral("primary %1 names more IDs than its count").arg(pid);
        for (const QString& sid : ids) {
            const int sr = secondaries.value(sid.toCaseFolded(), -1);
            if (sr < 0) {
                faults << QStringLiteral("primary %1 names secondary %2, which has no master copy").arg(pid, sid);
                continue;
            }
            if (!CiEquals(tag(secondary, sr, LinkTag::Key), pid))
                faults << QStringLiteral("secondary %1 does not name its primary %2").arg(sid, pid);
            if (tag(secondary, sr, LinkTag::PrimaryCategory) != primary.cell(r, StudentCol::Category))
                faults << QStringLiteral("secondary %1 names another primary category").arg(sid);
            // A secondary does not count itself: under a primary that counts 3, each secondary
            // must count 2.
            if (IntVal(tag(secondary, sr, LinkTag::Count)) != n - 1)
                faults << QStringLiteral("secondary %1 counts its siblings wrong").arg(sid);
            // The primary's order without this record: when the primary names A, B and C,
            // secondary B must list A, then C.
            QStringList siblings = ids;
            siblings.removeOne(sid);
            // The loop runs one step past the last sibling, where the tag must be empty; that
            // finds an ID left over from a larger group.
            for (int k = 0; k <= siblings.size(); ++k) {
                const QString want = k < siblings.size() ? siblings[k] : QString();
                if (tag(secondary, sr, LinkTag::FirstId + k) != want)
                    faults << QStringLiteral("secondary %1 lists its siblings wrong").arg(sid);
            }
            const int columns = std::max(primary.columnCount(), secondary.columnCount());
            // The group's records differ by category, so that column is skipped; the others from
            // FirstName on must match exactly, upper and lower case included.
            for (int c = StudentCol::FirstName; c < columns; ++c)
                if (c != StudentCol::Category && primary.cell(r, c) != secondary.cell(sr, c))
                    faults << QStringLiteral("secondary %1 differs from primary %2 in column %3").arg(sid, pid).arg(c);
        }
    }
    // The pass above reaches only secondaries that a primary names; this one also finds those that
    // none names.
    for (int r = 0; r < secondary.rowCount(); ++r) {
        if (!IsSecondaryRecord(secondary, r))
            faults << QStringLiteral("Links.Secondary row %1 is not tagged Secondary").arg(r);
        const QString key = tag(secondary, r, LinkTag::Key);
        const int pr = primaries.value(key.toCaseFolded(), -1);
        if (pr < 0) {
            faults << QStringLiteral("secondary %1 names primary %2, which has no master copy")
                          .arg(secondary.cell(r, StudentCol::ID), key);
            continue;
        }
        if (!LinkedIds(primary, pr).contains(secondary.cell(r, StudentCol::ID), Qt::CaseInsensitive))
            faults << QStringLiteral("primary %1 does not list secondary %2").arg(key, secondary.cell(r, StudentCol::ID));
    }

    // The roster: plain records untagged, linked ones as their master copies say.
    QHash<QString, int> listed;
    int listedPrimaries = 0;
    int listedSecondaries = 0;
    for (int r = 0; r < roster.rowCount(); ++r) {
        const QString id = roster.cell(r, StudentCol::ID).toCaseFolded();
        // A plain row may lack an ID. A linked row without one fails below, since the indexes hold
        // no empty key.
        if (!id.isEmpty()) {
            // An ID listed three times is reported twice in the same words; removeDuplicates
            // leaves one of them.
            if (listed.contains(id)) faults << QStringLiteral("the roster lists ID %1 twice").arg(id);
            listed.insert(id, r);
        }
        if (IsPrimaryRecord(roster, r) || IsSecondaryRecord(roster, r)) {
            const bool isPrimary = IsPrimaryRecord(roster, r);
            (isPrimary ? listedPrimaries : listedSecondaries)++;
            if (!(isPrimary ? s.PrimariesShowing : s.SecondariesShowing).value())
                faults << QStringLiteral("roster row %1 (%2) is listed while its kind is hidden").arg(r).arg(id);
            const ListBox& masters = isPrimary ? primary : secondary;
            const int m = (isPrimary ? primaries : secondaries).value(id, -1);
            if (m < 0) faults << QStringLiteral("roster row %1 (%2) has no master copy").arg(r).arg(id);
            else if (!sameRecord(roster, r, masters, m))
                faults << QStringLiteral("roster row %1 (%2) differs from its master copy").arg(r).arg(id);
            // Linked rows carry tags by right, so they must not reach the checks for plain rows.
            continue;
        }
        for (int c = 0; c < roster.columnCount(); ++c)
            if (!tag(roster, r, c).isEmpty()) {
                faults << QStringLiteral("plain roster row %1 carries tag %2").arg(r).arg(c);
                break;
            }
        if (primaries.contains(id) || secondaries.contains(id))
            faults << QStringLiteral("plain roster row %1 has the ID of a linked record").arg(r);
    }
    // When nothing above was reported, the listed rows have different IDs and a master copy each,
    // so equal totals prove that no master copy is absent from the roster.
    if (s.PrimariesShowing.value() && listedPrimaries != primary.rowCount())
        faults << QStringLiteral("%1 primaries listed of %2").arg(listedPrimaries).arg(primary.rowCount());
    if (s.SecondariesShowing.value() && listedSecondaries != secondary.rowCount())
        faults << QStringLiteral("%1 secondaries listed of %2").arg(listedSecondaries).arg(secondary.rowCount());

    if (faults.isEmpty()) return ::testing::AssertionSuccess();
    faults.removeDuplicates();
    // With 30 different faults the message shows the first 12 and then the dots.
    if (faults.size() > 12) faults = faults.mid(0, 12) << QStringLiteral("...");
    return ::testing::AssertionFailure() << faults.join(QStringLiteral("; ")).toStdString();
}

::testing::AssertionResult SlotsAreDistinct()
{
    // Per room, the student (his link group's key, or his own ID) holding each position and
    // each time.
    QHash<QString, QString> holder;
    QSet<QString> told;
    QStringList faults;
    // Enters who as the holder of the slot described by what. The first to claim a slot stays its
    // holder, and later claims are measured against him.
    auto claim = [&](const QString& what, const QString& who, const QString& where) {
        const auto it = holder.constFind(what);
        if (it == holder.cend()) {
            holder.insert(what, who);
            return;
        }
        // The same student comes back through the roster and a Links list, or through another
        // record of his group; that is no clash.
        if (it.value() == who) return;
        // A clash is told once, at the first record that meets it.
        const QString clash = what + QLatin1Char('|') + who;
        // The key joins slot and newcomer, so a third student in the slot gets a line of his own,
        // while one met again in another list does not.
        if (told.contains(clash)) return;
        told.insert(clash);
        faults << QStringLiteral("%1 and %2 share %3 (%4)").arg(it.value(), who, what, where);
    };
    // The Links lists are walked as well because a hidden kind is not in the roster, though its
    // records still hold their slots.
    const ListModel* lists[] = {&Students().StudentList, &Links().Primary, &Links().Secondary};
    for (const ListModel* l : lists) {
        for (int r = 0; r < l->rowCount(); ++r) {
            const QString room = l->cell(r, StudentCol::Jdg);
            if (room.isEmpty()) continue;
            // A linked record answers by its group's key, which makes a primary and its
            // secondaries one holder; folding keeps a difference of case from making two.
            const QString who =
                (RecordKind(*l, r).isEmpty() ? l->cell(r, StudentCol::ID) : GroupKey(*l, r)).toCaseFolded();
            const QString where = l->name() + QStringLiteral(" row ") + QString::number(r);
            // Position and time are claimed apart, so two students can clash in one and not the
            // other. An empty one claims nothing.
            if (!l->cell(r, StudentCol::PLc).isEmpty())
                claim(QStringLiteral("room %1 position %2").arg(room, l->cell(r, StudentCol::PLc)), who, where);
            if (!l->cell(r, StudentCol::Time).isEmpty())
                claim(QStringLiteral("room %1 at %2").arg(room, l->cell(r, StudentCol::Time)), who, where);
        }
    }
    if (faults.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.join(QLatin1Char('\n')).toStdString();
}
