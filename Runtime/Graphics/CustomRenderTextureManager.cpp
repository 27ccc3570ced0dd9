/*
 * Draws custom render textures once per frame from two kinds of lists: one-off requests, emptied
 * after use, and realtime lists, which persist for textures in mode 1. UpdateAll refreshes changed
 * materials, ticks the registered textures, sorts them into the realtime lists, then runs
 * initialisations before updates. InitializeList and UpdateList bind a target per face or slice
 * and pass the draw on to DrawInitialization or DrawUpdate. The lists hold plain pointers, so a
 * texture has to be unregistered before it dies. The free functions at the end work on one global
 * manager and do nothing while it is null.
 */
#include "Runtime/Graphics/CustomRenderTextureManager.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/ProceduralDraws.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    CustomRenderTextureManager* s_Manager = nullptr;

    struct PropertyIds
    {
        int32_t centers = GetPropertyNameId("CustomRenderTextureCenters");
        int32_t sizesAndRotations = GetPropertyNameId("CustomRenderTextureSizesAndRotations");
        int32_t primitiveIDs = GetPropertyNameId("CustomRenderTexturePrimitiveIDs");
        int32_t parameters = GetPropertyNameId("CustomRenderTextureParameters");
        int32_t info = GetPropertyNameId("_CustomRenderTextureInfo");
        int32_t self2D = GetPropertyNameId("_SelfTexture2D");
        int32_t self3D = GetPropertyNameId("_SelfTexture3D");
        int32_t selfCube = GetPropertyNameId("_SelfTextureCube");
        int32_t color = GetPropertyNameId("_Color");
        int32_t mainTex = GetPropertyNameId("_MainTex");
    };
    // The function-local static puts the name lookups off until the first call instead of running
    // them at program start.
    const PropertyIds& Ids()
    {
        static const PropertyIds ids;
        return ids;
    }

    const int32_t kDimension2D = 2, kDimension3D = 3, kDimensionCube = 4;

    void RemoveAll(std::vector<CustomRenderTexture*>& list, const CustomRenderTexture* texture)
    {
        list.erase(std::remove(list.begin(), list.end(), texture), list.end());
    }

    bool Contains(const std::vector<CustomRenderTexture*>& list, const CustomRenderTexture* texture)
    {
        return std::find(list.begin(), list.end(), texture) != list.end();
    }

    // Everything that is neither 2D nor a cube counts as layered here, so it is drawn slice by
    // slice up to its volumeDepth.
    bool IsVolume(const CustomRenderTexture& texture)
    {
        const int32_t d = texture.GetDimension();
        return d != kDimension2D && d != kDimensionCube;
    }

    bool DependsOn(const std::set<InstanceID>& set, InstanceID id) { return set.count(id) != 0; }

    // Draws the whole image (scale 1, offset 0) into one face or slice. Without a global shader
    // state nothing is drawn.
    void BlitInto(CustomRenderTexture& texture, Material& material, int32_t face, int32_t slice)
    {
        if (GlobalShaderState* state = GlobalShaderState::Get())
            BlitWithMaterial(*state, nullptr, &texture, slice, material, 0, 0, face, Vector2f(1, 1), Vector2f(0, 0));
    }
}

CustomRenderTextureManager::CustomRenderTextureManager() = default;
CustomRenderTextureManager::~CustomRenderTextureManager()
{
    if (Material* copy = PPtr<Material>(m_CopyMaterial).Resolve())
        DestroySingleObject(copy);
}

void CustomRenderTextureManager::Register(CustomRenderTexture& texture)
{
    if (!Contains(m_Textures, &texture))
        m_Textures.push_back(&texture);
}

void CustomRenderTextureManager::Unregister(CustomRenderTexture& texture)
{
    // Each list stores raw pointers, so a list left out here would keep a dangling one. A new list
    // member has to be added to this method as well.
    RemoveAll(m_Textures, &texture);
    RemoveAll(m_InitializationRequests, &texture);
    RemoveAll(m_UpdateRequests, &texture);
    RemoveAll(m_RealtimeInitializations, &texture);
    RemoveAll(m_RealtimeUpdates, &texture);
    RemoveAll(m_PendingChanges[0], &texture);
    RemoveAll(m_PendingChanges[1], &texture);
}

void CustomRenderTextureManager::QueueUpdate(CustomRenderTexture& texture, int32_t count)
{
    if (texture.GetUpdateMode() == 1)
        return;
    // Duplicates are intended: a count of 3 adds three entries and the texture is drawn three
    // times in the next UpdateAll, each pass starting from the result of the one before. A count
    // of zero or less adds nothing.
    for (int32_t i = 0; i < count; ++i)
        m_UpdateRequests.push_back(&texture);
}

void CustomRenderTextureManager::QueueInitialization(CustomRenderTexture& texture)
{
    if (texture.GetInitializationMode() == 1 || Contains(m_InitializationRequests, &texture))
        return;
    m_InitializationRequests.push_back(&texture);
}

void CustomRenderTextureManager::QueueRealtimeInitialization(CustomRenderTexture& texture)
{
    if (!Contains(m_RealtimeInitializations, &texture))
        m_RealtimeInitializations.push_back(&texture);
}

void CustomRenderTextureManager::QueueRealtimeUpdate(CustomRenderTexture& texture)
{
    if (Contains(m_RealtimeUpdates, &texture))
        return;
    m_RealtimeUpdates.push_back(&texture);
    // The list is kept from frame to frame in its sorted order, so only a new member makes another
    // sort necessary. Removing one leaves the order of the rest intact.
    m_SortRealtime = true;
}

void CustomRenderTextureManager::NotifyMaterialChanged(CustomRenderTexture& texture)
{
    // Goes to whichever of the two lists is current. UpdateAll switches between them, so a call
    // made during a refresh lands in the list that is not being walked.
    std::vector<CustomRenderTexture*>& pending = m_PendingChanges[m_CurrentPending];
    if (!Contains(pending, &texture))
        pending.push_back(&texture);
}

void CustomRenderTextureManager::CreateResources()
{
    if (Material* old = PPtr<Material>(m_CopyMaterial).Resolve())
        DestroySingleObject(old);
    // Cleared before the lookup so that a missing shader leaves 0 behind. DrawInitialization then
    // finds no copy material and clears to the colour instead.
    m_CopyMaterial = 0;
    ScriptMapper* mapper = GetScriptMapperIfLoaded();
    if (Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr)
        if (Material* copy = Material::CreateMaterial(shader, kHiddenBuiltinHideFlags))
            m_CopyMaterial = copy->GetInstanceID();
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 8;
    m_DepthState = GetGfxDevice().CreateDepthState(&depth);
    // Set even when no copy material could be made, so UpdateAll does not search for the shader
    // again each frame; only ReinitializeAll repeats the attempt.
    m_Initialized = true;
}

void CustomRenderTextureManager::ReinitializeAll()
{
    CreateResources();
    // Full batch length, so that no zone values from earlier draws stay in the material's arrays.
    const std::vector<Vector4f> zeros(CustomRenderTexture::kMaxZonesPerBatch, Vector4f(0, 0, 0, 0));
    const std::vector<float> zeroIDs(CustomRenderTexture::kMaxZonesPerBatch, 0.0f);
    for (CustomRenderTexture* texture : m_Textures)
    {
        if (Material* material = texture->GetMaterial())
        {
            material->SetVectorArray(Ids().centers, zeros.data(), int32_t(zeros.size()));
            material->SetVectorArray(Ids().sizesAndRotations, zeros.data(), int32_t(zeros.size()));
            material->SetFloatArray(Ids().primitiveIDs, zeroIDs.data(), int32_t(zeroIDs.size()));
        }
        // These calls only queue; the drawing happens in the next UpdateAll. Both ignore textures
        // in mode 1, which UpdateAll puts on the realtime lists itself.
        QueueInitialization(*texture);
        QueueUpdate(*texture, 1);
    }
}

void CustomRenderTextureManager::SortByDependencies(std::vector<CustomRenderTexture*>& textures)
{
    // The comparison is no strict order on every input (it only says that a
    // reader goes after what it reads), so the list is ordered by insertion:
    // each texture goes before the first one that reads it.
    std::vector<std::pair<CustomRenderTexture*, std::set<InstanceID>>> sets;
    for (CustomRenderTexture* texture : textures)
        sets.emplace_back(texture, texture->CollectDependencies());
    // Textures with fewer dependencies come first, which already places most sources ahead of
    // their readers. Being stable, the sort keeps request order among equal counts.
    std::stable_sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    std::vector<std::pair<CustomRenderTexture*, std::set<InstanceID>>> ordered;
    for (auto& entry : sets)
    {
        // Appends unless a reader is already placed. With A and B reading each other and queued as
        // A, B, A is placed first, then B goes in front of it because A reads B, giving B, A. A
        // cycle thus still ends in a definite order.
        size_t at = ordered.size();
        for (size_t i = 0; i < ordered.size(); ++i)
            if (DependsOn(ordered[i].second, entry.first->GetInstanceID()))
            {
                at = i;
                break;
            }
        ordered.insert(ordered.begin() + std::ptrdiff_t(at), std::move(entry));
    }
    // The ordered list has exactly as many entries as the input, repeated requests included, so it
    // can be written back by index.
    for (size_t i = 0; i < ordered.size(); ++i)
        textures[i] = ordered[i].first;
}

void CustomRenderTextureManager::UpdateAll(bool force)
{
    // Without a time manager there are no frames: only a forced update runs.
    TimeManager* time = GetTimeManagerPtr();
    const int64_t frame = time != nullptr ? time->GetFrameCount() : m_LastFrame;
    if (frame == m_LastFrame && !force)
        return;
    // Stored before the work starts, so a second unforced call in the same frame returns early.
    // The initial value of -1 lets frame 0 run.
    m_LastFrame = frame;
    if (!m_Initialized)
        CreateResources();

    while (!m_PendingChanges[m_CurrentPending].empty())
    {
        std::vector<CustomRenderTexture*> changed;
        // The list is moved out and the other one made current before any refresh runs, because
        // RefreshMaterialState could report another change and grow a list during the walk. The
        // loop goes on until a round leaves the current list empty.
        changed.swap(m_PendingChanges[m_CurrentPending]);
        m_CurrentPending ^= 1;
        for (CustomRenderTexture* texture : changed)
            texture->RefreshMaterialState();
    }

    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Walks a copy, so registering or unregistering a texture during Tick cannot invalidate the
    // iteration.
    const std::vector<CustomRenderTexture*> all = m_Textures;
    for (CustomRenderTexture* texture : all)
    {
        texture->Tick(delta);
        // Mode 1 textures are served by the realtime lists only.
        if (texture->GetInitializationMode() == 1)
            QueueRealtimeInitialization(*texture);
        else
            RemoveAll(m_RealtimeInitializations, texture);
        if (texture->GetUpdateMode() == 1)
            QueueRealtimeUpdate(*texture);
        else
            RemoveAll(m_RealtimeUpdates, texture);
    }

    // Initialisations go before updates, so a texture queued for both in one frame is updated on
    // top of its fresh initial contents.
    InitializeList(m_InitializationRequests);
    InitializeList(m_RealtimeInitializations);
    UpdateList(m_UpdateRequests, true);
    // Sorts the member list in place and only when asked to, since the result carries over to
    // later frames. One-off requests are a new list each time and are always sorted.
    UpdateList(m_RealtimeUpdates, m_SortRealtime);
    m_UpdateRequests.clear();
    m_InitializationRequests.clear();
    m_SortRealtime = false;
}

void CustomRenderTextureManager::SetTextureInfo(Material& material, CustomRenderTexture& texture, int32_t faceOrSlice)
{
    const float depth = float(texture.GetDesc().volumeDepth);
    const bool volume = texture.GetDimension() == kDimension3D;
    material.SetVector(Ids().info, Vector4f(float(texture.GetDataWidth()), float(texture.GetDataHeight()), depth, float(faceOrSlice)));
    // The second value is the slice's position in the depth: slice 2 of 8 gives 0.25.
    material.SetVector(Ids().parameters, Vector4f(texture.GetUpdateZoneSpace() == 1 ? 1.0f : 0.0f, float(faceOrSlice) / depth,
                                                  volume ? 1.0f : 0.0f, 0.0f));
}

void CustomRenderTextureManager::DrawInitialization(CustomRenderTexture& texture, int32_t face, int32_t slice)
{
    // Callers pass face -1 for anything but a cube, in which case the slice, 0 for 2D, is the
    // index.
    const int32_t index = face >= 0 ? face : slice;
    if (texture.IsInitialisedFromMaterial())
    {
        Material& material = *texture.GetInitializationMaterial();
        SetTextureInfo(material, texture, index);
        BlitInto(texture, material, face, slice);
        return;
    }
    Texture* source = texture.GetInitializationTexture();
    Material* copy = PPtr<Material>(m_CopyMaterial).Resolve();
    if (source == nullptr || copy == nullptr)
    {
        // A missing initialisation texture falls back to the colour.
        GetGfxDevice().Clear(1, texture.GetInitializationColor(), 1.0f, 0);
        return;
    }
    copy->SetColor(Ids().color, texture.GetInitializationColor());
    copy->SetTexture(Ids().mainTex, source->GetInstanceID());
    BlitInto(texture, *copy, face, slice);
}

void CustomRenderTextureManager::InitializeList(const std::vector<CustomRenderTexture*>& textures)
{
    // Kept so that it can be bound again after the loop, which changes the active target for each
    // face and slice.
    RenderTexture* active = RenderTexture::FindByColorSurface(0);
    bool drawn = false;
    for (CustomRenderTexture* texture : textures)
    {
        const int32_t dimension = texture->GetDimension();
        const int32_t faces = dimension == kDimension2D ? 1 : dimension == kDimensionCube ? 6 : texture->GetDesc().volumeDepth;
        for (int32_t i = 0; i < faces; ++i)
        {
            const int32_t face = dimension == kDimensionCube ? i : -1;
            const int32_t slice = IsVolume(*texture) ? i : 0;
            RenderTexture* target = texture->GetDrawTarget();
            RenderTexture::SetActive(target, 0, face, slice);
            DrawInitialization(*texture, face, slice);
            // A double-buffered texture gets the same image in both of its buffers, so the first
            // update reads initialised contents whichever one it samples.
            if (texture->IsDoubleBuffered())
            {
                RenderTexture::SetActive(texture, 0, face, slice);
                DrawInitialization(*texture, face, slice);
            }
            drawn = true;
        }
        texture->RememberMaterialHashes();
    }
    if (drawn)
        RenderTexture::SetActive(active, 0, -1, 0);
}

void CustomRenderTextureManager::UpdateList(std::vector<CustomRenderTexture*>& textures, bool sort)
{
    if (sort)
        SortByDependencies(textures);
    RenderTexture* active = RenderTexture::FindByColorSurface(0);
    bool drawn = false;
    for (CustomRenderTexture* texture : textures)
    {
        // Only periodic textures wait: with a period of 0.5 and 0.3 elapsed the texture is
        // skipped, at 0.5 it is drawn. A skipped one keeps its elapsed time, as the reset comes
        // after this test.
        if (texture->GetUpdateMode() == 1 && texture->GetUpdatePeriod() > texture->GetTimeSinceUpdate())
            continue;
        texture->ResetTimeSinceUpdate();
        // Brings the result of the previous draw back into the texture before the next one, so
        // that a shader reading its own texture sees the latest contents.
        texture->CopySecondBufferBack();

        const int32_t dimension = texture->GetDimension();
        // Faces or slices [first, end).
        int32_t first = 0, end = 1;
        if (dimension == kDimensionCube)
            end = 6;
        else if (IsVolume(*texture))
        {
            const int32_t depth = texture->GetDesc().volumeDepth;
            end = depth;
            const std::vector<CustomRenderTextureUpdateZone>& zones = texture->GetUpdateZones();
            if (!zones.empty())
            {
                // Zones in space 1 are already measured in slices; otherwise they are fractions of
                // the volume and are scaled by its depth.
                const float scale = texture->GetUpdateZoneSpace() == 1 ? 1.0f : float(depth);
                first = INT32_MAX;
                end = INT32_MIN;
                // Collects one range that spans all zones, so slices in a gap between two zones
                // are drawn too. With depth 8 and a normalised zone centred at 0.5 of size 0.5,
                // start is 0.25 and the range becomes [2, 6), that is slices 2 to 5.
                for (const CustomRenderTextureUpdateZone& z : zones)
                {
                    const float start = z.center.z - z.size.z * 0.5f;
                    first = std::min(first, int32_t(start * scale));
                    end = std::max(end, int32_t((start + z.size.z) * scale));
                }
                // Zones reaching past the volume draw only its own slices.
                first = std::max(first, 0);
                end = std::min(end, depth);
            }
        }
        for (int32_t i = first; i < end; ++i)
        {
            // Bit i of the mask enables face i: a mask of 5 draws faces 0 and 2 only.
            if (dimension == kDimensionCube && (texture->GetCubemapFaceMask() & (1u << i)) == 0)
                continue;
            const int32_t face = dimension == kDimensionCube ? i : -1;
            const int32_t slice = IsVolume(*texture) ? i : 0;
            RenderTexture::SetActive(texture->GetDrawTarget(), 0, face, slice);
            DrawUpdate(*texture, face, slice);
            drawn = true;
        }
        // Runs even if no face or slice was drawn, for instance with an empty face mask.
        texture->NoteImageChanged();
        texture->RememberMaterialHashes();
    }
    if (drawn)
        RenderTexture::SetActive(active, 0, -1, 0);
}

void CustomRenderTextureManager::DrawUpdate(CustomRenderTexture& texture, int32_t face, int32_t slice)
{
    Material* material = texture.GetMaterial();
    GlobalShaderState* state = GlobalShaderState::Get();
    // The caller has already bound the target and reset the timer, so without a material the
    // texture just keeps its contents until its next turn.
    if (material == nullptr || state == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(RectInt(0, 0, texture.GetDataWidth(), texture.GetDataHeight()));
    SetTextureInfo(*material, texture, face >= 0 ? face : slice);
    // The texture's previous contents, read while the draw goes to its
    // second buffer; the other names are emptied.
    const bool doubleBuffered = texture.IsDoubleBuffered() && texture.GetSecondBuffer() != nullptr;
    const int32_t dimension = texture.GetDimension();
    const InstanceID self = texture.GetInstanceID();
    // All three names are set on every draw because the material keeps its values; skipping one
    // could leave a texture bound by an earlier draw. At most one receives the texture itself, and
    // none does without a second buffer.
    material->SetTexture(Ids().self2D, doubleBuffered && dimension == kDimension2D ? self : 0);
    material->SetTexture(Ids().self3D, doubleBuffered && dimension == kDimension3D ? self : 0);
    material->SetTexture(Ids().selfCube, doubleBuffered && dimension == kDimensionCube ? self : 0);
    device.SetDepthState(m_DepthState);

    const std::vector<CustomRenderTextureZoneBatch>& batches = texture.GetZoneBatches();
    int32_t firstZone = 0;
    std::vector<float> ids;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        const CustomRenderTextureZoneBatch& batch = batches[b];
        // Copies what the earlier batches drew back into the texture, so this batch can read their
        // output. The first batch needs no copy because UpdateList made one already.
        if (b > 0 && batch.needSwap)
            texture.CopySecondBufferBack();
        // A pass of -1 stands for the texture's own shader pass.
        const int32_t pass = batch.pass == -1 ? texture.GetShaderPass() : batch.pass;
        // The zone arrays hold the zones of all batches end to end. With batches of 3 and 2 zones,
        // the second one reads from element 3 on.
        material->SetVectorArray(Ids().centers, texture.GetZoneCenters().data() + firstZone, batch.zoneCount);
        material->SetVectorArray(Ids().sizesAndRotations, texture.GetZoneSizesAndRotations().data() + firstZone, batch.zoneCount);
        ids.assign(texture.GetZonePrimitiveIDs().begin() + firstZone, texture.GetZonePrimitiveIDs().begin() + firstZone + batch.zoneCount);
        material->SetFloatArray(Ids().primitiveIDs, ids.data(), batch.zoneCount);
        // Each zone is two triangles, so 2 zones take 12 vertices. No vertex data is supplied; the
        // shader has to build the corners from the arrays set above.
        if (material->SetPass(pass, *state, 0, false) >= 0)
            DrawProcedural(kPrimitiveTriangles, 6 * batch.zoneCount, 1);
        // Advances even when the pass could not be set, as later batches would otherwise read the
        // wrong zones.
        firstZone += batch.zoneCount;
    }
}

CustomRenderTextureManager* GetCustomRenderTextureManager() { return s_Manager; }

void InitializeCustomRenderTextureManager()
{
    // A repeated call keeps the existing manager along with its registered textures.
    if (s_Manager == nullptr)
        s_Manager = new CustomRenderTextureManager();
}

void CleanupCustomRenderTextureManager()
{
    delete s_Manager;
    // Reset so that the other entry points do nothing from now on and a later initialisation can
    // create a new manager.
    s_Manager = nullptr;
}

void ReinitializeCustomRenderTextures()
{
    if (s_Manager != nullptr)
        s_Manager->ReinitializeAll();
}

void UpdateCustomRenderTextures()
{
    // A frame skipped because of the device state leaves the queues and the stored frame number
    // untouched, so the requests wait for the next valid frame.
    if (s_Manager != nullptr && GetGfxDevice().IsValidState())
        s_Manager->UpdateAll(false);
}
