/*
 * Checks the state a graphics device keeps for itself: matrices and the built-in shader values
 * derived from them, dirty marks, registered callbacks and frame statistics. The tests drive the
 * setters of a recording device and read the results back through its getters. A new device
 * already counts as dirty, and setting a projection raises the change flags, so tests that look
 * for a mark clear it first. The shared capability flags decide how a projection is converted, and
 * the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

namespace
{
    // Compares the raw bytes of the 16 floats, which is stricter than ==: 0 and -0 count as
    // different. It is meant for matrices that should be exact copies or come from the same
    // arithmetic.
    bool BitEqual(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
    }

    // Near 1, far 3: third row (0, 0, -2, -3), fourth row (0, 0, -1, 0).
    Matrix4x4f NearOneFarThree()
    {
        Matrix4x4f m;
        // A default Matrix4x4f is the identity, so the ones on its diagonal have to be cleared
        // before the projection is filled in.
        for (int i = 0; i < 16; ++i)
            m[i] = 0.0f;
        m.Get(0, 0) = 1.5f;
        m.Get(1, 1) = 2.0f;
        // With near 1 and far 3 the depth terms are -(3 + 1) / (3 - 1) = -2 and, in the next
        // column, -2 * 3 * 1 / (3 - 1) = -3.
        m.Get(2, 2) = -2.0f;
        m.Get(2, 3) = -3.0f;
        m.Get(3, 2) = -1.0f;
        return m;
    }

    Vector4f Row(const Matrix4x4f& m, int row) { return m.GetRow(row); }

    Matrix4x4f Translation(float x, float y, float z)
    {
        // Relies on the default matrix being the identity; the offsets go into the fourth column.
        Matrix4x4f m;
        m.Get(0, 3) = x;
        m.Get(1, 3) = y;
        m.Get(2, 3) = z;
        return m;
    }

    // Restores the capability flags a test changes.
    class GfxDeviceBaseState : public ::testing::Test
    {
    protected:
        // Runs after a failed test too. Both flags are set to false, not to the values they had
        // before, and no other capability is touched.
        void TearDown() override
        {
            GetGraphicsCaps().usesMinusOneToOneClipDepth = false;
            GetGraphicsCaps().usesReverseZ = false;
        }
    };
}

TEST_F(GfxDeviceBaseState, ANewDeviceStartsWithTheDefaults)
{
    RecordingGfxDevice device;
    const GfxRenderStateValues& state = device.GetRenderState();
    EXPECT_EQ(device.GetStereoActiveEyes(), 3u);
    EXPECT_EQ(state.forceCullMode, -1);
    // A new device is dirty from the start, so a test must call ClearStateDirty before this mark
    // can prove anything.
    EXPECT_EQ(state.stateDirty, 1);
    EXPECT_EQ(device.GetCurrentSubpass(), -1);
    EXPECT_EQ(state.renderTargetFace, -1);
    EXPECT_EQ(state.renderTargetMip, 0);
    EXPECT_EQ(state.singlePassStereo, 0);
    EXPECT_FALSE(state.invertProjectionMatrix);
    EXPECT_EQ(device.GetStencilReference(), 0u);
    EXPECT_EQ(device.GetMatricesChangedFlags(), 0u);
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kShaderVecProjectionParams].x, 1.0f) << "the projection sign";
    EXPECT_EQ(device.GetStereo().GetCurrentEye(), kStereoEyeBoth);
}

TEST_F(GfxDeviceBaseState, InvertingTheProjectionNegatesItsSecondRowOnce)
{
    RecordingGfxDevice device;
    device.SetProjectionMatrix(NearOneFarThree());
    // A copy, because the device's own matrix changes below.
    const Matrix4x4f original = device.GetProjectionMatrix();
    device.ClearMatricesChangedFlags();
    device.ClearStateDirty();

    device.SetInvertProjectionMatrix(true);
    // The second call with the same value must do nothing; negating again would bring the row back
    // to +2 and fail the next check.
    device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& inverted = device.GetProjectionMatrix();
    EXPECT_EQ(Row(inverted, 1).y, -Row(original, 1).y);
    EXPECT_EQ(Row(inverted, 0).x, Row(original, 0).x);
    EXPECT_EQ(Row(inverted, 2).z, Row(original, 2).z);
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kShaderVecProjectionParams].x, -1.0f);
    // Only the projection's flag is raised, as the flags were cleared after the matrix was set.
    EXPECT_EQ(device.GetMatricesChangedFlags(), 2u);
    EXPECT_EQ(device.GetRenderState().stateDirty, 1);
    EXPECT_TRUE(BitEqual(device.GetSourceProjectionMatrix(), NearOneFarThree())) << "the source stays";

    device.SetInvertProjectionMatrix(false);
    // Switching back must restore the matrix exactly, to the bit.
    EXPECT_TRUE(BitEqual(device.GetProjectionMatrix(), original));
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kShaderVecProjectionParams].x, 1.0f);
}

TEST_F(GfxDeviceBaseState, ANewDeviceLeavesTheProjectionSignPositive)
{
    RecordingGfxDevice device;
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kShaderVecProjectionParams].x, 1.0f);
}

TEST_F(GfxDeviceBaseState, ProjectionsTakeTheDevicesClipConvention)
{
    // The expected third row for each pair of capability flags. Take the first: at depth -1 it
    // gives 1.5 - 1.5 = 0 and at -3 it gives 4.5 - 1.5 = 3, which divided by w = 3 is 1, so near
    // to far maps to 0 to 1. The reversed row gives 1 at the near plane and 0 at the far one.
    struct Case
    {
        bool glStyleClip;
        bool reversedDepth;
        Vector4f thirdRow;
    };
    const Case cases[] = {
        {false, false, Vector4f(0.0f, 0.0f, -1.5f, -1.5f)},
        {false, true, Vector4f(0.0f, 0.0f, 0.5f, 1.5f)},
        {true, false, Vector4f(0.0f, 0.0f, -2.0f, -3.0f)},
        {true, true, Vector4f(0.0f, 0.0f, 2.0f, 3.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("gl clip ") + (c.glStyleClip ? "on" : "off") + ", reversed " + (c.reversedDepth ? "on" : "off"));
        // The flags are set before the device is created and the projection handed over, so the
        // conversion sees this case's values.
        GetGraphicsCaps().usesMinusOneToOneClipDepth = c.glStyleClip;
        GetGraphicsCaps().usesReverseZ = c.reversedDepth;
        RecordingGfxDevice device;
        device.SetProjectionMatrix(NearOneFarThree());
        const Vector4f row = Row(device.GetProjectionMatrix(), 2);
        EXPECT_EQ(row.x, c.thirdRow.x);
        EXPECT_EQ(row.y, c.thirdRow.y);
        EXPECT_EQ(row.z, c.thirdRow.z);
        EXPECT_EQ(row.w, c.thirdRow.w);
        EXPECT_TRUE(BitEqual(device.GetSourceProjectionMatrix(), NearOneFarThree()));
        EXPECT_EQ(device.GetMatricesChangedFlags(), 2u);
        // Only this combination takes the source matrix as it is; with reversed depth the third
        // row is negated.
        if (c.glStyleClip && !c.reversedDepth)
        {
            EXPECT_TRUE(BitEqual(device.GetProjectionMatrix(), NearOneFarThree()));
        }
    }
}

TEST_F(GfxDeviceBaseState, AnInvertedDeviceFlipsNewProjections)
{
    RecordingGfxDevice device;
    // Set before there is a projection, to show that the flag also applies to matrices that arrive
    // later, while the source keeps its +2.
    device.SetInvertProjectionMatrix(true);
    device.SetProjectionMatrix(NearOneFarThree());
    EXPECT_EQ(Row(device.GetProjectionMatrix(), 1).y, -2.0f);
    EXPECT_EQ(Row(device.GetSourceProjectionMatrix(), 1).y, 2.0f);
}

TEST_F(GfxDeviceBaseState, TheViewResetsTheWorldAndFeedsTheBuiltIns)
{
    RecordingGfxDevice device;
    device.SetProjectionMatrix(NearOneFarThree());
    // Set before the view on purpose: the identity expected below shows that SetViewMatrix
    // discards the earlier world matrix.
    device.SetWorldMatrix(Translation(5.0f, 0.0f, 0.0f));
    const Matrix4x4f view = Translation(1.0f, 2.0f, 3.0f);
    device.SetViewMatrix(view);

    EXPECT_TRUE(BitEqual(device.GetWorldMatrix(), Matrix4x4f()));
    EXPECT_TRUE(BitEqual(device.GetWorldViewMatrix(), view));
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_TRUE(BitEqual(values.matrices[kShaderMatView], view));
    EXPECT_EQ(values.matrices[kShaderMatInvView].Get(0, 3), -1.0f);
    EXPECT_EQ(values.matrices[kShaderMatInvView].Get(2, 3), -3.0f);
    EXPECT_TRUE(BitEqual(values.matrices[kShaderMatViewProj], device.GetProjectionMatrix() * view));
    EXPECT_EQ(values.isDirty, 1);
    // The 2 raised by the projection is still there, joined by the 1 that the later matrix calls
    // add.
    EXPECT_EQ(device.GetMatricesChangedFlags(), 3u);

    device.SetWorldMatrix(Translation(0.0f, 0.0f, 10.0f));
    // The world-view matrix was already read above, so a stale result would still give 3; the new
    // one is 3 from the view plus 10 from the world.
    EXPECT_EQ(device.GetWorldViewMatrix().Get(2, 3), 13.0f) << "recomputed once the world changed";
}

TEST_F(GfxDeviceBaseState, ADegenerateViewGivesAZeroInverse)
{
    RecordingGfxDevice device;
    Matrix4x4f flat;
    // A zero on the diagonal makes the determinant zero, so no inverse exists. The device must
    // then store all zeroes, not infinities or leftovers.
    flat.Get(2, 2) = 0.0f;
    device.SetViewMatrix(flat);
    const Matrix4x4f& inverse = device.GetBuiltinParamValues().matrices[kShaderMatInvView];
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inverse[i], 0.0f) << i;
}

namespace
{
    std::vector<std::string> s_CallbackRuns;
    void CallbackA(GfxDevice&, int32_t phase) { s_CallbackRuns.push_back("A" + std::to_string(phase)); }
    void CallbackB(GfxDevice&, int32_t phase) { s_CallbackRuns.push_back("B" + std::to_string(phase)); }
}

TEST_F(GfxDeviceBaseState, CallbacksRunInOrderEachWithBothPhases)
{
    RecordingGfxDevice device;
    device.RegisterCallback(&CallbackA);
    device.RegisterCallback(&CallbackB);
    s_CallbackRuns.clear();
    device.InvokeRegisteredCallbacks();
    // Each callback gets phase 0 and then 1 before the next one starts; the phases are not
    // interleaved across callbacks.
    EXPECT_EQ(s_CallbackRuns, (std::vector<std::string>{"A0", "A1", "B0", "B1"}));

    s_CallbackRuns.clear();
    device.calls.clear();
    device.FinishFrameWork();
    // The jobs are completed before the callbacks run. FinishFrameWork does not appear in the
    // record itself.
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"CompleteAllGeometryJobs", "InvokeRegisteredCallbacks"}));
    EXPECT_EQ(s_CallbackRuns.size(), 4u);
}

TEST_F(GfxDeviceBaseState, BuiltInValuesResetToZeroesNotIdentity)
{
    BuiltinShaderParamValues values;
    // Fills every byte with a non-zero pattern, so a field the reset forgets shows up. The cast to
    // void pointer makes the raw overwrite explicit for a class type.
    std::memset(static_cast<void*>(&values), 0x7f, sizeof(values));
    ResetBuiltinParameterValues(values);
    EXPECT_EQ(values.isDirty, 0);
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        const Vector4f& v = values.vectors[i];
        // Vectors 8 to 15 are the exception: their x is 1, while the rest of each vector is zero
        // like the others.
        EXPECT_EQ(v.x, i >= 8 && i <= 15 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(v.y, 0.0f) << i;
        EXPECT_EQ(v.z, 0.0f) << i;
        EXPECT_EQ(v.w, 0.0f) << i;
    }
    for (int m = 0; m < kShaderMatCount; ++m)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(values.matrices[m][i], 0.0f) << m << " " << i;
    }
    for (const BuiltinTextureValue& t : values.textures)
    {
        EXPECT_EQ(t.words[0], 0u);
        EXPECT_EQ(t.words[1], 1u);
        EXPECT_EQ(t.words[2], 0xFFFFFFFF00000000ull);
    }
}

TEST_F(GfxDeviceBaseState, TimedSpansAddUpAndAResetKeepsTheTotal)
{
    const bool wasStepped = appshell::IsClockStepped();
    // With the stepped clock time moves only by StepClock, so the spans do not depend on how fast
    // the test runs. The earlier mode is remembered because the clock is shared.
    appshell::UseSteppedClock();
    RecordingGfxDevice device;
    for (int i = 0; i < 2; ++i)
    {
        device.BeginFrameStatsTimer();
        EXPECT_TRUE(device.GetFrameStats().timerRunning);
        appshell::StepClock(0.010);
        device.EndFrameStatsTimer();
        EXPECT_FALSE(device.GetFrameStats().timerRunning);
    }
    // Two spans of 0.010 each; the tolerance allows for rounding in the float sum.
    EXPECT_NEAR(device.GetFrameStats().timerTotal, 0.02f, 1e-4f);

    device.BeginFrameStatsTimer();
    appshell::StepClock(0.005);
    // This span adds 0.005. The result carries the total with it, 0.025, and the one before it,
    // 0.02.
    const FrameStatsTimerResult result = device.EndFrameStatsTimer();
    EXPECT_NEAR(result.total, 0.025f, 1e-4f);
    EXPECT_NEAR(result.previousTotal, 0.02f, 1e-4f);

    device.IncrementSetPassCount();
    // A reset clears the counters but leaves the accumulated time.
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().passChanges, 0u);
    EXPECT_NEAR(device.GetFrameStats().timerTotal, 0.025f, 1e-4f);
    if (!wasStepped)
        appshell::UseSystemClock();
}

TEST_F(GfxDeviceBaseState, CopiedStatisticsKeepTheDestinationsFixedDefaults)
{
    FrameStats source;
    source.InitDefaults();
    source.passChanges = 9;
    source.counterGroups[3][3] = 4;
    source.timerTotal = 2.5f;
    source.timerStart = 7.0;
    source.timerRunning = true;
    // The source's defaults are changed so that copying them would be noticed; the destination
    // must still hold the values from its own InitDefaults.
    source.defaultA[0] = 1;
    source.defaultD = 2;
    FrameStats destination;
    destination.InitDefaults();
    FrameStats::Copy(destination, source);
    EXPECT_EQ(destination.passChanges, 9u);
    EXPECT_EQ(destination.counterGroups[3][3], 4u);
    EXPECT_EQ(destination.timerTotal, 2.5f);
    // The sum of finished spans is copied, but the start time and running flag are not, so the
    // destination does not inherit a span in progress.
    EXPECT_EQ(destination.timerStart, 0.0);
    EXPECT_FALSE(destination.timerRunning);
    EXPECT_EQ(destination.defaultA[0], 64u);
    EXPECT_EQ(destination.defaultA[1], 64u);
    EXPECT_EQ(destination.defaultB[0], 4u);
    EXPECT_EQ(destination.defaultC, 4u);
    EXPECT_EQ(destination.defaultD, 0xC000u);
    EXPECT_EQ(destination.defaultE, 0u);
}

TEST_F(GfxDeviceBaseState, SavedStatisticsComeBack)
{
    RecordingGfxDevice device;
    device.IncrementSetPassCount();
    device.SaveFrameStats();
    // Resetting the live statistics must not reach the saved ones, which keep the count of 1 for
    // the restore.
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().passChanges, 0u);
    EXPECT_EQ(device.GetSavedFrameStats().passChanges, 1u);
    device.RestoreFrameStats();
    EXPECT_EQ(device.GetFrameStats().passChanges, 1u);
}

TEST_F(GfxDeviceBaseState, TheBuiltInStateTravelsBetweenDevices)
{
    RecordingGfxDevice source;
    source.SetViewMatrix(Translation(1.0f, 2.0f, 3.0f));
    source.SetInvertProjectionMatrix(true);
    // One arbitrary vector is set by hand, to show that the whole set of values is copied and not
    // just those derived from matrices.
    source.GetBuiltinParamValues().vectors[40] = Vector4f(1.0f, 2.0f, 3.0f, 4.0f);

    RecordingGfxDevice destination;
    destination.CopyBuiltinStateFrom(source);
    EXPECT_TRUE(BitEqual(destination.GetViewMatrix(), source.GetViewMatrix()));
    EXPECT_TRUE(destination.GetInvertProjectionFlag());
    EXPECT_EQ(destination.GetBuiltinParamValues().vectors[40].w, 4.0f);
    EXPECT_EQ(destination.GetBuiltinParamValues().vectors[kShaderVecProjectionParams].x, -1.0f);

    GfxBuiltinState saved;
    source.SaveBuiltinState(saved);
    // The identity has 0 where the saved view has its y offset of 2, so the final check can only
    // pass through the restore.
    source.SetViewMatrix(Matrix4x4f());
    source.RestoreBuiltinState(saved);
    EXPECT_EQ(source.GetViewMatrix().Get(1, 3), 2.0f);
}

TEST_F(GfxDeviceBaseState, RenderStateSettersMarkTheStateDirty)
{
    RecordingGfxDevice device;
    device.ClearStateDirty();
    device.SetStereoActiveEyes(1);
    EXPECT_EQ(device.GetStereoActiveEyes(), 1u);
    EXPECT_EQ(device.GetRenderState().stateDirty, 1);
    device.ClearStateDirty();
    // The flag is already false on a new device, so this is a call without a change and must leave
    // the mark clear.
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(device.GetRenderState().stateDirty, 0) << "an unchanged flag changes nothing";
}
