/*
 * Backs the scripting calls that create game objects, components and scriptable objects, test
 * whether a scene can be loaded, and crash the player on request. Managed types arrive as
 * System.Type objects and are resolved to a class first; script classes then go through a
 * MonoScript found or made for them, engine classes through the type registry. Where waking a new
 * object can run script code, its id is checked against the registry before the object is used
 * again.
 */
#include "Runtime/Mono/ScriptingCoreOperations.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"

#include <csignal>
#include <cstdlib>

#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"

GameObject* CreateGameObjectFromScripting(const char* name)
{
    return CreateGameObject(name ? name : "New Game Object", true, 0, "Transform", nullptr);
}

ScriptingObjectPtr AddComponentWithType(GameObject& gameObject, mrt::Object* systemType)
{
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        WarningStringWithInstanceID("AddComponent asking for invalid type", gameObject.GetInstanceID());
        return nullptr;
    }
    ScriptingClassPtr monoBehaviour = ReadCoreScriptingClasses().monoBehaviour;
    // The base class has to be caught before the subclass test below, which is meant for classes
    // derived from it.
    if (klass == monoBehaviour)
    {
        ErrorStringWithInstanceID("AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it instead.",
                                  gameObject.GetInstanceID());
        return nullptr;
    }
    core::string error(kMemTempAlloc);
    Vezoz::Component* component = nullptr;
    if (monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))
    {
        // Makes sure the class has a script before the component is added. The script is not
        // passed on: a newly made one is listed with the manager, where a lookup by class finds
        // it.
        MonoScript* script = FindMonoScriptForClass(klass);
        if (script == nullptr)
            script = CreateMonoScriptForClass(klass);
        component = AddComponent(gameObject, MonoBehaviour::GetTypeStatic(), klass, &error);
    }
    else
    {
        // Engine types are looked up by class name alone, without the namespace. A registry that
        // does not exist yet ends in the same warning as an unknown name.
        const RuntimeTypeRecord* type = HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(ScriptingClassGetName(klass)) : nullptr;
        if (type == nullptr)
        {
            WarningStringWithInstanceID(
                FormatString("AddComponent asking for \"%s\" which is not a Vezoz engine type.", ScriptingClassGetName(klass)),
                gameObject.GetInstanceID());
            return nullptr;
        }
        component = AddComponent(gameObject, type, nullptr, &error);
    }
    if (component == nullptr)
    {
        // An empty error means no reason was given, so the failure shows only in the null result.
        if (!error.empty())
            VZ_LOG_MESSAGE(error, kLogModeLog, gameObject.GetInstanceID());
        return nullptr;
    }
    return ScriptingWrapperForObject(component);
}

void SetupScriptComponent(Vezoz::Component& component, ScriptingClassPtr scriptClass, Object* scriptAsset)
{
    if (!component.Is<MonoBehaviour>())
        return;
    // A usable script asset wins over the class. An asset of another type counts as none, and the
    // class decides; with neither, the component is left as it is.
    MonoScript* script = scriptAsset != nullptr && scriptAsset->Is<MonoScript>() ? static_cast<MonoScript*>(scriptAsset) : nullptr;
    if (script == nullptr && scriptClass != nullptr)
    {
        script = FindMonoScriptForClass(scriptClass);
        if (script == nullptr)
            script = CreateMonoScriptForClass(scriptClass);
    }
    if (script != nullptr)
        static_cast<MonoBehaviour&>(component).SetScript(script);
}

void CreateScriptableObject(const ScriptingObjectPtr& self)
{
    // A cached pointer means the managed object already has its engine object, so a second host
    // must not be made for it.
    if (!self || ScriptingObjectGetCachedPtr(self.Get()) != nullptr)
        return;
    ScriptingClassPtr klass = self->GetClass();
    const char* ns = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    const bool hasNamespace = ns != nullptr && ns[0] != '\0';
    // Namespace "Game" and class "Enemy" give "Game.Enemy must be instantiated ... instead of new
    // Enemy."; without a namespace the dot goes too.
    WarningString(FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                               hasNamespace ? ns : "", hasNamespace ? "." : "", name, name));
    // Despite the warning the object is made usable: self is handed over as the instance, where
    // CreateScriptableObjectWithType passes an empty reference.
    if (MonoBehaviour* host = CreateScriptObjectForClass(klass, self))
        host->ResetAndAwakeFromCode(true);
}

ScriptingObjectPtr CreateScriptableObjectWithType(mrt::Object* systemType)
{
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* host = CreateScriptObjectForClass(klass, ScriptingObjectPtr());
    if (host == nullptr)
        return nullptr;
    // Taken before the wake-up, because host may no longer be readable after it. The check below
    // compares the pointer before using it.
    const InstanceID id = host->GetInstanceID();
    host->ResetAndAwakeFromCode(true);
    // Awake may have destroyed it.
    return FindObjectInRegistry(id) == host ? host->GetInstance() : ScriptingObjectPtr();
}

const char* GetVezozVersion()
{
    return "6.4.24f1";
}

bool CanLoadSceneFromAssetBundle(const core::string& sceneName)
{
    IAssetBundle* bundles = GetIAssetBundle();
    PersistentManager* persistent = GetPersistentManagerIfExists();
    if (bundles == nullptr || persistent == nullptr)
        return false;
    core::string scenePath, sceneFile, sharedAssetsFile;
    if (!bundles->GetStreamedSceneFiles(sceneName, scenePath, sceneFile, sharedAssetsFile))
        return false;
    // Both the scene's own file and its shared assets file must be known to the persistent
    // manager; -1 from either means the scene cannot be loaded.
    return persistent->IndexForPath(sceneFile, false) != -1 && persistent->IndexForPath(sharedAssetsFile, false) != -1;
}

bool CanStreamedLevelBeLoaded(const core::string& sceneName)
{
    const BuildSettings* buildSettings = GetBuildSettingsIfLoaded();
    // The build's scene list is asked first; asset bundles are consulted only when it is not
    // loaded or lacks the scene.
    return (buildSettings != nullptr && buildSettings->FindScene(sceneName) != -1) ||
           CanLoadSceneFromAssetBundle(sceneName);
}

// The runtime's handler for a call of a pure virtual function.
extern "C" void __cxa_pure_virtual();

void ForceCrash(int32_t category, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    switch (category)
    {
        case 0:
            PrintConsole("%s", "Forcing a crash -- Intentionally Dereferencing NULL pointer\n");
            // Raising the signal does not depend on how the compiler treats a null dereference.
            // raise can return if a handler does, so the return below keeps control from falling
            // into the next case.
            std::raise(SIGSEGV);
            return;
        case 1:
            VZ_LOG_MESSAGE("Intentionally caused fatal error", 0x8011, 0);
            std::abort();
        case 2:
            std::abort();
        case 3:
            __cxa_pure_virtual();
            return;
        default:
            // An unknown category does not crash: 7 yields an argument exception reading "Invalid
            // crash type: 7", or nothing when the caller passed no place for it.
            if (exception != nullptr)
                *exception = CreateArgumentException("Invalid crash type: %d", category);
            return;
    }
}
