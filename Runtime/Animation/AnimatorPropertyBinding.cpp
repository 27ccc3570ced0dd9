/*
 * Turns the path hashes of a clip binding set into references to transforms and other animated
 * properties, and fills a value array with their defaults. One builder resolves transform curves
 * to live transforms, the other to avatar skeleton nodes, whose defaults come from the avatar's
 * pose. Both decide how many constant transform curves to keep, bind targets, create value
 * storage, watch the bound objects for destruction and read the defaults last. Value slots are
 * numbered per kind in binding order, so the loops must count alike. DestroyPropertyBinding must
 * get the allocator that built the record.
 */
#include "Runtime/Animation/AnimatorPropertyBinding.h"

#include <cmath>
#include <new>
#include <vector>

#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/TransformPathHash.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"
#include "Runtime/Animation/memory/AvatarMemory.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Transform/Transform.h"

namespace animator_property_binding
{
// These are the attribute values of transform bindings, and CreatePropertyBinding also stores them
// as the kind of a transform target. Rotation and Euler curves differ in their constants but share
// one sequence of quaternion slots.
inline constexpr uint32_t kPosition = 1;
inline constexpr uint32_t kRotation = 2;
inline constexpr uint32_t kScale = 3;
inline constexpr uint32_t kEuler = 4;
inline constexpr float kRadiansToDegrees = 57.295776f;

// Floats one constant of this kind takes in the packed constantValues array. It must agree with
// what DefaultOf writes, because FindConstantBindingCut compares that many and steps by the same
// amount.
uint32_t Width(uint32_t kind) { return kind == kRotation ? 4 : 3; }

const Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

bool IsHumanoid(const AvatarConstant* avatar)
{
    // A human block alone is not enough: its skeleton must have at least one node, otherwise the
    // avatar is treated as generic and its bones keep their transform curves.
    const Human* human = avatar != nullptr ? avatar->m_Human.Get() : nullptr;
    const Skeleton* skeleton = human != nullptr ? human->skeleton.Get() : nullptr;
    return skeleton != nullptr && skeleton->nodes.size() > 0;
}

int32_t FirstEntryOf(const TransformPathTable& table, uint32_t pathHash)
{
    // When several entries share a path hash the earliest in the table wins, so callers binding
    // the same path reach the same transform. A return of -1 means the path has no entry.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].pathHash == pathHash)
            return (int32_t)i;
    return -1;
}

// The default of a transform binding, as many floats as its kind has.
bool DefaultOf(uint32_t kind, const Transform* transform, const xform* pose, float out[4])
{
    // A live transform takes precedence over the pose. False means that there is no source or that
    // the kind is unknown, and out is then left as it was, so callers must check the result before
    // comparing.
    if (transform != nullptr)
    {
        const Vector3f p = transform->GetLocalPosition();
        const Quaternionf q = transform->GetLocalRotation();
        const Vector3f s = transform->GetLocalScale();
        switch (kind)
        {
            case kPosition: out[0] = p.x, out[1] = p.y, out[2] = p.z; return true;
            case kRotation: out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w; return true;
            case kScale: out[0] = s.x, out[1] = s.y, out[2] = s.z; return true;
            case kEuler:
            {
                // A quaternion has to be turned into angles here because the constants of an Euler
                // curve are three degrees, not four quaternion components.
                const Vector3f e = QuaternionToEuler(q, kOrderZXY);
                out[0] = e.x * kRadiansToDegrees, out[1] = e.y * kRadiansToDegrees, out[2] = e.z * kRadiansToDegrees;
                return true;
            }
            default: return false;
        }
    }
    if (pose == nullptr)
        return false;
    switch (kind)
    {
        case kPosition: out[0] = pose->t.x, out[1] = pose->t.y, out[2] = pose->t.z; return true;
        case kRotation: out[0] = pose->q.x, out[1] = pose->q.y, out[2] = pose->q.z, out[3] = pose->q.w; return true;
        case kScale: out[0] = pose->s.x, out[1] = pose->s.y, out[2] = pose->s.z; return true;
        case kEuler:
        {
            // Degrees here too, as constants of Euler curves are.
            const Vector3f e = QuaternionToEuler(Quaternionf(pose->q.x, pose->q.y, pose->q.z, pose->q.w), kOrderXYZ);
            out[0] = e.x * kRadiansToDegrees, out[1] = e.y * kRadiansToDegrees, out[2] = e.z * kRadiansToDegrees;
            return true;
        }
        default: return false;
    }
}

template<class T>
T* AllocateZeroed(RuntimeBaseAllocator& allocator, uint64_t count)
{
    // An empty list is a null pointer rather than an empty block, which is why the release code
    // tests each pointer before it deallocates.
    if (count == 0)
        return nullptr;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, 8));
    // Each element is value-initialised, so members with their own initialisers start at those
    // values and not at zero. NodeValueIndex relies on this to start at -1. Releasing the block
    // runs no destructors, so T must not need one.
    for (uint64_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

void OnBoundTargetDestroyed(void* userData, Object* object, int eventCode)
{
    if (eventCode != kObjectEventWillDestroy)
        return;
    // The user data is the record's own address, so the record must stay where it is for as long
    // as its targets are watched.
    AnimatorPropertyBinding& b = static_cast<AnimatorPropertyBindingRecord*>(userData)->targets;
    // The scan goes on after a match because one transform can be the target of several curves,
    // for example a position and a rotation curve on the same path.
    for (uint64_t i = 0; i < b.transformCount; ++i)
        if (b.transformTargets[i].targetObject == object)
        {
            // The kind stays: the record still takes its place in the counts.
            b.transformTargets[i].targetObject = nullptr;
            b.transformTargets[i].address = nullptr;
        }
    // Generic targets are reset in place instead of being removed. Their index is also the index
    // of their value, so closing the gap would shift the values of the targets behind it.
    auto clear = [object](BoundCurve* targets, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i)
            if (targets[i].targetObject == object)
                targets[i] = BoundCurve();
    };
    clear(b.floatTargets, b.floatCount);
    clear(b.objectReferenceTargets, b.objectReferenceCount);
    clear(b.intTargets, b.intCount);
}

void ForEachTarget(AnimatorPropertyBindingRecord& record, void (*action)(Object*, AnimatorPropertyBindingRecord&))
{
    AnimatorPropertyBinding& b = record.targets;
    // Targets without an object are skipped. An object bound by several curves is passed to the
    // action once per curve, so an action has to cope with repeats.
    const std::pair<BoundCurve*, uint64_t> lists[] = {{b.transformTargets, b.transformCount},
                                                      {b.floatTargets, b.floatCount},
                                                      {b.objectReferenceTargets, b.objectReferenceCount},
                                                      {b.intTargets, b.intCount}};
    for (const auto& list : lists)
        for (uint64_t i = 0; i < list.second; ++i)
            if (list.first[i].targetObject != nullptr)
                action(list.first[i].targetObject, record);
}

void Watch(Object* object, AnimatorPropertyBindingRecord& record)
{
    // ForEachTarget can bring the same object many times. The test keeps it to one registration
    // per object and record, while two records may still watch the same object.
    if (!Object::HasEventCallback(object, &OnBoundTargetDestroyed, &record))
        Object::AddEventCallback(object, &OnBoundTargetDestroyed, &record);
}
void Unwatch(Object* object, AnimatorPropertyBindingRecord& record)
{
    Object::RemoveEventCallback(object, &OnBoundTargetDestroyed, &record);
}

void BindGeneric(const GenericBinding* bindings, uint64_t count, BoundCurve* targets, const TransformPathTable& table)
{
    for (uint64_t i = 0; i < count; ++i)
    {
        // The slot is reset before the lookup, so a path without an entry or a transform without a
        // GameObject leaves a default target at index i. Later bindings keep their own indices
        // either way.
        targets[i] = BoundCurve();
        const int32_t entry = FirstEntryOf(table, bindings[i].path);
        if (entry < 0)
            continue;
        GameObject* go = table[(size_t)entry].transform->GetGameObjectPtr();
        if (go != nullptr)
            GetGenericBindingCache().BindValue(bindings[i], *go, targets[i]);
    }
}
int WhichKind(uint32_t kind)
{
    // Maps a kind to its counter: 0 for positions, 1 for rotations and Euler angles, 2 for scales.
    // Callers skip -1 without counting it, just as ReadDefaultValues passes over kinds it does not
    // know.
    return kind == kPosition ? 0 : kind == kScale ? 2 : kind == kRotation || kind == kEuler ? 1 : -1;
}

// The first V' values of the set, its value array, and (with a skeleton)
// the nodes' value indices, all -1.
BoundValueSet* CreateBoundValueSet(const ClipBindingSet& set, uint32_t keptValues, const AvatarConstant* avatar,
                                   RuntimeBaseAllocator& allocator)
{
    BoundValueSet* values = AllocateZeroed<BoundValueSet>(allocator, 1);
    // Only the address is stored, so the clip binding set must outlive the record. Destroying the
    // record does not release the set.
    values->set = &set;
    values->values = CreateUniformValueConstant(kValueUnset, keptValues, allocator);
    // Dropped values are cut from the tail, since the first keptValues entries are copied with
    // their indices unchanged. With keptValues at 0 the set's animationSet is not read and may be
    // null.
    for (uint32_t v = 0; v < keptValues; ++v)
        values->values->m_ValueArray[v] = set.animationSet->values->m_ValueArray[v];
    // The array is laid out from the value constant, so the entries above have to be filled in
    // first.
    values->valueArray = CreateValueArray(values->values, allocator);
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    values->nodeCount = skeleton != nullptr ? skeleton->nodes.size() : 0;
    values->nodeValueIndices = AllocateZeroed<NodeValueIndex>(allocator, values->nodeCount);
    return values;
}

// Each node's value index of each kind, from the first count bindings.
template<class NodeOf>
void BuildNodeValueIndex(const ClipBindingSet& set, uint32_t count, NodeOf nodeOf, BoundValueSet& values)
{
    // There is nothing to index without an avatar skeleton, or with one that has no nodes.
    if (values.nodeValueIndices == nullptr)
        return;
    int32_t kinds[3] = {-1, -1, -1};
    for (uint32_t j = 0; j < count; ++j)
    {
        const int which = WhichKind(set.transformBindings[j].attribute);
        if (which < 0)
            continue;
        // The counter moves before the node is looked up, so a binding without a node still uses
        // up its slot. For position, position, scale the indices are 0, 1 and 0; if the first has
        // no node, the second still gets position 1. Starting at -1 makes the first index 0.
        ++kinds[which];
        const int32_t node = nodeOf(j);
        if (node < 0 || (uint32_t)node >= values.nodeCount)
            continue;
        NodeValueIndex& index = values.nodeValueIndices[node];
        (which == 0 ? index.position : which == 1 ? index.rotation : index.scale) = kinds[which];
    }
}

// Root value indices: a later binding of a kind on the root overwrites.
void FindRootIndices(const ClipBindingSet& set, uint32_t count, const std::vector<Transform*>& targetOf,
                     const Transform& root, AnimatorPropertyBinding& b)
{
    uint32_t counters[3] = {0, 0, 0};
    for (uint32_t j = 0; j < count; ++j)
    {
        const int which = WhichKind(set.transformBindings[j].attribute);
        if (which < 0)
            continue;
        // The index is taken before the counter moves, which gives the same numbering as
        // BuildNodeValueIndex. With bindings position on a child, rotation on the root, position
        // on the root, the root gets rotation 0 and position 1. A kind without a curve on the root
        // leaves its field untouched.
        if (targetOf[j] == &root)
            (which == 0 ? b.rootPositionIndex : which == 1 ? b.rootRotationIndex : b.rootScaleIndex) =
                (int32_t)counters[which];
        ++counters[which];
    }
}
} // namespace animator_property_binding

uint32_t FindConstantBindingCut(const ClipBindingSet& set, const TransformPathTable& table, const int32_t* tableIndex,
                                const AvatarConstant* avatar)
{
    using namespace animator_property_binding;
    // Returns how many leading transform bindings must be kept. Varying ones always count; the
    // constant ones follow them and are needed only up to the last that differs from its default.
    // With 2 varying and 5 in all, a difference at binding 3 alone gives 4: binding 2 stays
    // although it matches, and binding 4 can go.
    uint32_t cut = set.varyingTransformCount;
    uint32_t offset = 0;
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    const SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    for (uint32_t i = set.varyingTransformCount; i < set.transformBindingCount; ++i)
    {
        const TransformSetBinding& binding = set.transformBindings[i];
        const uint32_t n = Width(binding.attribute);
        float defaults[4] = {};
        bool found = false;
        // With a table index the defaults come from live transforms, and an index of -1 means no
        // default is found. Without one they come from the avatar's pose, looked up by node.
        if (tableIndex != nullptr)
        {
            if (tableIndex[i] >= 0)
                found = DefaultOf(binding.attribute, table[(size_t)tableIndex[i]].transform, nullptr, defaults);
        }
        else if (skeleton != nullptr && pose != nullptr)
        {
            const int32_t node = FindNodeByID(*skeleton, binding.path);
            if (node >= 0 && (uint32_t)node < pose->xforms.size())
                found = DefaultOf(binding.attribute, nullptr, &pose->xforms[(uint32_t)node], defaults);
        }
        // A constant with no default to compare does not raise the cut, so an unresolved path can
        // be dropped along with the matching ones. The limit on offset + k keeps the read inside
        // constantValues.
        if (found)
            for (uint32_t k = 0; k < n && offset + k < set.constantValueCount; ++k)
                if (std::fabs(set.constantValues[offset + k] - defaults[k]) > 1e-5f)
                    cut = i + 1;
        // The offset must advance even when nothing was found, because constants are packed
        // without gaps. A position followed by a rotation puts the next constant at 3 + 4 = 7.
        offset += n;
    }
    return cut;
}

AnimatorPropertyBindingRecord* CreatePropertyBinding(const ClipBindingSet& set, Transform& root,
                                                     const AvatarConstant* avatar, bool allowConstantOptimization,
                                                     RuntimeBaseAllocator& allocator)
{
    using namespace animator_property_binding;
    TransformPathTable table(kMemTempAlloc);
    BuildRootPathTable(root, avatar, true, nullptr, 0, table);

    const uint32_t count = set.transformBindingCount;
    // Holds one table entry per transform binding, or -1 for those without a target. It feeds the
    // constant comparison, the targets and the node indices, so the human bones must be taken out
    // before these run.
    std::vector<int32_t> mapped(count, -1);
    const bool humanoid = IsHumanoid(avatar);
    for (uint32_t i = 0; i < count; ++i)
    {
        mapped[i] = FirstEntryOf(table, set.transformBindings[i].path);
        if (mapped[i] < 0 || !humanoid)
            continue;
        // Human bones follow the skeleton pose; the root keeps its curves.
        const TransformPathEntry& entry = table[(size_t)mapped[i]];
        const BlobArray<int32_t>& toHuman = avatar->m_HumanSkeletonReverseIndexArray;
        // A reverse index other than -1 marks a skeleton node that belongs to the human. Clearing
        // its entry leaves the binding without a transform, but the binding still counts in the
        // slot numbering.
        if (entry.transform != &root && entry.skeletonNode >= 0 && (uint32_t)entry.skeletonNode < toHuman.size() &&
            toHuman[(uint32_t)entry.skeletonNode] != -1)
            mapped[i] = -1;
    }

    const uint32_t valueCount = set.animationSet != nullptr && set.animationSet->values != nullptr
                                    ? set.animationSet->values->m_ValueArray.size()
                                    : 0;
    const uint32_t cut =
        allowConstantOptimization ? FindConstantBindingCut(set, table, mapped.data(), avatar) : count;
    AnimatorPropertyBindingRecord* record = AllocateZeroed<AnimatorPropertyBindingRecord>(allocator, 1);
    uint32_t keptValues = valueCount;
    // Values are trimmed only when no constant differs from its default. With 20 values, 8
    // transform bindings and 5 of them varying, a cut of 5 keeps 20 - 3 = 17 values, while a cut
    // of 7 keeps all 20. A set without constant bindings also sets the flag, with nothing
    // subtracted.
    if (allowConstantOptimization && cut == set.varyingTransformCount)
    {
        keptValues = valueCount - (count - cut);
        record->constantsDropped = true;
    }

    AnimatorPropertyBinding& b = record->targets;
    b.transformCount = cut;
    b.transformTargets = AllocateZeroed<BoundCurve>(allocator, cut);
    std::vector<Transform*> targetOf(cut, nullptr);
    for (uint32_t j = 0; j < cut; ++j)
    {
        BoundCurve& target = b.transformTargets[j];
        // The kind is set even when no transform was found, because ReadDefaultValues steps its
        // slot counters by kind.
        target.kind = (int32_t)set.transformBindings[j].attribute;
        target.targetObject = targetOf[j] = mapped[j] >= 0 ? table[(size_t)mapped[j]].transform : nullptr;
    }
    FindRootIndices(set, cut, targetOf, root, b);

    b.floatCount = set.floatBindingCount;
    b.floatTargets = AllocateZeroed<BoundCurve>(allocator, b.floatCount);
    BindGeneric(set.floatBindings, b.floatCount, b.floatTargets, table);
    b.objectReferenceCount = set.objectBindingCount;
    b.objectReferenceTargets = AllocateZeroed<BoundCurve>(allocator, b.objectReferenceCount);
    BindGeneric(set.objectBindings, b.objectReferenceCount, b.objectReferenceTargets, table);
    b.intCount = set.intBindingCount;
    b.intTargets = AllocateZeroed<BoundCurve>(allocator, b.intCount);
    BindGeneric(set.intBindings, b.intCount, b.intTargets, table);

    record->valueSet = CreateBoundValueSet(set, keptValues, avatar, allocator);
    // Nodes are reached through the table entry, so bindings cleared as human bones give their
    // node no value index.
    BuildNodeValueIndex(set, cut, [&](uint32_t j) { return mapped[j] >= 0 ? table[(size_t)mapped[j]].skeletonNode : -1; },
                        *record->valueSet);
    record->avatar = avatar;
    // Watching has to wait until the four target lists are filled, as it visits only targets that
    // hold an object by then. The defaults come last because they need both the targets and the
    // value array.
    ForEachTarget(*record, &Watch);
    ReadDefaultValues(*record);
    return record;
}

AnimatorPropertyBindingRecord* CreatePropertyBindingOptimized(const ClipBindingSet& set, Transform& root,
                                                              const AvatarConstant& avatar,
                                                              const uint32_t* nodeNameHashes, uint32_t nodeNameCount,
                                                              const SkeletonTransformBinding& skeletonBinding,
                                                              bool allowConstantOptimization,
                                                              RuntimeBaseAllocator& allocator)
{
    using namespace animator_property_binding;
    TransformPathTable table(kMemTempAlloc);
    BuildRootPathTable(root, &avatar, false, nodeNameHashes, nodeNameCount, table);

    const uint32_t count = set.transformBindingCount;
    const uint32_t valueCount = set.animationSet != nullptr && set.animationSet->values != nullptr
                                    ? set.animationSet->values->m_ValueArray.size()
                                    : 0;
    // Passing no table index makes the comparison use the avatar's pose, since in this mode
    // skeleton nodes need not have a transform of their own.
    const uint32_t cut = allowConstantOptimization ? FindConstantBindingCut(set, table, nullptr, &avatar) : count;
    AnimatorPropertyBindingRecord* record = AllocateZeroed<AnimatorPropertyBindingRecord>(allocator, 1);
    // Tells ReadDefaultValues to start from the avatar's pose. This builder leaves the transform
    // target list unfilled, so transform defaults come from the node indices alone.
    record->fromTransforms = false;
    record->avatar = &avatar;
    uint32_t keptValues = valueCount;
    if (allowConstantOptimization && cut == set.varyingTransformCount)
    {
        keptValues = valueCount - (count - cut);
        record->constantsDropped = true;
    }

    // Scale curves reach their node and, outside the human, the nodes below.
    const Skeleton* skeleton = AvatarSkeleton(&avatar);
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->nodes.size() : 0;
    std::vector<uint8_t> scaled(nodeCount, 0);
    // The whole binding list is searched, beyond the cut as well, so a scale curve marks its node
    // even when its constant value is dropped.
    for (uint32_t j = 0; j < count && skeleton != nullptr; ++j)
        if (set.transformBindings[j].attribute == kScale)
        {
            const int32_t node = FindNodeByID(*skeleton, set.transformBindings[j].path);
            if (node >= 0)
                scaled[(size_t)node] = 1;
        }
    const bool humanoid = IsHumanoid(&avatar);
    const BlobArray<int32_t>& toHuman = avatar.m_HumanSkeletonReverseIndexArray;
    // A single pass is enough only if parents are stored before their children. Human nodes are
    // cleared, which also stops the spread: if node 1 is scaled, its human child 2 gets 0, and
    // node 3 below that stays 0 unless it has a scale curve itself. Node 0 is not visited and
    // keeps its own mark.
    for (uint32_t n = 1; n < nodeCount; ++n)
    {
        const int32_t parent = skeleton->nodes[n].parentIndex;
        if (humanoid && n < toHuman.size() && toHuman[n] != -1)
            scaled[n] = 0;
        else if (parent >= 0 && scaled[(size_t)parent] != 0)
            scaled[n] = 1;
    }
    record->scaleAffectedCount = skeletonBinding.exposedCount;
    record->scaleAffected = AllocateZeroed<uint8_t>(allocator, skeletonBinding.exposedCount);
    // The flags run parallel to the exposed transforms, not to the skeleton nodes. An exposed
    // transform without a valid node gets 0.
    for (uint64_t e = 0; e < skeletonBinding.exposedCount; ++e)
    {
        const int32_t node = skeletonBinding.exposed[e].skeletonNode;
        record->scaleAffected[e] = node >= 0 && (uint32_t)node < nodeCount ? scaled[(size_t)node] : 0;
    }

    AnimatorPropertyBinding& b = record->targets;
    const uint32_t rootCount = record->constantsDropped ? cut : count;
    std::vector<Transform*> targetOf(rootCount, nullptr);
    for (uint32_t j = 0; j < rootCount; ++j)
    {
        const int32_t entry = FirstEntryOf(table, set.transformBindings[j].path);
        // These transforms are needed only to recognise the root. Unresolved paths stay null and
        // never match it, yet keep their place in the count.
        targetOf[j] = entry >= 0 ? table[(size_t)entry].transform : nullptr;
    }
    FindRootIndices(set, rootCount, targetOf, root, b);

    // Generic curves bind on the transform that plays their node.
    auto bindOnNodes = [&](const GenericBinding* bindings, uint64_t n, BoundCurve*& targets) {
        targets = AllocateZeroed<BoundCurve>(allocator, n);
        for (uint64_t i = 0; i < n; ++i)
        {
            const int32_t node = skeleton != nullptr ? FindNodeByID(*skeleton, bindings[i].path) : -1;
            if (node < 0)
                continue;
            // The first table entry playing the node is used, and the search ends there even if
            // that transform has no GameObject. The target then keeps its default state from the
            // allocation.
            for (const TransformPathEntry& entry : table)
                if (entry.skeletonNode == node)
                {
                    if (GameObject* go = entry.transform->GetGameObjectPtr())
                        GetGenericBindingCache().BindValue(bindings[i], *go, targets[i]);
                    break;
                }
        }
    };
    b.floatCount = set.floatBindingCount;
    bindOnNodes(set.floatBindings, b.floatCount, b.floatTargets);
    b.objectReferenceCount = set.objectBindingCount;
    bindOnNodes(set.objectBindings, b.objectReferenceCount, b.objectReferenceTargets);
    b.intCount = set.intBindingCount;
    bindOnNodes(set.intBindings, b.intCount, b.intTargets);

    record->valueSet = CreateBoundValueSet(set, keptValues, &avatar, allocator);
    BuildNodeValueIndex(
        set, allowConstantOptimization ? cut : count,
        [&](uint32_t j) { return skeleton != nullptr ? FindNodeByID(*skeleton, set.transformBindings[j].path) : -1; },
        *record->valueSet);
    ForEachTarget(*record, &Watch);
    ReadDefaultValues(*record);
    return record;
}

void ReadDefaultValues(AnimatorPropertyBindingRecord& record)
{
    using namespace animator_property_binding;
    if (record.valueSet == nullptr || record.valueSet->valueArray == nullptr)
        return;
    ValueArray& values = *record.valueSet->valueArray;
    const AnimatorPropertyBinding& b = record.targets;
    if (!record.fromTransforms)
    {
        // The avatar's pose, by each node's value indices.
        const SkeletonPose* pose = record.avatar != nullptr ? record.avatar->m_AvatarSkeletonPose.Get() : nullptr;
        const BoundValueSet& set = *record.valueSet;
        // The loop ends at the shorter of the index list and the pose, and does nothing if either
        // is missing. An index of -1 means the node has no curve of that kind, so that part of its
        // pose is not copied.
        for (uint32_t n = 0; pose != nullptr && set.nodeValueIndices != nullptr && n < set.nodeCount &&
                             n < pose->xforms.size();
             ++n)
        {
            const NodeValueIndex& index = set.nodeValueIndices[n];
            const xform& x = pose->xforms[n];
            if (index.position >= 0 && (uint32_t)index.position < values.m_PositionValues.size())
                values.m_PositionValues[(uint32_t)index.position] = x.t;
            if (index.rotation >= 0 && (uint32_t)index.rotation < values.m_QuaternionValues.size())
                values.m_QuaternionValues[(uint32_t)index.rotation] = x.q;
            if (index.scale >= 0 && (uint32_t)index.scale < values.m_ScaleValues.size())
                values.m_ScaleValues[(uint32_t)index.scale] = x.s;
        }
    }
    // Slots are counted by kind over the target list, matching the order used by the index
    // builders. Counters advance for missing transforms too: if the first position target has been
    // destroyed, the second still writes position slot 1.
    uint32_t positions = 0, rotations = 0, scales = 0;
    for (uint64_t i = 0; i < b.transformCount; ++i)
    {
        const BoundCurve& target = b.transformTargets[i];
        const Transform* transform = static_cast<const Transform*>(target.targetObject);
        switch (target.kind)
        {
            case kPosition:
                if (transform != nullptr && positions < values.m_PositionValues.size())
                {
                    const Vector3f p = transform->GetLocalPosition();
                    values.m_PositionValues[positions] = float3(p.x, p.y, p.z, 0);
                }
                ++positions;
                break;
            case kScale:
                if (transform != nullptr && scales < values.m_ScaleValues.size())
                {
                    const Vector3f s = transform->GetLocalScale();
                    values.m_ScaleValues[scales] = float3(s.x, s.y, s.z, 0);
                }
                ++scales;
                break;
            case kRotation:
            case kEuler:
                // Euler targets also read the quaternion, because the value array holds rotations
                // in that form whatever the curve's kind.
                if (transform != nullptr && rotations < values.m_QuaternionValues.size())
                {
                    const Quaternionf q = transform->GetLocalRotation();
                    values.m_QuaternionValues[rotations] = float4(q.x, q.y, q.z, q.w);
                }
                ++rotations;
                break;
            default: break;
        }
    }
    // Unbound targets leave their slot as it was; a target counts as bound if it has a kind or a
    // custom binding.
    for (uint64_t i = 0; i < b.floatCount && i < values.m_FloatValues.size(); ++i)
        if (b.floatTargets[i].kind != kBindUnbound || b.floatTargets[i].customBinding != nullptr)
            values.m_FloatValues[(uint32_t)i] = GetBoundCurveFloat(b.floatTargets[i]);
    // Object references share the integer array and sit behind the integer curves. With 3 integer
    // curves and 2 references, the references use slots 3 and 4.
    for (uint64_t i = 0; i < b.objectReferenceCount && b.intCount + i < values.m_IntValues.size(); ++i)
        if (b.objectReferenceTargets[i].kind != kBindUnbound || b.objectReferenceTargets[i].customBinding != nullptr)
            values.m_IntValues[(uint32_t)(b.intCount + i)] = GetPPtrValue(b.objectReferenceTargets[i]);
    for (uint64_t i = 0; i < b.intCount && i < values.m_IntValues.size(); ++i)
        if (b.intTargets[i].kind != kBindUnbound || b.intTargets[i].customBinding != nullptr)
            values.m_IntValues[(uint32_t)i] = (int32_t)GetBoundCurveFloat(b.intTargets[i]);
}

void DestroyPropertyBinding(AnimatorPropertyBindingRecord* record, RuntimeBaseAllocator& allocator)
{
    using namespace animator_property_binding;
    if (record == nullptr)
        return;
    // The callbacks carry the record's address, so they must be removed while the record and its
    // target lists still exist. Otherwise the destruction of a bound object later would write into
    // freed memory.
    ForEachTarget(*record, &Unwatch);
    if (BoundValueSet* values = record->valueSet)
    {
        // The value array was created from the value constant, so it is released first. The set
        // and the avatar are only referenced and are left alone.
        DestroyValueArray(values->valueArray, allocator);
        DestroyValueConstant(values->values, allocator);
        if (values->nodeValueIndices != nullptr)
            allocator.Deallocate(values->nodeValueIndices);
        allocator.Deallocate(values);
    }
    if (record->scaleAffected != nullptr)
        allocator.Deallocate(record->scaleAffected);
    AnimatorPropertyBinding& b = record->targets;
    // These lists can be null, as empty ones are never allocated and the optimized builder does
    // not fill the transform list. The record goes last because the pointers are read from it.
    for (void* block : {(void*)b.transformTargets, (void*)b.floatTargets, (void*)b.objectReferenceTargets,
                        (void*)b.intTargets})
        if (block != nullptr)
            allocator.Deallocate(block);
    allocator.Deallocate(record);
}
