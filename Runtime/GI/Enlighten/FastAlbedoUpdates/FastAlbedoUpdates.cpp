// Each system's albedo and emission: its renderers drawn with their meta
// passes at twice the output size, turned into the kit's albedo and emissive
// buffers and handed to the system; and the fast path that changes one
// renderer's emissive colour without drawing anything.
#include <cstring>

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager/HLRTManager.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/GI/Enlighten/RadiosityData/RadiosityData.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Scratch images: null on failure rather than a fatal report.
void* AllocateMetaScratch(size_t bytes) { return AllocateWithLabel(bytes, kMemTempAlloc, 16); }

// The search compares the kit's own system id, inputSystemHash, and not radiositySystemHash, which
// finds the loaded data. It is a linear scan, and -1 means the mapping has no such system.
int32_t FindSystemIndexByKitId(const EnlightenSceneMapping& mapping, const Hash128& kitId)
{
    for (size_t i = 0; i < mapping.m_Systems.size(); ++i)
        if (mapping.m_Systems[i].inputSystemHash == kitId)
            return int32_t(i);
    return -1;
}

// A renderer's realtime lightmap scale and offset: the renderer's own when
// there is one, else what the mapping stored for it.
void GetRendererRealtimeLightmapST(const Renderer* renderer, const EnlightenRendererInformation& entry, float out[4])
{
    const Vector4f st = renderer != nullptr ? renderer->GetRendererData().dynamicLightmapST : entry.dynamicLightmapSTInSystem;
    out[0] = st.x;
    out[1] = st.y;
    out[2] = st.z;
    out[3] = st.w;
}
} // namespace

// Fills the system's albedo and emissive textures, then rebuilds both kit buffers from them. It
// stops at the first failure, so a false result can leave a new albedo texture beside buffers that
// were not rebuilt. Nothing reaches the running system here: RefreshSystemMaterials queues the id
// and ApplyAlbedo posts the buffers.
bool EnlightenRuntimeManager::RenderSystemMaterials(const Hash128& kitSystemId, EnlightenSceneMapping& mapping, bool renderEmission)
{
    // 1.
    if (GetEnlightenRuntimeManager() == nullptr)
        return false;
    RadiosityData* data = FindLoadedSystemData(GetSystemDataId(kitSystemId));
    if (data == nullptr)
        return false;
    // 2.
    uint8_t* albedoTexture = data->GetAlbedoTextureData();
    uint8_t* emissiveTexture = data->GetEmissiveTextureData();
    Enlighten::AlbedoBuffer* albedoBuffer = data->GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* emissiveBuffer = data->GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    // Everything the later steps write to is checked before any drawing, so a system with a
    // missing part keeps its textures as they were.
    if (albedoTexture == nullptr || emissiveTexture == nullptr || albedoBuffer == nullptr || emissiveBuffer == nullptr ||
        workspace == nullptr || data->m_AlbedoMaterialData == nullptr)
        return false;
    int32_t w = 0, h = 0;
    if (!data->GetTextureSize(w, h) || w <= 0 || h <= 0)
        return false;
    const ChartIndexMap* charts = data->m_ChartIndexMap;

    // 4. The system's renderers.
    MetaRendererList renderers(kMemTempAlloc);
    // A system the mapping does not know leaves the renderer list empty. The images are still
    // rendered and the buffers still built, just without any renderer in them.
    const int32_t systemIndex = FindSystemIndexByKitId(mapping, kitSystemId);
    if (systemIndex >= 0)
    {
        const EnlightenSystemInformation& system = mapping.m_Systems[size_t(systemIndex)];
        for (uint32_t i = 0; i < system.rendererSize; ++i)
        {
            // A system's renderers are one contiguous run in m_Renderers. With rendererIndex 10
            // and rendererSize 3 the run is 10, 11 and 12; if the mapping holds only 12 renderers,
            // the loop ends after 11.
            const size_t index = size_t(system.rendererIndex) + i;
            if (index >= mapping.m_Renderers.size())
                break;
            const EnlightenRendererInformation& entry = mapping.m_Renderers[index];
            MetaRendererRecord record;
            record.instanceID = entry.renderer.GetInstanceID();
            // The lookup may give null. The scale and offset then come from the mapping entry, so
            // the renderer still gets a record.
            GetRendererRealtimeLightmapST(FindMeshRendererByInstanceId(record.instanceID), entry, record.lightmapST);
            // Terrains would take their chunk's scale and offset here; no
            // terrain class exists in this program.
            renderers.push_back(record);
        }
    }

    // 3, 5. The albedo at twice the output size, averaged down.
    uint8_t* albedo = static_cast<uint8_t*>(AllocateMetaScratch(size_t(w) * size_t(h) * 4));
    if (albedo == nullptr)
        return false;
    // For a 64 x 32 system the draw is 128 x 64, while the scratch image holds the final 64 * 32 *
    // 4 = 8192 bytes. Both sizes must keep following w and h together.
    if (!RenderAlbedoImage(2 * w, 2 * h, renderers, albedo, 1, 1, kMetaPassAlbedo, true, charts))
    {
        FreeWithLabel(albedo, kMemTempAlloc);
        return false;
    }
    // The stored texture is overwritten only after a successful render. A failed one returns above
    // and leaves the old contents in place.
    std::memcpy(albedoTexture, albedo, size_t(w) * size_t(h) * 4);
    FreeWithLabel(albedo, kMemTempAlloc);

    // 6.
    if (renderEmission)
    {
        // An emissive texel takes 8 bytes, four 16-bit values, so 64 x 32 texels need 16384 bytes,
        // twice the albedo's size.
        uint16_t* emission = static_cast<uint16_t*>(AllocateMetaScratch(size_t(w) * size_t(h) * 8));
        if (emission == nullptr)
            return false;
        if (!RenderEmissionImage(2 * w, 2 * h, renderers, emission, 1, 1, kMetaPassRealtimeEmission, true, charts))
        {
            FreeWithLabel(emission, kMemTempAlloc);
            return false;
        }
        std::memcpy(emissiveTexture, emission, size_t(w) * size_t(h) * 8);
        FreeWithLabel(emission, kMemTempAlloc);
    }
    else
        std::memset(emissiveTexture, 0, size_t(w) * size_t(h) * 8);

    // 7, 8.
    Enlighten::AlbedoTextureInfo albedoInfo;
    albedoInfo.m_Data = albedoTexture;
    albedoInfo.m_Width = w;
    albedoInfo.m_Height = h;
    // The pitch is in bytes: 4 per albedo texel, so 256 for a width of 64.
    albedoInfo.m_RowPitch = 4 * w;
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(workspace, data->m_AlbedoMaterialData, albedoInfo, 1, albedoBuffer))
        return false;
    Enlighten::EmissiveTextureInfo emissiveInfo;
    emissiveInfo.m_Data = emissiveTexture;
    emissiveInfo.m_Width = w;
    emissiveInfo.m_Height = h;
    // Emissive rows are twice as long as albedo rows: 512 bytes for a width of 64.
    emissiveInfo.m_RowPitch = 8 * w;
    // Reached only when the albedo buffer was built, so true means that both buffers match the
    // textures.
    return Enlighten::InitialiseEmissiveBufferFromTexture(workspace, data->m_AlbedoMaterialData, emissiveInfo, 1, emissiveBuffer);
}

void EnlightenRuntimeManager::RefreshSystemMaterials(const Hash128& kitSystemId, EnlightenSceneMapping& mapping)
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    // Without settings, or with realtime lightmaps off, emission is false and
    // RenderSystemMaterials clears the emissive texture to zero instead of drawing it.
    const bool emission = settings != nullptr && settings->GetGISettings().IsRealtimeLightmapsEnabled();
    // A system that fails is refreshed again only when queued again.
    if (RenderSystemMaterials(kitSystemId, mapping, emission))
        m_AlbedoApplyQueue.Insert(kitSystemId);
}

// Updates both buffers from the material workspace and posts them to the system. The data is
// looked up by the id derived from the kit id, but the post is addressed by the kit id itself.
bool EnlightenRuntimeManager::ApplyAlbedo(const Hash128& kitSystemId)
{
    // 1.
    const Hash128 dataId = GetSystemDataId(kitSystemId);
    RadiosityData* data = FindLoadedSystemData(dataId);
    if (data == nullptr)
    {
        ErrorString(FormatString("Failed to apply albedo. SystemCoreData %s not found.", Hash128ToString(dataId).c_str()));
        return false;
    }
    // 2.
    Enlighten::AlbedoBuffer* albedo = data->GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* emissive = data->GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    Enlighten::ClusterAlbedoWorkspaceMaterialData* material = data->m_AlbedoMaterialData;
    if (albedo == nullptr || emissive == nullptr || workspace == nullptr || material == nullptr)
    {
        // All four pointers are printed, so the log shows which of them was null.
        ErrorString(FormatString("ApplyAlbedo: missing buffer... albedo:%p emissive:%p materialWS:%p materialData:%p.",
                                 static_cast<void*>(albedo), static_cast<void*>(emissive), static_cast<void*>(workspace),
                                 static_cast<void*>(material)));
        return false;
    }
    // 3.
    Enlighten::UpdateAlbedoBuffer(workspace, material, albedo);
    Enlighten::UpdateEmissiveBuffer(workspace, material, emissive);
    // 4.
    HLRTManager* updateManager = GetUpdateManagerIfExists();
    // The buffers are already updated at this point, but with no update manager there is nobody to
    // post them to, and the call reports false without logging.
    if (updateManager == nullptr)
        return false;
    // The record carries pointers to the system data's buffers, not copies of their contents.
    Enlighten::SystemAlbedoData record;
    record.m_AlbedoBuffer = albedo;
    record.m_EmissiveBuffer = emissive;
    record.m_Changed = true;
    PostSystemAlbedoData(updateManager, kitSystemId, &Enlighten::BaseSystem::SetAlbedoData, record);
    return true;
}

// Goes from the renderer to its mapping entry, to its system, to the loaded data, and changes the
// emissive colour there. False means that some link was missing or the kit refused the change, and
// then nothing is queued.
bool EnlightenRuntimeManager::UpdateRendererEmissiveColor(Object* renderer, const float colour[4])
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    if (renderer == nullptr || settings == nullptr || colour == nullptr)
        return false;
    // 1.
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int32_t index = mapping.FindRendererIndex(renderer->GetInstanceID());
    if (index < 0 || size_t(index) >= mapping.m_Renderers.size())
        return false;
    const EnlightenRendererInformation& entry = mapping.m_Renderers[size_t(index)];
    // 2.
    if (entry.systemId < 0 || size_t(entry.systemId) >= mapping.m_Systems.size())
        return false;
    // The entry's systemId is an index into m_Systems, not a hash, hence the range check above.
    const EnlightenSystemInformation& system = mapping.m_Systems[size_t(entry.systemId)];
    // The result may be null here; FastEmissiveUpdate checks it and returns false.
    RadiosityData* data = FindLoadedSystemData(system.radiositySystemHash);
    // 3.
    uint8_t materialId[Enlighten::kMaterialIdSize];
    // The material id is 32 bytes: the renderer's instance hash in bytes 0 to 15, then the
    // system's input hash in bytes 16 to 31. The kit finds the material by the whole id, so the
    // order matters.
    std::memcpy(materialId, &entry.instanceHash, 16);
    std::memcpy(materialId + 16, &system.inputSystemHash, 16);
    if (!FastEmissiveUpdate(materialId, data, colour))
        return false;
    // 4.
    m_AlbedoApplyQueue.Insert(system.inputSystemHash);
    // True means the emissive buffer was rebuilt and the system queued; the system itself receives
    // the change when ApplyAlbedo runs for it.
    return true;
}

// Makes one material's emission dynamic, gives it the colour and rebuilds the emissive buffer. The
// colour comes in gamma space and is made linear, so 0.5 becomes about 0.214. Only the first three
// components are read; the fourth has no effect.
bool FastEmissiveUpdate(const uint8_t materialId[32], RadiosityData* data, const float colour[4])
{
    // 1.
    if (data == nullptr)
        return false;
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    uint8_t* emissiveTexture = data->GetEmissiveTextureData();
    Enlighten::EmissiveBuffer* emissive = data->GetEmissiveBuffer();
    const Enlighten::ClusterAlbedoWorkspaceMaterialData* material = data->m_AlbedoMaterialData;
    if (workspace == nullptr || emissiveTexture == nullptr || emissive == nullptr || material == nullptr)
        return false;
    // 2.
    const float linear[3] = {GammaToLinearSpace(colour[0]), GammaToLinearSpace(colour[1]), GammaToLinearSpace(colour[2])};
    // 3.
    const uint32_t lookupSize = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(material);
    // A size of zero is raised to 16 bytes, so a null result can only mean that the allocation
    // failed.
    void* lookup = GEO_ALIGNED_MALLOC(lookupSize != 0 ? lookupSize : 16, 16,
                                      "Enlighten::CalcMaterialGuidsLookupWorkspaceSize(radData->materialData) 16");
    if (lookup == nullptr)
        return false;
    // 4.
    const Enlighten::MaterialComponentMask all;
    const bool dynamic = Enlighten::InitialiseMaterialEmissiveAsDynamic(workspace, material, materialId, all, all, lookup);
    // The colour is set only when the material was made dynamic first. Both calls use the same id,
    // masks and lookup memory.
    const bool coloured = dynamic && Enlighten::SetMaterialEmissiveColour(workspace, material, materialId, all, all, lookup, linear);
    // The lookup memory is needed by the two calls above only. Freeing it before their result is
    // checked covers success and failure alike.
    GEO_ALIGNED_FREE(lookup, "emissiveWorkspaceMemory");
    // 5.
    int32_t w = 0, h = 0;
    if (!coloured || !data->GetTextureSize(w, h))
        return false;
    // The texture is passed as it was last drawn. This function writes nothing into it; the new
    // colour reaches the buffer through the workspace.
    Enlighten::EmissiveTextureInfo info;
    info.m_Data = emissiveTexture;
    info.m_Width = w;
    info.m_Height = h;
    info.m_RowPitch = 8 * w;
    return Enlighten::InitialiseEmissiveBufferFromTexture(workspace, material, info, 1, emissive);
}
