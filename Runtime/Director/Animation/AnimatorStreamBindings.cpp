/*
 * Resolves property requests against an animator's avatar and clip bindings, then keeps live
 * records through which the values are read and written. A request first gets its index in the
 * animator's values; if it has one and its path leads to a transform from the root, a transform or
 * property record is made and its objects are watched for destruction. A hidden clip with two-key
 * curves gives the animator bindings for the requested properties, so it has to be in place before
 * Resolve looks for them. Requests survive both Release and Resolve, while the records, the watch
 * list and the clip are remade from them.
 */
#include "Runtime/Director/Animation/AnimatorStreamBindings.h"

#include <algorithm>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorPropertyBinding.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/memory/AvatarMemory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPath.h"

namespace
{
// The transform kinds are tested as one contiguous range, 1 to 4, so the test relies on the
// position kind staying first and the euler kind last.
bool IsTransformStreamRequest(const StreamBindingRequest& request)
{
    return request.bindingType >= kBindTransformPosition && request.bindingType <= kBindTransformEuler;
}

// Bools, active flags and plain ints are carried in the float array; enums are not, they have the
// int array to themselves.
bool IsFloatStreamKind(int32_t kind)
{
    return kind == kBindFloat || kind == kBindBool || kind == kBindGameObjectActive || kind == kBindInt;
}

// The first binding of the list on the request's path and property.
int32_t FindStreamBinding(const GenericBinding* bindings, uint32_t count, const StreamBindingRequest& request)
{
    // With duplicate bindings the lowest index wins. Absence has to be -1, since 0 is a valid
    // position.
    for (uint32_t i = 0; i < count; ++i)
        if (bindings[i].path == request.pathID && bindings[i].attribute == request.propertyID)
            return static_cast<int32_t>(i);
    return -1;
}

// Where the request's property sits among the animator's bindings: the
// binding itself and its position in the value array of its kind.
const GenericBinding* StreamBindingOf(const ClipBindingSet& set, const StreamBindingRequest& request, int32_t& index)
{
    // The position counts within one kind's array: float 3 and int 3 are different values, so the
    // index means nothing without the request's bindingType.
    index = -1;
    if (IsFloatStreamKind(request.bindingType))
    {
        index = FindStreamBinding(set.floatBindings, set.floatBindingCount, request);
        return index >= 0 ? &set.floatBindings[index] : nullptr;
    }
    if (request.bindingType == kBindScriptObjectReference)
    {
        index = FindStreamBinding(set.objectBindings, set.objectBindingCount, request);
        return index >= 0 ? &set.objectBindings[index] : nullptr;
    }
    if (request.bindingType == kBindEnum)
    {
        index = FindStreamBinding(set.intBindings, set.intBindingCount, request);
        return index >= 0 ? &set.intBindings[index] : nullptr;
    }
    // Transform kinds end here too; ResolveRequest finds those through the avatar skeleton
    // instead.
    return nullptr;
}
} // namespace

void AnimatorStreamBindings::AddRequest(const StreamBindingRequest& request)
{
    // The request is copied in with its indices unset. It takes effect once GetGeneratedClip has
    // rebuilt the clip and Resolve has run again.
    m_Requests.push_back(request);
    m_ClipDirty = true;
}

// Registers one destruction callback per object however many records use it, for instance two
// requests on the same transform, so that Unwatch can remove exactly one for each entry.
void AnimatorStreamBindings::Watch(Object* object)
{
    if (object == nullptr || std::find(m_Watched.begin(), m_Watched.end(), object) != m_Watched.end())
        return;
    Object::AddEventCallback(object, &AnimatorStreamBindings::OnObjectDestroyed, this);
    m_Watched.push_back(object);
}

void AnimatorStreamBindings::Unwatch()
{
    for (Object* object : m_Watched)
        Object::RemoveEventCallback(object, &AnimatorStreamBindings::OnObjectDestroyed, this);
    m_Watched.clear();
}

// Blanks the records of a dying object in place rather than erasing them, so the other records
// keep their positions. The blank ones have null pointers and kind 0, which the read, write and
// refresh loops skip.
void AnimatorStreamBindings::OnObjectDestroyed(void* userData, Object* object, int eventCode)
{
    if (eventCode != kObjectEventWillDestroy || object == nullptr)
        return;
    AnimatorStreamBindings& self = *static_cast<AnimatorStreamBindings*>(userData);
    for (StreamBoundTransform& bound : self.m_BoundTransforms)
        if (bound.transform == object)
            bound = StreamBoundTransform();
    for (StreamBoundProperty& bound : self.m_BoundProperties)
        if (bound.target == object || bound.owner == object)
            bound = StreamBoundProperty();
    // A destroyed object must leave the list, or a later Unwatch would call RemoveEventCallback
    // with a dangling pointer.
    self.m_Watched.erase(std::remove(self.m_Watched.begin(), self.m_Watched.end(), object), self.m_Watched.end());
}

void AnimatorStreamBindings::Release()
{
    Unwatch();
    m_BoundTransforms.clear();
    m_BoundProperties.clear();
    if (m_GeneratedClip != nullptr)
    {
        // The member is cleared before the clip is destroyed, so nothing reached from the
        // destruction can find the dying clip through PeekGeneratedClip.
        AnimationClip* clip = m_GeneratedClip;
        m_GeneratedClip = nullptr;
        DestroySingleObject(clip);
    }
    // The requests are kept, so with any present the next GetGeneratedClip has to make a new clip.
    m_ClipDirty = !m_Requests.empty();
}

// Fills in the request's indices or leaves them at -1. Transform requests go through the avatar
// skeleton and warn on failure; the other kinds look among the clip bindings.
void AnimatorStreamBindings::ResolveRequest(StreamBindingRequest& request, const ClipBindingSet* set,
                                            const BoundValueSet* values, const AvatarConstant* avatar)
{
    if (IsTransformStreamRequest(request))
    {
        const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
        if (skeleton == nullptr)
        {
            WarningString("Could not resolve '" + request.path +
                          "' because the avatar is invalid. Please assign a valid Avatar or create one with "
                          "AvatarBuilder.");
            return;
        }
        const int32_t node = FindNodeByID(*skeleton, request.pathID);
        if (node < 0)
        {
            WarningString("Could not resolve '" + request.path +
                          "' because it is not a child Transform in the Animator hierarchy.");
            return;
        }
        if (request.transformPart < 1 || request.transformPart > 4)
        {
            WarningString("Could not resolve '" + request.path + "' for property " + request.propertyName);
            return;
        }
        // The node is stored before the values are checked, so a request can have a transform
        // index and still no value index. Resolve makes no record for such a request.
        request.resolvedTransformIndex = node;
        if (values == nullptr || values->nodeValueIndices == nullptr || static_cast<uint32_t>(node) >= values->nodeCount)
            return;
        const NodeValueIndex& index = values->nodeValueIndices[node];
        // Parts 2 and 4 share the rotation value: with indices position 5, rotation 7 and scale 9,
        // part 4 gives 7.
        request.resolvedValueIndex = request.transformPart == 1   ? index.position
                                     : request.transformPart == 3 ? index.scale
                                                                  : index.rotation;
        return;
    }
    // Type 8 and the other kinds stay unresolved, silently.
    int32_t index = -1;
    if (set != nullptr && StreamBindingOf(*set, request, index) != nullptr)
        request.resolvedValueIndex = index;
}

// Remakes the records from scratch. The old callbacks are removed first, because the watch list is
// the only note of which objects carry one.
void AnimatorStreamBindings::Resolve(const ClipBindingSet* set, const BoundValueSet* values,
                                     const AvatarConstant* avatar, Transform* root)
{
    if (m_Requests.empty())
        return;
    Unwatch();
    m_BoundTransforms.clear();
    m_BoundProperties.clear();
    for (StreamBindingRequest& request : m_Requests)
    {
        // Indices of an earlier binding are dropped first, as ResolveRequest does not write them
        // on failure.
        request.resolvedValueIndex = -1;
        request.resolvedTransformIndex = -1;
        ResolveRequest(request, set, values, avatar);
        if (root == nullptr || request.resolvedValueIndex < 0)
            continue;
        // An empty path names the root itself; other paths are searched from it.
        Transform* target = request.path.empty() ? root : FindRelativeTransformWithPath(root, request.path.c_str(), false);
        if (target == nullptr)
            continue;
        if (IsTransformStreamRequest(request))
        {
            StreamBoundTransform bound;
            bound.transform = target;
            m_BoundTransforms.push_back(bound);
            Watch(target);
            continue;
        }
        int32_t index = -1;
        const GenericBinding* binding = set != nullptr ? StreamBindingOf(*set, request, index) : nullptr;
        GameObject* owner = target->GetGameObjectPtr();
        if (binding == nullptr || owner == nullptr)
            continue;
        StreamBoundProperty bound;
        bound.bindingType = request.bindingType;
        bound.owner = owner;
        // BindValue has to come before target is read, since it fills in the record's
        // targetObject.
        GetGenericBindingCache().BindValue(*binding, *owner, bound.bound);
        bound.target = bound.bound.targetObject;
        m_BoundProperties.push_back(bound);
        // Both are watched because the record holds raw pointers to both. Watch ignores a null
        // target or one equal to the owner.
        Watch(owner);
        Watch(bound.target);
    }
    RefreshTransformAccess();
}

// Rewrites the existing clip instead of making another, so the clip pointer handed out earlier
// stays good. The curves go first, or each rebuild would add to the last one's.
void AnimatorStreamBindings::BuildGeneratedClip()
{
    AnimationClip& clip = *m_GeneratedClip;
    clip.GetRotationCurves().clear();
    clip.GetEulerCurves().clear();
    clip.GetPositionCurves().clear();
    clip.GetScaleCurves().clear();
    clip.GetFloatCurves().clear();
    clip.GetPPtrCurves().clear();
    for (const StreamBindingRequest& request : m_Requests)
    {
        if (IsTransformStreamRequest(request))
        {
            // Both rotation parts become quaternion curves, even part 4, in line with the single
            // rotation index that ResolveRequest gives them.
            if (request.transformPart == 2 || request.transformPart == 4)
            {
                AnimationCurveQuaternion curve;
                curve.GetArray().push_back(KeyframeQuaternion(0, Quaternionf(0, 0, 0, 1)));
                curve.GetArray().push_back(KeyframeQuaternion(1, Quaternionf(1, 1, 1, 1)));
                clip.AddRotationCurve(curve, request.path);
                continue;
            }
            AnimationCurveVector3 curve;
            curve.GetArray().push_back(KeyframeVector3(0, Vector3f(0, 0, 0)));
            curve.GetArray().push_back(KeyframeVector3(1, Vector3f(1, 1, 1)));
            if (request.transformPart == 3)
                clip.AddScaleCurve(curve, request.path);
            else if (request.transformPart == 1)
                clip.AddPositionCurve(curve, request.path);
            continue;
        }
        ScriptPPtr script;
        script.SetInstanceID(request.script.GetInstanceID());
        if (IsFloatStreamKind(request.bindingType) || request.bindingType == kBindEnum)
        {
            AnimationCurve curve;
            curve.AddKey(Keyframe(0, 0));
            curve.AddKey(Keyframe(1, 1));
            clip.AddFloatCurve(curve, request.path, request.type, request.propertyName, script);
        }
        else if (request.bindingType == kBindScriptObjectReference)
        {
            dynamic_array<PPtrKeyframe> keys(kMemAnimation);
            keys.resize_initialized(2, PPtrKeyframe());
            // Both keys hold an empty reference; key 0 stays at its default time and key 1 moves
            // to 1, matching the span of the other curves.
            keys[1].time = 1;
            clip.AddPPtrCurve(keys, request.path, request.type, request.propertyName, script);
        }
    }
    clip.NotifyClipChanged(true);
}

AnimationClip* AnimatorStreamBindings::GetGeneratedClip()
{
    if (m_Requests.empty())
        return nullptr;
    // Rebuilds lazily: any number of AddRequest calls in a row cost one rebuild here.
    if (m_ClipDirty || m_GeneratedClip == nullptr)
    {
        if (m_GeneratedClip == nullptr)
        {
            m_GeneratedClip = CreateObjectOfType<AnimationClip>(kMemAnimation);
            m_GeneratedClip->Reset();
            m_GeneratedClip->AwakeAfterLoad(0);
            m_GeneratedClip->SetHideFlags(61);
        }
        BuildGeneratedClip();
        m_ClipDirty = false;
    }
    return m_GeneratedClip;
}

void AnimatorStreamBindings::ReadBoundProperties()
{
    for (StreamBoundProperty& bound : m_BoundProperties)
    {
        // A record blanked by OnObjectDestroyed has kind 0 and is left out by the first test.
        if (bound.bindingType <= kBindTransformEuler || bound.target == nullptr)
            continue;
        const float read = GetBoundCurveFloat(bound.bound);
        // Enums are read as a float and kept as an int, so 3.0 is stored as 3.
        // WriteBoundProperties must pick the union member by the same test.
        if (bound.bindingType == kBindEnum)
            bound.value.intValue = static_cast<int32_t>(read);
        else
            bound.value.floatValue = read;
    }
}

void AnimatorStreamBindings::WriteBoundProperties()
{
    for (StreamBoundProperty& bound : m_BoundProperties)
    {
        // Only values marked dirty go back; the mark is cleared after the write, so one change is
        // written once.
        if (bound.bindingType <= kBindTransformEuler || !bound.dirty || bound.target == nullptr)
            continue;
        SetBoundCurveFloat(bound.bound, bound.bindingType == kBindEnum ? static_cast<float>(bound.value.intValue)
                                                                       : bound.value.floatValue);
        bound.dirty = false;
    }
    for (StreamBoundTransform& bound : m_BoundTransforms)
        if (bound.transform != nullptr)
            bound.transform->QueueHierarchyChange();
}

// The access is a stored copy that goes stale when the transform's place in its hierarchy changes,
// hence a refresh apart from Resolve.
void AnimatorStreamBindings::RefreshTransformAccess()
{
    for (StreamBoundTransform& bound : m_BoundTransforms)
        if (bound.transform != nullptr)
            bound.access = bound.transform->GetTransformAccess();
}
