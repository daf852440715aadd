#include "datafile/FileDtsWindow.h"

#include "app/App.h"
#include "datafile/EventIdentity.h"
#include "platform/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
constexpr int kName = FileDatesCol::EventName;
constexpr int kDate = FileDatesCol::Saved;
constexpr int kFileName = FileDatesCol::FileName;

// The file's identity rides on the file-name line, after a tab (a file name holds none): an
// earlier version reads the line as the name, and a row it wrote has no identity.
const QChar kIdentitySeparator = QLatin1Char('\t');

QString identityOf(const FileDtsWindow& w, int r)
{
    return w.FDates.cellTag(r, kFileName).toString();
}

// Which rows stand for one file: the file's identity, or, for a row without one, its event name.
QString rowKey(const FileDtsWindow& w, int r)
{
    const QString identity = identityOf(w, r);
    return identity.isEmpty() ? QStringLiteral("event ") + w.FDates.cell(r, kName).toCaseFolded()
                              : QStringLiteral("file ") + identity;
}

// Write permission stands for the lock: the register is read-only between two writes.
void setLocked(const QString& path, bool locked)
{
    if (!QFileInfo::exists(path)) return;
    QFile::Permissions p = QFile::permissions(path);
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser;
    QFile::setPermissions(path, locked ? (p & ~(write | QFile::WriteGroup | QFile::WriteOther)) : (p | write));
}
} // namespace

FileDtsWindow::FileDtsWindow()
    : DataWindow(QStringLiteral("FileDts"), QStringLiteral("File Dates"), 512, 326, QString()),
      FDates(this, QStringLiteral("FDates")),
      CloseMe(this, QStringLiteral("CloseMe"), 412, 292, 80, 20, QStringLiteral("Close"))
{
    FDates.setBounds(20, 14, 472, 266);
    FDates.setColumnCount(3);
    FDates.setHeadings({QStringLiteral("Event Name"), QStringLiteral("Date Last Saved"), QStringLiteral("File Name")});
    // By event name, then by date: a separator below every character keeps one name's rows
    // together whatever the names that begin with it.
    FDates.sortKey = [this](int r, int c) {
        if (c != kName) return FDates.cell(r, c);
        return FDates.cell(r, kName) + QChar(1) + FDates.cell(r, kDate);
    };
    CloseMe.Action = [this] { CloseMe_Action(); };
    // Put away as the event's windows are: Escape and the close box only hide it, as Close does.
    CloseMe.setCancel(true);
}

FileDtsWindow& FileDts() { return windowInstance<FileDtsWindow>(); }

QString FileDtsWindow::fileDatesPath()
{
    return QDir(DocumentsFolder()).filePath(QStringLiteral("Tessivar/TessivarFileInfo.txt"));
}

QString FileDtsWindow::fileDate(const QString& path)
{
    return QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void FileDtsWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    App().columnize(FDates);
}

void FileDtsWindow::CloseMe_Action()
{
    hide();
}

void FileDtsWindow::LoadFDates()
{
    hide();
    const QString path = fileDatesPath();
    if (!QFileInfo::exists(path)) return;
    const std::optional<QString> text = ReadTextFile(path);
    if (!text) return;
    const QStringList lines = SplitLines(*text);
    for (int k = 0; k < lines.size(); k += 3) {
        QString fileName = k + 2 < lines.size() ? lines[k + 2] : QString();
        QString identity;
        if (const qsizetype tab = fileName.lastIndexOf(kIdentitySeparator); tab >= 0) {
            identity = fileName.mid(tab + 1);
            fileName.truncate(tab);
        }
        FDates.addRow({lines[k], k + 1 < lines.size() ? lines[k + 1] : QString(), fileName});
        if (!identity.isEmpty()) FDates.setCellTag(FDates.lastIndex(), kFileName, identity);
    }
    CleanOldFiles();
}

void FileDtsWindow::AddFDates(const QString& path, QString* error, bool* inPlace)
{
    const QString name = App().eventName();
    const QString identity = App().eventFile().fileIdentity();
    // The file's earlier row, and a row an earlier version kept for the event's name, which this
    // save follows.
    for (int r = FDates.lastIndex(); r >= 0; --r) {
        const QString rowIdentity = identityOf(*this, r);
        if (rowIdentity.isEmpty() ? CiEquals(FDates.cell(r, kName), name) : rowIdentity == identity)
            FDates.removeRow(r);
    }
    FDates.addRow({name, fileDate(path), QFileInfo(path).fileName()});
    FDates.setCellTag(FDates.lastIndex(), kFileName, identity);
    CleanOldFiles();
    SaveFDates(error, inPlace);
}

void FileDtsWindow::SaveFDates(QString* failure, bool* inPlace)
{
    if (inPlace) *inPlace = false;
    if (FDates.rowCount() == 0) return;
    const QString path = fileDatesPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString text;
    // One value a line: a name that held a line break would shift every row after it.
    for (int r = 0; r < FDates.rowCount(); ++r) {
        const QString identity = identityOf(*this, r);
        text += OneLine(FDates.cell(r, kName), false) + QLatin1Char('\n') + OneLine(FDates.cell(r, kDate), false) +
                QLatin1Char('\n') + OneLine(FDates.cell(r, kFileName), false).remove(kIdentitySeparator) +
                (identity.isEmpty() ? QString() : kIdentitySeparator + identity) + QLatin1Char('\n');
    }
    setLocked(path, false);
    QString error;
    WriteKnown known;
    if (!WriteTextFile(path, text, &error, nullptr, &known)) {
        if (inPlace) *inPlace = known.inPlace;
        if (failure)
            *failure = error;
        else
            MsgBox(error, MsgIcon::Caution);
    }
    setLocked(path, true);
}

void FileDtsWindow::CleanOldFiles()
{
    std::vector<char> drop(size_t(FDates.rowCount()), 0);
    for (int r = 0; r < FDates.rowCount(); ++r) drop[size_t(r)] = FDates.cell(r, kDate).isEmpty();
    FDates.removeRows(drop);
    std::vector<QString> keys;
    for (int r = 0; r < FDates.rowCount(); ++r) keys.push_back(FDates.sortKey(r, kName));
    FDates.sortByKeys(keys, true);
    // A name's newest row comes first: every later row of the same file goes.
    drop.assign(size_t(FDates.rowCount()), 0);
    QSet<QString> seen;
    for (int r = 0; r < FDates.rowCount(); ++r) {
        const QString key = rowKey(*this, r);
        drop[size_t(r)] = seen.contains(key);
        seen.insert(key);
    }
    FDates.removeRows(drop);
}

void FileDtsWindow::CheckFDates()
{
    if (!QFileInfo::exists(amf)) return;
    const QString opened = fileDate(amf);
    const QString openedName = QFileInfo(amf).fileName();
    const QString event = App().eventName();
    for (int r = 0; r < FDates.rowCount(); ++r) {
        // The same file's row; a row an earlier version kept stands for every file of its event.
        const QString identity = identityOf(*this, r);
        const bool sameFile = identity.isEmpty() ? CiEquals(FDates.cell(r, kName), event) : identity == amfFile;
        if (!sameFile || !(opened < FDates.cell(r, kDate))) continue;
        Beep();
        MsgBox(QStringLiteral("The ") + FDates.cell(r, kName) + QStringLiteral(" file (") + openedName +
                   QStringLiteral(") that you are opening is older than your most recently saved file. ") + kEol +
                   kEol + QStringLiteral("If you opened this file in error, do NOT save this file. Open the correct one. ") +
                   kEol + kEol + openedName + QStringLiteral(" date/time: ") + opened + kEol + kEol +
                   QStringLiteral("The most recent file (") + FDates.cell(r, kFileName) + QStringLiteral("): ") +
                   FDates.cell(r, kDate),
               MsgIcon::Caution);
        return;
    }
}
