#pragma once

// The current time and a random source, both settable by tests.

#include <QDateTime>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

// The current local date and time, or the test clock while one is set.
QDateTime Now();

// Sets (or, with nullopt, clears) a fixed time that Now() returns.
void SetTestClock(std::optional<QDateTime> fixed);

// A random whole number from lo to hi, both included (the bounds may come in
// either order). Seeded from the time at first use unless SeedRandom was called.
int RandomInt(int lo, int hi);

// Restarts the random sequence from a seed, so that tests repeat.
void SeedRandom(quint32 seed);

// Puts the elements into a random order drawn from RandomInt, so that a seeded run repeats.
template <typename T>
void ShuffleList(std::vector<T>& items)
{
    for (int i = int(items.size()) - 1; i > 0; --i) {
        const int j = RandomInt(0, i);
        if (j != i) std::swap(items[size_t(i)], items[size_t(j)]);
    }
}
