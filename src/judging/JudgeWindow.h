#pragma once
// The judging station: student look-up, score entry and the card reader.

#include "app/DataWindow.h"
#include "platform/Controls.h"

class JudgeWindow : public DataWindow {
    Q_OBJECT
public:
    JudgeWindow();

    // The backup light: red while a backup is being written, green otherwise.
    Shape SaveMonitor;
    GroupBox InputGroup;
    RadioButton KBoard;
    RadioButton ACP100;
    RadioButton ACP200;
    // A backup request that came while another backup ran.
    bool MissedBackup = false;

    static QColor red() { return QColor(255, 0, 0); }
    static QColor green() { return QColor(0, 255, 0); }
    bool backupRunning() const { return SaveMonitor.fillColor() == red(); }

    // Requests an automatic backup: made now when none runs, remembered otherwise.
    void RunBackupThread();
    // Puts the card reader into accept mode.
    void ReaderON();
    // Closes the card reader's port; harmless when it is not open.
    void closeSerial();
    // Counts the results rows per category into the set-up's Aud column, then rebuilds the
    // statistics. The argument is not used (callers pass 0).
    void CountAuditioned(int unused);
    // Re-totals every stored judged card under the current set-up and rebuilds the results;
    // `word` ends the closing message ("All Scores have been " + word + ".").
    void ReScoreAll(const QString& word);
};

JudgeWindow& Judge();
