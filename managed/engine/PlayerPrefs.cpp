/*
 * Forwards the script-side preference store and random generator to the engine through internal
 * calls and keeps no values here. The three setters share RequireStored, which turns a refused
 * write into an exception, while the getters hand their default to the engine and return what
 * comes back. The short getter overloads fill in a default and go through the long ones.
 */
#include "managed/engine/PlayerPrefs.h"

// The list has to be defined before the slots header is included, since the macro names the calls
// to declare; a second list repeats the pair of lines.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayerPrefs.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Random.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // The one message of every refused write.
        const char* const kRefusedWriteMessage = "Could not store preference value";

        // Takes the answer of a write that has already been tried. The text is the same for all
        // three value types, so the exception does not tell which key or type was refused.
        void RequireStored(bool stored)
        {
            if (!stored)
                mrt::Throw<PlayerPrefsException>(mrt::Str(kRefusedWriteMessage));
        }
    }

    void PlayerPrefs::SetInt(const mrt::Ref<mrt::String>& key, int32_t value)
    {
        RequireStored(icall::PlayerPrefs::TrySetInt(key.Get(), value));
    }

    void PlayerPrefs::SetFloat(const mrt::Ref<mrt::String>& key, float value)
    {
        RequireStored(icall::PlayerPrefs::TrySetFloat(key.Get(), value));
    }

    void PlayerPrefs::SetString(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& value)
    {
        RequireStored(icall::PlayerPrefs::TrySetSetString(key.Get(), value.Get()));
    }

    int32_t PlayerPrefs::GetInt(const mrt::Ref<mrt::String>& key, int32_t defaultValue)
    {
        return icall::PlayerPrefs::GetInt(key.Get(), defaultValue);
    }

    // A stored 0 and a missing key give the same result here; HasKey tells them apart.
    int32_t PlayerPrefs::GetInt(const mrt::Ref<mrt::String>& key) { return GetInt(key, 0); }

    float PlayerPrefs::GetFloat(const mrt::Ref<mrt::String>& key, float defaultValue)
    {
        return icall::PlayerPrefs::GetFloat(key.Get(), defaultValue);
    }

    float PlayerPrefs::GetFloat(const mrt::Ref<mrt::String>& key) { return GetFloat(key, 0.0f); }

    mrt::Ref<mrt::String> PlayerPrefs::GetString(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& defaultValue)
    {
        return icall::PlayerPrefs::GetString(key.Get(), defaultValue.Get());
    }

    mrt::Ref<mrt::String> PlayerPrefs::GetString(const mrt::Ref<mrt::String>& key) { return GetString(key, mrt::Str("")); }

    bool PlayerPrefs::HasKey(const mrt::Ref<mrt::String>& key) { return icall::PlayerPrefs::HasKey(key.Get()); }

    void PlayerPrefs::DeleteKey(const mrt::Ref<mrt::String>& key) { icall::PlayerPrefs::DeleteKey(key.Get()); }

    void PlayerPrefs::Save() { icall::PlayerPrefs::Save(); }

    float Random::Range(float min, float max) { return icall::Random::Range(min, max); }

    // The argument types choose the overload: Range(0, 1) with ints gives 0, as max is left out,
    // while floats can give anything from 0 to 1. One int and one float argument is ambiguous and
    // does not compile.
    int32_t Random::Range(int32_t min, int32_t max) { return icall::Random::RandomRangeInt(min, max); }

    float Random::get_value() { return icall::Random::get_value(); }

    void RegisterPlayerPrefsClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<PlayerPrefsException>("VezozEngine", "PlayerPrefsException");
        coreModule.Register<PlayerPrefs>("VezozEngine", "PlayerPrefs");
        coreModule.Register<Random>("VezozEngine", "Random");
    }
}
