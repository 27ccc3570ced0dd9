/*
 * Lets the animation module read and write two camera floats through one process-wide binding
 * object held in s_Binding. Registering builds the object, adds a getter and setter pair for each
 * property and hands its pointer to the module. Unregistering takes that pointer back before the
 * object is freed. The two functions at the end are separate lookups of one manager slot.
 */
#include "Runtime/Camera/CameraAnimationBindings.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Transform/AnimationBinding.h"

namespace
{
    FloatPropertyAnimationBinding* s_Binding = nullptr;

    // Unchecked downcast: the target must be a Camera, which is the type the binding is registered
    // under.
    Camera& CameraOf(Object& target) { return static_cast<Camera&>(target); }
    float GetFieldOfView(Object& t) { return CameraOf(t).GetFieldOfView(); }
    void SetFieldOfView(Object& t, float v) { CameraOf(t).SetFieldOfView(v); }
    float GetFocalLength(Object& t) { return CameraOf(t).GetFocalLength(); }
    void SetFocalLength(Object& t, float v) { CameraOf(t).SetFocalLength(v); }
}

void RegisterCameraAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    // Without the module nothing is allocated, so a later call can still register.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = new (AllocateWithLabel(sizeof(FloatPropertyAnimationBinding), kMemAnimation,
                                       alignof(FloatPropertyAnimationBinding))) FloatPropertyAnimationBinding();
    s_Binding->GetProperties().AddProperty("field of view", &kAnimationFloatValue, GetFieldOfView, SetFieldOfView);
    s_Binding->GetProperties().AddProperty("m_FocalLength", &kAnimationFloatValue, GetFocalLength, SetFocalLength);
    animation->RegisterAnimationBinding(Camera::GetTypeStatic(), kCameraBindingKind, s_Binding);
}

void UnregisterCameraAnimationBindings()
{
    if (s_Binding == nullptr)
        return;
    // Withdrawn while the object still exists, so the module isn't left holding a freed pointer.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(Camera::GetTypeStatic(), kCameraBindingKind, nullptr);
    // The object was built by placement new, so destruction and release are separate steps, and
    // the label must match the allocation's.
    s_Binding->~FloatPropertyAnimationBinding();
    FreeWithLabel(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

FloatPropertyAnimationBinding* GetCameraAnimationBinding() { return s_Binding; }

LevelGameManager* GetOcclusionCullingSettings()
{
    return static_cast<LevelGameManager*>(GetManagerFromSlot(kOcclusionCullingSettingsSlot));
}

LevelGameManager* GetOcclusionCullingSettingsOrNull()
{
    return static_cast<LevelGameManager*>(GetManagerFromSlotOrNull(kOcclusionCullingSettingsSlot));
}
