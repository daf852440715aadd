#pragma once
// Runs a fuzz target over its seed folder in the ordinary tests: every seed must pass the
// target's checks (a breach aborts the test executable). The test executable links the
// target's source, which defines LLVMFuzzerTestOneInput.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A test executable that links a second target builds it under another name.
using FuzzTarget = int (*)(const uint8_t* data, size_t size);

inline void ExpectEverySeedPasses(const QString& folder, FuzzTarget target = LLVMFuzzerTestOneInput)
{
    const QDir seeds(folder);
    const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no seeds in " << seeds.path().toStdString();
    for (const QString& name : names) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(target(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
    }
}
