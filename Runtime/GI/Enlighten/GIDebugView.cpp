/*
 * Shows one GI texture of a chosen system while a camera renders and keeps it current. The camera
 * callback passes the shared view state to DrawGIDebugView, which may first step to the next scene
 * candidate, then refreshes the cached texture, then draws the bounds and the overlay. Cycling has
 * to come before the refresh, so that a newly chosen system gets its own texture in the same call.
 * The state carries the shown object's ID, the system hash, the texture and its request hash from
 * one call to the next.
 */
#include "Runtime/GI/Enlighten/GIDebugView.h"

#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/CreateEnlightenRuntimeTextureJob/CreateEnlightenRuntimeTextureJob.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugDrawing.h"
#include "Runtime/GI/Enlighten/GIHashes.h"
#include "Runtime/GI/Enlighten/GIModule.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/EngineVersion.h"

Hash128 ComputeGITextureRequestHash(const Hash128& systemId, int32_t type)
{
    Hash128 h = systemId;
    ChainHashValue(h, type);
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
        return h;
    // The counters make the hash change whenever new data arrives. Types outside both groups
    // depend on the system and type alone, so their texture is kept until one of those changes.
    if (type == 1 || type == 2)
        ChainHashValue(h, manager->GetAlbedoUpdateCount());
    if (type == 3 || type == 4 || type == 7)
        ChainHashValue(h, manager->GetAtlasTextureUpdateCount());
    return h;
}

Texture2D* CreateGIDebugTexture(const Hash128& systemId, int32_t type)
{
    RuntimeTextureRequest request;
    request.m_Type = type;
    request.m_RequestHash = ComputeGITextureRequestHash(systemId, type);
    request.m_SystemHash = systemId;
    return CreateAndFillRuntimeTexture(request);
}

void RefreshGIDebugTexture(GIDebugViewState& state)
{
    const Hash128 h = ComputeGITextureRequestHash(state.m_SystemId, state.m_TextureType);
    if (h == state.m_CachedRequestHash)
        return;
    // Emptied while the texture is being replaced, so the old hash never stands for a destroyed
    // texture.
    state.m_CachedRequestHash = Hash128();
    if (state.m_Texture != nullptr)
        DestroySingleObject(state.m_Texture);
    state.m_Texture = CreateGIDebugTexture(state.m_SystemId, state.m_TextureType);
    // Stored even if creation returned null, so missing data is not requested again until the hash
    // changes.
    state.m_CachedRequestHash = h;
}

void CollectGIDebugCandidates(dynamic_array<GIDebugCandidate>& out)
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    if (settings == nullptr)
        return;
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    for (const EnlightenRendererInformation& entry : mapping.m_Renderers)
    {
        // Terrains list only their first chunk system's first renderer; no
        // terrain class exists in this program, so every entry is a candidate.
        if (FindTerrainByInstanceId(entry.renderer.GetInstanceID()) != nullptr)
            continue;
        GIDebugCandidate candidate;
        candidate.object = entry.renderer.GetInstanceID() != 0 ? FindObjectInRegistry(entry.renderer.GetInstanceID()) : nullptr;
        // An index out of range leaves the default hash, but the candidate is still listed.
        if (entry.systemId >= 0 && size_t(entry.systemId) < mapping.m_Systems.size())
            candidate.systemId = mapping.m_Systems[size_t(entry.systemId)].inputSystemHash;
        out.push_back(candidate);
    }
}

void CycleGIDebugView(GIDebugViewState& state, int32_t step)
{
    dynamic_array<GIDebugCandidate> candidates(kMemTempAlloc);
    CollectGIDebugCandidates(candidates);
    const int32_t n = int32_t(candidates.size());
    if (n == 0)
        return;
    // The remainder keeps the step smaller than n, so one correction is enough for a stored index
    // in range. With n = 5, index 1 and step -7, this gives -2 + 1 = -1, which wraps to 4.
    int32_t index = step % n + state.m_CycleIndex;
    if (index >= n)
        index -= n;
    if (index < 0)
        index += n;
    // Matters when the list has shrunk since the last call: a stored 9 with n = 5 and step 1 gives
    // 10, then 5, and is clamped to 4.
    index = index < 0 ? 0 : (index >= n ? n - 1 : index);
    state.m_CycleIndex = index;
    const GIDebugCandidate& chosen = candidates[size_t(index)];
    // A candidate without an object leaves the shown one in place, but the index has already
    // advanced, so the next step moves past it.
    if (chosen.object != nullptr)
    {
        state.m_ShownObjectInstanceID = chosen.object->GetInstanceID();
        state.m_SystemId = chosen.systemId;
    }
}

void DrawGIDebugView(GIDebugViewState& state)
{
    // 1.
    if (!PlayerLoopUpdatesEnabled() || GetEnlightenRuntimeManager() == nullptr)
        return;
    // 2.
    if (state.m_CyclingEnabled && !state.m_CyclingHeld)
    {
        const double now = GetTimeSinceStartup();
        if (now > state.m_NextCycleTime)
        {
            // Counted from now and not from the missed due time, so a long pause leads to one step
            // instead of several.
            state.m_NextCycleTime = now + double(state.m_CycleInterval);
            CycleGIDebugView(state, 1);
        }
    }
    // 3.
    Object* shown = state.m_ShownObjectInstanceID != 0 ? FindObjectInRegistry(state.m_ShownObjectInstanceID) : nullptr;
    if (shown == nullptr)
        return;
    // 4.
    RefreshGIDebugTexture(state);
    // 5.
    Texture2D* texture = state.m_Texture;
    if (texture == nullptr)
        return;
    // The view's filter mode is applied only for this draw and the texture's own is put back
    // afterwards.
    const int32_t filter = texture->GetFilterMode();
    texture->SetFilterMode(state.m_FilterMode);
    MeshRenderer* renderer = FindMeshRendererByInstanceId(state.m_ShownObjectInstanceID);
    // Without a mesh renderer the texture is still drawn, but neither box nor UV layout.
    if (renderer != nullptr)
        DrawGIBoundsBox(renderer->GetWorldAABB());
    DrawGITextureOverlay(texture, renderer, state.m_TextureType, 1.0f);
    texture->SetFilterMode(filter);
}

void DrawGIDebugViewForCamera(Camera&)
{
    if (HasGIDebugViewState())
        DrawGIDebugView(*GetGIDebugViewState());
}
