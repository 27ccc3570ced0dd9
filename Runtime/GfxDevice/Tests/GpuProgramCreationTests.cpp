/*
 * Runs CreateGpuProgram on a RecordingGfxDevice with pairs of renderer and program type, and
 * checks whether a program of the expected class comes back, or null with or without a logged
 * error. The program types a GLES renderer accepts depend on a list in the shared graphics caps,
 * so the fixture saves that list before a test and puts it back afterwards. Programs are destroyed
 * through the device that created them. The last test covers the key and channel table that Metal
 * programs take from the creation data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

namespace
{
    const char kUnrecognised[] =
        "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Vezoz version.";

    enum Outcome
    {
        kNone,       // null, silently
        kWarning,    // null with the warning
        kRecording,  // the device's program class
        kDummy,      // the Metal program without code
    };

    struct CreationCase
    {
        GfxDeviceRenderer renderer;
        int32_t type;
        const char* source;
        Outcome outcome;
        // Expected answer of ShouldSkipGpuProgramType. It is kept apart from the outcome because
        // the two can differ: the null renderer creates nothing for type 4, yet the type is not
        // reported as skipped.
        bool skipped;
    };

    class GpuProgramCreation : public ::testing::Test
    {
    protected:
        void SetUp() override { m_SavedTypes = GetGraphicsCaps().gles.gpuProgramTypes; }
        void TearDown() override { GetGraphicsCaps().gles.gpuProgramTypes = m_SavedTypes; }
        std::vector<int32_t> m_SavedTypes;
    };

    TEST_F(GpuProgramCreation, EachTypeGoesToItsFamilysClassOrToNothing)
    {
        // Type 5 is absent here, so the GLES 3 row for it expects null. The end of the test lists
        // 5 and the same call then returns a program.
        GetGraphicsCaps().gles.gpuProgramTypes = {4, 6};
        const GfxDeviceRenderer metal = kGfxRendererMetal, es3 = kGfxRendererOpenGLES3x, es2 = kGfxRendererOpenGLES20;
        // For Metal type 23 a null source counts the same as an empty one and gives the dummy
        // class, while type 24 with an empty source still gives the recording class.
        const CreationCase cases[] = {
            {metal, 4, "void main(){}", kNone, true},
            {metal, 23, "", kDummy, false},
            {metal, 23, nullptr, kDummy, false},
            {metal, 23, "kernel", kRecording, false},
            {metal, 24, "", kRecording, false},
            {es3, 4, "void main(){}", kRecording, false},
            {es2, 6, "void main(){}", kRecording, false},
            {es3, 5, "void main(){}", kNone, true},
            {es3, 23, "", kNone, true},
            {es3, 18, "x", kNone, true},
            {es3, 1, "x", kNone, true},
            {es3, 25, "x", kNone, true},
            {es3, 13, "x", kWarning, true},
            {metal, 14, "x", kWarning, true},
            {kGfxRendererNull, 4, "x", kNone, false},
        };
        for (const CreationCase& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "renderer " << c.renderer << " type " << c.type);
            RecordingGfxDevice device(c.renderer);
            // A new capture for each row keeps one row's warning out of the next row's count.
            GfxLogCapture log;
            GpuProgram* program = device.CreateGpuProgram(c.type, c.source, nullptr);
            EXPECT_EQ(program == nullptr, c.outcome == kNone || c.outcome == kWarning);
            EXPECT_EQ(log.messages.size(), c.outcome == kWarning ? 1u : 0u);
            // The size check above does not stop the test when it fails, so the emptiness test
            // guards the index.
            if (c.outcome == kWarning && !log.messages.empty())
            {
                EXPECT_EQ(log.messages[0], kUnrecognised);
            }
            if (program != nullptr)
            {
                EXPECT_TRUE(program->IsSupported());
                EXPECT_EQ(program->m_Kind, c.outcome == kDummy ? kGpuProgramKindDummyMetal : kGpuProgramKindRecording);
                if (c.outcome == kRecording)
                {
                    EXPECT_EQ(static_cast<RecordingGpuProgram*>(program)->programType, c.type);
                }
            }
            // Rows that create nothing reach this call with null.
            device.DestroyGpuProgram(program);
            const std::vector<int32_t>& types = GetGraphicsCaps().gles.gpuProgramTypes;
            EXPECT_EQ(ShouldSkipGpuProgramType(c.type, c.renderer, types.data(), (int32_t)types.size()), c.skipped);
        }
        GetGraphicsCaps().gles.gpuProgramTypes = {4, 5};
        RecordingGfxDevice es3Device(es3);
        GpuProgram* five = es3Device.CreateGpuProgram(5, "void main(){}", nullptr);
        EXPECT_NE(five, nullptr) << "type 5 once the caps list it";
        es3Device.DestroyGpuProgram(five);
    }

    TEST_F(GpuProgramCreation, TypesNoVersionWroteWarnOnEveryDevice)
    {
        // The null renderer returned null silently for type 4 in the table above, but it must warn
        // for these types.
        for (GfxDeviceRenderer renderer : {kGfxRendererNull, kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererMetal})
            for (int32_t type : {0, 13, 26, 30, -1})
            {
                RecordingGfxDevice device(renderer);
                GfxLogCapture log;
                EXPECT_EQ(device.CreateGpuProgram(type, "x", nullptr), nullptr) << renderer << " " << type;
                ASSERT_EQ(log.messages.size(), 1u);
                EXPECT_EQ(log.messages[0], kUnrecognised);
            }
    }

    TEST_F(GpuProgramCreation, MetalProgramsCopyTheKeyAndChannelsOfTheCreationOutput)
    {
        GpuProgramCreationData output;
        output.programKey = 42;
        // Distinct entries show a shifted or partial copy: index 13 must read back as 100 + 13 =
        // 113.
        for (int32_t i = 0; i < kGpuProgramChannelTableSize; ++i)
            output.channelTable[i] = 100 + i;
        RecordingGfxDevice device(kGfxRendererMetal);
        // With type 23 the empty source gives the dummy class and "kernel" the recording class, so
        // the copy is checked in both.
        for (const char* source : {"", "kernel"})
        {
            GpuProgram* program = device.CreateGpuProgram(23, source, &output);
            ASSERT_NE(program, nullptr);
            EXPECT_EQ(program->m_ProgramKey, 42);
            EXPECT_EQ(program->m_ChannelTable[13], 113);
            device.DestroyGpuProgram(program);
        }
        // A program whose compilation failed stays an object that says so.
        GpuProgramDummyMetal failed;
        failed.m_NotSupported = 1;
        EXPECT_FALSE(failed.IsSupported());
        GpuProgramDummyMetal fresh;
        EXPECT_EQ(fresh.m_Count, 1);
        EXPECT_EQ(fresh.m_ProgramKey, -1);
        EXPECT_EQ(fresh.m_ChannelTable[0], -1);
    }
}
