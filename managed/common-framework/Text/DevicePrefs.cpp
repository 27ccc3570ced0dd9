#include "managed/common-framework/Text/DevicePrefs.h"

#include "managed/common-framework/Text/CryptoHelpers.h"
#include "managed/common-framework/Text/ShiftCipher.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/PlayerPrefs.h"

// A setting of the build (see Area.cmake); this is its default.
#ifndef VZ_DEVICE_PREFS_KEY_TEXT
#define VZ_DEVICE_PREFS_KEY_TEXT "TallowinCommonCore.DevicePrefs"
#endif

namespace TallowinCommonCore
{
    namespace
    {
        struct Settings
        {
            bool scrambleKeys = false;
            bool scrambleValues = false;
            mrt::Ref<mrt::String> key;
        };

        Settings& State()
        {
            static Settings* s_Settings = [] {
                Settings* s = new Settings();
                s->scrambleKeys = !VezozEngine::Application::get_isEditor();
                s->scrambleValues = s->scrambleKeys;
                s->key = CryptoHelpers::Md5Hex(DevicePrefs::get_DeviceId() + DevicePrefs::get_BuildKeyText());
                return s;
            }();
            return *s_Settings;
        }
    }

    mrt::Ref<mrt::String> DevicePrefs::get_DeviceId() { return VezozEngine::SystemInfo::get_deviceUniqueIdentifier(); }
    mrt::Ref<mrt::String> DevicePrefs::get_BuildKeyText() { return mrt::Str(VZ_DEVICE_PREFS_KEY_TEXT); }
    bool DevicePrefs::get_ScrambleKeys() { return State().scrambleKeys; }
    void DevicePrefs::set_ScrambleKeys(bool value) { State().scrambleKeys = value; }
    bool DevicePrefs::get_ScrambleValues() { return State().scrambleValues; }
    void DevicePrefs::set_ScrambleValues(bool value) { State().scrambleValues = value; }
    mrt::Ref<mrt::String> DevicePrefs::get_Key() { return State().key; }
    void DevicePrefs::set_Key(const mrt::Ref<mrt::String>& value) { State().key = value; }

    mrt::Ref<mrt::String> DevicePrefs::Scramble(const mrt::Ref<mrt::String>& text) { return ShiftCipher::Encode(text, State().key); }
    mrt::Ref<mrt::String> DevicePrefs::Unscramble(const mrt::Ref<mrt::String>& text) { return ShiftCipher::Decode(text, State().key); }

    mrt::Ref<mrt::String> DevicePrefs::Read(mrt::Ref<mrt::String> key)
    {
        if (State().scrambleKeys)
            key = Scramble(key);
        mrt::Ref<mrt::String> text = VezozEngine::PlayerPrefs::GetString(key);
        if (mrt::String::IsNullOrEmpty(text))
            return nullptr;
        return State().scrambleValues ? Unscramble(text) : text;
    }

    void DevicePrefs::Write(mrt::Ref<mrt::String> key, mrt::Ref<mrt::String> value)
    {
        if (State().scrambleKeys)
            key = Scramble(key);
        if (State().scrambleValues)
            value = Scramble(value);
        VezozEngine::PlayerPrefs::SetString(key, value);
    }

    mrt::Ref<mrt::String> DevicePrefs::GetString(const mrt::Ref<mrt::String>& key) { return Read(key); }
    void DevicePrefs::SetString(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& value) { Write(key, value); }

    bool DevicePrefs::GetBool(const mrt::Ref<mrt::String>& key, bool defaultValue)
    {
        mrt::Ref<mrt::String> text = Read(key);
        if (mrt::String::IsNullOrEmpty(text))
            return defaultValue;
        return text->View() == u"true";
    }
    void DevicePrefs::SetBool(const mrt::Ref<mrt::String>& key, bool value) { Write(key, mrt::Str(value ? "true" : "false")); }

    int32_t DevicePrefs::GetInt(const mrt::Ref<mrt::String>& key, int32_t defaultValue)
    {
        int32_t value = 0;
        mrt::Ref<mrt::String> text = Read(key);
        return text && mrt::TryParseInt32(text->View(), value) ? value : defaultValue;
    }
    void DevicePrefs::SetInt(const mrt::Ref<mrt::String>& key, int32_t value) { Write(key, mrt::ToString(value)); }

    float DevicePrefs::GetFloat(const mrt::Ref<mrt::String>& key, float defaultValue)
    {
        float value = 0;
        mrt::Ref<mrt::String> text = Read(key);
        return text && mrt::TryParseSingle(text->View(), value) ? value : defaultValue;
    }
    // Round-trip digits, so a stored float reads back as the same float.
    void DevicePrefs::SetFloat(const mrt::Ref<mrt::String>& key, float value) { Write(key, mrt::ToString(value, u"R")); }
}
