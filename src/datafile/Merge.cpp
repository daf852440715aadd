// Merging the judged cards of another computer's event file into this event.

#include "app/App.h"
#include "datafile/EventFile.h"
#include "formats/EventData.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/ListBox.h"
#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "scoring/Rescoring.h"

#include <QFileInfo>
#include <QHash>

namespace {

// The same file under two names (a link) is still the same file.
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca.compare(cb, Qt::CaseInsensitive) == 0;
    return fa.absoluteFilePath().compare(fb.absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

// The category each merged card's student stands in in the other file, found there as its
// station finds him (by the first four characters of the ID, the roster before the linked
// records); empty when that file does not hold him.
std::vector<QString> categoriesThere(const JudgedCards& cards)
{
    QHash<QString, QString> byId;
    for (const DataRow& student : cards.students) {
        if (int(student.size()) <= StudentCol::Category) continue;
        const QString key = student[StudentCol::ID].text.left(4).toCaseFolded();
        if (!byId.contains(key)) byId.insert(key, student[StudentCol::Category].text);
    }
    std::vector<QString> categories;
    categories.reserve(cards.rows.size());
    for (const DataRow& card : cards.rows)
        categories.push_back(card.empty() ? QString() : byId.value(card[JudgedCol::ID].text.left(4).toCaseFolded()));
    return categories;
}

// For each row of the judged list, the category its card was scored under in the other file
// when the row is a merged card (found by its cells: one student keeps one card after the
// duplicate pass, and a card of this event with the very same cells is that card).
QStringList scoredUnderByRow(const ListModel& list, const JudgedCards& cards, const std::vector<QString>& categories)
{
    QHash<QString, std::vector<size_t>> mergedById;
    for (size_t i = 0; i < cards.rows.size(); ++i)
        if (!categories[i].isEmpty()) mergedById[cards.rows[i][JudgedCol::ID].text].push_back(i);
    QStringList scoredUnder;
    if (mergedById.isEmpty()) return scoredUnder;
    for (int r = 0; r < list.rowCount(); ++r) {
        QString category;
        for (size_t i : mergedById.value(list.cell(r, JudgedCol::ID))) {
            const DataRow& card = cards.rows[i];
            bool same = int(card.size()) == list.columnCount();
            for (int c = 0; same && c < list.columnCount(); ++c) same = card[size_t(c)].text == list.cell(r, c);
            if (same) {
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
    if (!CurrentFile.isEmpty() && sameFile(path, CurrentFile)) {
        MsgBox(QStringLiteral("The file that you are attempting to merge is the same as the one currently open. "
                              "Please try again."));
        return;
    }
    const QString name = QFileInfo(path).fileName();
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

    // The re-totalling after the merge drops every score adjustment, of either computer: the
    // organiser is asked first, and a No merges nothing.
    if (!judged.MergeMayDropAdjustments(cards.rows)) return;

    // A re-totalling stopped part way merges nothing: the event goes back to this.
    const RescoreRestorePoint before;
    ListBox& list = judged.JudgedList;
    std::vector<ListModel::Row> rows;
    rows.reserve(size_t(list.rowCount()) + cards.rows.size());
    for (int r = 0; r < list.rowCount(); ++r) rows.push_back(list.rowData(r));
    for (const DataRow& card : cards.rows) {
        ListModel::Row row(card.size());
        for (size_t c = 0; c < card.size(); ++c) {
            row[c].text = card[c].text;
            if (!card[c].tag.isEmpty()) row[c].tag = card[c].tag;
        }
        rows.push_back(std::move(row));
    }
    list.replaceRows(std::move(rows));

    EliminateDuplicatesJudged();
    // A student moved to another category on one computer has cards of two layouts: the other
    // computer's card was scored under the category he stands in there, and is never read as a
    // card of the one he stands in here, however its counts fall.
    const QStringList scoredUnder = scoredUnderByRow(list, cards, categoriesThere(cards));
    Judge().show();
    if (!Judge().ReScoreAll(QStringLiteral("merged"), before, QStringLiteral("The merge"),
                            QStringLiteral("Nothing of \"%1\" was merged. To merge it, choose File > Merge Results "
                                           "from Another Computer again and open the same file.")
                                .arg(name),
                            scoredUnder))
        return;
    Judge().RunBackupThread();
}

void TessivarApp::EliminateDuplicatesJudged()
{
    JudgedWindow& judged = Judged();
    ListBox& list = judged.JudgedList;
    judged.Merging.setValue(true);
    // One student's cards together, the one scored last first.
    std::vector<QString> keys;
    keys.reserve(size_t(list.rowCount()));
    for (int r = 0; r < list.rowCount(); ++r) keys.push_back(judged.MakeSortTime(r));
    list.sortByKeys(keys, true);

    std::vector<char> drop(size_t(list.rowCount()), 0);
    for (int r = list.lastIndex(); r >= 1; --r) {
        const QString id = list.cell(r, JudgedCol::ID);
        if (!CiEquals(id, list.cell(r - 1, JudgedCol::ID))) continue;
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
