#include "Runtime/Utilities/GUID.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/SystemRandom.h"

namespace
{
    // The system UUID generator: random bytes with the version-4 and RFC 4122
    // variant bits set.
    void CreateRandomUUIDBytes(uint8_t bytes[16])
    {
        if (!ReadSystemRandomBytes(bytes, 16))
        {
            // Without a device the identifier still has to be unique: hash the
            // clocks, the process and a counter.
            static std::atomic<uint64_t> s_Counter{0};
            uint64_t block[4] = {
                static_cast<uint64_t>(GetCurrentTimeTicks()), GetAbsoluteTimeTicks(),
                s_Counter.fetch_add(1, std::memory_order_seq_cst) + 1, static_cast<uint64_t>(getpid()),
            };
            uint64_t a = 0, b = 0;
            SpookyHash::Hash128(block, sizeof(block), &a, &b);
            std::memcpy(bytes, &a, 8);
            std::memcpy(bytes + 8, &b, 8);
        }
        bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
        bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    }
}

GUID GenerateGUID()
{
    uint8_t bytes[16];
    CreateRandomUUIDBytes(bytes);
    GUID g;
    std::memcpy(g.data, bytes, 16);
    return g;
}
