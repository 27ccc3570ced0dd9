/*
 * Checks player state that free functions share across the process: platform answers, language
 * codes, the target frame rate, the end-of-frame queues and the graphics device event list. The
 * hooks and callbacks installed here append to vectors at namespace scope, which the assertions
 * then compare. That state outlives a test, so the frame rate hook and the device event callback
 * are taken out again by the test that installed them.
 */
#include "Runtime/Misc/PlayerFacts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

TEST(PlayerFacts, PlatformFactsOfThisPlayer)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_EQ(GetOperatingSystemFamily(), 0);
    EXPECT_TRUE(WasOperatingSystemFamilyAsked());
    EXPECT_TRUE(SupportsAccelerometer());
    EXPECT_TRUE(SupportsLocationService());
}

TEST(PlayerFacts, SystemLanguageCodes)
{
    const struct
    {
        int32_t language;
        // Values outside the table give an empty string: 42 is the first past zh-hans at 41, and
        // -1 lies just below af at 0.
        const char* code;
    } cases[] = {{0, "af"}, {10, "en"}, {39, "vi"}, {40, "zh-hant"}, {41, "zh-hans"}, {42, ""}, {-1, ""}, {1000, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(SystemLanguageToCode(c.language).c_str()), c.code) << c.language;
}

namespace
{
    std::vector<int32_t> s_Told;
    void Told(int32_t rate) { s_Told.push_back(rate); }
}

TEST(PlayerFacts, TargetFrameRateIsUnsetUntilTheGameSetsOne)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    SetFrameRateChangedHook(&Told);
    SetTargetFrameRate(60);
    SetTargetFrameRate(0);
    // 0 is stored and reported as given, so it stays distinct from the unset value -1.
    EXPECT_EQ(GetTargetFrameRate(), 0);
    EXPECT_EQ(s_Told, (std::vector<int32_t>{60, 0}));
    SetFrameRateChangedHook(nullptr);
    // The hook is gone by now, so putting back the unset value is not recorded in s_Told.
    SetTargetFrameRate(-1);
}

namespace
{
    std::vector<std::string> s_Ran;

    class Named final : public EndOfFrameCallback
    {
    public:
        explicit Named(std::string name, Named* alsoNow = nullptr) : m_Name(std::move(name)), m_AlsoNow(alsoNow) {}
        void Invoke() override
        {
            s_Ran.push_back(m_Name);
            // Registers from inside a running drain; with false the entry belongs to the current
            // frame, so the drain has to notice entries added after it began.
            if (m_AlsoNow != nullptr)
                RegisterEndOfFrameCallback(m_AlsoNow, false);
        }

    private:
        std::string m_Name;
        Named* m_AlsoNow;
    };
}

TEST(PlayerFacts, EndOfFrameCallbacksRunThisFrameOrTheNext)
{
    // The queues come from the static initialisation the engine start runs.
    RunInitCallbacks();
    s_Ran.clear();
    // The queues are given the addresses of these locals, so each object must have run before the
    // test returns.
    Named late("next frame");
    Named chained("registered during the drain");
    Named now("this frame", &chained);
    // Frame N.
    RegisterEndOfFrameCallback(&late, true);
    // Registered after late yet run before it: the flag, not the order of registration, picks the
    // frame.
    RegisterEndOfFrameCallback(&now, false);
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(s_Ran, (std::vector<std::string>{"this frame", "registered during the drain"}));
    // Frame N + 1.
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(s_Ran.back(), "next frame");
    EXPECT_EQ(s_Ran.size(), 3u);
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(s_Ran.size(), 3u) << "each runs once";
}

namespace
{
    std::vector<int32_t> s_DeviceEvents;
    void OnDeviceEvent(int32_t event) { s_DeviceEvents.push_back(event); }
}

TEST(PlayerFacts, GraphicsDeviceEventsReachTheirListAndRecordTheRenderer)
{
    GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Register(&OnDeviceEvent);
    // The renderer numbers differ, 11 then 4, so the last check can tell the value kept from
    // initialisation from one overwritten at shutdown.
    SendGraphicsDeviceEvent(nullptr, 11, kGfxDeviceEventInitialize);
    SendGraphicsDeviceEvent(nullptr, 4, kGfxDeviceEventShutdown);
    GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Unregister(&OnDeviceEvent);
    EXPECT_EQ(s_DeviceEvents, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(GetLastInitializedRenderer(), 11) << "only the initialisation records the renderer";
}
