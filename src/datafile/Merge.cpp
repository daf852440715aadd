// Merging the judged cards of another computer's event file into this event.

#include "app/App.h"
#include "datafile/EventFile.h"
#include "formats/EventData.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/ListBox.h"
#include "platform/core/Files.h"
#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "schedule/StudentIds.h"
#include "scoring/JudgedWindow.h"
#include "scoring/Rescoring.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// The category each merged card's student stands in in the other file, found there by his ID
// (the roster before the linked records); empty when that file does not hold him.
std::vector<QString> categoriesThere(const JudgedCards& cards)
{
    QHash<QString, QString> byId;
    for (const DataRow& student : cards.students) {
        if (int(student.size()) <= StudentCol::Category) continue;
        const QString key = StudentIdKey(student[StudentCol::ID].text);
        if (!byId.contains(key)) byId.insert(key, student[StudentCol::Category].text);
    }
    std::vector<QString> categories;
    categories.reserve(cards.rows.size());
    for (const DataRow& card : cards.rows)
        categories.push_back(card.empty() ? QString() : byId.value(StudentIdKey(card[JudgedCol::ID].text)));
    return categories;
}

// Whether a merged card and a row of the judged list have the very same cells.
bool sameCells(const DataRow& card, const ListModel& list, int r)
{
    bool same = int(card.size()) == list.columnCount();
    for (int c = 0; same && c < list.columnCount(); ++c) same = card[size_t(c)].text == list.cell(r, c);
    return same;
}

// The merged cards this computer holds already, every cell alike: a card the two computers
// exchanged earlier is this computer's own, scored under the category its student stands in
// here, whatever the other file has made of him since.
std::vector<char> cardsHeldHere(const ListModel& list, const JudgedCards& cards)
{
    std::vector<char> held(cards.rows.size(), 0);
    QHash<QString, std::vector<int>> hereById;
    for (int r = 0; r < list.rowCount(); ++r) hereById[StudentIdKey(list.cell(r, JudgedCol::ID))].push_back(r);
    for (size_t i = 0; i < cards.rows.size(); ++i) {
        const DataRow& card = cards.rows[i];
        if (card.empty()) continue;
        const std::vector<int> here = hereById.value(StudentIdKey(card[JudgedCol::ID].text));
        held[i] = std::any_of(here.begin(), here.end(), [&](int r) { return sameCells(card, list, r); });
    }
    return held;
}

// The merged cards left out of the merge: a card scored under another category than the one
// its student stands in here never takes the place of a card this computer holds for that ID.
// The duplicate pass would keep whichever was scored last, and a newer card of the other
// category could only be listed as no longer fitting: the student's good card and his results
// would be lost. A card this computer holds too, every cell alike, is its own and is merged
// as before.
std::vector<char> cardsLeftOut(const ListModel& list, const JudgedCards& cards, const std::vector<QString>& categories,
                               const std::vector<char>& heldHere)
{
    std::vector<char> out(cards.rows.size(), 0);
    QSet<QString> idsHere;
    for (int r = 0; r < list.rowCount(); ++r) idsHere.insert(StudentIdKey(list.cell(r, JudgedCol::ID)));
    for (size_t i = 0; i < cards.rows.size(); ++i) {
        if (categories[i].isEmpty() || heldHere[i]) continue;
        const QString id = cards.rows[i][JudgedCol::ID].text;
        if (!idsHere.contains(StudentIdKey(id))) continue;
        // A student this event does not hold is reported by the re-totalling, as before.
        const QString category = Judge().categoryOf(id);
        if (category.trimmed().isEmpty() || !ScoredUnderAnother(categories[i], category)) continue;
        out[i] = 1;
    }
    return out;
}

// For each row of the judged list, the category its card was scored under in the other file
// when the row is a card that only the other computer held (found by its cells: one student
// keeps one card after the duplicate pass). A card this computer held already is read under
// its student's category here.
QStringList scoredUnderByRow(const ListModel& list, const JudgedCards& cards, const std::vector<QString>& categories,
                             const std::vector<char>& leftOut, const std::vector<char>& heldHere)
{
    QHash<QString, std::vector<size_t>> mergedById;
    for (size_t i = 0; i < cards.rows.size(); ++i)
        if (!categories[i].isEmpty() && !leftOut[i] && !heldHere[i]) mergedById[StudentIdKey(cards.rows[i][JudgedCol::ID].text)].push_back(i);
    QStringList scoredUnder;
    if (mergedById.isEmpty()) return scoredUnder;
    for (int r = 0; r < list.rowCount(); ++r) {
        QString category;
        for (size_t i : mergedById.value(StudentIdKey(list.cell(r, JudgedCol::ID)))) {
            if (sameCells(cards.rows[i], list, r)) {
                category = categories[i];
                break;
            }
        }
        scoredUnder << category;
    }
    return scoredUnder;
}

} // namespace

void TessivarApp::Merge()
{
    JudgedWindow& judged = Judged();
    const int columns = judged.JudgedList.columnCount();
    const QString path = Dialogs().openFile(QStringLiteral("Merge"), EventFileFilter());
    if (path.isEmpty()) return;
    if (!CurrentFile.isEmpty() && SameFile(path, CurrentFile)) {
        MsgBox(QStringLiteral("The file that you are attempting to merge is the same as the one currently open. "
                              "Please try again."));
        return;
    }
    // Named with its folder: a merge file is often one of several copies of the same name.
    const QString name = QDir::toNativeSeparators(path);
    judged.OpeningFiles.setValue(true);
    const FileRead file = ReadBoundedFile(path, kMostEventFileBytes);
    JudgedCards cards;
    if (file.ok())
        cards = ReadJudgedCards(file.bytes, columns, name, eventName());
    else
        cards.error = QStringLiteral("The file \"%1\" cannot be opened: %2.").arg(name, file.reason);
    judged.OpeningFiles.setValue(false);
    // A file that cannot be merged whole, or a file of another event, adds nothing.
    if (!cards.ok()) {
        Beep();
        MsgBox(cards.error, MsgIcon::Caution);
        return;
    }

    ListBox& list = judged.JudgedList;
    const std::vector<QString> categories = categoriesThere(cards);
    const std::vector<char> heldHere = cardsHeldHere(list, cards);
    const std::vector<char> leftOut = cardsLeftOut(list, cards, categories, heldHere);
    std::vector<DataRow> merged;
    QStringList leftOutIds;
    for (size_t i = 0; i < cards.rows.size(); ++i) {
        if (!leftOut[i]) {
            merged.push_back(cards.rows[i]);
            continue;
        }
        const QString id = cards.rows[i][JudgedCol::ID].text;
        if (!leftOutIds.contains(id, Qt::CaseInsensitive)) leftOutIds << id;
    }
    leftOutIds.sort(Qt::CaseInsensitive);

    // The re-totalling after the merge drops every score adjustment, of either computer: the
    // organiser is asked first, and a No merges nothing.
    if (!judged.MergeMayDropAdjustments(merged)) return;

    // The merged cards join the re-totalling's own copy of the judged cards, never the event's:
    // until the re-totalling ends whole, the event's cards and results are as they were, and a
    // stop merges nothing.
    auto lists = std::make_unique<RescoreLists>();
    ListBox& cardsHere = lists->cards;
    std::vector<ListModel::Row> rows;
    rows.reserve(size_t(cardsHere.rowCount()) + merged.size());
    for (int r = 0; r < cardsHere.rowCount(); ++r) rows.push_back(cardsHere.rowData(r));
    for (const DataRow& card : merged) {
        ListModel::Row row(card.size());
        for (size_t c = 0; c < card.size(); ++c) {
            row[c].text = card[c].text;
            if (!card[c].tag.isEmpty()) row[c].tag = card[c].tag;
        }
        rows.push_back(std::move(row));
    }
    cardsHere.replaceRows(std::move(rows));

    EliminateDuplicatesJudged(cardsHere);
    // A student moved to another category on one computer has cards of two layouts: the other
    // computer's card was scored under the category he stands in there, and is never read as a
    // card of the one he stands in here, however its counts fall.
    const QStringList scoredUnder = scoredUnderByRow(cardsHere, cards, categories, leftOut, heldHere);
    Judge().show();
    // The merge ends with the re-totalling, which goes on from the event loop under the merge's
    // name; a backup keeps what it merged, whole on disk before "All Scores have been merged." is said.
    Judge().ReScoreAll(QStringLiteral("merged"), std::move(lists), QStringLiteral("The merge"),
                       QStringLiteral("Nothing of \"%1\" was merged. To merge it, choose File > Merge Results "
                                      "from Another Computer again and open the same file.")
                           .arg(name),
                       QStringLiteral("the merge"),
                       [](bool whole) {
                           if (whole) Judge().RunBackupThread();
                       },
                       scoredUnder, leftOutIds);
}

void TessivarApp::EliminateDuplicatesJudged() { EliminateDuplicatesJudged(Judged().JudgedList); }

void TessivarApp::EliminateDuplicatesJudged(ListModel& list)
{
    JudgedWindow& judged = Judged();
    judged.Merging.setValue(true);
    // One student's cards together, the one scored last first.
    std::vector<QString> keys;
    keys.reserve(size_t(list.rowCount()));
    for (int r = 0; r < list.rowCount(); ++r) keys.push_back(JudgedWindow::MakeSortTime(list, r));
    list.sortByKeys(keys, true);

    std::vector<char> drop(size_t(list.rowCount()), 0);
    for (int r = list.lastIndex(); r >= 1; --r) {
        const QString id = list.cell(r, JudgedCol::ID);
        if (!SameStudentId(id, list.cell(r - 1, JudgedCol::ID))) continue;
        if (list.cell(r, JudgedCol::Score) != list.cell(r - 1, JudgedCol::Score))
            MsgBox(QStringLiteral("There are multiple different scores for ID# ") + id + QStringLiteral(".") + kEol +
                   kEol + QStringLiteral("The oldest score(s) will be eliminated. After this process is complete, "
                                         "please check ID# ") +
                   id + QStringLiteral(" scores for accuracy. Be sure to make a note of ID# ") + id +
                   QStringLiteral("."));
        drop[size_t(r)] = 1;
    }
    list.removeRows(drop);
    judged.Merging.setValue(false);
}
