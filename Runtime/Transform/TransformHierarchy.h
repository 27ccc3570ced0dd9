#pragma once

// One block per transform tree: parallel arrays with one element per
// transform, kept in depth-first pre-order through a doubly linked used chain.
// Transforms hold only (hierarchy, index); world values are computed on
// demand by walking the parent indices to the root (element 0).

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

class Transform;

// Local position, rotation and scale of one element, laid out for 4-float loads.
struct alignas(16) TransformTRS
{
    Vector4f t;
    Quaternionf q;
    Vector4f s;

    Vector3f GetPosition() const { return Vector3f(t.x, t.y, t.z); }
    Vector3f GetScale() const { return Vector3f(s.x, s.y, s.z); }
    void SetPosition(const Vector3f& p) { t = Vector4f(p.x, p.y, p.z, 0.0f); }
    void SetScale(const Vector3f& v) { s = Vector4f(v.x, v.y, v.z, 0.0f); }
};

// Transform-type flags of a local scale (stored as 0, 1, 2 or 6).
enum TransformType : int32_t
{
    kNoScaleTransformType = 0,
    kUniformScaleTransformType = 1,
    kNonUniformScaleTransformType = 2,
    kOddNegativeScaleTransformType = 4,
};

int32_t ComputeTransformTypeOfScale(const Vector3f& scale);
// Combines a child's type a with an ancestor's type b.
inline int32_t CombineTransformTypes(int32_t a, int32_t b)
{
    return ((a | b) & ~4) | ((a ^ b) & 4);
}

struct TransformHierarchy
{
    JobFence fence;
    uint32_t capacity;
    int32_t firstFree;
    TransformTRS* localTransforms;
    int32_t* parentIndices;
    uint32_t* deepChildCounts;
    Transform** transforms;
    int32_t* externalSlots;
    int32_t changedListIndex;
    uint64_t combinedChanged;
    uint64_t selfOnlyMask, positionMask, rotationMask, scaleMask;
    uint64_t* changedSystems;
    uint64_t* interestedSystems;
    uint64_t combinedInterested;
    uint32_t* hierarchyInterest;
    int32_t* transformTypes;
    int32_t* next;
    int32_t* prev;
    MemLabelId label;

    static TransformHierarchy* Create(uint32_t capacity, MemLabelId label);
    static void Destroy(TransformHierarchy* hierarchy);

    void Sync()
    {
        if (!fence.IsEmpty())
            SyncFence(fence);
    }
    uint32_t GetUsedCount() const { return deepChildCounts[0]; }

    // Slot chains.
    void LinkRangeAfter(int32_t index, int32_t first, int32_t last);
    void UnlinkRange(int32_t first, int32_t last);
    void FreeRange(int32_t first, int32_t last);
    void TakeFreeSlotsThrough(int32_t last);
    void AddToDeepChildCounts(int32_t index, int32_t delta);
    // The last element of the subtree of index in chain order.
    int32_t GetLastInSubtree(int32_t index) const;

    struct CopyMasks
    {
        uint64_t changeTypedMask = 0;
        uint64_t extraChangedBits = 0;
        uint32_t hierarchyTypedMask = 0;
        bool fresh = false;
    };
    // Copies the subtree of sourceIndex into this hierarchy's free slots;
    // returns the first and last slot used.
    void CopySubtreeIntoFreeSlots(const TransformHierarchy& source, int32_t sourceIndex, const CopyMasks& masks,
                                  int32_t& first, int32_t& last);
    // Copies into slots 0..n-1 of this freshly created hierarchy.
    void CopySubtreeToNewHierarchy(const TransformHierarchy& source, int32_t sourceIndex, const CopyMasks& masks);
    // Sets each transform's (hierarchy, index) and parentIndices from the
    // transforms' parents, over the subtree of index.
    void RebindSubtree(int32_t index);
    // For a run copied by instantiation (chain from first, ending with -1)
    // whose transforms were replaced by their clones: binds each clone to its
    // element, sets its parent from parentIndices and rebuilds its children
    // from its source's children (sourceTransforms[e] is the source of
    // element e, indexMap maps a source element to its copy).
    void RebindCopiedRange(Transform* const* sourceTransforms, const int32_t* indexMap, int32_t first);
    void ReleaseExternalSlots(int32_t index);

    // Values and types.
    void SetLocalTRS(int32_t index, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    int32_t ComputeTransformType(int32_t index) const { return ComputeTransformTypeOfScale(localTransforms[index].GetScale()); }
    void UpdateTransformType(int32_t index) { transformTypes[index] = ComputeTransformType(index); }
    int32_t GetWorldTransformType(int32_t index) const;
    void SetChangedBits(int32_t index, uint64_t bits, bool on);

    // Change marking: bits for the element and for each descendant, masked by
    // each element's interests.
    void MarkChanged(int32_t index, uint64_t selfBits, uint64_t descendantBits);
    void MarkPositionChanged(int32_t index, uint64_t extra = 0);
    void MarkRotationChanged(int32_t index, uint64_t extra = 0);
    void MarkScaleChanged(int32_t index, uint64_t extra = 0);
    void MarkPositionRotationChanged(int32_t index, bool positionChanged, bool rotationChanged);

    // World values (computed by walking the parents).
    Vector3f GetWorldPosition(int32_t index) const;
    Quaternionf GetWorldRotation(int32_t index) const;
    void GetWorldPositionAndRotation(int32_t index, Vector3f& position, Quaternionf& rotation) const;
    void GetLocalToWorldMatrix(int32_t index, Matrix4x4f& out) const;
    void GetWorldToLocalMatrix(int32_t index, Matrix4x4f& out) const;
    void GetLocalToWorldMatrixNoScale(int32_t index, Matrix4x4f& out) const;
    void GetWorldToLocalMatrixNoScale(int32_t index, Matrix4x4f& out) const;
    Matrix3x3f GetWorldRotationAndScale(int32_t index) const;
    Matrix3x3f GetWorldScaleMatrix(int32_t index) const;
    Vector3f GetWorldScaleLossy(int32_t index) const;
    Vector3f TransformPoint(int32_t index, const Vector3f& point) const;
    Vector3f TransformDirection(int32_t index, const Vector3f& direction) const;
    Vector3f InverseTransformPoint(int32_t index, const Vector3f& point) const;
    Vector3f InverseTransformVector(int32_t index, const Vector3f& vector) const;
    Vector3f InverseTransformDirection(int32_t index, const Vector3f& direction) const;
    // World position and rotation to values local to the element's parent.
    void WorldToLocalPositionAndRotation(int32_t index, Vector3f& position, Quaternionf& rotation) const;
    Vector3f WorldToLocalPosition(int32_t index, const Vector3f& position) const;
    Quaternionf WorldToLocalRotation(int32_t index, const Quaternionf& rotation) const;
    bool SetWorldPositionRotationAndScale(int32_t index, const Vector3f& position, const Quaternionf& rotation,
                                          const Matrix3x3f& worldScaleMatrix);
};

// How jobs, renderers and the dispatchers address one element.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    uint32_t index;

    friend bool operator==(const TransformAccess& a, const TransformAccess& b)
    {
        return a.hierarchy == b.hierarchy && a.index == b.index;
    }
};

// Quaternion helpers of the world formulas.
Quaternionf NormalizeSafe(const Quaternionf& q);
// Flips x, y, z of q by the signs of the scale (sign bits, so -0 counts).
Quaternionf FlipQuaternionByScaleSigns(const Vector3f& scale, const Quaternionf& q);
Vector3f InverseSafe(const Vector3f& v);

struct HierarchyRange
{
    int32_t start;
    int32_t length;
    int32_t rangeCount;
};
// Splits sorted hierarchy pointers into ranges that never split a run of equal
// pointers; returns the number of ranges.
int PartitionByHierarchy(TransformHierarchy* const* hierarchies, int count, int batchCount, HierarchyRange* out);
// Copies the non-empty fences (skipping repeats of the previous entry) and
// clears each hierarchy's fence; returns the number copied.
int CollectUniqueFences(TransformHierarchy* const* hierarchies, int count, JobFence* out);
