/*
 * Calls the device's small state and surface operations and reads each effect back from what the
 * device exposes: dirty flags, surface records, the frame timing record and the constant buffer
 * pool. Each test makes its device with MakeDevice before it touches gfx. Most tests first bring
 * the state to a value the call must change or must leave alone, so that a call doing nothing
 * cannot pass for a right one. The stereo and constant buffer tests go through the pool of the
 * command state, where a buffer's key joins its name id and its size.
 */
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferPool.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace MetalSurfaceQueriesTestsFile
{
    using namespace metaltest;

    class MetalSmallOperations : public MetalDeviceTest
    {
    };

    TEST_F(MetalSmallOperations, RasterSettersMarkDirtyOnlyWhenTheValueChanges)
    {
        MakeDevice();
        const struct
        {
            const char* name;
            std::function<void(GfxDevice&, bool)> set; // the value or its opposite
            // Whether a change must also dirty the depth-stencil state. When it is false, the test
            // demands that this flag stays clear.
            bool depthStencilToo;
        } setters[] = {
            {"wireframe", [](GfxDevice& d, bool on) { d.SetWireframe(on); }, false},
            {"flip winding", [](GfxDevice& d, bool on) { d.SetFlipWinding(on); }, true},
            {"user back-face", [](GfxDevice& d, bool on) { d.SetUserBackfaceMode(on); }, true},
            {"forced cull", [](GfxDevice& d, bool on) { d.SetForceCullMode(on ? 2 : -1); }, false},
        };
        for (const auto& s : setters)
        {
            // The first call only brings the setter to a known value. The flags are cleared after
            // it, so the repeated call is the only one that could set them, and the call with
            // false is then a real change.
            s.set(*gfx, true);
            gfx->ClearDirtyFlags();
            s.set(*gfx, true);
            EXPECT_FALSE(gfx->IsRasterDirty()) << s.name << ": the same value";
            EXPECT_FALSE(gfx->IsDepthStencilDirty()) << s.name << ": the same value";
            s.set(*gfx, false);
            EXPECT_TRUE(gfx->IsRasterDirty()) << s.name;
            EXPECT_EQ(gfx->IsDepthStencilDirty(), s.depthStencilToo) << s.name;
        }
        // The depth bias is part of the raster state: always applied again.
        gfx->ClearDirtyFlags();
        // The flags were cleared just before, so the dirty raster state can only come from this
        // call. Both numbers are exact in a float and must come back unchanged, hence the plain
        // equality.
        gfx->SetGlobalDepthBias(1.5f, 2.0f);
        EXPECT_TRUE(gfx->IsRasterDirty());
        float bias = 0, slope = 0;
        gfx->GetGlobalDepthBias(bias, slope);
        EXPECT_EQ(bias, 1.5f);
        EXPECT_EQ(slope, 2.0f);
    }

    TEST_F(MetalSmallOperations, ACopiedDescriptionOfTheSameSurfaceKeepsWhatWasAskedOfIt)
    {
        MakeDevice();
        RenderSurfaceMetal& source = MakeDepth(64, 32);
        source.textureID = TextureID(7);
        source.resolveUsage = kResolveUsageKeepMSAA;
        source.depthFormat = 2;
        const struct
        {
            uint32_t id;
            uint16_t width;
            // True when both the id and the size match the source's 7 and 64 x 32. The second case
            // differs in the id alone and the third in the width alone, so either difference is
            // enough to make it another surface.
            bool same;
        } cases[] = {{7, 64, true}, {8, 64, false}, {7, 63, false}};
        for (const auto& c : cases)
        {
            RenderSurfaceMetal& to = MakeSurface(false, c.width, 32);
            to.textureID = TextureID(c.id);
            // Both values differ from the source's, which shows whether a field was kept or taken.
            // The first case must still read 0 and 1 after the copy, the other two
            // kResolveUsageKeepMSAA and 2. The texture and its id are taken over in each case.
            to.resolveUsage = 0;
            to.depthFormat = 1;
            gfx->CopyRenderSurfaceDesc(&to, &source);
            EXPECT_EQ(to.texture, source.texture) << c.id << " " << c.width;
            EXPECT_EQ(to.textureID, source.textureID);
            EXPECT_EQ(to.resolveUsage, c.same ? 0 : kResolveUsageKeepMSAA) << c.id << " " << c.width;
            EXPECT_EQ(to.depthFormat, c.same ? 1 : 2) << c.id << " " << c.width;
        }
        // A colour destination takes the source's format word whatever it was.
        RenderSurfaceMetal& color = MakeColor(64, 32);
        color.textureID = TextureID(9);
        color.depthFormat = 3;
        RenderSurfaceMetal& other = MakeSurface(true, 64, 32);
        // Same id and same size as the source, the very case in which a depth destination kept its
        // own format word.
        other.textureID = TextureID(9);
        gfx->CopyRenderSurfaceDesc(&other, &color);
        EXPECT_EQ(other.depthFormat, 3);
    }

    TEST_F(MetalSmallOperations, KeepingMultisampledContentsIsDroppedForAnActiveSurfaceWithoutStoreAndResolve)
    {
        MakeDevice();
        GraphicsCapsMetal& caps = GetGraphicsCaps().metal;
        // The caps are held by reference and the device reads them during the call, so the flag is
        // saved here and put back after the loop. Otherwise the last case's value would outlive
        // it.
        const bool saved = caps.hasMemorylessAndStoreAndResolve;
        RenderSurfaceMetal& active = MakeColor();
        RenderSurfaceMetal& depth = MakeDepth();
        RenderSurfaceMetal& idle = MakeColor();
        // Another record of the active colour surface shares its texture.
        RenderSurfaceMetal& alias = MakeSurface(true, 64, 32);
        // The alias is not in the target setup itself. It must still count as active, so the
        // device has to compare textures and not the addresses of the surface records.
        alias.texture = active.texture;
        const RenderTargetSetup setup = Targets(&active, &depth);
        gfx->SetRenderTargets(&setup);
        const struct
        {
            RenderSurfaceMetal* surface;
            bool storeAndResolve;
            // The flags asked for are 0x5, that is 0x4 and 0x1. Where 0x4 is dropped, 0x1 must
            // survive; a surface that is not bound, or a device with store and resolve, keeps
            // both.
            uint8_t expected;
        } cases[] = {
            {&active, false, 0x1}, {&alias, false, 0x1}, {&depth, false, 0x1},
            {&idle, false, 0x5},   {&active, true, 0x5},
        };
        for (const auto& c : cases)
        {
            caps.hasMemorylessAndStoreAndResolve = c.storeAndResolve;
            // The active surface appears in two cases, so the usage is reset to keep the result of
            // one call out of the next.
            c.surface->resolveUsage = 0;
            gfx->SetSurfaceUsageFlags(c.surface, 0x5);
            EXPECT_EQ(c.surface->resolveUsage, c.expected) << (c.surface == &idle) << c.storeAndResolve;
        }
        caps.hasMemorylessAndStoreAndResolve = saved;
        // A null surface must be accepted. There is no result to compare: returning at all is the
        // check.
        gfx->SetSurfaceUsageFlags(nullptr, 0x4);
    }

    TEST_F(MetalSmallOperations, TheFrameUserDataGoesToTheCurrentFrameRecord)
    {
        MakeDevice();
        const uint32_t info[3] = {1, 2, 3};
        // The expectation compares addresses and not contents: the frame record holds the caller's
        // pointer. The array therefore has to live as long as the record refers to it, and passing
        // null ends that.
        gfx->SetFrameUserData(const_cast<uint32_t*>(info));
        EXPECT_EQ(gfx->GetFrameTimingManager().Current().info, info);
        gfx->SetFrameUserData(nullptr);
        EXPECT_EQ(gfx->GetFrameTimingManager().Current().info, nullptr);
    }

    TEST_F(MetalSmallOperations, StereoEyesWriteTheEyeIndexAndTheirConstants)
    {
        MakeDevice();
        ISinglePassStereoImpl& stereo = *gfx;
        // Turned off first, so that the enabled state below can only come from setting the stereo
        // rectangles, even though the pointer is null.
        gfx->DisableScissor();
        stereo.StereoSetScissorRects(nullptr);
        EXPECT_TRUE(gfx->IsScissorEnabled());

        MetalConstantBufferPool& pool = gfx->GetCommandState().constantBuffers;
        const uint64_t eyeId = MetalConstantBufferPool::MakeBufferId(GetPropertyNameId("VezozStereoEyeIndex"), 16);
        const uint64_t globalsId = MetalConstantBufferPool::MakeBufferId(GetPropertyNameId("VezozStereoGlobals"), kStereoGlobalsSize);
        pool.AddBuffer(eyeId, 16, false, kMetalShaderVertex, 1);
        pool.AddBuffer(globalsId, kStereoGlobalsSize, false, kMetalShaderVertex, 2);
        const int32_t eyeRecord = pool.FindBuffer(eyeId);
        const int32_t globals = pool.FindBuffer(globalsId);
        // The pool must have picked out these two records by itself when they were added. The loop
        // below reads them by index and would look at the wrong bytes if the two disagreed, so a
        // mismatch stops the test here.
        ASSERT_EQ(pool.GetStereoEyeIndexRecord(), eyeRecord);
        ASSERT_EQ(pool.GetStereoGlobalsRecord(), globals);

        Matrix4x4f view;
        view.SetIdentity();
        // An offset in the right eye's view keeps it from being a plain identity matrix.
        view.Get(0, 3) = 5.0f;
        gfx->GetStereo().SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, view);
        const struct
        {
            int32_t eye;
            // When true, only the eye index is written and the globals keep their bytes.
            bool perDrawOnly;
            int32_t index;
            int32_t block; // -1: the globals are not written
        } cases[] = {
            {kStereoEyeRight, false, 1, kStereoBlockLeftRight},
            {kStereoEyeBoth, false, 0, kStereoBlockGlobals},
            {kStereoEyeLeft, true, 0, -1},
        };
        for (const auto& c : cases)
        {
            // 99 is none of the expected indices, so a call that fails to write the index is
            // caught even where the index should be 0.
            const int32_t marker = 99;
            pool.WriteData(eyeRecord, 0, &marker, sizeof(marker));
            // A copy is needed because RecordAddress gives the live bytes, which the call below
            // may overwrite.
            std::vector<uint8_t> before(pool.RecordAddress(globals), pool.RecordAddress(globals) + kStereoGlobalsSize);
            stereo.StereoBeginEye(c.eye, c.perDrawOnly);
            int32_t written = -1;
            std::memcpy(&written, pool.RecordAddress(eyeRecord), sizeof(written));
            EXPECT_EQ(written, c.index) << c.eye;
            const uint8_t* now = pool.RecordAddress(globals);
            // In the last case nothing may be written to the globals, so they must still hold the
            // bytes that the case for both eyes left there.
            const uint8_t* expected = c.block < 0 ? before.data() : gfx->GetStereo().GetBlock(c.block);
            EXPECT_EQ(std::memcmp(now, expected, kStereoGlobalsSize), 0) << c.eye;
        }
        // The per-eye block holds the right eye's view matrix.
        const uint8_t* block = gfx->GetStereo().GetBlock(kStereoBlockLeftRight);
        // The vector is filled with zeros. Without this check the comparisons above could pass on
        // blocks that were never filled.
        EXPECT_NE(std::memcmp(block, std::vector<uint8_t>(kStereoGlobalsSize).data(), kStereoGlobalsSize), 0);
    }
}

namespace MetalSurfaceQueriesTestsFile
{
    TEST_F(MetalSmallOperations, ConstantBuffersAreWrittenAndResizedByTheirNameId)
    {
        MakeDevice();
        MetalConstantBufferPool& pool = gfx->GetCommandState().constantBuffers;
        pool.AddBuffer(MetalConstantBufferPool::MakeBufferId(7, 16), 16, false, kMetalShaderFragment, 0);
        pool.AddBuffer(MetalConstantBufferPool::MakeBufferId(8, 32), 32, false, kMetalShaderFragment, 1);
        const int32_t record = pool.FindBuffer(MetalConstantBufferPool::MakeBufferId(7, 16));
        ASSERT_GE(record, 0);
        const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        gfx->UpdateConstantBuffer(7, values, 16);
        ASSERT_EQ(std::memcmp(pool.RecordAddress(record), values, 16), 0);
        // The size is part of the key: none of these is the buffer.
        const float other[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        gfx->UpdateConstantBuffer(7, nullptr, 0);
        gfx->UpdateConstantBuffer(7, other, 8);
        gfx->UpdateConstantBuffer(9, other, 16);
        EXPECT_EQ(std::memcmp(pool.RecordAddress(record), values, 16), 0);

        // Unknown ids and negative sizes change nothing.
        const uint32_t ids[4] = {8, 5, 7, 8};
        const int32_t sizes[4] = {64, 48, 32, -1};
        // Taken in pairs: 8 grows to 64 bytes, 5 is unknown, 7 grows to 32, and 8 with -1 is
        // ignored, so its 64 must stand. No pair may add a record.
        gfx->ResizeConstantBuffers(ids, sizes, 4, 0);
        EXPECT_EQ(pool.GetRecordCount(), 2);
        EXPECT_EQ(pool.GetRecord(record).size, 32u);
        EXPECT_EQ(pool.GetRecord(record).id, MetalConstantBufferPool::MakeBufferId(7, 32));
        // The pool has two records, at 0 and 1, so 1 - record is the index of the other one. Both
        // keep their index while their key changes with the size.
        EXPECT_EQ(pool.FindBuffer(MetalConstantBufferPool::MakeBufferId(8, 64)), 1 - record);
        // The resize leaves the block waiting for a layout, so the address is asked for again
        // below and not kept from before.
        EXPECT_EQ(pool.GetBlock(0).state, MetalConstantBufferPool::kNeedsLayout);
        // The new size takes the writes of the new key.
        gfx->UpdateConstantBuffer(7, values, 32);
        EXPECT_EQ(std::memcmp(pool.RecordAddress(record), values, 32), 0);
    }
}
