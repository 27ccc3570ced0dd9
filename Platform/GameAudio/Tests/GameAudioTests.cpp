/*
 * Tests the table reader, the controller and the microphone without real audio or real time. The
 * controller tests share the process's one controller: the fixture gives it a small table, a
 * recording back end and a clock that moves when a test changes now. Tests then compare what the
 * back end was asked with what the controller reports. Since the controller outlives each test,
 * state that Setup does not reset must be put back by the test that changed it.
 */
#include "Platform/GameAudio/AudioController.h"
#include "Platform/GameAudio/Microphone.h"

#include <gtest/gtest.h>

using namespace gameaudio;

namespace
{
    // The music category's 0.25 differs from the fallback of 1 for unknown categories, so a failed
    // lookup cannot pass for a found one.
    constexpr const char* kTable = R"({
        "categories": [{"name": "ui", "volume": 1}, {"name": "music", "volume": 0.25}],
        "items": [{"id": "click", "category": "ui", "length": 0.5},
                  {"id": "tune", "category": "music", "length": 120},
                  {"id": "other", "category": "music", "length": 60}]})";

    class GameAudioTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(ReadItemTable(kTable, table, error)) << error;
            kit = std::make_shared<RecordingBackEnd>();
            controller.Setup(table, kit);
            // Time stands at 100 until a test adds to now, so ends can be worked out exactly and
            // no test has to wait.
            controller.SetClock([this] { return now; });
        }
        // Drops the items, their limits, the instances and the controller's hold on kit, so
        // nothing of them reaches the next test.
        void TearDown() override { controller.Setup({}, nullptr); }

        AudioController& controller = AudioController::Get();
        ItemTable table;
        std::shared_ptr<RecordingBackEnd> kit;
        double now = 100;
    };
}

TEST(AudioItemTable, RefusesWhatIsNotATableAndKeepsWhatItHeld)
{
    // Each text is paired with a part of the message expected for it, so rewording an error in
    // ReadItemTable means changing it here too.
    const std::pair<const char*, const char*> cases[] = {
        {"", "not a JSON object"},
        {"[]", "not a JSON object"},
        {R"({"categories": []})", "needs the arrays"},
        {R"({"categories": [{"name": "a"}], "items": []})", "category 0 needs"},
        {R"({"categories": [{"name": "a", "volume": -0.1}], "items": []})", "category 0 needs"},
        {R"({"categories": [{"name": "a", "volume": 1}, {"name": "a", "volume": 1}], "items": []})", "listed twice"},
        {R"({"categories": [{"name": "a", "volume": 1}], "items": [{"id": "x", "category": "b", "length": 1}]})", "unknown category"},
        {R"({"categories": [{"name": "a", "volume": 1}], "items": [{"id": "", "category": "a", "length": 1}]})", "item 0 needs"},
        {R"({"categories": [{"name": "a", "volume": 1}], "items": [{"id": "x", "category": "a", "length": 0}]})", "item 0 needs"},
        {R"({"categories": [{"name": "a", "volume": 1}], "items": [{"id": "x", "category": "a", "length": "1"}]})", "item 0 needs"},
        {R"({"categories": [{"name": "a", "volume": 1}], "items": [{"id": "x", "category": "a", "length": 1},
                                                                 {"id": "x", "category": "a", "length": 2}]})", "listed twice"},
    };
    for (const auto& [text, reason] : cases)
    {
        ItemTable table;
        // Stands for a table read earlier: it must still be there after the refusal.
        table.items.push_back({"kept", "c", 1});
        std::string error;
        EXPECT_FALSE(ReadItemTable(text, table, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << " -> " << error;
        ASSERT_EQ(table.items.size(), 1u);
        EXPECT_EQ(table.items[0].id, "kept");
    }
    std::string error;
    ItemTable table;
    // One byte over the limit. Blanks alone would also fail as "not a JSON object", so the reason
    // checked next shows that the size is tested first.
    EXPECT_FALSE(ReadItemTable(std::string(kMaxTableBytes + 1, ' '), table, error));
    EXPECT_NE(error.find("larger than"), std::string::npos);
}

TEST_F(GameAudioTest, PlaysAtTheListenerWithTheCategoryVolumeAndKnowsOnlyItsItems)
{
    EXPECT_TRUE(controller.Play("click", 0.5f, 0.25f, 0));
    EXPECT_FALSE(controller.Play("missing"));
    EXPECT_EQ(controller.GetAudioItem("missing"), nullptr);
    // The unknown id never reached the back end, so one play is recorded, at 0.5 times the ui
    // category's 1.
    ASSERT_EQ(kit->plays.size(), 1u);
    EXPECT_FLOAT_EQ(kit->plays[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(kit->plays[0].delay, 0.25f);
    EXPECT_FLOAT_EQ(controller.GetCategoryVolume("music"), 0.25f);
    EXPECT_FLOAT_EQ(controller.GetCategoryVolume("nothing"), 1.0f);
    // The volume is changed before the play, so the request carries 1 times 0.
    controller.SetCategoryVolume("music", 0);
    ASSERT_TRUE(controller.PlayMusic("tune").has_value());
    EXPECT_FLOAT_EQ(kit->plays.back().volume, 0.0f);
    controller.SetListenerVolume(0.5f);
    EXPECT_FLOAT_EQ(controller.GetListenerVolume(), 0.5f);
    // A single entry: neither Setup nor the plays send a listener volume.
    EXPECT_EQ(kit->listenerVolumes, std::vector<float>{0.5f});
}

// The global mute silences the listener once, keeps a volume set meanwhile
// and brings that one back when it ends.
TEST_F(GameAudioTest, TheMuteSilencesTheListenerAndGivesBackTheVolumeSetMeanwhile)
{
    controller.SetListenerVolume(0.8f);
    controller.SetMuted(true);
    controller.SetMuted(true);
    // Stored but not sent, as the listener is muted.
    controller.SetListenerVolume(0.4f);
    EXPECT_TRUE(controller.IsMuted());
    EXPECT_FLOAT_EQ(controller.GetListenerVolume(), 0.4f);
    // The first call sends the stored 0.4 and the second sends nothing. Ending unmuted matters to
    // other tests too, because Setup leaves the mute as it is.
    controller.SetMuted(false);
    controller.SetMuted(false);
    EXPECT_FALSE(controller.IsMuted());
    EXPECT_EQ(kit->listenerVolumes, (std::vector<float>{0.8f, 0.0f, 0.4f}));
}

TEST_F(GameAudioTest, AnItemsLimitRefusesInstancesUntilOneEnds)
{
    // The limit lives on the item itself and takes effect at the next Play.
    controller.GetAudioItem("click")->MaxInstanceCount = 2;
    EXPECT_TRUE(controller.Play("click"));
    now += 0.1;
    EXPECT_TRUE(controller.Play("click"));
    // Both are still playing: they end at 100.5 and 100.6, and it is 100.1.
    EXPECT_FALSE(controller.Play("click"));
    EXPECT_EQ(controller.PlayingCount("click"), 2);
    // The first ends 0.5 s after it started.
    now += 0.4;
    EXPECT_TRUE(controller.Play("click"));
    // A delayed instance counts from its start.
    now += 10;
    // Started at 110.5 with a delay of 2, it ends at 113. At 112.9 it still counts, whereas
    // without the delay it would have ended at 111.
    EXPECT_TRUE(controller.Play("click", 1, 2));
    now += 2.4;
    EXPECT_EQ(controller.PlayingCount("click"), 1);
    controller.StopAll("click");
    EXPECT_EQ(controller.PlayingCount("click"), 0);
    // StopAll's default fade, which stops at once.
    EXPECT_FLOAT_EQ(kit->stops.back().fadeOut, -1.0f);
}

TEST_F(GameAudioTest, TheMusicChannelPlaysOneItemAndGivesItsLengthFromTheOffset)
{
    // 120 s less the offset of 20 leaves 100.
    const auto first = controller.PlayMusic("tune", 1, 0, 20);
    ASSERT_TRUE(first.has_value());
    EXPECT_DOUBLE_EQ(first->length, 100.0);
    const auto second = controller.PlayMusic("other");
    ASSERT_TRUE(second.has_value());
    // PlayMusic stopped the first item itself. The very first call had nothing to stop, so there
    // is one entry.
    EXPECT_EQ(kit->stops.size(), 1u);
    EXPECT_EQ(kit->stops[0].instance, first->instance);
    EXPECT_EQ(controller.CurrentMusic()->item, "other");

    controller.StopMusic(4);
    EXPECT_FLOAT_EQ(kit->stops.back().fadeOut, 4.0f);
    EXPECT_FALSE(controller.CurrentMusic().has_value());
    // This item is in the table but the back end refuses it, while "missing" below already fails
    // at the lookup. Both give an empty result.
    kit->failing.push_back("tune");
    EXPECT_FALSE(controller.PlayMusic("tune").has_value());
    EXPECT_FALSE(controller.PlayMusic("missing").has_value());
    now += 1000;
    EXPECT_FALSE(controller.CurrentMusic().has_value());
}

// Music loops on its source until it is stopped: past its length it is still
// the channel's, so the stop with a fade before the next item reaches it
// (else its loop would play on under every later item). Effects end with
// their length.
TEST_F(GameAudioTest, MusicPlaysOnPastItsLengthUntilTheNextItemStopsIt)
{
    const auto first = controller.PlayMusic("tune");
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(controller.Play("click"));
    // It is now 230: the click ended at 100.5 and the tune's length ran out at 220, yet the tune
    // keeps the channel.
    now += 130;
    EXPECT_EQ(controller.PlayingCount("click"), 0);
    ASSERT_TRUE(controller.CurrentMusic().has_value());
    EXPECT_EQ(controller.CurrentMusic()->item, "tune");
    // The time left would be -10 and is held at 0.
    EXPECT_DOUBLE_EQ(controller.CurrentMusic()->length, 0.0);
    controller.StopMusic(4);
    ASSERT_EQ(kit->stops.size(), 1u);
    EXPECT_EQ(kit->stops[0].instance, first->instance);
    EXPECT_FLOAT_EQ(kit->stops[0].fadeOut, 4.0f);
    // The channel was emptied by the stop above, so PlayMusic finds nothing to stop and the count
    // stays at 1.
    ASSERT_TRUE(controller.PlayMusic("other").has_value());
    EXPECT_EQ(kit->stops.size(), 1u);
}

TEST(Microphone, TheProcessHasNoneUntilOneIsSet)
{
    EXPECT_TRUE(Microphone::Get().Devices().empty());
    auto scripted = std::make_shared<ScriptedMicrophone>();
    Microphone::Set(scripted);
    EXPECT_EQ(Microphone::Get().Devices().size(), 1u);
    EXPECT_TRUE(Microphone::Get().Start("Built-in microphone", true, 1, 44100));
    // Recording has started but position is still 0, as with a device that has not delivered yet.
    EXPECT_EQ(Microphone::Get().GetPosition("Built-in microphone"), 0);
    // The test and the process share one object, so the change shows through Get.
    scripted->position = 512;
    EXPECT_EQ(Microphone::Get().GetPosition("Built-in microphone"), 512);
    Microphone::Get().End("Built-in microphone");
    EXPECT_FALSE(Microphone::Get().IsRecording("Built-in microphone"));
    // Reading the position or the device list leaves no entry, just the start and the end.
    EXPECT_EQ(scripted->calls, (std::vector<std::string>{"start Built-in microphone loop 1 s 44100 Hz", "end Built-in microphone"}));
    // Takes the scripted microphone away again, so later tests in the process find no devices.
    Microphone::Set(nullptr);
    EXPECT_TRUE(Microphone::Get().Devices().empty());
}
