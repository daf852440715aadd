#pragma once
// What every fuzz target shares: a failed property stops the run like a crash, so that
// libFuzzer keeps the input that broke it.

#include <QString>

#include <cstddef>
#include <cstdint>

inline void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// The fuzz input as text the way the program meets a cell: UTF-8.
inline QString utf8Text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}
