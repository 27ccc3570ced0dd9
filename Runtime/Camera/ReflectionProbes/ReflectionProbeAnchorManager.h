#pragma once

// The world positions of the transforms renderers sample reflection probes
// at (their probe anchors), kept current through the transform change
// systems so probe selection never walks a hierarchy; the reflection-probe
// culling of a camera; the bridge to the managed runtime reflection system.
// Anchors live on the main thread; the culling job on workers.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

class Transform;
struct TransformAccess;

class ReflectionProbeAnchorManager
{
public:
    struct AnchorEntry
    {
        int32_t pending = 0;
        int32_t referenceCount = 0;
        Vector3f position{0.0f, 0.0f, 0.0f};
    };

    static void Initialize();
    static void Cleanup();
    static ReflectionProbeAnchorManager* Get();

    void AddAnchor(int32_t transformID);
    void RemoveAnchor(int32_t transformID);
    void Update();
    static void OnHierarchyChanged(const TransformAccess* accesses, uint32_t count);
    bool HasAnchor(const Transform& transform) const;
    Vector3f GetAnchorPosition(const Transform& transform) const;
    // Without anchor: the renderer's bounds and no probe. An anchor on a game
    // object with a usable cube probe samples exactly that probe.
    void GetProbeSampleBounds(const Transform* anchor, const AABB& rendererBounds, AABB& outBounds, int32_t& outProbe,
                              int32_t& outImportance) const;

    bool IsPending(int32_t transformID) const { return m_Pending.contains(transformID); }
    int32_t GetReferenceCount(int32_t transformID) const;

private:
    void Bind(Transform& transform, bool on);

    IntKeyHashMap<int32_t> m_Pending{kMemDefault};
    IntKeyHashMap<AnchorEntry> m_Anchors{kMemDefault};
};

// A copy of a visible probe's entries in the manager's data.
struct VisibleReflectionProbe
{
    ReflectionProbeRecord record;
    ReflectionProbeBox box;
    int64_t index = 0;
    bool inBitSet = false;
};

// Tests the candidates' boxes against the culling planes on job workers;
// the visible candidates land in `output` in candidate order, their number
// in `outputCount` once the fence completes. Nothing is scheduled for no
// candidates.
void CullReflectionProbes(JobFence& fence, const Plane* planes, int32_t planeCount, const ReflectionProbeDataBlock& data,
                          const int32_t* candidates, int32_t count, int32_t* output, int32_t* outputCount);
void CollectVisibleReflectionProbes(dynamic_array<VisibleReflectionProbe>& out, const ReflectionProbeDataBlock& data,
                                    const int32_t* visible, int32_t count, const int32_t* bitIndices, int32_t bitCount);

