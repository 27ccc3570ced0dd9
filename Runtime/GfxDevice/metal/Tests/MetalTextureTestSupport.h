#pragma once

// The texture tests' fixture: uploads by texture format, the journalled
// region writes, passes and their submission, and the log lines written.

#include <cstring>

#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/MetalImageServices.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace metaltest
{
    // The journal is searched by this full selector. In a recorded call args[7] is the bytes per
    // row and args[8] the bytes per image.
    const char* const kRegionWrite = "replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:";

    class MetalTextureTest : public MetalDeviceTest
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTest::SetUp();
            InstallMetalImageServices();
            std::memcpy(m_SavedUsage, GetGraphicsCaps().formatUsage, sizeof(m_SavedUsage));
            m_SavedCaps = GetGraphicsCaps().metal;
        }
        void TearDown() override
        {
            std::memcpy(GetGraphicsCaps().formatUsage, m_SavedUsage, sizeof(m_SavedUsage));
            GetGraphicsCaps().metal = m_SavedCaps;
            MetalDeviceTest::TearDown();
        }

        // Whether the device samples a texture format as it is.
        static void SetSampled(int32_t textureFormat, bool sampled)
        {
            uint32_t& usage = GetGraphicsCaps().formatUsage[GetGraphicsFormat(textureFormat, false)];
            // Refusing a format clears its whole mask, not just the sampled bit, so no other use
            // of it is left either.
            usage = sampled ? (usage | 1u) : 0u;
        }

        void Upload(uint32_t id, int32_t dimension, int32_t textureFormat, int32_t width, int32_t height, int32_t mips,
                    const std::vector<uint8_t>& data, uint64_t faceSize = 0)
        {
            GfxTextureUpload u;
            // Cubes (4) and volumes (3) are described as dimension 2; the entry point chosen below
            // tells them apart.
            u.dimension = dimension == 4 || dimension == 3 ? 2 : dimension;
            u.data = data.empty() ? nullptr : data.data();
            u.size = data.size();
            u.faceSize = faceSize;
            u.width = width;
            u.height = height;
            u.graphicsFormat = GetGraphicsFormat(textureFormat, false);
            u.mipCount = mips;
            if (dimension == 4)
                gfx->UploadTextureCube(TextureID(id), &u);
            else if (dimension == 3)
                gfx->UploadTexture3D(TextureID(id), &u);
            else
                gfx->UploadTexture2D(TextureID(id), &u);
        }

        static std::vector<mtl::RecordedCall> RegionWrites()
        {
            std::vector<mtl::RecordedCall> writes;
            for (const mtl::journal::Entry& e : JournalOf(kRegionWrite))
                writes.push_back(e.calls[0]);
            return writes;
        }

        void BeginPass()
        {
            RenderTargetSetup setup = Targets(&MakeColor(), nullptr);
            gfx->SetRenderTargets(&setup);
            gfx->EnsureRenderPass();
        }

        void Submit()
        {
            gfx->EndCurrentRenderPass(true);
            // The wait makes the results readable on return; the next line opens a new command
            // buffer so that a test can go on encoding.
            gfx->GetCommandState().CommitCommandBuffer(kMetalCommitWaitCompleted);
            gfx->GetCommandState().EnsureCommandBuffer();
        }

        static std::vector<uint8_t> Bytes(mtl::Texture* t, uint32_t level = 0, uint32_t slice = 0)
        {
            const mtl::Size s = t->LevelSize(level);
            // Rows are packed without padding, so pixel (x, y) of a level starts at (y * width +
            // x) * BytesPerPixel.
            std::vector<uint8_t> out(size_t(s.width) * s.height * s.depth * t->BytesPerPixel());
            const size_t row = size_t(s.width) * t->BytesPerPixel();
            mtl::Region r;
            r.size = s;
            t->getBytes(out.data(), row, row * s.height, r, level, slice);
            return out;
        }

    private:
        uint32_t m_SavedUsage[kGraphicsFormatCount];
        GraphicsCapsMetal m_SavedCaps;
    };

}
