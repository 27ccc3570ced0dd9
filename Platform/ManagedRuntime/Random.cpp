#include "Platform/ManagedRuntime/Random.h"

#include <chrono>
#include <climits>

#include "Platform/ManagedRuntime/Exception.h"

namespace mrt {

namespace {

constexpr int32_t kBig = INT32_MAX;
constexpr int32_t kSeed = 161803398;

int32_t TickSeed()
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return static_cast<int32_t>(static_cast<uint64_t>(ms) & 0x7fffffff);
}

} // namespace

Random::Random() : Random(TickSeed()) {}

Random::Random(int32_t seed)
{
    // The seed's magnitude; the most negative value has none, so it folds to the maximum.
    int32_t subtraction = seed == INT32_MIN ? kBig : (seed < 0 ? -seed : seed);
    int32_t mj = kSeed - subtraction;
    m_Seeds[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i)
    {
        int32_t ii = (21 * i) % 55;
        m_Seeds[ii] = mk;
        mk = mj - mk;
        if (mk < 0)
            mk += kBig;
        mj = m_Seeds[ii];
    }
    for (int32_t k = 1; k < 5; ++k)
        for (int32_t i = 1; i < 56; ++i)
        {
            int64_t v = static_cast<int64_t>(m_Seeds[i]) - m_Seeds[1 + (i + 30) % 55];
            if (v < 0)
                v += kBig;
            m_Seeds[i] = static_cast<int32_t>(v);
        }
    m_Seeds[0] = 0;
}

int32_t Random::InternalSample()
{
    int32_t next = m_Next + 1;
    if (next >= 56)
        next = 1;
    int32_t nextP = m_NextP + 1;
    if (nextP >= 56)
        nextP = 1;
    int64_t result = static_cast<int64_t>(m_Seeds[next]) - m_Seeds[nextP];
    if (result == kBig)
        --result;
    if (result < 0)
        result += kBig;
    m_Seeds[next] = static_cast<int32_t>(result);
    m_Next = next;
    m_NextP = nextP;
    return static_cast<int32_t>(result);
}

double Random::Sample() { return InternalSample() * (1.0 / kBig); }

int32_t Random::Next() { return InternalSample(); }

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        Throw<ArgumentOutOfRangeException>("maxValue", "'maxValue' must be greater than zero.");
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        Throw<ArgumentOutOfRangeException>("minValue", "'minValue' cannot be greater than maxValue.");
    int64_t range = static_cast<int64_t>(maxValue) - minValue;
    return static_cast<int32_t>(static_cast<int64_t>(Sample() * static_cast<double>(range)) + minValue);
}

double Random::NextDouble() { return Sample(); }

void Random::Bind(ClassBuilder<Random>& c)
{
    c.Method("NextDouble", &Random::NextDouble);
}

void RegisterRandomClasses(Assembly& core) { core.Register<Random>("System", "Random"); }

} // namespace mrt
