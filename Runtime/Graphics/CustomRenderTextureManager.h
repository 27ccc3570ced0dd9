#pragma once

// Owns the per-frame work of the custom render textures: the initialisation
// and update queues, their dependency order, and the draws (clears, blits and
// procedural zone batches). Made with the rendering module; its update runs
// once per frame as "PostLateUpdate/UpdateCustomRenderTextures". Main thread
// only.

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

class CustomRenderTexture;
class Material;
class RenderTexture;
struct DeviceDepthState;

class CustomRenderTextureManager
{
public:
    CustomRenderTextureManager();
    ~CustomRenderTextureManager();

    // Ignored for periodic textures (update mode 1).
    void QueueUpdate(CustomRenderTexture& texture, int32_t count);
    // Ignored for initialisation mode 1 and for a texture already queued.
    void QueueInitialization(CustomRenderTexture& texture);
    // The per-frame step; without force, once per frame of the time manager.
    void UpdateAll(bool force);
    // After the device's resources were made again: the copy material and
    // depth state anew, and every texture initialised and updated once.
    void ReinitializeAll();

    // Live textures; a texture joins when made and leaves every list when
    // destroyed.
    void Register(CustomRenderTexture& texture);
    void Unregister(CustomRenderTexture& texture);
    // Textures whose update or initialisation mode is 1 are served only
    // through the realtime lists.
    void QueueRealtimeInitialization(CustomRenderTexture& texture);
    void QueueRealtimeUpdate(CustomRenderTexture& texture);
    void RequestRealtimeSort() { m_SortRealtime = true; }
    // A texture whose materials changed: its state is refreshed at the next update.
    void NotifyMaterialChanged(CustomRenderTexture& texture);

    // Orders so that a texture comes after every custom render texture it reads.
    static void SortByDependencies(std::vector<CustomRenderTexture*>& textures);

    const std::vector<CustomRenderTexture*>& GetTextures() const { return m_Textures; }
    size_t GetPendingUpdateCount() const { return m_UpdateRequests.size(); }
    size_t GetPendingInitializationCount() const { return m_InitializationRequests.size(); }

private:
    void CreateResources();
    void InitializeList(const std::vector<CustomRenderTexture*>& textures);
    void UpdateList(std::vector<CustomRenderTexture*>& textures, bool sort);
    void DrawInitialization(CustomRenderTexture& texture, int32_t face, int32_t slice);
    void DrawUpdate(CustomRenderTexture& texture, int32_t face, int32_t slice);
    void SetTextureInfo(Material& material, CustomRenderTexture& texture, int32_t faceOrSlice);

    std::vector<CustomRenderTexture*> m_Textures;
    std::vector<CustomRenderTexture*> m_InitializationRequests;
    std::vector<CustomRenderTexture*> m_UpdateRequests;
    std::vector<CustomRenderTexture*> m_RealtimeInitializations;
    std::vector<CustomRenderTexture*> m_RealtimeUpdates;
    std::vector<CustomRenderTexture*> m_PendingChanges[2];
    uint32_t m_CurrentPending = 0;
    InstanceID m_CopyMaterial = 0;
    const DeviceDepthState* m_DepthState = nullptr;
    bool m_Initialized = false;
    bool m_SortRealtime = false;
    int64_t m_LastFrame = -1;
};

// Null outside the rendering module's life.
CustomRenderTextureManager* GetCustomRenderTextureManager();
void InitializeCustomRenderTextureManager();
void CleanupCustomRenderTextureManager();
// The frame's update while the device is in a valid state; the player loop
// calls it only while the player frame is active.
void UpdateCustomRenderTextures();
// The device's resources were made again.
void ReinitializeCustomRenderTextures();
