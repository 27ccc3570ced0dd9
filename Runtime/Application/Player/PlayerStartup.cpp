/*
 * Brings the player up in stages, each run through the engine's shared stage runner with the same
 * start options. File-local flags remember what has already happened, so repeated calls to the
 * runtime, graphics and debugger steps fall through. The data step mounts the archive and loads
 * the first global managers; the graphics step then depends on those settings and loads the
 * remaining managers. Failures print a message and return false, leaving the stages that already
 * ran in place for the caller to deal with.
 */
#include "Runtime/Application/Player/PlayerStartup.h"
#include "Runtime/Graphics/QualitySettings.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
    // Borrowed, not owned. It is read anew at each stage, so changing it between stages affects
    // only the later ones.
    const EngineStartOptions* s_PlayerOptions = nullptr;
    bool s_RuntimeInitialized = false;
    bool s_EngineGraphicsInitialized = false;
    bool s_NativeDebuggerOffered = false;
    bool s_ManagedDebuggerOffered = false;
    DebugAlertFunction s_DebugAlert = nullptr;

    // Declared before main runs, with their defaults.
    const BootConfigBool s_WaitForNativeDebugger{&GetBootConfigData(), "wait-for-native-debugger", false};
    const BootConfigBool s_WaitForManagedDebugger{&GetBootConfigData(), "wait-for-managed-debugger", false};

    const EngineStartOptions& PlayerOptions()
    {
        // Static so that the returned reference stays valid after the call when no options were
        // set.
        static const EngineStartOptions s_None;
        return s_PlayerOptions != nullptr ? *s_PlayerOptions : s_None;
    }

    // The player settings' colour space is linear (1); before they are
    // loaded it is neither.
    bool IsLinearColorSpace() { return GetActiveColorSpace() == 1; }

    // Called again whenever the settings behind the colour space may have changed. Without a
    // device it does nothing, and any colour space other than 1 turns sRGB writing off.
    void TellDeviceSRGBWrite()
    {
        if (GfxDevice* device = GetGfxDevicePtr())
            device->SetSRGBWrite(IsLinearColorSpace());
    }

    // Headless there is no button to press: the wait ends when a debugger
    // attaches or after 30 s, in slices of 0.1 s.
    void HeadlessDebugAlert(const char* message)
    {
        PrintConsole("Debug: %s\n", message);
        if (IsBatchMode())
            return;
        // The debugger is checked before each sleep: one already attached costs no wait, and one
        // attaching midway is noticed within about 0.1 s.
        for (int slice = 0; slice < 300 && !GetPlatformServices().isDebuggerAttached(); ++slice)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void SetPlayerEngineStartOptions(const EngineStartOptions* options)
{
    s_PlayerOptions = options;
}

void PlayerInitializeRuntime()
{
    if (s_RuntimeInitialized)
        return;
    // Set before the stage runs, so a nested call made during the stage returns at once instead of
    // starting it again.
    s_RuntimeInitialized = true;
    // The memory manager gives the main thread its temporary allocator.
    RunPlayerStartupStage(kEngineStageRuntime, PlayerOptions());
}

bool IsPlayerRuntimeInitialized()
{
    return s_RuntimeInitialized;
}

// Passing null brings back the headless alert.
void SetDebugAlertFunction(DebugAlertFunction function)
{
    s_DebugAlert = function;
}

void ShowDebugAlert(const char* message)
{
    if (s_DebugAlert != nullptr)
        s_DebugAlert(message);
    else
        HeadlessDebugAlert(message);
}

void WaitForNativeDebugger()
{
    // With the option off the flag stays false, so a later call can still make the offer; once
    // shown, the alert is not repeated.
    if (s_NativeDebuggerOffered || !s_WaitForNativeDebugger.Get())
        return;
    ShowDebugAlert("You can attach a native debugger now if you want");
    s_NativeDebuggerOffered = true;
}

void WaitForManagedDebugger()
{
    if (s_ManagedDebuggerOffered)
        return;
    // The variable's presence is enough, whatever its value; the boot option is consulted only
    // when it is absent.
    if (std::getenv("VEZOZ_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr && !s_WaitForManagedDebugger.Get())
        return;
    ShowDebugAlert("You can attach a managed debugger now if you want");
    s_ManagedDebuggerOffered = true;
}

void LoadBuiltinResourceFiles(const core::string& applicationFolder)
{
    PersistentManager* manager = GetPersistentManagerIfExists();
    if (manager == nullptr)
        return;
    // Keys are given in lower case, while the targets keep the spelling of the files. The first
    // target lies under the application folder, the second stays a relative path.
    manager->SetPathRemap(core::string("library/vezoz default resources"),
                          AppendPathName(applicationFolder, core::string("Data/vezoz default resources")));
    manager->SetPathRemap(StringToLowerCopy(core::string("Resources/vezoz_builtin_extra")),
                          core::string("Resources/vezoz_builtin_extra"));
}

bool InitializeEngine()
{
    RunPlayerStartupStage(kEngineStageEngine, PlayerOptions());
    return true;
}

// The order matters: the current directory is set before the stages run, and the archive is
// mounted before the managers file is looked for, so that file may come from the archive or from
// the loose files.
bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationFolder)
{
    WaitForNativeDebugger();
    if (GlobalFileSystem* fs = GetFileSystem())
        fs->SetCurrentDirectory(dataFolder.c_str());
    RunPlayerStartupStage(kEngineStagePlayerData, PlayerOptions());
    LoadBuiltinResourceFiles(applicationFolder);
    if (!InitializeEngine())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    // Without the archive the player runs from the loose files; an archive
    // that is there but does not read is damaged data, never a quiet fall
    // back onto the loose files.
    const core::string archive = AppendPathName(dataFolder, core::string("data.vezoz3d"));
    // Empty text means nothing is wrong and start-up goes on; any other text stops it before a
    // mount is tried.
    const core::string archiveFault = DiagnosePlayerDataArchive(archive);
    if (!archiveFault.empty())
    {
        ReportPlayerDataFault(archive.c_str(), archiveFault.c_str());
        PrintConsole("Failed to install Player data archive: %s!\n", archive.c_str());
        return false;
    }
    if (GlobalFileSystem* fs = GetFileSystem())
    {
        FileEntryData entry(archive.c_str());
        // The mount is tried only when the archive exists. A missing one ends the condition early
        // and is no error; only a failed mount enters the block.
        if (entry.handler && entry.handler->Exists(entry) && !fs->MountPlayerDataArchive(dataFolder.c_str(), archive.c_str()))
        {
            ReportPlayerDataFault(archive.c_str(), "cannot be mounted");
            return false;
        }
    }

    FileEntryData managers(AppendPathName(dataFolder, core::string("globalgamemanagers")).c_str());
    if (!managers.Exists())
    {
        PrintConsole("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder.c_str());
        return false;
    }

    const core::string error = LoadInitialGlobalManagers("globalgamemanagers");
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    // Invoked only after a successful load, so subscribers can read the global managers.
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadGlobalGameManagers>().Invoke();
    return true;
}

const char* GetEngineVersionText()
{
    return GetVezozVersion();
}

bool IsEngineGraphicsInitialized()
{
    return s_EngineGraphicsInitialized;
}

void SetEngineGraphicsInitialized(bool initialized)
{
    s_EngineGraphicsInitialized = initialized;
}

bool InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;
    PrintConsole("Initialize engine version: %s\n", GetEngineVersionText());
    // The shader globals, the classes' graphics initialisers, the vertex
    // formats and the graphics settings' tiers arrive with the graphics layer
    // and the settings classes. The built-in table only computes instance
    // ids: assets asked for by name (the default GUI skin among them) load
    // from the built-in file when first resolved.
    RegisterBuiltinResources();
    // Set ahead of the quality settings and the callback, so code they run sees graphics as
    // initialised and a nested call returns true.
    s_EngineGraphicsInitialized = true;
    TellDeviceSRGBWrite();
    // The level loaded with the global managers once more, now that the
    // device exists for the textures to re-upload to.
    if (QualitySettings* quality = GetQualitySettingsOrNull())
        quality->ApplySettings();
    // Format capabilities and the renderer come from the device, so both steps are skipped without
    // one, and the function still succeeds.
    if (IsGfxDeviceCreated())
    {
        FillScriptingFormatCaps(GetGraphicsCaps());
        GraphicsSettingsStartup(GetGfxDevice().GetRenderer());
    }
    GetGlobalCallbacks().Get<kGlobalCallbackInitializedEngineGraphics>().Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const core::string unsupported = CheckGpuSupported();
    if (!unsupported.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    // Offered after the GPU check and before the remaining managers load, so an unsupported GPU
    // fails without waiting.
    WaitForManagedDebugger();
    const core::string error =
        LoadGlobalManagersAndPreloadData("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Repeated because the managers just loaded can change the colour space: a device told false
    // earlier is told true if it is now 1.
    TellDeviceSRGBWrite();
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagerAssets>().Invoke();
    GetGlobalCallbacks().Get<kGlobalCallbackPlayerInitializedEngineGraphics>().Invoke();
    return true;
}

namespace player_startup_detail
{
    // Lets the final clean-up reset the file-local flag, after which PlayerInitializeRuntime runs
    // its stage again.
    void ClearRuntimeInitialized() { s_RuntimeInitialized = false; }
}
