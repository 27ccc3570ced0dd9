#pragma once

// The texture the GPU renders into: a description that may change only
// while no surface exists, up to three device surfaces (colour, a separate
// resolved colour for multisampling, depth), the checks that decide whether
// the description can be made on the current device, and activation as the
// current render target.

#include <cstdint>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Rect.h"

struct RenderSurfaceBase;
struct TextureEntry;

// Eleven 32-bit fields without padding: the temporary pool hashes the
// record as bytes, so unused bits must stay zero.
struct RenderTextureDesc
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    int32_t colorFormat = 0;
    int32_t depthFormat = 2;
    int32_t dimension = 2;
    int32_t samplingMode = 2;
    int32_t vrUsage = 0;
    uint32_t flags = 0x82;
    uint32_t memoryless = 0;

    bool operator==(const RenderTextureDesc& other) const;
    bool operator!=(const RenderTextureDesc& other) const { return !(*this == other); }
};
static_assert(sizeof(RenderTextureDesc) == 44, "the description is hashed as eleven packed words");

enum RenderTextureFlags : uint32_t
{
    kRTFlagMipMap = 1u << 0,
    kRTFlagGenerateMips = 1u << 1,
    kRTFlagSRGB = 1u << 2,
    kRTFlagNoAniso = 1u << 3,
    kRTFlagRandomWrite = 1u << 4,
    kRTFlagCreatedFromScript = 1u << 5,
    kRTFlagDepthOption = 1u << 6,
    kRTFlagAllowVerticalFlip = 1u << 7,
    kRTFlagNoResolvedColor = 1u << 8,
    kRTFlagKeepSampleableDepth = 1u << 9,
    kRTFlagDynamicScale = 1u << 10,
    kRTFlagBindMS = 1u << 11,
    kRTFlagDepthTexture = 1u << 12,
};

enum
{
    kRTFormatDepth = 1,
    kRTFormatShadowmap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatCount = 29,
};

// The graphics format of a render-texture format code (sRGB column when asked
// and one exists); 0 for codes outside the table.
int32_t GetRenderTextureGraphicsFormat(int32_t colorFormat, bool sRGB);
int32_t GetRenderTextureBytesPerPixel(int32_t colorFormat);
inline bool IsDepthRTFormat(int32_t colorFormat)
{
    return colorFormat == kRTFormatDepth || colorFormat == kRTFormatShadowmap;
}

// Width, height and volume depth at least 1, antiAliasing 1..32, no mips for
// depth formats, square cubes.
void SanitizeRenderTextureDesc(RenderTextureDesc& desc);
// The creation checks; they may shrink the size, add a depth buffer or
// change the memoryless mode. Errors carry the instance id when not 0.
bool ValidateRenderTextureDesc(RenderTextureDesc& desc, int32_t instanceID);

class RenderTexture;

// What the camera side needs to hear of: a texture going away (it clears
// its target) and each surface being released.
struct RenderTextureReleaseHooks
{
    void (*textureDestroyed)(RenderTexture& texture) = nullptr;
    void (*surfaceReleased)(RenderTexture& texture, RenderSurfaceBase* surface) = nullptr;
};
void AddRenderTextureReleaseHooks(const RenderTextureReleaseHooks& hooks);
void RemoveRenderTextureReleaseHooks(const RenderTextureReleaseHooks& hooks);

// The camera as activation and the temporary pool see it; without one the
// no-camera branches apply.
struct RenderTextureCameraQueries
{
    // The size of the current camera's target; false without a camera.
    bool (*currentCameraTargetSize)(int32_t& width, int32_t& height) = nullptr;
    // The pixel rectangle of the camera in the middle of rendering; false
    // when none renders.
    bool (*renderingCameraRect)(RectInt& rect) = nullptr;
};
void SetRenderTextureCameraQueries(const RenderTextureCameraQueries& queries);
const RenderTextureCameraQueries& GetRenderTextureCameraQueries();

// Written by the camera code: 0 no stereo, 1 or 2.
void SetRenderTextureStereoMode(int32_t mode);
int32_t GetRenderTextureStereoMode();

enum RenderTextureActivationFlags : uint32_t
{
    kActivateKeepViewport = 1u << 0,
    kActivateResolveBound = 1u << 1,
    kActivateColorNotNeeded = 1u << 2,
    kActivateDepthNotNeeded = 1u << 3,
};

class RenderTexture : public Texture
{
    DECLARE_RUNTIME_TYPE(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit RenderTexture(MemLabelId label);
    ~RenderTexture() override;

    // Texture.
    void ApplySettings() override;
    int32_t GetSamplingMode() const override { return m_Desc.samplingMode; }
    bool HasDepthFormat() const override { return IsDepthRTFormat(m_Desc.colorFormat); }
    bool IsMemoryless() const override;
    bool IsBoundMultisampled() const override { return (m_Desc.flags & kRTFlagBindMS) != 0; }
    bool IsRandomWriteEnabled() const override { return (m_Desc.flags & kRTFlagRandomWrite) != 0; }
    int32_t GetDataWidth() const override { return m_Desc.width; }
    int32_t GetDataHeight() const override { return m_Desc.height; }
    int32_t GetSliceCount() const override;
    int32_t GetDimension() const override { return m_Desc.dimension; }
    int32_t GetVRUsage() const override { return m_Desc.vrUsage; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference*, int32_t, bool, int32_t) const override { return false; }
    bool IsDepthBoundMultisampled() const { return m_DepthBoundMultisampled; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    size_t GetExtraMemorySize() const override { return (size_t)GetRuntimeMemorySize(); }

    // Creation flag bit 0 skips the description checks.
    bool Create(uint32_t creationFlags = 0);
    static RenderTexture* EnsureCreated(RenderTexture* texture);
    void Release();
    static void ReleaseAll();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }

    // The description; every setter but SetSamplingMode refuses once created.
    const RenderTextureDesc& GetDesc() const { return m_Desc; }
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetColorFormat(int32_t format);
    void SetDepthFormat(int32_t format);
    void SetAntiAliasing(int32_t samples);
    void SetVolumeDepth(int32_t depth);
    void SetDimension(int32_t dimension);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetUseDynamicScale(bool scale);
    void SetBindTextureMS(bool bind);
    void SetSamplingMode(int32_t mode);
    void SetRenderTextureDesc(const RenderTextureDesc& desc);
    void SetRenderTextureDescFromScript(const RenderTextureDesc& desc);
    void SetMemorylessMode(uint32_t mode) { m_Desc.memoryless = mode; }
    // Flags without a setter of their own (pool and device options).
    void SetFlag(uint32_t flag, bool on);
    int32_t GetResolvedColorFormat() const { return m_ResolvedColorFormat; }

    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    // Grabs read the resolved surface of a multisampled texture.
    RenderSurfaceBase* GetReadableColorSurface() const;
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    uint64_t GetRuntimeMemorySize() const;

    void GenerateMips();
    static void ResolveInto(RenderTexture* source, RenderTexture* destination);
    void GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height);
    void ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    void SetTexelHeightSign(bool positive);
    void SetSurfaceReleaseHints(int32_t value);
    void SetSurfaceReuseHints(uint32_t mask, int32_t a, int32_t b, bool c, float d);

    // Activation; a null texture is the back buffer.
    static bool SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t cubeFace = -1, int32_t depthSlice = 0,
                          uint32_t flags = 0);
    static bool SetActiveMRT(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                             RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags);
    static RenderTexture* FindByColorSurface(int32_t index);
    static void DiscardContents(RenderTexture* texture, bool color, bool depth);

    // The pool's entry of a temporary texture; null for ordinary ones.
    TextureEntry* GetPoolEntry() const { return m_PoolEntry; }
    void SetPoolEntry(TextureEntry* entry) { m_PoolEntry = entry; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool RefuseIfCreated(const char* what);
    void UpdateTexelSizeAndMipCount(bool mips);
    void DestroySurfaces();
    void LinkIntoList();
    void UnlinkFromList();

    RenderTextureDesc m_Desc;
    int32_t m_ResolvedColorFormat = 0;
    TextureID m_SecondaryTexID;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolvedColorSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    uint64_t m_AccountedMemory = 0;
    RenderTexture* m_Prev = nullptr;
    RenderTexture* m_Next = nullptr;
    TextureEntry* m_PoolEntry = nullptr;
    bool m_DepthHasTexture = false;
    bool m_DepthBoundMultisampled = false;
    bool m_CreatedWithMips = false;
};

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Desc.width, "m_Width");
    transfer.Transfer(m_Desc.height, "m_Height");
    transfer.Transfer(m_Desc.antiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_Desc.depthFormat, "m_DepthFormat");
    transfer.Transfer(m_Desc.colorFormat, "m_ColorFormat");
    static const uint32_t kBits[5] = {kRTFlagMipMap, kRTFlagGenerateMips, kRTFlagSRGB, kRTFlagDynamicScale, kRTFlagBindMS};
    static const char* const kNames[5] = {"m_MipMap", "m_GenerateMips", "m_SRGB", "m_UseDynamicScale", "m_BindMS"};
    for (int i = 0; i < 5; ++i)
    {
        bool value = (m_Desc.flags & kBits[i]) != 0;
        transfer.Transfer(value, kNames[i]);
        if (transfer.IsReading())
            m_Desc.flags = value ? (m_Desc.flags | kBits[i]) : (m_Desc.flags & ~kBits[i]);
    }
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_Desc.dimension, "m_Dimension");
    transfer.Transfer(m_Desc.volumeDepth, "m_VolumeDepth");
}

// Stands for the display's lower-resolution blit target: a size and a
// texture id the display code maps to its current target. Never uploaded.
class LowerResBlitTexture : public Texture
{
    DECLARE_RUNTIME_TYPE(LowerResBlitTexture, Texture)
public:
    explicit LowerResBlitTexture(MemLabelId label) : Texture(label) {}

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return 2; }
    int32_t GetSliceCount() const override { return 1; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference*, int32_t, bool, int32_t) const override { return false; }
    void CleanupBeforeDestroy() override;

    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// The screen's one lower-resolution blit texture, made on first request and
// kept (hidden, not saved).
LowerResBlitTexture* GetLowerResBlitTexture();

void RegisterRenderTextureType();
void RegisterLowerResBlitTextureType();
