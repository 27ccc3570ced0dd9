// System.Random: a seeded pseudo-random generator. The same seed gives the
// same sequence on every machine and run (the game's seeded runs rely on it);
// the seedless form seeds from the tick count.
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

class Assembly;

class Random final : public Object
{
    MRT_CLASS(Random, Object)
public:
    Random();
    explicit Random(int32_t seed);

    // 0 <= result < 2147483647.
    int32_t Next();
    // 0 <= result < maxValue; 0 for maxValue 0; a negative maxValue raises ArgumentOutOfRangeException.
    int32_t Next(int32_t maxValue);
    // minValue <= result < maxValue (minValue when equal); minValue > maxValue raises ArgumentOutOfRangeException.
    int32_t Next(int32_t minValue, int32_t maxValue);
    // 0 <= result < 1.
    double NextDouble();

private:
    uint64_t NextBits();
    uint64_t m_State[2];
};

// Milliseconds since the machine started, wrapping as a 32-bit value does.
int32_t TickCount();

void RegisterRandomClasses(Assembly& core);

} // namespace mrt
