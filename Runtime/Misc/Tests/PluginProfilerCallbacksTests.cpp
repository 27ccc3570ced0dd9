/*
 * Checks the register and unregister functions for thread callbacks with and without a profiler
 * set. Without one both answer 0xFFFFFFFF; with one they return its answer, which the recording
 * class makes 0 so that the cases differ.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Misc/PluginProfilerCallbacks.h"

namespace
{
    void OnThread(const PluginProfilerThreadDesc*, void*) {}

    class RecordingProfiler final : public IPluginProfilerThreads
    {
    public:
        uint32_t RegisterCreateThreadCallback(PluginProfilerCreateThreadCallback callback, void* userData) override
        {
            calls.emplace_back(callback, userData);
            return 0;
        }
        uint32_t UnregisterCreateThreadCallback(PluginProfilerCreateThreadCallback, void*) override { return 0; }
        std::vector<std::pair<PluginProfilerCreateThreadCallback, void*>> calls;
    };
}

TEST(PluginProfilerCallbacks, WithoutAProfilerBothAnswerMinusOneAndAProfilerTakesOver)
{
    int userData = 0;
    ASSERT_EQ(GetPluginProfilerThreads(), nullptr);
    EXPECT_EQ(PluginProfilerRegisterCreateThreadCallback(&OnThread, &userData), 0xFFFFFFFFu);
    EXPECT_EQ(PluginProfilerUnregisterCreateThreadCallback(&OnThread, &userData), 0xFFFFFFFFu);

    RecordingProfiler profiler;
    SetPluginProfilerThreads(&profiler);
    EXPECT_EQ(PluginProfilerRegisterCreateThreadCallback(&OnThread, &userData), 0u);
    EXPECT_EQ(PluginProfilerUnregisterCreateThreadCallback(&OnThread, &userData), 0u);
    // The profiler is a local object, so the shared pointer is cleared before it goes out of
    // scope.
    SetPluginProfilerThreads(nullptr);
    // One call, not two: the registration tried before a profiler was set is not kept and
    // replayed.
    ASSERT_EQ(profiler.calls.size(), 1u);
    EXPECT_EQ(profiler.calls[0].second, &userData);
}
