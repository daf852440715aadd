#pragma once
// A copy of the test program started to run one test of its own (a --gtest_filter naming it).

#include <QProcessEnvironment>
#include <QString>

// The environment for such a copy: the caller's, less the test runner's sharding, which would
// leave the copy its share of the one test it is given, most often none.
inline QProcessEnvironment ChildTestEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QString::fromLatin1(name));
    return env;
}
