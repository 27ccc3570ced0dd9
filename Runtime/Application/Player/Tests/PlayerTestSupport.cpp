/*
 * Writes the data folders the player tests start from, and supplies their start, stop and output
 * capture. Before the first test the global environment starts the engine, produces one object per
 * manager slot, serialises them into several folder variants, stops the engine and sets the
 * arguments. A test then calls StartTestPlayer on one of those folders and StopTestPlayer
 * afterwards. The same start options serve both phases, so the test types, messages and managed
 * classes are registered each time. Console and log hooks feed whichever capture is current,
 * through one pointer guarded by a mutex.
 */
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/ManagedTempMemScope.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Application/Player/Tests/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/Application/Player/PlayerStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Utilities/Argv.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

RUNTIME_TYPE_RECORD(PlayerTestReceiver, &Vezoz::Component::s_TypeRecord, "PlayerTestReceiver", "", 930001,
                    kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(PlayerTestBehaviour, &Behaviour::s_TypeRecord, "PlayerTestBehaviour", "", 930002, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

PlayerTestBehaviour::PlayerTestBehaviour(MemLabelId label)
    : Behaviour(label), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
{
}
// Takes the nodes out of the update lists before they are destroyed as members, so no list keeps a
// link to a dead behaviour. Inside a destructor the virtual call resolves to this class's own
// version.
PlayerTestBehaviour::~PlayerTestBehaviour() { UnregisterFromManagers(); }
// The three passes append to one shared vector, so its entries stand in the order the passes ran.
void PlayerTestBehaviour::Update() { s_Scopes.push_back(ManagedTempMemScope::GetCurrent()); }
void PlayerTestBehaviour::FixedUpdate() { s_Scopes.push_back(ManagedTempMemScope::GetCurrent()); }
void PlayerTestBehaviour::LateUpdate() { s_Scopes.push_back(ManagedTempMemScope::GetCurrent()); }
void PlayerTestBehaviour::RegisterWithManagers()
{
    // Each pass has its own manager and its own node, since a node can be linked into one list at
    // a time.
    GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
    GetFixedBehaviourManager().AddBehaviour(m_FixedNode, 0);
    GetLateBehaviourManager().AddBehaviour(m_LateNode, 0);
}
void PlayerTestBehaviour::UnregisterFromManagers()
{
    m_UpdateNode.RemoveFromList();
    m_FixedNode.RemoveFromList();
    m_LateNode.RemoveFromList();
}

namespace
{
    void RegisterPlayerTestTypes()
    {
        RegisterTypeWithModule(PlayerTestReceiver::s_TypeRecord, "Core", ProduceHelper<PlayerTestReceiver>);
        RegisterTypeWithModule(PlayerTestBehaviour::s_TypeRecord, "Core", ProduceHelper<PlayerTestBehaviour>);
    }

    // Shared by both messages. The value is read only when the type tag says bool, as quit carries
    // no parameter: a focus loss gives "OnApplicationFocus false", a quit just
    // "OnApplicationQuit".
    void Receive(void*, int, MessageData& data, const char* name)
    {
        std::string text = name;
        if (data.type == &kMessageParameterBool)
            text += data.value.boolValue ? " true" : " false";
        PlayerTestReceiver::s_Messages.push_back(text);
    }
    void OnFocus(void* receiver, int id, MessageData& data) { Receive(receiver, id, data, "OnApplicationFocus"); }
    void OnQuit(void* receiver, int id, MessageData& data) { Receive(receiver, id, data, "OnApplicationQuit"); }

    void RegisterPlayerTestMessages()
    {
        GetMessageHandler().RegisterMessageCallback(PlayerTestReceiver::GetTypeStatic(), kMsgOnApplicationFocus, OnFocus,
                                                    &kMessageParameterBool);
        GetMessageHandler().RegisterMessageCallback(PlayerTestReceiver::GetTypeStatic(), kMsgOnApplicationQuit, OnQuit,
                                                    nullptr);
    }

    void RegisterCoreModule(mrt::Assembly& assembly)
    {
        assembly.Register<PlayerTestApplication>("VezozEngine", "Application");
        assembly.Register<PlayerTestSendMouseEvents>("VezozEngine", "SendMouseEvents");
    }

    EngineStartOptions MakeOptions()
    {
        EngineStartOptions options;
        options.registerNativeTypes.push_back(&RegisterPlayerTestTypes);
        options.registerMessageCallbacks.push_back(&RegisterPlayerTestMessages);
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.CoreModule.dll", &RegisterCoreModule});
        return options;
    }

    // Finds the type by name in the registry, so the engine must be running. The caller owns the
    // object and has to destroy it.
    Object* NewOfClass(const char* name)
    {
        const RuntimeTypeRecord* type = GetTypeRegistry().FindTypeByName(name, false);
        EXPECT_NE(type, nullptr) << name;
        Object* object = ProduceObjectOfType(type, type, 0, kMemBaseObject, kCreateObjectDefault);
        return object;
    }

    struct FileSpec
    {
        std::vector<int> slots;
        bool preloadData;
    };

    // Writes one complete data folder. The produced objects are collected in one list and
    // destroyed at the end, after the writers that were given them are gone.
    void WriteFolder(const std::string& folder, const FileSpec& spec)
    {
        std::filesystem::create_directories(folder);
        std::vector<Object*> made;
        {
            SerializedFileWriter managers;
            // Path ids ascend in a file.
            std::vector<int> slots = spec.slots;
            // The caller's slot list is in no particular order, so it is sorted here to keep the
            // ids rising.
            std::sort(slots.begin(), slots.end());
            for (int slot : slots)
            {
                Object* object = NewOfClass(GetManagerSlotClassName(slot));
                // A fresh record carries the oldest version, which the read refuses.
                if (object->Is<BuildSettings>())
                    static_cast<BuildSettings*>(object)->m_Version = "6.4.24f1";
                // As the game's own data: the first scene loads at once, with
                // no splash screen in front of it.
                if (object->Is<PlayerSettings>())
                    static_cast<PlayerSettings*>(object)->GetSplashScreenSettings().m_ShowVezozSplashScreen = false;
                made.push_back(object);
                // Slots count from 0 but file ids from 1, so slot 0 is stored under id 1 and slot
                // 4 under id 5.
                managers.AddObject(slot + 1, *object);
            }
            ASSERT_TRUE(managers.WriteToFile(core::string((folder + "/globalgamemanagers").c_str())));
        }
        {
            SerializedFileWriter assets;
            // For the variant without preload data the file is still written and readable, but
            // holds a TimeManager at id 2. Id 1 stays vacant, so the start fails on the missing
            // object and not on a missing file.
            Object* preload = NewOfClass(spec.preloadData ? "PreloadData" : "TimeManager");
            made.push_back(preload);
            assets.AddObject(spec.preloadData ? 1 : 2, *preload);
            ASSERT_TRUE(assets.WriteToFile(core::string((folder + "/globalgamemanagers.assets").c_str())));
        }
        // The built-in resources a player's data folder holds (a shell
        // refuses a folder without them); these tests ask nothing of them.
        std::filesystem::create_directories(folder + "/Resources");
        for (const char* name : {"/vezoz default resources", "/Resources/vezoz_builtin_extra"})
        {
            SerializedFileWriter builtins;
            // A TimeManager serves only as filler, giving each file one object.
            Object* holder = NewOfClass("TimeManager");
            made.push_back(holder);
            builtins.AddObject(1, *holder);
            ASSERT_TRUE(builtins.WriteToFile(core::string((folder + name).c_str())));
        }
        for (Object* object : made)
            DestroySingleObject(object);
    }

    PlayerTestFolders s_Folders;

    // gtest takes ownership of the registered environment, runs SetUp once before the first test
    // and TearDown once after the last.
    class PlayerTestEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            // mkdtemp overwrites the X characters in place, so this must be a writable array and
            // not a pointer to a literal.
            char pattern[] = "/tmp/vezoz-player-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Root = pattern;
            s_Folders.application = m_Root + "/App";
            s_Folders.complete = m_Root + "/Complete";
            s_Folders.withoutBuildSettings = m_Root + "/NoBuildSettings";
            s_Folders.withoutPreloadData = m_Root + "/NoPreloadData";
            s_Folders.empty = m_Root + "/Empty";
            std::filesystem::create_directories(s_Folders.application);
            std::filesystem::create_directories(s_Folders.empty);

            // The writer describes objects through the running engine.
            ASSERT_TRUE(StartEngine(PlayerTestOptions()));
            const std::vector<int> all = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
                                          kGraphicsSettingsSlot, kQualitySettingsSlot,
                                          kRuntimeInitializeOnLoadManagerSlot, kTimeManagerSlot,
                                          kDelayedCallManagerSlot, kMonoManagerSlot};
            // The same slots minus build settings, so that this is the one difference from the
            // complete folder.
            std::vector<int> noBuild;
            for (int slot : all)
                if (slot != kBuildSettingsSlot)
                    noBuild.push_back(slot);
            WriteFolder(s_Folders.complete, FileSpec{all, true});
            WriteFolder(s_Folders.withoutBuildSettings, FileSpec{noBuild, true});
            WriteFolder(s_Folders.withoutPreloadData, FileSpec{all, false});
            // The tests start the player themselves and expect to find nothing running, so the
            // engine used for writing has to be down first.
            StopEngine();

            static const char* const kArguments[] = {"player", "-nographics"};
            // InitGfxDevice returns null without this switch, so every start with graphics depends
            // on it.
            SetupArgv(2, kArguments);
        }
        void TearDown() override
        {
            StopTestPlayer();
            std::error_code ignored;
            // Setting VZ_KEEP to any value, even an empty one, leaves the folders on disk for
            // inspection. The error_code overload reports a failed removal without throwing.
            if (std::getenv("VZ_KEEP") == nullptr) std::filesystem::remove_all(m_Root, ignored);
        }

    private:
        std::string m_Root;
    };

    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PlayerTestEnvironment);

    // The capture now receiving output, not owned, and null when there is none. There is a single
    // pointer, so captures must not overlap: a second would take over the first one's output.
    PlayerOutputCapture* s_Capture = nullptr;
    // Worker threads (the GI workers, the job workers) write to the console
    // too, beside the main thread.
    std::mutex s_CaptureLock;

    bool CaptureConsole(int, const char* format, va_list args)
    {
        // vsnprintf cuts longer output to 4095 characters plus the terminator. Formatting happens
        // before the lock is taken, to hold it only for the append.
        char buffer[4096];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(s_CaptureLock);
        if (s_Capture != nullptr)
            s_Capture->console += buffer;
        return false;
    }

    void CaptureLog(const LogEntry& entry, LogType, bool)
    {
        std::lock_guard<std::mutex> lock(s_CaptureLock);
        if (s_Capture != nullptr)
            s_Capture->logs.push_back(entry.message);
    }
}

const EngineStartOptions& PlayerTestOptions()
{
    static const EngineStartOptions s_Options = MakeOptions();
    return s_Options;
}

const PlayerTestFolders& GetPlayerTestFolders()
{
    return s_Folders;
}

PlayerOutputCapture::PlayerOutputCapture()
{
    {
        // The pointer is set before the hooks go in, so the first output already has a target. The
        // inner scope then frees the mutex, which isn't recursive and which the hooks lock
        // themselves.
        std::lock_guard<std::mutex> lock(s_CaptureLock);
        s_Capture = this;
    }
    SetLogOutputHook(&CaptureConsole);
    RegisterLogCallback(&CaptureLog);
}

PlayerOutputCapture::~PlayerOutputCapture()
{
    // Hooks come off first, then the pointer is cleared under the lock. A worker already inside a
    // hook either finishes its append before the strings are destroyed or finds null and drops the
    // text.
    UnregisterLogCallback(&CaptureLog);
    SetLogOutputHook(nullptr);
    std::lock_guard<std::mutex> lock(s_CaptureLock);
    s_Capture = nullptr;
}

// Counts entries equal to the whole message, not those containing it: with "a", "ab", "a" logged,
// "a" gives 2. The lock keeps workers from growing the vector during the loop.
int PlayerOutputCapture::CountLogs(const std::string& message) const
{
    std::lock_guard<std::mutex> lock(s_CaptureLock);
    int n = 0;
    for (const std::string& entry : logs)
        if (entry == message)
            ++n;
    return n;
}

// Runs the start steps in their fixed order and stops at the first failure. What was already up
// stays up, so StopTestPlayer is needed after a false result too.
bool StartTestPlayer(const std::string& folder, bool graphics)
{
    SetPlayerEngineStartOptions(&PlayerTestOptions());
    PlayerInitializeRuntime();
    if (!PlayerInitEngineNoGraphics(core::string(folder.c_str()), core::string(GetPlayerTestFolders().application.c_str())))
        return false;
    if (!graphics)
        return true;
    if (InitGfxDevice() == nullptr)
        return false;
    return PlayerInitEngineGraphics();
}

void StopTestPlayer()
{
    // The published module goes first, while the engine is still up. This also runs when nothing
    // was published.
    WithdrawTestCoreModule();
    // A start that failed early may have left the engine down, so only this step is conditional.
    // The device and the runtime below it are taken down in every case.
    if (IsEngineStarted())
        PlayerCleanup(true);
    DestroyGfxDevice();
    PlayerFinalCleanup();
}

void PublishTestCoreModule()
{
    // Static because its address is handed to the scripting system and has to outlive this call.
    // Clearing it first keeps repeated calls at one entry.
    static ScriptingLoadedAssemblies s_Assemblies(kMemTempAlloc);
    s_Assemblies.Clear();
    // The name must match the one in MakeOptions, under which the assembly was registered at
    // engine start, so this is called only after that.
    s_Assemblies.Add("VezozEngine.CoreModule.dll", 2, mrt::Registry::Get().FindAssembly("VezozEngine.CoreModule.dll"));
    SetScriptingLoadedAssemblies(&s_Assemblies);
    // Has to follow the publication above, since the class table is filled from the published
    // assemblies.
    FillCoreScriptingClasses();
}

void WithdrawTestCoreModule()
{
    SetScriptingLoadedAssemblies(nullptr);
    ReleaseCoreScriptingClasses();
}
