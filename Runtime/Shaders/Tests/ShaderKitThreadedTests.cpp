#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/RecordingGpuProgram.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestSupport.h"
#include "Runtime/Shaders/ShaderKit.h"

// A variant freed through the threaded client is destroyed on the render
// thread. Its program must reach the real device there: recording it into
// the client's stream from the render thread would make two writers of a
// stream that has one.
namespace ShaderKitThreadedTestsFile
{
    class ShaderKitThreaded : public ThreadedClientFixture
    {
    };

    TEST_F(ShaderKitThreaded, AVariantFreedThroughTheClientGivesItsProgramToTheRealDevice)
    {
        GfxTestWatchdog watchdog("freeing a variant");
        GfxDevice& device = Make(kGfxThreadingModeThreaded);
        watchdog.Watch(&Client().GetWorker());
        GfxDevice* previous = SetGfxDevice(&device);

        device.Finish();
        uint32_t before = Written();
        device.Finish();
        const uint32_t finishAlone = Written() - before;

        dynamic_array<int32_t> outputs;
        ShaderKitSubProgram* variant = new ShaderKitSubProgram("V", 5, nullptr, 0, &outputs, ShaderKeywordSet());
        variant->gpuProgram = RecordingGpuProgram::Create(5, "program", nullptr);
        DestroyShaderKitSubProgram(variant);
        before = Written();
        device.Finish();
        EXPECT_EQ(Written() - before, finishAlone) << "the render thread wrote into the client's stream";

        const std::vector<std::string> names = Names();
        const auto sub = std::find(names.begin(), names.end(), "DestroySubProgram");
        ASSERT_NE(sub, names.end());
        ASSERT_NE(sub + 1, names.end());
        EXPECT_EQ(*(sub + 1), "DestroyGpuProgram") << "the program is freed by the real device inside the variant's destruction";

        SetGfxDevice(previous);
        watchdog.Watch(nullptr);
    }
}
