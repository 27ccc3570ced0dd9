// The engine's stages of the player's start and its way down.

#include "PlatformDependent/iPhonePlayer/IosPlayer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include "PlatformDependent/iPhonePlayer/ConsoleOutputToSystemLog.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/GlesContextGlue.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/Application/Player/PlayerStartup.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/Misc/BuildSettings.h"

namespace ios_player_detail
{
    bool s_FirstSceneLoaded = false;
    LoadSceneOperation* s_FirstSceneOperation = nullptr;
}

namespace
{
    using namespace ios_player_detail;

    AssetCatalogFileSystemHandler* s_AssetCatalog = nullptr;

    // The faults found in the player's own data: the game cannot run on a
    // damaged install, and a reader's log line alone lets it play on broken.
    struct DataFaults
    {
        std::mutex lock;
        std::string folder;
        std::vector<std::string> lines;
    };

    DataFaults& GetDataFaults()
    {
        static DataFaults s_Faults;
        return s_Faults;
    }

    void NoteDataFault(const std::string& path, const std::string& fault)
    {
        DataFaults& faults = GetDataFaults();
        std::lock_guard<std::mutex> hold(faults.lock);
        if (faults.folder.empty() || path.compare(0, faults.folder.size(), faults.folder) != 0)
            return;
        const std::string line = "vezoz-player: the player data file '" + path + "' " + fault;
        for (const std::string& known : faults.lines)
            if (known == line)
                return;
        faults.lines.push_back(line);
    }

    void OnSerializedFileFault(const char* path, const char* fault) { NoteDataFault(path, fault); }

    // Prints the failed stage and ends the process; false when the exit
    // function returned (tests), so the caller stops there.
    bool FailStage(const char* message)
    {
        // The managers' files: a stage fails without them.
        {
            DataFaults& faults = GetDataFaults();
            std::string folder;
            {
                std::lock_guard<std::mutex> hold(faults.lock);
                folder = faults.folder;
            }
            if (!folder.empty())
                for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets"})
                    if (!IsFileCreated(core::string((folder + name).c_str())))
                        NoteDataFault(folder + name, "is missing");
        }
        IosPlayerReportDamagedData();
        PrintConsole("   %s\n", message);
        ExitPlayerProcess(1);
        return false;
    }

    // Every display lets its engine buffers go while the device that made
    // them still lives; after it, nothing could free them.
    void ShutdownDisplays()
    {
        IosShellEnumerateDisplays();
        ResetDisplayTable();
    }

    // With the player settings' splash on, the first scene loads behind it.
    bool ShouldShowSplashScreen() { return EngineSplashScreen::IsEnabled(); }

    void DebugAlertWithoutCallback(const char* message) { IosShowDebugAlert(message, nullptr); }
}

double IosPlayerRecordStartupTime()
{
    return GetTimeSinceStartup();
}

void IosPlayerInitRuntime(int argc, const char* const* argv)
{
    PrintConsole("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'\n",
                 GetEngineBranchString(), GetEngineVersionString(), "Release", "mrt");
    const char* const* arguments = argc >= 2 ? argv + 1 : nullptr;
    const int count = argc >= 2 ? argc - 1 : 0;
    if (!GetBootConfigData().InitFromFile(arguments, count, "%s/%s/%s", IosShellGetBundlePath(), "Data", "boot.config"))
    {
        LogString("no boot config - using default values");
        GetBootConfigData().InitFromArguments(arguments, count);
    }
    ParseCommandLine(argc, argv);
    SetDebugAlertFunction(&DebugAlertWithoutCallback);
    PlayerInitializeRuntime();
}

bool IosPlayerInitEngine(const char* bundlePath)
{
    const core::string bundle(bundlePath != nullptr ? bundlePath : "");
    const core::string dataFolder = AppendPathName(bundle, core::string("Data"));
    const core::string managedFolder = AppendPathName(dataFolder, core::string("Managed"));
    // The runtime lives for the process; a player started again in the same
    // process (tests) finds it running.
    const char* runtimeArguments[] = {bundle.c_str()};
    if (!IsScriptingRuntimeStarted() &&
        !ScriptingRuntimeInit(managedFolder.c_str(), managedFolder.c_str(), 1, runtimeArguments))
        return FailStage("mrt intialization failed");

    s_AssetCatalog = new AssetCatalogFileSystemHandler("res:", AppendPathName(dataFolder, core::string("DataAssets")).c_str());
    GetFileSystem()->Mount(s_AssetCatalog);

    {
        DataFaults& faults = GetDataFaults();
        std::lock_guard<std::mutex> hold(faults.lock);
        faults.folder = std::string(dataFolder.c_str()) + "/";
        faults.lines.clear();
    }
    SetSerializedFileFaultObserver(&OnSerializedFileFault);
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        return FailStage("engine intialization failed");

    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        const PlayerSettings& settings = GetPlayerSettings();
        screen->ApplyAutorotationSettings(settings.allowedAutorotateToPortrait, settings.allowedAutorotateToPortraitUpsideDown,
                                          settings.allowedAutorotateToLandscapeRight, settings.allowedAutorotateToLandscapeLeft);
        if (settings.defaultScreenOrientation == 4)
            screen->RequestOrientation(kAutoRotation);
        else
            screen->RequestDefaultOrientation(settings.defaultScreenOrientation);
    }
    return true;
}

bool IosPlayerInitGraphics()
{
    InstallGlesShellContextOps();
    // The device is the one for the rendering API the shell chose.
    GetGfxDeviceModuleSlots().renderingApi = [] { return static_cast<int32_t>(IosPlayerGetRenderingApi()); };
    if (InitGfxDevice() == nullptr)
        return FailStage("gfx device intialization failed");
    IosShellNotifyGfxInited();
    if (!PlayerInitEngineGraphics())
        return FailStage("gfx intialization failed");
    if (!GetPlayerSettings().disableOldInputManagerSupport)
        IosShellStartMotionUpdates();
    IosPlayerInitInput();
    return true;
}

bool IosPlayerReportDamagedData()
{
    DataFaults& faults = GetDataFaults();
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> hold(faults.lock);
        lines.swap(faults.lines);
    }
    for (const std::string& line : lines)
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return !lines.empty();
}

void IosPlayerLoadFirstScene()
{
    IosPlayerUpdateDisplaysInScripts();
    // The first scene's files: without them it loads as an empty scene.
    BuildSettings* settings = GetBuildSettingsIfLoaded();
    if (settings && !settings->GetScenes().empty())
    {
        const core::string dataFolder = AppendPathName(core::string(IosShellGetBundlePath()), core::string("Data"));
        for (const char* name : {"level0", "sharedassets0.assets"})
        {
            const core::string path = AppendPathName(dataFolder, core::string(name));
            if (!IsFileCreated(path))
                NoteDataFault(path.c_str(), "is missing");
        }
    }
    if (IosPlayerReportDamagedData())
    {
        ExitPlayerProcess(1);
        return;
    }
    if (!ShouldShowSplashScreen())
    {
        PlayerLoadFirstSceneIfAllowed(false);
        s_FirstSceneLoaded = true;
        if (IosPlayerReportDamagedData())
        {
            ExitPlayerProcess(1);
            return;
        }
    }
    else
    {
        s_FirstSceneOperation = PlayerLoadFirstSceneIfAllowed(true);
        if (s_FirstSceneOperation != nullptr)
            s_FirstSceneOperation->SetAllowSceneActivation(false);
        else
            s_FirstSceneLoaded = true;
    }
    // The device's frame statistics timer starts with the real devices.
}

void IosPlayerQuit()
{
    if (s_AssetCatalog != nullptr)
    {
        GetFileSystem()->Unmount(s_AssetCatalog);
        delete s_AssetCatalog;
        s_AssetCatalog = nullptr;
    }
    // The input devices belong to the shell's side: they stop before the
    // engine's clean-up.
    IosPlayerShutdownInput();
    SetSerializedFileFaultObserver(nullptr);
    if (IsEngineStarted())
        PlayerCleanup(true);
    ShutdownDisplays();
    DestroyGfxDevice();
    PlayerFinalCleanup();
    IosPlayerResetFrameState();
}

void IosShowDebugAlert(const char* message, void (*callback)())
{
    PrintConsole("Debug: %s\n", message);
    if (IsBatchMode())
        return;
    for (int slice = 0; slice < 300 && !IsDebuggerAttached(); ++slice)
    {
        if (callback != nullptr)
            callback();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

FileSystemHandler* IosPlayerGetAssetCatalogHandler()
{
    return s_AssetCatalog;
}

bool IosPlayerIsFirstSceneLoaded()
{
    return s_FirstSceneLoaded;
}

bool IosPlayerHasFirstSceneOperation()
{
    return s_FirstSceneOperation != nullptr;
}
