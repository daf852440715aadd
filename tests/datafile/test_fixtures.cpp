// Files of every layout opened through File > Open: what each one sets in the windows, what
// it leaves as a cleared event holds it, and the steps that follow its sections.

#include "DataFileFixture.h"

#include "app/App.h"
#include "judging/ChatsworthPortWindow.h"
#include "judging/JudgeWindow.h"
#include "mail/EmailResultsWindow.h"
#include "mail/SendMailWindowClass.h"
#include "results/RankTieBreakersWindow.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"

#include <QFileInfo>

TEST_F(DataFileTest, EachLayoutOpensToTheStateItsVersionGives)
{
    struct Expect {
        const char* file;
        bool autoSave;               // the program's setting was on before the open
        const char* emailAddress;    // a cleared event's is empty
        const char* username;        // a new mail window's is the program's own
        const char* firstTieRule;    // a cleared event's order begins with rule 0
        int rosterRows;
        int judgedRows;
        bool widthsFitted;           // only after a results section
        const char* scheduleRoom0;
    };
    const Expect expects[] = {
        {"v6_2_full.tvd", false, "reg@example.org", "organiser", "2", 3, 2, true, "00-Flute,01-Piccolo"},
        {"v5_0.tvd", true, "mail50@example.org", "hestorvangle", "3", 1, 1, false, nullptr},
        {"v4_1.tvd", true, "mail41@example.org", "hestorvangle", "0", 0, 0, false, nullptr},
        {"v4_0.tvd", true, "", "hestorvangle", "0", 0, 0, false, nullptr},
        {"v3_4_latin1.tvd", true, "", "hestorvangle", "0", -1, 0, false, nullptr},
        {"v3_2.tvd", true, "", "hestorvangle", "0", 0, 0, false, nullptr},
        {"unversioned.tvd", true, "", "hestorvangle", "0", 0, 0, false, "00-Flute,Oboe,Tuba"},
    };
    for (const Expect& x : expects) {
        SCOPED_TRACE(x.file);
        App().CloseOpenAllWindows();
        App().AutoSave = true;
        ChatsworthPort().CurrentPort.setText(QStringLiteral("2  (COM3)"));
        const QString file = fixture(QString::fromLatin1(x.file));
        const EventRead stored = ReadEventData(bytesOf(file));
        ASSERT_TRUE(stored.ok());
        openFile(file);
        ASSERT_EQ(App().eventName(), stored.event.Setup.Groups.rows[0][1].text);

        EXPECT_EQ(App().AutoSave, x.autoSave);
        EXPECT_EQ(CompanionFile().EmailAddress.text(), QString::fromLatin1(x.emailAddress));
        EXPECT_EQ(SendMailWindow().usernameFld.text(), QString::fromLatin1(x.username));
        EXPECT_EQ(RankTieBreakers().rkTies.rowCount(), 4);
        EXPECT_EQ(RankTieBreakers().rkTies.cellTag(0, 0).toString(), QString::fromLatin1(x.firstTieRule));
        // The card reader's port is this computer's, whatever the file names.
        EXPECT_EQ(ChatsworthPort().CurrentPort.text(), QStringLiteral("2  (COM3)"));
        if (x.rosterRows >= 0) EXPECT_EQ(Students().StudentList.rowCount(), x.rosterRows);
        EXPECT_EQ(Judged().JudgedList.rowCount(), x.judgedRows);
        if (x.scheduleRoom0) EXPECT_EQ(::Setup().Schedule.cell(0, 0), QString::fromLatin1(x.scheduleRoom0));

        // The set-up rebuilds its score-set chooser and shows the stored set.
        SetupWindow& s = ::Setup();
        EXPECT_EQ(s.PopupMenu1.listCount(), int(stored.event.Setup.ScoreSets.size()));
        EXPECT_EQ(s.PopupMenu1.listIndex(), stored.event.Setup.page);
        EXPECT_EQ(s.ScoreLines.cell(0, 1), stored.event.Setup.ScoreSets[size_t(stored.event.Setup.page)][0][1]);
        // The director list keeps at least 13 columns; the taken-slot table every stored room.
        if (Director().DirectorList.rowCount() > 0) EXPECT_GE(Director().DirectorList.columnCount(), 13);
        EXPECT_GE(Students().time.size(), size_t(s.jc + 1));
        // The roster's stored widths stand unless a results section brought the fitting.
        if (!stored.event.Students.time.empty())
            EXPECT_EQ(Students().StudentList.columnWidths() != stored.event.Students.StudentListWidths, x.widthsFitted);
        // Captions stored as "0" list both kinds again when the roster comes to the front.
        EXPECT_NE(Students().Primaries.caption(), QStringLiteral("0"));
        EXPECT_TRUE(Students().visible());
        EXPECT_FALSE(Director().visible());
        EXPECT_FALSE(Judged().OpeningFiles.value());
        EXPECT_EQ(App().CurrentFile, QFileInfo(file).absoluteFilePath());
    }
}

// A versioned file relabels the roster's and the directors' extra columns from its companion
// fields; an unversioned one has none and leaves the lists' headings alone.
TEST_F(DataFileTest, VersionedFilesRelabelTheCompanionColumns)
{
    openFile(fixture(QStringLiteral("v6_2_full.tvd")));
    EXPECT_EQ(Students().StudentList.heading(StudentCol::Extra), QStringLiteral("Shirt Size*"));
    EXPECT_EQ(Director().DirectorList.heading(11), QStringLiteral("Association Number*"));
    EXPECT_EQ(CompanionFile().InputCount.text(), QStringLiteral("2"));

    App().CloseOpenAllWindows();
    const QString before = Director().DirectorList.heading(11);
    openFile(fixture(QStringLiteral("unversioned.tvd")));
    EXPECT_EQ(Director().DirectorList.heading(11), before);
}
