/*
 * Tells whether an event's name or code is already taken in the companion file on the desktop.
 * TestForDuplicateCode is the entry: it has LoadCategories read the file into the line list,
 * FindRRCodes derives names and codes from those lines, and the answer comes from comparing
 * against the two resulting lists. These lists are the only state the steps share.
 */
#include "setup/CheckRRCodeDuplicatesWindow.h"

#include "formats/CompanionCategories.h"
#include "platform/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFileInfo>

CheckRRCodeDuplicatesWindow::CheckRRCodeDuplicatesWindow()
    : Window(QStringLiteral("CheckRRCodeDuplicates"), QStringLiteral("Check RR Code Duplicates"), 470, 300),
      DataFromCategories(this, QStringLiteral("DataFromCategories")),
      EventName(this, QStringLiteral("EventName")),
      Codes(this, QStringLiteral("Codes"))
{
    DataFromCategories.setBounds(20, 14, 211, 266);
    DataFromCategories.setHeadings({QStringLiteral("Data from Categories")});
    EventName.setBounds(243, 14, 207, 127);
    EventName.setHeadings({QStringLiteral("Event Name")});
    Codes.setBounds(243, 153, 207, 127);
    Codes.setHeadings({QStringLiteral("Codes")});
    for (ListBox* l : {&DataFromCategories, &EventName, &Codes}) l->setHasHeading(true);
}

void CheckRRCodeDuplicatesWindow::LoadCategories()
{
    const QString path = QDir(DesktopFolder()).filePath(QStringLiteral("Categories.txt"));
    if (!QFileInfo::exists(path)) return;
    // A file that cannot be read holds no event we could compare with; writing to it will
    // fail and say so.
    const std::optional<QByteArray> bytes = ReadFileBytes(path);
    if (!bytes) return;
    const Result<CompanionEvents> read = ReadCompanionEvents(*bytes);
    if (!read.ok()) return;
    // Only a file that was both read and parsed gets this far, so a failed read does not cost the
    // lines already held.
    DataFromCategories.deleteAllRows();
    for (const QString& line : read.value.lines) DataFromCategories.addRow({line});
    FindRRCodes();
}

void CheckRRCodeDuplicatesWindow::FindRRCodes()
{
    QStringList lines;
    for (int k = 0; k < DataFromCategories.rowCount(); ++k) lines << DataFromCategories.cell(k, DuplicateCheckCol::Text);
    const CompanionEvents found = FindCompanionEvents(lines);
    // Rows are added without clearing either list first, so a second pass on the same window would
    // enter the names and codes twice; both lists have to start empty.
    for (const QString& name : found.names) EventName.addRow({name});
    for (const QString& code : found.codes) Codes.addRow({code});
}

bool CheckRRCodeDuplicatesWindow::TestForDuplicateCode(const QString& name, const QString& code)
{
    LoadCategories();
    // Names are compared before codes and the first match ends the check, so an event that matches
    // in both brings up one message, about its name. On a fresh window a missing file leaves both
    // loops nothing to compare, and the answer is false.
    for (int r = 0; r < EventName.rowCount(); ++r) {
        if (CiEquals(EventName.cell(r, DuplicateCheckCol::Text), name)) {
            MsgBox(QStringLiteral("Event Name: ") + name + QStringLiteral(", is already in the categories.txt file.") +
                   kEol + kEol + QStringLiteral("Operation not allowed."));
            return true;
        }
    }
    for (int r = 0; r < Codes.rowCount(); ++r) {
        if (CiEquals(Codes.cell(r, DuplicateCheckCol::Text), code)) {
            MsgBox(QStringLiteral("Event Code: ") + code + QStringLiteral(", is already in the categories.txt file.") +
                   kEol + kEol + QStringLiteral("Operation not allowed."));
            return true;
        }
    }
    return false;
}

CheckRRCodeDuplicatesWindow& CheckRRCodeDuplicates() { return windowInstance<CheckRRCodeDuplicatesWindow>(); }
