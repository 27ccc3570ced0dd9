#pragma once

// The 200 humanoid channel names in channel order (motion, root, goals,
// muscles, fingers, translation DoF) and their CRC-32 table: clips find their
// humanoid channels by attribute hash.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

struct HumanCurveHash
{
    int32_t index;
    uint32_t hash;
};

// Filled by the animation module's initialisation, emptied by its clean-up.
const dynamic_array<core::string>& GetHumanCurveNames();
const HumanCurveHash* GetHumanCurveHashTable();
void BuildHumanCurveNames();
void FreeHumanCurveNames();

// Channel whose name hashes to hash, -1 when none.
int32_t FindHumanCurveIndex(uint32_t hash);

// The animation tables of the start-up table: the curve names and the bone
// subtree masses (and, at clean-up, the curve bindings' type trees).
void InitializeAnimationTables();
void CleanupAnimationTables();
