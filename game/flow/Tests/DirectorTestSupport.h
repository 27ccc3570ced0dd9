/*
 * Provides recording doubles for the services a GameDirector talks to, and DirectorWorld, which
 * wires them into a built game. The director calls a double through its interface, the double
 * notes the call or its numbers, and a test reads the notes from the world's public members.
 * Doubles that take a completion callback call it at once, so a chain of steps runs through within
 * one call. The scheduler double can also move ManualClock forward, which lets a test imitate
 * updates that cost real time.
 */
#pragma once

// Recording stand-ins for the director's services and the game's director
// with them substituted, with a company and a hand-stepped wall clock.

#include <memory>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/rules/PlatformCatalog.h"
#include "game/flow/DirectorSeams.h"
#include "game/foundation/core/GameTimeSeam.h"
#include "game/flow/PanelServices.h"
#include "testing/GameWorld.h"

namespace DirectorTest
{
    // The wall clock the director reads, stepped by hand.
    struct ManualClock
    {
        // Milliseconds since the Unix epoch, shared by all users of the clock; tests and
        // RecordingScheduler move it forward.
        static double nowMs;
        // Install has to come before the code under test reads the time, and Uninstall after it,
        // as the hook in GameDate is global.
        static void Install();
        static void Uninstall();
    };

    class RecordingTicker final : public mrt::Object, public Game::ITicker
    {
        MRT_CLASS(RecordingTicker, mrt::Object)
    public:
        // Set by the test to choose whether the ticker counts as running on game time or on wall
        // time.
        bool gameTime = true;
        std::vector<double> ticks;
        bool UsesGameTime() override { return gameTime; }
        void Tick(double ms) override { ticks.push_back(ms); }
    };

    class RecordingUiController final : public Game::IGameUiController
    {
        MRT_CLASS(RecordingUiController, Game::IGameUiController)
    public:
        int32_t refreshes = 0;
        int32_t presentations = 0;
        void RefreshStatusFor(Game::Company*) override { ++refreshes; }
        // The callback runs before this method returns, so the caller has to be ready to go on
        // from inside its own call. An empty callback is skipped.
        void PresentQueuedNotifications(Game::Company*, mrt::Function<void()> onDone) override
        {
            ++presentations;
            if (onDone)
                onDone();
        }
    };

    class RecordingSales final : public mrt::Object, public Game::IWeeklySales
    {
        MRT_CLASS(RecordingSales, mrt::Object)
    public:
        // One entry per call: "sales", "licences", "royalty", with the week counter seen.
        std::vector<std::pair<std::string, double>> calls;
        double weeklyRevenue = 0;
        void ProcessWeek(Game::Company* company) override
        {
            // For "sales" the number is the week. It is noted before the revenue is added to the
            // cash.
            calls.emplace_back("sales", company->week);
            company->cash += weeklyRevenue;
        }
        // Here, and for the royalty, the number is the company's cash at the call, which shows
        // whether the step ran before or after the sales. With 100 in cash and a weekly revenue of
        // 50, a call after ProcessWeek notes 150 if nothing else was paid.
        void PayEngineLicences(Game::Company* company) override { calls.emplace_back("licences", company->cash); }
        void PayPlatformRoyalty(Game::Company* company) override { calls.emplace_back("royalty", company->cash); }
    };

    class SwitchableOptions final : public Game::IPlayerOptions
    {
        MRT_CLASS(SwitchableOptions, Game::IPlayerOptions)
    public:
        bool reduced = false;
        bool IsReducedTickerRate() override { return reduced; }
    };

    class RecordingScheduler final : public Game::IGameTimeScheduler
    {
        MRT_CLASS(RecordingScheduler, Game::IGameTimeScheduler)
    public:
        std::vector<double> updates;
        int32_t resets = 0;
        // The wall-clock time each update takes.
        double msPerUpdate = 0;
        void ResetAll() override { ++resets; }
        // Moves the wall clock by the set cost, so a caller that limits its work by time sees it
        // pass. At 400 ms per update, three updates advance the clock by 1200 ms; at the default 0
        // it stands still.
        void Update(double ms) override
        {
            updates.push_back(ms);
            ManualClock::nowMs += msPerUpdate;
        }
    };

    class RecordingHud final : public Game::IDevelopmentProgressHud
    {
        MRT_CLASS(RecordingHud, Game::IDevelopmentProgressHud)
    public:
        std::vector<std::string> calls;
        // Holds the last value given; the call list notes merely that there was one.
        mrt::Nullable<double> progress;
        bool barShown = false;
        bool animated = false;
        void SetMode(int32_t mode) override { calls.push_back("mode " + std::to_string(mode)); }
        void SetStatusText(const mrt::Ref<mrt::String>& text) override { calls.push_back("status " + text->ToUtf8()); }
        // An empty value means that no bar is shown, so barShown follows hasValue. The last
        // argument is not recorded.
        void SetProgress(mrt::Nullable<double> value, bool animate, mrt::Nullable<double>) override
        {
            progress = value;
            barShown = value.hasValue;
            animated = animate;
            calls.push_back("progress");
        }
        void RefreshCounters() override { calls.push_back("refresh"); }
        // A fixed point that is the same for each counter, so tests can recognise it in whatever
        // is computed from it.
        Game::PanelPoint GetCounterPosition(const mrt::Ref<mrt::String>&) override { return {3, 4}; }
        // Finishes at once, with the bump noted before the callback, so calls made by the callback
        // come after "bump" in the list. Unlike the notifications above, this needs a callback
        // that is set.
        void BumpCounter(const mrt::Ref<mrt::String>&, mrt::Function<void()> onDone) override
        {
            calls.push_back("bump");
            onDone();
        }
        void ShowProjectTitle() override { calls.push_back("title"); }
        void Close() override { calls.push_back("close"); }
        void Reset() override { calls.push_back("reset"); }
    };

    class ListedAchievements final : public Game::IAchievementManager
    {
        MRT_CLASS(ListedAchievements, Game::IAchievementManager)
    public:
        std::vector<mrt::Ref<mrt::Object>> pending;
        std::vector<mrt::Ref<mrt::Object>> unlocked;
        // Hands out the pending entries once and clears them, so a second call gives an empty
        // list, not null. Unlocking is noted separately and does not depend on what was pending.
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> GetNewlyMet(Game::Company*) override
        {
            auto list = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
            for (const auto& p : pending)
                list->Add(p);
            pending.clear();
            return list;
        }
        void Unlock(const mrt::Ref<mrt::Object>& definition) override { unlocked.push_back(definition); }
    };

    class RecordingAchievementsPanel final : public Game::IAchievementsPanel
    {
        MRT_CLASS(RecordingAchievementsPanel, Game::IAchievementsPanel)
    public:
        std::vector<int32_t> shown;
        // Stores the count at the time of the call, so a list that is changed or emptied later
        // does not alter the record.
        void Show(const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& list) override { shown.push_back(list->Count()); }
    };

    class RecordingSidePanel final : public Game::ISideNotificationPanel
    {
        MRT_CLASS(RecordingSidePanel, Game::ISideNotificationPanel)
    public:
        std::vector<int32_t> shown;
        // As with the achievements, the number of notices is kept and not the list.
        void Show(const mrt::Ref<mrt::List<mrt::Ref<Game::Notification>>>& list) override { shown.push_back(list->Count()); }
    };

    // Panels registered by hand; entered states are recorded.
    class RecordingPanelHost final : public Game::IPanelHost
    {
        MRT_CLASS(RecordingPanelHost, Game::IPanelHost)
    public:
        std::vector<mrt::Ref<mrt::Object>> panels;
        std::vector<std::string> states;
        // Goes through the panels in the order they were added and returns the first whose class
        // is the one asked for or derives from it. With two that match, the earlier one wins;
        // without a match the result is null, as for a panel that is not there.
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            for (const mrt::Ref<mrt::Object>& p : panels)
                if (p->GetClass()->IsSubclassOf(type) || p->GetClass() == type)
                    return p;
            return nullptr;
        }
        void EnterState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>&) override { states.push_back(name->ToUtf8()); }
        // The routine is neither run nor recorded, so its effects do not show in a test.
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
    };

    void RegisterDirectorTestClasses();

    // The game's composition (the test world) with recording services in
    // place of the screens, options, clock and sales, and a company at week 0.
    struct DirectorWorld
    {
        // Leaves the director with the company set and the recording services in place;
        // ManualClock is not installed here and remains the test's own step.
        DirectorWorld();
        // The director and its processor hold each other, and so do the
        // director and its company's staff: the world ends what it made.
        ~DirectorWorld();
        // The destructor takes the shared director apart, so a copy that ended first would leave
        // the other with a dismantled one.
        DirectorWorld(const DirectorWorld&) = delete;
        DirectorWorld& operator=(const DirectorWorld&) = delete;
        // Owns the composition. The references below keep their objects alive until the members
        // are destroyed, so the destructor can still use the director.
        std::unique_ptr<GameTest::GameWorld> world;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::WeeklyProcessor> weekly;
        mrt::Ref<Game::RulesSettings> rules;
        mrt::Ref<RecordingUiController> ui;
        mrt::Ref<RecordingSales> sales;
        mrt::Ref<SwitchableOptions> options;
        mrt::Ref<RecordingScheduler> scheduler;
        mrt::Ref<RecordingPanelHost> panels;
        // The catalogue that the world's settings point to, so what AddPlatform puts into it is
        // visible to the game.
        mrt::Ref<Game::PlatformCatalog> catalog;

        // A catalogue platform with dates "Y/M/W"; end "0/0/0" never comes.
        mrt::Ref<Game::Platform> AddPlatform(const char* id, const char* release, const char* end, int64_t price);
    };
}

namespace DirectorTest
{
    // Puts a text into the current language's table.
    void SetText(const char16_t* key, const char* text);
}
