#pragma once

// Transforms named by the hash of their path below a root, names joined by
// "/": a running CRC-32 (not yet complemented) that a child's name extends,
// and the searches that find which transform of a hierarchy plays a
// skeleton's root. Path tables, skeleton ids and clip bindings share the one
// hash.

#include <cstdint>

#include "Runtime/Animation/humanoid/HumanData.h"

class Transform;

// The running value a path starts from (all ones).
inline constexpr uint32_t kPathHashStart = 0xFFFFFFFFu;

// Extends the running value by a name: after "/" unless the name starts the
// path (a child of the root). The flag, not the value, says where the path
// starts, so a root child with an empty name still starts one.
uint32_t AppendPathHash(uint32_t running, const char* name, bool startsPath);
// The stored identifier of a path: the complement of its running value.
inline uint32_t PathHashIdentifier(uint32_t running)
{
    return ~running;
}
// The identifier of a whole path text ("A/B").
uint32_t PathHashOf(const char* path);

// The child whose path extended from running has the identifier, tried from
// start and wrapping round once; its running value goes to childRunning.
Transform* FindChildByPathHash(const Transform& transform, uint32_t running, bool startsPath, uint32_t identifier,
                               uint32_t start, uint32_t& childRunning);
// How many skeleton nodes below node are found below the transform.
uint32_t ComputeSkeletonMatchScore(const Transform& transform, const Skeleton& skeleton, uint32_t node,
                                   uint32_t running, bool startsPath);
// Pairs of a direct child and an identifier of its name.
uint32_t CountMatchingChildNames(const Transform& transform, uint32_t count, const uint32_t* identifiers);
// The transform under root (root included, pre-order) that matches the
// skeleton best, by structure or by child names; the first of equal scores;
// null when nothing matches.
Transform* FindBestMatchingRoot(const Skeleton& skeleton, const uint32_t* identifiers, Transform& root,
                                bool useStructure);
