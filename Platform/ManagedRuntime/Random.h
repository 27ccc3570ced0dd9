// System.Random: a seeded subtractive pseudo-random generator (Knuth's
// lagged Fibonacci method). The same seed gives the same sequence; the
// parameterless constructor seeds from the process's tick count.
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/Object.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

class Random : public Object
{
    MRT_CLASS(Random, Object)
public:
    Random();
    explicit Random(int32_t seed);

    // 0 <= result < int32 max.
    int32_t Next();
    // 0 <= result < maxValue; ArgumentOutOfRangeException for a negative maximum.
    int32_t Next(int32_t maxValue);
    // minValue <= result < maxValue (minValue when they are equal);
    // ArgumentOutOfRangeException when minValue > maxValue.
    int32_t Next(int32_t minValue, int32_t maxValue);
    // 0 <= result < 1.
    double NextDouble();

    static void Bind(ClassBuilder<Random>& c);

protected:
    virtual double Sample();

private:
    int32_t InternalSample();
    int32_t m_Seeds[56];
    int32_t m_Next = 0;
    int32_t m_NextP = 21;
};

void RegisterRandomClasses(Assembly& core);

} // namespace mrt
