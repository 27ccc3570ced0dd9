/*
 * Seeds random states and owns the process-wide one. The registrar hands creation and destruction
 * to the init/cleanup list; creation seeds the state from system random bytes, or from a hash of
 * process and machine facts when those cannot be read, and then publishes it through an atomic
 * pointer. SimdRandomInit stands apart and expands a given seed deterministically.
 */
#include "Runtime/Utilities/Random.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

#include "Runtime/Utilities/PlatformSystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/SystemRandom.h"

namespace
{
    std::atomic<RandomState*> s_GlobalRandom{nullptr};
    std::atomic<int32_t> s_SeedCounter{1};
    InitCleanupNode s_GlobalRandomNode;

    uint64_t Hash64(const char* text)
    {
        return ComputeHash64(text, std::strlen(text));
    }

    struct RandomNodeRegistrar
    {
        RandomNodeRegistrar()
        {
            RegisterInitCleanupNode(&s_GlobalRandomNode, RandomSeedDetail::CreateGlobalRandom,
                RandomSeedDetail::DestroyGlobalRandom, kInitOrderDefault, nullptr);
        }
        ~RandomNodeRegistrar() { UnregisterInitCleanupNode(&s_GlobalRandomNode); }
    };
    RandomNodeRegistrar s_RandomNodeRegistrar;
}

void RandomSeedDetail::GenerateFallbackSeed(RandomState& out)
{
    // Gives each call its own number, 2 for the first, so two seeds made within one clock tick
    // still hash different input.
    int32_t counter = s_SeedCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    int64_t block[6] = {
        GetCurrentTimeTicks(),
        static_cast<int64_t>(GetAbsoluteTimeTicks()),
        static_cast<int64_t>(Hash64(GetEngineVersionRevisionString())),
        static_cast<int64_t>(counter),
        static_cast<int64_t>(getpid()),
        static_cast<int64_t>(Hash64(GetDeviceUniqueIdentifier())),
    };
    // Six 8-byte values leave no padding, so all 48 bytes hashed are set. The two hash halves then
    // fill the first 16 bytes of the state.
    uint64_t a = 0, b = 0;
    SpookyHash::Hash128(block, sizeof(block), &a, &b);
    std::memcpy(&out, &a, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(&out) + 8, &b, 8);
}

int32_t RandomSeedDetail::GetSeedCounter()
{
    return s_SeedCounter.load(std::memory_order_acquire);
}

void GenerateRandomSeed(RandomState& out)
{
    if (ReadSystemRandomBytes(&out, sizeof(out)))
        return;
    RandomSeedDetail::GenerateFallbackSeed(out);
}

void RandomSeedDetail::CreateGlobalRandom(void*)
{
    RandomState* state = static_cast<RandomState*>(AllocateWithLabel(sizeof(RandomState), kMemUtility, 4));
    if (state == nullptr)
        return;
    GenerateRandomSeed(*state);
    // Published only after seeding; the release store pairs with the acquire load in
    // GetGlobalRandom, so a reader that sees the pointer also sees the seeded contents.
    s_GlobalRandom.store(state, std::memory_order_release);
}

void RandomSeedDetail::DestroyGlobalRandom(void*)
{
    // The exchange takes the pointer out before the memory is freed, so a second call finds null
    // and does nothing.
    RandomState* state = s_GlobalRandom.exchange(nullptr, std::memory_order_acq_rel);
    if (state != nullptr)
        FreeWithLabel(state, kMemUtility);
}

RandomState* GetGlobalRandom()
{
    // Null before creation, after destruction, or when the allocation failed.
    return s_GlobalRandom.load(std::memory_order_acquire);
}

void SimdRandomInit(SimdRandomState& out, uint32_t seed)
{
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Lane i starts 367 * i above the seed and takes every fourth word from i. Arithmetic
        // wraps at 32 bits. Seed 0 gives lane 0 the words 0, 1, 1812433254 and so on; the + 1
        // keeps a zero start from staying zero.
        uint32_t x = seed + 367u * i;
        uint32_t y = 1812433253u * x + 1u;
        uint32_t z = 1812433253u * y + 1u;
        uint32_t w = 1812433253u * z + 1u;
        out.words[i] = x;
        out.words[4 + i] = y;
        out.words[8 + i] = z;
        out.words[12 + i] = w;
    }
}
