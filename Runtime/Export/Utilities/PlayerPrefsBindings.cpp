// The native side of the managed PlayerPrefs: texts copied (a null key is the
// empty key) and handed to the preference store.

#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/PlayerPrefs.h"

// The include below takes its list of calls from this macro, so the define has to stand before it.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayerPrefs.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

bool PlayerPrefsBindings::TrySetInt(mrt::String* key, int32_t value)
{
    // A named local keeps the wrapper alive until the store call has returned.
    IcallStringArgument k(key);
    // The store's answer goes back to managed code unchanged, so a write that did not succeed
    // shows up there as false.
    return PlayerPrefs::SetInt(k.ToString(), value);
}

bool PlayerPrefsBindings::TrySetFloat(mrt::String* key, float value)
{
    IcallStringArgument k(key);
    return PlayerPrefs::SetFloat(k.ToString(), value);
}

bool PlayerPrefsBindings::TrySetSetString(mrt::String* key, mrt::String* value)
{
    IcallStringArgument k(key);
    IcallStringArgument v(value);
    return PlayerPrefs::SetString(k.ToString(), v.ToString());
}

int32_t PlayerPrefsBindings::GetInt(mrt::String* key, int32_t defaultValue)
{
    IcallStringArgument k(key);
    // The default goes to the store together with the key; this layer does not test for the key
    // itself.
    return PlayerPrefs::GetInt(k.ToString(), defaultValue);
}

float PlayerPrefsBindings::GetFloat(mrt::String* key, float defaultValue)
{
    IcallStringArgument k(key);
    return PlayerPrefs::GetFloat(k.ToString(), defaultValue);
}

mrt::Ref<mrt::String> PlayerPrefsBindings::GetString(mrt::String* key, mrt::String* defaultValue)
{
    IcallStringArgument k(key);
    IcallStringArgument d(defaultValue);
    // The managed string is built while k and d still exist, because locals outlive the evaluation
    // of the return expression.
    return ScriptingBindingStringResult(PlayerPrefs::GetString(k.ToString(), d.ToString()));
}

bool PlayerPrefsBindings::HasKey(mrt::String* key)
{
    IcallStringArgument k(key);
    return PlayerPrefs::HasKey(k.ToString());
}

void PlayerPrefsBindings::DeleteKey(mrt::String* key)
{
    IcallStringArgument k(key);
    PlayerPrefs::DeleteKey(k.ToString());
}

void PlayerPrefsBindings::Save()
{
    PlayerPrefs::Sync();
}
