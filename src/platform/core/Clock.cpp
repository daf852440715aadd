/*
 * Supplies the time and random numbers, each behind its own lock, and lets a fixed time or a seed
 * replace the real source.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <mutex>
#include <random>
#include <utility>

namespace {

// Both may be used from the backup writer's thread, hence the locks.
std::mutex clockMutex;
std::optional<QDateTime> testClock;

std::mutex randomMutex;
std::mt19937& engine()
{
    static std::mt19937 e(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return e;
}

} // namespace

QDateTime Now()
{
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        if (testClock)
            return *testClock;
    }
    return QDateTime::currentDateTime();
}

void SetTestClock(std::optional<QDateTime> fixed)
{
    std::lock_guard<std::mutex> lock(clockMutex);
    testClock = std::move(fixed);
}

int RandomInt(int lo, int hi)
{
    // The distribution requires lo <= hi, so RandomInt(6, 1) draws from 1 to 6.
    if (lo > hi)
        std::swap(lo, hi);
    std::lock_guard<std::mutex> lock(randomMutex);
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(engine());
}

void SeedRandom(quint32 seed)
{
    std::lock_guard<std::mutex> lock(randomMutex);
    // On a first call engine() still seeds itself from the time; this seed then replaces that
    // state.
    engine().seed(seed);
}
