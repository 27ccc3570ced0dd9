/*
 * Serves the managed random and property-name calls. The random calls fetch the one global state
 * and pass it to the ScriptingRandom functions, which work on any state and advance it through
 * Step. Property names use no state: the id is computed from the text alone.
 */
#include "Runtime/Export/Utilities/UtilityBindings.h"

#include <bit>
#include <cstring>

#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
    RandomState& GlobalRandom()
    {
        RandomState* state = GetGlobalRandom();
        // The raise must not return, as the next statement dereferences the pointer.
        if (state == nullptr)
            RaiseScriptingException(CreateManagedExceptionWithMessage("System", "InvalidOperationException",
                                                                      "The random generator is not initialised"));
        return *state;
    }
}

namespace ScriptingRandom
{
    uint32_t Step(RandomState& s) { return RandomNext(s); }

    float Value(RandomState& state)
    {
        // The largest masked value, 8388607, times this factor (just above 2^-23) rounds to
        // exactly 1.0.
        return static_cast<float>(Step(state) & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
    }

    float Range(RandomState& state, float min, float max)
    {
        const float f = Value(state);
        return f * min + (1.0f - f) * max;
    }

    int32_t RangeInt(RandomState& state, int32_t min, int32_t max)
    {
        const uint32_t umin = static_cast<uint32_t>(min);
        const uint32_t umax = static_cast<uint32_t>(max);
        // For -2 to 3 the span is 5, so a step of 7 adds 7 % 5 = 2 and gives 0.
        if (min < max)
            return static_cast<int32_t>(umin + Step(state) % (umax - umin));
        // From 5 down to 2 the span is 3, so a step of 7 gives 5 - 1 = 4, and 2 itself is not
        // reached.
        if (max < min)
            return static_cast<int32_t>(umin - Step(state) % (umin - umax));
        return min;
    }

}

float RandomBindings::get_value() { return ScriptingRandom::Value(GlobalRandom()); }
float RandomBindings::Range(float min, float max) { return ScriptingRandom::Range(GlobalRandom(), min, max); }

int32_t RandomBindings::RandomRangeInt(int32_t min, int32_t max)
{
    // Equal bounds are answered before the generator is fetched, so this works even while it is
    // not initialised.
    if (min == max)
        return min;
    return ScriptingRandom::RangeInt(GlobalRandom(), min, max);
}

int32_t PropertyNameUtilsBindings::PropertyNameFromString_Injected(mrt::String* name, void* propertyName)
{
    int32_t id = 0;
    if (name != nullptr)
    {
        const std::u16string_view units = name->View();
        id = static_cast<int32_t>(Crc32OfUTF16(reinterpret_cast<const uint16_t*>(units.data()), units.size()));
    }
    // Copied bytewise, so the address needs room for four bytes but no particular alignment.
    std::memcpy(propertyName, &id, sizeof(id));
    return id;
}

