// The native side of the managed Application queries that read the player's
// facts, paths and versions, and of VezozEngine.iOS.Device and
// NotificationHelper. (The quit request and the system queries are with the
// input bindings, the streamed-level check with the scripting services.)

#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Application.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Device.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/NotificationHelper.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    mrt::Ref<mrt::String> ManagedText(const core::string& text) { return ScriptingStringNew(text.c_str()); }
}

// Scripts run only while the player runs, so they always see it playing.
bool ApplicationBindings::get_isPlaying() { return true; }

int32_t ApplicationBindings::get_platform() { return kRuntimePlatformIPhonePlayer; }

mrt::Ref<mrt::String> ApplicationBindings::get_dataPath() { return ManagedText(GetApplicationDataPath()); }

mrt::Ref<mrt::String> ApplicationBindings::get_persistentDataPath() { return ManagedText(GetPersistentDataPath()); }

mrt::Ref<mrt::String> ApplicationBindings::get_vezozVersion()
{
    const char* version = GetVezozVersion();
    return version != nullptr ? ScriptingStringNew(version) : mrt::Ref<mrt::String>();
}

mrt::Ref<mrt::String> ApplicationBindings::get_version()
{
    // The application-info record: read once, kept for the process.
    static const core::string s_Version = [] {
        core::string version;
        GetPlatformServices().applicationVersion(version);
        return version;
    }();
    return ManagedText(s_Version);
}

void ApplicationBindings::OpenURL(mrt::String* url)
{
    IcallStringArgument text(url);
    GetPlatformServices().openURL(text.ToString());
}

void ApplicationBindings::set_backgroundLoadingPriority(int32_t priority)
{
    GetPreloadManager().SetThreadPriority(priority);
}

int32_t ApplicationBindings::get_targetFrameRate() { return GetTargetFrameRate(); }

void ApplicationBindings::set_targetFrameRate(int32_t frameRate) { SetTargetFrameRate(frameRate); }

// Before the global managers are loaded the project has no identifier yet.
mrt::Ref<mrt::String> ApplicationBindings::get_cloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    return ManagedText(settings != nullptr ? settings->cloudProjectId : core::string());
}

// VezozEngine.iOS.Device ---------------------------------------------------------

mrt::Ref<mrt::String> DeviceBindings::get_systemVersion()
{
    const char* version = GetPlatformServices().systemVersion();
    return version != nullptr ? ScriptingStringNew(version) : mrt::Ref<mrt::String>();
}

int32_t DeviceBindings::get_generation() { return GetPlatformServices().deviceGeneration(); }

// VezozEngine.iOS.NotificationHelper ---------------------------------------------

void NotificationHelperBindings::DestroyLocal(void* notification) { GetPlatformServices().destroyLocalNotification(notification); }
void NotificationHelperBindings::DestroyRemote(void* notification) { GetPlatformServices().destroyRemoteNotification(notification); }
