#pragma once
// 128-bit unique identifiers.
#include <cstdint>

// 128-bit unique identifier as four 32-bit words.
struct GUID
{
    uint32_t data[4];

    GUID() : data{0, 0, 0, 0} {}
    GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    friend bool operator==(const GUID& a, const GUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
    friend bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
};

// A new random (version 4) identifier; its 16 bytes fill the words in the
// order generated.
GUID GenerateGUID();

inline uint32_t GUIDHash(const GUID& g)
{
    return g.data[0] ^ g.data[1] ^ g.data[2] ^ g.data[3];
}
