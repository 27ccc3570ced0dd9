// The engine's stages of the player's start and its way down.

#include "PlatformDependent/iPhonePlayer/IosPlayer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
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
#include "Runtime/File/PlayerData.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/File/ArchiveFileSystem.h"
#include "Runtime/File/FileEntryData.h"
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
        // Set with each noted line (under the lock): the report after every
        // frame takes no lock and flushes nothing while there is none.
        std::atomic<bool> anyLine{false};
    };

    DataFaults& GetDataFaults()
    {
        static DataFaults s_Faults;
        return s_Faults;
    }

    // The mounted archive is read before the loose files: a file it holds
    // is read from it, whatever lies beside it.
    bool ReadFromArchive(const std::string& path)
    {
        GlobalFileSystem* fs = GetFileSystem();
        ArchiveFileSystem* archive = fs ? fs->GetPlayerDataArchive() : nullptr;
        if (!archive)
            return false;
        FileEntryData entry(path.c_str());
        return archive->Exists(entry);
    }

    void NoteDataFault(const std::string& path, const std::string& fault)
    {
        DataFaults& faults = GetDataFaults();
        const bool archived = ReadFromArchive(path);
        std::lock_guard<std::mutex> hold(faults.lock);
        if (faults.folder.empty() || path.compare(0, faults.folder.size(), faults.folder) != 0)
            return;
        // Damage in what the archive holds is the archive's: the loose file
        // of that name was never read.
        const std::string line = archived ? "vezoz-player: the player data file '" + faults.folder + "data.vezoz3d' holds '" +
                                                path.substr(faults.folder.size()) + "', which " + fault
                                          : "vezoz-player: the player data file '" + path + "' " + fault;
        for (const std::string& known : faults.lines)
            if (known == line)
                return;
        faults.lines.push_back(line);
        faults.anyLine.store(true, std::memory_order_release);
    }

    void OnSerializedFileFault(const char* path, const char* fault) { NoteDataFault(path, fault); }

    void ReportDamagedDataAtExit() { IosPlayerReportDamagedData(); }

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

    // What is wrong with the boot configuration's text: empty when it reads
    // (or is not there at all). Its lines are "key=value", each ended by a
    // line break.
    std::string CheckBootConfigFile(const std::string& path)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return std::string();
        std::string text;
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (1u << 20))
            text.append(buffer, read);
        std::fclose(file);
        if (text.empty())
            return "is empty";
        for (size_t at = 0, line = 1; at < text.size(); ++at)
        {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            if (c == '\n')
                ++line;
            else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F)
                return "has a damaged line " + std::to_string(line) + " (bytes that are not text)";
        }
        int line = 1;
        size_t begin = 0;
        while (begin < text.size())
        {
            const size_t end = text.find('\n', begin);
            if (end == std::string::npos)
                return "is cut short (line " + std::to_string(line) + " has no line break)";
            std::string_view entry(text.data() + begin, end - begin);
            if (!entry.empty() && entry.back() == '\r')
                entry.remove_suffix(1);
            const size_t equals = entry.find('=');
            if (!entry.empty() && (equals == std::string_view::npos || equals == 0))
                return "has a damaged line " + std::to_string(line) + " (not a key=value pair)";
            begin = end + 1;
            ++line;
        }
        return std::string();
    }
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
    // A boot configuration that is there but damaged is damaged data: the
    // player does not start on guessed settings.
    {
        const std::string bootConfig = std::string(IosShellGetBundlePath()) + "/Data/boot.config";
        const std::string fault = CheckBootConfigFile(bootConfig);
        if (!fault.empty())
        {
            std::fprintf(stderr, "vezoz-player: the player data file '%s' %s\n", bootConfig.c_str(), fault.c_str());
            std::fflush(stderr);
            ExitPlayerProcess(1);
            return;
        }
    }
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
    // A reader that ends the process itself (the build settings of an
    // unreadable version) still has its file named.
    static const bool s_ReportAtExit = std::atexit(&ReportDamagedDataAtExit) == 0;
    (void)s_ReportAtExit;
    SetSerializedFileFaultObserver(&OnSerializedFileFault);
    SetPlayerDataFaultObserver(&OnSerializedFileFault);
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        return FailStage("engine intialization failed");
    // The built-in resources: the engine's shaders, fonts and default
    // textures load from them whenever first asked for.
    for (const char* name : {"vezoz default resources", "Resources/vezoz_builtin_extra"})
    {
        const core::string path = AppendPathName(dataFolder, core::string(name));
        if (!IsFileCreated(path))
            NoteDataFault(path.c_str(), "is missing");
    }
    if (IosPlayerReportDamagedData())
    {
        ExitPlayerProcess(1);
        return false;
    }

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
    if (!faults.anyLine.load(std::memory_order_acquire))
        return false;
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> hold(faults.lock);
        lines.swap(faults.lines);
        faults.anyLine.store(false, std::memory_order_relaxed);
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
    SetPlayerDataFaultObserver(nullptr);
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
