/*
 * Connects the animation code to the engine's module system and implements the interface other
 * modules reach it through. RegisterAnimationModule hands the start and stop functions to the
 * lifecycle list; starting publishes a RivoridAnimation object and runs the registered create
 * callbacks, and stopping undoes this with the callbacks in reverse. The binding table must be set
 * before the start and stay in place until the stop, which walks it again.
 */
#include "Runtime/Director/Animation/AnimationModule.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/AnimatedPropertyEvaluator.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace animation_module
{
// Borrowed from the caller of SetAnimationBindingRegistrations and not copied, so the table must
// outlive its use here.
const AnimationBindingRegistration* s_Registrations = nullptr;
size_t s_RegistrationCount = 0;
bool s_Loaded = false;
RivoridAnimation* s_Interface = nullptr;
// The module list reads each descriptor as its component requirements:
// this module has none.
ModuleComponentRequirements s_Descriptor = {};

void Registered() {}
} // namespace animation_module

void RivoridAnimation::RegisterAnimationBinding(const RuntimeTypeRecord* type, int bindingKind,
                                                IAnimationBinding* binding)
{
    GetGenericBindingCache().RegisterBinding(type, bindingKind, binding);
}

// The type test has to precede the static_cast, which checks nothing itself. The leading ::
// selects the free function; without it the name would find this method.
IAnimatedPropertyEvaluator* RivoridAnimation::CreateAnimatedPropertyEvaluator(Object* clip, mrt::Object* target)
{
    if (clip == nullptr || !clip->Is<AnimationClip>())
        return nullptr;
    return ::CreateAnimatedPropertyEvaluator(static_cast<AnimationClip&>(*clip), target);
}

// Takes the holder by reference so that the caller's pointer is cleared along with the object.
void RivoridAnimation::DestroyAnimationData(IAnimatedPropertyEvaluator*& holder)
{
    DestroyAnimatedPropertyEvaluator(holder);
    holder = nullptr;
}

void SetAnimationBindingRegistrations(const AnimationBindingRegistration* table, size_t count)
{
    animation_module::s_Registrations = table;
    // A null table forces the count to 0, so the loops that index it never run.
    animation_module::s_RegistrationCount = table != nullptr ? count : 0;
}

const AnimationBindingRegistration* GetAnimationBindingRegistrations(size_t& count)
{
    count = animation_module::s_RegistrationCount;
    return animation_module::s_Registrations;
}

bool IsAnimationModuleLoaded()
{
    return animation_module::s_Loaded;
}

void RegisterAnimationModule()
{
    using namespace animation_module;
    // The descriptor's address identifies the module, which makes a repeated registration do
    // nothing.
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_Descriptor)
            return;
    RegisterModuleLifecycle(&s_Descriptor, &Registered, &InitializeAnimationModule, &CleanupAnimationModule);
}

void InitializeAnimationModule()
{
    using namespace animation_module;
    if (s_Loaded)
        return;
    s_Loaded = true;
    // Allocated with a label and built in place, so it must be ended by an explicit destructor
    // call and FreeWithLabel, not by delete.
    s_Interface = new (AllocateWithLabel(sizeof(RivoridAnimation), kMemAnimation, 16)) RivoridAnimation();
    SetIAnimation(s_Interface);
    // Controllers lay their clips' values out as one set.
    SetClipBindingSetBuilder(&BuildClipBindingSet);
    // Runs after the interface is published, so a create callback can already reach it.
    for (size_t i = 0; i < s_RegistrationCount; ++i)
        if (s_Registrations[i].create != nullptr)
            s_Registrations[i].create();
}

void CleanupAnimationModule()
{
    using namespace animation_module;
    if (!s_Loaded)
        return;
    s_Loaded = false;
    // Tests before it decrements, which suits an unsigned index: a count of 3 visits 2, 1, 0, and
    // a count of 0 visits nothing.
    for (size_t i = s_RegistrationCount; i-- > 0;)
        if (s_Registrations[i].destroy != nullptr)
            s_Registrations[i].destroy();
    SetClipBindingSetBuilder(nullptr);
    // An interface that someone else has installed since is left in place.
    if (GetIAnimation() == s_Interface)
        SetIAnimation(nullptr);
    s_Interface->~RivoridAnimation();
    FreeWithLabel(s_Interface, kMemAnimation);
    s_Interface = nullptr;
    // Comes after the destroy callbacks, which may still use the cache.
    DestroyGenericBindingCache();
}

// Maps bone name hashes to skeleton nodes, one index per hash in the same order. A count of 0
// succeeds before the animator is looked at, even if it is null.
bool RivoridAnimation::GetSkeletonIndices(Object* animator, const uint32_t* boneNameHashes, uint32_t count,
                                          int32_t* indices)
{
    // No bones: nothing to map.
    if (count == 0)
        return true;
    Animator* target = dynamic_cast<Animator*>(animator);
    // An animator that keeps its hierarchy has no skeleton indices.
    if (target == nullptr || target->m_HasTransformHierarchy)
        return false;
    const AvatarConstant* constant = target->GetBoundAvatarConstant();
    const Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t node = FindNodeByID(*skeleton, boneNameHashes[i]);
        if (node < 0)
        {
            Avatar* avatar = target->GetAvatar();
            ErrorStringWithInstanceID(
                FormatString("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar "
                             "is generated in optimized mode, or if the Avatar is valid for the attached "
                             "SkinnedMeshRenderer.",
                             avatar != nullptr ? avatar->GetName() : "NULL"),
                avatar != nullptr ? avatar->GetInstanceID() : 0);
            // Stops at the first unknown bone, leaving the array partly filled: if the second of
            // three hashes is missing, only indices[0] has been written. Callers must not use the
            // indices after false.
            return false;
        }
        indices[i] = node;
    }
    return true;
}

// Gives null for a null object or one that is not an Animator. The fence is not handed over, so
// the caller must not free it.
JobFence* RivoridAnimation::GetAnimatorFence(Object* animator)
{
    Animator* target = dynamic_cast<Animator*>(animator);
    return target != nullptr ? &target->GetEvaluationFence() : nullptr;
}
