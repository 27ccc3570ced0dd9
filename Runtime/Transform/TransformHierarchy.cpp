/*
 * Stores a tree of transforms as parallel arrays indexed by slot and computes world values by
 * walking parentIndices from an element to its root. The next and prev links thread live slots in
 * depth-first order and free slots in a second chain, so a subtree is the run of
 * deepChildCounts[index] links starting at its top element. Structural edits unlink, copy or
 * splice such runs and then rebind the Transform objects to their new slots. World getters apply
 * ancestors from the element upwards, while the inverse conversions recurse to the root and undo
 * them on the way back down. Setters record changes as per-element system bits, filtered by
 * interest and summarised in combinedChanged, which the change dispatch collects later.
 */
#include "Runtime/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/BlockAllocationBuilder.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
    inline bool SignBit(float f) { return std::signbit(f); }

    inline Vector3f Mul(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }

    // Zero counts as positive, so multiplying by the result can mirror a vector but cannot flatten
    // it.
    inline Vector3f SignVector(const Vector3f& s)
    {
        return Vector3f(s.x < 0.0f ? -1.0f : 1.0f, s.y < 0.0f ? -1.0f : 1.0f, s.z < 0.0f ? -1.0f : 1.0f);
    }

    inline Vector3f Rotate(const Quaternionf& q, const Vector3f& v) { return RotateVectorByQuat(q, v); }

    inline Matrix3x3f RotationMatrix(const Quaternionf& q)
    {
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        return m;
    }

    inline Matrix3x3f Diagonal(const Vector3f& s)
    {
        Matrix3x3f m;
        m.Get(0, 0) = s.x;
        m.Get(1, 1) = s.y;
        m.Get(2, 2) = s.z;
        return m;
    }

    inline Matrix3x3f Transposed(Matrix3x3f m)
    {
        m.Transpose();
        return m;
    }

    void SetTRSMatrix(const TransformTRS& trs, Matrix4x4f& out)
    {
        out.SetTRS(trs.GetPosition(), trs.q, trs.GetScale());
    }

    // S^-1 * R^T * translation(-T), last row (0, 0, 0, 1).
    void SetInverseTRSMatrix(const TransformTRS& trs, Matrix4x4f& out)
    {
        const Matrix3x3f rt = Transposed(RotationMatrix(trs.q));
        const Vector3f inv = InverseSafe(trs.GetScale());
        Matrix3x3f m = Diagonal(inv) * rt;
        out.SetFromMatrix3x3(m);
        // The translation passes through the inverse rotation and scale as well. With T = (4, 0,
        // 0), scale 2 and no rotation it becomes -2, so a point at x = 4 maps to 4 * 0.5 - 2 = 0.
        const Vector3f t = m.MultiplyVector3(-trs.GetPosition());
        out.Get(0, 3) = t.x;
        out.Get(1, 3) = t.y;
        out.Get(2, 3) = t.z;
        out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
        out.Get(3, 3) = 1.0f;
    }
}

// Sorts a scale into one of the transform type flags. The order of tests matters: an odd number of
// negative axes is reported as non-uniform even for (-1, -1, -1), before uniformity is looked at.
int32_t ComputeTransformTypeOfScale(const Vector3f& s)
{
    const float kEpsilon = 1e-4f;
    // Only the parity of the signs counts, because two mirrored axes amount to a rotation: (-1, 1,
    // 1) sums to 1 and is odd, (-1, -1, 1) sums to 2 and is not. The sign bit is read directly, so
    // -0.0 counts as negative.
    const bool negative = ((int)SignBit(s.x) + (int)SignBit(s.y) + (int)SignBit(s.z)) & 1;
    if (negative)
        return kNonUniformScaleTransformType | kOddNegativeScaleTransformType;
    const bool uniform = !(std::fabs(s.x - s.y) > kEpsilon) && !(std::fabs(s.y - s.z) > kEpsilon) &&
                         !(std::fabs(s.z - s.x) > kEpsilon);
    if (!uniform)
        return kNonUniformScaleTransformType;
    // The axes are already known to lie within epsilon of one another here, so one axis close to 1
    // is enough to treat the scale as absent.
    const bool nearOne = std::fabs(s.x - 1.0f) <= kEpsilon || std::fabs(s.y - 1.0f) <= kEpsilon ||
                         std::fabs(s.z - 1.0f) <= kEpsilon;
    return nearOne ? kNoScaleTransformType : kUniformScaleTransformType;
}

Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float sq = Dot(q, q);
    // Written as a negated comparison so that a NaN length also ends in identity, along with zero
    // and tiny quaternions.
    if (!(sq > 1e-30f))
        return Quaternionf::identity();
    return q / std::sqrt(sq);
}

// Carries a rotation through a mirroring scale, giving S * R * S for the sign matrix S. A
// component flips when the other two axes differ in sign: for scale (-1, 1, 1) the result is (x,
// -y, -z, w), turning +90 degrees about z into -90. Three negative axes leave q unchanged.
// Applying it twice with the same scale restores q, which InverseRotationDown relies on.
Quaternionf FlipQuaternionByScaleSigns(const Vector3f& s, const Quaternionf& q)
{
    const bool sx = SignBit(s.x), sy = SignBit(s.y), sz = SignBit(s.z);
    return Quaternionf((sy != sz) ? -q.x : q.x, (sx != sz) ? -q.y : q.y, (sx != sy) ? -q.z : q.z, q.w);
}

// An axis flattened to almost zero has no inverse and yields 0 instead of infinity. Going to world
// space and back therefore loses that axis rather than spreading infinities or NaNs.
Vector3f InverseSafe(const Vector3f& v)
{
    const float kEpsilon = 1e-9f;
    return Vector3f(std::fabs(v.x) < kEpsilon ? 0.0f : 1.0f / v.x, std::fabs(v.y) < kEpsilon ? 0.0f : 1.0f / v.y,
                    std::fabs(v.z) < kEpsilon ? 0.0f : 1.0f / v.z);
}

// Returns a hierarchy whose slots are all free, or null when the allocation fails. Of the
// per-element arrays only next, prev and transforms are filled here; the rest get their values
// when elements are copied in, rebound or set.
TransformHierarchy* TransformHierarchy::Create(uint32_t capacity, MemLabelId label)
{
    TransformHierarchy* h = nullptr;
    // The struct and its arrays share one block, which is why Destroy can release everything with
    // a single free. A new per-element array has to be registered here too.
    BlockAllocationBuilder builder;
    const int root = builder.AddRoot(&h);
    builder.AddField<TransformTRS>(root, offsetof(TransformHierarchy, localTransforms), capacity, 16);
    builder.AddField<int32_t>(root, offsetof(TransformHierarchy, parentIndices), capacity);
    builder.AddField<uint32_t>(root, offsetof(TransformHierarchy, deepChildCounts), capacity);
    builder.AddField<Transform*>(root, offsetof(TransformHierarchy, transforms), capacity);
    builder.AddField<int32_t>(root, offsetof(TransformHierarchy, externalSlots), capacity);
    builder.AddField<int32_t>(root, offsetof(TransformHierarchy, transformTypes), capacity);
    builder.AddField<uint64_t>(root, offsetof(TransformHierarchy, changedSystems), capacity);
    builder.AddField<uint64_t>(root, offsetof(TransformHierarchy, interestedSystems), capacity);
    builder.AddField<uint32_t>(root, offsetof(TransformHierarchy, hierarchyInterest), capacity);
    builder.AddField<int32_t>(root, offsetof(TransformHierarchy, next), capacity);
    builder.AddField<int32_t>(root, offsetof(TransformHierarchy, prev), capacity);
    if (builder.Allocate(label) == nullptr)
        return nullptr;

    h->fence = JobFence();
    h->capacity = capacity;
    // Chains the slots in index order as the free list: capacity 3 gives next = 1, 2, -1 and prev
    // = -1, 0, 1. CopySubtreeToNewHierarchy depends on this initial order.
    for (uint32_t i = 0; i < capacity; ++i)
    {
        h->next[i] = (int32_t)i + 1;
        h->prev[i] = (int32_t)i - 1;
        h->transforms[i] = nullptr;
    }
    if (capacity > 0)
        h->next[capacity - 1] = -1;
    h->firstFree = capacity > 0 ? 0 : -1;
    h->changedListIndex = -1;
    h->combinedChanged = 0;
    h->combinedInterested = 0;
    h->label = label;
    // Without a dispatch these masks stay zero, and the Mark functions then record nothing beyond
    // the extra bits passed to them.
    h->selfOnlyMask = h->positionMask = h->rotationMask = h->scaleMask = 0;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->CopyKindMasks(*h);
    return h;
}

void TransformHierarchy::Destroy(TransformHierarchy* h)
{
    if (h == nullptr)
        return;
    // Jobs may still be using the arrays, so they are waited for before anything is taken apart.
    h->Sync();
    // The dispatch queues hierarchies by raw pointer, so this one has to leave the queue before
    // its memory is freed.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->DequeueHierarchy(*h);
    FreeWithLabel(h, h->label);
}

// Splices an already linked run first..last in behind index. The run must be detached beforehand,
// since its old outer neighbours are not updated.
void TransformHierarchy::LinkRangeAfter(int32_t index, int32_t first, int32_t last)
{
    const int32_t after = next[index];
    next[index] = first;
    prev[first] = index;
    next[last] = after;
    if (after != -1)
        prev[after] = last;
}

// Closes the gap around the run and ends it with -1 on both sides. The links inside it stay
// intact, so it can go straight to LinkRangeAfter or FreeRange.
void TransformHierarchy::UnlinkRange(int32_t first, int32_t last)
{
    const int32_t before = prev[first];
    const int32_t after = next[last];
    if (before != -1)
        next[before] = after;
    if (after != -1)
        prev[after] = before;
    prev[first] = -1;
    next[last] = -1;
}

// Pushes a run onto the front of the free list, so its slots are the next to be reused. Call
// UnlinkRange first: neighbours in the live list are not repaired here and would still point into
// freed slots.
void TransformHierarchy::FreeRange(int32_t first, int32_t last)
{
    for (int32_t i = first;; i = next[i])
    {
        transforms[i] = nullptr;
        if (i == last)
            break;
    }
    next[last] = firstFree;
    if (firstFree != -1)
        prev[firstFree] = last;
    prev[first] = -1;
    firstFree = first;
}

// Cuts the free list behind last, leaving the former front through last as a separate, terminated
// chain. The slot last must currently be on the free list.
void TransformHierarchy::TakeFreeSlotsThrough(int32_t last)
{
    firstFree = next[last];
    if (firstFree != -1)
        prev[firstFree] = -1;
    next[last] = -1;
}

// Counts include the element itself, so attaching a subtree of 3 under a child of the root passes
// delta 3 and raises both the child and the root by 3. Detaching passes a negative delta.
void TransformHierarchy::AddToDeepChildCounts(int32_t index, int32_t delta)
{
    for (int32_t i = index; i != -1; i = parentIndices[i])
        deepChildCounts[i] = (uint32_t)((int32_t)deepChildCounts[i] + delta);
}

// Relies on depth-first order: a count of 4 means the last descendant lies three links further on.
// The cost grows with the size of the subtree.
int32_t TransformHierarchy::GetLastInSubtree(int32_t index) const
{
    int32_t i = index;
    for (uint32_t n = deepChildCounts[index]; n > 1; --n)
        i = next[i];
    return i;
}

namespace
{
    // Copies the per-element data but neither parentIndices nor the list links, because those
    // refer to slots of the source. RebindSubtree can restore the parent indices afterwards.
    void CopyElement(TransformHierarchy& target, int32_t t, const TransformHierarchy& source, int32_t s,
                     const TransformHierarchy::CopyMasks& masks)
    {
        target.localTransforms[t] = source.localTransforms[s];
        target.transformTypes[t] = source.transformTypes[s];
        target.deepChildCounts[t] = source.deepChildCounts[s];
        target.transforms[t] = source.transforms[s];
        uint64_t interested = source.interestedSystems[s];
        uint32_t hierarchyInterest = source.hierarchyInterest[s];
        // A fresh copy keeps only the interest bits covered by the typed masks and owns no
        // external slot; otherwise interest and slot carry over as they are.
        if (masks.fresh)
        {
            interested &= masks.changeTypedMask;
            hierarchyInterest &= masks.hierarchyTypedMask;
            target.externalSlots[t] = -1;
        }
        else
            target.externalSlots[t] = source.externalSlots[s];
        target.interestedSystems[t] = interested;
        target.hierarchyInterest[t] = hierarchyInterest;
        // Changed bits stay a subset of the interested bits. With interested 0110, extra 1000 and
        // source changes 0011, the union 1011 is cut down to 0010.
        target.changedSystems[t] = interested & (masks.extraChangedBits | source.changedSystems[s]);
        target.combinedChanged |= target.changedSystems[t];
        target.combinedInterested |= interested;
    }
}

// Needs at least as many free slots as the subtree has elements; there is no check. Slots are
// taken in free-list order while the source is read depth-first, so the new chain is already in
// the right order. The chain first..last comes back unattached, ready for LinkRangeAfter.
void TransformHierarchy::CopySubtreeIntoFreeSlots(const TransformHierarchy& source, int32_t sourceIndex,
                                                  const CopyMasks& masks, int32_t& first, int32_t& last)
{
    const uint32_t n = source.deepChildCounts[sourceIndex];
    int32_t s = sourceIndex;
    int32_t t = firstFree;
    first = t;
    last = t;
    for (uint32_t k = 0; k < n; ++k)
    {
        CopyElement(*this, t, source, s, masks);
        last = t;
        s = source.next[s];
        t = next[t];
    }
    TakeFreeSlotsThrough(last);
}

// Expects a hierarchy straight from Create with capacity for the whole subtree, so that slot k is
// also the k-th link and the top element lands in slot 0. Copying 3 elements into capacity 5 uses
// slots 0 to 2 and leaves firstFree at 3.
void TransformHierarchy::CopySubtreeToNewHierarchy(const TransformHierarchy& source, int32_t sourceIndex,
                                                   const CopyMasks& masks)
{
    const uint32_t n = source.deepChildCounts[sourceIndex];
    int32_t s = sourceIndex;
    for (uint32_t k = 0; k < n; ++k)
    {
        CopyElement(*this, (int32_t)k, source, s, masks);
        s = source.next[s];
    }
    TakeFreeSlotsThrough((int32_t)n - 1);
}

// Points the Transform objects at their new slots and rebuilds parentIndices from the object tree.
// If the top element has a parent outside the subtree, that parent's record must already refer to
// this hierarchy.
void TransformHierarchy::RebindSubtree(int32_t index)
{
    const uint32_t n = deepChildCounts[index];
    int32_t i = index;
    for (uint32_t k = 0; k < n; ++k, i = next[i])
    {
        Transform* t = transforms[i];
        t->m_TransformData.hierarchy = this;
        t->m_TransformData.index = (uint32_t)i;
    }
    i = index;
    // Parent slots are read from the parents' own records, which the loop above has just updated.
    // Slot 0 is the root and gets -1 whatever its Transform reports as parent.
    for (uint32_t k = 0; k < n; ++k, i = next[i])
    {
        Transform* t = transforms[i];
        parentIndices[i] = (i == 0 || t->GetParent() == nullptr) ? -1 : (int32_t)t->GetParent()->m_TransformData.index;
    }
}

// Rebuilds the father and child pointers of copied Transforms by mirroring the source objects.
// sourceTransforms is indexed by the slot of the copy, indexMap by the slot of the source element.
// The run must end in -1, and its transforms and parentIndices must be filled beforehand, because
// children are looked up before the loop reaches them.
void TransformHierarchy::RebindCopiedRange(Transform* const* sourceTransforms, const int32_t* indexMap, int32_t first)
{
    for (int32_t e = first; e != -1; e = next[e])
    {
        Transform* t = transforms[e];
        t->m_TransformData = TransformAccess{this, (uint32_t)e};
        t->m_Father = parentIndices[e] >= 0 ? transforms[parentIndices[e]] : nullptr;
        const dynamic_array<Transform*>& sourceChildren = sourceTransforms[e]->m_Children;
        t->m_Children.resize_uninitialized(sourceChildren.size());
        // Keeps the sibling order of the source: a source child in slot 7 with indexMap[7] = 2
        // becomes transforms[2].
        for (size_t c = 0; c < sourceChildren.size(); ++c)
            t->m_Children[c] = transforms[indexMap[sourceChildren[c]->m_TransformData.index]];
    }
}

void TransformHierarchy::ReleaseExternalSlots(int32_t index)
{
    // Nothing in the engine claims external slots; they are only reset.
    const uint32_t n = deepChildCounts[index];
    int32_t i = index;
    for (uint32_t k = 0; k < n; ++k, i = next[i])
        externalSlots[i] = -1;
}

// Stores the values as given, without normalising the rotation, and sets no changed bits. A caller
// whose change must be noticed has to use the Mark functions as well.
void TransformHierarchy::SetLocalTRS(int32_t index, const Vector3f& position, const Quaternionf& rotation,
                                     const Vector3f& scale)
{
    localTransforms[index].SetPosition(position);
    localTransforms[index].q = rotation;
    localTransforms[index].SetScale(scale);
    UpdateTransformType(index);
}

int32_t TransformHierarchy::GetWorldTransformType(int32_t index) const
{
    int32_t a = transformTypes[index];
    for (int32_t p = parentIndices[index]; p != -1; p = parentIndices[p])
        a = CombineTransformTypes(a, transformTypes[p]);
    // Where both scale flags survive the combination, the non-uniform one wins.
    if (a & kNonUniformScaleTransformType)
        a &= ~kUniformScaleTransformType;
    return a;
}

// Clearing leaves combinedChanged alone because other elements may still hold the same bits. The
// combined mask may thus name systems without a remaining change, but not miss one set here.
// Unlike MarkChanged, this does not filter by interest.
void TransformHierarchy::SetChangedBits(int32_t index, uint64_t bits, bool on)
{
    if (on)
    {
        changedSystems[index] |= bits;
        combinedChanged |= bits;
    }
    else
        changedSystems[index] &= ~bits;
}

// Sets selfBits on the element and descendantBits on the rest of its subtree, each limited to the
// systems interested in that element. It only records bits; putting the hierarchy in the
// dispatch's queue is a separate step.
void TransformHierarchy::MarkChanged(int32_t index, uint64_t selfBits, uint64_t descendantBits)
{
    uint64_t combined = 0;
    uint64_t bits = selfBits & interestedSystems[index];
    changedSystems[index] |= bits;
    combined |= bits;
    int32_t i = next[index];
    for (uint32_t n = deepChildCounts[index]; n > 1; --n, i = next[i])
    {
        bits = descendantBits & interestedSystems[i];
        changedSystems[i] |= bits;
        combined |= bits;
    }
    combinedChanged |= combined;
}

// Moving an element carries its descendants along but does not turn them, so they receive only the
// position bits.
void TransformHierarchy::MarkPositionChanged(int32_t index, uint64_t extra)
{
    MarkChanged(index, selfOnlyMask | positionMask | extra, positionMask | extra);
}

// The element turns in place, while its descendants swing around it and so change both position
// and rotation.
void TransformHierarchy::MarkRotationChanged(int32_t index, uint64_t extra)
{
    MarkChanged(index, selfOnlyMask | rotationMask | extra, positionMask | rotationMask | extra);
}

// Descendants also get the rotation bits, because a sign change in this scale mirrors their world
// rotation, as GetWorldRotation shows.
void TransformHierarchy::MarkScaleChanged(int32_t index, uint64_t extra)
{
    MarkChanged(index, selfOnlyMask | scaleMask | extra, positionMask | rotationMask | scaleMask | extra);
}

// Covers both changes in one sweep of the subtree. Descendants get the position bits in either
// case, since a move and a turn both displace them; the element itself gets only the bits for what
// really changed.
void TransformHierarchy::MarkPositionRotationChanged(int32_t index, bool positionChanged, bool rotationChanged)
{
    if (!positionChanged && !rotationChanged)
        return;
    uint64_t self = selfOnlyMask, descendants = positionMask;
    if (positionChanged)
        self |= positionMask;
    if (rotationChanged)
    {
        self |= rotationMask;
        descendants |= rotationMask;
    }
    MarkChanged(index, self, descendants);
}

// World values --------------------------------------------------------------

Vector3f TransformHierarchy::GetWorldPosition(int32_t index) const
{
    Vector3f p = localTransforms[index].GetPosition();
    for (int32_t a = parentIndices[index]; a != -1; a = parentIndices[a])
    {
        const TransformTRS& x = localTransforms[a];
        // Scale, then rotate, then translate in the parent's space. A local (1, 0, 0) under a
        // parent at (5, 0, 0) with scale 2 and no rotation gives 5 + 2 * 1 = 7 on x.
        p = x.GetPosition() + Rotate(x.q, Mul(x.GetScale(), p));
    }
    return p;
}

Quaternionf TransformHierarchy::GetWorldRotation(int32_t index) const
{
    Quaternionf q = localTransforms[index].q;
    for (int32_t a = parentIndices[index]; a != -1; a = parentIndices[a])
    {
        const TransformTRS& x = localTransforms[a];
        // A mirroring ancestor reverses the sense of rotations below it, so q is flipped before
        // that ancestor's rotation is applied. The element's own scale plays no part.
        q = x.q * FlipQuaternionByScaleSigns(x.GetScale(), q);
    }
    return q;
}

void TransformHierarchy::GetWorldPositionAndRotation(int32_t index, Vector3f& p, Quaternionf& q) const
{
    p = localTransforms[index].GetPosition();
    q = localTransforms[index].q;
    for (int32_t a = parentIndices[index]; a != -1; a = parentIndices[a])
    {
        const TransformTRS& x = localTransforms[a];
        p = x.GetPosition() + Rotate(x.q, Mul(x.GetScale(), p));
        q = x.q * FlipQuaternionByScaleSigns(x.GetScale(), q);
    }
}

void TransformHierarchy::GetLocalToWorldMatrix(int32_t index, Matrix4x4f& out) const
{
    SetTRSMatrix(localTransforms[index], out);
    for (int32_t a = parentIndices[index]; a != -1; a = parentIndices[a])
    {
        Matrix4x4f parent, result;
        SetTRSMatrix(localTransforms[a], parent);
        MultiplyMatrices3x4(parent, out, result);
        out = result;
    }
}

void TransformHierarchy::GetWorldToLocalMatrix(int32_t index, Matrix4x4f& out) const
{
    SetInverseTRSMatrix(localTransforms[index], out);
    for (int32_t a = parentIndices[index]; a != -1; a = parentIndices[a])
    {
        Matrix4x4f parent, result;
        SetInverseTRSMatrix(localTransforms[a], parent);
        // The inverse of a product reverses its factors, so each ancestor's inverse goes on the
        // right, opposite to GetLocalToWorldMatrix.
        MultiplyMatrices3x4(out, parent, result);
        out = result;
    }
}

// Only the axes are free of scale; the position still includes the effect of the ancestors'
// scales.
void TransformHierarchy::GetLocalToWorldMatrixNoScale(int32_t index, Matrix4x4f& out) const
{
    Vector3f p;
    Quaternionf q;
    GetWorldPositionAndRotation(index, p, q);
    out.SetTR(p, q);
}

void TransformHierarchy::GetWorldToLocalMatrixNoScale(int32_t index, Matrix4x4f& out) const
{
    Vector3f p;
    Quaternionf q;
    GetWorldPositionAndRotation(index, p, q);
    out.SetTRInverse(p, q);
}

// Product of rotation and scale along the chain, without translation. It can contain shear when a
// rotated element sits below a non-uniformly scaled one.
Matrix3x3f TransformHierarchy::GetWorldRotationAndScale(int32_t index) const
{
    const TransformTRS& own = localTransforms[index];
    Matrix3x3f rs = RotationMatrix(own.q) * Diagonal(own.GetScale());
    for (int32_t a = parentIndices[index]; a != -1; a = parentIndices[a])
    {
        const TransformTRS& x = localTransforms[a];
        rs = RotationMatrix(x.q) * Diagonal(x.GetScale()) * rs;
    }
    return rs;
}

// Removing the world rotation leaves the scale on the diagonal and any shear off it.
Matrix3x3f TransformHierarchy::GetWorldScaleMatrix(int32_t index) const
{
    return Transposed(RotationMatrix(GetWorldRotation(index))) * GetWorldRotationAndScale(index);
}

// Keeps only the diagonal, so shear is lost. Under a parent scaled (2, 1, 1), a child of scale 1
// turned 90 degrees about z reports (1, 2, 1); turned 45 degrees it reports (1.5, 1.5, 1) and the
// off-diagonal 0.5 terms are dropped.
Vector3f TransformHierarchy::GetWorldScaleLossy(int32_t index) const
{
    const Matrix3x3f m = GetWorldScaleMatrix(index);
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Vector3f TransformHierarchy::TransformPoint(int32_t index, const Vector3f& point) const
{
    Vector3f p = point;
    // The point is given in the element's own space, so the walk starts at the element itself and
    // not at its parent.
    for (int32_t a = index; a != -1; a = parentIndices[a])
    {
        const TransformTRS& x = localTransforms[a];
        p = x.GetPosition() + Rotate(x.q, Mul(x.GetScale(), p));
    }
    return p;
}

// Ancestors contribute their rotation and the signs of their scale but not its size, so unit
// rotations preserve the length. The element's own scale is left out entirely, signs included.
Vector3f TransformHierarchy::TransformDirection(int32_t index, const Vector3f& direction) const
{
    Vector3f d = Rotate(localTransforms[index].q, direction);
    for (int32_t a = parentIndices[index]; a != -1; a = parentIndices[a])
    {
        const TransformTRS& x = localTransforms[a];
        d = Rotate(x.q, Mul(SignVector(x.GetScale()), d));
    }
    return d;
}

namespace
{
    // Root first: p = S^-1 (R^-1 (p - T)) from element 0 down to `index`.
    Vector3f InversePointDown(const TransformHierarchy& h, int32_t index, Vector3f p)
    {
        if (index == -1)
            return p;
        // Recursing before doing any work means the root is undone first. An index of -1, the
        // parent of a root, ends the recursion and returns the input unchanged.
        p = InversePointDown(h, h.parentIndices[index], p);
        const TransformTRS& x = h.localTransforms[index];
        return Mul(InverseSafe(x.GetScale()), Rotate(Conjugate(x.q), p - x.GetPosition()));
    }

    // Vectors have no position, so no translation is subtracted, but scale is divided out and the
    // length can change.
    Vector3f InverseVectorDown(const TransformHierarchy& h, int32_t index, Vector3f v)
    {
        if (index == -1)
            return v;
        v = InverseVectorDown(h, h.parentIndices[index], v);
        const TransformTRS& x = h.localTransforms[index];
        return Mul(InverseSafe(x.GetScale()), Rotate(Conjugate(x.q), v));
    }

    // A sign is its own inverse, so multiplying by the sign vector undoes the mirroring without
    // altering the length.
    Vector3f InverseDirectionDown(const TransformHierarchy& h, int32_t index, Vector3f d)
    {
        if (index == -1)
            return d;
        d = InverseDirectionDown(h, h.parentIndices[index], d);
        const TransformTRS& x = h.localTransforms[index];
        return Mul(SignVector(x.GetScale()), Rotate(Conjugate(x.q), d));
    }

    Quaternionf InverseRotationDown(const TransformHierarchy& h, int32_t index, Quaternionf q)
    {
        if (index == -1)
            return q;
        q = InverseRotationDown(h, h.parentIndices[index], q);
        const TransformTRS& x = h.localTransforms[index];
        // Reverses the step in GetWorldRotation: the parent's rotation comes off first, then the
        // mirror flip is undone by repeating it.
        return FlipQuaternionByScaleSigns(x.GetScale(), Conjugate(x.q) * q);
    }
}

Vector3f TransformHierarchy::InverseTransformPoint(int32_t index, const Vector3f& point) const
{
    return InversePointDown(*this, index, point);
}

Vector3f TransformHierarchy::InverseTransformVector(int32_t index, const Vector3f& vector) const
{
    return InverseVectorDown(*this, index, vector);
}

// The element's own level undoes rotation only, matching TransformDirection, which ignores the
// element's own scale.
Vector3f TransformHierarchy::InverseTransformDirection(int32_t index, const Vector3f& direction) const
{
    const Vector3f d = InverseDirectionDown(*this, parentIndices[index], direction);
    return Rotate(Conjugate(localTransforms[index].q), d);
}

// A local position is expressed in the parent's space, so the conversion stops at the parent. For
// a root the position comes back unchanged.
Vector3f TransformHierarchy::WorldToLocalPosition(int32_t index, const Vector3f& position) const
{
    return InversePointDown(*this, parentIndices[index], position);
}

Quaternionf TransformHierarchy::WorldToLocalRotation(int32_t index, const Quaternionf& rotation) const
{
    return InverseRotationDown(*this, parentIndices[index], rotation);
}

void TransformHierarchy::WorldToLocalPositionAndRotation(int32_t index, Vector3f& position, Quaternionf& rotation) const
{
    position = WorldToLocalPosition(index, position);
    rotation = WorldToLocalRotation(index, rotation);
}

// Writes local values that produce the requested world pose, marks what changed and returns
// whether anything did. It does not queue the hierarchy itself. The scale is a matrix in the space
// of the world rotation, in the form GetWorldScaleMatrix returns.
bool TransformHierarchy::SetWorldPositionRotationAndScale(int32_t index, const Vector3f& position,
                                                          const Quaternionf& rotation, const Matrix3x3f& worldScale)
{
    Vector3f p = position;
    Quaternionf q = rotation;
    if (index != 0)
        WorldToLocalPositionAndRotation(index, p, q);
    q = NormalizeSafe(q);

    TransformTRS& x = localTransforms[index];
    // Both comparisons must precede the writes below, since x refers to the stored element.
    const bool positionChanged = x.GetPosition() != p;
    const bool rotationChanged = x.q != q;
    x.SetPosition(p);
    x.q = q;
    MarkPositionRotationChanged(index, positionChanged, rotationChanged);

    // Q^-1: the parent's inverse first, the root's last.
    Matrix3x3f inverseParent;
    for (int32_t a = parentIndices[index]; a != -1; a = parentIndices[a])
    {
        const TransformTRS& y = localTransforms[a];
        inverseParent = inverseParent * (Diagonal(InverseSafe(y.GetScale())) * Transposed(RotationMatrix(y.q)));
    }
    // Solves parent * R(q) * S = R(rotation) * worldScale for the local S. With no rotations, a
    // parent scale of 2 and a requested world scale of 4, this gives 0.5 * 4 = 2. Only the
    // diagonal is kept next, so shear that a local scale cannot express is dropped.
    const Matrix3x3f m = Transposed(RotationMatrix(q)) * inverseParent * RotationMatrix(rotation) * worldScale;
    const Vector3f scale(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
    bool scaleChanged = false;
    if (scale != x.GetScale())
    {
        x.SetScale(scale);
        UpdateTransformType(index);
        MarkScaleChanged(index);
        scaleChanged = true;
    }
    return positionChanged || rotationChanged || scaleChanged;
}

// Batching -------------------------------------------------------------------

int PartitionByHierarchy(TransformHierarchy* const* hierarchies, int count, int batchCount, HierarchyRange* out)
{
    int b = 0;
    while (b < count && hierarchies[b] == nullptr)
        ++b;
    if (b >= count || batchCount <= 0)
        return 0;
    const int perBatch = (count + batchCount - 1) / batchCount;
    int ranges = 0;
    while (b < count)
    {
        int end = b + perBatch - 1;
        if (end > count - 1)
            end = count - 1;
        // Extends the range to the end of the current run. For null, A, A, B, B, B, C and 3
        // batches, perBatch is 3: the first range starts at 1, grows from end 3 to 5 and has
        // length 5, and C forms the second and last range.
        while (end + 1 < count && hierarchies[end + 1] == hierarchies[end])
            ++end;
        out[ranges].start = b;
        out[ranges].length = end - b + 1;
        ++ranges;
        b = end + 1;
    }
    // The total is known only now, so it is written into the ranges in a second pass.
    for (int i = 0; i < ranges; ++i)
        out[i].rangeCount = ranges;
    return ranges;
}

// Moves the pending fences out of the hierarchies into out, which needs room for up to count
// entries. The hierarchies forget them, so the caller has to wait on the returned fences or make
// its new work depend on them.
int CollectUniqueFences(TransformHierarchy* const* hierarchies, int count, JobFence* out)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        TransformHierarchy* h = hierarchies[i];
        if (h == nullptr || h->fence.IsEmpty())
            continue;
        // Compares with the last stored fence only, so repeats are dropped when adjacent: F, F, G,
        // F yields F, G, F. Sorting by hierarchy does not matter for correctness, as an extra
        // entry merely names the same work twice.
        if (n == 0 || out[n - 1] != h->fence)
            out[n++] = h->fence;
        ClearFence(h->fence);
    }
    return n;
}
