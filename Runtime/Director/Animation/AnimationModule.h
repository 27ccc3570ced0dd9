#pragma once

// The animation module: `RivoridAnimation` is the `IAnimation` that modules
// which do not link the animation area reach it through, and the module's
// start registers the custom animation bindings of those modules.

#include <cstddef>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

struct JobFence;

class RivoridAnimation final : public IAnimation
{
public:
    bool GetSkeletonIndices(Object* animator, const uint32_t* boneNameHashes, uint32_t count, int32_t* indices) override;
    // Into the generic binding cache.
    void RegisterAnimationBinding(const RuntimeTypeRecord* type, int bindingKind, IAnimationBinding* binding) override;
    JobFence* GetAnimatorFence(Object* animator) override;
    IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object* clip, mrt::Object* target) override;
    void DestroyAnimationData(IAnimatedPropertyEvaluator*& holder) override;
};

// One module's custom bindings: made and registered once the module's
// interface is up, unregistered and freed before it goes. Each does nothing
// while there is no `IAnimation`.
struct AnimationBindingRegistration
{
    void (*create)();
    void (*destroy)();
};
// The registrations the module start runs in order (and its clean-up in
// reverse); the engine's module table installs them, since the modules
// that own the bindings sit above this area.
void SetAnimationBindingRegistrations(const AnimationBindingRegistration* table, size_t count);
const AnimationBindingRegistration* GetAnimationBindingRegistrations(size_t& count);
bool IsAnimationModuleLoaded();

// Appends the module to the engine's module list.
void RegisterAnimationModule();
// Publishes the interface, installs the controllers' clip binding set
// builder and runs the registrations; a second call does nothing until the
// clean-up.
void InitializeAnimationModule();
// Withdraws the registrations, frees the interface and the binding cache.
void CleanupAnimationModule();
