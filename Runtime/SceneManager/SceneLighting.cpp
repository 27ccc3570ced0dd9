/*
 * Joins and splits lightmap data as scenes load, unload and become active. Register puts three
 * handlers on the global callbacks: a load appends the new scene's data to the active
 * LightmapSettings, an unload cuts it out again, and a change of active scene copies the settings
 * into the next scene's own. Renderers store plain indices into those lightmap arrays, so whenever
 * entries are added or removed, RemapRendererLightmapIndices shifts the indices to match. Arrays
 * and indices form one state: changing either alone makes renderers show the wrong lightmap.
 */
#include "Runtime/SceneManager/SceneLighting.h"

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"

namespace
{
    const char* LightmapsModeName(int32_t mode)
    {
        return mode == 0 ? "Non-Directional" : mode == 1 ? "Directional" : "Unknown";
    }

    // Answers null for a null scene, an ID of 0, an object that is gone or one of another type, so
    // callers need a single null test.
    LightmapSettings* SceneLightmapSettings(const SceneRecord* scene)
    {
        if (scene == nullptr)
            return nullptr;
        const InstanceID id = scene->GetLevelGameManagerID(kSceneLightmapSettings);
        Object* object = id != 0 ? FindObjectInRegistry(id) : nullptr;
        return object != nullptr && object->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(object) : nullptr;
    }

    void MergeAdditiveScene(int sceneHandle, LoadedObjectAwakeQueue& loaded, LightmapSettings& active)
    {
        dynamic_array<Renderer*> renderers(kMemTempAlloc);
        LightmapSettings* own = nullptr;
        // Renderers can wait in any level of the awake queue, so all levels are searched. The
        // first LightmapSettings met counts as the scene's own.
        for (int level = 0; level < kAwakeQueueCount; ++level)
            for (const AwakeQueueItem& item : loaded.GetQueue(level))
            {
                if (item.object == nullptr)
                    continue;
                if (item.object->Is<Renderer>())
                    renderers.push_back(static_cast<Renderer*>(item.object));
                else if (own == nullptr && item.object->Is<LightmapSettings>())
                    own = static_cast<LightmapSettings*>(item.object);
            }
        // The loaded settings can be the active ones themselves; merging would then append their
        // lightmaps to their own list.
        if (own == nullptr || own == &active)
            return;
        EnlightenSceneMapping& mapping = own->GetEnlightenSceneMapping();
        const bool hasGI = !mapping.m_Systems.empty() || !mapping.m_Probesets.empty();
        if (!own->GetLightmaps().empty() || hasGI)
        {
            // A differing mode does not stop the merge: the active mode stays in force and the
            // user is told.
            if (own->GetLightmapsMode() != active.GetLightmapsMode())
                WarningString(FormatString("The loaded level has a different lightmaps mode than the current one. Current: %s. "
                                           "Loaded: %s. Will use: %s.",
                                           LightmapsModeName(active.GetLightmapsMode()), LightmapsModeName(own->GetLightmapsMode()),
                                           LightmapsModeName(active.GetLightmapsMode())));
            // Both sizes are read before anything is appended, because the old size is where the
            // new entries begin. With 3 active lightmaps the baked delta is 3, so a loaded
            // renderer at index 1 has to end at 4.
            LightmapIndexShift baked, dynamic;
            baked.threshold = 0;
            baked.delta = (int32_t)active.GetLightmaps().size();
            dynamic.threshold = 0;
            dynamic.delta = (int32_t)active.GetEnlightenSceneMapping().m_SystemAtlases.size();
            SceneLighting::RemapRendererLightmapIndices(renderers, baked, dynamic);
            active.AppendLightmaps(sceneHandle, own->GetLightmaps());
            if (hasGI)
            {
                // OnSceneUnloaded finds a scene's systems by its range, so a mapping that brings
                // no ranges is first marked as belonging wholly to this scene.
                if (mapping.m_SceneRanges.empty())
                    mapping.SetSingleScene(sceneHandle);
                active.GetEnlightenSceneMapping().AppendScene(sceneHandle, mapping);
            }
        }
        // Probes are handled apart from the lightmaps, so a scene with probes alone still counts.
        // They replace the active ones; an empty set leaves those in place.
        Object* probes = own->GetLightProbes();
        if (probes != nullptr && probes->Is<LightProbes>() && static_cast<LightProbes*>(probes)->GetProbeCount() != 0)
            active.SetLightProbes(probes);
    }
} // namespace

namespace SceneLighting
{
    void RemapRendererLightmapIndices(const dynamic_array<Renderer*>& renderers, const LightmapIndexShift& baked,
                                      const LightmapIndexShift& dynamic)
    {
        if (baked.MovesNothing() && dynamic.MovesNothing())
            return;
        for (Renderer* renderer : renderers)
        {
            RendererData& data = renderer->GetRendererData();
            data.lightmapIndex = baked.Apply(data.lightmapIndex);
            data.dynamicLightmapIndex = dynamic.Apply(data.dynamicLightmapIndex);
        }
    }

    // Unpacks two numbers from one: the low 32 bits are the threshold, the high 32 bits the signed
    // delta. 0xFFFFFFFE00000002 gives threshold 2 and delta -2.
    LightmapIndexShift BakedShiftFromRemoval(int64_t removal)
    {
        LightmapIndexShift shift;
        const uint32_t low = (uint32_t)((uint64_t)removal & 0xFFFFFFFFu);
        // All ones in the low half means there is no threshold, and the default shift is returned.
        if (low == 0xFFFFFFFFu)
            return shift;
        shift.threshold = (int32_t)low;
        shift.delta = (int32_t)(uint32_t)((uint64_t)removal >> 32);
        return shift;
    }

    void OnSceneLoaded(int sceneHandle, LoadedObjectAwakeQueue& loaded, int mode)
    {
        if (LightmapSettings* active = GetLightmapSettingsOrNull())
        {
            // After a single or first load the active settings hold this scene's data alone, so
            // all of it is put under the scene's handle and no index moves.
            if (mode == kSceneLoadSingle || mode == kSceneLoadFirstScene)
                active->AssignAllToScene(sceneHandle);
            else if (mode == kSceneLoadAdditive)
                MergeAdditiveScene(sceneHandle, loaded, *active);
        }
        // Told in every mode, and also when there are no active settings; it comes after the merge
        // so that the mapping is already complete.
        if (IRealtimeGI* gi = GetIRealtimeGI())
            gi->UpdateForLoadedScene(sceneHandle);
    }

    void OnSceneUnloaded(int sceneHandle)
    {
        LightmapSettings* active = GetLightmapSettingsOrNull();
        if (active == nullptr)
            return;
        EnlightenSceneMapping& mapping = active->GetEnlightenSceneMapping();
        LightmapIndexShift dynamic;
        const int32_t range = mapping.FindSceneRange(sceneHandle);
        if (range >= 0)
        {
            // The range is removed first, so the GI runtime receives the mapping as it is without
            // the scene. A scene that has no range is not reported to it.
            dynamic = mapping.RemoveScene((size_t)range);
            if (IRealtimeGI* gi = GetIRealtimeGI())
                gi->UpdateForUnloadedScene(sceneHandle, core::string(), mapping);
        }
        const LightmapIndexShift baked = BakedShiftFromRemoval(active->RemoveSceneLightmaps(sceneHandle));
        // Leaving here spares the search through all renderers when no index has to change.
        if (baked.MovesNothing() && dynamic.MovesNothing())
            return;
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(Renderer::GetTypeStatic(), objects, false);
        dynamic_array<Renderer*> renderers(kMemTempAlloc);
        // Persistent renderers are left out, so their stored indices stay as they are.
        for (Object* object : objects)
            if (!object->IsPersistent())
                renderers.push_back(static_cast<Renderer*>(object));
        RemapRendererLightmapIndices(renderers, baked, dynamic);
    }

    void OnActiveSceneChanged(SceneRecord* previous, SceneRecord* next)
    {
        LightmapSettings* from = SceneLightmapSettings(previous);
        LightmapSettings* to = SceneLightmapSettings(next);
        // The merged lightmaps live in the previous scene's settings, and renderers of all scenes
        // index into them. Without the copy those indices would point into the next scene's own,
        // different list.
        if (from != nullptr && to != nullptr && from != to)
            to->CopyFrom(*from);
    }

    void Register()
    {
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        // The handler reads object pointers out of the awake queue, so it hangs on the callback
        // that runs after awakening.
        callbacks.Get<kGlobalCallbackDidLoadSceneAfterAwake>().Register(&OnSceneLoaded);
        callbacks.Get<kGlobalCallbackSceneUnloaded>().Register(&OnSceneUnloaded);
        callbacks.Get<kGlobalCallbackActiveSceneChanged>().Register(&OnActiveSceneChanged);
    }

    void Unregister()
    {
        // Must name the same functions as Register, or a handler stays behind on the callback
        // list.
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.Get<kGlobalCallbackDidLoadSceneAfterAwake>().Unregister(&OnSceneLoaded);
        callbacks.Get<kGlobalCallbackSceneUnloaded>().Unregister(&OnSceneUnloaded);
        callbacks.Get<kGlobalCallbackActiveSceneChanged>().Unregister(&OnActiveSceneChanged);
    }
} // namespace SceneLighting
