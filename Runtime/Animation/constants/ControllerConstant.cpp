/*
 * Creates an empty controller constant in a caller's allocator and checks a filled one before its
 * stored indices are followed. The checks lean on their order: machines are tested first, because
 * the layer and count checks then dereference them without a null test of their own. Values come
 * last, each compared with the length of the default array that its kind selects.
 */
#include "Runtime/Animation/constants/ControllerConstant.h"

#include <new>

ControllerConstant* CreateEmptyControllerConstant(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ControllerConstant), alignof(ControllerConstant));
    // The member initialisers run on raw memory that still belongs to the allocator, so the result
    // must not be passed to delete.
    return memory != nullptr ? new (memory) ControllerConstant() : nullptr;
}

uint32_t DefaultValueCountOfKind(const ValueArray& values, uint32_t kind)
{
    switch (kind)
    {
        case kValueFloat: return values.m_FloatValues.size();
        case kValueInt: return values.m_IntValues.size();
        case kValueBool:
        // Triggers share the bool array, so indices of both kinds are held against one length.
        case kValueTrigger: return values.m_BoolValues.size();
        case kValuePosition: return values.m_PositionValues.size();
        case kValueQuaternion: return values.m_QuaternionValues.size();
        case kValueScale: return values.m_ScaleValues.size();
        default: return 0;
    }
}

namespace controller_constant
{
// Kinds without storage are passed over by whoever copies values.
bool IsStoredKind(uint32_t kind)
{
    switch (kind)
    {
        case kValueFloat:
        case kValueInt:
        case kValueBool:
        case kValueTrigger:
        case kValuePosition:
        case kValueQuaternion:
        case kValueScale: return true;
        default: return false;
    }
}
} // namespace controller_constant

bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount)
{
    const uint32_t machineCount = constant.m_StateMachineArray.size();
    for (const OffsetPtr<StateMachineConstant>& machine : constant.m_StateMachineArray)
        if (machine.IsNull() || !ValidateStateMachine(*machine, clipCount))
            return false;
    for (const OffsetPtr<LayerConstant>& layer : constant.m_LayerArray)
    {
        if (layer.IsNull() || layer->m_StateMachineIndex >= machineCount)
            return false;
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer->m_StateMachineIndex];
        // With a count of 2, indices 0 and 1 pass and 2 fails; a count of 0 rejects any layer
        // naming the machine.
        if (layer->m_StateMachineSynchronizedLayerIndex >= machine.m_SynchronizedLayerCount)
            return false;
    }
    // A machine's synchronized layers are the layers that run it: a larger
    // stored count would size every animator's per-layer arrays from a
    // damaged word.
    for (uint32_t m = 0; m < machineCount; ++m)
    {
        // Adds 1 for each layer that names machine m: with three such layers a stored count of 3
        // passes and 4 fails.
        uint32_t running = 0;
        for (const OffsetPtr<LayerConstant>& layer : constant.m_LayerArray)
            running += layer->m_StateMachineIndex == m;
        if (constant.m_StateMachineArray[m]->m_SynchronizedLayerCount > running)
            return false;
    }
    // Without a value layout there is nothing to check. Null defaults are accepted only while no
    // value has a stored kind.
    if (const ValueArrayConstant* values = constant.m_Values.Get())
    {
        const ValueArray* defaults = constant.m_DefaultValues.Get();
        for (const ValueConstant& value : values->m_ValueArray)
            if (controller_constant::IsStoredKind(value.m_Type) &&
                (defaults == nullptr || value.m_Index >= DefaultValueCountOfKind(*defaults, value.m_Type)))
                return false;
    }
    return true;
}
