/*
 * Keeps the recent event files in step in three places: the rows of a list box, a preferences text
 * file and a submenu. The rows lead: AddFileToRecent and putBack change them, then SavePrefs
 * writes them out and MenuInstallation copies them to the submenu. OpenPrefs goes the other way
 * and appends what it reads, so it expects an empty list. It must also run before the first save,
 * because SavePrefs writes the port window's current text over the stored port line.
 */
#include "datafile/RecentFilesWindow.h"

#include "datafile/EventFile.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "judging/ChatsworthPortWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int kMostRecentFiles = 10;
}

RecentFilesWindow::RecentFilesWindow()
    : DataWindow(QStringLiteral("RecentFiles"), QStringLiteral("RecentFiles"), 567, 299, QString()),
      Recent(this, QStringLiteral("Recent"))
{
    Recent.setBounds(20, 14, 527, 265);
    Recent.setColumnCount(2);
    Recent.setHeadings({QStringLiteral("FileName"), QStringLiteral("FileString - FolderItem (cellTag)")});
    Recent.CellClick = [this](int r, int c, int x, int y) { return Recent_CellClick(r, c, x, y); };
}

RecentFilesWindow& RecentFiles() { return windowInstance<RecentFilesWindow>(); }

QString RecentFilesWindow::prefsPath()
{
    return QDir(PreferencesFolder()).filePath(QStringLiteral("TessivarMyPrefs.txt"));
}

void RecentFilesWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    App().columnize(Recent);
}

bool RecentFilesWindow::Recent_CellClick(int row, int column, int x, int y)
{
    (void)x;
    (void)y;
    if (column != RecentCol::File || row < 0 || row >= Recent.rowCount()) return false;
    const QString path = Recent.cellTag(row, RecentCol::File).toString();
    if (path.isEmpty())
        MsgBox(Recent.cell(row, RecentCol::Name) + kEol + kEol + QStringLiteral("This file could not be found."));
    else
        MsgBox(QFileInfo(path).fileName() + kEol + kEol + QDir::toNativeSeparators(path));
    return false;
}

QString RecentFilesWindow::ConvertFolderItemToString(const QString& path)
{
    // Base64 is plain ASCII without line breaks, so the Latin-1 conversion loses nothing and the
    // value fits on one line: "/a" becomes "L2E=".
    return QString::fromLatin1(QFileInfo(path).absoluteFilePath().toUtf8().toBase64());
}

QString RecentFilesWindow::ConvertStringToFolderItem(const QString& text)
{
    // Strict decoding refuses a stray character instead of skipping it, so outer blanks have to be
    // trimmed first.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return {};
    // Bytes that are not valid UTF-8 turn into replacement characters here, which is why the text
    // is encoded again and compared below.
    const QString path = QString::fromUtf8(*decoded);
    // Only an absolute path names a file; anything else (a save-info of another system,
    // damage) names none.
    if (path.toUtf8() != *decoded || !QDir::isAbsolutePath(path) || path.contains(QChar(0))) return {};
    return QDir::cleanPath(path);
}

QString RecentFilesWindow::OpenPrefs()
{
    const QString path = prefsPath();
    // A write of the preferences cut off as its whole copy was taking the file's name holds the
    // latest list (a file just added to it): it is put in place as an event file's is.
    const QString said = RecoverCutWrite(path, CutWriteOf::Any).said;
    if (!QFileInfo::exists(path)) return said;
    const std::optional<QString> text = ReadTextFile(path);
    if (!text) return said;
    const QStringList lines = SplitLines(*text);
    if (!lines.isEmpty()) ChatsworthPort().CurrentPort.setText(lines[0]);
    for (int k = 1; k < lines.size(); k += 2) {
        Recent.addRow({lines[k], k + 1 < lines.size() ? lines[k + 1] : QString()});
        const QString file = ConvertStringToFolderItem(Recent.cell(Recent.lastIndex(), RecentCol::File));
        // A save-info that names no file still keeps its row, only untagged; SavePrefs writes the
        // cells, so the next save preserves it.
        if (!file.isEmpty()) Recent.setCellTag(Recent.lastIndex(), RecentCol::File, file);
    }
    MenuInstallation();
    return said;
}

void RecentFilesWindow::AddFileToRecent(const QString& path, QString* error, bool* inPlace)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString name = QFileInfo(absolute).fileName();
    Recent.insertRow(0, {name, ConvertFolderItemToString(absolute)});
    Recent.setCellTag(0, RecentCol::File, absolute);
    // Row 0 is the new entry and stays. Going upwards from the bottom, a removal shifts only rows
    // already checked. Names alone are compared, so a file of the same name in another folder is
    // replaced too.
    for (int r = Recent.lastIndex(); r >= 1; --r)
        if (CiEquals(Recent.cell(r, RecentCol::Name), name)) Recent.removeRow(r);
    // The insertion added one row, so a list of ten has at most one too many: index 10, the
    // eleventh.
    if (Recent.rowCount() > kMostRecentFiles) Recent.removeRow(kMostRecentFiles);
    SavePrefs(error, inPlace);
    MenuInstallation();
}

std::vector<RecentFilesWindow::Entry> RecentFilesWindow::entries() const
{
    std::vector<Entry> list;
    for (int r = 0; r < Recent.rowCount(); ++r)
        list.push_back({Recent.cell(r, RecentCol::Name), Recent.cell(r, RecentCol::File),
                        Recent.cellTag(r, RecentCol::File).toString()});
    return list;
}

void RecentFilesWindow::putBack(const std::vector<Entry>& list, QString* error)
{
    while (Recent.rowCount() > 0) Recent.removeRow(Recent.lastIndex());
    for (const Entry& e : list) {
        Recent.addRow({e.name, e.info});
        if (!e.file.isEmpty()) Recent.setCellTag(Recent.lastIndex(), RecentCol::File, e.file);
    }
    SavePrefs(error);
    MenuInstallation();
}

void RecentFilesWindow::SavePrefs(QString* failure, bool* inPlace)
{
    // Cleared first, so it stays false after a successful or skipped write and means something
    // only beside a failure. The failure text is not touched on success.
    if (inPlace) *inPlace = false;
    // One value a line: a value that held a line break would shift every line after it.
    QString text = OneLine(ChatsworthPort().CurrentPort.text(), false) + QLatin1Char('\n');
    for (int r = 0; r < Recent.rowCount(); ++r)
        for (int c : {RecentCol::Name, RecentCol::File}) text += OneLine(Recent.cell(r, c), false) + QLatin1Char('\n');
    // A file saved again is first in the list already: the preferences file holds just this, and
    // writing it again would only cost the save its syncs.
    const QString path = prefsPath();
    // Equal bytes are not enough to skip the write: no cut-off write of the file may be left over
    // either.
    if (CutWritesOf(path).empty() && ReadFileBytes(path) == std::optional<QByteArray>(text.toUtf8())) return;
    QString error;
    WriteKnown known;
    if (WriteTextFile(path, text, &error, nullptr, &known)) return;
    if (inPlace) *inPlace = known.inPlace;
    if (failure)
        *failure = error;
    else
        MsgBox(error, MsgIcon::Caution);
}

void RecentFilesWindow::MenuInstallation()
{
    const int n = Recent.rowCount();
    MenuItem* submenu = FileRecentFiles();
    const int c = submenu ? submenu->count() : 0;
    for (int i = 0; i < n; ++i) {
        // With three entries and five rows, entries 0 to 2 are reused and two are created.
        MenuItem* entry = i < c ? RecentFilesFileItem(i) : NewRecentFilesFileItem();
        if (!entry) continue;
        entry->setText(Recent.cell(i, RecentCol::Name));
        entry->tag = Recent.cellTag(i, RecentCol::File);
    }
}
