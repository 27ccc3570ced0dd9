#pragma once

// Seeded new guids: a seeded run makes every new guid (Guid::NewGuid) from
// one generator seeded here, so it makes the same sequence every time;
// UnseedNewGuids returns to fresh random ones.

#include <cstdint>
#include <string>

namespace mrt {

void SeedNewGuids(uint64_t seed);
void UnseedNewGuids();
// The seeded generator's state as text (empty while unseeded), and that
// state put back, so a run continued from a save makes the guids the saving
// run went on to make. False for a text that is no such state.
std::string SeededGuidState();
bool RestoreSeededGuidState(const std::string& state);

}
