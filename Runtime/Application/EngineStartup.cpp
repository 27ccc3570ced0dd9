#include "Runtime/Application/EngineStartup.h"

#include <set>
#include <string>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GarbageCollector.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ManagedValueTypeSizes.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/serialize/TypeConversions.h"

void RegisterAllClasses()
{
    RegisterBaseClassesTypes();
    RegisterGameObjectTypes();
    RegisterTransformTypes();
    RegisterRectTransformType();
    RegisterBehaviourType();
    RegisterTextAssetType();
    RegisterPreloadDataType();
    RegisterMonoScriptType();
    RegisterMonoManagerTypes();
    RegisterMonoBehaviourType();
    RegisterDelayedCallManagerType();
    RegisterTimeManagerType();
    RegisterInputManagerType();
    RegisterPlayerSettingsType();
    RegisterBuildSettingsType();
    RegisterResourceManagerType();
    RegisterRuntimeInitializeOnLoadManagerType();
    RegisterAssetBundleType("AssetBundle");
}

void RegisterStaticModules()
{
    // Each module appends its native-type pairs and its initialise and
    // clean-up callbacks; the order is the module table's.
    RegisterAssetBundleModule();
    JsonSerializeModuleRegistration();
}

namespace
{
    const EngineStartOptions* s_Options = nullptr;
    bool s_Started = false;

    void Nothing() {}

    void RecordMainThread() { CurrentThread::SetAsMainThread(); }
    void CreateScriptingClassProxyRegistry() { GetScriptingClassProxyRegistry(); }

    // Hooks one area lends another: each is declared by its consumer and
    // installed here only.
    void InstallEngineHooks() { InstallBootConfigHeadlessQuery(); }
    void RemoveEngineHooks() { RemoveBootConfigHeadlessQuery(); }

    void StopJobSystem()
    {
        ShutdownJobSystem();
        DestroyJobSystem();
    }

    void RegisterClassesWithOptions()
    {
        RegisterAllClasses();
        for (void (*registerTypes)() : s_Options->registerNativeTypes)
            registerTypes();
    }

    void InitializeAllTypes() { GetTypeRegistry().InitializeAllTypes(); }

    void CreateExecutionOrderTable()
    {
        CreateTypeExecutionOrderTable();
        PresetAwakeQueues();
    }

    void InitializeMessageHandler() { GetMessageHandler().Initialize(Object::GetTypeStatic()); }
    void CleanupMessageHandler() { GetMessageHandler().Cleanup(); }

    void InitializeModules()
    {
        ModuleLifecycleCallbacks& modules = GetModuleLifecycleCallbacks();
        SetStaticModuleRegistration(&RegisterStaticModules);
        const bool first = !modules.modulesInitialized;
        InitializeEngineModulesOnce(modules);
        if (first)
            modules.initialize.Invoke();
    }
    void CleanupModules() { GetModuleLifecycleCallbacks().cleanup.Invoke(); }

    void CallStaticInitializers() { GetTypeRegistry().CallStaticInitializers(); }
    void CallStaticCleanups() { GetTypeRegistry().CallStaticCleanups(); }
    void CallStaticPostInitializers() { GetTypeRegistry().CallStaticPostInitializers(); }

    void BuildMessageMatrix()
    {
        for (void (*registerCallbacks)() : s_Options->registerMessageCallbacks)
            registerCallbacks();
        GetMessageHandler().BuildMessageMatrix();
    }

    // The reflection registry cannot forget a class, so each assembly's
    // classes are registered the first time the engine starts with it.
    std::set<std::string>& RegisteredAssemblies()
    {
        static std::set<std::string> s_Names;
        return s_Names;
    }
    std::set<void (*)()>& RegisteredClassFunctions()
    {
        static std::set<void (*)()> s_Functions;
        return s_Functions;
    }

    void RegisterManagedAssemblies()
    {
        mrt::Registry& registry = mrt::Registry::Get();
        for (const EngineManagedAssembly& assembly : s_Options->managedAssemblies)
        {
            mrt::Assembly& added = registry.AddAssembly(assembly.fileName);
            if (RegisteredAssemblies().insert(assembly.fileName).second && assembly.registerClasses != nullptr)
                assembly.registerClasses(added);
        }
        for (void (*registerClasses)() : s_Options->registerManagedClasses)
            if (RegisteredClassFunctions().insert(registerClasses).second)
                registerClasses();
    }

    // Bindings pass these values by address: a size that differs between the
    // two sides is reported once, at start, rather than as corrupted memory.
    void CheckValueTypeSizes()
    {
        CheckManagedValueTypeSizes();
    }

    struct StartupStep
    {
        const char* name;
        void (*up)();
        void (*down)();
    };

    // The engine's start, in order; StopEngine runs the mirrors bottom up.
    const StartupStep kStartupSteps[] = {
        // The process part.
        {"RecordMainThread", &RecordMainThread, &Nothing},
        {"RunInitCallbacks", &RunInitCallbacks, &RunCleanupCallbacks},
        {"CreateScriptingClassProxyRegistry", &CreateScriptingClassProxyRegistry, &DestroyScriptingClassProxyRegistry},
        // Every managed-class proxy, once per registry; resolved when scripting starts.
        {"RegisterScriptingClassProxies", &RegisterAllScriptingClassProxies, &Nothing},
        {"CreateGlobalFileSystem", &CreateGlobalFileSystem, &DestroyGlobalFileSystem},
        {"InstallEngineHooks", &InstallEngineHooks, &RemoveEngineHooks},
        {"RegisterAllowedTypeConversions", &RegisterAllowedTypeConversions, &Nothing},
        // The engine without graphics.
        {"CreateJobSystem", &CreateJobSystem, &StopJobSystem},
        {"StartBatchDeleteThread", &StartBatchDeleteThread, &StopBatchDeleteThread},
        {"RegisterAllClasses", &RegisterClassesWithOptions, &Nothing},
        {"InitializeAllTypes", &InitializeAllTypes, &Nothing},
        {"CreateTypeExecutionOrderTable", &CreateExecutionOrderTable, &DestroyTypeExecutionOrderTable},
        {"CreateManagedAttributeManager", &CreateManagedAttributeManager, &DestroyManagedAttributeManager},
        {"CreateAsyncReadManager", &CreateAsyncReadManager, &DestroyAsyncReadManager},
        {"InitializeMessageHandler", &InitializeMessageHandler, &CleanupMessageHandler},
        {"FindManagerTypes", &FindManagerTypes, &Nothing},
        // The temporary render textures' manager arrives with the graphics layer.
        {"InitializeEngineModulesOnce", &InitializeModules, &CleanupModules},
        {"CreateScreenManager", &CreateScreenManager, &ReleaseScreenManager},
        {"CallStaticInitializers", &CallStaticInitializers, &CallStaticCleanups},
        {"CallStaticPostInitializers", &CallStaticPostInitializers, &Nothing},
        {"BuildMessageMatrix", &BuildMessageMatrix, &Nothing},
        {"RegisterManagedAssemblies", &RegisterManagedAssemblies, &Nothing},
        {"CheckManagedValueTypeSizes", &CheckValueTypeSizes, &Nothing},
        {"RegisterAllInternalCalls", &RegisterAllInternalCalls, &Nothing},
        // The player loop's fill arrives with the player loop.
    };
}

bool StartEngine(const EngineStartOptions& options)
{
    if (s_Started)
        return false;
    s_Options = &options;
    for (const StartupStep& step : kStartupSteps)
        step.up();
    s_Options = nullptr;
    s_Started = true;
    return true;
}

void StopEngine()
{
    if (!s_Started)
        return;
    for (size_t i = sizeof(kStartupSteps) / sizeof(kStartupSteps[0]); i-- > 0;)
        kStartupSteps[i].down();
    s_Started = false;
}

bool IsEngineStarted()
{
    return s_Started;
}

std::vector<const char*> GetEngineStartupStepNames()
{
    std::vector<const char*> names;
    for (const StartupStep& step : kStartupSteps)
        names.push_back(step.name);
    return names;
}
