// The tree walks' path helpers and the test of names from a server.

#include "ftp/FTPPaths.h"
#include "support/headless/QtPrinters.h"

#include <gtest/gtest.h>

// Checks the path helpers of the tree walks with tables of inputs and expected results: going up a
// local directory, splitting and joining server paths, and judging a name sent by a server. Local
// paths take their delimiter as an argument, while server paths are cut and joined at "/" alone.
// Each row prints its input on failure, so one run shows all the rows that fail.
TEST(FtpPaths, UpOneLocalDirectory)
{
    struct Case
    {
        const char* path;
        const char* delimiter;
        const char* parent;
    };
    // A delimiter at the end is not a level of its own: "Disk:Events:Spring" gives the same parent
    // with or without it. The parent keeps its own closing delimiter, and a path with nothing
    // above it gives an empty string.
    const Case cases[] = {
        {"Disk:Events:Spring:", ":", "Disk:Events:"},
        {"Disk:Events:Spring", ":", "Disk:Events:"},
        {"Disk:", ":", ""},
        {"", ":", ""},
        {":", ":", ""},
        {"a", ":", ""},
        {"::", ":", ":"},
        {"Disk:Events:Spring:", "::", ""}, // a longer delimiter never matches
        {"Disk:Events:Spring:", "", ""},
        {"/home/ann/Events/Spring/", "/", "/home/ann/Events/"},
        {"/home/", "/", "/"},
        {"/", "/", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpOneLocalDirectory(QString::fromUtf8(c.path), QString::fromUtf8(c.delimiter)),
                  QString::fromUtf8(c.parent))
            << c.path << " with " << c.delimiter;
    }
}

TEST(FtpPaths, ServerPathPieces)
{
    struct Case
    {
        const char* path;
        const char* file;
        const char* stripped;
    };
    // The file is what follows the last "/", so a path ending in "/" has none and a path with ":"
    // is one whole name. Stripping removes repeated slashes at the end but leaves a lone "/", so
    // the root never becomes empty.
    const Case cases[] = {
        {"/incoming/spring/entries.txt", "entries.txt", "/incoming/spring/entries.txt"},
        {"/incoming/spring/", "", "/incoming/spring"},
        {"entries.txt", "entries.txt", "entries.txt"},
        {"", "", ""},
        {"/", "", "/"},
        {"//", "", "/"},
        {"/DataArea/Spring Event//", "", "/DataArea/Spring Event"},
        {"Disk:Events:entries.txt", "Disk:Events:entries.txt", "Disk:Events:entries.txt"},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(GetFileFromPath(path), QString::fromUtf8(c.file)) << c.path;
        EXPECT_EQ(StripTrailingSlash(path), QString::fromUtf8(c.stripped)) << c.path;
    }
    // The root folder of a download is named after the server directory even
    // when that was given with a trailing "/".
    EXPECT_EQ(GetFileFromPath(StripTrailingSlash(QStringLiteral("/DataArea/Spring/"))),
              QStringLiteral("Spring"));
}

TEST(FtpPaths, JoinServerPath)
{
    EXPECT_EQ(JoinServerPath(QStringLiteral("/pub"), QStringLiteral("old logs")),
              QStringLiteral("/pub/old logs"));
    // Exactly one "/" goes between the parts, whether or not the directory already ends in one.
    EXPECT_EQ(JoinServerPath(QStringLiteral("/"), QStringLiteral("pub")), QStringLiteral("/pub"));
    EXPECT_EQ(JoinServerPath(QStringLiteral("/pub/"), QStringLiteral("x")), QStringLiteral("/pub/x"));
    // An empty directory joins like the root.
    EXPECT_EQ(JoinServerPath(QString(), QStringLiteral("x")), QStringLiteral("/x"));
}

TEST(FtpPaths, NamesFromAServer)
{
    struct Case
    {
        // A QString rather than a char pointer, because one name contains a NUL, at which a C
        // string would end.
        QString name;
        ServerNameUse use;
    };
    // Dots are refused only as the whole name or as a part beside a slash, so "..." and "..x"
    // pass. An empty name is skipped rather than refused.
    const Case cases[] = {
        {QStringLiteral("entries.txt"), ServerNameUse::Take},
        {QStringLiteral("Spring Entries"), ServerNameUse::Take},
        {QStringLiteral(" lead and trail "), ServerNameUse::Take},
        {QStringLiteral("...") , ServerNameUse::Take},
        {QStringLiteral("..x"), ServerNameUse::Take},
        {QStringLiteral("Müller Schule"), ServerNameUse::Take},
        {QString(), ServerNameUse::Skip},
        {QStringLiteral("."), ServerNameUse::Refuse},
        {QStringLiteral(".."), ServerNameUse::Refuse},
        {QStringLiteral("../x"), ServerNameUse::Refuse},
        {QStringLiteral("x/.."), ServerNameUse::Refuse},
        {QStringLiteral("/abs"), ServerNameUse::Refuse},
        {QStringLiteral("a\\b"), ServerNameUse::Refuse},
        {QStringLiteral("line\nfeed"), ServerNameUse::Refuse},
        {QStringLiteral("carriage\r"), ServerNameUse::Refuse},
        {QStringLiteral("tab\t"), ServerNameUse::Refuse},
        {QString::fromUtf16(u"nul\u0000", 4), ServerNameUse::Refuse},
        {QString::fromUtf16(u"del\u007f"), ServerNameUse::Refuse},
        {QString::fromUtf16(u"c1\u0085control"), ServerNameUse::Refuse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckServerName(c.name), c.use) << c.name.toStdString();
}
