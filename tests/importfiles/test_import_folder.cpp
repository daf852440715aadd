// A folder of remote-registration files read the way the import reads it: the listing's
// order, every item's outcome, and the items that must never be opened or followed.

#include "ImportFixtures.h"
#include "platform/core/FolderItems.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using O = RemoteFileReading::Outcome;

struct ItemOutcome {
    QString name;
    O outcome;
    QString school;  // of a registration
    qsizetype students = 0;
    QString reason;
};

// Reads every item as the import does, each on a worker thread with a time limit, so that
// an item that blocks fails the test instead of hanging it.
QList<ItemOutcome> readFolder(const QString& folder, const std::function<void()>& unblock = {})
{
    QList<ItemOutcome> out;
    for (const FolderItem& item : ListFolderByName(folder)) {
        auto reading = std::async(std::launch::async,
                                  [&] { return ReadRemoteRegistrationItem(folder, item.name, kEvent); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << item.name.toStdString() << " blocked";
            if (unblock)
                unblock();
        }
        const RemoteFileReading r = reading.get();
        ItemOutcome o{item.name, r.outcome, QString(), 0, r.reason};
        if (r.outcome == O::Registration) {
            o.school = r.registration.school();
            o.students = r.registration.students.size();
        }
        out.append(o);
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

TEST(ImportFolder, ListedByNameIgnoringCaseWithHiddenItemsAndFolders)
{
    const QList<FolderItem> items = ListFolderByName(importData("remote-folder"));
    QStringList names;
    for (const FolderItem& item : items)
        names << item.name;
    EXPECT_EQ(names, (QStringList{".c-hidden-copy.txt", "A-adams.txt", "Attachments", "b-lincoln.txt",
                                  "d-other-event.txt", "readme.txt", "Truncated.txt"}));
    for (const FolderItem& item : items)
        EXPECT_EQ(item.kind, item.name == "Attachments" ? FolderItemKind::Folder : FolderItemKind::File)
            << item.name.toStdString();

    // Names equal but for case keep one order, whatever order the file system gives.
    QTemporaryDir dir;
    for (const char* name : {"b", "README", "Readme", "readme", "A"})
        writeFile(dir.filePath(name), "x");
    names.clear();
    for (const FolderItem& item : ListFolderByName(dir.path()))
        names << item.name;
    EXPECT_EQ(names, (QStringList{"A", "b", "README", "Readme", "readme"}));

    EXPECT_TRUE(ListFolderByName(QString()).isEmpty());
    EXPECT_TRUE(ListFolderByName(dir.filePath("no such folder")).isEmpty());
}

TEST(ImportFolder, EveryItemOfASchoolFolder)
{
    const QList<ItemOutcome> items = readFolder(importData("remote-folder"));
    ASSERT_EQ(items.size(), 7);
    const struct {
        O outcome;
        const char* school;
        qsizetype students;
    } expected[] = {
        {O::Registration, "Hidden School", 0},      // .c-hidden-copy.txt
        {O::Registration, "Adams Middle School", 1}, // A-adams.txt, doubled breaks
        {O::NotDataFile, "", 0},                     // Attachments, a folder: never opened
        {O::Registration, "Lincoln High School", 3}, // b-lincoln.txt
        {O::OtherEvent, "", 0},                      // d-other-event.txt
        {O::NotDataFile, "", 0},                     // readme.txt
        {O::Damaged, "", 0},                         // Truncated.txt
    };
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(items[k].outcome, expected[k].outcome) << items[k].name.toStdString();
        EXPECT_EQ(items[k].school, expected[k].school) << items[k].name.toStdString();
        EXPECT_EQ(items[k].students, expected[k].students) << items[k].name.toStdString();
    }
    EXPECT_EQ(items[6].reason, "it ends before the values of its 3 students");
}

// Items a hostile or careless folder may hold, made by the test: a named pipe, links out of
// the folder and within it, a broken link, files over the bounds.
TEST(ImportFolder, HostileItemsAreNeverOpenedOrFollowed)
{
    QTemporaryDir outside;
    QTemporaryDir dir;
    const QByteArray lincoln = fixtureBytes("remote-folder/b-lincoln.txt");
    writeFile(outside.filePath("secret.txt"), lincoln);  // a data file, so following the link would show
    writeFile(dir.filePath("lincoln.txt"), lincoln);
    const QString fifo = dir.filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(outside.filePath("secret.txt"), dir.filePath("link-out.txt")));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("link-out-folder")));
    ASSERT_TRUE(QFile::link(dir.filePath("lincoln.txt"), dir.filePath("link-in.txt")));
    ASSERT_TRUE(QFile::link(dir.filePath("nothing.txt"), dir.filePath("link-broken.txt")));
    QByteArray huge = lincoln;
    huge.append(kRemoteFileMaxBytes + 1 - huge.size(), '\n');
    writeFile(dir.filePath("marker-huge.txt"), huge);
    writeFile(dir.filePath("other-huge.txt"), QByteArray(kRemoteFileMaxBytes + 1, 'x'));
    writeFile(dir.filePath("long-line.txt"), lincoln + QByteArray(kRemoteLineMaxChars + 1, 'x') + '\n');

    // Should a read block on the pipe, a writer that comes and goes releases it.
    const auto unblock = [&] { ::close(::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK)); };
    const QList<ItemOutcome> items = readFolder(dir.path(), unblock);
    QMap<QString, ItemOutcome> byName;
    for (const ItemOutcome& item : items)
        byName[item.name] = item;
    ASSERT_EQ(byName.size(), 9);

    EXPECT_EQ(byName["lincoln.txt"].outcome, O::Registration);
    EXPECT_EQ(byName["link-in.txt"].outcome, O::Registration);
    EXPECT_EQ(byName["link-in.txt"].students, 3);
    const struct {
        const char* name;
        O outcome;
        const char* reason;
    } refused[] = {
        {"pipe.txt", O::Unreadable, "it is not a plain file"},
        {"link-out.txt", O::Unreadable, "it is a link to a place outside the folder"},
        {"link-out-folder", O::Unreadable, "it is a link to a place outside the folder"},
        {"link-broken.txt", O::Unreadable, "it is a link to nothing"},
        {"marker-huge.txt", O::Damaged, "it is larger than 16 MB"},
        {"other-huge.txt", O::NotDataFile, ""},
        {"long-line.txt", O::Damaged, "a line is longer than 65536 characters"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(byName[r.name].outcome, r.outcome) << r.name;
        EXPECT_EQ(byName[r.name].reason, r.reason) << r.name;
    }

    // The listing names them all, pipe and links included, with the kind they lead to.
    QMap<QString, FolderItemKind> kinds;
    for (const FolderItem& item : ListFolderByName(dir.path()))
        kinds[item.name] = item.kind;
    EXPECT_EQ(kinds["pipe.txt"], FolderItemKind::Other);
    EXPECT_EQ(kinds["link-broken.txt"], FolderItemKind::Other);
    EXPECT_EQ(kinds["link-out-folder"], FolderItemKind::Folder);
    EXPECT_EQ(kinds["link-in.txt"], FolderItemKind::File);
}

TEST(ImportFolder, BoundedReadingAtItsEdges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    writeFile(path, QByteArray(100, 'a'));

    FileRead r = ReadBoundedFile(path, 100);
    EXPECT_EQ(r.status, FileRead::Status::Read);
    EXPECT_EQ(r.bytes, QByteArray(100, 'a'));

    r = ReadBoundedFile(path, 99);
    EXPECT_EQ(r.status, FileRead::Status::TooLarge);
    EXPECT_EQ(r.reason, "it is larger than 99 bytes");
    EXPECT_EQ(r.bytes, QByteArray(100, 'a'));  // the start of the file, for a caller to tell what it is

    writeFile(path, QByteArray(kFileHeadBytes * 2, 'b'));
    r = ReadBoundedFile(path, kFileHeadBytes);
    EXPECT_EQ(r.status, FileRead::Status::TooLarge);
    EXPECT_EQ(r.reason, "it is larger than 64 KB");
    EXPECT_EQ(r.bytes.size(), kFileHeadBytes);

    writeFile(dir.filePath("empty.txt"), QByteArray());
    r = ReadBoundedFile(dir.filePath("empty.txt"), 10);
    EXPECT_EQ(r.status, FileRead::Status::Read);
    EXPECT_TRUE(r.bytes.isEmpty());

    EXPECT_EQ(ReadBoundedFile(dir.path(), 10).status, FileRead::Status::Folder);
    EXPECT_EQ(ReadBoundedFile(dir.filePath("missing"), 10).status, FileRead::Status::Unreadable);
    EXPECT_FALSE(ReadBoundedFile(dir.filePath("missing"), 10).reason.isEmpty());

    // Without a folder to stay in, a link is followed wherever it leads.
    QTemporaryDir other;
    ASSERT_TRUE(QFile::link(path, other.filePath("link")));
    EXPECT_EQ(ReadBoundedFile(other.filePath("link"), kFileHeadBytes * 2).status, FileRead::Status::Read);
    EXPECT_EQ(ReadBoundedFile(other.filePath("link"), kFileHeadBytes * 2, other.path()).status,
              FileRead::Status::OutsideFolder);
    // A name that climbs out of the folder is outside it too.
    EXPECT_EQ(ReadBoundedFile(QDir(other.path()).filePath("../" + QFileInfo(dir.path()).fileName() + "/f.txt"),
                              kFileHeadBytes * 2, other.path())
                  .status,
              FileRead::Status::OutsideFolder);
}

} // namespace
