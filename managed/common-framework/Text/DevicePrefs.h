#pragma once

// Player preferences stored as text and, on a device, with keys and values
// scrambled under a key made from the device identifier, so that copied
// preferences of another device read as misses. The scramble hides the
// entries from a casual look; it is no protection. The key is made anew at
// every start and never stored.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace TallowinCommonCore
{
    class DevicePrefs final : public mrt::Object
    {
        MRT_CLASS(DevicePrefs, mrt::Object)
    public:
        // Null when absent or empty.
        static mrt::Ref<mrt::String> GetString(const mrt::Ref<mrt::String>& key);
        // With value scrambling on, a null value raises NullReferenceException.
        static void SetString(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& value);
        // True exactly for the stored word "true".
        static bool GetBool(const mrt::Ref<mrt::String>& key, bool defaultValue);
        static void SetBool(const mrt::Ref<mrt::String>& key, bool value);
        // Numbers are stored and read in the invariant culture, so a value
        // reads back whatever the device's culture is.
        static int32_t GetInt(const mrt::Ref<mrt::String>& key, int32_t defaultValue);
        static void SetInt(const mrt::Ref<mrt::String>& key, int32_t value);
        static float GetFloat(const mrt::Ref<mrt::String>& key, float defaultValue);
        static void SetFloat(const mrt::Ref<mrt::String>& key, float value);

        static mrt::Ref<mrt::String> Scramble(const mrt::Ref<mrt::String>& text);
        static mrt::Ref<mrt::String> Unscramble(const mrt::Ref<mrt::String>& text);

        static mrt::Ref<mrt::String> get_DeviceId();
        static bool get_ScrambleKeys();
        static void set_ScrambleKeys(bool value);
        static bool get_ScrambleValues();
        static void set_ScrambleValues(bool value);
        static mrt::Ref<mrt::String> get_Key();
        static void set_Key(const mrt::Ref<mrt::String>& value);
        // The text of the build appended to the device identifier before hashing.
        static mrt::Ref<mrt::String> get_BuildKeyText();

    private:
        static mrt::Ref<mrt::String> Read(mrt::Ref<mrt::String> key);
        static void Write(mrt::Ref<mrt::String> key, mrt::Ref<mrt::String> value);
    };
}
