/*
 * Holds the one station object and small helpers that read the student in row 0 or the
 * bottom-right cell of a list. Each helper tests that its list or function is present, so a caller
 * gets an empty text, false or no action when it is not.
 */
#include "scoring/ScoringStation.h"

#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"

ScoringStation& Station()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good between calls.
    static ScoringStation station;
    return station;
}

namespace OnScreen {
QString id()
{
    const ListModel* s = Station().ScoreStudent;
    return s && s->rowCount() > 0 ? s->cell(0, StudentCol::ID) : QString();
}
QString kind()
{
    const ListModel* s = Station().ScoreStudent;
    return s && s->rowCount() > 0 ? RecordKind(*s, 0) : QString();
}
QString primaryId()
{
    const ListModel* s = Station().ScoreStudent;
    return s && s->rowCount() > 0 ? ListModel::tagText(s->cellTag(0, LinkTag::Key)) : QString();
}
bool hasStudent()
{
    const ListModel* s = Station().ScoreStudent;
    return s && s->rowCount() > 0;
}
// With no student kind() is empty, so this and isSecondary() are both false.
bool isPrimary() { return CiEquals(kind(), kPrimaryKind); }
bool isSecondary() { return CiEquals(kind(), kSecondaryKind); }
// Calling an empty std::function throws, so it is tested first.
bool cardMode() { return Station().cardMode && Station().cardMode(); }
void readerOn()
{
    if (Station().ReaderON) Station().ReaderON();
}
void readerOff()
{
    if (Station().ReaderOFF) Station().ReaderOFF();
}
QString lastCell(const ListModel* list)
{
    if (!list || list->rowCount() == 0 || list->columnCount() == 0) return {};
    return list->cell(list->rowCount() - 1, list->columnCount() - 1);
}
void setLastCell(ListModel* list, const QString& text)
{
    if (!list || list->rowCount() == 0 || list->columnCount() == 0) return;
    list->setCell(list->rowCount() - 1, list->columnCount() - 1, text);
}
} // namespace OnScreen
