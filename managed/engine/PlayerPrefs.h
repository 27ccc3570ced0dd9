#pragma once

// The persistent key-value store of scripts (forwarded to the engine's
// preference store) and the engine's shared random generator.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    // A preference write the store refused.
    class PlayerPrefsException final : public mrt::Exception
    {
        MRT_EXCEPTION_BODY(PlayerPrefsException, mrt::Exception)
    public:
        explicit PlayerPrefsException(mrt::Ref<mrt::String> message) : mrt::Exception(std::move(message)) {}
    };

    class PlayerPrefs final : public mrt::Object
    {
        MRT_CLASS(PlayerPrefs, mrt::Object)
    public:
        // PlayerPrefsException when the store refuses the write.
        static void SetInt(const mrt::Ref<mrt::String>& key, int32_t value);
        static void SetFloat(const mrt::Ref<mrt::String>& key, float value);
        static void SetString(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& value);

        static int32_t GetInt(const mrt::Ref<mrt::String>& key, int32_t defaultValue);
        static int32_t GetInt(const mrt::Ref<mrt::String>& key);
        static float GetFloat(const mrt::Ref<mrt::String>& key, float defaultValue);
        static float GetFloat(const mrt::Ref<mrt::String>& key);
        static mrt::Ref<mrt::String> GetString(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& defaultValue);
        // The empty string (not null) for a missing key.
        static mrt::Ref<mrt::String> GetString(const mrt::Ref<mrt::String>& key);

        static bool HasKey(const mrt::Ref<mrt::String>& key);
        static void DeleteKey(const mrt::Ref<mrt::String>& key);
        static void Save();
    };

    class Random final : public mrt::Object
    {
        MRT_CLASS(Random, mrt::Object)
    public:
        // Both bounds reachable; reversed bounds allowed.
        static float Range(float min, float max);
        // max is never returned; for max < min the result lies in (max, min].
        static int32_t Range(int32_t min, int32_t max);
        // 0.0 to 1.0, both ends reachable.
        static float get_value();
    };

    void RegisterPlayerPrefsClasses(mrt::Assembly& coreModule);
}
