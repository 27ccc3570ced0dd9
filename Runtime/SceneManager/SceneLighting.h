#pragma once

// Keeps the active scene's lightmap settings right while scenes come and go:
// an additive load appends the loaded scene's lightmaps and realtime GI
// systems to the active settings and moves the loaded renderers' lightmap
// indices past the ones there; an unload takes them out again and moves the
// remaining renderers back; a new active scene takes the lighting over. The
// realtime GI runtime hears of every load and unload. Main thread, inside
// scene loading and unloading.

#include <cstdint>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Utilities/DynamicArray.h"

class LoadedObjectAwakeQueue;
class Renderer;
class SceneRecord;

namespace SceneLighting
{
    // After a scene's objects have been loaded and awoken (load mode of the
    // scene manager: 0 single, 1 additive, 2 the first scene).
    void OnSceneLoaded(int sceneHandle, LoadedObjectAwakeQueue& loaded, int mode);
    void OnSceneUnloaded(int sceneHandle);
    void OnActiveSceneChanged(SceneRecord* previous, SceneRecord* next);

    // Moves each renderer's baked and dynamic lightmap index; nothing when
    // neither shift moves anything.
    void RemapRendererLightmapIndices(const dynamic_array<Renderer*>& renderers, const LightmapIndexShift& baked,
                                      const LightmapIndexShift& dynamic);

    // The baked shift answered by LightmapSettings::RemoveSceneLightmaps.
    LightmapIndexShift BakedShiftFromRemoval(int64_t removal);

    // On the engine's scene callbacks; the scene manager registers them for
    // its lifetime.
    void Register();
    void Unregister();
} // namespace SceneLighting
