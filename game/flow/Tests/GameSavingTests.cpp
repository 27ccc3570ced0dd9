/*
 * Checks how a GameDirector saves, lists, loads and refuses games, using a store that keeps texts
 * in memory and a clock moved by hand. State goes through ToSaveData and SerializeState into JSON
 * text in a slot, and LoadGame or LoadFromText brings it back as a new company or calls the error
 * callback. Many tests edit that JSON between the two to get an older or a damaged record. The
 * store's two maps matter throughout: slots holds the records, values the slot summaries and
 * settings. Later fixtures add a panel host for delayed loads and an asset loader for the offices.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/model/data/ResearchItem.h"

#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <map>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "game/services/Installers.h"
#include "game/flow/DirectorContracts.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/DirectorRecord.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/CompanySave.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffState.h"
#include "game/GameAssembly.h"
#include "game/rules/Contracts.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/rules/TutorialController.h"
#include "game/flow/DirectorSeams.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/data/SaveStore.h"
#include "game/flow/AppRoot.h"
#include "game/services/ServiceDefaults.h"
#include "managed/common-framework/Localization/LanguageCodes.h"
#include "managed/engine/Application/Application.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameSavingTestsFile
{

using DirectorTest::DirectorWorld;
using DirectorTest::ManualClock;

namespace
{
    mrt::Ref<mrt::String> S(const char* s) { return mrt::Str(s); }
    // A null text becomes "<null>", so comparisons and failure messages keep it apart from an
    // empty one.
    std::string U(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string("<null>"); }

    // One text per key, as the file store keeps them: switches are the texts "true" and "false".
    class TextStore final : public Game::ISaveStore
    {
        MRT_CLASS(TextStore, Game::ISaveStore)
    public:
        // Settings and the slots' summaries, by key. A summary is stored under the bare slot name,
        // so values["4"] describes the record in slots["4"].
        std::map<std::string, std::string> values;
        std::map<std::string, std::string> slots;
        // Notification switches that a test has set; a kind without an entry counts as switched
        // on.
        std::map<int32_t, bool> kinds;
        // Makes the write fail before the slot is touched, whereas failCloud lets the slot be
        // written and then reports the missing copy.
        bool failLocal = false;
        bool failCloud = false;
        // The store answers later, as the file store's writer does.
        bool answerLater = false;
        // The reply held back while answerLater is set; the test calls it when the store is to
        // answer.
        std::function<void()> answer;
        int flushes = 0;
        int persistentSaves = 0;

        // Answers at once and reports success even for an unknown slot, whose text is then null.
        // The caller has to notice the missing text itself.
        void LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done) override
        {
            auto it = slots.find(U(slot));
            done(true, it == slots.end() ? nullptr : mrt::Str(it->second));
        }
        // This overload takes no notice of the failure switches and always writes, so a test of
        // failures depends on the other one being used.
        void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done) override
        {
            slots[U(slot)] = U(text);
            if (done)
                done(true);
        }
        // The order decides what a failure means: a local failure returns before the slot changes,
        // a cloud failure is chosen after the write. The reply is fixed at this moment, so
        // switches changed before a late answer do not alter it.
        void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SlotSaved done, SlotFailed failed) override
        {
            if (failLocal)
                return failed(S("disk full"), false);
            slots[U(slot)] = U(text);
            std::function<void()> reply = failCloud ? std::function<void()>([failed] { failed(S("no cloud"), true); }) : std::function<void()>(done);
            if (answerLater)
                answer = std::move(reply);
            else
                reply();
        }
        void Flush() override { ++flushes; }
        // A key that was never stored reads as "<null>" and therefore as false; the default passed
        // in is ignored.
        bool GetBool(const mrt::Ref<mrt::String>& key, bool) override { return U(Read(key)) == "true"; }
        void SetBool(const mrt::Ref<mrt::String>& key, bool value) override { values[U(key)] = value ? "true" : "false"; }
        mrt::Ref<Game::TutorialRecord> GetTutorialRecord() override { return mrt::New<Game::TutorialRecord>(); }
        void SavePersistentData() override { ++persistentSaves; }
        // Looks among the values first and then, for a key starting with "slot_", among the slots:
        // "slot_autosave" gives the record in slots["autosave"] unless a value of that full name
        // exists.
        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key) override
        {
            auto it = values.find(U(key));
            if (it != values.end())
                return mrt::Str(it->second);
            // A slot's record is the file of its key with the slot prefix, as on the file store.
            const std::string name = U(key);
            const std::string prefix = "slot_";
            if (name.rfind(prefix, 0) == 0)
                if (auto slot = slots.find(name.substr(prefix.size())); slot != slots.end())
                    return mrt::Str(slot->second);
            return nullptr;
        }
        // Stores under the given key and ignores the last argument, so nothing about it can be
        // tested here.
        void Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, bool) override { values[U(key)] = U(text); }
        bool GetNotificationSwitch(int32_t kind) override { return kinds.count(kind) ? kinds[kind] : true; }
    };

    // Appends every text put on the clipboard, so the test sees the number of copies as well as
    // the content.
    class RecordingClipboard final : public Game::IClipboard
    {
        MRT_CLASS(RecordingClipboard, Game::IClipboard)
    public:
        std::vector<std::string> texts;
        void SetText(const mrt::Ref<mrt::String>& text) override { texts.push_back(U(text)); }
    };

    // Runs the actions it is given at once, inside the call, where a real screen would fade first.
    // Code that continues behind the cover has therefore finished when the tested call returns,
    // and the counters tell how often the cover went up and down.
    class CountingOverlay final : public Game::IGameUiController
    {
        MRT_CLASS(CountingOverlay, Game::IGameUiController)
    public:
        int shown = 0;
        void RefreshStatusFor(Game::Company*) override {}
        // Reports the notifications as shown without touching the company's queue, so the queue
        // can still be examined afterwards.
        void PresentQueuedNotifications(Game::Company*, mrt::Function<void()> onDone) override
        {
            if (onDone)
                onDone();
        }
        void ShowOverlayThen(mrt::Function<void()> action) override
        {
            ++shown;
            if (action)
                action();
        }
        int hidden = 0;
        void HideOverlayThen(mrt::Function<void()> action) override
        {
            ++hidden;
            if (action)
                action();
        }
    };

    // Gives each test a director from DirectorWorld with an empty TextStore. The clock stands
    // still unless a test moves it, which makes the save times and load delays repeatable.
    class GameSavingTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // Installed before the world is made, so that nothing built below sees the real time.
            ManualClock::Install();
            ManualClock::nowMs = 1.0e12;
            world = std::make_unique<DirectorWorld>();
            TestClasses::Register("GameSavingTests.dll", [](mrt::Assembly& a) {
                a.Register<TextStore>("GameSavingTest", "TextStore");
                a.Register<CountingOverlay>("GameSavingTest", "CountingOverlay");
                a.Register<RecordingClipboard>("GameSavingTest", "RecordingClipboard");
            });
            store = mrt::New<TextStore>();
            // Replaces the world's own store, so what a test finds in the maps comes from this
            // director alone.
            director().Saves = store;
            model = std::make_unique<ModelTest::World>();
            // The container of the second world supplies what the director injects into the
            // objects of a new or loaded company.
            director().Container = model->container;
            // Six topics with ids topic0 to topic5, enough for the four that a new company knows
            // from the start. Loading checks topic ids too, so a test's project needs one of
            // these.
            topics = mrt::New<Game::GameDataRegistry>();
            for (int i = 0; i < 6; ++i)
                topics->topics->Add(mrt::New<Game::Topic>(S(("topic" + std::to_string(i)).c_str()), S("key")));
            world->weekly->Topics = topics;
        }
        void TearDown() override
        {
            // The weekly processor and the director refer to each other; the link is cut before
            // the world goes.
            world->weekly->Director = nullptr;
            world.reset();
            model.reset();
            ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }

        // Looks the director up through the world at each call. Loading replaces the director's
        // company, not the director, so this stays valid across a load.
        Game::GameDirector& director() { return *world->director; }

        // What a restart on the same store sees: the director's caches are empty again.
        Game::GameDirector* Restarted()
        {
            // The store is kept and the caches of the switch and the language are emptied, so the
            // next read has to come from the stored text. It is still the same director object,
            // with its company untouched.
            director().PlayerSwitchCache = mrt::Nullable<bool>();
            director().LanguageCache = nullptr;
            return &director();
        }

        std::unique_ptr<DirectorWorld> world;
        std::unique_ptr<ModelTest::World> model;
        mrt::Ref<TextStore> store;
        mrt::Ref<Game::GameDataRegistry> topics;
    };
}

TEST_F(GameSavingTest, ANewGameStartsWithItsFixedValues)
{
    // Values a fresh game does not have, so that the checks below show NewGame resetting them and
    // do not merely see defaults.
    director().GameSpeed = 3;
    director().CreationStep = 5;
    director().NewGame();
    const auto& c = director().Company;
    ASSERT_TRUE(c);
    EXPECT_EQ(c->cash, 70000);
    EXPECT_EQ(c->knownItems->Count(), 4);
    EXPECT_EQ(director().GameSpeed, 1.0);
    EXPECT_EQ(director().CreationStep, 0);
    EXPECT_EQ(c->week, 0);
    // The seed is random, so the test can fix no more than its range, 0 to 65535. The draw counter
    // is exact, because saved games continue the sequence from seed and counter.
    ASSERT_TRUE(c->randomSeed.hasValue);
    EXPECT_GE(c->randomSeed.Value(), 0);
    EXPECT_LE(c->randomSeed.Value(), 65535);
    EXPECT_EQ(c->randomDraws, 1) << "the game's random value is the first draw";
    EXPECT_TRUE(director().ActiveResearch && director().ActiveResearch->Count() == 0);
}

// What the player learned in earlier games is read from its own slot, a new
// company takes it over and a full save writes it back with what was added.
TEST_F(GameSavingTest, TheLastingKnowledgeGoesIntoANewGameAndEveryFullSaveKeepsIt)
{
    auto knowledge = mrt::New<Game::KnowledgeService>();
    knowledge->saveStore = store;
    director().Knowledge = knowledge;
    // Written into the slot as text before LoadKnowledge, so the service goes through the same
    // reading as at a real start.
    store->slots["knowledge"] = R"({"releasedCombinations":[{"topicId":"topic1","genreId":"action"}]})";
    knowledge->LoadKnowledge(nullptr);

    director().NewGame();
    const mrt::Ref<Game::Company>& c = director().Company;
    ASSERT_TRUE(c->knowledge);
    // The very same object, not a copy: what the company learns during the game is in the lasting
    // store without a transfer.
    EXPECT_EQ(c->knowledge.Get(), knowledge->store.Get()) << "the new company shares the lasting store";
    ASSERT_TRUE(c->knowledge->releasedCombinations);
    ASSERT_EQ(c->knowledge->releasedCombinations->Count(), 1);

    auto learned = mrt::New<Game::KnowledgeEntry>();
    learned->topicId = S("topic2");
    learned->genreId = S("strategy");
    c->knowledge->releasedCombinations->Add(learned);
    // With the slot gone, the two saves below can be told apart by whether it reappears. Their
    // last argument decides: false leaves the lasting data out, true writes it.
    store->slots.erase("knowledge");
    director().SaveWithRatings(S("slot1"), {}, true, false);
    EXPECT_EQ(store->slots.count("knowledge"), 0u) << "a save without the lasting data leaves the slot alone";
    director().SaveWithRatings(S("slot1"), {}, true, true);
    ASSERT_EQ(store->slots.count("knowledge"), 1u);
    // The newly learned topic is searched in the text, which shows that the write took the current
    // state and not the one loaded at the start.
    EXPECT_NE(store->slots["knowledge"].find("topic2"), std::string::npos) << store->slots["knowledge"];
}

TEST_F(GameSavingTest, ThePlayerSwitchIsOnByDefaultStoredAtOnceAndAStoredOffSurvivesARestart)
{
    // Nothing is stored yet, so the answer is the default. Reading it also writes it, which pins
    // the player's setting even if he never touches the switch.
    EXPECT_TRUE(director().GetPlayerSwitch());
    EXPECT_EQ(store->values["player_switch"], "true") << "stored the first time it is read";

    // Without the restart the cache would answer and the stored text would go untested.
    director().SetPlayerSwitch(false);
    EXPECT_FALSE(Restarted()->GetPlayerSwitch());
    EXPECT_EQ(store->values["player_switch"], "false");
    // The screens read it as their fit-hint switch.
    Game::IGameSession& seam = director();
    EXPECT_FALSE(seam.ShowFitHints());
}

TEST_F(GameSavingTest, AStoredLanguageWinsAndAnEmptyOneFallsBackToTheDeviceLanguageAndIsStored)
{
    // The stored language is used as it is and causes no write, which is why one persistent save
    // is counted at the end of the test and not two.
    store->values["language"] = "de";
    EXPECT_EQ(U(director().GetLanguage()), "de");

    store->values["language"] = "";
    // Asks the engine for the language of the machine that runs the test, by the same route the
    // director is expected to take, so the test passes whatever that language is.
    const std::string device =
        U(TallowinCommonCore::LanguageCodes::GetCode(static_cast<VezozEngine::SystemLanguage>(VezozEngine::Application::get_systemLanguage())));
    // The first read has cached "de"; with the cache cleared, the empty stored text is what the
    // director meets.
    auto* fresh = Restarted();
    EXPECT_EQ(U(fresh->GetLanguage()), device);
    EXPECT_EQ(store->values["language"], device);
    EXPECT_EQ(store->persistentSaves, 1);
}

TEST_F(GameSavingTest, ContinuingWithoutSaveSlotsDoesNothing)
{
    // With an empty store there is no latest slot, so the director must not even raise the cover,
    // which would have nothing to lower it.
    auto overlay = mrt::New<CountingOverlay>();
    director().GameUiController = overlay;
    director().ContinueLatestGame();
    EXPECT_EQ(overlay->shown, 0);
    EXPECT_FALSE(director().FindLatestSaveSlot());
}

TEST_F(GameSavingTest, TheReleaseNoticeTextFollowsTheScoreBands)
{
    // The pattern takes the game's name and then the text of its band, so "Orbit" with 8.0 reads
    // "Orbit: great".
    DirectorTest::SetText(u"personal_release_pattern", "{0}: {1}");
    DirectorTest::SetText(u"personal_release_great", "great");
    DirectorTest::SetText(u"personal_release_good", "good");
    DirectorTest::SetText(u"personal_release_weak", "weak");
    struct Case
    {
        double score;
        const char* text;
    };
    // Each limit is tested from both sides: 8.0 is great and 7.99 only good, 5.0 is still good and
    // 4.99 weak. The lower limits belong to the better band.
    for (const Case& k : {Case{8.0, "great"}, Case{7.99, "good"}, Case{5.0, "good"}, Case{4.99, "weak"}})
    {
        // A new company for every score, so the schedule holds one notice and the draw counter
        // starts afresh.
        director().NewGame();
        auto game = mrt::New<Game::GameProject>();
        game->name = S("Orbit");
        game->score = k.score;
        director().Company->releasedGames->Add(game);
        // The delay is random between 2 and 4, with 4 excluded, and must take exactly one draw
        // from the company's own sequence. An extra draw would shift every later random result of
        // the saved game.
        const int32_t draws = director().Company->randomDraws;
        director().ScheduleReleaseNotice();
        ASSERT_EQ(director().Company->scheduledNotifications->Count(), 1);
        const auto& n = (*director().Company->scheduledNotifications)[0];
        EXPECT_EQ(U(n->text), std::string("Orbit: ") + k.text) << k.score;
        EXPECT_EQ(n->type, Game::NotificationType::FollowUp);
        EXPECT_GE(n->delay, 2.0);
        EXPECT_LT(n->delay, 4.0);
        EXPECT_EQ(director().Company->randomDraws, draws + 1);
    }
}

TEST_F(GameSavingTest, EndingContractWorkFreesTheStaffEveryTimeButSchedulesItsNoticeOnce)
{
    // Two members in different work: the first does contract work again at the start of each
    // round, the second researches and must be left alone.
    director().NewGame();
    auto& company = *director().Company;
    auto second = mrt::New<Game::Character>();
    company.staff->Add(second);
    // The first round passes true and the second false. Both free the contract worker, but after
    // the two there is a single notice, with its delay of 0.3.
    for (int round = 0; round < 2; ++round)
    {
        (*company.staff)[0]->state = Game::StaffState::ContractWork;
        second->state = Game::StaffState::Researching;
        director().EndContractWork(round == 0);
        EXPECT_EQ((*company.staff)[0]->state, Game::StaffState::Idle) << round;
        EXPECT_EQ(second->state, Game::StaffState::Researching) << "only contract work ends";
    }
    ASSERT_EQ(company.scheduledNotifications->Count(), 1);
    EXPECT_NEAR((*company.scheduledNotifications)[0]->delay, 0.3, 1e-12);

    // The personal notices are each requested twice and scheduled once, so the list grows by two,
    // from one to three.
    director().SchedulePersonalNoticeA();
    director().SchedulePersonalNoticeA();
    director().SchedulePersonalNoticeB(1.5);
    director().SchedulePersonalNoticeB(1.5);
    EXPECT_EQ(company.scheduledNotifications->Count(), 3);
}

TEST_F(GameSavingTest, AvailabilityAndNotificationKinds)
{
    auto cr = mrt::New<Game::Character>();
    Game::Character& c = *cr;
    // The split by state number is the rule under test: a member counts as available in 0, 1, 3
    // and 4 and not in 2, 5 and 6. No member at all counts as not available.
    for (int32_t state : {0, 1, 3, 4})
    {
        c.state = state;
        EXPECT_TRUE(Game::GameDirector::IsCharacterAvailable(&c)) << state;
    }
    for (int32_t state : {2, 5, 6})
    {
        c.state = state;
        EXPECT_FALSE(Game::GameDirector::IsCharacterAvailable(&c)) << state;
    }
    EXPECT_FALSE(Game::GameDirector::IsCharacterAvailable(nullptr));

    auto n = mrt::New<Game::Notification>(S("h"), S("t"));
    // Category 5 is switched off in the store. Category 3 has no entry there, which the store
    // answers with on.
    n->category = 5;
    store->kinds[5] = false;
    EXPECT_FALSE(director().IsNotificationKindEnabled(n.Get()));
    n->category = 3;
    EXPECT_TRUE(director().IsNotificationKindEnabled(n.Get()));
}

TEST_F(GameSavingTest, TheSlotListHasTheAutosaveFirstThenTheNewerSlot)
{
    director().NewGame();
    // With T as the start time, slot 2 is saved at T, slot 5 at T + 60000 and the autosave at T -
    // 60000. The autosave is thus the oldest of the three and still has to head the list.
    director().SaveGame(S("2"), {}, false);
    ManualClock::nowMs += 60000;
    director().SaveGame(S("5"), {}, false);
    ManualClock::nowMs -= 120000;
    director().SaveGame(S("autosave"), {}, false);
    const auto slots = director().GetSaveSlots();
    ASSERT_EQ(slots->Count(), 3);
    EXPECT_EQ(U((*slots)[0]->slot), "autosave");
    EXPECT_EQ(U((*slots)[1]->slot), "5");
    EXPECT_EQ(U((*slots)[2]->slot), "2");
    // The latest slot goes by time and not by the list's order, so the answer is 5 although the
    // autosave comes first.
    EXPECT_EQ(U(director().FindLatestSaveSlot()->slot), "5");
}

// The office moves of a company without a slot (a driven career) save their
// checkpoints under the autosave's name, where it lives (not under an empty
// one, "_office2"); the slot the company takes later carries them, record
// and summary, to its own name, which is where the career's end looks for
// the last one. The copies under the old name stay.
TEST_F(GameSavingTest, ACompanyTakingASlotCarriesTheOfficeCheckpointsSavedWithoutOne)
{
    director().NewGame();
    Game::Company& company = *director().Company;
    // Two office moves with different cash, so the checkpoints have different contents and a
    // mix-up between levels would show.
    for (const int32_t level : {2, 3})
    {
        company.officeLevel = level;
        company.cash = 1000.0 * level;
        director().SaveGame(company.OfficeCheckpointSlot(level), {}, false);
    }
    ASSERT_EQ(store->slots.count("autosave_office3"), 1u);
    EXPECT_EQ(store->slots.count("_office3"), 0u);
    // Two moves in a row: from no slot to "1", then from "1" to "autosave". The second takes its
    // checkpoints from the names that the first one created.
    for (const char* slot : {"1", "autosave"})
    {
        SCOPED_TRACE(slot);
        // Follows the rule of the checkpoint names: a company without a label uses "autosave". It
        // has to be read before TakeSlot, which changes the label.
        const std::string before = company.label && company.label->Length() > 0 ? U(company.label) : std::string("autosave");
        director().TakeSlot(S(slot));
        EXPECT_EQ(U(company.label), slot);
        for (const int32_t level : {2, 3})
        {
            const std::string from = before + "_office" + std::to_string(level);
            const std::string to = std::string(slot) + "_office" + std::to_string(level);
            ASSERT_EQ(store->slots.count(to), 1u) << to;
            // The record and the summary are copied separately, one in slots and one in values, so
            // both maps are compared.
            EXPECT_EQ(store->slots[to], store->slots[from]);
            EXPECT_EQ(store->values[to], store->values[from]);
            EXPECT_EQ(store->slots.count(from), 1u) << "the old copy stays";
        }
        // New checkpoints go under the new name from now on; at office level 3 in slot 1 that is
        // "1_office3".
        EXPECT_EQ(U(company.OfficeCheckpointSlot(company.officeLevel)), std::string(slot) + "_office3");
    }
    EXPECT_EQ(store->slots.count("autosave_office1"), 0u) << "no move, no checkpoint";
    EXPECT_EQ(store->slots.count("1_office1"), 0u) << "no move, no checkpoint";
}

TEST_F(GameSavingTest, AFailedLocalWriteListsNoSaveButStillCallsBackWhileAMissingCloudCopyKeepsTheSummary)
{
    director().NewGame();
    int done = 0;
    // The callback must come even after a failed write, or whatever waits for the save would hang.
    // No summary is written, so the slot list cannot offer a game that is not there.
    store->failLocal = true;
    director().SaveGame(S("3"), [&] { ++done; }, true);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(store->values.count("3"), 0u) << "no summary for a slot that was not written";
    EXPECT_EQ(director().GetSaveSlots()->Count(), 0);

    store->failLocal = false;
    // The local record is complete and only the copy is missing, so the save counts: the slot is
    // listed. The flush count of 1 belongs to this save, so the failed one before it did not
    // flush.
    store->failCloud = true;
    director().SaveGame(S("3"), [&] { ++done; }, true);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(director().GetSaveSlots()->Count(), 1);
    EXPECT_EQ(store->flushes, 1);
}

// The save panel's one save into a chosen slot: the slot is the company's
// before anything is written; a failed write is reported once and nothing
// follows it (no second save, no done), a good one calls back once, after
// the second, flushed save.
TEST_F(GameSavingTest, ASaveIntoAChosenSlotTakesItAndReportsAFailureInsteadOfFinishing)
{
    director().NewGame();
    int saved = 0;
    std::vector<std::string> failures;
    // Used for both attempts with the same counters, so the second attempt also shows that no
    // earlier failure is reported again.
    const auto save = [&] {
        director().SaveIntoSlot(S("2"), [&] { ++saved; }, [&](mrt::Ref<mrt::String> message) { failures.push_back(U(message)); });
    };
    store->failLocal = true;
    save();
    // The slot was taken before the write, so the company keeps the label "2" although nothing
    // could be stored.
    EXPECT_EQ(U(director().Company->label), "2");
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(store->flushes, 0);

    store->failLocal = false;
    save();
    // Two saves are made, but the caller hears of one; the flush count shows that the second was
    // the flushed one.
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(store->flushes, 1) << "the second save flushes, the first does not";
    EXPECT_EQ(director().GetSaveSlots()->Count(), 1);
}

// A slot's summary tells the moment of its record, also when the store
// answers a frame later and the game has gone on meanwhile (a summary said
// week 119.425 beside its record's 119.4).
TEST_F(GameSavingTest, ASlotsSummaryTellsItsRecordsMomentWhenTheStoreAnswersLater)
{
    // The reply takes a different callback in each case, success or missing cloud copy, and both
    // write a summary. So the moment has to be right on both paths.
    for (const bool cloudMissing : {false, true})
    {
        SCOPED_TRACE(cloudMissing ? "cloud copy missing" : "stored");
        director().NewGame();
        Game::Company& company = *director().Company;
        company.week = 119.4;
        company.cash = 52000;
        store->answerLater = true;
        store->failCloud = cloudMissing;
        director().SaveGame(S("4"), {}, false);
        // The game goes on between the write and the answer. A summary built from the company when
        // the answer arrives would say 119.425 and 51000.
        company.week = 119.425;
        company.cash = 51000;
        ASSERT_TRUE(store->answer);
        store->answer();
        // Cleared so that in the next round the check before the call proves a new reply and not
        // this one.
        store->answer = nullptr;
        const nlohmann::json record = nlohmann::json::parse(store->slots["4"]);
        const nlohmann::json summary = nlohmann::json::parse(store->values["4"]);
        EXPECT_EQ(record["company"]["week"].get<double>(), 119.4);
        EXPECT_EQ(summary["week"].get<double>(), 119.4);
        // Cash is compared as well as the week, since a summary could take one from the record and
        // the other from the running company.
        EXPECT_EQ(summary["cash"].get<double>(), 52000);
    }
    store->answerLater = false;
    store->failCloud = false;
}

TEST_F(GameSavingTest, ALateAutosaveWithLateFlopRiskSavesNothingButCallsBack)
{
    director().NewGame();
    // With this rule on, the autosave is skipped in late weeks. Week 528 (48 * 11) is late enough,
    // week 432 (48 * 9) is not; the callback comes in both, because the game continues from it.
    world->rules->LateFlopRisk = true;
    director().Company->week = 48 * 11;
    int done = 0;
    director().AutoSave([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(store->slots.empty());

    director().Company->week = 48 * 9;
    director().AutoSave([&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(store->slots.count("autosave"), 1u);
}

namespace
{
    // Saves into slot 1 and loads it back into the same director.
    std::string SaveAndLoad(Game::GameDirector& d, TextStore& store, bool& loaded)
    {
        // Uses slot 1 and overwrites what is in it. The last argument of LoadGame is true, so the
        // load is over when this returns, without a delay to wait for. The result is the error
        // text, empty if none was reported, and loaded tells whether the success callback ran. On
        // success the director has a new company, so callers must fetch it and its members again.
        d.SaveGame(S("1"), {}, false);
        std::string error;
        loaded = false;
        d.LoadGame(S("1"), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); }, true);
        (void)store;
        return error;
    }
}

// The status display's last cash summary travels with the save; a record
// written before it was kept has none.
TEST_F(GameSavingTest, TheLastCashSummaryComesBackWithALoadAndAnOlderRecordHasNone)
{
    director().NewGame();
    // Two different sums, so that swapped members would be noticed.
    director().UiState->ShownIncome = 9000.0;
    director().UiState->ShownExpenses = 4000.0;
    bool loaded = false;
    ASSERT_EQ(SaveAndLoad(director(), *store, loaded), "");
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(director().UiState);
    // The fallback of -1 is a value that was never set, so a member missing after the load fails
    // the comparison.
    EXPECT_EQ(director().UiState->ShownIncome.GetValueOrDefault(-1), 9000.0);
    EXPECT_EQ(director().UiState->ShownExpenses.GetValueOrDefault(-1), 4000.0);

    // An older record is made from a current one by erasing the two members. Everything else in it
    // stays valid, so a refusal could only come from their absence.
    nlohmann::ordered_json older = nlohmann::ordered_json::parse(U(director().SerializeState(director().ToSaveData())));
    older["interfaceState"].erase("ShownIncome");
    older["interfaceState"].erase("ShownExpenses");
    store->slots["4"] = older.dump();
    loaded = false;
    std::string error;
    director().LoadGame(S("4"), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); }, true);
    ASSERT_TRUE(loaded) << error;
    // The values of the running game, loaded just before, must not shine through: the absent
    // members have to come back unset and not as 9000 and 4000.
    EXPECT_FALSE(director().UiState->ShownIncome.HasValue());
    EXPECT_FALSE(director().UiState->ShownExpenses.HasValue());
}

TEST_F(GameSavingTest, ALoadedGameIsUnpausedByTheInterfaceButKeepsTheGamePause)
{
    director().NewGame();
    director().CreationStep = 1;
    // Both pauses are set before the save. The interface's goes away with the screens that asked
    // for it, while the game's own has to survive the load.
    director().PauseGame(true);
    director().PauseGame(false);
    bool loaded = false;
    EXPECT_EQ(SaveAndLoad(director(), *store, loaded), "");
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(director().IsPausedByInterface);
    EXPECT_TRUE(director().IsPausedByGame);
    EXPECT_FALSE(director().IsRestoring);
}

// Once a loaded game is back, what the screens asked to follow a load runs,
// once, after the load's own continuation.
TEST_F(GameSavingTest, TheScreensAfterLoadCallbackRunsOnceTheLoadedGameIsBack)
{
    director().NewGame();
    director().CreationStep = 1;
    std::vector<std::string> order;
    // Records the state of IsRestoring at the moment of the call, so the word "after" in the list
    // proves that the director had finished restoring, and not just that the callback ran.
    world->panels->AfterLoad = [&] { order.push_back(director().IsRestoring ? "restoring" : "after"); };
    director().SaveGame(S("1"), {}, false);
    EXPECT_TRUE(order.empty()) << "a save is no load";
    director().LoadGame(S("1"), [&] { order.push_back("done"); }, [&](mrt::Ref<mrt::String>) { order.push_back("error"); }, true);
    // One comparison covers the order, the number of calls and the absence of an error.
    EXPECT_EQ(order, (std::vector<std::string>{"done", "after"}));
    // The lambda refers to a local vector of this test, so it must not stay on the panels.
    world->panels->AfterLoad = nullptr;
}

// What the screens set on the running game comes back with a load: the
// command menu's work, the decision, the staff commands, the start record
// of the new company panel and the creation panel's record of a game.
TEST_F(GameSavingTest, TheMenusWorkTheDecisionAndTheStartAndCreationRecordsComeBackWithALoad)
{
    director().NewGame();
    director().CreationStep = 1;
    Game::Company& company = *director().Company;
    // Set to values other than those of a new company, for example tutorialOn to false, so that a
    // member the record loses would come back with its default and fail.
    company.staffCommandsOn = true;
    company.progress->customName = true;
    company.progress->tutorialOn = false;
    auto choices = mrt::New<Game::StartChoices>();
    choices->extraFans = true;
    company.startChoices = choices;
    company.CreateFounder(S("founder"));
    // The founder has just been created by name; his gender is a member of his own record, which
    // is one more level for the save to reach.
    company.get_Founder()->gender = 1;
    auto released = mrt::New<Game::GameProject>(director().Company);
    released->name = S("Moon Garden");
    // The creation record hangs on a released game here, so the save has to carry it for finished
    // games as well as for the current one.
    released->creation->nameChanged = true;
    released->creation->featureValueSum = 1250;
    released->creation->locks = mrt::New<Game::CreationLocks>();
    released->creation->locks->topic = true;
    company.releasedGames->Add(released);
    // Only the first of the job slots is filled. After the load it must still be in the first one,
    // and the second job and the running activity must stay empty.
    director().firstJob = mrt::New<Game::GameRunInfo>();
    director().DecisionState = mrt::New<Game::DecisionState>();
    director().DecisionState->progress = 0.75;

    bool loaded = false;
    ASSERT_EQ(SaveAndLoad(director(), *store, loaded), "");
    ASSERT_TRUE(loaded);
    const Game::Company& back = *director().Company;
    // A different object shows that the checks below read the loaded company and not the one that
    // was filled above.
    EXPECT_NE(&back, &company);
    EXPECT_TRUE(back.staffCommandsOn);
    EXPECT_TRUE(back.progress->customName);
    EXPECT_FALSE(back.progress->tutorialOn);
    ASSERT_TRUE(back.startChoices);
    EXPECT_TRUE(back.startChoices->extraFans);
    // Never set before the save; it guards against a load that turns every choice on.
    EXPECT_FALSE(back.startChoices->extraCash);
    ASSERT_TRUE(back.get_Founder());
    EXPECT_EQ(back.get_Founder()->gender, 1);
    ASSERT_EQ(back.releasedGames->Count(), 1);
    const mrt::Ref<Game::GameCreationRecord>& creation = (*back.releasedGames)[0]->creation;
    ASSERT_TRUE(creation);
    EXPECT_TRUE(creation->nameChanged);
    EXPECT_EQ(creation->featureValueSum, 1250);
    ASSERT_TRUE(creation->locks);
    EXPECT_TRUE(creation->locks->topic);
    EXPECT_FALSE(creation->locks->size);
    EXPECT_TRUE(director().firstJob) << "a job in the first slot stays a running job";
    EXPECT_FALSE(director().secondJob);
    EXPECT_FALSE(director().runningActivity);
    ASSERT_TRUE(director().DecisionState);
    EXPECT_EQ(director().DecisionState->progress, 0.75);

    // A record written before these were kept: the defaults, and a new
    // game does not take the work or the decision over from the last one.
    director().NewGame();
    // A new game clears the work and the decision itself, so nothing of the loaded game is in the
    // record that is written next.
    EXPECT_FALSE(director().firstJob);
    EXPECT_FALSE(director().DecisionState);
    // Drops the members wherever they are (the creation record with its members).
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(U(director().SerializeState(director().ToSaveData())));
    // A std::function, because the lambda calls itself through the captured name. It walks down
    // the whole record, since the members sit at different depths: the company, its lookup, the
    // staff and the games.
    const std::function<void(nlohmann::ordered_json&)> drop = [&drop](nlohmann::ordered_json& node) {
        if (node.is_object())
            for (const char* member : {"staffCommandsOn", "startChoices", "creation", "gender", "customName", "tutorialOn", "firstJob", "decisionState"})
                node.erase(member);
        // Arrays are walked as well as objects, which is how the members of each staff entry and
        // each game are reached.
        if (node.is_structured())
            for (nlohmann::ordered_json& child : node)
                drop(child);
    };
    drop(record);
    const std::string old = record.dump();
    std::string error;
    loaded = false;
    director().LoadFromText(mrt::Str(old.c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
    ASSERT_TRUE(loaded) << error;
    EXPECT_FALSE(director().Company->staffCommandsOn);
    // Absence means the default, and the default of this one is on; the company panel's choices
    // and the decision are simply missing.
    EXPECT_TRUE(director().Company->progress->tutorialOn);
    EXPECT_FALSE(director().Company->startChoices);
    EXPECT_FALSE(director().DecisionState);
}

// The company's and the games' records hold their own members and no
// others, in their order: what the game keeps beyond them travels inside
// the company's keyed lookup and the game's details.
TEST_F(GameSavingTest, TheCompanyAndGameRecordsHoldExactlyTheirOwnMembers)
{
    director().NewGame();
    director().CreationStep = 1;
    Game::Company& company = *director().Company;
    // Filled on purpose: these are members that the record must not list beside the company's own
    // but carry in the lookup and the details.
    company.staffCommandsOn = true;
    company.startChoices = mrt::New<Game::StartChoices>();
    company.startChoices->extraCash = true;
    company.startChoices->extraResearch = true;
    auto released = mrt::New<Game::GameProject>(director().Company);
    released->creation->nameChanged = true;
    company.releasedGames->Add(released);
    // Gives the record a current project, so that both places where a game is written are checked.
    company.CreateGameProject();

    // The ordered form of the JSON type keeps the members as they stand in the text. The plain one
    // sorts them by name, and the order could not be checked.
    const nlohmann::ordered_json record = nlohmann::ordered_json::parse(U(director().SerializeState(director().ToSaveData())));
    const auto names = [](const nlohmann::ordered_json& object) {
        std::vector<std::string> out;
        for (auto it = object.begin(); it != object.end(); ++it)
            out.push_back(it.key());
        return out;
    };
    // The expected members in their written order. Renaming, adding or moving a member of the
    // saved company breaks this list, which is a sign that older saves are affected.
    const std::vector<std::string> companyMembers = {
        "cash", "cashLog", "name", "label", "playTime", "id", "officeOffer", "audience", "pendingAudienceChange", "progress",
        "scheduledNotifications", "notificationQueue", "ownPlatforms", "availablePlatforms", "staff", "stageCounter",
        "currentProject", "week", "releasedGames", "otherGames", "knownItems", "seenHints", "firedTimelineIds", "firedTriggerIds",
        "researchPoints", "firstReleaseDone", "flagB", "availableResearch", "researched", "researchBundles", "extraResearch",
        "valuedResearchA", "valuedResearchB", "reviewCounter", "reviewValueA", "reviewValueD", "reviewValueC", "reviewLabel",
        "reviewValueB", "officeLevel", "carriedBonus", "randomSeed", "randomDraws", "knowledge", "lookup", "activityListA",
        "activityListB", "experienceMarker", "uiState"};
    const std::vector<std::string> gameMembers = {
        "salesScore", "bugs", "extraFigure", "totalCost", "unitsSold", "previousFigure", "designPoints", "bundleKey", "figureB",
        "figureA", "features", "valuedResearch", "details", "bugsInFlight", "categoryText", "genreId", "bonus", "id", "figureC",
        "extraRef", "extraIds", "weekCost", "currentFigure", "weekExtra", "weekRevenue", "reviewValue", "platformIds",
        "releaseWeek", "multiplier", "totalRevenue", "flagD", "reviews", "salesHistory", "score", "secondGenreId",
        "predecessorId", "salesEnded", "state", "audienceText", "techPoints", "name", "topicId", "figureD", "unitsLimit",
        "salesScoreUnit", "flagC", "counterE"};
    const nlohmann::ordered_json& c = record.at("company");
    // Members the record leaves out when empty may be absent; none may be extra or out of order.
    const auto inOrder = [](const std::vector<std::string>& written, const std::vector<std::string>& own) {
        // Walks both lists together and never goes back in the own one. A written list of
        // "salesScore", "totalCost" passes, skipping what lies between; "totalCost", "salesScore"
        // ends at the second name, because that one lies behind the current position.
        size_t at = 0;
        for (const std::string& name : written)
        {
            while (at < own.size() && own[at] != name)
                ++at;
            if (at == own.size())
                return "'" + name + "' is not one of the record's members, or out of order";
            ++at;
        }
        return std::string();
    };
    // The company has to match name for name, with nothing absent. The games are checked with the
    // looser walk, which allows members that were left out.
    EXPECT_EQ(names(c), companyMembers);
    EXPECT_EQ(inOrder(names(c.at("currentProject")), gameMembers), "");
    ASSERT_EQ(c.at("releasedGames").size(), 1u);
    EXPECT_EQ(inOrder(names(c.at("releasedGames")[0]), gameMembers), "");
    EXPECT_EQ(c.at("lookup").at("staffCommandsOn"), true);
    // The chosen options are written as one text of names with spaces between them, and options
    // not chosen are not mentioned.
    EXPECT_EQ(c.at("lookup").at("startChoices"), "extraCash extraResearch");
    EXPECT_EQ(c.at("releasedGames")[0].at("details").at("creation").at("nameChanged"), true);

    // A lookup whose keyed state is of another kind is a damaged record.
    for (const char* damaged : {R"({"nameKey":3})", R"({"staffCommandsOn":1})", R"({"startChoices":true})", R"({"startChoices":"extraCash lotsOfLuck"})",
                                R"({"marketSizes":2})", R"({"marketSizes":"arc"})", R"({"marketSizes":"arc big"})", R"({"marketSizes":"arc -1"})",
                                R"({"marketSizes":"arc 1.5x"})"})
    {
        // A fresh copy for each damaged lookup, so one case does not build on the last. The whole
        // lookup is replaced, and the error has to name it, so that a damaged save can be traced.
        nlohmann::ordered_json edited = record;
        edited["company"]["lookup"] = nlohmann::ordered_json::parse(damaged);
        std::string error;
        bool loaded = false;
        director().LoadFromText(mrt::Str(edited.dump().c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
        EXPECT_FALSE(loaded) << damaged;
        EXPECT_NE(error.find("lookup"), std::string::npos) << damaged << ": " << error;
    }
}

// A name the game gave the company keeps its text key in the keyed lookup;
// a record of the earlier form, with the key beside the name, loads with
// its key as before; a typed name has none.
TEST_F(GameSavingTest, TheCompanyNamesTextKeyTravelsInTheLookupAndEarlierRecordsKeepTheirs)
{
    director().NewGame();
    director().CreationStep = 1;
    const mrt::Ref<mrt::String> key = mrt::Str("company_default_name");
    director().Company->nameKey = key;
    // A text that the key does not produce, so that after the load the name shows which of the two
    // it came from: the key is looked up again and the saved text is not used.
    director().Company->name = mrt::Str("what the key read in another language");
    const nlohmann::ordered_json record = nlohmann::ordered_json::parse(U(director().SerializeState(director().ToSaveData())));
    EXPECT_FALSE(record.at("company").contains("nameKey"));
    EXPECT_EQ(record.at("company").at("lookup").at("nameKey"), "company_default_name");

    // The three records differ only in where the key is: in the lookup, beside the name, or
    // nowhere. The earlier form is moved by hand, since the current one is no longer written that
    // way.
    nlohmann::ordered_json earlier = record;
    earlier["company"]["lookup"].erase("nameKey");
    earlier["company"]["nameKey"] = "company_default_name";
    nlohmann::ordered_json typed = record;
    typed["company"]["lookup"].erase("nameKey");
    typed["company"]["name"] = "Typed Games";
    struct Case
    {
        const char* what;
        const nlohmann::ordered_json* record;
        bool keyed;
    };
    for (const Case& c : {Case{"this form", &record, true}, Case{"the earlier form", &earlier, true}, Case{"a typed name", &typed, false}})
    {
        std::string error;
        bool loaded = false;
        director().LoadFromText(mrt::Str(c.record->dump().c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
        ASSERT_TRUE(loaded) << c.what << ": " << error;
        const Game::Company& company = *director().Company;
        if (c.keyed)
        {
            EXPECT_EQ(U(company.nameKey), "company_default_name") << c.what;
            // Looked up at the moment of the check, so the expectation follows the language in
            // use.
            EXPECT_EQ(U(company.name), U(Game::StaticHelpers::LocaGet(key))) << c.what << ": the name reads in the language of the moment";
        }
        else
        {
            EXPECT_FALSE(company.nameKey) << c.what;
            EXPECT_EQ(U(company.name), "Typed Games") << c.what;
        }
        // Saved again, the key is in the lookup alone.
        const nlohmann::ordered_json again = nlohmann::ordered_json::parse(U(director().SerializeState(director().ToSaveData())));
        EXPECT_FALSE(again.at("company").contains("nameKey")) << c.what;
        // The earlier form is turned into the current one by a load and a save, and a typed name
        // does not gain a key on the way.
        EXPECT_EQ(again.at("company").at("lookup").contains("nameKey"), c.keyed) << c.what;
    }

    // A key of the earlier form that is no text is a damaged record.
    nlohmann::ordered_json damaged = earlier;
    // A number where a text belongs. The load has to refuse the record and name the member instead
    // of going on without a key.
    damaged["company"]["nameKey"] = 7;
    std::string error;
    bool loaded = false;
    director().LoadFromText(mrt::Str(damaged.dump().c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
    EXPECT_FALSE(loaded);
    EXPECT_NE(error.find("nameKey"), std::string::npos) << error;
}

// The market's platforms are kept by id and come back as the catalogue's:
// the sizes the yearly show raised come back with the company's lookup (a
// fresh start of the game has the catalogue's own sizes), exactly; a record
// written before they were kept leaves the catalogue's sizes.
TEST_F(GameSavingTest, TheMarketSizesTheYearlyShowRaisedComeBackWithALoad)
{
    const mrt::Ref<Game::Platform> arc = world->AddPlatform("arc", "1/1/1", "12/4/30", 100);
    const mrt::Ref<Game::Platform> pad = world->AddPlatform("pad", "1/1/1", "12/4/30", 100);
    // Two platforms with different sizes, of which one is raised below, so a load that gives both
    // the same size or swaps them would fail.
    arc->StartSize = 1.2;
    pad->StartSize = 0.5;
    director().NewGame();
    director().CreationStep = 1;
    ASSERT_EQ(director().Company->availablePlatforms->Count(), 2) << "both are on the market from the start";
    // 0.1518 * 0.03 is 0.004554, so the size grows from 1.2 to about 1.204554. The kept text has
    // all the digits needed to get the same double back, which is why the checks after the load
    // can be exact.
    arc->StartSize += 0.1518 * 0.03;
    const double raised = arc->StartSize;
    const std::string saved = U(director().SerializeState(director().ToSaveData()));
    // Every platform on the market is listed with its id and size, the one that was not raised
    // too.
    EXPECT_EQ(nlohmann::json::parse(saved).at("company").at("lookup").at("marketSizes"), "arc 1.2045539999999999 pad 0.5");

    const auto load = [&](const std::string& text) {
        // The catalogue as a new start of the game reads it.
        arc->StartSize = 1.2;
        pad->StartSize = 0.5;
        bool loaded = false;
        std::string error;
        director().LoadFromText(mrt::Str(text.c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
        ASSERT_TRUE(loaded) << error;
        ASSERT_EQ(director().Company->availablePlatforms->Count(), 2);
        // The company has to hold the catalogue's own object and not a copy; otherwise the
        // restored size would sit on an object that the rest of the game does not use.
        EXPECT_EQ((*director().Company->availablePlatforms)[0].Get(), arc.Get());
    };
    load(saved);
    EXPECT_EQ(arc->StartSize, raised);
    EXPECT_EQ(pad->StartSize, 0.5);

    nlohmann::ordered_json older = nlohmann::ordered_json::parse(saved);
    // Without the kept sizes, the load leaves what the catalogue says, 1.2, and not the 1.2045 of
    // the load before.
    older["company"]["lookup"].erase("marketSizes");
    load(older.dump());
    EXPECT_EQ(arc->StartSize, 1.2);
}

// A platform the yearly show raised while it was on the market and that the
// company licensed since leaves the market's list for the owned one: its
// raised size comes back as well (a game released on it after the load
// sells as one released without the save).
TEST_F(GameSavingTest, TheRaisedSizeOfAPlatformLicensedSinceComesBackWithALoad)
{
    const mrt::Ref<Game::Platform> arc = world->AddPlatform("arc", "1/1/1", "12/4/30", 100);
    arc->StartSize = 1.2;
    director().NewGame();
    director().CreationStep = 1;
    arc->StartSize += 0.1518 * 0.03;
    const double raised = arc->StartSize;
    // The platform is moved between the lists by hand, as a licence would do it, after its size
    // was raised.
    director().Company->availablePlatforms->Remove(arc);
    director().Company->ownPlatforms->Add(arc);
    const std::string saved = U(director().SerializeState(director().ToSaveData()));

    // Back to the catalogue's size, so that the raised one can come from nowhere but the record.
    arc->StartSize = 1.2;
    bool loaded = false;
    std::string error;
    director().LoadFromText(mrt::Str(saved.c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
    ASSERT_TRUE(loaded) << error;
    ASSERT_TRUE(director().Company->ownPlatforms->Contains(arc));
    EXPECT_EQ(arc->StartSize, raised);
}

// The sizes one game's yearly shows raised are that game's: the next new
// game in the same run, and a load of a record that keeps no sizes, start
// from the game data's.
TEST_F(GameSavingTest, TheMarketSizesOfOneGameDoNotCarryOverToTheNext)
{
    const mrt::Ref<Game::Platform> arc = world->AddPlatform("arc", "1/1/1", "12/4/30", 100);
    arc->StartSize = 1.2;
    director().NewGame();
    director().CreationStep = 1;
    arc->StartSize += 0.1518 * 0.03;
    // Taken while the size is raised, with the sizes then erased. It plays the older record in the
    // second half of the test.
    nlohmann::ordered_json older = nlohmann::ordered_json::parse(U(director().SerializeState(director().ToSaveData())));
    older["company"]["lookup"].erase("marketSizes");

    // The platform objects belong to the catalogue and outlive the company, so a new game has to
    // put the sizes back itself.
    director().NewGame();
    EXPECT_EQ(arc->StartSize, 1.2) << "a new game";

    director().CreationStep = 1;
    // Raised again, because NewGame has just reset it and the load would otherwise have nothing to
    // undo.
    arc->StartSize += 0.1518 * 0.03;
    bool loaded = false;
    std::string error;
    director().LoadFromText(mrt::Str(older.dump().c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(arc->StartSize, 1.2) << "a record without the sizes";
}

// A hire of a save made while hires started in the work state of their
// desk's number sits in work that is not there: the load puts him to idle.
// Work that is there, or a state that is not his desk's, stays.
TEST_F(GameSavingTest, AHireLeftInTheWorkOfHisDesksNumberIsIdleAfterALoad)
{
    director().NewGame();
    director().CreationStep = 1;
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(U(director().SerializeState(director().ToSaveData())));
    nlohmann::ordered_json& staff = record["company"]["staff"];
    // A copy and not a reference: the pushes below can move the array's elements, and a reference
    // to the first would then be invalid. It serves as the pattern for the hires, so each has all
    // the members that the load expects.
    const nlohmann::ordered_json founder = staff[0];
    struct Hire
    {
        const char* id;
        int seat;
        int state;
        int expected;
    };
    // In the first five rows the state is the one of the desk's number, and the work for it does
    // not exist. The last two show the limits of the correction: a vacation at desk 6 is kept, and
    // so is engine work at desk 2, although there is no engine.
    const Hire hires[] = {
        {"at-desk-1", 1, Game::StaffState::Developing, Game::StaffState::Idle},     // no game in development
        {"at-desk-2", 2, Game::StaffState::Researching, Game::StaffState::Idle},    // no research of his
        {"at-desk-3", 3, Game::StaffState::EngineWork, Game::StaffState::Idle},     // no engine
        {"at-desk-4", 4, Game::StaffState::ContractWork, Game::StaffState::Idle},   // no contract
        {"at-desk-5", 5, Game::StaffState::Reserved, Game::StaffState::Idle},       // never a member's state
        {"resting", 6, Game::StaffState::Vacation, Game::StaffState::Vacation},     // a rest ends by itself
        {"not-his-desk", 2, Game::StaffState::EngineWork, Game::StaffState::EngineWork},
    };
    for (const Hire& h : hires)
    {
        nlohmann::ordered_json member = founder;
        member["id"] = h.id;
        member["name"] = h.id;
        // Removed, because the founder's key would otherwise come along with the copy and speak
        // for the name of each hire.
        member["nameKey"] = nullptr;
        member["seat"] = h.seat;
        member["state"] = h.state;
        staff.push_back(member);
    }
    bool loaded = false;
    std::string error;
    director().LoadFromText(mrt::Str(record.dump().c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
    ASSERT_TRUE(loaded) << error;
    // Found by id, so the test does not depend on the position that the load gives them.
    for (const Hire& h : hires)
    {
        mrt::Ref<Game::Character> found;
        const mrt::Ref<Game::Company> company = director().Company;
        for (const mrt::Ref<Game::Character>& member : *company->staff)
            if (member && U(member->id) == h.id)
                found = member;
        ASSERT_TRUE(found) << h.id;
        EXPECT_EQ(found->state, h.expected) << h.id;
    }
}

// The experience an area earned in the company's games comes back with a
// load (its levels open research); a record without it leaves the area as
// it is, and one that is no experience is refused naming the area.
TEST_F(GameSavingTest, AnAreasEarnedExperienceComesBackWithALoad)
{
    auto catalog = mrt::New<Game::DevelopmentConfig>();
    // A catalogue with a single area, so the saved list has one entry and the index 0 below is
    // certain to be it.
    catalog->stage1Items = mrt::New<Game::DevelopmentConfig::ItemList>();
    auto area = mrt::New<Game::ConfigurationItem>();
    area->id = S("area_story");
    catalog->stage1Items->Add(area);
    director().ItemCatalog = catalog;
    director().NewGame();
    director().CreationStep = 1;
    // The experience sits on the catalogue's object and not on the company, which is why the
    // record keeps it in a list of its own, areaValues.
    area->experience = 1234.5;
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(U(director().SerializeState(director().ToSaveData())));
    ASSERT_EQ(record.at("areaValues").size(), 1u);
    EXPECT_EQ(record.at("areaValues")[0].at("experience"), 1234.5);
    const auto load = [&](const nlohmann::ordered_json& text, std::string& error) {
        bool loaded = false;
        director().LoadFromText(mrt::Str(text.dump().c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
        return loaded;
    };
    std::string error;
    // Set to 0 before the load, since the area object is shared and would otherwise still have the
    // right value.
    area->experience = 0;
    ASSERT_TRUE(load(record, error)) << error;
    EXPECT_EQ(area->experience, 1234.5);

    nlohmann::ordered_json older = record;
    // Only the one member is missing while the area's entry stays. The load then leaves the 77
    // alone instead of setting it to 0.
    older["areaValues"][0].erase("experience");
    area->experience = 77;
    ASSERT_TRUE(load(older, error)) << error;
    EXPECT_EQ(area->experience, 77);

    // Experience cannot be negative, by however little. The error names the area by its id, and
    // the area still has 77 from the step before, so the check comes ahead of any change.
    for (const double damaged : {-1.0, -0.5})
    {
        nlohmann::ordered_json edited = record;
        edited["areaValues"][0]["experience"] = damaged;
        error.clear();
        EXPECT_FALSE(load(edited, error)) << damaged;
        EXPECT_NE(error.find("experience of the area 'area_story'"), std::string::npos) << error;
        EXPECT_EQ(area->experience, 77) << "a refused record changes nothing";
    }
    // Takes the test's catalogue away from the director before the world is torn down.
    director().ItemCatalog = nullptr;
}

TEST_F(GameSavingTest, DamagedOrNewerRecordsReachTheErrorCallbackAndChangeNothing)
{
    director().NewGame();
    // Marks the running company: after every refused load, the same object with the same cash has
    // to be there.
    director().Company->cash = 1234;
    const mrt::Ref<Game::Company> running = director().Company;

    struct Case
    {
        const char* name;
        std::string text;
    };
    // One version above the current one, taken from the constant, so the test keeps its meaning
    // when the format is raised.
    const std::string newer = [&] {
        auto r = director().ToSaveData();
        r->formatVersion = Game::GameDirector::kRecordVersion + 1;
        return U(director().SerializeState(r));
    }();
    // A saved game of the running one with one value no game holds; the
    // error names the member.
    const auto damaged = [&](const mrt::Function<void(Game::DirectorRecord&)>& change) {
        // Starts from a new record of the running game for each case, so every text has exactly
        // one fault and the error must be about that one.
        auto r = director().ToSaveData();
        change(*r);
        return U(director().SerializeState(r));
    };
    // Gives the record a project with nothing but a name, to which the case then adds an unknown
    // genre or topic.
    const auto project = [](Game::DirectorRecord& r) -> Game::GameProjectSaveRecord& {
        r.company->currentProject = mrt::New<Game::GameProjectSaveRecord>();
        r.company->currentProject->name = S("damaged");
        return *r.company->currentProject;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Damage
    {
        const char* name;
        const char* member;
        mrt::Function<void(Game::DirectorRecord&)> change;
    };
    // Each row names the member that the error text has to contain. Office levels -1, 5 and
    // 1000000 are refused alike. Elapsed time and week must also agree with each other: a week
    // that lies 48 past the elapsed time is refused although both numbers are possible alone.
    const std::vector<Damage> damages = {
        {"elapsed NaN", "elapsed", [&](auto& r) { r.elapsed = nan; }},
        {"elapsed negative", "elapsed", [](auto& r) { r.elapsed = -1; }},
        {"elapsed past any week", "elapsed", [](auto& r) { r.elapsed = 1e300; }},
        {"elapsed weeks behind the company's week", "elapsed", [](auto& r) { r.company->week = r.elapsed / Game::GameDirector::kWeekMs + 48; }},
        {"cash NaN", "cash", [&](auto& r) { r.company->cash = nan; }},
        {"cash Infinity", "cash", [&](auto& r) { r.company->cash = inf; }},
        {"cash -Infinity", "cash", [&](auto& r) { r.company->cash = -inf; }},
        {"week negative", "week", [](auto& r) { r.company->week = -3; }},
        {"week NaN", "week", [&](auto& r) { r.company->week = nan; }},
        {"office level huge", "officeLevel", [](auto& r) { r.company->officeLevel = 1000000; }},
        {"office level negative", "officeLevel", [](auto& r) { r.company->officeLevel = -1; }},
        {"office level past the last", "officeLevel", [](auto& r) { r.company->officeLevel = 5; }},
        {"unknown genre", "genreId", [&](auto& r) { project(r).genreId = S("no-such-genre"); }},
        {"unknown topic", "topicId", [&](auto& r) { project(r).topicId = S("no-such-topic"); }},
        {"developing without a project", "currentProject", [](auto& r) {
             r.creationStep = 5;
             r.company->currentProject = nullptr;
         }},
    };
    // These texts fail before any member is examined: nothing at all, JSON that breaks off, an
    // array instead of an object, an object without a company, and the newer version.
    std::vector<Case> cases = {Case{"empty", ""}, Case{"not json", "{\"elapsed\": "}, Case{"wrong shape", "[1,2,3]"},
                               Case{"no company", "{\"formatVersion\":7}"}, Case{"newer", newer}};
    // Links the name of a case to the member expected in its error; the cases without an entry are
    // only required to give some error.
    std::map<std::string, std::string> members;
    for (const Damage& d : damages)
    {
        cases.push_back(Case{d.name, damaged(d.change)});
        members[d.name] = d.member;
    }
    for (const Case& k : cases)
    {
        std::string error;
        bool done = false;
        // All cases use slot 3 in turn. The check further down that the slot still has this text
        // shows that a refused save is not overwritten or repaired.
        store->slots["3"] = k.text;
        director().LoadGame(S("3"), [&] { done = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); }, true);
        EXPECT_FALSE(done) << k.name;
        EXPECT_FALSE(error.empty()) << k.name;
        if (members.count(k.name))
        {
            EXPECT_NE(error.find(members[k.name]), std::string::npos) << k.name << ": " << error;
        }
        EXPECT_EQ(store->slots["3"], k.text) << k.name;
        EXPECT_EQ(director().Company.Get(), running.Get()) << k.name;
        EXPECT_EQ(director().Company->cash, 1234) << k.name;
        // Left on, this flag would make the running game behave as if a load were still under way.
        EXPECT_FALSE(director().IsRestoring) << k.name;
    }
}

// The golden director record freezes the member names of the saved form
// (the company's own members have their golden record beside the company).
// After an intended change of the form, regenerate it with VZ_UPDATE_GOLDEN=1.
TEST_F(GameSavingTest, TheGoldenDirectorRecordReadsAndWritesBackByteForByte)
{
    // The company's id, seed and four topics come from the engine's random.
    Game::AppRoot::Get()->engineRandom->Seed(7);
    director().NewGame();
    director().CreationStep = 1;
    // Seed, draw counter, speed and pause are fixed so that the text is the same on every run and
    // can be compared byte for byte with the file.
    director().Company->randomSeed = 4242;
    director().Company->randomDraws = 3;
    director().GameSpeed = 2;
    director().SavedGameSpeed = 2;
    director().PauseGame(false);
    // Loads a text and returns what the director would save right after it; a load error fails the
    // test here, with its message.
    const auto textOfLoaded = [&](const std::string& text) {
        bool loaded = false;
        std::string error;
        director().LoadFromText(mrt::Str(text.c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
        EXPECT_TRUE(loaded) << error;
        return U(director().SerializeState(director().ToSaveData()));
    };
    // Passes through one load before it is compared, so that the golden text is in the form a
    // loaded game writes, which may then be loaded and written again without change.
    const std::string written = textOfLoaded(U(director().SerializeState(director().ToSaveData())));
    const std::string path = std::string(VZ_TEST_DATA_DIR) + "/director_record.json";
    const std::string golden = ModelTest::GoldenText(path, written);
    // An empty text means that there is no golden file to compare with; the path in the message
    // tells where it is expected.
    ASSERT_FALSE(golden.empty()) << path;
    EXPECT_EQ(written, golden);
    // The second half of the promise: the stored file itself is loaded and has to come out
    // unchanged. The first comparison alone would not notice a member that is written but no
    // longer read.
    EXPECT_EQ(textOfLoaded(golden), golden);
}

// The company's own platform is saved whole, its genre and audience
// weights with it, and a load gives them back as they were; a record
// written before the weights were kept (the genre table's numbering alone,
// an empty audience object) still loads, the weights empty.
TEST_F(GameSavingTest, AnOwnPlatformsGenreAndAudienceWeightsComeBackWithALoad)
{
    director().NewGame();
    director().CreationStep = 1;
    auto own = mrt::New<Game::Platform>();
    own->id = S("own-console");
    own->name = S("Pixel Box");
    own->IsCustom = true;
    own->Generation = 3;
    // Six weights, each different, so that a shift or a swap of two genres would be found.
    own->GenreWeights = mrt::New<Game::GenreWeightTable>(1.0, 0.9, 0.8, 0.7, 0.6, 0.55);
    own->AudienceWeights = mrt::New<Game::AudienceWeights>(1.0, 0.8, 0.9);
    director().Company->ownPlatforms->Add(own);
    // Taken before the load and compared with the record written after it, which covers the
    // members that the test does not check one by one.
    const std::string saved = U(director().SerializeState(director().ToSaveData()));

    bool loaded = false;
    ASSERT_EQ(SaveAndLoad(director(), *store, loaded), "");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(director().Company->ownPlatforms->Count(), 1);
    const mrt::Ref<Game::Platform> back = (*director().Company->ownPlatforms)[0];
    // Checked together and first, because the lines below go through all three pointers.
    ASSERT_TRUE(back && back->GenreWeights && back->AudienceWeights);
    const double genres[] = {1.0, 0.9, 0.8, 0.7, 0.6, 0.55};
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(back->GenreWeights->GetWeight(i), genres[i]) << i;
        // Kept apart from the value: a genre whose weight was never set is a different thing from
        // one with a number.
        EXPECT_TRUE(back->GenreWeights->IsSet(i)) << i;
    }
    EXPECT_EQ(back->GenreWeights->Indices->Count(), 6);
    const double audiences[] = {1.0, 0.8, 0.9};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(back->AudienceWeights->GetWeight(i), audiences[i]) << i;
    EXPECT_EQ(U(director().SerializeState(director().ToSaveData())), saved) << "the same record again";

    nlohmann::ordered_json older = nlohmann::ordered_json::parse(saved);
    nlohmann::ordered_json& platform = older["company"]["ownPlatforms"][0];
    // What older records had: the six indices without the weights, and an empty audience object.
    // Both have to give tables that exist but hold no values.
    platform["GenreWeights"] = nlohmann::ordered_json::parse(R"({"Indices": [1, 2, 3, 4, 5, 6]})");
    platform["AudienceWeights"] = nlohmann::ordered_json::object();
    loaded = false;
    std::string error;
    director().LoadFromText(mrt::Str(older.dump().c_str()), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); });
    ASSERT_TRUE(loaded) << error;
    const mrt::Ref<Game::Platform> old = (*director().Company->ownPlatforms)[0];
    ASSERT_TRUE(old && old->GenreWeights && old->AudienceWeights);
    EXPECT_EQ(old->GenreWeights->values->Count(), 0);
    EXPECT_EQ(old->AudienceWeights->values->Count(), 0);
    // The rest of the platform is still read, so the name is there although the weights are not.
    EXPECT_EQ(U(old->name), "Pixel Box");
}

// A custom research order runs on after a load with all the page gave it,
// and the page's completed tiers stay; a record of the format before them
// loads with neither.
TEST_F(GameSavingTest, ACustomResearchOrderAndTheOrderedTiersSurviveASaveAndAnOldRecordHasNone)
{
    director().NewGame();
    director().CreationStep = 1;
    auto run = mrt::New<Game::ResearchItem>();
    run->Id = S("custom_order");
    run->Name = S("Our Own Engine");
    // Each member of the order gets its own value, so one that is dropped or confused with another
    // would show.
    run->Order = mrt::New<Game::ResearchOrder>();
    run->Order->OptionText = S("Tier 2, second variant");
    run->Order->Tier = 2;
    run->Order->Variant = 2;
    run->Order->Amount = 0.35;
    run->Order->Sequence = 3;
    run->Order->RequiredIds = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
    run->Order->RequiredIds->Add(S("k1"));
    run->Order->RequiredIds->Add(S("k3"));
    director().ActiveResearch->Add(run);
    // An ordinary run beside the ordered one, to see that a load does not give every run an order.
    director().ActiveResearch->Add(mrt::New<Game::ResearchItem>());
    auto& progress = *director().Company->progress;
    // One tier completed and one entered as not completed. The load has to keep that difference,
    // and not just the keys.
    progress.ResearchOrderTiers = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, bool>>();
    progress.ResearchOrderTiers->Add(S("tier_1_done"), true);
    progress.ResearchOrderTiers->Add(S("tier_2_done"), false);
    const std::string saved = U(director().SerializeState(director().ToSaveData()));

    bool loaded = false;
    ASSERT_EQ(SaveAndLoad(director(), *store, loaded), "");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(director().ActiveResearch->Count(), 2);
    const mrt::Ref<Game::ResearchItem>& back = (*director().ActiveResearch)[0];
    ASSERT_TRUE(back->Order);
    EXPECT_EQ(U(back->Order->OptionText), "Tier 2, second variant");
    EXPECT_EQ(back->Order->Tier, 2);
    EXPECT_EQ(back->Order->Variant, 2);
    EXPECT_EQ(back->Order->Amount, 0.35);
    EXPECT_EQ(back->Order->Sequence, 3);
    ASSERT_TRUE(back->Order->RequiredIds);
    ASSERT_EQ(back->Order->RequiredIds->Count(), 2);
    EXPECT_EQ(U((*back->Order->RequiredIds)[1]), "k3");
    EXPECT_FALSE((*director().ActiveResearch)[1]->Order) << "an ordinary run has no order";
    const auto& tiers = director().Company->progress->ResearchOrderTiers;
    ASSERT_TRUE(tiers);
    bool done = false;
    // TryGetValue reports whether the key exists and fills done with its value; the two are
    // checked together so that a missing key does not pass as false.
    EXPECT_TRUE(tiers->TryGetValue(S("tier_1_done"), done) && done);
    EXPECT_TRUE(tiers->TryGetValue(S("tier_2_done"), done) && !done);
    EXPECT_EQ(U(director().SerializeState(director().ToSaveData())), saved) << "the same record again";

    // The format before: no order on the runs, no tiers in the progress record.
    auto old = director().ToSaveData();
    // Version 7 has to be written into the record as well, since the loader is to treat it as the
    // older format.
    old->formatVersion = 7;
    // With the orders gone, each run writes exactly ",\"Order\":null", which can then be cut out
    // of the text as one fixed piece.
    for (const auto& r : *old->researchRuns)
        r->Order = nullptr;
    std::string text = U(director().SerializeState(old));
    // The two members need different cuts. The first appears once per run and is removed until
    // none is left; the second appears once and has an object of unknown length behind it.
    for (const std::string member : {",\"Order\":null", "\"ResearchOrderTiers\":"})
    {
        const size_t at = text.find(member);
        ASSERT_NE(at, std::string::npos) << member;
        if (member[0] == ',')
            while (text.find(member) != std::string::npos)
                text.erase(text.find(member), member.size());
        else
        {
            // The dictionary's object and its comma go with the member.
            const size_t close = text.find('}', at);
            // The tiers hold plain true and false, so the first closing brace after the name ends
            // the object. From there, 2 more characters than the distance takes in the brace and
            // the comma behind it.
            text.erase(at, close + 2 - at);
        }
    }
    // Guards the editing itself: if the written form changes and a piece is left behind, the test
    // stops here instead of loading a record that is not of the old kind.
    ASSERT_EQ(text.find("ResearchOrderTiers"), std::string::npos);
    ASSERT_EQ(text.find("\"Order\""), std::string::npos);
    store->slots["4"] = text;
    loaded = false;
    std::string error;
    director().LoadGame(S("4"), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); }, true);
    ASSERT_TRUE(loaded) << error;
    // Both come back absent and not as empty objects, the same state as in a game that never had
    // an order.
    EXPECT_FALSE((*director().ActiveResearch)[0]->Order);
    EXPECT_FALSE(director().Company->progress->ResearchOrderTiers);
}

// The company's current headline survives a save; a record of the format
// before it loads without one.
TEST_F(GameSavingTest, TheCurrentHeadlineSurvivesASaveAndAnOlderRecordHasNone)
{
    director().NewGame();
    director().CreationStep = 1;
    auto& progress = *director().Company->progress;
    // The holder and its entry are separate objects, so both have to be made here and both are
    // checked after the load.
    progress.Headline = mrt::New<Game::HeadlineHolder>();
    progress.Headline->entry = mrt::New<Game::HeadlineEntry>();
    progress.Headline->entry->text = S("Pixel Studios opens its doors");
    progress.Headline->entry->kind = 2;
    const std::string saved = U(director().SerializeState(director().ToSaveData()));

    bool loaded = false;
    ASSERT_EQ(SaveAndLoad(director(), *store, loaded), "");
    ASSERT_TRUE(loaded);
    const auto& back = director().Company->progress->Headline;
    ASSERT_TRUE(back && back->entry);
    EXPECT_EQ(U(back->entry->text), "Pixel Studios opens its doors");
    EXPECT_EQ(back->entry->kind, 2);
    EXPECT_EQ(U(director().SerializeState(director().ToSaveData())), saved) << "the same record again";

    // Format 8: no holder member in the progress record.
    auto old = director().ToSaveData();
    old->formatVersion = 8;
    std::string text = U(director().SerializeState(old));
    const std::string member = "\"Headline\":";
    const size_t at = text.find(member);
    ASSERT_NE(at, std::string::npos);
    // The holder's object (one nested entry object) and its comma go with it.
    const size_t close = text.find("}}", at);
    ASSERT_NE(close, std::string::npos);
    // The two braces end the entry and its holder, and the comma behind them goes as well: 3
    // characters from the place found. What remains is valid JSON without the member.
    text.erase(at, close + 3 - at);
    ASSERT_EQ(text.find(member), std::string::npos);
    store->slots["4"] = text;
    loaded = false;
    std::string error;
    director().LoadGame(S("4"), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); }, true);
    ASSERT_TRUE(loaded) << error;
    // The headline of the game loaded a moment ago must not remain either; the holder itself is
    // missing.
    EXPECT_FALSE(director().Company->progress->Headline);
}

// A paid staff search still running at the save comes back whole: its
// quality and seed decide the candidates the hiring screen offers when it
// ends. One whose seed is not drawn yet comes back without one; a record
// written before the search was kept loads with none running.
TEST_F(GameSavingTest, ARunningStaffSearchComesBackWithALoadAndAnOlderRecordHasNone)
{
    const struct
    {
        const char* name;
        mrt::Nullable<double> seed;
        const char* specialization;
    } cases[] = {{"seeded", 40213.0, "tech"}, {"not drawn yet", {}, ""}};
    // Each case starts its own game, so the second does not see the first one's search. The
    // specialization is a text in one case and empty in the other, and both have to come back the
    // same.
    for (const auto& k : cases)
    {
        director().NewGame();
        director().CreationStep = 1;
        auto search = mrt::New<Game::StaffSearch>();
        search->Cost = 148000;
        search->Quality = 0.3;
        // The seed may still be missing while the search runs, so the record has to tell a missing
        // seed from a number.
        search->Seed = k.seed;
        search->RoleCode = 2;
        search->StartWeek = 430.25;
        search->EndWeek = 432.2;
        search->SpecializationKey = S(k.specialization);
        director().UiState->StaffSearch = search;
        const std::string saved = U(director().SerializeState(director().ToSaveData()));

        bool loaded = false;
        ASSERT_EQ(SaveAndLoad(director(), *store, loaded), "") << k.name;
        ASSERT_TRUE(loaded) << k.name;
        ASSERT_TRUE(director().UiState) << k.name;
        const mrt::Ref<Game::StaffSearch> back = director().UiState->StaffSearch;
        ASSERT_TRUE(back) << k.name;
        // A new object, so the values below were really read from the record.
        EXPECT_NE(back.Get(), search.Get()) << k.name;
        EXPECT_EQ(back->Cost, 148000) << k.name;
        EXPECT_EQ(back->Quality, 0.3) << k.name;
        EXPECT_EQ(back->Seed.hasValue, k.seed.hasValue) << k.name;
        // Compares the numbers where there is a seed and -1 with -1 where there is none, so that
        // one line serves both cases.
        EXPECT_EQ(back->Seed.hasValue ? back->Seed.value : -1, k.seed.hasValue ? k.seed.value : -1) << k.name;
        EXPECT_EQ(back->RoleCode, 2) << k.name;
        EXPECT_EQ(back->StartWeek, 430.25) << k.name;
        EXPECT_EQ(back->EndWeek, 432.2) << k.name;
        EXPECT_EQ(U(back->SpecializationKey), k.specialization) << k.name;
        EXPECT_EQ(U(director().SerializeState(director().ToSaveData())), saved) << k.name << ": the same record again";

        nlohmann::ordered_json older = nlohmann::ordered_json::parse(saved);
        // Makes sure that the member is written under this name. Erasing a name that does not
        // exist would change nothing, and the older record would not be one.
        ASSERT_TRUE(older["interfaceState"].contains("StaffSearch")) << k.name;
        older["interfaceState"].erase("StaffSearch");
        store->slots["4"] = older.dump();
        loaded = false;
        std::string error;
        director().LoadGame(S("4"), [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); }, true);
        ASSERT_TRUE(loaded) << k.name << ": " << error;
        ASSERT_TRUE(director().UiState) << k.name;
        EXPECT_FALSE(director().UiState->StaffSearch) << k.name;
    }
}

// The side rooms' announcement flags survive a save; a record without them
// loads with neither room announced; a flag of the wrong type is refused by name.
TEST_F(GameSavingTest, TheSideRoomsAnnouncementFlagsSurviveASaveAndMayBeAbsent)
{
    director().NewGame();
    director().CreationStep = 1;
    // Just the right room is set. The two flags then have different values, and an exchange of the
    // two would be seen.
    director().Company->progress->RightRoomAnnounced = true;
    bool loaded = false;
    ASSERT_EQ(SaveAndLoad(director(), *store, loaded), "");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(director().Company->progress->RightRoomAnnounced);
    EXPECT_FALSE(director().Company->progress->LeftRoomAnnounced);

    const std::string saved = U(director().SerializeState(director().ToSaveData()));
    // Keeps the text in slot 4 and clears the error first, so the message of an earlier attempt
    // cannot satisfy a later check.
    const auto load = [&](const std::string& text, std::string& error) {
        store->slots["4"] = text;
        bool done = false;
        error.clear();
        director().LoadGame(S("4"), [&] { done = true; }, [&](mrt::Ref<mrt::String> m) { error = U(m); }, true);
        return done;
    };
    std::string without = saved;
    // The pieces are matched with their values and the comma behind them, false for the left room
    // and true for the right, as set above. The check after the search fails if the written form
    // differs.
    for (const std::string member : {"\"LeftRoomAnnounced\":false,", "\"RightRoomAnnounced\":true,"})
    {
        const size_t at = without.find(member);
        ASSERT_NE(at, std::string::npos) << member;
        without.erase(at, member.size());
    }
    std::string error;
    ASSERT_TRUE(load(without, error)) << error;
    EXPECT_FALSE(director().Company->progress->LeftRoomAnnounced);
    EXPECT_FALSE(director().Company->progress->RightRoomAnnounced);

    std::string wrong = saved;
    const std::string flag = "\"RightRoomAnnounced\":true";
    // A text instead of true. It must not be read as a kind of yes; the load is refused with the
    // member's name.
    wrong.replace(wrong.find(flag), flag.size(), "\"RightRoomAnnounced\":\"yes\"");
    EXPECT_FALSE(load(wrong, error));
    EXPECT_NE(error.find("RightRoomAnnounced"), std::string::npos) << error;
    EXPECT_EQ(store->slots["4"], wrong) << "the refused record stays as it was";
}

TEST_F(GameSavingTest, ALoadedQueueLinksEachFirstPageToItsFollowingPages)
{
    director().NewGame();
    director().CreationStep = 1;
    // The links between the pages are not set here. The queue holds just the order and the
    // isFirstPage marks, and the load has to build next from these two.
    auto first = mrt::New<Game::Notification>(S("a"), S("1"));
    auto second = mrt::New<Game::Notification>(S("a"), S("2"));
    second->isFirstPage = false;
    auto third = mrt::New<Game::Notification>(S("a"), S("3"));
    third->isFirstPage = false;
    auto other = mrt::New<Game::Notification>(S("b"), S("x"));
    for (const auto& n : {first, second, third, other})
        director().Company->notificationQueue->Add(n);
    bool loaded = false;
    EXPECT_EQ(SaveAndLoad(director(), *store, loaded), "");
    const auto& q = *director().Company->notificationQueue;
    ASSERT_EQ(q.Count(), 4);
    // The first page leads to the second and the second to the third. The chain ends there,
    // because the fourth entry is a first page again and starts a message of its own.
    EXPECT_EQ(q[0]->next.Get(), q[1].Get());
    EXPECT_EQ(q[1]->next.Get(), q[2].Get());
    EXPECT_FALSE(q[2]->next);
    EXPECT_FALSE(q[3]->next);
}

namespace
{
    // The hints the creation steps give, from a tutorial that shows none.
    void GiveTutorial(Game::GameDirector& d)
    {
        // The controller is put together by hand with stores in memory, and Initialize comes after
        // its members are set and before the director gets it. With SkipHints on, the steps that
        // ask the tutorial go on without a hint in between.
        auto config = mrt::New<Game::GameConfig>();
        config->SkipHints = true;
        auto tutorial = mrt::New<Game::TutorialController>();
        tutorial->config = config;
        tutorial->gameDirector = mrt::Ref<Game::GameDirector>(&d);
        tutorial->saveManager = mrt::New<Game::MemorySaveStore>();
        tutorial->tutorialModeStore = mrt::New<Game::MemoryTutorialMode>();
        tutorial->Initialize();
        d.Tutorial = tutorial;
    }

    // Compares by header, which is what marks a finish, interview or prompt notice. Empty entries
    // in the list are passed over.
    int CountHeader(const mrt::Ref<Game::Company::Notifications>& list, const char16_t* header)
    {
        int n = 0;
        for (const mrt::Ref<Game::Notification>& item : *list)
            n += item && U(item->header) == U(mrt::String::New(header)) ? 1 : 0;
        return n;
    }
}

TEST_F(GameSavingTest, ASaveInTheFinishStepResumesByWhetherItsFinishNoticeIsStillScheduled)
{
    // The three switches describe the moment of the save, the two numbers what is expected after
    // the load; finishNotices counts the schedule, and the queue is checked separately.
    struct Case
    {
        const char* name;
        bool finishScheduled;
        bool finishQueued;
        bool memberBusy;
        int32_t stepAfter;
        int finishNotices;
    };
    // The load may schedule the finish notice itself, but only when it is neither scheduled nor
    // queued and nobody is at work. Otherwise there would be two, or one ahead of the member's
    // last task.
    const Case cases[] = {
        {"the finish notice is still scheduled", true, false, false, 6, 1},
        {"the notice left the schedule, nobody is busy", false, false, false, 6, 1},
        {"the notice left the schedule, a member still works on the game", false, false, true, 6, 0},
        // Saved with the release report open: the report comes back with
        // its one notice, and no second notice would release the game again.
        {"the notice waits in the queue", false, true, false, 6, 0},
    };
    for (const Case& c : cases)
    {
        director().NewGame();
        GiveTutorial(director());
        Game::Company& company = *director().Company;
        company.CreateGameProject();
        if (c.memberBusy)
        {
            auto member = mrt::New<Game::Character>();
            // The member was not made by the company, so the container has to fill in what he
            // needs before he joins the staff.
            model->container->Inject(member);
            member->id = S("busy");
            member->name = S("Busy");
            member->isWorking = true;
            company.staff->Add(member);
        }
        // Step 6 is the finish step. It is set after the project exists, since a project is
        // expected from there on.
        director().CreationStep = 6;
        if (c.finishScheduled)
            company.scheduledNotifications->Add(mrt::New<Game::Notification>(mrt::String::New(Game::GameDirector::kFinishHeader), S(""), S(""), 3.0));
        if (c.finishQueued)
            company.notificationQueue->Add(mrt::New<Game::Notification>(mrt::String::New(Game::GameDirector::kFinishHeader), S(""), S(""), 0.0));
        bool loaded = false;
        EXPECT_EQ(SaveAndLoad(director(), *store, loaded), "") << c.name;
        EXPECT_TRUE(loaded) << c.name;
        EXPECT_EQ(director().CreationStep, c.stepAfter) << c.name;
        EXPECT_EQ(CountHeader(director().Company->scheduledNotifications, Game::GameDirector::kFinishHeader), c.finishNotices) << c.name;
        EXPECT_EQ(CountHeader(director().Company->notificationQueue, Game::GameDirector::kFinishHeader), c.finishQueued ? 1 : 0) << c.name;
        EXPECT_FALSE(director().IsRestoring) << c.name;
        // The member's last task finished: the game's finish notice comes,
        // as it would have without the save.
        if (c.memberBusy)
        {
            // Taken from the loaded company. The member made above belongs to the old one; this is
            // his copy, last in the list as he was added last.
            const mrt::Ref<Game::Character> member = (*director().Company->staff)[director().Company->staff->Count() - 1];
            member->isWorking = false;
            // With nobody busy any more, this call schedules the notice that the load had left
            // out, so the count goes from 0 to 1.
            director().OnStaffTaskFinished(member.Get());
            EXPECT_EQ(CountHeader(director().Company->scheduledNotifications, Game::GameDirector::kFinishHeader), 1) << c.name;
        }
    }
}

// Staff at work on something other than a game (the lab, a contract) bring
// the office back in development mode; with no game in development there is
// no bonus to show.
TEST_F(GameSavingTest, ASaveWithStaffAtWorkAndNoGameInDevelopmentLoads)
{
    director().NewGame();
    GiveTutorial(director());
    // Staff actions are running but there is no project, so showing the office must get by without
    // one; the count of 2 has to be kept as well.
    director().Company->currentProject = nullptr;
    director().CreationStep = 1;
    director().RunningStaffActions = 2;
    bool loaded = false;
    EXPECT_EQ(SaveAndLoad(director(), *store, loaded), "");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(director().RunningStaffActions, 2);
    EXPECT_FALSE(director().Company->currentProject);
}

// The running contract comes back as a contract (a client's game is then
// judged at its release, a work contract ends at its time limit), not as
// the text it was read from.
TEST_F(GameSavingTest, TheRunningContractComesBackWithALoad)
{
    struct Case
    {
        const char* category;
        int32_t timeLimitWeeks;
        bool workAmounts;
    };
    // One contract for a client's game, without a time limit or work amounts, and one work
    // contract with both. The display is expected to differ between them, the contract's own
    // values are not.
    for (const Case& k : {Case{"project", 0, false}, Case{"work", 6, true}})
    {
        SCOPED_TRACE(k.category);
        director().NewGame();
        director().CreationStep = 1;
        auto contract = mrt::New<Game::Contract>();
        contract->ProviderId = S("provider");
        contract->Category = S(k.category);
        contract->MinimumScore = 7;
        contract->Payment = 105000;
        contract->Penalty = 245000;
        contract->TimeLimitWeeks = k.timeLimitWeeks;
        contract->HasWorkAmounts = k.workAmounts;
        contract->RemainingAmountA = 12.5;
        contract->StartTimeMs = 4000;
        contract->ClientName = S("Saltmarsh Group");
        director().ActiveContract = contract;
        // Records the calls that the display gets. It replaces the other panels before the load,
        // so the calls come from the restored game.
        const auto hud = mrt::New<DirectorTest::RecordingHud>();
        world->panels->panels.clear();
        world->panels->panels.push_back(hud);
        const int32_t resetsBefore = world->scheduler->resets;
        bool loaded = false;
        ASSERT_EQ(SaveAndLoad(director(), *store, loaded), "");
        ASSERT_TRUE(loaded);
        // Exactly one reset: tweens of the old game that went on would act on objects that the new
        // one has replaced.
        EXPECT_EQ(world->scheduler->resets, resetsBefore + 1) << "the old game's tweens end with the load";
        // A work contract shows its title and remaining amounts again.
        const bool shown = std::find(hud->calls.begin(), hud->calls.end(), "mode 2") != hud->calls.end();
        EXPECT_EQ(shown, k.workAmounts);
        if (k.workAmounts)
        {
            // The refresh has to come last, after the mode was set, so that the amounts are shown
            // in the contract's display.
            EXPECT_EQ(hud->calls.back(), "refresh");
        }
        const mrt::Ref<Game::Contract> back = director().GetActiveContract();
        ASSERT_TRUE(back) << "the loaded game has no running contract";
        // Not the object from before the save but one read from the record, with the same values
        // as checked below.
        EXPECT_NE(back.Get(), contract.Get());
        EXPECT_EQ(U(director().Contracts().GetActiveContractCategory()), k.category);
        EXPECT_EQ(director().Contracts().GetActiveContractMinimumScore(), 7);
        EXPECT_EQ(back->Payment, 105000);
        EXPECT_EQ(back->Penalty, 245000);
        EXPECT_EQ(back->TimeLimitWeeks, k.timeLimitWeeks);
        EXPECT_EQ(back->HasWorkAmounts, k.workAmounts);
        EXPECT_EQ(back->RemainingAmountA, 12.5);
        EXPECT_EQ(back->StartTimeMs, 4000);
        EXPECT_EQ(U(back->ClientName), "Saltmarsh Group");
    }
}

// An engine under construction comes back with the parts' quality so far,
// and the display shows it being built again.
TEST_F(GameSavingTest, AnEngineUnderConstructionComesBackOnTheDisplay)
{
    director().NewGame();
    director().CreationStep = 1;
    director().Company->currentProject = nullptr;
    auto parts = mrt::New<Game::GameDirector::ResearchItems>();
    auto part = mrt::New<Game::ResearchItem>();
    part->Id = S("part");
    // An effort of 40, of which the worker does 10 before the save. The display should then show
    // 10 / 40 = 0.25.
    part->WorkAmountOverride = 40;
    part->Generation = 2;
    parts->Add(part);
    director().StartEngineDevelopment(S("Motor"), parts);
    auto worker = mrt::New<Game::Character>();
    worker->techSkill = 0.5;
    worker->speedSkill = 0.6;
    director().EngineWork(worker.Get(), 10);
    // Tests the preparation: if no quality had been recorded, the record would not hold an engine
    // with results, and the load would prove less than it says.
    ASSERT_TRUE(part->QualityResults);
    const auto hud = mrt::New<DirectorTest::RecordingHud>();
    world->panels->panels.clear();
    world->panels->panels.push_back(hud);
    bool loaded = false;
    ASSERT_EQ(SaveAndLoad(director(), *store, loaded), "");
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(director().EngineInDevelopment);
    EXPECT_EQ(U(director().EngineInDevelopment->name), "Motor");
    // Searched among the calls and not expected at a fixed place, since the load may tell the
    // display other things too.
    EXPECT_NE(std::find(hud->calls.begin(), hud->calls.end(), "mode 3"), hud->calls.end());
    ASSERT_TRUE(hud->progress.HasValue());
    EXPECT_DOUBLE_EQ(hud->progress.Value(), 0.25);

    // Finished, it is kept at once and the display idles.
    store->slots.clear();
    hud->calls.clear();
    // The remaining 30 of the 40, done after the load. That the finish then works shows that the
    // loaded engine kept its remainder and is not just a picture on the display.
    director().EngineWork(worker.Get(), 30);
    director().FinishEngineDevelopment();
    EXPECT_FALSE(director().EngineInDevelopment);
    EXPECT_EQ(director().Company->researchBundles->Count(), 1);
    // The slots were emptied before the work, so whatever is in them now was written by the
    // finish.
    EXPECT_FALSE(store->slots.empty()) << "the finished engine is autosaved";
    EXPECT_NE(std::find(hud->calls.begin(), hud->calls.end(), "reset"), hud->calls.end());
}

// A save made while a step's notification waits in the queue (the creation
// prompt of step 3, the interview of step 4) shows that one again on
// loading: a second one would ask twice, and the second answer would remake
// the game the first started.
TEST_F(GameSavingTest, ASaveAtAStepWithItsNotificationQueuedShowsTheQueuedOneInsteadOfAnother)
{
    struct Case
    {
        int32_t step;
        const char16_t* header;
    };
    // The two steps have different headers, and a load at either must find the notice of its own
    // step in the queue.
    for (const Case& k : {Case{4, Game::GameDirector::kInterviewHeader}, Case{3, Game::GameDirector::kCreationPromptHeader}})
    {
        SCOPED_TRACE("creation step " + std::to_string(k.step));
        director().NewGame();
        GiveTutorial(director());
        director().Company->CreateGameProject();
        director().CreationStep = k.step;
        director().Company->notificationQueue->Add(mrt::New<Game::Notification>(mrt::String::New(k.header), S(""), S(""), 0.0));
        // Counted before the save, so the check is for exactly one showing caused by the load,
        // independent of what the steps before it showed.
        const int32_t before = world->ui->presentations;
        bool loaded = false;
        EXPECT_EQ(SaveAndLoad(director(), *store, loaded), "");
        EXPECT_TRUE(loaded);
        EXPECT_EQ(director().CreationStep, k.step);
        EXPECT_EQ(world->ui->presentations, before + 1);
        // One in the queue and none in the schedule: the load has neither removed the waiting
        // notice nor planned another.
        EXPECT_EQ(CountHeader(director().Company->notificationQueue, k.header), 1);
        EXPECT_EQ(CountHeader(director().Company->scheduledNotifications, k.header), 0);
        EXPECT_FALSE(director().IsRestoring);
    }
}

namespace
{
    // The panel host of the reload tests: it keeps the routines the director
    // starts, and its save-slot panel records how it was opened.
    class SlotPanel final : public Game::ISaveSlotPanel
    {
        MRT_CLASS(SlotPanel, Game::ISaveSlotPanel)
    public:
        std::vector<std::string> opened;
        // Kept instead of called, so the test can choose a slot when it wants to, as the player
        // would.
        mrt::Function<void(mrt::Ref<mrt::String>)> onChosen;
        void ShowSave(mrt::Function<void(mrt::Ref<mrt::String>)> chosen) override
        {
            opened.push_back("save");
            onChosen = std::move(chosen);
        }
        void ShowLoad() override { opened.push_back("load"); }
        // Only notes that the question was asked; neither of the two answers is called, so a flow
        // that needs one stops here.
        void AskSlotSource(const mrt::Ref<Game::SaveSlotMetadata>&, const mrt::Ref<Game::SaveSlotMetadata>&, const mrt::Function<void()>&,
                           const mrt::Function<void()>&, bool) override
        {
            opened.push_back("source");
        }
    };

    // Stands between the director and the screens. A started routine is only stored, so a delayed
    // load makes no progress until the test calls Step.
    class RoutineHost final : public Game::IPanelHost
    {
        MRT_CLASS(RoutineHost, Game::IPanelHost)
    public:
        mrt::Ref<SlotPanel> slots = mrt::New<SlotPanel>();
        std::vector<mrt::Ref<mrt::IEnumerator>> routines;
        // Knows one kind of panel and answers null for the others, so the director has to cope
        // with panels that are not there.
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override { return type == mrt::TypeOf<Game::ISaveSlotPanel>::Get() ? slots : nullptr; }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>& routine) override { routines.push_back(routine); }
        // One frame of every routine still running.
        void Step()
        {
            // The list is taken out before the routines run. A routine that starts another one
            // then adds to the new list and does not disturb the loop, and the new one gets its
            // first step in the next frame. Routines that are finished are not put back.
            std::vector<mrt::Ref<mrt::IEnumerator>> running;
            running.swap(routines);
            for (const auto& r : running)
                if (r->MoveNext())
                    routines.push_back(r);
        }
    };

    // Registers the two classes before the first of them is made and puts the host on the
    // director. Tests that call this have to move the clock and step the host to finish a delayed
    // load.
    mrt::Ref<RoutineHost> UseRoutineHost(Game::GameDirector& d)
    {
        TestClasses::Register("GameSavingReloadTests.dll", [](mrt::Assembly& a) {
            a.Register<SlotPanel>("GameSavingTest", "SlotPanel");
            a.Register<RoutineHost>("GameSavingTest", "RoutineHost");
        });
        auto host = mrt::New<RoutineHost>();
        d.Ui = host;
        return host;
    }
}

// The newest save is of a newer format: the continue is refused with the
// reason, the cover it went behind comes down, and no new game is begun in
// its place (the player goes on from where the refusal finds him).
TEST_F(GameSavingTest, ContinuingANewerSaveIsRefusedWithItsReasonAndStartsNothing)
{
    const mrt::Ref<RoutineHost> host = UseRoutineHost(director());
    director().NewGame();
    // Taken while there is a company to save. The ordinary save that follows creates the summary
    // by which the slot is found; after that, the record alone is replaced with the newer one.
    auto r = director().ToSaveData();
    r->formatVersion = Game::GameDirector::kRecordVersion + 1;
    director().SaveGame(S("2"), {}, false);
    store->slots["2"] = U(director().SerializeState(r));
    // With no company, a new game begun by mistake would be noticed at once.
    director().Company = nullptr;
    auto overlay = mrt::New<CountingOverlay>();
    director().GameUiController = overlay;
    std::string error;
    director().ContinueLatestGame([&](mrt::Ref<mrt::String> message) { error = U(message); });
    // The load waits for its delay behind the cover.
    ManualClock::nowMs += 1000;
    host->Step();
    // The text has to begin with the constant for newer records; what follows it may say more.
    EXPECT_EQ(error.rfind(Game::GameDirector::kNewerRecordError, 0), 0u) << error;
    EXPECT_FALSE(director().Company) << "no new game in the refused one's place";
    // At least once and not exactly once, since it matters that the cover went up and came down,
    // not how many steps asked for it.
    EXPECT_GE(overlay->shown, 1);
    EXPECT_GE(overlay->hidden, 1) << "the cover comes down";
}

TEST_F(GameSavingTest, SaveAndReloadWritesTheAutosaveAndLoadsItBackAfterTheLoadDelay)
{
    const mrt::Ref<RoutineHost> host = UseRoutineHost(director());
    director().NewGame();
    director().CreationStep = 1;
    director().Company->cash = 4321;
    int done = 0;
    // The save is finished inside this call, with record and summary, while the load has only been
    // started.
    director().Saving().SaveAndReload([&] { ++done; });
    ASSERT_EQ(store->slots.count("autosave"), 1u);
    EXPECT_EQ(store->values.count("autosave"), 1u) << "the slot list shows the autosave";

    // The load waits for its delay: the running company is still the old one.
    director().Company->cash = 1;
    // A step with the clock standing still. The delay is not over, so the changed cash of 1 shows
    // that the old company is still the current one.
    host->Step();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(director().Company->cash, 1);
    // Moves the time past the delay; the next step loads the game and brings back the 4321 that
    // was saved.
    ManualClock::nowMs += 1000;
    host->Step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(director().Company->cash, 4321);
    // The finished routine has not been kept, so the load does not run a second time.
    EXPECT_TRUE(host->routines.empty());
}

TEST_F(GameSavingTest, TheLoadDelayIsARoutineTheEngineCanStart)
{
    const mrt::Ref<RoutineHost> host = UseRoutineHost(director());
    director().NewGame();
    director().CreationStep = 1;
    director().SaveGame(S("1"), {}, false);
    // The last argument is false here, so the load goes through a routine instead of running at
    // once. Empty callbacks are allowed.
    director().LoadGame(S("1"), {}, {}, false);
    ASSERT_EQ(host->routines.size(), 1u);
    // The engine starts only an object whose class says it is an enumerator.
    const mrt::Ref<mrt::Object> routine = mrt::Cast<mrt::Object>(host->routines[0]);
    // The object is asked through the runtime's class information, as the engine does it, because
    // a C++ base class alone does not say that.
    EXPECT_TRUE(routine->GetClass()->IsSubclassOf(mrt::TypeOf<mrt::IEnumerator>::Get()));
}

TEST_F(GameSavingTest, TheSlotPanelsOpenInTheirModeAndPauseTheGame)
{
    const mrt::Ref<RoutineHost> host = UseRoutineHost(director());
    director().NewGame();
    // Takes the interface's pause away first, so that the one seen below was set by opening the
    // panel. The same is done again before the load panel.
    director().ResumeGame(true);
    std::string chosen;
    director().OpenSaveSlots([&](mrt::Ref<mrt::String> slot) { chosen = U(slot); });
    EXPECT_TRUE(director().IsPausedByInterface);
    ASSERT_TRUE(host->slots->onChosen);
    // The panel's answer has to reach the function that was handed to OpenSaveSlots, with the
    // slot's name unchanged.
    host->slots->onChosen(S("4"));
    EXPECT_EQ(chosen, "4");

    director().ResumeGame(true);
    director().OpenLoadSlots();
    EXPECT_TRUE(director().IsPausedByInterface);
    EXPECT_EQ(host->slots->opened, (std::vector<std::string>{"save", "load"}));
}

TEST_F(GameSavingTest, TheSupportDumpPutsTheRecordTheScreenStateAndTheDeviceOnTheClipboard)
{
    auto clipboard = mrt::New<RecordingClipboard>();
    director().Clipboard = clipboard;
    world->panels->StateText = S("office");
    // What follows the record: separator, the text of the screens' state, then the label of the
    // device. Device model and system differ from machine to machine and are therefore not part of
    // the expectation.
    const std::string device = std::string(Game::GameDirector::kClipboardSeparator) + "office" + Game::GameDirector::kClipboardDeviceLabel;

    director().NewGame();
    // Written before the copy and without a change to the game in between, so the clipboard has to
    // begin with the very same text.
    const std::string record = U(director().SerializeState(director().ToSaveData()));
    director().CopyStateToClipboard();

    ASSERT_EQ(clipboard->texts.size(), 1u);
    EXPECT_EQ(clipboard->texts[0].rfind(record + device, 0), 0u) << clipboard->texts[0];
    // Shows that something follows the label without saying what.
    EXPECT_GT(clipboard->texts[0].size(), (record + device).size()) << "the device model and system follow the label";
}

namespace
{
    // The office's assets come from here: each load is in at the second poll.
    class OfficeLoad final : public Game::IResourceLoad
    {
        MRT_CLASS(OfficeLoad, Game::IResourceLoad)
    public:
        mrt::Ref<VezozEngine::Object> asset;
        int polls = 0;
        // The counter is raised after the comparison: the first call compares 0 and says no, the
        // second compares 1 and says yes. Loading thus takes at least two polls, and code that
        // assumes the asset is there at once is caught.
        bool IsDone() override { return polls++ >= 1; }
        mrt::Ref<VezozEngine::Object> GetAsset() override { return asset; }
    };

    // Makes its assets with the function the fixture sets and keeps the requested paths in order.
    // Unloading is counted but nothing is destroyed, so a test can compare numbers without losing
    // objects.
    class OfficeSource final : public Game::IResourceSource
    {
        MRT_CLASS(OfficeSource, Game::IResourceSource)
    public:
        mrt::Function<mrt::Ref<VezozEngine::Object>(const char*)> make;
        std::vector<std::string> loaded;
        int unloaded = 0;
        mrt::Ref<Game::IResourceLoad> LoadAsync(const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::Type>&) override
        {
            loaded.push_back(U(path));
            auto load = mrt::New<OfficeLoad>();
            load->asset = make(U(path).c_str());
            return load;
        }
        void UnloadAsset(const mrt::Ref<VezozEngine::Object>&) override { ++unloaded; }
        void UnloadUnusedAssets() override {}
    };

    // An empty component, there because the loader needs an object in the scene to run its
    // coroutines on.
    class OfficeHost final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(OfficeHost, VezozEngine::MonoBehaviour)
    };

    // Adds the loading of office assets to the saving fixture. Loads in these tests finish over
    // several frames, so a test has to run Frames before it looks at the result.
    class OfficeAssetsTest : public GameSavingTest
    {
    protected:
        void SetUp() override
        {
            // A static local is set up once for the whole process, so the classes are entered a
            // single time however many tests use this fixture. They go into the game's own
            // assembly, which must already be registered then.
            static const bool s_Registered = [] {
                mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a.Register<OfficeLoad>("GameSavingTest", "OfficeLoad");
                a.Register<OfficeSource>("GameSavingTest", "OfficeSource");
                a.Register<OfficeHost>("GameSavingTest", "OfficeHost");
                return true;
            }();
            (void)s_Registered;
            GameSavingTest::SetUp();
            source = mrt::New<OfficeSource>();
            // The object is named after the path, so an asset can be recognised by what was asked
            // for.
            source->make = [this](const char* path) -> mrt::Ref<VezozEngine::Object> { return NewGameObject(path); };
            groups = mrt::New<Game::AssetGroups>();
            loader = mrt::New<Game::ResourceAssetLoader>();
            loader->Source = source;
            // The loader gets its source and its host before the director gets the loader; a load
            // started earlier would have neither.
            loader->CoroutineHost = NewGameObject("office host")->AddComponent<OfficeHost>();
            director().AssetGroups = groups;
            director().AssetLoader = loader;
        }

        void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
                Frame();
        }

        // The asset names of one office level.
        std::vector<std::string> Level(int32_t level)
        {
            // Asks the asset groups themselves, so the tests hold no list of names and stay right
            // when an office gains or loses an asset.
            auto numbers = mrt::New<mrt::List<int32_t>>();
            numbers->Add(level);
            std::vector<std::string> names;
            for (const auto assets = groups->GetAssetNames(numbers); const auto& n : *assets)
                names.push_back(U(n));
            return names;
        }

        void Preload(int32_t level)
        {
            // Enters the assets directly among the loaded ones, past the source, so that
            // source->loaded later holds just what the tested call requested.
            for (const std::string& name : Level(level))
                loader->Loaded->Set(mrt::Str(name.c_str()), NewGameObject(name.c_str()));
        }

        // In the order in which the loader keeps them, which the tests compare with the order of
        // the group.
        std::vector<std::string> LoadedNames()
        {
            std::vector<std::string> names;
            for (const auto& pair : *loader->Loaded)
                names.push_back(U(pair.Key));
            return names;
        }

        mrt::Ref<OfficeSource> source;
        mrt::Ref<Game::AssetGroups> groups;
        mrt::Ref<Game::ResourceAssetLoader> loader;
    };
}

TEST_F(OfficeAssetsTest, ALoadedGameKeepsOnlyItsOfficeLevelsAssetsAndShowsTheOfficeOnceTheyAreIn)
{
    director().NewGame();
    director().CreationStep = 1;
    director().Company->officeLevel = 3;
    director().SaveGame(S("1"), {}, false);
    // The assets of another level than the saved one: the load has to drop these and fetch the
    // ones of level 3.
    Preload(1);
    int done = 0;
    director().LoadGame(S("1"), [&] { ++done; }, {}, true);
    // Unloading happens within the call, before any frame has passed, while the new assets are
    // still to come.
    EXPECT_EQ(source->unloaded, static_cast<int>(Level(1).size()));
    EXPECT_EQ(done, 0) << "the office waits for its assets";
    EXPECT_TRUE(director().IsRestoring);
    // Each asset is in at its load's second poll, one poll a frame.
    Frames(2 * static_cast<int>(Level(3).size()) + 2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(director().IsRestoring);
    // Each asset of the level was requested once, with none requested twice and none of another
    // level.
    EXPECT_EQ(source->loaded.size(), Level(3).size());
    EXPECT_EQ(LoadedNames(), Level(3));
}

TEST_F(OfficeAssetsTest, ANewGameLetsTheLaterOfficesGoAndStartsOnceTheFirstOfficeIsIn)
{
    director().NewGame();
    const mrt::Ref<Game::Company> before = director().Company;
    // As if the player had been in a later office, whose assets the first office has no use for.
    Preload(3);
    world->panels->StepCounter = 5;
    // Lets the old assets go and resets the step counter at once, but keeps the running company
    // until the first office has been loaded. Otherwise the new game would start in an office
    // without its objects.
    director().BeginNewGame();
    EXPECT_EQ(world->panels->StepCounter, 0);
    EXPECT_EQ(source->unloaded, static_cast<int>(Level(3).size()));
    EXPECT_EQ(director().Company.Get(), before.Get()) << "the game starts once the first office is in";
    // Two polls for each asset, one in every frame, and two frames to spare for the start and the
    // end.
    Frames(2 * static_cast<int>(Level(1).size()) + 2);
    EXPECT_NE(director().Company.Get(), before.Get());
    EXPECT_EQ(LoadedNames(), Level(1));
}

}  // namespace GameSavingTestsFile
