// Barrier tracking, random-write slots, image binding, staged counters and
// loose compute uniforms.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/opengles/BarrierTrackerGLES.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesBarrierCounter.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordingSupport.h"

namespace BarrierTrackerGLESTestsFile
{
using GlesPictureSupport::MesaDevice;
using GlesRecordingSupport::RecordingDevice;

// A macro rather than a helper function, because ASSERT_TRUE returns from the function it stands
// in: a device whose context failed ends the test itself, with the context's own error text in the
// report.
#define ASSERT_MESA(m) ASSERT_TRUE((m).context.Ok()) << (m).context.Error()

TEST(BarrierTrackerGLES, RandomWriteSlotsRefuseIndicesOutsideTheEight)
{
    RandomWriteTargetsGLES targets;
    GfxLogCapture log;
    // Slot 3 is taken first so that GetHighest has a value to keep: the refused indices 8 and -1,
    // one past the end and one before the start, must leave it at 3.
    targets.SetBuffer(3, 77);
    for (int index : {8, -1})
    {
        targets.SetTexture(index, 5);
        EXPECT_EQ(targets.GetHighest(), 3) << index;
    }
    // One message per refused index, so the two bad calls give exactly two.
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "Random write target index out of bounds"), 2);
    // A slot holds a buffer or a texture, not both: putting texture 12 into slot 3 drops buffer 77
    // from it, which then reads back as 0.
    targets.SetTexture(3, 12);
    EXPECT_EQ(targets.GetBuffer(3), 0u);
    EXPECT_EQ(targets.GetTexture(3), 12u);
    targets.Clear();
    EXPECT_FALSE(targets.HasActive());
}

TEST(BarrierTrackerGLES, AFlushWithNothingPendingStillEndsTheCommandsRelevantBits)
{
    RecordingDevice r;
    BarrierTrackerGLES barriers;
    // The relevant set describes one coming command. The flush puts it back to the draw set even
    // though no bit is pending, so a dispatch has to name its set again before its own flush.
    barriers.SetRelevant(kBarrierDispatchSet);
    barriers.FlushPendingBarriers(r.layer);
    EXPECT_EQ(barriers.GetRelevant(), kBarrierDrawSet) << "the next command is a draw unless it says otherwise";
}

TEST(BarrierTrackerGLES, PendingBitsWaitForACommandThatCanNeedThem)
{
    RecordingDevice r;
    BarrierTrackerGLES barriers;
    barriers.SetRelevant(kBarrierDrawSet);
    // Write time 5 is later than this bit's last barrier, since none was issued yet, so the use
    // leaves the bit pending. The draw set does not contain the command bit, so the first flush
    // issues nothing and keeps it; the indirect draw set does contain it, and the second flush
    // issues that bit alone.
    barriers.UseDeferred(5, kBarrierCommand);
    barriers.FlushPendingBarriers(r.layer);
    EXPECT_EQ(r.Count("glMemoryBarrier"), 0u);
    EXPECT_EQ(barriers.GetPending(), kBarrierCommand);
    barriers.SetRelevant(kBarrierIndirectDrawSet);
    barriers.FlushPendingBarriers(r.layer);
    const std::vector<GlesCall> issued = r.Of("glMemoryBarrier");
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(issued[0].args[0], kBarrierCommand);
    EXPECT_EQ(barriers.GetPending(), 0u);
    EXPECT_EQ(barriers.GetRelevant(), kBarrierDrawSet);

    // An immediate use of a resource written before the last barrier costs nothing.
    barriers.IssueBarrierIfNeeded(r.layer, 1, kBarrierCommand);
    // Still the one barrier from the flush: it also moved this bit's last-barrier time on, so a
    // write at time 1 already lies behind it.
    EXPECT_EQ(r.Count("glMemoryBarrier"), 1u);
}

// An immediate use issues its bit at once only for a resource written after
// that bit's last barrier; the barrier moves the clock on and settles the
// bit if it was pending.
TEST(BarrierTrackerGLES, AnImmediateUseIssuesOnlyForAWriteAfterTheLastBarrier)
{
    RecordingDevice r;
    BarrierTrackerGLES barriers;
    // Leaves the bit pending without a flush, so that the first immediate barrier below has
    // something to settle.
    barriers.UseDeferred(1, kBarrierBufferUpdate);
    ASSERT_EQ(barriers.GetPending(), kBarrierBufferUpdate);
    struct Case
    {
        uint64_t writeTime;
        bool issued;
    };
    // The clock starts at 1: the first barrier is stamped 1, so a write at 1
    // is behind it and a write at 2 is not.
    const Case cases[] = {{1, true}, {1, false}, {0, false}, {2, true}};
    // The cases share one tracker and depend on their order. Write 1 issues and is stamped 1,
    // moving the clock to 2; writes 1 and 0 are then not newer than the stamp; write 2 is, so it
    // issues, is stamped 2 and moves the clock to 3.
    for (const Case& c : cases)
    {
        const size_t before = r.Count("glMemoryBarrier");
        const uint64_t clock = barriers.GetClock();
        barriers.IssueBarrierIfNeeded(r.layer, c.writeTime, kBarrierBufferUpdate);
        EXPECT_EQ(r.Count("glMemoryBarrier") - before, c.issued ? 1u : 0u) << c.writeTime;
        EXPECT_EQ(barriers.GetClock(), clock + (c.issued ? 1 : 0)) << c.writeTime;
        if (c.issued)
        {
            EXPECT_EQ(r.Of("glMemoryBarrier").back().args[0], kBarrierBufferUpdate);
            // The stamp is the clock's value before the call; the clock moves on after stamping,
            // so a later write can be told from one the barrier covered.
            EXPECT_EQ(barriers.GetLastBarrier(GetBarrierIndex(kBarrierBufferUpdate)), clock);
        }
    }
    EXPECT_EQ(barriers.GetPending(), 0u) << "the immediate barrier settled the pending bit";
}

// Image units take no sRGB formats, so an sRGB texture has to go through a view of the matching
// linear format. The view begins at the requested mip, which makes that mip the view's level 0; a
// linear texture is bound directly at its real level.
TEST(BarrierTrackerGLES, AnSRGBTextureIsBoundThroughAViewAtItsOwnLevelZero)
{
    RecordingDevice r;
    r.caps.gles.hasTextureView = true;
    BarrierTrackerGLES barriers;
    struct Case
    {
        uint32_t internalFormat;
        int mip;
        uint64_t viewFormat;
        uint64_t boundLevel;
    };
    // With mip 2, the sRGB texture expects an RGBA8 view starting at level 2 and bound at level 0,
    // and the RGBA8 texture expects itself bound at level 2. A viewFormat of 0 means that no view
    // is expected.
    const Case cases[] = {{GL_SRGB8_ALPHA8, 2, GL_RGBA8, 0}, {GL_RGBA8, 2, 0, 2}};
    for (const Case& c : cases)
    {
        r.recorder.Clear();
        TextureRecordGLES record;
        record.name = 40;
        record.internalFormat = c.internalFormat;
        record.depth = 1;
        // BindTextureImage finds the record through this id. The map refers to a local of the loop
        // body, so the entry is taken out again at the end of the pass, before the record goes.
        GetResourceIDMap().UpdateResource(461, &record);
        BindTextureImage(r.layer, barriers, 461, 1, c.mip);
        const std::vector<GlesCall> views = r.Of("glTextureView");
        ASSERT_EQ(views.size(), c.viewFormat != 0 ? 1u : 0u);
        if (!views.empty())
        {
            EXPECT_EQ(views[0].args[3], c.viewFormat);
            EXPECT_EQ(views[0].args[4], (uint64_t)c.mip) << "the view starts at the requested mip";
            EXPECT_EQ(views[0].args[5], 1u);
        }
        const std::vector<GlesCall> binds = r.Of("glBindImageTexture");
        ASSERT_EQ(binds.size(), 1u);
        EXPECT_EQ(binds[0].args[2], c.boundLevel);
        EXPECT_EQ(binds[0].args[1], c.viewFormat != 0 ? record.viewName : 40u);
        // Binding for writing stamps the record one past the clock. A barrier issued at the
        // present clock value is stamped with that value, so it still counts as older than this
        // write and a later use asks for its own.
        EXPECT_EQ(record.writeTime, barriers.GetClock() + 1);
        GetResourceIDMap().UpdateResource(461, nullptr);
    }
}

TEST(BarrierTrackerGLES, LooseUniformsWarnAboutExcessAndRefuseShortData)
{
    RecordingDevice r;
    GfxLogCapture log;
    const float data[5] = {1, 2, 3, 4, 5};
    ComputeUniformGLES float4;
    float4.columns = 4;
    float4.location = 3;
    // Sizes are in bytes and elements are 4 bytes wide: 20 bytes are 5 elements for a vector of 4,
    // so four are set and the call succeeds with a warning. 12 bytes are 3 elements, too few, so
    // nothing is set and the call returns false, which is why one GL call is counted.
    EXPECT_TRUE(SetComputeUniformGLES(r.layer, 9, float4, 20, data));
    EXPECT_FALSE(SetComputeUniformGLES(r.layer, 9, float4, 12, data));
    EXPECT_EQ(r.Count("glProgramUniform4fv"), 1u);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0], "ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. The excess data is being discarded.");
    EXPECT_EQ(log.messages[1], "ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. Could not set uniform.");

    ComputeUniformGLES matrix;
    matrix.rows = 3;
    matrix.columns = 4;
    // 3 rows by 4 columns of 4-byte floats are exactly 48 bytes. The record's rows come first in
    // the name of the entry point that is chosen.
    EXPECT_TRUE(SetComputeUniformGLES(r.layer, 9, matrix, 48, data));
    EXPECT_EQ(r.Count("glProgramUniformMatrix3x4fv"), 1u);
}

// Reads one 32-bit word of a GL buffer at a byte offset by mapping just those 4 bytes. A failed
// mapping gives 0xFFFFFFFF, which differs from the counter values 5, 7 and 9 used below and so
// fails the comparison.
uint32_t ReadWord(MesaDevice& m, uint32_t buffer, int offset)
{
    const void* p = m.layer.MapGLBufferRange(buffer, kGLBufferCopyRead, offset, 4, GL_MAP_READ_BIT);
    uint32_t value = 0xFFFFFFFFu;
    if (p != nullptr)
        std::memcpy(&value, p, 4);
    m.layer.UnmapGLBuffer(buffer, kGLBufferCopyRead);
    return value;
}

TEST(BarrierTrackerGLES, ACounterSlotTakenOverIsCopiedBackToItsOwner)
{
    MesaDevice m;
    ASSERT_MESA(m);
    BarrierTrackerGLES barriers;
    CounterStagingGLES staging;
    ComputeBufferRecordGLES first, second;
    const uint32_t five = 5, nine = 9;
    first.counterBuffer = m.layer.CreateGLBuffer(kGLBufferCopyWrite, 4, &five, GL_DYNAMIC_COPY);
    second.counterBuffer = m.layer.CreateGLBuffer(kGLBufferCopyWrite, 4, &nine, GL_DYNAMIC_COPY);

    // Byte offset 8 in the staging buffer is slot 2, as counters are 4 bytes wide. Binding copies
    // the counter's value 5 from the record's own buffer to that place.
    staging.Bind(m.layer, barriers, first, 0, 8);
    EXPECT_EQ(ReadWord(m, staging.GetStagingBuffer(), 8), 5u);
    // The GPU moves the staged counter on.
    staging.SetCounterValue(m.layer, first, 7);
    // The second counter takes the same slot. The staged 7 has to go back to the first counter's
    // own buffer before 9 overwrites it, or the first would fall back to its old 5; its slot
    // becomes -1, so it no longer claims the place.
    staging.Bind(m.layer, barriers, second, 0, 8);
    EXPECT_EQ(ReadWord(m, first.counterBuffer, 0), 7u);
    EXPECT_EQ(ReadWord(m, staging.GetStagingBuffer(), 8), 9u);
    EXPECT_EQ(staging.GetSlot(2), &second);
    EXPECT_EQ(first.counterSlot, -1);

    staging.Release(m.layer);
    m.layer.DeleteGLBuffer(first.counterBuffer);
    m.layer.DeleteGLBuffer(second.counterBuffer);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(BarrierTrackerGLES, ATextureWrittenByADispatchGetsOneFetchBarrierBeforeTheFirstDraw)
{
    MesaDevice m(4);
    ASSERT_MESA(m);
    ASSERT_TRUE(m.caps.gles.hasCompute);
    GlesBarrierCounter counter(m.layer);
    // A reference to the counter's own list, so it grows as barriers are issued and needs no
    // fetching again.
    std::vector<uint32_t>& issued = counter.Barriers();

    // The written texture and the dispatch that fills it.
    TextureRecordGLES* written = GetOrCreateTextureRecord(m.layer, GL_TEXTURE_2D, 471);
    written->internalFormat = GL_RGBA8;
    AllocateTextureStorage(m.layer, written->name, GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1);
    uint32_t shader = CreateShaderWithSource(m.layer, 5,
                                             "#version 310 es\nlayout(local_size_x = 4, local_size_y = 4) in;\n"
                                             "layout(rgba8, binding = 0) writeonly uniform highp image2D target;\n"
                                             "void main() { imageStore(target, ivec2(gl_GlobalInvocationID.xy), vec4(0.0, 1.0, 0.0, 1.0)); }\n");
    ASSERT_TRUE(CheckShaderCompiled(m.layer, shader));
    uint32_t program = CreateComputeProgramFromShader(m.layer, shader);
    LinkProgram(m.layer, program);
    ASSERT_TRUE(CheckProgramLinked(m.layer, program));
    BarrierTrackerGLES barriers;
    // Binding the texture as an image is what stamps its write time; the draws below pass that
    // stamp on. It is done before the dispatch that writes the texture.
    BindTextureImage(m.layer, barriers, 471, 0, 0);
    m.layer.UseProgram(program);
    barriers.SetRelevant(kBarrierDispatchSet);
    barriers.FlushPendingBarriers(m.layer);
    DispatchCompute(m.layer, 1, 1, 1);
    // Nothing was written before the dispatch, so its flush has no pending bit to issue.
    EXPECT_TRUE(issued.empty());

    // Two draws sampling it, as the device's texture binding and pre-draw flush do.
    GlesPictureSupport::ColorTarget target(m, 472, 4);
    BlitProgramGLES blit;
    ASSERT_TRUE(CreateBlitProgram(m.layer, blit, 1, 0));
    // Barriers counted up to each draw, taken after the flush and before the blit. {1, 1}
    // therefore shows that the barrier came before the first draw and that the second added none.
    std::vector<size_t> before;
    for (int draw = 0; draw < 2; ++draw)
    {
        // Both draws pass the same write time. The first flush issues the fetch bit and puts its
        // last barrier at or after that write, so the second use leaves nothing pending.
        barriers.UseDeferred(written->writeTime, kBarrierTextureFetch);
        barriers.FlushPendingBarriers(m.layer);
        before.push_back(issued.size());
        BlitTexture(m.layer, m.units, blit, 471);
    }
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(issued[0] & kBarrierTextureFetch, kBarrierTextureFetch);
    EXPECT_EQ(before, (std::vector<size_t>{1, 1}));
    const std::vector<unsigned char> green = {0, 255, 0, 255};
    // The kernel stores (0, 1, 0, 1), so a green pixel shows that the blit sampled what the
    // dispatch wrote.
    EXPECT_EQ(std::vector<unsigned char>(m.Read(1, 2, 1, 1)), green);

    ReleaseBlitProgram(m.layer, blit);
    DeleteProgram(m.layer, program);
    DeleteShader(m.layer, shader);
    DeleteTextureAndRecord(m.layer, &m.units, 471);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}
}
