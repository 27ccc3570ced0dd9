/*
 * Tests the resource side of the graphics device: texture and buffer ids, render surfaces, the
 * registry of scaled surfaces, reloads, and small helpers for sizes, formats and rectangles. Most
 * device tests use the GfxResources fixture, which makes a RecordingGfxDevice current and compares
 * the names and arguments of the calls it collects. Caps, module slots, the texture id pool and
 * the registry are global, so tests save and restore what they change or compare against a
 * starting value. The order of recorded calls is part of what is tested, which is why the log is
 * often cleared just before the step of interest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceResourceCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ScaledSurfaceRegistry.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

// This file's own names: its test program compiles as one unit.
namespace GfxDeviceResourcesTestsFile
{

namespace
{
    // A recording device made current, with a fresh scaled-surface registry.
    class GfxResources : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Drops a registry left by earlier code, so that the first GetScaledSurfaceRegistry()
            // in a test builds a new one against this device.
            DestroyScaledSurfaceRegistry();
            m_Previous = SetGfxDevice(&device);
        }
        void TearDown() override
        {
            DestroyScaledSurfaceRegistry();
            // Also replaces any other device that a test made current in the meantime.
            SetGfxDevice(m_Previous);
        }

        // Gives the argument texts of the matching calls, oldest first. Only the fixture's own
        // device is searched, not others a test creates.
        std::vector<std::string> CallsNamed(const char* name) const
        {
            std::vector<std::string> found;
            for (const RecordingGfxDevice::Call& call : device.calls)
                if (std::string(call.name) == name)
                    found.push_back(call.arguments);
            return found;
        }

        // The caller has to destroy the surface. Its texture id is 77, which the clone test looks
        // for again.
        RenderSurfaceBase* MakeColor(uint32_t flags, int32_t width = 256, int32_t height = 128)
        {
            RenderSurfaceDesc desc;
            desc.width = width;
            desc.height = height;
            desc.flags = flags;
            desc.format = 4;
            return device.CreateRenderColorSurface(TextureID(77), &desc);
        }

        RecordingGfxDevice device;
        GfxDevice* m_Previous = nullptr;
    };

    // Answers the platform creation as a real device would.
    class CreatingDevice : public RecordingGfxDevice
    {
    public:
        // The base recorder answers false here, which marks the surface as failed. These overrides
        // also record nothing, so a creation logs one call fewer.
        bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
        bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
    };
}

TEST(TextureIDPool, IdsStartAtElevenAndAFreedIdWaitsForAThousandAndTwentyFourLaterFrees)
{
    TextureIDPool pool;
    const TextureID first = pool.Allocate();
    EXPECT_EQ(first.m_ID, 11u);
    pool.Free(first);
    // 11 is waiting now, and the pool hands out a new id instead.
    EXPECT_EQ(pool.Allocate().m_ID, 12u);

    // 11 is first in line; it comes back only once more than 1,024 wait.
    std::vector<TextureID> live;
    // Takes ids 13 to 1036.
    for (int i = 0; i < 1024; ++i)
        live.push_back(pool.Allocate());
    for (int i = 0; i < 1023; ++i)
        pool.Free(live[i]);
    // The 1023 frees join the waiting 11, which makes 1024: the limit is reached but not passed.
    EXPECT_EQ(pool.GetWaitingCount(), 1024u);
    // At exactly 1024 waiting the pool still makes a new id, 1037.
    EXPECT_EQ(pool.Allocate().m_ID, 13u + 1024u);
    pool.Free(live[1023]);
    // The last free raised the count to 1025, so the oldest id comes back. That leaves 1024
    // waiting, and the next allocation is new again, 1038.
    EXPECT_EQ(pool.Allocate().m_ID, 11u);
    EXPECT_EQ(pool.Allocate().m_ID, 14u + 1024u);

    const uint32_t waiting = pool.GetWaitingCount();
    // Id 0 is ignored when freed; otherwise it would queue up and be handed out some day.
    pool.Free(TextureID(0));
    EXPECT_EQ(pool.GetWaitingCount(), waiting);
}

TEST(TextureIDPool, ThreadsNeverHoldTheSameIdAtOnce)
{
    TextureIDPool pool;
    // One list per thread, sized before the threads start, so that each thread writes to its own
    // element without a lock.
    std::vector<std::vector<uint32_t>> held(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it while the
        // thread runs.
        threads.emplace_back([&pool, &held, t] {
            std::vector<TextureID> mine;
            for (int round = 0; round < 2000; ++round)
            {
                mine.push_back(pool.Allocate());
                // Every third round gives back the oldest id, so frees and allocations from
                // different threads interleave.
                if (round % 3 == 2)
                {
                    pool.Free(mine.front());
                    mine.erase(mine.begin());
                }
            }
            for (TextureID id : mine)
                held[t].push_back(id.m_ID);
        });
    }
    // The lists may be read only after every thread has finished writing.
    for (std::thread& thread : threads)
        thread.join();
    std::vector<uint32_t> all;
    for (const std::vector<uint32_t>& ids : held)
        all.insert(all.end(), ids.begin(), ids.end());
    std::sort(all.begin(), all.end());
    // Sorting puts equal ids side by side, so finding no equal neighbours means that no id is held
    // twice.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Rounds 2, 5, up to 1997 free an id, 666 in total, which leaves 1334 ids per thread.
    EXPECT_EQ(all.size(), 4u * (2000 - 666));
}

TEST_F(GfxResources, TheDeviceHandsOutPoolIdsAndConsecutiveBufferIds)
{
    const TextureID id = device.AllocateTextureID();
    device.FreeTextureID(id);
    // The freed id is still waiting in the pool, so the next one is new.
    EXPECT_EQ(device.AllocateTextureID().m_ID, id.m_ID + 1);
    device.FreeTextureID(TextureID(0));

    const uint32_t buffer = device.AllocateBufferID();
    EXPECT_EQ(device.AllocateBufferID(), buffer + 1);
    device.FreeBufferID(buffer);
    // Buffer ids simply count upwards here: the freed number is not handed out again by the next
    // allocation.
    EXPECT_EQ(device.AllocateBufferID(), buffer + 2);
}

TEST_F(GfxResources, OwnedTextureIdsAreFreedWithTheDevice)
{
    // The pool is shared by the whole program, so the test compares with the count it found.
    const uint32_t before = GetTextureIDPool().GetWaitingCount();
    {
        // The inner scope ends the device's life before the count is read; its destructor returns
        // both ids.
        RecordingGfxDevice owner;
        owner.AllocateOwnedTextureID();
        owner.AllocateOwnedTextureID();
    }
    EXPECT_EQ(GetTextureIDPool().GetWaitingCount(), before + 2);
}

TEST(GfxDeviceUtilities, ShaderLevelsOfCapabilityWords)
{
    struct Case
    {
        uint32_t caps;
        int32_t index;
        int32_t level;
    };
    // The indices 0 to 7 stand for levels 20, 25, 30, 35, 40, 45, 46 and 50. A word of 0 gives
    // level 30 and not the lowest, which takes 0x1.
    const Case cases[] = {
        {0x1FEB, 4, 40}, {0, 2, 30}, {0x4001, 5, 45}, {0x1, 0, 20}, {0x21, 1, 25},
        {0x13DFEB, 7, 50}, {0x131FEB, 6, 46}, {0x24001, 7, 50}, {0x8, 2, 30}, {0xC01, 3, 35},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetGraphicsShaderLevelIndex(c.caps), c.index) << std::hex << c.caps;
        EXPECT_EQ(GetGraphicsShaderLevel(c.caps), c.level) << std::hex << c.caps;
    }
}

TEST(GfxDeviceUtilities, FitRectKeepAspectCentresTheSource)
{
    struct Case
    {
        int32_t sw, sh, tw, th;
        RectInt expected;
    };
    // For 1920 by 1080 in a 1000 square the width is the limit: the height is 1000 * 1080 / 1920 =
    // 562.5, cut to 562, and the offset is (1000 - 562) / 2 = 219. A source side of 0 gives an
    // empty rectangle, and a smaller source is enlarged to fit.
    const Case cases[] = {
        {1920, 1080, 1000, 1000, RectInt(0, 219, 1000, 562)},
        {1080, 1920, 1000, 1000, RectInt(219, 0, 562, 1000)},
        {0, 1080, 1000, 1000, RectInt(0, 0, 0, 0)},
        {1920, 0, 1000, 1000, RectInt(0, 0, 0, 0)},
        {500, 500, 1000, 1000, RectInt(0, 0, 1000, 1000)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRectKeepAspect(c.sw, c.sh, c.tw, c.th), c.expected) << c.sw << "x" << c.sh;
}

TEST(GfxDeviceUtilities, MipSkipKeepsTheTextureWithinTheLargestSize)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t saved = caps.maxTextureSize;
    // Fixes the limit so that the results do not depend on the machine; the saved value goes back
    // at the end.
    caps.maxTextureSize = 2048;
    // No skip is requested, but 4096 must be halved once to fit in 2048.
    EXPECT_EQ(ComputeMipSkip(0, 13, 4096, 4096, false), 1);
    // A request stops at 8 texels, less one with keepOne; never past the last mip.
    EXPECT_EQ(ComputeMipSkip(3, 13, 1024, 1024, false), 3);
    EXPECT_EQ(ComputeMipSkip(3, 13, 1024, 1024, true), 2);
    // Four mips are requested, but 32 halved twice is already 8, so the skip stops at 2.
    EXPECT_EQ(ComputeMipSkip(4, 5, 32, 32, false), 2);
    // With a single mip nothing can be skipped, even though the texture is over the limit.
    EXPECT_EQ(ComputeMipSkip(0, 1, 4096, 4096, false), 0);

    int32_t width = 4096, height = 4096, skip = -1;
    uint32_t offset = 0;
    // Width, height and skip are outputs as well, so the sizes have to be set again before the
    // next call.
    EXPECT_TRUE(SkipMipsForLimit(0, 4, 13, offset, width, height, skip, false));
    EXPECT_EQ(skip, 1);
    EXPECT_EQ(width, 2048);
    width = height = 4096;
    // False reports that the texture could not be brought within the limit, since its only mip is
    // 4096 wide.
    EXPECT_FALSE(SkipMipsForLimit(0, 4, 1, offset, width, height, skip, false));
    caps.maxTextureSize = saved;
}

TEST(GfxDeviceUtilities, UncompressedFallbackIsRgbaHalfOnlyWhereSampled)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t saved = caps.formatUsage[48];
    // Entry 48 decides the fallback of format 24: format 4 while it is zero, 17 once it is not.
    // Format 10 falls back to 4 even then.
    caps.formatUsage[48] = 0;
    EXPECT_EQ(GetUncompressedFallbackFormat(24), 4);
    caps.formatUsage[48] = 1;
    EXPECT_EQ(GetUncompressedFallbackFormat(24), 17);
    EXPECT_EQ(GetUncompressedFallbackFormat(10), 4);
    caps.formatUsage[48] = saved;
    EXPECT_EQ(GetStaticBatchIndexLimit(), 393216u);
}

TEST(GfxDeviceUtilities, RectanglesFlipOnBackBuffersAndFlippedSurfaces)
{
    // The braces zero every field, so the surface starts out neither flipped nor a back buffer.
    RenderSurfaceBase surface{};
    surface.height = 1000;
    RectInt rect(5, 100, 50, 200);
    FlipRectForSurface(&surface, rect);
    EXPECT_EQ(rect, RectInt(5, 100, 50, 200));
    // A null surface is accepted and leaves the rectangle as it was.
    FlipRectForSurface(nullptr, rect);
    EXPECT_EQ(rect, RectInt(5, 100, 50, 200));

    surface.backBuffer = 1;
    FlipRectForSurface(&surface, rect);
    // The new y is 1000 - 100 - 200 = 700, measured from the opposite edge.
    EXPECT_EQ(rect, RectInt(5, 700, 50, 200));

    surface.backBuffer = 0;
    surface.flags = kSurfaceCreateFlipped;
    rect = RectInt(0, 900, 10, 300);
    FlipRectForSurface(&surface, rect);
    // Here y would be 1000 - 900 - 300 = -200. The part outside the surface is cut off, leaving y
    // at 0 and a height of 100.
    EXPECT_EQ(rect, RectInt(0, 0, 10, 100));
}

TEST_F(GfxResources, CreationFillsTheRecordAndMarksAFailedPlatformSurface)
{
    RenderSurfaceBase* surface = MakeColor(kSurfaceCreateMipmap | kSurfaceCreateMemoryless);
    EXPECT_EQ(surface->textureID.m_ID, 77u);
    EXPECT_EQ(surface->width, 256);
    EXPECT_EQ(surface->scaledHeight, 128);
    EXPECT_EQ(surface->samples, 1);
    // 256 halves down to 1 in 9 levels, counted from the larger side.
    EXPECT_EQ(surface->mipCount, 9);
    EXPECT_EQ(surface->colorSurface, 1);
    // A memoryless surface has no contents to load or keep, so both actions become don't care.
    EXPECT_EQ(surface->loadAction, kRenderBufferLoadDontCare);
    EXPECT_EQ(surface->storeAction, kRenderBufferStoreDontCare);
    // The recording device's platform creation answers false.
    EXPECT_EQ(surface->flags & kSurfaceCreateFailed, kSurfaceCreateFailed);
    // The platform is asked last, after the record has been allocated and sized. A failed surface
    // still comes back as a record, and the caller must destroy it.
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"CreateRenderColorSurface", "AllocRenderSurface",
                                                        "GetPlatformRenderSurfaceSize", "CreateColorRenderSurfacePlatform"}));

    RenderSurfaceDesc desc;
    desc.width = desc.height = 16;
    desc.depth = 64;
    desc.dimension = kTexDimension3D;
    desc.flags = kSurfaceCreateMipmap;
    RenderSurfaceBase* volume = device.CreateRenderDepthSurface(TextureID(5), &desc);
    EXPECT_EQ(volume->colorSurface, 0);
    // Depth counts for a volume: 64 gives 7 levels, where 16 alone would give 5.
    EXPECT_EQ(volume->mipCount, 7);
    EXPECT_EQ(CallsNamed("CreateDepthRenderSurfacePlatform").size(), 1u);

    // The pointer is passed by reference and set to null, so the caller keeps no stale pointer.
    device.DestroyRenderSurface(surface);
    device.DestroyRenderSurface(volume);
    EXPECT_EQ(surface, nullptr);
}

TEST_F(GfxResources, DestructionEndsGeometryJobsAndLeavesBackBuffersAlone)
{
    RenderSurfaceBase* surface = MakeColor(0);
    device.calls.clear();
    device.DestroyRenderSurface(surface);
    EXPECT_EQ(surface, nullptr);
    // Geometry jobs are ended before the platform surface goes away, and the record itself is
    // released last.
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"DestroyRenderSurface", "EndGeometryJobFrame",
                                                        "DestroyRenderSurfacePlatform", "DeallocRenderSurface"}));

    RenderSurfaceBase* color = MakeColor(0);
    // The device fills its own back buffer record from this surface, so the original still belongs
    // to the caller and is destroyed at the end.
    device.SetBackBufferColorDepthSurface(color, nullptr);
    RenderSurfaceBase* backBuffer = device.GetBackBufferColorSurface();
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_NE(backBuffer, color);
    EXPECT_EQ(backBuffer->backBuffer, 1);
    EXPECT_EQ(backBuffer->width, 256);
    EXPECT_EQ(device.GetBackBufferDepthSurface(), nullptr);
    device.calls.clear();
    device.DestroyRenderSurface(backBuffer);
    // Only the request is logged: nothing is released and the caller's pointer is not cleared.
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"DestroyRenderSurface"}));
    EXPECT_EQ(backBuffer, device.GetBackBufferColorSurface());
    device.DestroyRenderSurface(color);
}

TEST_F(GfxResources, CloneNamesTheNewTextureAndAliasesTheOld)
{
    RenderSurfaceBase* source = MakeColor(0, 64, 32);
    device.calls.clear();
    RenderSurfaceBase* clone = device.CloneRenderSurface(TextureID(90), source);
    EXPECT_EQ(clone->textureID.m_ID, 90u);
    EXPECT_EQ(clone->width, 64);
    // The platform gets the new record together with the source's texture id, 77, not the clone's
    // 90.
    EXPECT_EQ(CallsNamed("AliasRenderSurfacePlatform"), (std::vector<std::string>{"ptr, 77"}));
    device.DestroyRenderSurface(clone);
    device.DestroyRenderSurface(source);
}

TEST_F(GfxResources, TheBaseRefusesAsynchronousReadback)
{
    GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
    EXPECT_EQ(data->status, 0x7FFFFFFFu);
    AsyncReadbackRequest request;
    GfxLogCapture log;
    device.RequestAsyncReadback(&request, data);
    device.RequestAsyncReadback(nullptr, data);
    // Two requests leave a single message: the one without a request object adds none.
    EXPECT_EQ(log.messages, (std::vector<std::string>{"This GfxDevice does not support asynchronous readback"}));
    // The refused request ends with the same status that the data had on creation.
    EXPECT_EQ(request.status, 0x7FFFFFFFu);
    device.DeleteAsyncReadbackData(data);
    device.DeleteAsyncReadbackData(nullptr);

    FrameTimingManager timing;
    EXPECT_EQ(timing.GetDisplayRefreshRate(), 0.0);
    EXPECT_EQ(timing.GetReservedValueA() + timing.GetReservedValueB(), 0u);
}

TEST_F(GfxResources, ReloadReachesTheTextureSlotsAndRefusesShaders)
{
    // Static, because lambdas without captures are needed to convert to plain function pointers,
    // and they can still reach it.
    static std::vector<std::string> s_Reloads;
    s_Reloads.clear();
    GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    const GfxDeviceModuleSlots saved = slots;
    slots.reloadAllTextures = [] { s_Reloads.push_back("textures"); };
    slots.recreateAllRenderTextures = [] { s_Reloads.push_back("render textures"); };
    // Kept in variables because unregistering needs the same pointers that were registered.
    void (*releasing)() = [] { s_Reloads.push_back("module release"); };
    void (*recreated)() = [] { s_Reloads.push_back("module rebuild"); };
    GetGfxDeviceResourcesReleasingCallbacks().Register(releasing);
    GetGfxDeviceResourcesRecreatedCallbacks().Register(recreated);
    GfxLogCapture log;
    device.ReloadResources(4 | 1);
    // Modules let go of their resources before the textures reload and rebuild only after the
    // render textures exist again.
    EXPECT_EQ(s_Reloads, (std::vector<std::string>{"module release", "textures", "render textures",
                                                   "module rebuild"}));
    EXPECT_TRUE(log.messages.empty());
    // Shaders alone reload nothing, so the modules keep what they hold.
    device.ReloadResources(2);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Cannot reload shaders on this platform"}));
    // Still the four entries from the first reload.
    EXPECT_EQ(s_Reloads.size(), 4u);
    GetGfxDeviceResourcesReleasingCallbacks().Unregister(releasing);
    GetGfxDeviceResourcesRecreatedCallbacks().Unregister(recreated);
    slots = saved;
}

TEST_F(GfxResources, ScalableSurfacesJoinTheRegistryAndAreScaledOnlyWhenTheScaleIsNotOne)
{
    CreatingDevice creating;
    // Surfaces made through this device are scaled through it too; TearDown makes the former
    // device current again.
    SetGfxDevice(&creating);
    RenderSurfaceDesc desc;
    desc.width = desc.height = 64;
    desc.flags = kSurfaceCreateDynamicScale;
    RenderSurfaceBase* scaled = creating.CreateRenderColorSurface(TextureID(1), &desc);
    ScaledSurfaceRegistry& registry = GetScaledSurfaceRegistry();
    EXPECT_TRUE(registry.Contains(scaled));

    // Excluded depth and failed surfaces stay out.
    desc.flags = kSurfaceCreateDynamicScale | kSurfaceCreateNoDepthScale;
    RenderSurfaceBase* depth = creating.CreateRenderDepthSurface(TextureID(2), &desc);
    desc.flags = kSurfaceCreateDynamicScale;
    // Created on the fixture's device, whose platform creation fails, so the dynamic scale flag
    // alone does not get it registered.
    RenderSurfaceBase* failed = device.CreateRenderColorSurface(TextureID(3), &desc);
    EXPECT_FALSE(registry.Contains(depth));
    EXPECT_FALSE(registry.Contains(failed));
    EXPECT_TRUE(std::none_of(creating.calls.begin(), creating.calls.end(),
                             [](const RecordingGfxDevice::Call& c) { return std::string(c.name) == "SetSurfaceScale"; }));

    // The log is cleared after the scale changes, so the count below covers just the next
    // creation.
    registry.SetScale(0.5f, 0.75f);
    creating.calls.clear();
    RenderSurfaceBase* later = creating.CreateRenderColorSurface(TextureID(4), &desc);
    // Create, allocate, ask for the size, then scale: the platform step is not logged by
    // CreatingDevice.
    ASSERT_EQ(creating.calls.size(), 4u);
    EXPECT_EQ(creating.calls[3].name, std::string("SetSurfaceScale"));
    EXPECT_EQ(creating.calls[3].arguments, "ptr, 0.5, 0.75");

    creating.DestroyRenderSurface(scaled);
    creating.DestroyRenderSurface(later);
    // Destroying a surface takes it out of the registry as well, so no pointer to it stays behind.
    EXPECT_EQ(registry.GetSurfaceCount(), 0u);
    creating.DestroyRenderSurface(depth);
    device.DestroyRenderSurface(failed);
}

TEST_F(GfxResources, RemovingAnUnknownSurfaceAnswersFalseButStillRestoresItsScale)
{
    ScaledSurfaceRegistry& registry = GetScaledSurfaceRegistry();
    RenderSurfaceBase surface{};
    // Creating the registry makes a device call of its own, which must not be counted here.
    device.calls.clear();
    EXPECT_FALSE(registry.RemoveSurface(&surface, true));
    // At a scale of 1 there is nothing to restore, so the device is not called even though that
    // was asked for.
    EXPECT_TRUE(device.calls.empty());

    registry.SetScale(0.5f, 0.5f);
    device.calls.clear();
    // The second argument asks for the restore; with false the device is left alone at any scale.
    EXPECT_FALSE(registry.RemoveSurface(&surface, false));
    EXPECT_TRUE(device.calls.empty());
    EXPECT_FALSE(registry.RemoveSurface(&surface, true));
    ASSERT_EQ(device.calls.size(), 1u);
    // The scale goes back to 1 although the surface was never registered, so the returned false
    // does not mean that nothing happened.
    EXPECT_EQ(device.calls[0].arguments, "ptr, 1, 1");

    registry.AddSurface(&surface);
    // The surface lives on the stack and has to leave the registry before the test returns.
    EXPECT_TRUE(registry.RemoveSurface(&surface, false));
}

TEST_F(GfxResources, TheRegistryHandsTheDeviceOneFrameRecordWhenCreated)
{
    GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    const GfxDeviceModuleSlots saved = slots;
    // Set before the registry exists, because the first frame record takes its vSync count during
    // creation.
    slots.activeVSyncCount = [] { return 2; };
    device.calls.clear();
    ScaledSurfaceRegistry& registry = GetScaledSurfaceRegistry();
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"SetFrameUserData"}));
    // Record 0 was filled during creation, so the next one to write is 1.
    EXPECT_EQ(registry.GetNextFrameRecord(), 1);
    EXPECT_EQ(registry.GetFrameRecord(0).vSyncCount, 2);
    EXPECT_EQ(registry.GetFrameRecord(0).widthScale, 1.0f);
    EXPECT_EQ(registry.GetWidthScale(), 1.0f);
    EXPECT_EQ(registry.GetHeightScale(), 1.0f);
    slots = saved;
}

}  // namespace GfxDeviceResourcesTestsFile
