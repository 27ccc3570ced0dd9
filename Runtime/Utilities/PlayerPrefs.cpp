// Player preferences on the application's user defaults.

#include "Runtime/Utilities/PlayerPrefs.h"

#include "Platform/AppShell/UserDefaults.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // Every access to the defaults in this file comes through here, so a load error is logged
    // before the first value is read or written.
    appshell::UserDefaults& Store()
    {
        appshell::UserDefaults& store = appshell::StandardUserDefaults();
        // A damaged file is reported once, at the store's first use.
        const std::string error = store.TakeLoadError();
        if (!error.empty())
            ErrorString(error.c_str());
        return store;
    }

    // Reads, writes and removals all take their key from here, so "a@b" and "a_b" reach one entry.
    std::string KeyOf(const core::string& key)
    {
        const core::string mapped = PlayerPrefs::MapKey(key);
        return std::string(mapped.c_str(), mapped.size());
    }
}

core::string PlayerPrefs::MapKey(const core::string& key)
{
    core::string mapped(key);
    // One character replaces one, so the length stays and mapping a mapped key again changes
    // nothing.
    for (size_t i = 0; i < mapped.size(); ++i)
        if (mapped[i] == '@')
            mapped[i] = '_';
    return mapped;
}

bool PlayerPrefs::SetInt(const core::string& key, int32_t value)
{
    Store().Set(KeyOf(key), appshell::UserDefaultsValue::Integer(value));
    return true;
}

bool PlayerPrefs::SetFloat(const core::string& key, float value)
{
    Store().Set(KeyOf(key), appshell::UserDefaultsValue::Float(value));
    return true;
}

bool PlayerPrefs::SetString(const core::string& key, const core::string& value)
{
    Store().Set(KeyOf(key), appshell::UserDefaultsValue::String(std::string(value.c_str(), value.size())));
    return true;
}

int32_t PlayerPrefs::GetInt(const core::string& key, int32_t defaultValue)
{
    const std::optional<appshell::UserDefaultsValue> value = Store().Find(KeyOf(key));
    // A value of another kind is treated like a missing key; nothing is converted between kinds.
    if (!value || !value->IsIntegerKind())
        return defaultValue;
    return static_cast<int32_t>(value->integer);
}

float PlayerPrefs::GetFloat(const core::string& key, float defaultValue)
{
    const std::optional<appshell::UserDefaultsValue> value = Store().Find(KeyOf(key));
    if (!value || !value->IsFloatingKind())
        return defaultValue;
    return static_cast<float>(value->real);
}

core::string PlayerPrefs::GetString(const core::string& key, const core::string& defaultValue)
{
    const std::optional<appshell::UserDefaultsValue> value = Store().Find(KeyOf(key));
    if (!value || value->kind != appshell::UserDefaultsValue::Kind::kString)
        return defaultValue;
    return core::string(value->text.c_str(), value->text.size());
}

bool PlayerPrefs::HasKey(const core::string& key)
{
    // Looks at presence alone, so this can be true where GetInt still gives its default because
    // the kind differs.
    return Store().Contains(KeyOf(key));
}

void PlayerPrefs::DeleteKey(const core::string& key)
{
    Store().Remove(KeyOf(key));
}

PlayerPrefs::Notifications& PlayerPrefs::GetNotifications()
{
    // Created on the first call and shared by all callers, so a callback registered through one
    // reference is seen through every other.
    static Notifications s_Notifications;
    return s_Notifications;
}

void PlayerPrefs::Sync()
{
    appshell::UserDefaults& store = Store();
    // The failure goes to the log alone; callers get no result to test.
    if (!store.Synchronize())
        ErrorString(core::string("Failed to save the player preferences: ") + store.GetWriteError().c_str());
}
