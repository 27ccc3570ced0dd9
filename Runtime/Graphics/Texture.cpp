/*
 * Keeps sampler settings, device texture ids and the process-wide texture policies in step with
 * the graphics device. The sampler setters store a changed value and call ApplySettings, which
 * gathers size, dimension, mips and colour space and passes them to ApplySamplerSettings to be
 * fitted to the device. The anisotropy limits and the id table are shared by all textures, so a
 * new anisotropic mode has to send the settings of existing textures again. InitializeClass
 * creates the table; until then, lookups find nothing and registrations are dropped.
 */
#include "Runtime/Graphics/Texture.h"

#include <algorithm>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

RUNTIME_TYPE_RECORD(Texture, &NamedObject::s_TypeRecord, "Texture", "", 27, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);

namespace
{
typedef std::map<uint32_t, Texture*, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, Texture*>, kMemTextureId> >
    TextureIDMap;
TextureIDMap* s_TextureIDs = nullptr;

int32_t s_UserMinAniso = 1;
int32_t s_UserMaxAniso = 16;
int32_t s_AnisotropicMode = 1;
constexpr int32_t kForcedMinAniso = 9;
constexpr int32_t kForcedMaxAniso = 16;
int32_t s_MasterTextureLimit = 0;

bool IsPowerOfTwo(int32_t v)
{
    // Clearing the lowest set bit leaves zero only if it was the only one: 8 & 7 is 0, but 6 & 5
    // is 4. Zero would pass that test, hence v > 0.
    return v > 0 && (v & (v - 1)) == 0;
}

void GatherTextures(dynamic_array<Object*>& out)
{
    Object::FindObjectsOfType(Texture::GetTypeStatic(), out, true);
}
}

void GLTextureSettings::CheckConsistency()
{
    // Pulls modes outside the range to the nearest valid one: filter 5 becomes 2, wrap -1 becomes
    // 0. The anisotropy level is left alone, as it is limited when sent.
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapU = std::clamp(m_WrapU, 0, 3);
    m_WrapV = std::clamp(m_WrapV, 0, 3);
    m_WrapW = std::clamp(m_WrapW, 0, 3);
}

void ApplySamplerSettings(const GLTextureSettings& settings, GfxDevice& device, TextureID id, int32_t dimension,
                          bool hasMips, int32_t colorSpace, int32_t samplingMode, bool npot)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxSamplerParams params;
    // SetWrapMode stores its argument unchecked, so the copy for the device is clamped here; the
    // stored settings are const and stay as they are.
    params.wrapU = std::clamp(settings.m_WrapU, 0, 3);
    params.wrapV = std::clamp(settings.m_WrapV, 0, 3);
    params.wrapW = std::clamp(settings.m_WrapW, 0, 3);
    // With limited support for sizes that are not powers of two, a 2D texture is sent as clamp on
    // all axes, whatever its settings say.
    if (npot && caps.npotSupport < 2 && dimension == 2)
        params.wrapU = params.wrapV = params.wrapW = 1;
    // Comes after the forced clamp, so a texture that was just overridden gives no warning. Only
    // the axes set to mirror once change.
    if (!caps.hasMirrorOnce && (params.wrapU == 3 || params.wrapV == 3 || params.wrapW == 3))
    {
        WarningString("Using mirror once texture wrap mode which is not supported by the platform. Using mirror wrap mode instead, check SystemInfo.supportsTextureWrapMirrorOnce before using.\n");
        for (int32_t* wrap : {&params.wrapU, &params.wrapV, &params.wrapW})
            if (*wrap == 3)
                *wrap = 2;
    }
    // Trilinear blends between mip levels; with a single level, bilinear is sent instead.
    params.filter = (settings.m_FilterMode == 2 && !hasMips) ? 1 : settings.m_FilterMode;
    // Level 0 and point filtering opt out before the global minimum applies, so even forced
    // anisotropy leaves them at 1.
    if (settings.m_Aniso == 0 || settings.m_FilterMode == 0)
        params.anisotropy = 1;
    else
        params.anisotropy = std::min(std::max(settings.m_Aniso, s_UserMinAniso), s_UserMaxAniso);
    params.dimension = dimension;
    params.mipBias = settings.m_MipBias;
    params.hasMips = hasMips;
    params.colorSpace = colorSpace;
    params.samplingMode = samplingMode;
    device.SetTextureSamplerParams(id, &params);
}

void CheckFilterSupport(GLTextureSettings& settings, int32_t textureFormat)
{
    const int32_t format = GetGraphicsFormat(textureFormat, false);
    if (format == 0)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Filtering is tested on the fallback format if there is one, otherwise on the requested
    // format itself.
    int32_t resolved = caps.FindSupportedFallbackFormat(format, 0);
    if (resolved == 0)
        resolved = format;
    if (!caps.IsFormatSupported(resolved, 1, 0))
        settings.m_FilterMode = 0;
}

void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum)
{
    AssertMsg(minimum > 0, "gUserMinAniso < 1");
    AssertMsg(maximum <= 16, "gUserMaxAniso > 16");
    // Only stores the limits. Textures keep the sampler state already sent until their settings
    // are applied again, as SetAnisotropicMode does.
    s_UserMinAniso = minimum;
    s_UserMaxAniso = maximum;
}

void GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum)
{
    minimum = s_UserMinAniso;
    maximum = s_UserMaxAniso;
}

Texture::Texture(MemLabelId label) : NamedObject(label)
{
    if (GfxDevice* device = GetGfxDevicePtr())
        m_TexID = device->AllocateTextureID();
}

Texture::~Texture()
{
}

int32_t Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    // One side is enough: 256 by 100 counts as not a power of two. The GPU size is used, which a
    // subclass may report differently from the data size.
    const bool npot = !IsPowerOfTwo(GetGPUWidth()) || !IsPowerOfTwo(GetGPUHeight());
    ApplySamplerSettings(m_TextureSettings, *device, GetTextureID(), GetDimension(), HasMipMap(),
                         GetActiveTextureColorSpace(), GetSamplingMode(), npot);
}

// False has two meanings: without a stream path there was nothing to wait for and nothing is
// logged; with one, the wait failed and an error was logged.
bool Texture::FinishStreamedUpload()
{
    if (m_StreamData.path.empty())
        return false;
    RegisterTextureID(GetTextureID(), this);
    if (WaitForStreamedUpload(*this))
        return true;
    ErrorStringWithInstanceID("No texture data available. Please mark the texture readable or don't instantiate it.",
                              GetInstanceID());
    return false;
}

void Texture::CleanupBeforeDestroy()
{
    // The steps below need m_TexID, so it is cleared last. The table entry goes before the id is
    // freed, or a later owner of the same id would be looked up as this texture.
    RemoveFromTextureIDTable(m_TexID);
    if (m_TexID.m_ID != 0)
    {
        // Global texture properties must not name an id the device may hand out again.
        if (GlobalShaderState* global = GlobalShaderState::Get())
            global->properties.ClearTextureReferences((int32_t)m_TexID.m_ID);
        if (GfxDevice* device = GetGfxDevicePtr())
            device->FreeTextureID(m_TexID);
    }
    m_TexID = TextureID();
    Super::CleanupBeforeDestroy();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    // Compared before the base class replaces the old name; null counts as an empty name.
    const bool changed = std::strcmp(GetName(), name != nullptr ? name : "") != 0;
    Super::SetName(name);
    if (changed && m_TexID.m_ID != 0)
        if (GfxDevice* device = GetGfxDevicePtr())
            device->SetTextureName(m_TexID, GetName());
}

void Texture::SetFilterMode(int32_t mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetWrapMode(int32_t mode)
{
    GLTextureSettings& s = m_TextureSettings;
    // All three axes are compared because they can differ: with 1, 1, 0 stored, setting 1 must
    // still change W.
    if (s.m_WrapU == mode && s.m_WrapV == mode && s.m_WrapW == mode)
        return;
    s.m_WrapU = s.m_WrapV = s.m_WrapW = mode;
    ApplySettings();
}

void Texture::SetUsageMode(int32_t mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int32_t colorSpace)
{
    const int32_t normalised = colorSpace > 0 ? 1 : 0;
    if (m_ColorSpace == normalised)
        return;
    m_ColorSpace = normalised;
    ApplySettings();
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (s_TextureIDs == nullptr)
        return nullptr;
    auto it = s_TextureIDs->find(id.m_ID);
    return it == s_TextureIDs->end() ? nullptr : it->second;
}

void Texture::RegisterTextureID(TextureID id, Texture* texture)
{
    // insert keeps an existing entry, so registering an id twice leaves the first texture in
    // place.
    if (s_TextureIDs != nullptr)
        s_TextureIDs->insert(std::make_pair(id.m_ID, texture));
}

void Texture::RemoveFromTextureIDTable(TextureID id)
{
    if (s_TextureIDs == nullptr)
        return;
    auto it = s_TextureIDs->find(id.m_ID);
    // The id may be registered to another texture, whose entry must survive this one's removal.
    if (it != s_TextureIDs->end() && it->second == this)
        s_TextureIDs->erase(it);
}

// A stored level of 4 is sent as 1 in mode 0, as 4 in mode 1 and as 9 in other modes. Use force to
// send the settings again when the mode is unchanged.
void Texture::SetAnisotropicMode(int32_t mode, bool force)
{
    if (mode == s_AnisotropicMode && !force)
        return;
    s_AnisotropicMode = mode;
    if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else if (mode == 1)
        SetGlobalAnisoLimits(1, kForcedMaxAniso);
    else
        SetGlobalAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    dynamic_array<Object*> textures(kMemTempAlloc);
    GatherTextures(textures);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int32_t Texture::GetAnisotropicMode()
{
    return s_AnisotropicMode;
}

int32_t Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reupload)
{
    if (limit == s_MasterTextureLimit)
        return;
    // Stored before the re-upload, so that uploads asking for the limit get the new value.
    s_MasterTextureLimit = limit;
    if (reupload)
        ReuploadMippedTextures();
    // Sprites work out their texture coordinates again at their next use.
    RefreshAllSprites();
}

void Texture::ReuploadMippedTextures()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    GatherTextures(textures);
    dynamic_array<Texture*> kept(kMemTempAlloc);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        // Textures that cannot reload their data are left out, since unloading them would lose it.
        if (texture->HasMipMap() && texture->CanReloadData())
            kept.push_back(texture);
    }
    for (Texture* texture : kept)
        texture->UnloadFromGfxDevice(false);
    // Separates the unloads from the uploads: the wait covers the whole batch of unloads before
    // the first new upload starts.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->WaitOnCPUFence(device->InsertCPUFence());
    for (Texture* texture : kept)
        texture->UploadToGfxDevice();
}

void Texture::ReloadAllTextures(bool unload, bool reload, bool force)
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    GatherTextures(textures);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        // Both flags together unload and upload one texture at a time, with no wait between,
        // unlike ReuploadMippedTextures.
        if (unload)
            texture->UnloadFromGfxDevice(force);
        if (reload)
            texture->UploadToGfxDevice();
    }
}

namespace
{
    bool HasNoSampleableStorage(int32_t textureId)
    {
        // An id that is not in the table gives false, so only registered textures can be reported
        // as memoryless.
        const Texture* texture = Texture::FindTextureByID(TextureID((uint32_t)textureId));
        return texture != nullptr && texture->IsMemoryless();
    }
}

void Texture::InitializeClass()
{
    SetComputeTextureStorageQuery(&HasNoSampleableStorage);
    if (s_TextureIDs == nullptr)
    {
        // The map is built in labelled memory, so CleanupClass must call its destructor by hand
        // and free it with the same label.
        void* memory = AllocateWithLabel(sizeof(TextureIDMap), kMemTexture, alignof(TextureIDMap), __FILE__, __LINE__);
        s_TextureIDs = new (memory) TextureIDMap();
    }
}

void Texture::CleanupClass()
{
    // The query looks ids up in the table, so it is withdrawn before the table goes. The null
    // pointer set at the end lets textures destroyed later skip their removal.
    SetComputeTextureStorageQuery(nullptr);
    if (s_TextureIDs != nullptr)
    {
        s_TextureIDs->~TextureIDMap();
        FreeWithLabel(s_TextureIDs, kMemTexture);
        s_TextureIDs = nullptr;
    }
}

void RegisterTextureType()
{
    RegisterTypeWithModule(Texture::s_TypeRecord, "Core", nullptr, &Texture::InitializeClass, nullptr,
                           &Texture::CleanupClass);
}
