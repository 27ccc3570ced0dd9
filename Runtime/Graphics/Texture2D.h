#pragma once

// The texture of ordinary images: an optional CPU copy of its pixels in a
// shared block, the size the device gets (power-of-two rounding, padding or
// scaling), top mips skipped by the master texture limit, crunched data
// decompressed on upload, and its serialized form with the image data
// inline or in a resource file.

#include <atomic>

#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/StringFormat.h"

enum TextureCreationFlags : uint32_t
{
    kTextureCreateMipChain = 0x1,
    kTextureCreateUninitialized = 0x4,
    kTextureCreateKeepDeviceTexture = 0x8,
    kTextureCreateNativeTexture = 0x10,
    kTextureCreateUploadFlag8 = 0x20,
    kTextureCreateCrunched = 0x40,
};

enum
{
    kMaxTextureDimension = 16384,
};

// The upload of one texture's block of pixels to the device.
struct Texture2DUploadParams
{
    TextureID id;
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipCount = 1;
    int32_t mipsAlreadySkipped = 0;
    int32_t format = 0;
    int32_t fallbackFormat = 4;
    uint32_t uploadFlags = 0;
    int32_t usageMode = 0;
    int32_t colorSpace = 0;
    int32_t masterTextureLimit = 0;
    bool paddedLarger = false;
    bool downscaleFallback = false;
};
bool UploadTexture2DData(const Texture2DUploadParams& params, GfxDevice& device);

// How many top mips an upload of a width x height chain skips for a limit.
int32_t ComputeMipsToSkip(int32_t width, int32_t height, int32_t mipCount, int32_t limit, bool paddedLarger);

class Texture2D : public Texture
{
    DECLARE_RUNTIME_TYPE(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Texture2D(MemLabelId label);
    ~Texture2D() override;

    virtual void UploadToGPU();
    virtual int32_t GetTextureFormat() const { return m_TextureFormat == -1 ? 5 : m_TextureFormat; }
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags = kTextureCreateMipChain,
                             int32_t imageCount = 1, int32_t mipCount = -1, intptr_t nativeTexture = 0);
    virtual void RebuildMipMapsAndUpload();
    virtual void UpdateAndUpload() { UploadToGPU(); }
    virtual void RebuildMipMaps();

    TextureID GetTextureID() const override { return m_HasPaddedTexture ? m_PaddedTexID : m_TexID; }
    TextureID GetUnpaddedTextureID() const { return m_TexID; }
    TextureID GetPaddedTextureID() const { return m_PaddedTexID; }
    int32_t GetGPUWidth() const override { return m_GPUWidth; }
    int32_t GetGPUHeight() const override { return m_GPUHeight; }
    Vector2f GetTexelSize() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return m_TextureDimension; }
    bool IsReadable() const override { return m_IsReadable; }
    bool HasNativeNPOTSupport() const override;
    bool CanReloadData() const override;
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference* image, int32_t blitMode, bool matchMip, int32_t imageIndex) const override;
    bool FinishStreamedUpload() override;
    void ApplySettings() override;
    void FillAsyncUploadDescription(void* description) override;

    void CleanupBeforeDestroy() override;
    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void PostLoadAssetWork() override;

    void Apply(bool updateMips, bool makeUnreadable);
    bool GetWriteImage(ImageReference* image, int32_t imageIndex, int32_t mip);
    bool SetSharedData(SharedTextureData* other);
    void UnloadFromGPU();
    int32_t CountAddressableMips() const;

    SharedTextureData* GetTextureData() const { return m_TexData; }
    // The CPU pixels made private to this texture for writing (copies write into them).
    SharedTextureData* GetWritableTextureData()
    {
        if (m_TexData != nullptr)
        {
            UnshareTextureData(m_TexData);
            ++m_ImageChangeCount;
        }
        return m_TexData;
    }
    int32_t GetImageCount() const { return m_ImageCount; }
    // Whether every texel of the rectangle (inclusive, texels of the first
    // mip) had an alpha of 1 when the pixels last went to the device. False
    // wherever that is not known: streamed, compressed, mipmapped, padded or
    // scaled textures, and rectangles that leave the texture.
    bool AreUploadedTexelsOpaque(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // Whether every texel of the rectangle had the same colour, under the
    // same conditions.
    bool AreUploadedTexelsUniform(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // Counts the uploads those answers were taken from: a picture of what
    // the texture drew stays good while it is unchanged.
    uint32_t GetUploadedTexelsVersion() const { return m_UploadedTexelsVersion; }
    // A copy into the texture on the device (not through an upload).
    void NoteTexelsChangedOnDevice() { ++m_UploadedTexelsVersion; }
    int32_t GetCompleteImageSize() const { return m_CompleteImageSize; }
    uint32_t GetCreationFlags() const { return m_CreationFlags; }
    bool HasPaddedTexture() const { return m_HasPaddedTexture; }
    // Whether the streamed bytes can go to the device in the background: no
    // CPU copy is wanted, and the device takes them as read or from the
    // upload job's scaled and padded copies.
    bool CanUploadStreamedDataInBackground() const;
    // Whether the device takes the texture at its own size; else whether the
    // upload job's scaled and padded copies serve it.
    bool OwnSizeServes() const;
    bool NeedsPaddingJob() const;
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // Unreadable as Apply(..., true) leaves it: the CPU copy goes after upload.
    void MarkUnreadable() { m_IsReadable = false; m_MadeUnreadable = true; }
    bool GetStreamingMipmaps() const { return m_StreamingMipmaps; }
    int32_t GetStreamingMipmapsPriority() const { return m_StreamingMipmapsPriority; }
    void SetStreamingMipmaps(bool on, int32_t priority)
    {
        m_StreamingMipmaps = on;
        m_StreamingMipmapsPriority = priority;
    }

    // The mip streaming's record index (-1 when not streamed or not registered).
    int32_t GetStreamingIndex() const { return m_StreamingIndex; }
    void SetStreamingIndex(int32_t index) { m_StreamingIndex = index; }
    // Starts a background upload of the streamed data from the level, without
    // notification; false when none can start.
    bool RequestStreamedMip(int32_t mip);

    // The size the device gets along one axis.
    static int32_t GetGPUSize(int32_t size, bool hasMips, int32_t format);

    // CPU pixel access (Texture2DPixelAccess.cpp): single pixels with the
    // wrap modes as addressing, rectangles, whole levels, the back buffer.
    bool ValidatePixelAccess();
    void SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int32_t image, int32_t x, int32_t y);
    ColorRGBAf GetPixelBilinear(int32_t image, float u, float v);
    void SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int64_t count, const ColorRGBAf* colors,
                   int32_t mip, int32_t image);
    bool GetPixelsInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBAf* out, int32_t image);
    bool GetPixels32InRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBA32* out, int32_t image);
    bool GetPixels32(int32_t mip, ColorRGBA32* out, int64_t capacity);
    void SetPixels32(int32_t mip, const ColorRGBA32* colors, int64_t count);
    void ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                    int32_t destinationY, bool flip, bool recalculateMips);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    void DropTextureData();
    bool IsCrunched() const;
    // The streamed image data read at once from its resource file.
    bool ReadStreamedData();
    // What the reader found: checks that the stored sizes agree with the
    // bytes before any of them is kept.
    bool AcceptReadLayout(int32_t width, int32_t height, int32_t format, int32_t mipCount, int32_t imageSize,
                          int32_t imageCount, int32_t inlineBytes);
    void InstallReadLayout(int32_t width, int32_t height, int32_t format, int32_t mipCount, int32_t imageSize,
                           int32_t imageCount, bool allocate);
    void SwapImageBytes();

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    uint32_t m_UploadedTexelsVersion = 0;
    int32_t m_GPUWidth = 0;
    int32_t m_GPUHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_HasPaddedTexture = false;
    bool m_IsReadable = true;
    bool m_StreamingMipmaps = false;
    int32_t m_StreamingMipmapsPriority = 0;
    bool m_MadeUnreadable = false;
    TextureID m_PaddedTexID;
    int32_t m_StreamingIndex = -1;
    // One bit a texel, rows of m_OpaqueRowWords words, of the pixels of the
    // last upload: opaque, equal to the texel on its left, equal to the one
    // below it (the row before). Empty when not known.
    // The maps are made when first asked for, from the texture's own data,
    // if it has not changed since the upload (a texture whose data goes with
    // the upload has them made at once); a texture written again before
    // anyone asked answers "not known" (false) until its next upload.
    void NoteUploadedOpacity(bool deviceTakesOwnSize);
    void MakeUploadedOpacityMaps();
    void EnsureUploadedOpacityMaps() const
    {
        if (m_OpacityMapsPending.load(std::memory_order_acquire))
            const_cast<Texture2D*>(this)->MakePendingOpacityMaps();
    }
    void MakePendingOpacityMaps();
    std::atomic<bool> m_OpacityMapsPending{false};
    int32_t m_OpacityImageChange = 0;
    bool HoldsTexelRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // The rectangle lies within the texture (HoldsTexelRect); an empty one holds.
    bool AllTexelBits(const dynamic_array<uint64_t>& bits, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    dynamic_array<uint64_t> m_OpaqueTexels{kMemTexture};
    dynamic_array<uint64_t> m_SameAsLeftTexels{kMemTexture};
    dynamic_array<uint64_t> m_SameAsBelowTexels{kMemTexture};
    int32_t m_OpaqueRowWords = 0;
    int32_t m_OpaqueWidth = 0;
    int32_t m_OpaqueHeight = 0;
};

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (m_TexData != nullptr && transfer.IsWriting())
        UnshareTextureData(m_TexData);

    int32_t width = 0, height = 0, imageSize = 0, format = m_TextureFormat, mipCount = 1, imageCount = 0;
    if (m_TexData != nullptr)
    {
        width = m_TexData->m_Width;
        height = m_TexData->m_Height;
        format = m_TexData->m_Format;
        imageSize = (int32_t)m_TexData->m_ImageSize;
        imageCount = m_TexData->m_ImageCount;
        mipCount = m_TexData->m_MipCount;
    }
    else if (transfer.IsWriting())
        format = 0;
    transfer.Transfer(width, "m_Width", kFieldMetaRecordedSize);
    transfer.Transfer(height, "m_Height", kFieldMetaRecordedSize);
    transfer.Transfer(imageSize, "m_CompleteImageSize", kFieldMetaRecordedSize);
    transfer.Transfer(format, "m_TextureFormat", kFieldMetaRecorded);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        bool mipMap = false;
        transfer.Transfer(mipMap, "m_MipMap");
        mipCount = 1;
        if (mipMap && width > 0 && height > 0 && width <= kMaxTextureDimension && height <= kMaxTextureDimension)
        {
            int32_t gw = GetGPUSize(width, true, format), gh = GetGPUSize(height, true, format);
            int32_t m = std::max(gw, gh), n = 1;
            while (m > 1)
            {
                m >>= 1;
                ++n;
            }
            mipCount = n;
        }
    }
    else
        transfer.Transfer(mipCount, "m_MipCount", kFieldMetaRecordedSize);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_StreamingMipmaps, "m_StreamingMipmaps");
    transfer.Align();
    transfer.Transfer(m_StreamingMipmapsPriority, "m_StreamingMipmapsPriority");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", kFieldMetaRecordedSize);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kFieldMetaRecorded);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    if (transfer.IsReading())
        m_ColorSpace = m_ColorSpace > 0 ? 1 : 0;

    int32_t byteCount = 0;
    if (!transfer.IsReading() && m_TexData != nullptr && m_TexData->HasData() && m_StreamData.path.empty())
        byteCount = (int32_t)(m_TexData->m_ImageSize * (uint64_t)m_TexData->m_ImageCount);
    transfer.TransferTypelessDataHeader(byteCount, "image data");
    if (transfer.IsReading())
    {
        const bool accepted = AcceptReadLayout(width, height, format, mipCount, imageSize, imageCount, byteCount);
        if (accepted)
            InstallReadLayout(width, height, format, mipCount, imageSize, imageCount, byteCount > 0);
        else
        {
            InstallReadLayout(0, 0, format, 1, 0, 0, false);
            DropTextureData();
        }
        transfer.TransferTypelessData(byteCount, accepted && m_TexData != nullptr && byteCount > 0 ? m_TexData->GetData() : nullptr);
        if (accepted && (transfer.GetFlags() & kStoredByteOrderSwapped))
            SwapImageBytes();
    }
    else if (transfer.IsWriting())
    {
        const bool swap = (transfer.GetFlags() & kStoredByteOrderSwapped) != 0 && byteCount > 0;
        if (swap)
            SwapImageBytes();
        transfer.TransferTypelessData(byteCount, byteCount > 0 ? m_TexData->GetData() : nullptr);
        if (swap)
            SwapImageBytes();
    }
    else
        transfer.TransferTypelessData(byteCount, nullptr);
    transfer.TransferResourceImage("m_StreamData", m_StreamData);
}

void RegisterTexture2DType();

// A 2D texture the engine makes for itself: a new instance id, reset and
// awakened with the given mode; no managed peer.
Texture2D* CreateTexture2DFromCode(int awakeMode, MemLabelId label);
