// Tree nodes and the list of a walk's nodes.

#include "ftp/FTPDirectory.h"
#include "support/headless/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks a tree node, which holds a directory's file and subdirectory names, and the list that
// gathers such nodes and finds them by path. A node serves files from the end and keeps them until
// they are deleted or taken, while a cursor hands out subdirectories toward the front and removes
// nothing. What comes next therefore depends on the order of adds, deletes and reads, and the
// tests interleave them on purpose. The helper runs the cursor dry, so that a test can compare the
// whole remaining order at once.
QStringList takeAllSubDirectories(FTPDirectoryClass& node)
{
    QStringList out;
    // The bound turns a cursor that never runs out into a failed comparison instead of a hang.
    for (int guard = 0; guard < 100; ++guard) {
        const QString s = node.GetNextSubDirectoryName();
        // An empty name marks the end, so a subdirectory with an empty name would also stop the
        // loop here.
        if (s.isEmpty())
            break;
        out << s;
    }
    return out;
}

} // namespace

TEST(FtpDirectoryNode, FilesAreServedFromTheEndAndDeletedIgnoringCase)
{
    FTPDirectoryClass node(QStringLiteral("/pub"), QString());
    // The count is the index of the last file: -1 for none, 0 for one.
    EXPECT_EQ(node.GetFileCount(), -1);
    // QString compares a null and an empty string as equal, so this does not tell which of them
    // comes back.
    EXPECT_EQ(node.GetNextFileName(), QString());
    EXPECT_EQ(node.GetParentDirectoryName(), QString());

    node.AddFile(QStringLiteral("a"));
    node.AddFile(QStringLiteral("b"));
    EXPECT_EQ(node.GetNextFileName(), QStringLiteral("b"));
    EXPECT_EQ(node.GetNextFileName(), QStringLiteral("b")) << "reading does not remove";
    node.DeleteFile(QStringLiteral("b"));
    EXPECT_EQ(node.GetNextFileName(), QStringLiteral("a"));
    node.DeleteFile(QStringLiteral("nope"));
    // Still 0, the index of "a": deleting an unknown name removed nothing.
    EXPECT_EQ(node.GetFileCount(), 0);
    node.DeleteFile(QStringLiteral("A"));
    EXPECT_EQ(node.GetFileCount(), -1);

    // DeleteFile removes the first equal entry, not the one just read.
    for (const char* n : {"x", "y", "x"})
        node.AddFile(QString::fromLatin1(n));
    // Reading gives the "x" at index 2, but the one at index 0 goes. That leaves "y", "x", so "x"
    // is served again; removing the last entry would have made "y" next.
    node.DeleteFile(node.GetNextFileName());
    EXPECT_EQ(node.GetNextFileName(), QStringLiteral("x"));
    EXPECT_EQ(node.GetFileCount(), 1);
}

TEST(FtpDirectoryNode, TakingFilesHandlesNamesDifferingInCaseOnce)
{
    FTPDirectoryClass node(QStringLiteral("/pub"), QString());
    node.AddFile(QStringLiteral("Entries.txt"));
    node.AddFile(QStringLiteral("notes"));
    node.AddFile(QStringLiteral("entries.txt"));
    QStringList taken;
    // Zero still means one file is left, hence >= 0. The loop ends only because taking a name also
    // removes it.
    while (node.GetFileCount() >= 0)
        taken << node.TakeNextFileName();
    // Reading and then deleting by name would go wrong here: deleting "entries.txt" would remove
    // "Entries.txt" at index 0, and "entries.txt" would be served a second time.
    EXPECT_EQ(taken, QStringList({"entries.txt", "notes", "Entries.txt"}));
    EXPECT_EQ(node.TakeNextFileName(), QString());
}

TEST(FtpDirectoryNode, SubDirectoriesAreHandedOutFromTheLastFound)
{
    FTPDirectoryClass node(QStringLiteral("/pub"), QString());
    EXPECT_EQ(node.GetCurrentSubDirectoryIndex(), -1);
    EXPECT_EQ(node.GetNextSubDirectoryName(), QString());
    EXPECT_EQ(node.GetCurrentSubDirectoryName(), QString());

    for (const char* n : {"a", "b", "c"})
        node.AddSubDirectory(QString::fromLatin1(n));
    // Asking for the current name leaves the cursor where it is, so the next call still hands out
    // "c".
    EXPECT_EQ(node.GetCurrentSubDirectoryName(), QStringLiteral("c"));
    EXPECT_EQ(node.GetNextSubDirectoryName(), QStringLiteral("c"));
    EXPECT_EQ(node.GetCurrentSubDirectoryName(), QStringLiteral("b")) << "names the next one";

    // A subdirectory found later points the cursor at itself.
    node.AddSubDirectory(QStringLiteral("d"));
    // The cursor stood at "b"; adding "d" moved it to index 3, so "c" is handed out a second time
    // on the way down.
    EXPECT_EQ(takeAllSubDirectories(node), QStringList({"d", "c", "b", "a"}));
    EXPECT_EQ(node.GetNextSubDirectoryName(), QString());
    EXPECT_EQ(node.GetSubDirectoryCount(), 3) << "handing out removes nothing";
}

TEST(FtpDirectoryNode, DeletingSubDirectoriesNeverSkipsOrRepeatsOne)
{
    // The walks delete an entry already handed out: the rest keep their order.
    FTPDirectoryClass node(QStringLiteral("/pub"), QString());
    for (const char* n : {"a", "b", "c", "d"})
        node.AddSubDirectory(QString::fromLatin1(n));
    EXPECT_EQ(node.GetNextSubDirectoryName(), QStringLiteral("d"));
    // With no exact "D" in the node, "d" matches ignoring case. It lies above the cursor, which
    // must stay on "c".
    node.DeleteSubDirectory(QStringLiteral("D"));
    node.DeleteSubDirectory(QStringLiteral("missing"));
    EXPECT_EQ(node.GetNextSubDirectoryName(), QStringLiteral("c"));

    // An entry not yet handed out: the remaining ones still come once each,
    // and the cursor never reads past the end.
    node.DeleteSubDirectory(QStringLiteral("a"));
    // Both deletions are at or below the cursor, which stood on "b" at index 1. Only "c" remains,
    // and it was already handed out, so nothing more may come.
    node.DeleteSubDirectory(QStringLiteral("b"));
    EXPECT_EQ(node.GetNextSubDirectoryName(), QString());
    EXPECT_EQ(node.GetSubDirectoryCount(), 0);

    FTPDirectoryClass other(QStringLiteral("/x"), QStringLiteral("/"));
    for (const char* n : {"a", "b", "c"})
        other.AddSubDirectory(QString::fromLatin1(n));
    // The cursor rests on "c" itself here, so it has to fall back to "b".
    other.DeleteSubDirectory(QStringLiteral("c"));
    EXPECT_EQ(takeAllSubDirectories(other), QStringList({"b", "a"}));

    // Two directories whose paths differ only in letter case are two
    // directories: deleting the one handed out leaves the other to come.
    FTPDirectoryClass twins(QStringLiteral("/t"), QString());
    for (const char* n : {"/t/Dir", "/t/dir"})
        twins.AddSubDirectory(QString::fromLatin1(n));
    EXPECT_EQ(twins.GetNextSubDirectoryName(), QStringLiteral("/t/dir"));
    // The exact match must win over the earlier one that differs in case. Otherwise "/t/Dir" would
    // go without ever being handed out.
    twins.DeleteSubDirectory(QStringLiteral("/t/dir"));
    EXPECT_EQ(takeAllSubDirectories(twins), QStringList({"/t/Dir"}));
}

TEST(FtpDirectoryList, LookupPrefersExactMatchThenIgnoresCase)
{
    FTPDirectoryList list;
    EXPECT_EQ(list.GetCurrentDirectoryIndex(QStringLiteral("/pub")), -1);
    EXPECT_EQ(list.At(0), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_FALSE(list.RemoveAt(0));

    list.Append(FTPDirectoryClass(QStringLiteral("/pub"), QString()));
    list.Append(FTPDirectoryClass(QStringLiteral("/pub/Spring"), QStringLiteral("/pub"), 1));
    list.Append(FTPDirectoryClass(QStringLiteral("/pub/spring"), QStringLiteral("/pub"), 1));
    // The same path as index 1, so that an exact lookup has two candidates.
    list.Append(FTPDirectoryClass(QStringLiteral("/pub/Spring"), QStringLiteral("/pub"), 1));

    EXPECT_EQ(list.GetCurrentDirectoryIndex(QStringLiteral("/pub/spring")), 2) << "exact first";
    EXPECT_EQ(list.GetCurrentDirectoryIndex(QStringLiteral("/pub/Spring")), 1) << "lower index";
    EXPECT_EQ(list.GetCurrentDirectoryIndex(QStringLiteral("/PUB/SPRING")), 1);
    EXPECT_EQ(list.GetCurrentDirectoryIndex(QStringLiteral("/pub/spring/")), -1);
    EXPECT_EQ(list.Find(QStringLiteral("/PUB"))->GetName(), QStringLiteral("/pub"));
    EXPECT_EQ(list.At(4), nullptr);

    // Removing a node moves the later ones down and their lookups with them.
    ASSERT_TRUE(list.RemoveAt(1));
    // The list is now "/pub", "/pub/spring", "/pub/Spring": the exact match at 2 beats the match
    // ignoring case at 1.
    EXPECT_EQ(list.GetCurrentDirectoryIndex(QStringLiteral("/pub/Spring")), 2);
    EXPECT_EQ(list.GetCurrentDirectoryIndex(QStringLiteral("/pub/spring")), 1);
    ASSERT_TRUE(list.RemoveAt(1));
    EXPECT_EQ(list.GetCurrentDirectoryIndex(QStringLiteral("/pub/spring")), 1)
        << "the remaining node that matches ignoring case";
    // An upper bound, so 1 for two nodes, unlike Count(), which gives the number of nodes.
    EXPECT_EQ(list.UpperBound(), 1);

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCurrentDirectoryIndex(QStringLiteral("/pub")), -1);
}

// The hashed lookup against a plain scan of the list, over many appends and
// removals with names that collide exactly and ignoring case.
TEST(FtpDirectoryList, LookupAgreesWithAPlainScan)
{
    // A fixed seed, so a failing step number can be reproduced.
    std::mt19937 random(18);
    const QStringList names = {"/a", "/A", "/b", "/a/x", "/A/X", "/a/X", "/", ""};
    FTPDirectoryList list;
    QStringList model;
    // Two full passes, because an exact match anywhere beats an earlier one ignoring case: in
    // "/A", "/a" the path "/a" is at 1.
    auto scan = [&](const QString& path) {
        for (qsizetype i = 0; i < model.size(); ++i)
            if (model[i] == path)
                return int(i);
        for (qsizetype i = 0; i < model.size(); ++i)
            if (model[i].compare(path, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    for (int step = 0; step < 3000; ++step) {
        const QString name = names[int(random() % names.size())];
        // About two steps in three append, so the list keeps growing. An empty model must append,
        // as there is no index to draw.
        if (random() % 3 != 0 || model.isEmpty()) {
            // Append returns the new node's index, which equals the model's size before the name
            // is added to it.
            ASSERT_EQ(list.Append(FTPDirectoryClass(name, QString())), model.size());
            model << name;
        } else {
            const int at = int(random() % model.size());
            ASSERT_TRUE(list.RemoveAt(at));
            model.removeAt(at);
        }
        // Probing every name, not just the changed one, shows at once a lookup left stale by nodes
        // that moved down.
        for (const QString& probe : names)
            ASSERT_EQ(list.GetCurrentDirectoryIndex(probe), scan(probe)) << "step " << step;
        ASSERT_EQ(list.Count(), model.size());
    }
}
