// The animator's bindings and its two per-frame passes. Pass begin runs the
// root-motion pass of every animator of the stage, pass end the animation
// pass, both as jobs over blocks of animators, then writes the transforms,
// one job per transform hierarchy, and the other properties on the main
// thread.

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatedValueWriters.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Animation/AnimatorPropertyBinding.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/SkeletonTransformBinding.h"
#include "Runtime/Animation/TransformPathHash.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/Animation/kernels/BlendTreeWeights.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Director/Animation/AnimatorSkinning.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Every playable of a tree, the root first (a shared branch is met once per path).
template<class Visit>
void ForEachInTree(AnimationPlayable& playable, Visit&& visit)
{
    visit(playable);
    for (int32_t port = 0; port < playable.GetInputCount(); ++port)
        if (AnimationPlayable* input = FindAnimationInput(playable, port))
            ForEachInTree(*input, visit);
}

// The tree an output feeds, only while its source playable lives (a graph
// being torn down frees its playables before its outputs).
AnimationPlayable* LiveSource(const AnimationPlayableOutput* output)
{
    if (output == nullptr || ResolvePlayableHandle(*output) == nullptr)
        return nullptr;
    return output->GetResolvedSource();
}
} // namespace

Transform* Animator::GetRootTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// ---------------------------------------------------------------- avatar

Avatar* Animator::GetAvatar() const
{
    return dynamic_cast<Avatar*>(PPtrResolve(m_Avatar.GetInstanceID()));
}

const AvatarConstant* Animator::GetBoundAvatarConstant()
{
    if (m_AvatarBound)
        return m_AvatarConstant;
    Avatar* avatar = GetAvatar();
    if (avatar != nullptr)
        avatar->GetUsers().push_back(m_AvatarLink);
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    // Without a constant only an animator that keeps its hierarchy binds
    // (as if its avatar were empty: no skeleton, no human).
    if (constant == nullptr && !m_HasTransformHierarchy)
        return nullptr;
    m_AvatarConstant = constant;
    m_AvatarBound = true;
    return constant;
}

void Animator::UnbindAvatar()
{
    m_AvatarLink.RemoveFromList();
    m_AvatarConstant = nullptr;
    m_AvatarBound = false;
}

void Animator::OnClipModified()
{
    // The write-back reads the bindings.
    if (HasStatus(kStatusWriteBack))
        return;
    // The bound values and every clip table were made from the clip.
    FreeSavedDefaultValues();
    ClearBindings();
}

void Animator::OnAvatarModified()
{
    m_AvatarRootID = 0;
    // The constant may be gone: nothing derived from it stays.
    ClearBindings();
}

Transform* Animator::GetAvatarRootTransform()
{
    Transform* own = GetRootTransform();
    if (own == nullptr)
        return nullptr;
    if (m_AvatarRootID != 0)
        if (Transform* cached = dynamic_cast<Transform*>(PPtrResolve(m_AvatarRootID)))
            return cached;
    Transform* root = own;
    Avatar* avatar = GetAvatar();
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    if (const Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr)
    {
        // Without a hierarchy only names are left to match; a skeleton
        // without its node-name hashes then matches nothing.
        const bool byStructure = m_HasTransformHierarchy;
        const bool namesFit = constant->m_SkeletonNameIDArray.size() == skeleton->nodes.size();
        if (byStructure || namesFit)
            if (Transform* best = FindBestMatchingRoot(*skeleton, namesFit ? constant->m_SkeletonNameIDArray.data() : nullptr,
                                                       *own, byStructure))
                root = best;
    }
    m_AvatarRootID = root->GetInstanceID();
    return root;
}

float Animator::ComputePassDeltaTime(int32_t updateMode, double graphDelta)
{
    if (updateMode == kAnimatorUpdateUnscaledTime && IsPlayMode())
        if (const TimeManager* time = GetTimeManagerPtr())
            return time->GetUnscaledDeltaTime();
    return static_cast<float>(graphDelta);
}

// ---------------------------------------------------------------- humanoid

bool Animator::CreateHumanoidRecords(Transform& root)
{
    const AvatarConstant* avatar = m_AvatarConstant;
    if (avatar == nullptr || avatar->m_AvatarSkeleton.Get() == nullptr)
        return false;
    m_MotionMemory = AvatarMotionMemory();
    if (!IsHumanAvatarConstant(avatar))
    {
        // A flattened hierarchy still poses its skeleton, for skinning.
        m_AvatarLocalPose = NewSkeletonPose(*avatar->m_AvatarSkeleton, m_BindingAllocator);
        m_AvatarGlobalPose = NewSkeletonPose(*avatar->m_AvatarSkeleton, m_BindingAllocator);
        return m_AvatarLocalPose != nullptr && m_AvatarGlobalPose != nullptr;
    }
    const Skeleton& humanSkeleton = *avatar->m_Human->skeleton;
    const Skeleton& avatarSkeleton = *avatar->m_AvatarSkeleton;
    m_HumanLocalPose = NewSkeletonPose(humanSkeleton, m_BindingAllocator);
    m_HumanGlobalPose = NewSkeletonPose(humanSkeleton, m_BindingAllocator);
    m_HumanScratchPose = NewSkeletonPose(humanSkeleton, m_BindingAllocator);
    m_AvatarLocalPose = NewSkeletonPose(avatarSkeleton, m_BindingAllocator);
    m_AvatarGlobalPose = NewSkeletonPose(avatarSkeleton, m_BindingAllocator);
    void* pose = m_BindingAllocator.Allocate(sizeof(HumanPose), alignof(HumanPose));
    m_RetargetPose = pose != nullptr ? new (pose) HumanPose() : nullptr;
    if (m_HasTransformHierarchy)
        m_SkeletonBinding = CreateSkeletonTransformBinding(root, *avatar, m_BindingAllocator);
    if (m_SkeletonBinding != nullptr)
        WatchSkeletonTransforms(*m_SkeletonBinding);
    return m_HumanLocalPose != nullptr && m_HumanGlobalPose != nullptr && m_HumanScratchPose != nullptr &&
           m_AvatarLocalPose != nullptr && m_AvatarGlobalPose != nullptr && m_RetargetPose != nullptr;
}

void Animator::DestroyHumanoidRecords()
{
    DestroySkeletonTransformBinding(m_SkeletonBinding, m_BindingAllocator);
    m_SkeletonBinding = nullptr;
    for (SkeletonPose** pose :
         {&m_HumanLocalPose, &m_HumanGlobalPose, &m_HumanScratchPose, &m_AvatarLocalPose, &m_AvatarGlobalPose})
    {
        if (*pose != nullptr)
            FreeSkeletonPose(*pose, m_BindingAllocator);
        *pose = nullptr;
    }
    if (m_RetargetPose != nullptr)
        m_BindingAllocator.Deallocate(m_RetargetPose);
    m_RetargetPose = nullptr;
}

bool Animator::HasHumanoidPose() const
{
    return m_EvaluationConstant.humanoid && m_EvaluationOutput != nullptr && m_EvaluationOutput->humanPose != nullptr &&
           m_HumanLocalPose != nullptr && m_AvatarLocalPose != nullptr && m_RetargetPose != nullptr;
}

void Animator::RunRetargetStep()
{
    if (!HasHumanoidPose())
        return;
    const AvatarConstant* avatar = m_EvaluationConstant.avatar;
    HumanoidPassSettings settings;
    settings.humanScale = avatar->m_Human->scale;
    settings.deltaTime = m_PassDeltaTime;
    // The pose is in the avatar's own space: its root maps body space there.
    const xform identity;
    HumanRetargetPass(avatar, settings, m_MotionMemory, *m_EvaluationOutput->humanPose, nullptr, identity,
                      m_MotionMemory.m_AvatarX, *m_RetargetPose, *m_HumanLocalPose, *m_HumanGlobalPose);
}

void Animator::RunIKStep(bool retargetFirst)
{
    if (!HasHumanoidPose())
        return;
    const AvatarConstant* avatar = m_EvaluationConstant.avatar;
    xform feet[2];
    HumanHintsAndSolve(avatar, *m_RetargetPose, *m_HumanLocalPose, *m_HumanGlobalPose, *m_HumanScratchPose,
                       retargetFirst, feet);
    const xform identity;
    HumanToAvatarSkeleton(avatar, *m_HumanLocalPose, identity, *m_AvatarLocalPose, *m_HumanScratchPose,
                          *m_HumanGlobalPose, *m_AvatarGlobalPose);
}

void Animator::RecordAvatarTransform()
{
    Transform* own = GetRootTransform();
    if (own == nullptr)
        return;
    const Vector3f p = own->GetPosition();
    const Quaternionf q = own->GetRotation();
    const Vector3f sc = own->GetWorldScaleLossy();
    xform& x = m_MotionMemory.m_AvatarX;
    x.t = float3(p.x, p.y, p.z, 0);
    x.q = float4(q.x, q.y, q.z, q.w);
    x.s = float3(sc.x, sc.y, sc.z, 1);
}

void Animator::SetTargetMatchingRequest(int32_t target, float normalizedTime)
{
    m_EvaluationInput.targetIndex = target;
    m_EvaluationInput.targetNormalizedTime = normalizedTime;
}

// ---------------------------------------------------------------- bindings

void Animator::ClearBindings(bool releaseSources)
{
    // The write-back reads the bindings: clearing waits for a later call.
    if (HasStatus(kStatusWriteBack))
        return;
    // Whoever reads the evaluation data (skinned meshes) lets go of it.
    Object::InvokeEventCallbacks(this, kAnimatorEventBindingsCleared);
    // A skinning job may still read the evaluation data.
    SyncFence(m_EvaluationFence);
    m_Initialized = false;
    DestroyHumanoidRecords();
    UnbindAvatar();
    m_AvatarRootID = 0;
    if (releaseSources)
        for (AnimationPlayableOutput* output : GetBoundOutputs())
            if (AnimationPlayable* source = LiveSource(output))
                ForEachInTree(*source, [](AnimationPlayable& playable) {
                    // The clip tables they bound go with these bindings.
                    playable.DeallocateBindings();
                    playable.m_NeedsRebind = true;
                });
    DestroyEvaluationInputMasks(m_EvaluationInput, m_BindingAllocator);
    DestroyEvaluationOutput(m_EvaluationOutput, m_BindingAllocator);
    m_EvaluationOutput = nullptr;
    DestroyPropertyBinding(m_PropertyBinding, m_BindingAllocator);
    m_PropertyBinding = nullptr;
    DestroyAnimationSetBindings(m_SetBindings, m_BindingAllocator);
    m_SetBindings = nullptr;
    m_ClipUsers.Clear();
    m_BoundClips.clear();
    m_ClipCurves.clear();
    m_ClipBindings.clear();
    m_ParameterCurves.clear();
    m_EvaluationConstant = AnimationPlayableEvaluationConstant();
    m_EvaluationInput = AnimationPlayableEvaluationInput();
}

void Animator::FreeSavedDefaultValues()
{
    DestroyValueArray(m_SavedDefaultValues, m_BindingAllocator);
    m_SavedDefaultValues = nullptr;
}

void Animator::WriteDefaultValues()
{
    if (!m_Initialized || m_PropertyBinding == nullptr || m_PropertyBinding->valueSet == nullptr ||
        m_PropertyBinding->valueSet->valueArray == nullptr)
        return;
    ValueArray& defaults = *m_PropertyBinding->valueSet->valueArray;
    // Parameters that clip curves drive keep the value they reached: the
    // rebuild starts them from there, not from the controller's default.
    if (GetRuntimeAnimatorController() != nullptr)
        if (AnimatorControllerPlayable* playable = GetControllerPlayable())
            playable->CopyCurveParametersInto(defaults);
    // The writes read the bindings: nothing may clear or build them meanwhile.
    m_Status |= kStatusWriteBack;
    WriteFloatValues(m_PropertyBinding->targets, defaults);
    WriteIntValues(m_PropertyBinding->targets, defaults);
    WriteObjectReferenceValues(m_PropertyBinding->targets, defaults);
    const uint64_t extra = AnimatedTransformChangeBits(m_UpdateMode == kAnimatorUpdateAnimatePhysics);
    // A human's bones go back to the avatar's default pose; the root (node 0)
    // stays the animator's.
    const AvatarConstant* avatar = m_AvatarConstant;
    if (m_SkeletonBinding != nullptr && IsHumanAvatarConstant(avatar) && avatar->m_DefaultPose.Get() != nullptr)
        WriteSkeletonPoseToTransforms(*m_SkeletonBinding, *avatar->m_DefaultPose, 1, extra);
    WriteTransformValues(m_PropertyBinding->targets, defaults, m_ApplyRootMotion ? GetRootTransform() : nullptr,
                         extra);
    // The writes only marked the transforms: their hierarchy joins the
    // dispatch's queue, so renderers and the other listeners hear of the
    // restored places (as after the frame's pass).
    if (Transform* root = GetRootTransform())
        root->QueueHierarchyChange();
    m_Status &= ~static_cast<uint32_t>(kStatusWriteBack);
}

bool Animator::EnsureInitialized()
{
    if (!m_Initialized && IsActiveInHierarchy())
        BuildBindings();
    return m_Initialized;
}

void Animator::CollectAnimatedRenderers()
{
    const AnimatorRendererHooks& hooks = GetAnimatorRendererHooks();
    if (hooks.isMaterialPropertyTarget == nullptr)
        return;
    const AnimatorPropertyBinding& targets = m_PropertyBinding->targets;
    for (uint64_t i = 0; i < targets.floatCount; ++i)
    {
        const BoundCurve& target = targets.floatTargets[i];
        // Kept across rebuilds until the animator is deactivated.
        if (target.targetObject != nullptr && hooks.isMaterialPropertyTarget(target) &&
            std::find(m_AnimatedRenderers.begin(), m_AnimatedRenderers.end(), target.targetInstanceID) ==
                m_AnimatedRenderers.end())
            m_AnimatedRenderers.push_back(target.targetInstanceID);
    }
}

bool Animator::BuildBindings()
{
    if (HasStatus(kStatusWriteBack))
        return false;
    ClearBindings();
    // Without an avatar and without a hierarchy there is nothing to bind.
    const AvatarConstant* avatar = GetBoundAvatarConstant();
    if (!m_AvatarBound || GetBoundOutputs().empty())
        return false;
    Transform* root = GetAvatarRootTransform();
    if (root == nullptr)
        return false;

    dynamic_array<const AnimationClip*> collected(kMemTempAlloc);
    for (AnimationPlayableOutput* output : GetBoundOutputs())
        if (AnimationPlayable* source = LiveSource(output))
            source->CollectAnimationClips(collected);
    // The hidden clip of the stream requests makes their properties bound.
    if (const AnimationClip* generated = m_StreamBindings.GetGeneratedClip())
        collected.push_back(generated);
    AnimationClipVector clips;
    for (size_t i = 0; i < collected.size(); ++i)
    {
        const AnimationClip* clip = collected[i];
        clips.push_back(AnimationClipPPtr(clip->GetInstanceID()));
        // Once per clip; the stream requests' own clip is remade by the
        // animator itself.
        if (clip != m_StreamBindings.GetGeneratedClip() &&
            std::find(collected.begin(), collected.begin() + i, clip) == collected.begin() + i)
            UsageList::LinkLists(const_cast<AnimationClip*>(clip)->GetUsers(), m_ClipUsers);
    }
    m_SetBindings = CreateAnimationSetBindings(clips, m_BindingAllocator);
    if (m_SetBindings == nullptr || m_SetBindings->animationSet == nullptr)
        return false;
    m_PropertyBinding =
        CreatePropertyBinding(*m_SetBindings, *root, avatar, m_AllowConstantClipSamplingOptimization, m_BindingAllocator);
    if (m_PropertyBinding == nullptr || m_PropertyBinding->valueSet == nullptr)
        return false;
    const BoundValueSet& bound = *m_PropertyBinding->valueSet;
    const ValueArrayConstant& values = *bound.values;
    CollectAnimatedRenderers();
    const uint32_t valueCount = values.m_ValueArray.size();

    // Per clip, where each bound value's curves lie among its samples.
    const AnimationSet& set = *m_SetBindings->animationSet;
    m_ClipCurves.resize_initialized(static_cast<size_t>(set.clipCount) * valueCount, ClipValueCurves());
    m_ClipBindings.resize_initialized(set.clipCount, ClipValueBindings());
    m_BoundClips.resize_initialized(set.clipCount, nullptr);
    for (uint32_t c = 0; c < set.clipCount; ++c)
    {
        const AnimationSetClip& clip = set.clips[c];
        ClipValueCurves* curves = m_ClipCurves.data() + static_cast<size_t>(c) * valueCount;
        m_BoundClips[c] = clip.clip;
        m_ClipBindings[c] = ClipValueBindings{curves, valueCount};
        if (clip.clip != nullptr)
        {
            const dynamic_array<PPtr<Object>>& objects = clip.clip->GetBindingConstant().pptrCurveMapping;
            m_ClipBindings[c].objects = objects.data();
            m_ClipBindings[c].objectCount = static_cast<uint32_t>(objects.size());
        }
        for (uint32_t v = 0; v < valueCount; ++v)
        {
            const ValueConstant& value = values.m_ValueArray[v];
            const uint32_t slot = value.m_Index;
            switch (value.m_Type)
            {
                case kValuePosition:
                    if (clip.positions != nullptr && slot < set.positionCount)
                        curves[v].position = clip.positions[slot];
                    break;
                case kValueQuaternion:
                    if (clip.rotations != nullptr && slot < set.rotationCount)
                        curves[v].quaternion = clip.rotations[slot];
                    if (clip.eulers != nullptr && slot < set.rotationCount)
                        curves[v].euler = clip.eulers[slot];
                    if (clip.rotationOrders != nullptr && slot < set.rotationCount)
                        curves[v].rotationOrder = clip.rotationOrders[slot];
                    break;
                case kValueScale:
                    if (clip.scales != nullptr && slot < set.scaleCount)
                        curves[v].scale = clip.scales[slot];
                    break;
                case kValueFloat:
                    if (clip.floats != nullptr && slot < set.floatCount)
                        curves[v].scalar = clip.floats[slot];
                    break;
                case kValueInt:
                    if (clip.discretes != nullptr && slot < set.discreteCount)
                        curves[v].scalar = clip.discretes[slot];
                    if (clip.objectCurveFlags != nullptr && slot < set.discreteCount)
                        curves[v].objectReference = clip.objectCurveFlags[slot] != 0;
                    break;
                default:
                    break;
            }
        }
    }

    // A controller whose state was kept across the rebuild keeps the
    // defaults from before it: the properties now hold its animated values.
    if (m_KeepAnimatorControllerStateOnDisable && GetRuntimeAnimatorController() != nullptr && GetControllerPlayable() != nullptr &&
        bound.valueArray != nullptr)
    {
        if (m_SavedDefaultValues != nullptr)
            CopyValueArray(*m_SavedDefaultValues, *bound.valueArray);
        else if ((m_SavedDefaultValues = CreateValueArray(bound.values, m_BindingAllocator)) != nullptr)
            CopyValueArray(*bound.valueArray, *m_SavedDefaultValues);
    }
    const bool humanoid = IsHumanAvatarConstant(avatar);
    m_EvaluationOutput = CreateEvaluationOutput(bound.values, humanoid, true, m_BindingAllocator);
    if (m_EvaluationOutput == nullptr || !CreateEvaluationInputMasks(bound.values, m_EvaluationInput, m_BindingAllocator))
        return false;
    CopyValueArray(*bound.valueArray, *m_EvaluationOutput->values);

    AnimationPlayableEvaluationConstant& constant = m_EvaluationConstant;
    constant.values = bound.values;
    constant.defaultValues = bound.valueArray;
    constant.clipBindings = m_ClipBindings.data();
    constant.boundClips = m_BoundClips.data();
    constant.boundClipCount = static_cast<uint32_t>(m_BoundClips.size());
    // Float values come first in the value layout, one per float binding in
    // binding order; the animator's own curves (muscles and root motion,
    // custom type 8) are not among them.
    for (uint32_t i = 0; i < m_SetBindings->floatBindingCount && i < bound.valueArray->m_FloatValues.size(); ++i)
    {
        const GenericBinding& binding = m_SetBindings->floatBindings[i];
        if (binding.path == 0 && binding.typeID == kAnimatorPersistentTypeID && binding.isPPtrCurve == 0 &&
            binding.customType != kAnimatorCurveCustomType)
            m_ParameterCurves.push_back(AnimatorParameterCurve{binding.attribute, static_cast<int32_t>(i)});
    }
    constant.parameterCurves = m_ParameterCurves.data();
    constant.parameterCurveCount = static_cast<uint32_t>(m_ParameterCurves.size());
    // The binding names the root's slots among the values of each kind; the
    // playables read the root by its place in the value set, floats first.
    const AnimatorPropertyBinding& targets = m_PropertyBinding->targets;
    constant.root.position = ValueIndexOfSlot(values, kValuePosition, targets.rootPositionIndex);
    constant.root.rotation = ValueIndexOfSlot(values, kValueQuaternion, targets.rootRotationIndex);
    constant.root.scale = ValueIndexOfSlot(values, kValueScale, targets.rootScaleIndex);
    constant.rootBound = constant.root.position >= 0 || constant.root.rotation >= 0 || constant.root.scale >= 0;
    constant.avatar = avatar;
    constant.humanoid = humanoid;
    constant.noSecondPose = true;
    // A human moves its root itself; a generic avatar may name a bone.
    constant.rootMotionNodeIndex = humanoid || avatar == nullptr ? -1 : avatar->m_RootMotionBoneIndex;
    static const uint32_t kGravityWeightID = Crc32End(Crc32UpdateBytes(Crc32Begin(), "GravityWeight", 13));
    constant.gravityWeightIndex = FindValueIndex(bound.values, kGravityWeightID);

    m_StreamBindings.Resolve(m_SetBindings, m_PropertyBinding->valueSet, avatar, root);
    if ((humanoid || (!m_HasTransformHierarchy && avatar != nullptr && avatar->m_AvatarSkeleton.Get() != nullptr)) &&
        !CreateHumanoidRecords(*root))
        return false;

    // Every tree binds again against the new values.
    for (AnimationPlayableOutput* output : GetBoundOutputs())
        if (AnimationPlayable* live = LiveSource(output))
        {
            AnimationPlayable& source = *live;
            ForEachInTree(source, [](AnimationPlayable& playable) { playable.m_NeedsRebind = true; });
            RebindIfNeeded(source, constant);
            source.CapturePoses(constant, nullptr);
        }
    m_Initialized = true;
    return true;
}

void Animator::OnPlayableOutputSourceChanged(AnimationPlayableOutput& output, int32_t)
{
    AnimationPlayable* source = output.GetResolvedSource();
    if (source == nullptr || !IsActiveInHierarchy())
        return;
    if (source->HasConnectionChanges() && m_Initialized)
    {
        WriteDefaultValues();
        BuildBindings();
    }
}

// ---------------------------------------------------------------- passes

// One animator of a pass with its weighted sources, its own controller
// playable first, and what its steps hand each other.
struct AnimatorPassEntry
{
    Animator* animator = nullptr;
    dynamic_array<BoundAnimationOutput> sources{kMemTempAlloc};
    TransformHierarchy* hierarchy = nullptr;
    // The frame's animation events, collected on a worker and fired on the
    // main thread (so not in a thread's temporary memory).
    dynamic_array<AnimationClipEventRange> events{kMemAnimation};
    bool hasBehaviours = false;
    bool humanoid = false;
    // Between the humanoid steps: hints with the first IK after the
    // retarget, whether the IK step runs, whether the pose is still to be
    // written.
    bool retargetFirst = false;
    bool ikRequested = false;
    bool poseWritePending = false;
    // The IK request the animation pass's clips set.
    uint8_t ikFlag = 0;
};

// Entries over one hierarchy, written by one job: group g spans
// [starts[g], starts[g + 1]) of sorted.
struct AnimatorHierarchyGroups
{
    dynamic_array<AnimatorPassEntry*> sorted{kMemTempAlloc};
    dynamic_array<uint32_t> starts{kMemTempAlloc};

    void Build(const dynamic_array<AnimatorPassEntry*>& entries)
    {
        sorted.assign(entries.begin(), entries.end());
        std::stable_sort(sorted.begin(), sorted.end(), [](const AnimatorPassEntry* a, const AnimatorPassEntry* b) {
            return std::less<const TransformHierarchy*>()(a->hierarchy, b->hierarchy);
        });
        starts.clear();
        for (uint32_t i = 0; i < sorted.size(); ++i)
            if (i == 0 || sorted[i]->hierarchy != sorted[i - 1]->hierarchy)
                starts.push_back(i);
        starts.push_back(static_cast<uint32_t>(sorted.size()));
    }
    uint32_t GroupCount() const { return starts.empty() ? 0 : static_cast<uint32_t>(starts.size() - 1); }
};

enum AnimatorPassStep
{
    kAnimatorRootMotionStep,
    kAnimatorAnimationStep,
    kAnimatorRetargetStep,
    kAnimatorIKStep,
};

struct AnimatorPass
{
    dynamic_array<AnimatorPassEntry> entries{kMemTempAlloc};
    // Every entry, and the humanoid ones, in pass order.
    dynamic_array<AnimatorPassEntry*> all{kMemTempAlloc};
    dynamic_array<AnimatorPassEntry*> humanoids{kMemTempAlloc};
    AnimatorHierarchyGroups allGroups;
    AnimatorHierarchyGroups humanoidGroups;
    // What the running parallel step or group write works on.
    const dynamic_array<AnimatorPassEntry*>* stepEntries = nullptr;
    const AnimatorHierarchyGroups* writeGroups = nullptr;
    uint32_t blockSize = 1;
    AnimatorPassStep step = kAnimatorRootMotionStep;

    static void Evaluate(AnimatorPassEntry& entry, AnimationEvaluationPass pass)
    {
        Animator& animator = *entry.animator;
        AnimationPlayableEvaluationOutput& output = *animator.m_EvaluationOutput;
        // The root-motion pass evaluates only the root's values, the
        // animation pass everything.
        if (ValueArrayMask* mask = const_cast<ValueArrayMask*>(animator.m_EvaluationInput.valueMask))
        {
            FillValueArrayMask(*mask, pass == kAnimationPass);
            if (pass == kRootMotionPass && animator.m_EvaluationConstant.values != nullptr)
                SetTransformMask(*mask, animator.m_EvaluationConstant.RootSlots(), true);
        }
        animator.m_EvaluationInput.rootMotion = pass == kRootMotionPass;
        const EvaluationOutputRef reported = EvaluateBoundAnimationOutputs(
            pass, entry.sources.data(), static_cast<uint32_t>(entry.sources.size()), animator.m_EvaluationConstant,
            animator.m_EvaluationInput, output, animator.m_BindingAllocator);
        if (pass == kRootMotionPass && reported.cancelTargetMatching)
            animator.m_EvaluationInput.targetIndex = -1;
        if (pass == kAnimationPass && animator.m_EvaluationConstant.humanoid)
            entry.ikFlag = reported.humanFlags;
    }
    static void RunStep(AnimatorPassEntry& entry, AnimatorPassStep step)
    {
        Animator& animator = *entry.animator;
        switch (step)
        {
            case kAnimatorRootMotionStep:
                if (!animator.IsInitialized())
                    return;
                animator.RecordAvatarTransform();
                Evaluate(entry, kRootMotionPass);
                // Events raised while events fire are not collected again.
                if (!animator.HasStatus(Animator::kStatusEventDispatch))
                    for (const BoundAnimationOutput& source : entry.sources)
                        if (source.source != nullptr)
                            source.source->CollectAnimationEvents(entry.events, 1.0f);
                return;
            case kAnimatorAnimationStep:
                animator.RecordAvatarTransform();
                Evaluate(entry, kAnimationPass);
                return;
            case kAnimatorRetargetStep:
                animator.RunRetargetStep();
                return;
            case kAnimatorIKStep:
                animator.RecordAvatarTransform();
                if (entry.ikRequested)
                    animator.RunIKStep(entry.retargetFirst);
                return;
        }
    }
    static void RunBlock(void* userData, unsigned block)
    {
        AnimatorPass& self = *static_cast<AnimatorPass*>(userData);
        const dynamic_array<AnimatorPassEntry*>& list = *self.stepEntries;
        const size_t first = static_cast<size_t>(block) * self.blockSize;
        const size_t last = std::min(list.size(), first + self.blockSize);
        for (size_t i = first; i < last; ++i)
            RunStep(*list[i], self.step);
    }
    static void WriteGroup(void* userData, unsigned group)
    {
        AnimatorPass& self = *static_cast<AnimatorPass*>(userData);
        const AnimatorHierarchyGroups& groups = *self.writeGroups;
        for (uint32_t i = groups.starts[group]; i < groups.starts[group + 1]; ++i)
        {
            AnimatorPassEntry& entry = *groups.sorted[i];
            Animator& animator = *entry.animator;
            if (!entry.poseWritePending || !animator.IsInitialized() || animator.GetPropertyBinding() == nullptr)
                continue;
            entry.poseWritePending = false;
            const uint64_t extra = AnimatedTransformChangeBits(animator.m_UpdateMode == kAnimatorUpdateAnimatePhysics);
            // A human's skeleton pose first (its root stays the animator's),
            // then the generic transform values.
            if (animator.m_SkeletonBinding != nullptr && animator.m_AvatarLocalPose != nullptr &&
                animator.m_EvaluationConstant.humanoid)
                WriteSkeletonPoseNoSync(*animator.m_SkeletonBinding, *animator.m_AvatarLocalPose, 1, extra);
            // A flattened hierarchy: the skeleton's pose, kept for skinning.
            if (!animator.m_HasTransformHierarchy && animator.m_AvatarLocalPose != nullptr &&
                animator.m_AvatarGlobalPose != nullptr &&
                ComputeAnimatorSkeletonPose(animator, *animator.m_AvatarLocalPose, *animator.m_AvatarGlobalPose))
                animator.m_MotionMemory.m_PoseOutputWritten = true;
            // The animator's own transform is written where root motion is
            // applied.
            WriteTransformValuesNoSync(animator.m_PropertyBinding->targets, *animator.m_EvaluationOutput->values,
                                       animator.GetRootTransform(), extra);
        }
    }
};

bool Animator::HasStateMachineBehaviours() const
{
    dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
    CollectControllerPlayables(playables);
    for (AnimatorControllerPlayable* playable : playables)
        if (playable->HasStateMachineBehaviours())
            return true;
    return false;
}

bool Animator::SendBehaviourMessages(int32_t mask, int32_t layer)
{
    // A copy: scripts may change the animator's playables from a message.
    dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
    CollectControllerPlayables(playables);
    if (std::none_of(playables.begin(), playables.end(),
                     [](const AnimatorControllerPlayable* playable) { return playable->HasStateMachineBehaviours(); }))
        return false;
    dynamic_array<HPlayable> handles(kMemTempAlloc);
    for (AnimatorControllerPlayable* playable : playables)
        handles.push_back(playable->GetHandle());
    bool sent = false;
    for (size_t p = 0; p < playables.size(); ++p)
    {
        AnimatorControllerPlayable* playable = playables[p];
        const HPlayable handle = handles[p];
        auto live = [&]() {
            return handle.Resolve() == playable && !playable->HasFlag(kPlayableQueuedForDestruction) &&
                   playable->IsValid() && IsInitialized();
        };
        if (!live() || playable->GetControllerConstant() == nullptr || playable->GetControllerMemory()->m_FirstEval == 0)
            continue;
        const ControllerConstant& constant = *playable->GetControllerConstant();
        // Each message bit is its own call.
        auto send = [&](int32_t bits, int32_t layerIndex, int32_t kind) {
            AnimatorStateInfo info;
            if (bits == 0 || bits == kStateMessageNone || !playable->GetStateInfo(layerIndex, kind, info))
                return;
            for (int32_t bit = 1; bit < kStateMessageNone && live(); bit <<= 1)
                if ((bits & bit) != 0)
                    sent = SendStateMessage(*playable, info, layerIndex, bit) || sent;
        };
        for (uint32_t h = 0; h < constant.m_StateMachineArray.size() && live(); ++h)
        {
            const StateMachineOutput* output = playable->GetStateMachineOutput(h);
            if (output == nullptr)
                continue;
            for (uint32_t i = 0; i < constant.m_LayerArray.size() && live(); ++i)
            {
                const LayerConstant* layerConstant = constant.m_LayerArray[i].Get();
                // A synchronized layer shares its source's state machine and
                // hears its messages with its own behaviours.
                if (layerConstant == nullptr || layerConstant->m_StateMachineIndex != h || (layer != -1 && layer != (int32_t)i))
                    continue;
                const int32_t index = static_cast<int32_t>(i);
                const bool completed = output->transitionCompleted;
                const int32_t current = output->currentMessages == kStateMessageNone ? 0 : output->currentMessages & mask;
                send(current, index, completed ? kAnimatorExitState : kAnimatorCurrentState);
                if (!live())
                    break;
                const int32_t exit = output->exitMessages == kStateMessageNone ? 0 : output->exitMessages & mask;
                send(exit, index, kAnimatorInterruptedState);
                if (!live())
                    break;
                const int32_t next = output->nextMessages == kStateMessageNone ? 0 : output->nextMessages & mask;
                send(next, index, completed ? kAnimatorCurrentState : kAnimatorNextState);
            }
        }
    }
    return sent;
}

void Animator::FireAnimationEvents(const dynamic_array<AnimationClipEventRange>& events)
{
    // Events raised from inside an event handler do not fire again.
    if (HasStatus(kStatusEventDispatch))
        return;
    struct StatusScope
    {
        uint32_t& status;
        ~StatusScope() { status &= ~static_cast<uint32_t>(kStatusEventDispatch); }
    } scope{m_Status};
    m_Status |= kStatusEventDispatch;
    for (const AnimationClipEventRange& range : events)
    {
        // A handler may change the controller (the animator is bound anew) or
        // destroy the clip: both end what the ranges describe.
        if (!IsInitialized())
            return;
        AnimationClip* clip = dynamic_cast<AnimationClip*>(PPtrResolve(range.clipInstanceID));
        if (clip == nullptr)
            continue;
        const AnimatorClipInfo clipInfo{range.clipInstanceID, range.weight};
        AnimationEventRequest request;
        request.previousTime = range.fromTime;
        request.currentTime = range.toTime;
        request.direction = range.direction;
        // A range that ends exactly where a cycle ends leaves the next
        // cycle's start to the next frame.
        request.fireEventsAtWrap = range.fireAtEnd;
        request.stateInfo = &range.stateInfo;
        request.clipInfo = &clipInfo;
        clip->DispatchEventsInRange(request, this);
    }
}

bool Animator::ApplyBuiltinRootMotion(Transform& root)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || m_EvaluationOutput == nullptr || !HasStatus(kStatusRootMotionDispatch))
        return false;
    // The motion is in the root's own space, scaled as it is.
    const RootMotionOutput& motion = m_EvaluationOutput->motion;
    const Vector3f position = root.GetPosition();
    const Quaternionf rotation = root.GetRotation();
    // A human's motion is in its own proportions: its scale takes it to the
    // avatar's.
    const AvatarConstant* avatar = m_EvaluationConstant.avatar;
    const float human = m_EvaluationConstant.humanoid && avatar != nullptr && avatar->m_Human.Get() != nullptr
                            ? avatar->m_Human->scale
                            : 1.0f;
    const Vector3f scale = root.GetWorldScaleLossy() * human;
    const Vector3f local(motion.m_DeltaPosition.x * scale.x, motion.m_DeltaPosition.y * scale.y,
                         motion.m_DeltaPosition.z * scale.z);
    Quaternionf delta(motion.m_DeltaRotation.x, motion.m_DeltaRotation.y, motion.m_DeltaRotation.z,
                      motion.m_DeltaRotation.w);
    const float deltaLength = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z + delta.w * delta.w);
    delta = deltaLength > 1e-30f ? delta * (1.0f / deltaLength) : Quaternionf(0, 0, 0, 1);
    Quaternionf target = rotation * delta;
    const float targetLength =
        std::sqrt(target.x * target.x + target.y * target.y + target.z * target.z + target.w * target.w);
    target = targetLength > 1e-30f ? target * (1.0f / targetLength) : Quaternionf(0, 0, 0, 1);

    // Bodies and character controllers beside the animator take the motion
    // over.
    RootMotionData data;
    data.deltaPosition = RotateVectorByQuat(rotation, local);
    data.targetRotation = target;
    data.gravityWeight = motion.m_RootWeight;
    MessageData message;
    message.type = &kMessageParameterRootMotionData;
    message.value.pointerValue = &data;
    gameObject->SendMessageAny(kMsgOnAnimatorMoveBuiltin, message);
    if (data.didApply || !IsInitialized())
        return false;
    const Vector3f moved = position + data.deltaPosition;
    if (moved == position && target == rotation)
        return false;
    root.SetPositionAndRotation(moved, target);
    return true;
}

void Animator::ApplyRootMotion(bool behaviours)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = GetRootTransform();
    if (gameObject == nullptr || root == nullptr || m_EvaluationOutput == nullptr || m_PropertyBinding == nullptr)
        return;
    // A move handler that asks for the motion again gets nothing.
    if (HasStatus(kStatusRootMotionDispatch))
        return;
    struct StatusScope
    {
        uint32_t& status;
        ~StatusScope() { status &= ~static_cast<uint32_t>(kStatusRootMotionDispatch); }
    } scope{m_Status};
    m_Status |= kStatusRootMotionDispatch;
    // A script's "OnAnimatorMove", then the behaviours' OnStateMove, take the
    // motion over.
    bool handled = false;
    // The animator is read again after the script returns: it may not be
    // destroyed immediately there, as in the behaviours' callbacks.
    if (gameObject->WillHandleMessage(kMsgOnAnimatorMove))
    {
        MessageData message;
        const uint32_t previous = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
        gameObject->SendMessageAny(kMsgOnAnimatorMove, message);
        SetDisallowedCallFlags(previous);
        handled = true;
    }
    if (!IsInitialized())
        return;
    if (behaviours)
    {
        const uint32_t previous = SetDisallowedCallFlags(1);
        handled = SendBehaviourMessages(kStateMessageMove, -1) || handled;
        SetDisallowedCallFlags(previous);
    }
    if (!IsInitialized())
        return;
    bool changed = false;
    if (!handled && m_ApplyRootMotion)
    {
        changed = ApplyBuiltinRootMotion(*root);
        if (!IsInitialized())
            return;
    }
    // The root's own animated values: its place only when nothing moves it.
    const TransformAccess access = root->GetTransformAccess();
    if (access.hierarchy != nullptr)
        changed = WriteRootTransformValues(m_PropertyBinding->targets, *m_EvaluationOutput->values, *access.hierarchy,
                                           access.index, handled || m_ApplyRootMotion,
                                           AnimatedTransformChangeBits(m_UpdateMode == kAnimatorUpdateAnimatePhysics)) ||
                  changed;
    if (changed)
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->QueueHierarchy(*access.hierarchy);
}

uint32_t Animator::PassBlockSize(uint32_t count)
{
    return count == 0 ? 1 : static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(count))));
}

namespace
{
void CollectEntries(const dynamic_array<PlayableOutput*>& outputs, bool stateMachinePass, bool forced, AnimatorPass& pass)
{
    dynamic_array<AnimatorPassEntry>& entries = pass.entries;
    // Entries are pointed to once collected: the list never grows past this.
    entries.reserve(outputs.size());
    for (PlayableOutput* base : outputs)
    {
        AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(base);
        Animator* animator = output != nullptr ? dynamic_cast<Animator*>(output->GetTarget()) : nullptr;
        AnimationPlayable* source = LiveSource(output);
        if (animator == nullptr || source == nullptr)
            continue;
        if (!animator->GetEnabled() && !forced)
            continue;
        if (!animator->EnsureInitialized())
            continue;
        if (AnimatorControllerPlayable* own = animator->GetControllerPlayable())
            own->SetSpeed(animator->GetSpeed());
        const bool keep = stateMachinePass ? (animator->GetMotionMemory().m_FirstEvaluation || animator->IsVisible() ||
                                              animator->m_CullingMode != kAnimatorCullCompletely)
                                           : animator->IsVisible();
        if (!keep)
            continue;
        const BoundAnimationOutput bound{source, output->GetWeight()};
        // Only an animator bound to several outputs can have an entry already.
        AnimatorPassEntry* existing = nullptr;
        if (animator->GetBoundOutputs().size() >= 2)
            for (AnimatorPassEntry& entry : entries)
                if (entry.animator == animator)
                    existing = &entry;
        if (existing != nullptr)
        {
            if (source == animator->GetControllerPlayable())
                existing->sources.insert(existing->sources.begin(), bound);
            else
                existing->sources.push_back(bound);
            continue;
        }
        animator->GetStreamBindings().RefreshTransformAccess();
        entries.emplace_back();
        AnimatorPassEntry& entry = entries.back();
        entry.animator = animator;
        entry.sources.push_back(bound);
        Transform* root = animator->GetRootTransform();
        entry.hierarchy = root != nullptr ? root->GetTransformAccess().hierarchy : nullptr;
        if (stateMachinePass)
            entry.hasBehaviours = animator->HasStateMachineBehaviours();
        else if (animator->GetEvaluationConstant().humanoid)
        {
            entry.humanoid = true;
            entry.retargetFirst = true;
            entry.ikRequested = true;
        }
    }
    pass.all.reserve(entries.size());
    for (AnimatorPassEntry& entry : entries)
    {
        pass.all.push_back(&entry);
        if (entry.humanoid)
            pass.humanoids.push_back(&entry);
    }
}

// One job per block of entries, then the wait; a few entries run here.
void RunParallelStep(AnimatorPass& pass, AnimatorPassStep step, const dynamic_array<AnimatorPassEntry*>& entries)
{
    const uint32_t count = static_cast<uint32_t>(entries.size());
    if (count == 0)
        return;
    pass.step = step;
    pass.stepEntries = &entries;
    pass.blockSize = Animator::PassBlockSize(count);
    const uint32_t jobs = (count + pass.blockSize - 1) / pass.blockSize;
    if (GetJobQueue() == nullptr || Animator::PassRunsOnCallingThread(count))
    {
        for (uint32_t j = 0; j < jobs; ++j)
            AnimatorPass::RunBlock(&pass, j);
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, &AnimatorPass::RunBlock, &pass, static_cast<int>(jobs));
    SyncFence(fence);
}

// The entries whose pose is pending, written one job per hierarchy, so no
// two threads write into one hierarchy; a few of them are written here.
void RunGroupWrite(AnimatorPass& pass, const AnimatorHierarchyGroups& groups)
{
    const uint32_t count = groups.GroupCount();
    uint32_t pending = 0;
    for (const AnimatorPassEntry* entry : groups.sorted)
        pending += entry->poseWritePending ? 1 : 0;
    if (count == 0 || pending == 0)
        return;
    pass.writeGroups = &groups;
    if (GetJobQueue() == nullptr || Animator::PassRunsOnCallingThread(pending))
        for (uint32_t g = 0; g < count; ++g)
            AnimatorPass::WriteGroup(&pass, g);
    else
    {
        JobFence fence;
        ScheduleJobForEach(fence, &AnimatorPass::WriteGroup, &pass, static_cast<int>(count));
        SyncFence(fence);
    }
    // The writes marked the transforms changed; their hierarchies join the
    // dispatch's queue here, on the main thread, so renderers and the other
    // listeners hear of the new places (as a script's setter queues them).
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        for (uint32_t g = 0; g < count; ++g)
            if (TransformHierarchy* hierarchy = groups.sorted[groups.starts[g]]->hierarchy)
                dispatch->QueueHierarchy(*hierarchy);
}
} // namespace

int32_t Animator::GetIKLayerCount() const
{
    if (!IsInitialized() || !m_EvaluationConstant.humanoid)
        return 0;
    dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
    CollectControllerPlayables(playables);
    int32_t count = 0;
    for (AnimatorControllerPlayable* playable : playables)
        count = std::max(count, playable->GetLayerCount());
    return count;
}

bool Animator::WantsIKOnLayer(int32_t layer) const
{
    dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
    CollectControllerPlayables(playables);
    for (AnimatorControllerPlayable* playable : playables)
    {
        const ControllerConstant* constant = playable->GetControllerConstant();
        if (constant == nullptr || layer >= static_cast<int32_t>(constant->m_LayerArray.size()))
            continue;
        const LayerConstant* layerConstant = constant->m_LayerArray[static_cast<uint32_t>(layer)].Get();
        if (layerConstant != nullptr && layerConstant->m_IKPass)
            return true;
    }
    return false;
}

void Animator::SendIKMessages(int32_t layer)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || HasStatus(kStatusIKDispatch))
        return;
    struct StatusScope
    {
        uint32_t& status;
        ~StatusScope() { status &= ~static_cast<uint32_t>(kStatusIKDispatch); }
    } scope{m_Status};
    m_Status |= kStatusIKDispatch;
    if (gameObject->WillHandleMessage(kMsgOnAnimatorIK))
    {
        MessageData message;
        message.type = &kMessageParameterInt;
        message.value.intValue = layer;
        // Not destroyed immediately by the script: the animator goes on.
        const uint32_t previous = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
        gameObject->SendMessageAny(kMsgOnAnimatorIK, message);
        SetDisallowedCallFlags(previous);
    }
    if (!IsInitialized())
        return;
    const uint32_t previous = SetDisallowedCallFlags(1);
    SendBehaviourMessages(kStateMessageIK, layer);
    SetDisallowedCallFlags(previous);
}

void Animator::UpdateAnimators(const dynamic_array<PlayableOutput*>& outputs, const UpdatePasses& passes)
{
    const bool stateMachinePass = passes.stateMachine;
    if (stateMachinePass)
        // An animator whose controller playable went (its controller changed)
        // makes a new one.
        for (PlayableOutput* base : outputs)
        {
            AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(base);
            Animator* animator = output != nullptr ? dynamic_cast<Animator*>(output->GetTarget()) : nullptr;
            if (animator != nullptr && LiveSource(output) == nullptr && animator->IsActiveAndEnabled())
                animator->Initialise();
        }
    AnimatorPass pass;
    CollectEntries(outputs, stateMachinePass, passes.forced, pass);
    if (pass.entries.empty())
        return;
    // The delta of the graph that owns the first output.
    double graphDelta = 0;
    if (!outputs.empty() && outputs[0] != nullptr)
        if (PlayableGraph* graph = outputs[0]->GetGraph())
            graphDelta = graph->GetLastDelta();
    if (stateMachinePass)
    {
        for (AnimatorPassEntry& entry : pass.entries)
        {
            entry.animator->m_PassDeltaTime = ComputePassDeltaTime(entry.animator->m_UpdateMode, graphDelta);
            entry.animator->m_StreamBindings.ReadBoundProperties();
            // A skinning job may still read last frame's pose.
            SyncFence(entry.animator->m_EvaluationFence);
            entry.animator->m_MotionMemory.m_PoseOutputWritten = false;
        }
        // Root motion, the state machines' step and the events' collection.
        RunParallelStep(pass, kAnimatorRootMotionStep, pass.all);
        // Animation events, then behaviour messages, on the main thread,
        // after every step.
        for (AnimatorPassEntry& entry : pass.entries)
        {
            if (!entry.events.empty() && entry.animator->IsInitialized())
                entry.animator->FireAnimationEvents(entry.events);
            entry.events.clear_dealloc();
            if (entry.hasBehaviours && entry.animator->IsInitialized())
                entry.animator->SendBehaviourMessages(kStateMessageEnter | kStateMessageExit | kStateMessageUpdate, -1);
        }
        for (AnimatorPassEntry& entry : pass.entries)
        {
            Animator& animator = *entry.animator;
            dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
            animator.CollectControllerPlayables(playables);
            for (AnimatorControllerPlayable* playable : playables)
                playable->MarkFirstEvaluationDone();
            if (!animator.IsInitialized())
                continue;
            animator.ApplyRootMotion(entry.hasBehaviours);
            // Pass end leaves an invisible animator out: its first
            // evaluation ends here.
            if (!animator.IsVisible() && graphDelta != 0)
                animator.m_MotionMemory.m_FirstEvaluation = false;
        }
    }
    if (passes.write)
    {
        RunParallelStep(pass, kAnimatorAnimationStep, pass.all);
        // Every pose waits for its write; the IK rounds go up to the most
        // layers any humanoid has (one when only its clips ask for IK).
        int32_t layers = 0;
        for (AnimatorPassEntry& entry : pass.entries)
        {
            entry.poseWritePending = true;
            if (entry.humanoid)
                layers = std::max({layers, entry.animator->GetIKLayerCount(), entry.ikFlag != 0 ? 1 : 0});
        }
        pass.allGroups.Build(pass.all);
        if (!pass.humanoids.empty())
        {
            // The human pose onto the skeleton, hints and IK, written; then
            // per layer the scripts' IK messages, IK again and the write
            // again for those that asked.
            pass.humanoidGroups.Build(pass.humanoids);
            RunParallelStep(pass, kAnimatorRetargetStep, pass.humanoids);
            RunParallelStep(pass, kAnimatorIKStep, pass.humanoids);
            RunGroupWrite(pass, pass.humanoidGroups);
            for (int32_t layer = 0; layer < layers; ++layer)
            {
                for (AnimatorPassEntry* entry : pass.humanoids)
                {
                    Animator& animator = *entry->animator;
                    const bool wants = (animator.IsInitialized() && animator.GetIKLayerCount() > layer &&
                                        animator.WantsIKOnLayer(layer)) ||
                                       (layer == 0 && entry->ikFlag != 0);
                    if (wants)
                        animator.SendIKMessages(layer);
                    if (animator.IsInitialized())
                    {
                        entry->retargetFirst = false;
                        entry->ikRequested = wants;
                        entry->poseWritePending = wants;
                    }
                }
                RunParallelStep(pass, kAnimatorIKStep, pass.humanoids);
                RunGroupWrite(pass, pass.humanoidGroups);
            }
        }
        // Everything whose pose is still pending.
        RunGroupWrite(pass, pass.allGroups);
        // Properties other than transforms are written on the main thread;
        // meanwhile the bindings are neither cleared nor built.
        const uint32_t previous = SetDisallowedCallFlags(1);
        for (AnimatorPassEntry& entry : pass.entries)
        {
            Animator& animator = *entry.animator;
            if (!animator.IsInitialized() || !animator.IsActiveInHierarchy())
                continue;
            animator.m_Status |= kStatusWriteBack;
            const ValueArray& values = *animator.m_EvaluationOutput->values;
            WriteFloatValues(animator.m_PropertyBinding->targets, values);
            WriteIntValues(animator.m_PropertyBinding->targets, values);
            WriteObjectReferenceValues(animator.m_PropertyBinding->targets, values);
            animator.m_StreamBindings.WriteBoundProperties();
            if (graphDelta != 0)
                animator.m_MotionMemory.m_FirstEvaluation = false;
            animator.m_Status &= ~static_cast<uint32_t>(kStatusWriteBack);
        }
        SetDisallowedCallFlags(previous);
    }
}

void Animator::PassBeginCallback(const dynamic_array<PlayableOutput*>& outputs)
{
    UpdateAnimators(outputs, {.stateMachine = true});
}

void Animator::PassEndCallback(const dynamic_array<PlayableOutput*>& outputs)
{
    UpdateAnimators(outputs, {.write = true});
}
