/*
 * Checks how a script's filter callback takes part in mixing when it is added, disabled, throwing
 * or destroyed in the middle of a read. The fixture loops a constant tone, so the first sample of
 * a block is either the dry level or its negative and shows whether the script's output was used.
 * Inverter counts its calls and is steered through static atomics, because one test mixes on a
 * second thread. The fixture resets them before and after a test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "managed/engine/Audio/Tests/AudioTestEngine.h"

namespace ScriptFilterTestsFile
{
using namespace AudioTestEngine;

// A script that turns its samples over: the kit's mixer calls it with every
// block that passes its source.
class Inverter : public VE::MonoBehaviour
{
    MRT_CLASS(Inverter, VE::MonoBehaviour)
public:
    // Static, so the count can still be read after the component is destroyed; atomic, because the
    // mixing thread writes it.
    static inline std::atomic<int> s_Reads{0};
    static inline std::atomic<bool> s_Throw{false};
    // While set, a read waits (at most two seconds) for s_Release.
    static inline std::atomic<bool> s_Hold{false};
    static inline std::atomic<bool> s_Entered{false};
    static inline std::atomic<bool> s_Release{false};

    void OnAudioFilterRead(mrt::Ref<mrt::Array<float>> data, int32_t channels)
    {
        (void)channels;
        // Counted before the throw, so a failing read is counted too. The throwing test relies on
        // this.
        ++s_Reads;
        if (s_Throw)
            mrt::Throw<mrt::InvalidOperationException>("filter failed");
        // The samples are turned over before the wait, so a held read already has its full result
        // in the block.
        for (float& sample : *data)
            sample = -sample;
        if (s_Hold)
        {
            s_Entered = true;
            // The deadline lets the mixing thread go on even when no release comes.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!s_Release && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static void Reset()
    {
        s_Reads = 0;
        s_Throw = false;
        s_Hold = false;
        s_Entered = false;
        s_Release = false;
    }
    static void Bind(mrt::ClassBuilder<Inverter>& c) { c.Method("OnAudioFilterRead", &Inverter::OnAudioFilterRead, {"data", "channels"}); }
};

class ScriptFilters : public AudioEngineTest
{
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        RegisterGameClass<Inverter>("ScriptFilterTests", "Inverter");
        Inverter::Reset();
        source = Source("Filtered");
        source->set_clip(Clip());
        source->set_loop(true);
        source->Play();
        manager->Update();
    }
    void TearDown() override
    {
        Inverter::Reset();
        // The managed reference is dropped before the base fixture takes the engine down.
        source = nullptr;
        AudioEngineTest::TearDown();
    }
    // The first sample of the next block.
    float NextSample() { return Mix(256)[0]; }

    mrt::Ref<VE::AudioSource> source;
};

TEST_F(ScriptFilters, AScriptAddedToAPlayingSourceInvertsItAtOnce)
{
    const float dry = NextSample();
    // With silence, dry and -dry would compare equal and the check below would prove nothing.
    ASSERT_GT(dry, 0.1f);
    mrt::Ref<Inverter> filter = source->get_gameObject()->AddComponent<Inverter>();
    // No manager update runs between adding the script and this mix, which is what the test means
    // by at once.
    EXPECT_FLOAT_EQ(NextSample(), -dry);
    EXPECT_GT(Inverter::s_Reads.load(), 0);
}

TEST_F(ScriptFilters, ADisabledScriptIsNotCalledAndTheBlockPassesAsItCame)
{
    const float dry = NextSample();
    mrt::Ref<Inverter> filter = source->get_gameObject()->AddComponent<Inverter>();
    filter->set_enabled(false);
    manager->Update();
    // Cleared after the update, so that the count covers just the next block.
    Inverter::s_Reads = 0;
    EXPECT_FLOAT_EQ(NextSample(), dry);
    EXPECT_EQ(Inverter::s_Reads.load(), 0);
    filter->set_enabled(true);
    manager->Update();
    EXPECT_FLOAT_EQ(NextSample(), -dry);
}

TEST_F(ScriptFilters, AThrowingScriptLeavesItsBlockAndIsCalledAgain)
{
    const float dry = NextSample();
    mrt::Ref<Inverter> filter = source->get_gameObject()->AddComponent<Inverter>();
    Inverter::s_Throw = true;
    EXPECT_FLOAT_EQ(NextSample(), dry);
    const int reads = Inverter::s_Reads.load();
    EXPECT_GT(reads, 0);
    EXPECT_FLOAT_EQ(NextSample(), dry);
    EXPECT_GT(Inverter::s_Reads.load(), reads) << "called again for the next block";
    EXPECT_TRUE(Logged("filter failed"));
}

TEST_F(ScriptFilters, DestroyingTheScriptDuringAReadLetsTheReadFinish)
{
    const float dry = NextSample();
    mrt::Ref<Inverter> filter = source->get_gameObject()->AddComponent<Inverter>();
    Inverter::s_Hold = true;
    float mixed = 0;
    // Mixing needs its own thread, because the read blocks in its hold while this thread destroys
    // the script.
    std::thread mixer([&] { mixed = NextSample(); });
    // The destruction must not start until the read is inside the script; otherwise the test would
    // not cover the overlap.
    while (!Inverter::s_Entered)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The release also runs apart, since this thread is held in DestroyNow. The 20 ms give the
    // destruction time to begin while the read is still waiting.
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Inverter::s_Release = true;
    });
    // Waits for the read under the filter's lock, then takes the filter away.
    DestroyNow(filter);
    // mixed is a plain float written by the mixing thread, so it may be read here only after the
    // join.
    mixer.join();
    release.join();
    EXPECT_FLOAT_EQ(mixed, -dry) << "the running read finished with the script's samples";
    Inverter::s_Hold = false;
    const int reads = Inverter::s_Reads.load();
    EXPECT_FLOAT_EQ(NextSample(), dry);
    EXPECT_EQ(Inverter::s_Reads.load(), reads) << "later reads see no filter";
}
}
