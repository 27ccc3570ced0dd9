#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "Platform/AppShell/Clock.h"
#include "Platform/GameAudio/AudioController.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/MenuPanel.h"
#include "game/services/save/Tests/PlatformServiceTestSupport.h"
#include "game/services/sound/GameSound.h"
#include "game/services/sound/SoundTexts.h"
#include "managed/engine/Application/Time.h"

namespace GameSoundTestsFile
{

using gameaudio::AudioController;
using gameaudio::RecordingBackEnd;
using Game::GameSound;
using PlatformServiceTest::S;
namespace T = Game::SoundTexts;

namespace
{
    // The settings store's text forms (booleans True and False, numbers as
    // text), with every write kept in order.
    class TextSettings final : public Game::ISaveStore
    {
        MRT_CLASS(TextSettings, Game::ISaveStore)
    public:
        // Tests may write here directly to set up a stored value, which leaves no entry in
        // `writes`.
        std::map<std::string, std::string> texts;
        std::vector<std::string> writes;
        void LoadSlot(const mrt::Ref<mrt::String>&, LoadDone) override {}
        void SaveSlot(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, SaveDone) override {}
        void Flush() override {}
        bool GetBool(const mrt::Ref<mrt::String>& key, bool fallback) override
        {
            const auto it = texts.find(mrt::ToUtf8(key));
            // A missing or empty text gives the fallback. Any other text is true only when it is
            // exactly "True", so "true" or "1" reads as false.
            return it == texts.end() || it->second.empty() ? fallback : it->second == "True";
        }
        void SetBool(const mrt::Ref<mrt::String>& key, bool value) override { Put(key, value ? "True" : "False"); }
        mrt::Ref<Game::TutorialRecord> GetTutorialRecord() override { return nullptr; }
        void SavePersistentData() override {}
        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key) override
        {
            const auto it = texts.find(mrt::ToUtf8(key));
            // A missing key gives null and a key stored as empty gives an empty string, so callers
            // can tell the two apart.
            return it == texts.end() ? nullptr : mrt::Str(it->second);
        }
        float GetFloat(const mrt::Ref<mrt::String>& key, float fallback) override
        {
            const mrt::Ref<mrt::String> text = Read(key);
            float value = 0;
            // A missing key and a text that is not a number both end in the fallback: with a
            // fallback of 100, a stored "1e" reads as 100.
            return text && mrt::TryParseSingle(text->View(), value) ? value : fallback;
        }
        void SetInt(const mrt::Ref<mrt::String>& key, int32_t value) override { Put(key, std::to_string(value)); }
        void SetFloat(const mrt::Ref<mrt::String>& key, float value) override { Put(key, mrt::ToUtf8(mrt::ToString(value))); }
        void Put(const mrt::Ref<mrt::String>& key, const std::string& text)
        {
            texts[mrt::ToUtf8(key)] = text;
            // Noted even when the value is unchanged, so tests can count the calls and not just
            // the changes.
            writes.push_back(mrt::ToUtf8(key) + "=" + text);
        }
    };

    // Flattens each event into one line, the name followed by " key=value" for each parameter, so
    // that a test can compare whole events as text. A null parameter set leaves just the name.
    class RecordingAnalytics final : public Game::IAnalyticsService
    {
        MRT_CLASS(RecordingAnalytics, Game::IAnalyticsService)
    public:
        std::vector<std::string> sent;
        void Send(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& p) override
        {
            std::string line = mrt::ToUtf8(name);
            if (p)
                for (const auto& entry : *p)
                    line += " " + mrt::ToUtf8(entry.Key) + "=" + mrt::ToUtf8(entry.Value->ToString());
            sent.push_back(line);
        }
    };

    class MenuPanel final : public Game::IMenuPanel
    {
        MRT_CLASS(MenuPanel, Game::IMenuPanel)
    public:
        // Hidden by default, so Init goes on to the playlist. A test that wants the menu music
        // sets this before Init.
        bool visible = false;
        bool get_IsVisible() override { return visible; }
    };

    // The message log and the menu panel.
    class Panels final : public Game::IPanelHost
    {
        MRT_CLASS(Panels, Game::IPanelHost)
    public:
        mrt::Ref<PlatformServiceTest::RecordingMessageLog> log = mrt::New<PlatformServiceTest::RecordingMessageLog>();
        mrt::Ref<MenuPanel> menu = mrt::New<MenuPanel>();
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            if (log->GetClass()->IsSubclassOf(type))
                return log;
            return menu->GetClass()->IsSubclassOf(type) ? mrt::Ref<mrt::Object>(menu) : nullptr;
        }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
    };

    gameaudio::ItemTable ShippedTable()
    {
        std::ifstream in(std::string(VZ_SOURCE_DIR) + "/data/game/tables/SoundItems.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        gameaudio::ItemTable table;
        std::string error;
        // EXPECT and not ASSERT, since gtest's fatal checks cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(gameaudio::ReadItemTable(text.str(), table, error)) << error;
        return table;
    }

    class GameSoundTest : public PlatformServiceTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            TestClasses::Register("GameSoundTests.dll", [](mrt::Assembly& a) {
                a.Register<TextSettings>("GameSoundTests", "TextSettings");
                a.Register<RecordingAnalytics>("GameSoundTests", "RecordingAnalytics");
                a.Register<MenuPanel>("GameSoundTests", "MenuPanel");
                a.Register<Panels>("GameSoundTests", "Panels");
            });
            // The controller has its table and recorder before the service exists, so whatever
            // Init plays is already recorded.
            UseTable(ShippedTable());
            panels = mrt::New<Panels>();
            Game::AppRoot::Get()->Panels = panels;
            settings = mrt::New<TextSettings>();
            analytics = mrt::New<RecordingAnalytics>();
            director = mrt::New<Game::GameDirector>();
            sound = mrt::New<GameSound>();
            // The service's collaborators are assigned here by hand. Init is not called, because
            // several tests change the configuration, the stored texts or the menu panel before
            // it.
            sound->logger = TallowinCommonCore::Logger::For<GameSound>();
            sound->saveManager = settings;
            sound->gameConfig = mrt::New<Game::GameConfig>();
            sound->gameDirector = director;
            sound->analytics = analytics;
            sound->appRoot = Game::AppRoot::Get();
        }
        void TearDown() override
        {
            // The controller outlives the test, so it must drop this test's table and recorder
            // before the next one starts.
            AudioController::Get().Setup({}, nullptr);
            sound = nullptr;
            director = nullptr;
            Fixture::TearDown();
        }
        // Starts over with a new recorder and freshly set up items. Calling it again within a test
        // discards the plays recorded so far, and `kit` then points to the new recorder.
        void UseTable(const gameaudio::ItemTable& table)
        {
            kit = std::make_shared<RecordingBackEnd>();
            AudioController::Get().Setup(table, kit);
        }
        // Puts a new company in place of the director's current one. Its office level widens the
        // choice of music, and its count of random draws lets tests see how often a pick was
        // tried.
        mrt::Ref<Game::Company> StartCompany(int32_t officeLevel)
        {
            auto company = mrt::New<Game::Company>();
            company->officeLevel = officeLevel;
            director->Company = company;
            return company;
        }
        // Holds music as well as effects, in the order played. A test comparing the whole list
        // must clear the record after Init.
        std::vector<std::string> PlayedItems() const
        {
            std::vector<std::string> items;
            for (const auto& p : kit->plays)
                items.push_back(p.item);
            return items;
        }
        std::vector<std::string> MusicPlayed() const
        {
            std::vector<std::string> items;
            for (const auto& p : kit->plays)
                if (p.music)
                    items.push_back(p.item);
            return items;
        }
        // The time that `nextMusicChangeTime` is measured against. Stepping the application clock
        // moves it.
        static float Now() { return VezozEngine::Time::get_realtimeSinceStartup(); }
        // Turning music off works through this category volume, so tests read it to see whether
        // music can be heard.
        float MusicVolume() const { return AudioController::Get().GetCategoryVolume(T::kMusicCategory); }

        std::shared_ptr<RecordingBackEnd> kit;
        mrt::Ref<Panels> panels;
        mrt::Ref<TextSettings> settings;
        mrt::Ref<RecordingAnalytics> analytics;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<GameSound> sound;
    };
}

TEST_F(GameSoundTest, TheItemTableNamesEveryItemTheGamePlays)
{
    // These ids are listed by hand, and the loops below add those held in the shared tables. An id
    // that turns up twice is merely looked up twice.
    std::vector<std::string> ids = {T::kClickItem,  T::kSecondClickItem, T::kMenuMusicItem,    T::kTypingItem,       T::kTypingBellItem,
                                    T::kCueItemA,   T::kCueItemB,        T::kLevel2MusicItem,  T::kLevel3MusicItem,  T::kLevel4MusicItem,
                                    "bug_fixed_land", "research_unlocked", "research_finished"};
    for (const char* id : T::kBaseMusicItems)
        ids.push_back(id);
    for (const auto& row : T::kInstanceLimits)
        ids.push_back(row.item);
    for (const auto& row : T::kKinds)
    {
        ids.push_back(row.firstItem);
        ids.push_back(row.resultItem);
    }
    for (const std::string& id : ids)
        EXPECT_NE(AudioController::Get().GetAudioItem(id), nullptr) << id;
    // The music must be in the music category, since muting acts on the category and would not
    // reach an item outside it.
    EXPECT_EQ(AudioController::Get().GetAudioItem(T::kBaseMusicItems[0])->Category(), T::kMusicCategory);
}

TEST_F(GameSoundTest, InitWritesTheMissingDefaultsInOrderAndKeepsStoredOnes)
{
    sound->Init();
    EXPECT_EQ(settings->writes.front(), std::string(T::kVolumeKey) + "=100");
    // Takes the first four writes, so it relies on Init having made at least that many. Their
    // order is part of what is checked.
    const std::vector<std::string> defaults(settings->writes.begin(), settings->writes.begin() + 4);
    EXPECT_EQ(defaults, (std::vector<std::string>{std::string(T::kVolumeKey) + "=100", std::string(T::kSpareFlagKey) + "=False",
                                                  std::string(T::kMusicOnKey) + "=True", std::string(T::kSoundOnKey) + "=True"}));
    // FinishInit then Activate write the stored volume back.
    EXPECT_EQ(settings->writes.size(), 6u);
    EXPECT_EQ(settings->writes[4], std::string(T::kVolumeKey) + "=100");
    EXPECT_EQ(settings->writes[5], std::string(T::kVolumeKey) + "=100");
    EXPECT_FLOAT_EQ(AudioController::Get().GetListenerVolume(), 1.0f);

    // A second device start: the stored values stay.
    auto again = mrt::New<GameSound>();
    // Shares the first service's store, as a second start on the same device would. The texts are
    // changed directly, so after the clear `writes` holds just what this Init does.
    again->saveManager = settings;
    settings->texts[T::kVolumeKey] = "50";
    settings->texts[T::kSoundOnKey] = "False";
    settings->writes.clear();
    again->Init();
    // No default is written because each key already has a value. What remains are the two writes
    // of the volume, now 50, which reaches the listener as 50 / 100 = 0.5.
    EXPECT_EQ(settings->writes, (std::vector<std::string>{std::string(T::kVolumeKey) + "=50", std::string(T::kVolumeKey) + "=50"}));
    EXPECT_FLOAT_EQ(AudioController::Get().GetListenerVolume(), 0.5f);
    EXPECT_FALSE(again->IsSoundOn());
}

TEST_F(GameSoundTest, AStoredVolumeThatDoesNotParseReadsAsAHundred)
{
    // A word, a value that is present but empty, and a number broken off in its exponent: each
    // must fall back to 100 and not to 0, which would silence the game.
    for (const char* stored : {"loud", "", "1e"})
    {
        settings->texts[T::kVolumeKey] = stored;
        EXPECT_FLOAT_EQ(sound->GetStoredVolume(), 100.0f) << stored;
    }
    settings->texts[T::kVolumeKey] = "25";
    sound->SetVolume(sound->GetStoredVolume(), true);
    // Stored volumes run to 100 and the listener's to 1, so 25 becomes 0.25.
    EXPECT_FLOAT_EQ(AudioController::Get().GetListenerVolume(), 0.25f);
    EXPECT_EQ(settings->texts[T::kVolumeKey], "25");
}

TEST_F(GameSoundTest, InstanceLimitsFollowTheLowLimitsSwitch)
{
    for (const bool low : {true, false})
    {
        // A fresh table for each pass, so limits set in the first cannot make the second pass by
        // accident.
        UseTable(ShippedTable());
        sound->gameConfig->LowSoundInstanceLimits = low;
        sound->Init();
        std::vector<int32_t> limits;
        for (const auto& row : T::kInstanceLimits)
            limits.push_back(AudioController::Get().GetAudioItem(row.item)->MaxInstanceCount);
        // The numbers stand in the order of the rows in `kInstanceLimits`, fifteen in each list.
        // Adding, removing or moving a row there means changing both lists here.
        const std::vector<int32_t> expected = low ? std::vector<int32_t>{2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 4, 3, 1}
                                                  : std::vector<int32_t>{4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 8, 6, 20, 15, 7};
        EXPECT_EQ(limits, expected) << low;
    }
}

TEST_F(GameSoundTest, AnItemTheKitDoesNotKnowIsLoggedOnceAndTheRestAreSet)
{
    gameaudio::ItemTable table = ShippedTable();
    // Takes out one item that has a limit row, so that Init meets an id the controller cannot
    // find.
    std::erase_if(table.items, [](const gameaudio::ItemDefinition& i) { return i.id == "speech_bubble"; });
    UseTable(table);
    sound->Init();
    EXPECT_EQ(Count(kLogTypeError, std::string(T::kUnknownItem) + "speech_bubble"), 1u);
    // The first count finds the message for the removed item, and this one finds the message for
    // any item. Both being 1 shows that nothing else was unknown.
    EXPECT_EQ(Count(kLogTypeError, T::kUnknownItem), 1u);
    // This item's limit must still be set, which shows that the missing item did not end the loop
    // over the rows.
    EXPECT_EQ(AudioController::Get().GetAudioItem("staff_step")->MaxInstanceCount, 7);
    // The item's limit holds: the instances past it are refused.
    for (int i = 0; i < 8; ++i)
        sound->Play(S("staff_step"), 0.065);
    EXPECT_EQ(AudioController::Get().PlayingCount("staff_step"), 7);
}

TEST_F(GameSoundTest, WithSoundOffNoEffectPlaysAndMusicFollowsOnlyTheMusicSetting)
{
    sound->Init();
    sound->SetSoundOn(false);
    // Drops the music that Init started, so the emptiness checked below is about the effects
    // alone.
    kit->plays.clear();
    sound->PlayClick();
    sound->PlaySecondClick();
    sound->Play(S("panel_open"), 0.25);
    sound->Restart(S("typing"));
    sound->PlayKindSound(S("design"), false);
    EXPECT_TRUE(kit->plays.empty());
    // A thousand seconds takes the clock past the end of the current track and its gap, so the
    // next Update has to pick new music even with sound off.
    ASSERT_TRUE(appshell::StepClock(1000));
    sound->Update();
    EXPECT_EQ(MusicPlayed().size(), 1u);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.3f);
}

TEST_F(GameSoundTest, ClicksEffectsAndRestartPlayWithTheirVolumes)
{
    sound->Init();
    kit->plays.clear();
    sound->PlayClick();
    sound->Play(S("panel_notice"));
    sound->Play(S("panel_open"), 0.25, 1.5);
    ASSERT_EQ(kit->plays.size(), 3u);
    EXPECT_EQ(kit->plays[0].item, T::kClickItem);
    EXPECT_FLOAT_EQ(kit->plays[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(kit->plays[0].delay, 0.0f);
    // Neither volume nor delay was given for this play, so it shows the defaults: full volume and
    // no delay.
    EXPECT_FLOAT_EQ(kit->plays[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(kit->plays[1].delay, 0.0f);
    EXPECT_FLOAT_EQ(kit->plays[2].volume, 0.25f);
    EXPECT_FLOAT_EQ(kit->plays[2].delay, 1.5f);

    sound->Play(S("typing"));
    sound->Play(S("typing"));
    kit->stops.clear();
    sound->Restart(S("typing"), 0.7);
    // Restart ends all running instances of the item before starting one: two were playing, so
    // there are two stops, and one instance is left.
    EXPECT_EQ(kit->stops.size(), 2u);
    EXPECT_FLOAT_EQ(kit->stops[0].fadeOut, -1.0f);
    EXPECT_EQ(AudioController::Get().PlayingCount("typing"), 1);
    EXPECT_FLOAT_EQ(kit->plays.back().volume, 0.7f);
}

TEST_F(GameSoundTest, KindSoundsPlayTheTablesItemsAndVolumes)
{
    sound->Init();
    // The clock stands still throughout this test. With the throttle on, the first call would go
    // through and the rest would be dropped.
    sound->gameConfig->ThrottleKindSounds = false;
    struct Case
    {
        const char* kind;
        bool result;
        const char* item;
        float volume;
    };
    const Case cases[] = {
        {"design", false, "point_design", 0.2f},        {"design", true, "point_design_land", 0.5f},
        {"tech", false, "point_tech", 0.2f},            {"tech", true, "point_tech_land", 0.5f},
        {"research", false, "point_research", 0.2f},    {"research", true, "point_research_land", 0.5f},
        {"engine", false, "point_design", 0.2f},        {"engine", true, "point_design_land", 0.5f},
        {"bug", false, "point_bug", 0.6f},              {"bug", true, "point_bug_land", 0.12f},
    };
    for (const Case& c : cases)
    {
        kit->plays.clear();
        // Ends earlier instances of the item, so that an instance limit cannot refuse the play.
        // "design" and "engine" share their items, so the same one comes up again later.
        AudioController::Get().StopAll(c.item);
        sound->PlayKindSound(S(c.kind), c.result);
        ASSERT_EQ(kit->plays.size(), 1u) << c.kind << c.result;
        EXPECT_EQ(kit->plays[0].item, c.item);
        EXPECT_FLOAT_EQ(kit->plays[0].volume, c.volume) << c.kind << c.result;
    }
    kit->plays.clear();
    // A kind that is not in the table, one in the wrong letter case and a null each play nothing
    // and do no harm.
    sound->PlayKindSound(S("speed"), false);
    sound->PlayKindSound(S("Design"), true);
    sound->PlayKindSound(nullptr, true);
    EXPECT_TRUE(kit->plays.empty());
}

TEST_F(GameSoundTest, TheKindThrottleDropsCallsWithin30MillisecondsOfTheStamp)
{
    sound->Init();
    kit->plays.clear();
    sound->PlayKindSound(S("design"), false);
    // At 10 ms the call is dropped and the stamp stays at 0. At 35 ms "bug" plays, though it is
    // just 25 ms after the dropped call: the wait counts from the last call that passed, not from
    // the last one made.
    ASSERT_TRUE(appshell::StepClock(0.010));
    sound->PlayKindSound(S("tech"), false);
    ASSERT_TRUE(appshell::StepClock(0.025));
    sound->PlayKindSound(S("bug"), false);
    EXPECT_EQ(PlayedItems(), (std::vector<std::string>{"point_design", "point_bug"}));

    // Passing the throttle but playing nothing still moves the stamp.
    ASSERT_TRUE(appshell::StepClock(0.040));
    // The call at 75 ms passes the throttle but plays nothing, as result sounds are off. It still
    // moves the stamp, so "design" at 95 ms is dropped. Measured from the older stamp at 35 ms it
    // would have played.
    sound->gameConfig->KindResultSoundsEnabled = false;
    sound->PlayKindSound(S("design"), true);
    ASSERT_TRUE(appshell::StepClock(0.020));
    sound->PlayKindSound(S("design"), false);
    ASSERT_TRUE(appshell::StepClock(0.040));
    // An unknown kind behaves the same way: at 135 ms it moves the stamp, so "tech" at 155 ms is
    // dropped. After the last step, at 186 ms, 51 ms have passed and "tech" plays.
    sound->PlayKindSound(S("no such kind"), false);
    ASSERT_TRUE(appshell::StepClock(0.020));
    sound->PlayKindSound(S("tech"), false);
    EXPECT_EQ(PlayedItems().size(), 2u);
    ASSERT_TRUE(appshell::StepClock(0.031));
    sound->PlayKindSound(S("tech"), false);
    EXPECT_EQ(PlayedItems().back(), "point_tech");
}

TEST_F(GameSoundTest, ActivateBeforeInitDoesNothingAndTheMenuMusicGivesWayToThePlaylist)
{
    // Activation has to wait for Init. Called too early it leaves the service inactive and starts
    // no music.
    sound->Activate();
    EXPECT_FALSE(sound->isActive);
    EXPECT_TRUE(kit->plays.empty());

    // Must be set before Init, which looks at the menu panel to choose between the menu music and
    // activating the playlist.
    panels->menu->visible = true;
    sound->Init();
    EXPECT_EQ(MusicPlayed(), (std::vector<std::string>{T::kMenuMusicItem}));
    EXPECT_FALSE(sound->isActive);
    ASSERT_FALSE(panels->log->lines.empty());
    // The status line was written while the service was still inactive, hence "False" next to the
    // visible menu's "True".
    EXPECT_EQ(panels->log->lines[0], std::string(T::kStatusActive) + "False" + T::kStatusVolume + "100" + T::kStatusMenu + "True");
    sound->Activate();
    ASSERT_EQ(MusicPlayed().size(), 2u);
    EXPECT_NE(MusicPlayed()[1], T::kMenuMusicItem);
    EXPECT_EQ(AudioController::Get().CurrentMusic()->item, MusicPlayed()[1]);
    // Later activations only apply the volume again.
    sound->Activate();
    EXPECT_EQ(MusicPlayed().size(), 2u);
}

TEST_F(GameSoundTest, TheCandidatesGrowWithTheOfficeAndAPickNeverRepeats)
{
    sound->Init();
    // Four tracks are open at the first office level, and each level up to the fourth adds one.
    for (const auto& [level, count] : std::vector<std::pair<int32_t, size_t>>{{1, 4}, {2, 5}, {3, 6}, {4, 7}})
    {
        StartCompany(level);
        std::set<std::string> heard;
        // Picks are random, so this many are made to let each candidate come up. The set then
        // holds the distinct tracks, which must match the expected number exactly.
        for (int i = 0; i < 300; ++i)
        {
            sound->SelectMusic(true);
            heard.insert(mrt::ToUtf8(sound->currentMusicItem));
        }
        EXPECT_EQ(heard.size(), count) << level;
    }

    const auto company = StartCompany(1);
    kit->plays.clear();
    int32_t attempts = 0;
    for (int i = 0; i < 200; ++i)
    {
        // The company counts its random draws, so the difference across one pick is the number of
        // tries it took.
        const int32_t before = company->randomDraws;
        sound->SelectMusic(true);
        attempts += company->randomDraws - before;
        EXPECT_GE(company->randomDraws - before, 1);
    }
    const std::vector<std::string> music = MusicPlayed();
    // One play for each pick: repeats are settled by drawing again before anything is played.
    ASSERT_EQ(music.size(), 200u);
    for (size_t i = 1; i < music.size(); ++i)
        EXPECT_NE(music[i], music[i - 1]) << i;
    // A repeat is drawn again: more draws than picks.
    EXPECT_GT(attempts, 200);
}

TEST_F(GameSoundTest, APickThatCanOnlyRepeatStopsAfterItsBoundedDraws)
{
    sound->Init();
    const auto company = StartCompany(1);
    // Two lists on which a pick cannot succeed: four copies of the track already playing, and four
    // null entries. At office level 1 there are no other candidates to escape to.
    for (const char* only : {"music_office_morning", ""})
    {
        sound->baseMusicItems = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        for (int i = 0; i < 4; ++i)
            sound->baseMusicItems->Add(*only ? S(only) : nullptr);
        sound->currentMusicItem = S("music_office_morning");
        const int32_t before = company->randomDraws;
        sound->SelectMusic(true);
        // Exactly the limit is drawn, after which the pick gives up and keeps the current item.
        // Without the limit such a list would loop forever.
        EXPECT_EQ(company->randomDraws - before, GameSound::kMaxMusicPickAttempts) << only;
        EXPECT_EQ(mrt::ToUtf8(sound->currentMusicItem), "music_office_morning");
    }
}

TEST_F(GameSoundTest, TheNextChangeComesAtTheItemsEndPlusAGap)
{
    sound->Init();
    // Init has already made an immediate pick, so the current item and its change time are set by
    // now.
    const float lengthOfFirst = static_cast<float>(AudioController::Get().GetAudioItem(mrt::ToUtf8(sound->currentMusicItem))->Length());
    // The immediate pick has no gap.
    EXPECT_FLOAT_EQ(sound->nextMusicChangeTime, Now() + lengthOfFirst);

    std::set<int> gaps;
    for (int i = 0; i < 60; ++i)
    {
        sound->SelectMusic(false);
        const float length = static_cast<float>(AudioController::Get().GetAudioItem(mrt::ToUtf8(sound->currentMusicItem))->Length());
        // Takes the track's length and the present time off again, which leaves the gap alone. The
        // clock is not stepped in this loop, so Now() stays put between the pick and the check.
        const float gap = sound->nextMusicChangeTime - (Now() + length);
        // Gaps are whole seconds. The tolerance absorbs the rounding of float times being added
        // and subtracted.
        EXPECT_NEAR(gap, std::round(gap), 1e-3) << gap;
        gaps.insert(static_cast<int>(std::round(gap)));
    }
    EXPECT_GE(*gaps.begin(), 0);
    EXPECT_LE(*gaps.rbegin(), 8);
    // Seeing more than three different values between 0 and 8 shows that the gap is drawn anew and
    // is not fixed.
    EXPECT_GT(gaps.size(), 3u);

    // Update changes the music only once its time has come.
    kit->plays.clear();
    // Due in one second: the Update right away must do nothing, and the one after the step must
    // change the music.
    sound->nextMusicChangeTime = Now() + 1;
    sound->Update();
    EXPECT_TRUE(MusicPlayed().empty());
    ASSERT_TRUE(appshell::StepClock(1));
    sound->Update();
    EXPECT_EQ(MusicPlayed().size(), 1u);
    // Nor with the kit's music switch off.
    AudioController::Get().SetMusicEnabled(false);
    // The change is due at once, so the switch is the one thing holding it back and the count
    // stays at 1.
    sound->nextMusicChangeTime = Now();
    sound->Update();
    EXPECT_EQ(MusicPlayed().size(), 1u);
}

TEST_F(GameSoundTest, AMusicItemTheKitCannotPlayIsLoggedAndRetriedInTenSeconds)
{
    sound->Init();
    // Makes the recording back end refuse this item, though the table still knows it.
    kit->failing.push_back("music_office_evening");
    sound->PlayMusicItem(S("music_office_evening"), 3);
    EXPECT_EQ(Count(kLogTypeError, std::string(T::kMusicFailed) + "music_office_evening"), 1u);
    // After a failure ten seconds take the place of the track's length, and the gap of 3 is still
    // added: 10 + 3 = 13.
    EXPECT_FLOAT_EQ(sound->nextMusicChangeTime, Now() + 13);
    // The started message goes to the message log even though the play failed. The failure itself
    // shows in the error log.
    EXPECT_EQ(panels->log->lines.back(), std::string(T::kMusicStarted) + "music_office_evening" + T::kMusicStartedEnd);
}

TEST_F(GameSoundTest, MusicOffMutesTheCategoryWithoutStoppingTheTrack)
{
    sound->Init();
    const std::string playing = AudioController::Get().CurrentMusic()->item;
    // Cleared so that a stop caused by the switch would show up. The track has to run on at volume
    // 0 and be heard again later without a restart.
    kit->stops.clear();
    sound->SetMusicOn(false);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.0f);
    EXPECT_TRUE(kit->stops.empty());
    EXPECT_EQ(AudioController::Get().CurrentMusic()->item, playing);
    EXPECT_FALSE(sound->IsMusicOn());

    // A new item with music off plays muted.
    sound->SelectMusic(false);
    // The play itself carries volume 0, so new music picked while music is off is not heard even
    // at its start.
    EXPECT_FLOAT_EQ(kit->plays.back().volume, 0.0f);
    sound->SetMusicOn(true);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.3f);
    EXPECT_EQ(settings->texts[T::kMusicOnKey], "True");

    sound->SetSoundOn(false);
    EXPECT_EQ(settings->texts[T::kSoundOnKey], "False");
    // One event for each switch call, in call order. Music and sound have their own event names
    // but share the parameter name.
    EXPECT_EQ(analytics->sent, (std::vector<std::string>{std::string(T::kMusicToggledEvent) + " " + T::kToggleParameter + "=False",
                                                         std::string(T::kMusicToggledEvent) + " " + T::kToggleParameter + "=True",
                                                         std::string(T::kSoundToggledEvent) + " " + T::kToggleParameter + "=False"}));
}

// The settings page's mute while the recording preview shows: the kit's
// listener silent, then back at the volume it had.
TEST_F(GameSoundTest, TheServicesAllMutedSilencesTheListenerUntilItEnds)
{
    sound->Init();
    auto service = mrt::New<Game::GameSoundService>();
    service->sound = sound;
    // Set on the controller directly and different from the stored 100, so the later 0.7 shows
    // that unmuting restores what the listener had and not the saved setting.
    gameaudio::AudioController::Get().SetListenerVolume(0.7f);
    // Leaves just the two changes to be checked: down to 0 and back to 0.7.
    kit->listenerVolumes.clear();
    service->SetAllMuted(true);
    EXPECT_TRUE(gameaudio::AudioController::Get().IsMuted());
    service->SetAllMuted(false);
    EXPECT_FALSE(gameaudio::AudioController::Get().IsMuted());
    EXPECT_EQ(kit->listenerVolumes, (std::vector<float>{0.0f, 0.7f}));
}

TEST_F(GameSoundTest, SoundCuesPlayOnlyAtTheMainOfficeWhileNoDialogPauses)
{
    sound->Init();
    auto cues = mrt::New<Game::SoundCues>();
    auto service = mrt::New<Game::GameSoundService>();
    // The cues reach the sound through the service object and ask the director about company and
    // pauses, so both links must be set before a cue is played.
    service->sound = sound;
    cues->Sound = service;
    cues->Director = director;
    const auto company = StartCompany(1);
    company->progress = mrt::New<Game::CompanyProgress>();
    struct Case
    {
        mrt::Nullable<int32_t> stop;
        bool dialogPause;
        bool plays;
    };
    // No stop, stop 0 and stop 2 all stay silent. Stop 1 plays when no dialog pauses and is silent
    // when one does.
    const Case cases[] = {{{}, false, false}, {0, false, false}, {2, false, false}, {1, true, false}, {1, false, true}};
    for (const Case& c : cases)
    {
        company->progress->CameraStop = c.stop;
        director->IsPausedByInterface = c.dialogPause;
        kit->plays.clear();
        cues->PlayCueA();
        cues->PlayCueB();
        // Both cues follow the same rule, so either two plays are recorded or none. ASSERT ends
        // the test on a wrong count, before the plays are read by index below.
        ASSERT_EQ(kit->plays.size(), c.plays ? 2u : 0u) << c.stop.GetValueOrDefault(-1) << c.dialogPause;
        if (c.plays)
        {
            EXPECT_EQ(PlayedItems(), (std::vector<std::string>{T::kCueItemA, T::kCueItemB}));
            EXPECT_FLOAT_EQ(kit->plays[0].volume, 0.5f);
            EXPECT_FLOAT_EQ(kit->plays[0].delay, 0.0f);
        }
    }
}

}
