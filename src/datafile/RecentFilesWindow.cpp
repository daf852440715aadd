#include "datafile/RecentFilesWindow.h"

#include "judging/ChatsworthPortWindow.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"

RecentFilesWindow::RecentFilesWindow()
    : DataWindow(QStringLiteral("RecentFiles"), QStringLiteral("RecentFiles"), 500, 300, QString()),
      Recent(this, QStringLiteral("Recent"))
{
    Recent.setBounds(10, 10, 480, 280);
    Recent.setColumnCount(2);
}

RecentFilesWindow& RecentFiles() { return windowInstance<RecentFilesWindow>(); }

namespace {
QString prefsPath() { return PreferencesFolder() + QStringLiteral("/TessivarMyPrefs.txt"); }
} // namespace

void RecentFilesWindow::OpenPrefs()
{
    const std::optional<QString> text = ReadTextFile(prefsPath());
    if (!text) return;
    const QStringList lines = SplitLines(*text);
    if (lines.isEmpty()) return;
    ChatsworthPort().CurrentPort.setText(lines[0]);
    for (int i = 1; i < lines.size(); i += 2) Recent.addRow({lines[i], i + 1 < lines.size() ? lines[i + 1] : QString()});
}

void RecentFilesWindow::SavePrefs()
{
    QString text = ChatsworthPort().CurrentPort.text() + QLatin1Char('\n');
    for (int r = 0; r < Recent.rowCount(); ++r)
        for (int c = 0; c < 2; ++c) text += Recent.cell(r, c) + QLatin1Char('\n');
    WriteTextFile(prefsPath(), text);
}
