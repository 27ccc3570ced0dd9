#pragma once

// The engine-wide record of event lists. A subsystem registers into the list
// of an event and the subsystem that owns the event invokes it. Each list is
// a CallbackArray, so registering, unregistering and invoking are safe from
// any thread, also while another thread invokes the same list.

#include <cstddef>
#include <tuple>
#include <utility>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/CallbackArray.h"

// Positions of lists whose events are fixed here; the subsystems that fire
// the others name them.
enum GlobalCallbackPosition
{
    // Invoked by the time manager at the end of every time reset.
    kGlobalCallbackTimeReset = 1,
    kGlobalCallbackDidUnloadScene = 4,
    // A scene's objects are loaded and not yet awoken (scene handle, awake
    // queue, load mode).
    kGlobalCallbackDidLoadSceneBeforeAwake = 5,
    kGlobalCallbackUnloadUnusedAssets = 12,
    // The unused-asset collector's mark phase: other systems mark their roots.
    kGlobalCallbackMarkGarbageCollectorRoots = 13,
    // Around the destruction of every object at engine clean-up.
    kGlobalCallbackBeforeCleanupAllObjects = 8,
    kGlobalCallbackDidDestroySceneObjects = 9,
    kGlobalCallbackDidDestroyAllObjects = 10,
    // The player's start-up: the first global managers, then their assets.
    kGlobalCallbackDidLoadGlobalGameManagers = 14,
    kGlobalCallbackDidLoadManagerAssets = 15,
    // The start of the graphics device's creation, before the device exists.
    kGlobalCallbackInitializingGfxDevice = 16,
    kGlobalCallbackInitializedEngineNoGraphics = 17,
    kGlobalCallbackInitializedGraphicsDevice = 18,
    kGlobalCallbackInitializingEngineGraphics = 19,
    kGlobalCallbackInitializedEngineGraphics = 20,
    // The player's graphics start-up succeeded (its global managers loaded).
    kGlobalCallbackPlayerInitializedEngineGraphics = 21,
    kGlobalCallbackBeforeDomainUnload = 26,
    // Cached data about managed types is stale.
    kGlobalCallbackManagedTypeDataChanged = 27,
    // The managed assemblies have loaded (fired by the script manager).
    kGlobalCallbackDidLoadManagedAssemblies = 28,
    // The player is quitting; its pause state changed (argument: paused);
    // the system warned of low memory; a graphics device was created (0) or
    // destroyed (1).
    kGlobalCallbackPlayerQuit = 30,
    kGlobalCallbackPauseStateChanged = 31,
    kGlobalCallbackLowMemory = 32,
    kGlobalCallbackGraphicsDeviceEvent = 33,
    // The audio kit was reloaded or its output device changed.
    kGlobalCallbackAudioConfigurationChanged = 34,
    kGlobalCallbackExitPlayMode = 43,
    // One list per renderer type: first + the renderer's type number.
    kGlobalCallbackFirstRendererType = 48,
    kGlobalCallbackRendererTypeCount = 14,
    kGlobalCallbackLogMessage = 62,
    // Scene loading and the scene manager.
    kGlobalCallbackActiveSceneChanged = 63,
    kGlobalCallbackSceneUnloaded = 64,
    kGlobalCallbackDidLoadSceneAfterAwake = 66,
    kGlobalCallbackRootChangedScene = 67,
    kGlobalCallbackSceneCullingMaskChanged = 68,
    kGlobalCallbackScenesMerged = 69,
    kGlobalCallbackIntegrationStep = 70,
    kGlobalCallbackLevelLoaded = 71,
    kGlobalCallbackBeforeFirstSceneLoad = 72,
    kGlobalCallbackDidLoadScene = 73,
    kGlobalCallbackCount = 80,
};

// The signature of the list at a position.
template<size_t Position>
struct GlobalCallbackList
{
    typedef CallbackArray<> Type;
};
class GarbageCollectorThreadState;
template<>
struct GlobalCallbackList<kGlobalCallbackMarkGarbageCollectorRoots>
{
    typedef CallbackArray<GarbageCollectorThreadState&> Type;
};
class LoadedObjectAwakeQueue;
template<>
struct GlobalCallbackList<kGlobalCallbackDidLoadSceneBeforeAwake>
{
    typedef CallbackArray<int32_t, LoadedObjectAwakeQueue&, int32_t> Type;
};
template<>
struct GlobalCallbackList<kGlobalCallbackPauseStateChanged>
{
    typedef CallbackArray<bool> Type;
};
template<>
struct GlobalCallbackList<kGlobalCallbackGraphicsDeviceEvent>
{
    typedef CallbackArray<int32_t> Type;
};
template<>
struct GlobalCallbackList<kGlobalCallbackLogMessage>
{
    // Entry, its type, whether the logging thread is the main thread.
    typedef CallbackArray<const LogEntry&, LogType, bool> Type;
};

class SceneRecord;
class GameObject;
class LoadedObjectAwakeQueue;
// Previous and new active scene (either may be null).
template<>
struct GlobalCallbackList<kGlobalCallbackActiveSceneChanged>
{
    typedef CallbackArray<SceneRecord*, SceneRecord*> Type;
};
// The handle of the scene.
template<>
struct GlobalCallbackList<kGlobalCallbackSceneUnloaded>
{
    typedef CallbackArray<int> Type;
};
// Scene handle, the loaded objects, the load mode.
template<>
struct GlobalCallbackList<kGlobalCallbackDidLoadSceneAfterAwake>
{
    typedef CallbackArray<int, LoadedObjectAwakeQueue&, int> Type;
};
// The moved root and the scene it left.
template<>
struct GlobalCallbackList<kGlobalCallbackRootChangedScene>
{
    typedef CallbackArray<GameObject&, SceneRecord*> Type;
};
template<>
struct GlobalCallbackList<kGlobalCallbackSceneCullingMaskChanged>
{
    typedef CallbackArray<GameObject&> Type;
};
// Source and destination.
template<>
struct GlobalCallbackList<kGlobalCallbackScenesMerged>
{
    typedef CallbackArray<SceneRecord*, SceneRecord*> Type;
};
// Whether the step integrated (or still has) work.
template<>
struct GlobalCallbackList<kGlobalCallbackIntegrationStep>
{
    typedef CallbackArray<bool> Type;
};
// The argument of the scene-load notification.
template<>
struct GlobalCallbackList<kGlobalCallbackDidLoadScene>
{
    typedef CallbackArray<int> Type;
};

namespace globalcallbacks_detail
{
    template<size_t... Positions>
    std::tuple<typename GlobalCallbackList<Positions>::Type...> MakeTuple(std::index_sequence<Positions...>);
}

class GlobalCallbacks
{
public:
    constexpr GlobalCallbacks() = default;
    GlobalCallbacks(const GlobalCallbacks&) = delete;
    GlobalCallbacks& operator=(const GlobalCallbacks&) = delete;

    template<size_t Position>
    typename GlobalCallbackList<Position>::Type& Get()
    {
        static_assert(Position < kGlobalCallbackCount, "no such list");
        return std::get<Position>(m_Lists);
    }

    // The list at a position seen through its untyped base (counts,
    // clearing); null past the last position.
    CallbackArrayBase* GetBase(size_t position);

private:
    decltype(globalcallbacks_detail::MakeTuple(std::make_index_sequence<kGlobalCallbackCount>())) m_Lists;
};

GlobalCallbacks& GetGlobalCallbacks();
