#pragma once

// Seeded new guids: a seeded run makes every new guid (Guid::NewGuid) from
// one generator seeded here, so it makes the same sequence every time;
// UnseedNewGuids returns to fresh random ones.

#include <cstdint>

namespace mrt {

void SeedNewGuids(uint64_t seed);
void UnseedNewGuids();

}
