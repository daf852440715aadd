#include "platform/core/Files.h"

#include "support/headless/CutOffWrite.h"
#include "support/headless/FileSizeLimit.h"
#include "support/headless/ReadOnlyMount.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>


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
    QString workPath(const QString& name) const { return work_.filePath(name); }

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
