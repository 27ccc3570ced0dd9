#pragma once

// The base of every texture: sampler settings and their application to the
// device, the device-side id and the table from ids back to textures, and
// the process-wide texture policies (anisotropy limits and mode, the master
// texture limit with its re-upload).

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/serialize/StreamingInfo.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

struct ImageReference;
struct SharedTextureData;
class GfxDevice;

struct GLTextureSettings
{
    // 0 point, 1 bilinear, 2 trilinear.
    int32_t m_FilterMode = 1;
    // 0 means none.
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    // 0 repeat, 1 clamp, 2 mirror, 3 mirror once.
    int32_t m_WrapU = 0;
    int32_t m_WrapV = 0;
    int32_t m_WrapW = 0;

    void Reset() { *this = GLTextureSettings(); }
    void CheckConsistency();

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_FilterMode);
        TRANSFER(m_Aniso);
        TRANSFER(m_MipBias);
        if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        {
            int32_t wrap = m_WrapU;
            if (transfer.Transfer(wrap, "m_WrapMode"))
                m_WrapU = m_WrapV = m_WrapW = wrap;
            return;
        }
        TRANSFER(m_WrapU);
        TRANSFER(m_WrapV);
        TRANSFER(m_WrapW);
    }
};

// Sends the settings, corrected for what the device can do, as the id's
// sampler state.
void ApplySamplerSettings(const GLTextureSettings& settings, GfxDevice& device, TextureID id, int32_t dimension,
                          bool hasMips, int32_t colorSpace, int32_t samplingMode, bool npot);
// Point filtering for formats the device cannot filter.
void CheckFilterSupport(GLTextureSettings& settings, int32_t textureFormat);

void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum);
void GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum);

// A texture's background upload in flight: the manager's command and its
// version, the request it reads into (guarded by the upload module), and
// the flag the read's completion sets.
struct StreamedUploadState
{
    void* command = nullptr;
    uint32_t counter = 0;
    void* request = nullptr;
    std::atomic<int32_t> readFinished{0};
};

class Texture : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Texture, NamedObject)
public:
    explicit Texture(MemLabelId label);
    ~Texture() override;

    virtual void ApplySettings();
    virtual TextureID GetTextureID() const { return m_TexID; }
    // The id the texture was given, whatever copy it binds.
    TextureID GetStoredTextureID() const { return m_TexID; }
    virtual int32_t GetGPUWidth() const { return GetDataWidth(); }
    virtual int32_t GetGPUHeight() const { return GetDataHeight(); }
    virtual Vector2f GetTexelSize() const { return m_TexelSize; }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int32_t GetMipmapCount() const { return m_MipCount; }
    virtual int32_t GetSamplingMode() const { return 2; }
    virtual bool HasDepthFormat() const { return false; }
    virtual bool HasNativeNPOTSupport() const { return false; }
    virtual bool CanReloadData() const { return true; }
    virtual bool IsMemoryless() const { return false; }
    virtual bool IsBoundMultisampled() const { return false; }
    virtual bool IsRandomWriteEnabled() const { return false; }
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual int32_t GetSliceCount() const { return 1; }
    // 2 2D, 3 volume, 4 cube, 5 2D array, 6 cube array.
    virtual int32_t GetDimension() const = 0;
    virtual int32_t GetVRUsage() const { return 0; }
    virtual void FillAsyncUploadDescription(void* /*description*/) {}
    virtual bool FinishStreamedUpload();
    virtual bool IsReadable() const { return true; }
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;
    virtual bool ExtractImage(ImageReference* image, int32_t blitMode, bool matchMip, int32_t imageIndex) const = 0;

    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void Reset() override;
    void SetName(const char* name) override;
    bool HasClassFlag() const override { return true; }

    void SetFilterMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetWrapMode(int32_t mode);
    void SetUsageMode(int32_t mode);
    void SetStoredColorSpace(int32_t colorSpace);
    void SetStoredColorSpaceNoApply(int32_t colorSpace) { m_ColorSpace = colorSpace > 0 ? 1 : 0; }
    int32_t GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int32_t GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    int32_t GetWrapMode() const { return m_TextureSettings.m_WrapU; }
    int32_t GetUsageMode() const { return m_UsageMode; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    StreamingInfo& GetStreamData() { return m_StreamData; }
    bool IsUploaded() const { return m_Uploaded; }
    int32_t GetForcedFallbackFormat() const { return m_ForcedFallbackFormat; }
    bool GetDownscaleFallback() const { return m_DownscaleFallback; }
    int32_t GetImageChangeCount() const { return m_ImageChangeCount; }
    // The colour space sent to the device: the stored one in a linear player.
    int32_t GetActiveTextureColorSpace() const;
    // Starts the background upload of the streamed data; false without a
    // path or while one is pending.
    bool BeginStreamedUpload(int32_t firstMip, bool notify);
    StreamedUploadState& GetStreamedUploadState() { return m_StreamedUpload; }
    // A failed read or upload leaves no device texture behind the mark.
    void ClearUploadedMark() { m_Uploaded = false; }

    // The identifier table.
    static Texture* FindTextureByID(TextureID id);
    static void RegisterTextureID(TextureID id, Texture* texture);

    static void SetAnisotropicMode(int32_t mode, bool force = false);
    static int32_t GetAnisotropicMode();
    static int32_t GetMasterTextureLimit();
    static void SetMasterTextureLimit(int32_t limit, bool reupload = true);
    // Uploads again every mipmapped texture that can reload its data.
    static void ReuploadMippedTextures();
    static void ReloadAllTextures(bool unload, bool reload, bool force);

    // The class's start-up and shut-down (the identifier table).
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_ForcedFallbackFormat, "m_ForcedFallbackFormat");
        transfer.Transfer(m_DownscaleFallback, "m_DownscaleFallback");
        transfer.Align();
    }

    // Whether the reader may leave the CPU buffer to the streamed data.
    template<class TransferFunction>
    bool CanStreamImageData(TransferFunction& transfer) const
    {
        return !IsReadable() && (transfer.GetFlags() & kKeepTextureImageData) == 0;
    }

protected:
    void RemoveFromTextureIDTable(TextureID id);
    void SetUploaded(bool uploaded) { m_Uploaded = uploaded; }

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;
    SharedTextureData* m_TexData = nullptr;
    int32_t m_UsageMode = 0;
    int32_t m_ColorSpace = 0;
    int32_t m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    bool m_Uploaded = false;
    Vector2f m_TexelSize{1.0f, 1.0f};
    int32_t m_MipCount = 1;
    StreamingInfo m_StreamData;
    int32_t m_ImageChangeCount = 0;
    StreamedUploadState m_StreamedUpload;
};

void RegisterTextureType();
