#pragma once

// The cube texture: six square faces of one size, stored as six images of
// the 2D texture's CPU data and uploaded as one device cube texture. It
// always samples with clamp.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"

// Sends a cube's six faces with all their mips; crunched data (flag bit 2)
// is decompressed first.
bool UploadCubeData(TextureID id, const uint8_t* data, uint64_t size, uint64_t faceSize, int32_t width, int32_t height,
                    int32_t mipCount, int32_t graphicsFormat, uint32_t uploadFlags, int32_t textureFormat, GfxDevice& device);

class Cubemap : public Texture2D
{
    DECLARE_RUNTIME_TYPE(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Cubemap(MemLabelId label);

    int32_t GetSliceCount() const override { return 6; }
    int32_t GetDimension() const override { return 4; }
    bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags = kTextureCreateMipChain,
                     int32_t imageCount = 6, int32_t mipCount = -1, intptr_t nativeTexture = 0) override;
    void UploadToGPU() override;
    void RebuildMipMaps() override;

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_SourceTextures, "m_SourceTextures");
        transfer.Align();
    }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

void RegisterCubemapType();
