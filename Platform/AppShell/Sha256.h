#pragma once

// SHA-256 and HMAC-SHA-256, for identifiers derived from secrets of the
// machine that must not be handed out as they stand.

#include <cstddef>
#include <cstdint>

namespace appshell
{
    void Sha256(const void* data, size_t size, uint8_t out[32]);
    void HmacSha256(const void* key, size_t keySize, const void* data, size_t size, uint8_t out[32]);
}
