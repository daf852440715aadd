#include "platform/core/Files.h"

#include "support/headless/ChildTest.h"
#include "support/headless/CutOffWrite.h"
#include "support/headless/FileSizeLimit.h"
#include "support/headless/CaseFoldingFolder.h"
#include "support/headless/ReadOnlyMount.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <unistd.h>


namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every test runs with TESSIVAR_HOME set to a fresh temporary folder, so that
// nothing lands on the real desktop; the previous setting is restored after.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(work_.isValid());
        hadHome_ = qEnvironmentVariableIsSet("TESSIVAR_HOME");
        oldHome_ = qgetenv("TESSIVAR_HOME");
        hadProgram_ = qEnvironmentVariableIsSet("TESSIVAR_PROGRAM_DIR");
        oldProgram_ = qgetenv("TESSIVAR_PROGRAM_DIR");
        qputenv("TESSIVAR_HOME", QFile::encodeName(home_.path()));
        qunsetenv("TESSIVAR_PROGRAM_DIR");
    }
    void TearDown() override
    {
        if (hadHome_)
            qputenv("TESSIVAR_HOME", oldHome_);
        else
            qunsetenv("TESSIVAR_HOME");
        if (hadProgram_)
            qputenv("TESSIVAR_PROGRAM_DIR", oldProgram_);
        else
            qunsetenv("TESSIVAR_PROGRAM_DIR");
    }
    QString homePath(const QString& sub) const { return QDir::cleanPath(home_.filePath(sub)); }
    // Starts this test program running one of the child tests below on `file`, under `wrapper`
    // (a program that runs it, with its own arguments) when one is given.
    static void startChild(QProcess& p, const QString& test, const QString& file, const QStringList& wrapper = {})
    {
        QProcessEnvironment env = ChildTestEnvironment();
        env.insert(QStringLiteral("TESSIVAR_CHILD_FILE"), file);
        // The leak checker of a sanitizer build cannot run in a program another watches
        // (strace): it would end the child with a failure of its own. The parent's is checked.
        if (!wrapper.isEmpty())
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        p.setProcessEnvironment(env);
        const QStringList own{QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_also_run_disabled_tests"),
                              QStringLiteral("--gtest_filter=FilesTest.DISABLED_") + test};
        const QStringList all = wrapper + own;
        p.start(all.first(), all.mid(1));
        ASSERT_TRUE(p.waitForStarted());
    }
    // Reads the child's output until a line holds `marker` (with a generous ceiling).
    static bool waitForLine(QProcess& p, const QByteArray& marker, QByteArray& said)
    {
        const QDeadlineTimer deadline(120000);
        while (!said.contains(marker + '\n')) {
            if (deadline.hasExpired() || p.state() == QProcess::NotRunning) return false;
            p.waitForReadyRead(int(std::min<qint64>(100, deadline.remainingTime())));
            said += p.readAll();
        }
        return true;
    }
    QString workPath(const QString& name) const { return work_.filePath(name); }
    // Runs the child test on `file` under strace, watching the system calls `traced`, and gives
    // the calls in the order the system saw them, each whole (one a thread left for another is
    // joined again with its end). Empty, the test skipped and why said, where strace cannot watch.
    void watchCalls(const QString& test, const QString& file, const QString& traced, QStringList& calls)
    {
        calls.clear();
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty()) GTEST_SKIP() << "this machine has no strace to watch a program's system calls";
        const QString log = homePath("calls.log");
        QFile::remove(log);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        startChild(child, test, file,
                   {strace, QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                    QStringLiteral("trace=") + traced});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        if (child.exitCode() != 0 && !QFileInfo(log).size())
            GTEST_SKIP() << "strace may not watch a program here: " << output.toStdString();
        ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
        QHash<QString, QString> begun;
        // Each line begins with the process or thread number, padded with blanks.
        static const QRegularExpression unfinished(QStringLiteral("^(\\d+)\\s+(.*) <unfinished \\.\\.\\.>$"));
        static const QRegularExpression resumed(QStringLiteral("^(\\d+)\\s+<\\.\\.\\. \\w+ resumed>(.*)$"));
        static const QRegularExpression whole(QStringLiteral("^(\\d+)\\s+(.*)$"));
        for (const QString& line : QString::fromUtf8(readBytes(log)).split(QLatin1Char('\n'))) {
            if (const QRegularExpressionMatch m = unfinished.match(line); m.hasMatch())
                begun[m.captured(1)] = m.captured(2);
            else if (const QRegularExpressionMatch m = resumed.match(line); m.hasMatch())
                calls << begun.take(m.captured(1)) + m.captured(2);
            else if (const QRegularExpressionMatch m = whole.match(line); m.hasMatch())
                calls << m.captured(2);
        }
    }

    QTemporaryDir home_;
    QTemporaryDir work_;

private:
    bool hadHome_ = false;
    bool hadProgram_ = false;
    QByteArray oldHome_;
    QByteArray oldProgram_;
};

TEST_F(FilesTest, FoldersLiveUnderTheTestHome)
{
    EXPECT_EQ(DesktopFolder(), homePath("Desktop"));
    EXPECT_EQ(PreferencesFolder(), homePath("Preferences"));
    EXPECT_EQ(DocumentsFolder(), homePath("Documents"));
    EXPECT_EQ(TrashFolder(), homePath("Trash"));
    EXPECT_EQ(DataFolder(), homePath("Data"));
    for (const char* sub : {"Desktop", "Preferences", "Documents", "Trash", "Data"})
        EXPECT_TRUE(QFileInfo(homePath(sub)).isDir()) << sub << " is created on demand";

    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
    qputenv("TESSIVAR_PROGRAM_DIR", QFile::encodeName(workPath("prog")));
    EXPECT_EQ(ProgramFolder(), QDir::cleanPath(workPath("prog")));
}

TEST_F(FilesTest, FoldersFollowTheVariableWhenItChanges)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    qputenv("TESSIVAR_HOME", QFile::encodeName(other.path()));
    EXPECT_EQ(DesktopFolder(), QDir::cleanPath(other.filePath("Desktop")));
}

TEST_F(FilesTest, TheDataFolderIsTheApplicationsOwnWithoutTheVariable)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    qunsetenv("TESSIVAR_HOME");
    const QString folder = DataFolder();
    if (hadData)
        qputenv("XDG_DATA_HOME", oldData);
    else
        qunsetenv("XDG_DATA_HOME");
    // A folder of this application's own inside the user's data folder, made on demand.
    EXPECT_TRUE(folder.startsWith(QDir::cleanPath(data.path()) + QLatin1Char('/'))) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/') + QCoreApplication::applicationName())) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(FilesTest, RoundTripIsUtf8WithoutByteOrderMark)
{
    const QString text = QString::fromUtf8("Zoë Ångström\r\n07-Trumpet\t音楽\n€5\n");
    const QString path = workPath("round.txt");
    QString error;
    ASSERT_TRUE(WriteTextFile(path, text, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), text.toUtf8());
    EXPECT_EQ(ReadTextFile(path), text);

    // Overwriting replaces the whole content, also with a shorter text.
    ASSERT_TRUE(WriteTextFile(path, "x"));
    EXPECT_EQ(ReadTextFile(path), QString("x"));
}

TEST_F(FilesTest, ReadingFallsBackToTheWindowsCodePageForInvalidUtf8)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray("Caf\xE9\r\nna\xEFve\n"), QString::fromUtf8("Café\r\nnaïve\n")},
        // A Windows editor's apostrophes, quotes, dashes and euro: never invisible controls.
        {QByteArray("St. Mary\x92s School, O\x92Neill, D\x92\x41rcy"),
         QString::fromUtf8("St. Mary’s School, O’Neill, D’Arcy")},
        {QByteArray("\x93Jazz\x94 \x96 \x97 \x85 \x80\x39 \x91\x9C\x8C\x99"),
         QString::fromUtf8("“Jazz” – — … €9 ‘œŒ™")},
        // The five bytes the code page leaves undefined show as the replacement mark; the
        // bytes either side of 0x80 to 0x9F stay Latin-1.
        {QByteArray("\x81\x8D\x8F\x90\x9D|\x7F\xA0\xFF"),
         QString::fromUtf8("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD|\x7F\u00A0ÿ")},
        // valid UTF-8 in front does not rescue a later invalid byte
        {QByteArray("\xC3\xA9t\xE9"), QString::fromLatin1("\xC3\xA9t\xE9")},
        // an overlong encoding and a truncated sequence are not UTF-8
        {QByteArray("\xC0\xAF"), QString::fromLatin1("\xC0\xAF")},
        {QByteArray("ab\xE2\x82"), QString::fromUtf8("abâ‚")},
        {QByteArray("\xEF\xBB\xBFok"), QString("ok")},
        {QByteArray("\xEF\xBB\xBF\xE9t\xE9"), QString::fromLatin1("\xE9t\xE9")},
        {QByteArray(), QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = workPath(QString("case%1.txt").arg(n++));
        writeBytes(path, c.bytes);
        const auto text = ReadTextFile(path);
        ASSERT_TRUE(text.has_value()) << c.bytes.toHex().constData();
        EXPECT_EQ(*text, c.text) << c.bytes.toHex().constData();
    }
}

// A Windows file passed once through a converter that took it for Latin-1 (a web form, a
// mail program) is valid UTF-8 whose marks are the controls U+0080 to U+009F: "O’Neill" arrives
// as C2 92. No organiser's text holds those controls; they read as the code page's marks, in
// UTF-8 and UTF-16 alike, as the same bytes do unconverted.
TEST_F(FilesTest, ControlsThatStandForTheWindowsMarksReadAsTheMarks)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray("St. Mary\xC2\x92s, O\xC2\x92Neill, \xC2\x93Jazz\xC2\x94 \xC2\x96 \xC2\x80\x39"),
         QString::fromUtf8("St. Mary’s, O’Neill, “Jazz” – €9")},
        // Accents written right stay as they are beside them; undefined ones show as the mark.
        {QByteArray("Jos\xC3\xA9 D\xC2\x92\x41rcy \xC2\x81"), QString::fromUtf8("José D’Arcy \uFFFD")},
        {QByteArray("\xEF\xBB\xBFO\xC2\x92Neill"), QString::fromUtf8("O’Neill")},
        {QByteArray("\xFF\xFEO\0\x92\0N\0", 8), QString::fromUtf8("O’N")},
        {QByteArray("\xFE\xFF\0O\0\x92\0N", 8), QString::fromUtf8("O’N")},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = workPath(QString("c1-%1.txt").arg(n++));
        writeBytes(path, c.bytes);
        EXPECT_EQ(ReadTextFile(path), std::optional<QString>(c.text)) << c.bytes.toHex().constData();
    }
}

TEST_F(FilesTest, ReadingFollowsAByteOrderMark)
{
    const QString text = QString::fromUtf8("Café\r\nnaïve\n");
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (const QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {le, text},
        {be, text},
        {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), text},
        {QByteArray("\xFF\xFE"), QString()},
        // a last odd byte of UTF-16 is a damaged character, not a reason to fail
        {QByteArray("\xFF\xFEo\x00k\x00!", 7), QString::fromUtf8("ok\uFFFD")},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = workPath(QString("bom%1.txt").arg(n++));
        writeBytes(path, c.bytes);
        EXPECT_EQ(ReadTextFile(path), c.text) << c.bytes.toHex().constData();
    }
}

TEST_F(FilesTest, ReadingWhatIsNotAFileGivesNothing)
{
    EXPECT_FALSE(ReadTextFile(workPath("missing.txt")).has_value());
    EXPECT_FALSE(ReadTextFile(work_.path()).has_value());
}

TEST_F(FilesTest, WritingIntoAMissingFolderFailsWithAReadableReason)
{
    const QString path = workPath("no such folder/data.txt");
    QString error;
    EXPECT_FALSE(WriteTextFile(path, "text", &error));
    EXPECT_EQ(error, QStringLiteral("Could not write the file \"%1\": the folder \"%2\" does not exist.")
                         .arg(path, workPath("no such folder")));
    EXPECT_FALSE(QFileInfo::exists(workPath("no such folder")));
    EXPECT_FALSE(WriteTextFile(path, "text")); // no error text wanted: no crash
}

// A folder that could not be made, because a plain file stands where it or a folder above it
// should be, or because the disk under it is read-only, is said in the system's words: the
// folder does not merely not exist.
TEST_F(FilesTest, AFolderThatCouldNotBeMadeIsSaidInTheSystemsWords)
{
    writeBytes(workPath("plain"), "a file, not a folder");
    const QString stick = workPath("stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    const auto expectReason = [](const QString& path, const QString& reason) {
        QString error;
        EXPECT_FALSE(WriteTextFile(path, "text", &error));
        EXPECT_EQ(error, QStringLiteral("Could not write the file \"%1\": %2.").arg(path, reason));
    };
    {
        SCOPED_TRACE("a plain file where the folder should be");
        expectReason(workPath("plain/data.txt"), QStringLiteral("Not a directory"));
    }
    {
        SCOPED_TRACE("a plain file above the folder");
        expectReason(workPath("plain/home/Preferences/data.txt"), QStringLiteral("Not a directory"));
    }
    ReadOnlyMount readOnly(stick);
    if (!readOnly.ok()) GTEST_SKIP() << "this machine lets the tests mount no read-only folder";
    SCOPED_TRACE("a folder under a read-only disk");
    expectReason(stick + "/Preferences/Tessivar/data.txt", QStringLiteral("Read-only file system"));
}

TEST_F(FilesTest, WritingOverAFolderFailsAndLeavesItAlone)
{
    const QString dir = workPath("event.tvd");
    ASSERT_TRUE(QDir().mkpath(dir));
    writeBytes(dir + "/inside.txt", "kept");
    QString error;
    EXPECT_FALSE(WriteTextFile(dir, "text", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_EQ(readBytes(dir + "/inside.txt"), "kept");
}

// A write that fails half-way (here: the file size limit, as a nearly full disk would) must
// leave the previous copy whole, no temporary file behind, and say which file and why. A file
// under the write buffer's size is written only at the end, when the buffer is emptied: that
// last write fails as surely as a large file's first.
TEST_F(FilesTest, AFailedWriteKeepsThePreviousCopyAndSaysWhy)
{
    const struct {
        const char* what;
        rlim_t limit;
        qsizetype size;
        FileAccess access;
    } cases[] = {
        {"a small file cut at 4 KB", 4096, 9309, FileAccess::Default},
        {"a small file, owner only", 4096, 9309, FileAccess::OwnerOnly},
        {"a large file cut at 64 KB", 64 * 1024, 1024 * 1024, FileAccess::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = workPath("event.tvd");
        writeBytes(path, "the last good copy\n");
        QString error;
        bool ok = true;
        {
            FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.ok());
            ok = WriteFileBytes(path, QByteArray(c.size, 'x'), &error, c.access);
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains("event.tvd")) << error.toStdString();
        EXPECT_TRUE(error.contains("File too large")) << error.toStdString();
        EXPECT_FALSE(error.contains("Unknown error")) << error.toStdString();
        EXPECT_EQ(readBytes(path), QByteArray("the last good copy\n"));
        EXPECT_EQ(QDir(work_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"event.tvd"});
    }
    // Under the limit the same writes go through.
    FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.ok());
    EXPECT_TRUE(WriteFileBytes(workPath("event.tvd"), QByteArray(9309, 'y')));
    EXPECT_EQ(readBytes(workPath("event.tvd")), QByteArray(9309, 'y'));
}

// Writing on a read-only disk: the system's reason, once, and the path once; the file that was
// there stays as it was.
TEST_F(FilesTest, AReadOnlyDiskIsSaidInTheSystemsWords)
{
    const QString folder = workPath("stick");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString existing = folder + "/event.tvd";
    writeBytes(existing, "the last good copy\n");
    ReadOnlyMount readOnly(folder);
    if (!readOnly.ok()) GTEST_SKIP() << "this machine lets the tests mount no read-only folder";
    for (const QString& path : {existing, folder + "/new.tvd"}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(WriteFileBytes(path, "new contents\n", &error));
        EXPECT_EQ(error, QStringLiteral("Could not write the file \"%1\": Read-only file system.").arg(path));
    }
    EXPECT_EQ(readBytes(existing), QByteArray("the last good copy\n"));
}

TEST_F(FilesTest, AppendingExtendsOrCreates)
{
    const QString path = workPath("log.txt");
    ASSERT_TRUE(AppendTextFile(path, "one\n"));
    ASSERT_TRUE(AppendTextFile(path, QString::fromUtf8("twö\n")));
    EXPECT_EQ(ReadTextFile(path), QString::fromUtf8("one\ntwö\n"));

    // A Latin-1 file stays readable as a whole after an append.
    const QString old = workPath("old.txt");
    writeBytes(old, "Caf\xE9\n");
    ASSERT_TRUE(AppendTextFile(old, QString::fromUtf8("naïve\n")));
    EXPECT_EQ(ReadTextFile(old), QString::fromUtf8("Café\nnaïve\n"));

    QString error;
    EXPECT_FALSE(AppendTextFile(workPath("missing/log.txt"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FilesTest, MoveToTrashUnderTheTestHome)
{
    const QString a = workPath("backup.txt");
    writeBytes(a, "first");
    ASSERT_TRUE(MoveToTrash(a));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(readBytes(homePath("Trash/backup.txt")), "first");

    // A second file of the same name does not replace the first.
    writeBytes(a, "second");
    QString where;
    ASSERT_TRUE(MoveToTrash(a, &where));
    EXPECT_EQ(where, homePath("Trash/backup 2.txt"));
    EXPECT_EQ(readBytes(homePath("Trash/backup.txt")), "first");
    EXPECT_EQ(readBytes(homePath("Trash/backup 2.txt")), "second");

    const QString dir = workPath("folder");
    ASSERT_TRUE(QDir().mkpath(dir + "/sub"));
    ASSERT_TRUE(MoveToTrash(dir));
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_TRUE(QFileInfo(homePath("Trash/folder/sub")).isDir());

    EXPECT_FALSE(MoveToTrash(workPath("nothing here")));

    // A trash that cannot take the file (here a plain file stands where it should be) leaves it
    // in its place.
    ASSERT_TRUE(QDir(homePath("Trash")).removeRecursively());
    writeBytes(homePath("Trash"), "not a folder");
    writeBytes(a, "third");
    EXPECT_FALSE(MoveToTrash(a));
    EXPECT_EQ(readBytes(a), "third");
}

} // namespace

// A write cut off between writing its new copy and giving it the file's name (the program
// killed, the power gone at that moment) leaves its note and its copy beside the file. The next
// write of the file clears those away once its own file is in place (the copy to the trash), and
// a failed write leaves them (one may be the newest whole copy). Everything else beside the file
// is the organiser's, however much it looks like a copy: copies kept by hand under names a
// temporary copy could have, notes of writes of other files, a look-alike note that is not the
// program's. None of it is read, moved or removed.
// A program killed just after making a write's note, before its lines were written, leaves the
// note empty (or holding their beginning) and no copy. Such a note is cleared away by the next
// write of its file; a file of the same kind of name holding anything else stays.
TEST_F(FilesTest, ANoteCutOffBeforeItsCopyIsClearedAwayByTheNextWrite)
{
    const QString path = workPath("results.txt");
    writeBytes(path, "the last good copy\n");
    const QByteArray heading = "Tessivar write in progress\nfile\tresults.txt\ncopy\t.results.txt-QwErTy.tessivar-copy\n";
    const struct {
        const char* name;
        QByteArray bytes;
        bool cleared;
    } cases[] = {
        {".results.txt-AbCdEf.tessivar-note", "", true},
        {".results.txt-GhIjKl.tessivar-note", "Tessivar wri", true},
        {".results.txt-QwErTy.tessivar-note", heading, true},
        {".results.txt-MnOpQr.tessivar-note", "my own notes", false},
        {".results.txt-StUvWx.tessivar-note", heading, false},  // names another write's copy
        {".results.txt-12345a.tessivar-note", "", false},
        {".other.txt-AbCdEf.tessivar-note", "", false},
    };
    for (const auto& c : cases) writeBytes(workPath(c.name), c.bytes);
    // An empty note whose copy is there is not one cut before its copy.
    writeBytes(workPath(".results.txt-YzAbCd.tessivar-note"), "");
    writeBytes(workPath(".results.txt-YzAbCd.tessivar-copy"), "somebody's");

    QString error;
    ASSERT_TRUE(WriteTextFile(path, "the new results\n", &error)) << error.toStdString();
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(workPath(c.name)), !c.cleared) << c.name;
    EXPECT_TRUE(QFileInfo::exists(workPath(".results.txt-YzAbCd.tessivar-note")));
    EXPECT_EQ(readBytes(workPath(".results.txt-YzAbCd.tessivar-copy")), QByteArray("somebody's"));
    EXPECT_EQ(readBytes(workPath(".other.txt-AbCdEf.tessivar-note")), QByteArray());
}

TEST_F(FilesTest, AWriteClearsAwayOnlyTheCopiesItsOwnCutOffWritesLeft)
{
    const QString path = workPath("results.txt");
    writeBytes(path, "the last good copy\n");
    // Writes cut off as a killed program's would be, by the writer itself.
    const QString whole = CutOffWrite(path, "the copy the cut write made, whole\n");
    const QString partial = CutOffWrite(path, "the copy of a write cut off part-way\n");
    ASSERT_TRUE(QFile::resize(partial, 20));
    const QString otherFiles = CutOffWrite(workPath("other.txt"), "another file's write\n");
    ASSERT_EQ(CutWritesOf(path).size(), 2u);

    const QStringList usersFiles{"results.txt.backup", "results.txt.OLDONE", "results.txt.Friday",
                                 "results.txt.before", "results.txt.AbCdEf", "Results.txt.AbCdEf",
                                 ".results.txt-AbCdEf.tessivar-note", ".results.txt-AbCdEf.tessivar-copy"};
    for (const QString& name : usersFiles) writeBytes(workPath(name), name.toUtf8());
    ASSERT_TRUE(QFile::setPermissions(workPath("results.txt.OLDONE"), QFileDevice::ReadOwner));
    auto folder = [&] { return QDir(work_.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot); };
    const QStringList before = folder();
    const std::vector<CutWrite> cuts = CutWritesOf(path);

    {
        FileSizeLimit limit(4);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(WriteTextFile(path, "a write the disk cannot take\n"));
    }
    EXPECT_EQ(folder(), before);

    QString error;
    ASSERT_TRUE(WriteTextFile(path, "the new results\n", &error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), QByteArray("the new results\n"));
    QStringList left = before;
    for (const CutWrite& cut : cuts) {
        left.removeOne(QFileInfo(cut.note).fileName());
        left.removeOne(QFileInfo(cut.copy).fileName());
    }
    EXPECT_EQ(folder(), left);
    EXPECT_EQ(readBytes(homePath("Trash/" + QFileInfo(whole).fileName())), QByteArray("the copy the cut write made, whole\n"));
    EXPECT_EQ(readBytes(homePath("Trash/" + QFileInfo(partial).fileName())), QByteArray("the copy of a write cut off part-way\n").left(20));
    for (const QString& name : usersFiles) EXPECT_EQ(readBytes(workPath(name)), name.toUtf8()) << name.toStdString();
    EXPECT_EQ(QFileInfo(workPath("results.txt.OLDONE")).permissions() & QFileDevice::WriteOwner, 0);
    EXPECT_TRUE(CutWritesOf(path).empty());
    ASSERT_EQ(CutWritesOf(workPath("other.txt")).size(), 1u);
    EXPECT_EQ(CutWritesOf(workPath("other.txt")).front().copy, otherFiles);
}

// The file a child test below writes, from the parent.
static QString childFile()
{
    return qEnvironmentVariable("TESSIVAR_CHILD_FILE");
}

// Writes the file once; then looks for a file named after it, a mark in the record of the
// system calls the parent reads, of the moment the write was said done.
TEST_F(FilesTest, DISABLED_WriteOnceAndSayDone)
{
    QString error;
    ASSERT_TRUE(WriteTextFile(childFile(), "the new results\n", &error)) << error.toStdString();
    ::access(QFile::encodeName(childFile() + QStringLiteral(".said-done")).constData(), F_OK);
}

// A write said done is on the disk whatever the disk keeps of the order of changes in a folder
// (a memory stick may keep a later one and lose an earlier one at a power cut): the note is synced
// before the copy it names is made, the copy before it takes the file's name, and the folder after
// that, before the note goes (else a lost rename would leave a copy nothing names) and before the
// write is said done. No other sync is made: each one a save waits for. Watched in the system
// calls of a program that writes.
TEST_F(FilesTest, AWriteIsOnTheDiskBeforeItIsSaidDone)
{
    const QString file = workPath("results.txt");
    writeBytes(file, "the last results\n");
    QStringList calls;
    ASSERT_NO_FATAL_FAILURE(watchCalls(QStringLiteral("WriteOnceAndSayDone"), file,
                                       QStringLiteral("open,openat,fsync,fdatasync,rename,renameat,renameat2,unlink,"
                                                      "unlinkat,access,faccessat,faccessat2"),
                                       calls));
    if (IsSkipped()) return;
    ASSERT_EQ(readBytes(file), QByteArray("the new results\n"));

    // The writer's steps, in the order the system saw them.
    const QString folder = QFileInfo(file).absolutePath();
    static const QRegularExpression opened(QStringLiteral("^open(?:at)?\\((?:AT_FDCWD, )?\"([^\"]*)\", ([A-Z_|]+).*= (\\d+)$"));
    static const QRegularExpression synced(QStringLiteral("^f(?:data)?sync\\((\\d+)\\)\\s*= 0$"));
    QHash<QString, QString> openFiles;
    QStringList steps;
    for (const QString& call : calls) {
        if (const QRegularExpressionMatch m = opened.match(call); m.hasMatch()) {
            openFiles[m.captured(3)] = m.captured(1);
            const bool made = m.captured(2).contains(QLatin1String("O_CREAT"));
            if (made && m.captured(1).endsWith(QLatin1String(".tessivar-note"))) steps << "note made";
            if (made && m.captured(1).endsWith(QLatin1String(".tessivar-copy"))) steps << "copy made";
        } else if (const QRegularExpressionMatch m = synced.match(call); m.hasMatch()) {
            const QString synced = openFiles.value(m.captured(1));
            if (synced == folder) steps << "folder synced";
            else if (synced.endsWith(QLatin1String(".tessivar-note"))) steps << "note synced";
            else if (synced.endsWith(QLatin1String(".tessivar-copy"))) steps << "copy synced";
            else steps << "other synced: " + synced;
        } else if (call.startsWith(QLatin1String("rename")) && call.contains(QLatin1String(".tessivar-copy\""))) {
            steps << "copy took the file's name";
        } else if (call.startsWith(QLatin1String("unlink")) && call.contains(QLatin1String(".tessivar-note\""))) {
            steps << "note removed";
        } else if (call.contains(QLatin1String(".said-done\""))) {
            steps << "said done";
        }
    }
    EXPECT_EQ(steps.join(QStringLiteral(" > ")).toStdString(),
              "note made > note synced > copy made > copy synced > copy took the file's name > folder synced > note "
              "removed > said done")
        << calls.join(QLatin1Char('\n')).toStdString();
}

// Adds a line to the file once; then looks for a file named after it, as above.
TEST_F(FilesTest, DISABLED_AppendOnceAndSayDone)
{
    QString error;
    ASSERT_TRUE(AppendToFileDurably(childFile(), "the second line\n", &error)) << error.toStdString();
    ::access(QFile::encodeName(childFile() + QStringLiteral(".said-done")).constData(), F_OK);
}

// A line added to a record that grows a line at a time is on the disk before it is said written:
// the file's bytes are synced after they are written and before the append answers.
TEST_F(FilesTest, ALineAppendedIsOnTheDiskBeforeItIsSaidDone)
{
    const QString file = workPath("record.txt");
    writeBytes(file, "the first line\n");
    QStringList calls;
    ASSERT_NO_FATAL_FAILURE(watchCalls(QStringLiteral("AppendOnceAndSayDone"), file,
                                       QStringLiteral("open,openat,write,pwrite64,fsync,fdatasync,access,faccessat,"
                                                      "faccessat2"),
                                       calls));
    if (IsSkipped()) return;
    ASSERT_EQ(readBytes(file), QByteArray("the first line\nthe second line\n"));

    static const QRegularExpression opened(QStringLiteral("^open(?:at)?\\((?:AT_FDCWD, )?\"([^\"]*)\", .*= (\\d+)$"));
    static const QRegularExpression written(QStringLiteral("^p?write(?:64)?\\((\\d+), .*= \\d+$"));
    static const QRegularExpression synced(QStringLiteral("^f(?:data)?sync\\((\\d+)\\)\\s*= 0$"));
    QHash<QString, QString> openFiles;
    QStringList steps;
    for (const QString& call : calls) {
        if (const QRegularExpressionMatch m = opened.match(call); m.hasMatch()) {
            openFiles[m.captured(2)] = m.captured(1);
        } else if (const QRegularExpressionMatch m = written.match(call); m.hasMatch()) {
            if (openFiles.value(m.captured(1)) == file) steps << "line written";
        } else if (const QRegularExpressionMatch m = synced.match(call); m.hasMatch()) {
            if (openFiles.value(m.captured(1)) == file) steps << "file synced";
        } else if (call.contains(QLatin1String(".said-done\""))) {
            steps << "said done";
        }
    }
    EXPECT_EQ(steps.join(QStringLiteral(" > ")).toStdString(), "line written > file synced > said done")
        << calls.join(QLatin1Char('\n')).toStdString();
}

// Writes the file, and holds the write as its copy is whole, before it takes the file's name,
// as a copy of the program does that is saving the file at that moment, until it is ended.
TEST_F(FilesTest, DISABLED_WriteAndHoldBeforeTheCopyTakesItsName)
{
    SetBeforeCopyTakesItsNameForTests([](const QString&, const QString&) {
        std::printf("copy whole\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {}
        return false;
    });
    WriteTextFile(childFile(), "the other copy's results\n");
}

// Two copies of the program on one file (two accounts, or two computers on a shared folder): a
// write the other copy has under way, its writer still running, is not a cut-off write. Its
// copy is neither taken nor cleared away, and a write of the file meanwhile is refused in words
// that say who is writing it, rather than put in place to be written over a moment later. Once
// that copy has stopped without finishing, its write is a cut-off one like any other.
TEST_F(FilesTest, AWriteAnotherCopyOfTheProgramHasUnderWayIsLeftAlone)
{
    const QString file = workPath("results.txt");
    writeBytes(file, "the last results\n");
    QProcess other;
    startChild(other, QStringLiteral("WriteAndHoldBeforeTheCopyTakesItsName"), file);
    const auto end = qScopeGuard([&] {
        other.kill();
        other.waitForFinished(10000);
    });
    QByteArray said;
    ASSERT_TRUE(waitForLine(other, "copy whole", said)) << said.toStdString();
    const QStringList itsOwn = QDir(work_.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(itsOwn.size(), 3) << itsOwn.join(QLatin1Char('|')).toStdString();

    EXPECT_TRUE(CutWritesOf(file).empty());
    EXPECT_TRUE(FilesWithCutWritesIn(work_.path()).isEmpty());
    QString error;
    EXPECT_FALSE(WriteTextFile(file, "this copy's results\n", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not write the file \"%1\": another copy of Tessivar on this "
                                                "computer (process %2) began saving it at ")
                                     .arg(QDir::toNativeSeparators(file))
                                     .arg(other.processId())))
        << error.toStdString();
    EXPECT_EQ(readBytes(file), QByteArray("the last results\n"));
    EXPECT_EQ(QDir(work_.path()).entryList(QDir::Files | QDir::Hidden), itsOwn);
    EXPECT_TRUE(QDir(homePath("Trash")).entryList(QDir::Files | QDir::Hidden).isEmpty());

    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    ASSERT_EQ(CutWritesOf(file).size(), 1u);
    EXPECT_EQ(readBytes(CutWritesOf(file).front().copy), QByteArray("the other copy's results\n"));
    EXPECT_TRUE(WriteTextFile(file, "this copy's results\n", &error)) << error.toStdString();
}

// The program's copies are plain files. A folder, or a link (to a file, or to nothing), standing
// under the name a note gives its copy is someone else's: a write of the file clears the note
// away and leaves that where it is, as it is.
TEST_F(FilesTest, AFolderOrALinkUnderACopysNameIsLeftWhereItIs)
{
    const QString file = workPath("results.txt");
    const QString elsewhere = homePath("kept.txt");
    writeBytes(elsewhere, "kept elsewhere\n");
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"a folder", [](const QString& at) { return QDir().mkpath(at) && QFile(at + "/inside.txt").open(QIODevice::WriteOnly); }},
        {"a link to a file", [&](const QString& at) { return QFile::link(elsewhere, at); }},
        {"a link to nothing", [&](const QString& at) { return QFile::link(homePath("nothing.txt"), at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file, "the last results\n");
        const QString copy = CutOffWrite(file, "a cut write's copy\n");
        ASSERT_TRUE(QFile::remove(copy));
        ASSERT_TRUE(c.make(copy));
        const QFileInfo before(copy);
        QString error;
        ASSERT_TRUE(WriteTextFile(file, "the new results\n", &error)) << error.toStdString();
        const QFileInfo after(copy);
        EXPECT_TRUE(after.isSymLink() || after.exists());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
        EXPECT_TRUE(CutWritesOf(file).empty());
        EXPECT_TRUE(QDir(homePath("Trash")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
        if (before.isDir()) {
            EXPECT_TRUE(QFileInfo::exists(copy + "/inside.txt"));
            QDir(copy).removeRecursively();
        } else {
            QFile::remove(copy);
        }
    }
    EXPECT_EQ(readBytes(elsewhere), QByteArray("kept elsewhere\n"));
}

// A write that succeeds clears away what earlier cut-off writes of the file left. A whole copy
// newer than the file is work the file does not hold: that it went, and where, is said. Whole and
// newer are what the writer's note recorded, not the copy's time nor the file's: on a memory stick,
// which keeps times to two seconds, a copy written a second after the file may bear an earlier
// time, and the file is told by the bytes it holds.
TEST_F(FilesTest, AWriteSaysWhenItClearsAWholeCopyNewerThanTheFile)
{
    const QString file = workPath("results.txt");
    const struct {
        const char* what;
        std::function<void(const QString& copy)> after;  // what happens after the cut write
        bool said;
    } cases[] = {
        {"whole, dated as a two-second clock dates it",
         [&](const QString& copy) {
             QFile f(copy);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(QFileInfo(file).lastModified().addSecs(-2), QFileDevice::FileModificationTime));
         },
         true},
        {"whole, dated after the file", [](const QString&) {}, true},
        {"cut off part-way", [](const QString& copy) { ASSERT_TRUE(QFile::resize(copy, 10)); }, false},
        {"changed since it was whole", [](const QString& copy) { writeBytes(copy, "a cut write's COPY\n"); }, false},
        {"older than the file, saved again since", [&](const QString&) { writeBytes(file, "saved again\n"); }, false},
        // What the file holds tells it, not its time: a file copied back, or touched by a tool that
        // syncs folders, holds what the write replaced under another time; one written over with
        // as many other bytes and dated back holds something else.
        {"whole, the file touched since with the same bytes",
         [&](const QString&) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(QFileInfo(file).lastModified().addSecs(-3600), QFileDevice::FileModificationTime));
         },
         true},
        {"older than the file, which has other bytes of its size under its old time",
         [&](const QString&) {
             const QDateTime time = QFileInfo(file).lastModified();
             writeBytes(file, "the LAST results\n");
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file, "the last results\n");
        const QString copy = CutOffWrite(file, "a cut write's copy\n");
        ASSERT_FALSE(copy.isEmpty());
        ASSERT_EQ(CutWritesOf(file).size(), 1u);
        // When the copy was written is what the note says, whatever time the copy bears.
        const QDateTime begun = CutWritesOf(file).front().begun;
        c.after(copy);
        QString error, cleared;
        ASSERT_TRUE(WriteTextFile(file, "the new results\n", &error, &cleared)) << error.toStdString();
        const QString inTrash = homePath("Trash/" + QFileInfo(copy).fileName());
        EXPECT_TRUE(QFileInfo::exists(inTrash));
        if (c.said)
            EXPECT_EQ(cleared, QStringLiteral("An earlier save of \"%1\" was cut off as it finished (the program or the "
                                              "computer stopped at that moment). Its new copy, written at %2, was whole "
                                              "and newer than the file, and was not in the file's place; the file now "
                                              "holds what was just saved. That copy is in the trash as \"%3\".")
                                   .arg(QDir::toNativeSeparators(file),
                                        begun.toLocalTime().toString("yyyy-MM-dd hh:mm:ss"),
                                        QDir::toNativeSeparators(inTrash)));
        else
            EXPECT_EQ(cleared, QString());
        QDir(homePath("Trash")).removeRecursively();
    }
}

// The trash cannot take a cut write's copy (a memory stick's trash is on another disk, or there is
// none): the copy is not left hidden under the writer's name, it is kept beside the file under a
// plain name with its time, and the next write of the file says where, whole and newer or not.
TEST_F(FilesTest, ACopyTheTrashCannotTakeIsKeptBesideTheFileAndSaid)
{
    const QString file = workPath("results.txt");
    const QString trash = homePath("Trash");
    QDir(trash).removeRecursively();
    writeBytes(trash, "a plain file where the trash should be");
    const struct {
        const char* what;
        bool partWay;
        const char* said;  // how the words begin
    } cases[] = {
        {"cut off part-way", true, "An earlier save of \"%1\", begun at %2, was cut off (the program or the computer "
                                   "stopped) and left a copy that is not a whole save newer than the file: cut off "
                                   "part-way, or older than the file's last save. It could not go to the trash: it is "
                                   "kept beside the file as \"%3\"."},
        {"whole and newer", false, "An earlier save of \"%1\" was cut off as it finished (the program or the computer "
                                   "stopped at that moment). Its new copy, written at %2, was whole and newer than the "
                                   "file, and was not in the file's place; the file now holds what was just saved. That "
                                   "copy could not go to the trash: it is kept beside the file as \"%3\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file, "the last results\n");
        const QString copy = CutOffWrite(file, "a cut write's copy\n");
        ASSERT_FALSE(copy.isEmpty());
        const QDateTime begun = CutWritesOf(file).front().begun.toLocalTime();
        if (c.partWay) ASSERT_TRUE(QFile::resize(copy, 10));
        const QByteArray copyBytes = readBytes(copy);
        QString error, cleared;
        ASSERT_TRUE(WriteTextFile(file, "the new results\n", &error, &cleared)) << error.toStdString();
        const QString beside =
            workPath("results (cut-off save " + begun.toString("yyyy-MM-dd hh.mm.ss") + ").txt");
        EXPECT_EQ(cleared, QString::fromLatin1(c.said)
                               .arg(QDir::toNativeSeparators(file), begun.toString("yyyy-MM-dd hh:mm:ss"),
                                    QDir::toNativeSeparators(beside)));
        EXPECT_EQ(readBytes(beside), copyBytes);
        EXPECT_TRUE(CutWritesOf(file).empty());
        EXPECT_EQ(QDir(work_.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QFileInfo(beside).fileName(), QStringLiteral("results.txt")}));
        ASSERT_TRUE(QFile::remove(beside));
    }
}

// A file is reached by more than one path: through a linked folder, and, on a memory stick, under
// every letter case of its name. The notes beside it are found however it is reached: a write cut
// off through one path is found through the other, and a write under way in this program, looked
// at through the other path meanwhile, is never taken for a cut one.
TEST_F(FilesTest, NotesBesideAFileAreFoundHoweverTheFileIsReached)
{
    const QString file = workPath("results.txt");
    writeBytes(file, "the last results\n");
    const QString link = homePath("Linked folder");
    ASSERT_TRUE(QFile::link(work_.path(), link));
    const QString throughLink = QDir(link).filePath(QStringLiteral("results.txt"));

    bool looked = false;
    std::vector<CutWrite> seenThroughLink;
    QStringList filesThroughLink;
    SetBeforeCopyTakesItsNameForTests([&](const QString&, const QString&) {
        seenThroughLink = CutWritesOf(throughLink);
        filesThroughLink = FilesWithCutWritesIn(link);
        looked = true;
        return true;
    });
    const auto unhook = qScopeGuard([] { SetBeforeCopyTakesItsNameForTests({}); });
    QString error;
    ASSERT_TRUE(WriteTextFile(file, "the new results\n", &error)) << error.toStdString();
    ASSERT_TRUE(looked);
    EXPECT_TRUE(seenThroughLink.empty());
    EXPECT_TRUE(filesThroughLink.isEmpty());
    SetBeforeCopyTakesItsNameForTests({});

    const QString copy = CutOffWrite(throughLink, "cut off through the link\n");
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_EQ(CutWritesOf(file).size(), 1u);
    EXPECT_EQ(WholeAndNewer(CutWritesOf(file).front()), std::optional<bool>(true));

    // In a folder that tells letter cases apart, another case names another file, whose notes
    // these are not.
    writeBytes(workPath("RESULTS.txt"), "another file\n");
    EXPECT_FALSE(SameNameInFolder(work_.path(), QStringLiteral("results.txt"), QStringLiteral("RESULTS.txt")));
    EXPECT_FALSE(SameNameInFolder(work_.path(), QStringLiteral("nothing.txt"), QStringLiteral("NOTHING.txt")));
    EXPECT_TRUE(CutWritesOf(workPath("RESULTS.txt")).empty());
    // Their places are two, however reached; a link is the place it leads to.
    EXPECT_TRUE(SameFile(file, throughLink));
    EXPECT_EQ(PlaceKey(throughLink), PlaceKey(file));
    EXPECT_FALSE(SameFile(file, workPath("RESULTS.txt")));
    EXPECT_FALSE(SameFile(QDir(link).filePath(QStringLiteral("RESULTS.txt")), file));
    EXPECT_NE(PlaceKey(workPath("RESULTS.txt")), PlaceKey(file));
    EXPECT_NE(PlaceKey(workPath("nothing.txt")), PlaceKey(workPath("NOTHING.txt")));
}

TEST_F(FilesTest, NotesAreFoundInTheLetterCaseAMemoryStickTakes)
{
    CaseFoldingFolder stick(homePath("mounted"));
    if (!stick.ok()) GTEST_SKIP() << stick.why().toStdString();
    const QString file = QDir(stick.folder()).filePath(QStringLiteral("Stick.TVd"));
    const QString otherCase = QDir(stick.folder()).filePath(QStringLiteral("STICK.TVD"));
    writeBytes(file, "the last results\n");
    // One place under every spelling, of the folder too, and of a name where nothing lies yet.
    const QString otherFolder = QDir(QFileInfo(stick.folder()).absolutePath()).filePath(QStringLiteral("STICK"));
    for (const QString& spelling : {otherCase, QDir(otherFolder).filePath(QStringLiteral("stick.tvd"))}) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_TRUE(SameFile(file, spelling));
        EXPECT_EQ(PlaceKey(spelling), PlaceKey(file));
    }
    EXPECT_EQ(PlaceKey(QDir(otherFolder).filePath(QStringLiteral("NEW.TVD"))),
              PlaceKey(QDir(stick.folder()).filePath(QStringLiteral("New.TVd"))));
    EXPECT_FALSE(SameFile(file, QDir(stick.folder()).filePath(QStringLiteral("Stick2.TVd"))));
    // A write under way, looked at meanwhile through the folder and the name in other letters, is
    // not taken for a cut one.
    std::optional<size_t> seen;
    SetBeforeCopyTakesItsNameForTests([&](const QString&, const QString&) {
        seen = CutWritesOf(QDir(otherFolder).filePath(QStringLiteral("STICK.TVD"))).size();
        return true;
    });
    const auto unhook = qScopeGuard([] { SetBeforeCopyTakesItsNameForTests({}); });
    QString written;
    ASSERT_TRUE(WriteTextFile(file, "the last results\n", &written)) << written.toStdString();
    SetBeforeCopyTakesItsNameForTests({});
    EXPECT_EQ(seen, std::optional<size_t>(0));
    const QString copy = CutOffWrite(file, "the judged cards\n");
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(SameNameInFolder(stick.folder(), QStringLiteral("Stick.TVd"), QStringLiteral("STICK.TVD")));
    ASSERT_EQ(CutWritesOf(otherCase).size(), 1u);
    EXPECT_EQ(WholeAndNewer(CutWritesOf(otherCase).front()), std::optional<bool>(true));
    // A first save cut off: no file, and still found under the other case.
    const QString fresh = QDir(stick.folder()).filePath(QStringLiteral("Fresh.TVd"));
    ASSERT_FALSE(CutOffWrite(fresh, "a first save\n").isEmpty());
    EXPECT_TRUE(WholeCopyNotedFor(QDir(stick.folder()).filePath(QStringLiteral("FRESH.tvd"))));
    // The next write through the other case says what it clears away.
    QString error, cleared;
    ASSERT_TRUE(WriteTextFile(otherCase, "saved again\n", &error, &cleared)) << error.toStdString();
    EXPECT_TRUE(cleared.startsWith(QStringLiteral("An earlier save of "))) << cleared.toStdString();
    // Where the trash cannot take the copy (it is on another disk here), it stays beside the file,
    // no longer newer than the file.
    for (const CutWrite& cut : CutWritesOf(file)) EXPECT_EQ(WholeAndNewer(cut), std::optional<bool>(false));
    EXPECT_EQ(readBytes(file), QByteArray("saved again\n"));
}

// The disk takes the new file's name and then does not confirm that it keeps it: the file holds
// what was written, and the words say so rather than that the write failed.
TEST_F(FilesTest, AFolderSyncRefusedAfterTheRenameSaysTheFileHoldsTheNewBytes)
{
    const QString file = workPath("results.txt");
    writeBytes(file, "the last results\n");
    SetFolderSyncAfterRenameForTests([&](const QString& folder) { return folder == work_.path() ? EIO : 0; });
    const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
    WriteKnown known;
    QString error;
    EXPECT_FALSE(WriteFileBytes(file, "the new results\n", &error, FileAccess::Default, nullptr, &known));
    EXPECT_TRUE(known.inPlace);
    EXPECT_EQ(readBytes(file), QByteArray("the new results\n"));
    EXPECT_EQ(error, QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm that "
                                    "it keeps it (%2): it may be lost if the computer stops or the disk is taken out "
                                    "before the system has written it. Save again, or save a copy on another disk.")
                         .arg(QDir::toNativeSeparators(file), qt_error_string(EIO)));
    // A write that fails before the rename has put nothing in place.
    SetFolderSyncAfterRenameForTests({});
    ASSERT_FALSE(WriteFileBytes(workPath("missing/results.txt"), "x\n", &error, FileAccess::Default, nullptr, &known));
    EXPECT_FALSE(known.inPlace);
}

// A write's note knows the copy whole by the digest the caller took already, with the place in
// the bytes that holds that digest's own mark left out.
TEST_F(FilesTest, ANoteKnowsTheCopyByTheDigestTheCallerTook)
{
    const QString file = workPath("event.txt");
    writeBytes(file, "the last event\n");
    QByteArray bytes = "event\nmark\t-\nbody\n";
    const qsizetype at = bytes.indexOf('-');
    WriteKnown known;
    known.digest = WriteDigest(bytes, at, 1);
    const QByteArray own = known.digest.left(10);
    bytes.replace(at, 1, own);
    known.digestAt = at;
    known.digestLength = own.size();
    QString copy;
    SetBeforeCopyTakesItsNameForTests([&](const QString& c, const QString&) {
        copy = c;
        return false;
    });
    WriteFileBytes(file, bytes, nullptr, FileAccess::Default, nullptr, &known);
    SetBeforeCopyTakesItsNameForTests({});
    ASSERT_EQ(CutWritesOf(file).size(), 1u);
    EXPECT_EQ(WholeAndNewer(CutWritesOf(file).front()), std::optional<bool>(true));
    // A byte changed anywhere but in the mark's place is a copy that is not the one written.
    QByteArray changed = bytes;
    changed[changed.size() - 2] = 'Y';
    writeBytes(copy, changed);
    EXPECT_EQ(WholeAndNewer(CutWritesOf(file).front()), std::optional<bool>(false));
}
