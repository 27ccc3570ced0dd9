#pragma once

// The engine's preference store: small typed values under text keys, kept
// across runs in the application shell's user defaults (Platform/AppShell). A key names the same preference as the key with every "@"
// replaced by "_". Reads accept only values of their own kind and give the
// default for anything else.

#include <cstdint>

#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/CoreString.h"

class PlayerPrefs
{
public:
    // Writes report success; the store keeps them in memory until Sync.
    static bool SetInt(const core::string& key, int32_t value);
    static bool SetFloat(const core::string& key, float value);
    static bool SetString(const core::string& key, const core::string& value);

    static int32_t GetInt(const core::string& key, int32_t defaultValue = 0);
    static float GetFloat(const core::string& key, float defaultValue = 0.0f);
    static core::string GetString(const core::string& key, const core::string& defaultValue = core::string());

    // True for a value of any kind, also one other code stored.
    static bool HasKey(const core::string& key);
    static void DeleteKey(const core::string& key);

    // Writes the store to storage; a failed write is logged, the values stay
    // and the next Sync tries again.
    static void Sync();

    // Told around anything that replaces the store as a whole: false before,
    // true after, so a service keeps the keys it owns across it.
    typedef CallbackArray<bool> Notifications;
    static Notifications& GetNotifications();

    // The user-defaults key of a preference key.
    static core::string MapKey(const core::string& key);
};
