#include "Runtime/Utilities/UtilityBindings.h"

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
        if (state == nullptr)
            RaiseScriptingException(CreateManagedExceptionWithMessage("System", "InvalidOperationException",
                                                                      "The random generator is not initialised"));
        return *state;
    }
}

namespace UtilityBindings
{
    uint32_t RandomStep(RandomState& s)
    {
        uint32_t t = s.x ^ (s.x << 11);
        t ^= t >> 8;
        s.x = s.y;
        s.y = s.z;
        s.z = s.w;
        s.w = t ^ s.w ^ (s.w >> 19);
        return s.w;
    }

    float RandomFloat(RandomState& state)
    {
        return static_cast<float>(RandomStep(state) & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
    }

    float RandomRange(RandomState& state, float min, float max)
    {
        const float f = RandomFloat(state);
        return f * min + (1.0f - f) * max;
    }

    int32_t RandomRangeInt(RandomState& state, int32_t min, int32_t max)
    {
        const uint32_t umin = static_cast<uint32_t>(min);
        const uint32_t umax = static_cast<uint32_t>(max);
        if (min < max)
            return static_cast<int32_t>(umin + RandomStep(state) % (umax - umin));
        if (max < min)
            return static_cast<int32_t>(umin - RandomStep(state) % (umin - umax));
        return min;
    }

    float Random_get_value() { return RandomFloat(GlobalRandom()); }
    float Random_Range(float min, float max) { return RandomRange(GlobalRandom(), min, max); }
    int32_t Random_RandomRangeInt(int32_t min, int32_t max)
    {
        if (min == max)
            return min;
        return RandomRangeInt(GlobalRandom(), min, max);
    }

    int32_t PropertyNameFromString_Injected(mrt::String* name, void* propertyName)
    {
        int32_t id = 0;
        if (name != nullptr)
        {
            const std::u16string_view units = name->View();
            id = static_cast<int32_t>(Crc32OfUTF16(reinterpret_cast<const uint16_t*>(units.data()), units.size()));
        }
        std::memcpy(propertyName, &id, sizeof(id));
        return id;
    }
}

void RegisterUtilityBindings()
{
    RegisterIcall("VezozEngine.Random::get_value", &UtilityBindings::Random_get_value);
    RegisterIcall("VezozEngine.Random::Range", &UtilityBindings::Random_Range);
    RegisterIcall("VezozEngine.Random::RandomRangeInt", &UtilityBindings::Random_RandomRangeInt);
    RegisterIcall("VezozEngine.PropertyNameUtils::PropertyNameFromString_Injected", &UtilityBindings::PropertyNameFromString_Injected);
}
