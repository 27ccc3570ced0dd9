/*
 * Hashes transform paths as a running CRC that grows by one name per level, and uses it to find
 * where a skeleton sits in a transform hierarchy. FindBestMatchingRoot lists the hierarchy parents
 * first, scores candidates in that order and keeps the best. With useStructure the score follows
 * the skeleton's parent links through FindChildByPathHash; otherwise it compares the names of
 * direct children. The running value stays unfinished between levels and goes through
 * PathHashIdentifier only to be compared.
 */
#include "Runtime/Animation/TransformPathHash.h"

#include <cstring>

#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace transform_path_hash
{
uint32_t NameHash(const Transform& transform)
{
    const char* name = transform.GetName();
    return Crc32End(Crc32UpdateBytes(Crc32Begin(), name, std::strlen(name)));
}

void CollectPreOrder(Transform& transform, dynamic_array<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectPreOrder(*transform.GetChild((int)i), out);
}
} // namespace transform_path_hash

uint32_t AppendPathHash(uint32_t running, const char* name, bool startsPath)
{
    if (!startsPath)
        running = Crc32UpdateBytes(running, "/", 1);
    return Crc32UpdateBytes(running, name, std::strlen(name));
}

uint32_t PathHashOf(const char* path)
{
    return PathHashIdentifier(Crc32UpdateBytes(kPathHashStart, path, std::strlen(path)));
}

Transform* FindChildByPathHash(const Transform& transform, uint32_t running, bool startsPath, uint32_t identifier,
                               uint32_t start, uint32_t& childRunning)
{
    const size_t count = transform.GetChildrenCount();
    for (size_t tried = 0; tried < count; ++tried)
    {
        // Starts at start and wraps: with 2 children and start 1 it tries 1, then 0. Without
        // children the loop doesn't run, so the modulo never sees 0.
        Transform* child = transform.GetChild((int)((start + tried) % count));
        const uint32_t extended = AppendPathHash(running, child->GetName(), startsPath);
        if (PathHashIdentifier(extended) == identifier)
        {
            // Written only on a match; the caller needs it to go on hashing below this child.
            childRunning = extended;
            return child;
        }
    }
    return nullptr;
}

uint32_t ComputeSkeletonMatchScore(const Transform& transform, const Skeleton& skeleton, uint32_t node,
                                   uint32_t running, bool startsPath)
{
    uint32_t score = 0;
    uint32_t found = 0;
    const uint32_t count = skeleton.nodes.size();
    for (uint32_t k = node; k < count; ++k)
    {
        // Skipping the node itself keeps one that names itself as parent from recursing forever.
        if (skeleton.nodes[k].parentIndex != (int32_t)node || k == node)
            continue;
        uint32_t childRunning = 0;
        // The count of matches so far is the first child to try, which hits at once when children
        // and skeleton share their order.
        Transform* child = FindChildByPathHash(transform, running, startsPath, skeleton.nodeIds[k], found, childRunning);
        if (child == nullptr)
            continue;
        // One for the child plus what matches below it. A missing child takes its whole branch out
        // of the score.
        score += 1 + ComputeSkeletonMatchScore(*child, skeleton, k, childRunning, false);
        ++found;
    }
    return score;
}

uint32_t CountMatchingChildNames(const Transform& transform, uint32_t count, const uint32_t* identifiers)
{
    uint32_t matches = 0;
    for (size_t c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const uint32_t hash = transform_path_hash::NameHash(*transform.GetChild((int)c));
        // Counts pairs, so two children of the same name both add to the score.
        for (uint32_t i = 0; i < count; ++i)
            matches += identifiers[i] == hash ? 1 : 0;
    }
    return matches;
}

Transform* FindBestMatchingRoot(const Skeleton& skeleton, const uint32_t* identifiers, Transform& root,
                                bool useStructure)
{
    dynamic_array<Transform*> transforms(kMemTempAlloc);
    transform_path_hash::CollectPreOrder(root, transforms);
    Transform* best = nullptr;
    uint32_t bestScore = 0;
    // Five transforms with a score of 3 at index 1 leave 5 - 1 - 1 = 3 to visit, and the loop
    // stops there.
    for (size_t i = 0; i < transforms.size(); ++i)
    {
        const Transform& candidate = *transforms[i];
        const uint32_t score = useStructure
                                   ? ComputeSkeletonMatchScore(candidate, skeleton, 0, kPathHashStart, true)
                                   : CountMatchingChildNames(candidate, skeleton.nodes.size(), identifiers);
        // Strictly greater: a tie keeps the earlier transform, and a score of 0 never replaces the
        // null result.
        if (score > bestScore)
        {
            bestScore = score;
            best = transforms[i];
        }
        // No transform left could score higher.
        if (transforms.size() - 1 - i <= bestScore)
            break;
    }
    return best;
}
