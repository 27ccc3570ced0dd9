#pragma once

// The events' tests share a director with recording services (the flow's
// DirectorWorld), the catalogue wired to it, a scripted list of draws in
// place of the company's generator, and recording stand-ins of the
// notification panel, the analytics and the result panel.

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/events/EventDefinitions.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "managed/common-framework/Localization/Localization.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/staff/Character.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/DirectorSeams.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/staff/StaffViews.h"
#include "game/services/ServiceDefaults.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/MersenneTwister.h"
#include "testing/TestClasses.h"

namespace EventTest
{
    inline mrt::Ref<mrt::String> S(const char* text) { return mrt::Str(text); }
    // A null text reads as "<null>", so a failed comparison shows it apart from an empty one.
    inline std::string U(const mrt::Ref<mrt::String>& text) { return text ? text->ToUtf8() : std::string("<null>"); }

    // Collects the error lines logged while it lives.
    struct ErrorCapture
    {
        std::vector<std::string> errors;
        ErrorCapture()
        {
            using namespace TallowinCommonCore;
            // The sink is global and keeps this object's address, so a capture must stay where it
            // was made until it ends.
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                if (l == LogLevel::Error)
                    errors.push_back(m ? m->ToUtf8() : "");
            });
        }
        // Clears the sink and does not restore an earlier one, so one capture at a time is the
        // rule.
        ~ErrorCapture() { TallowinCommonCore::Logger::Sink = nullptr; }
    };

    // Each event sent, with its parameters as "name=value" texts in order.
    class RecordingAnalytics final : public Game::IAnalyticsService
    {
        MRT_CLASS(RecordingAnalytics, Game::IAnalyticsService)
    public:
        // Flattens one event to a single line that a test compares whole, for example
        // "facility_two_bought value=False". Missing parameters leave the bare event name, and a
        // null value reads "null".
        void Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters) override
        {
            std::string line = U(eventName);
            if (parameters)
                for (const auto& entry : *parameters)
                    line += " " + U(entry.Key) + "=" + (entry.Value ? U(entry.Value->ToString()) : std::string("null"));
            sent.push_back(line);
        }
        std::vector<std::string> sent;
    };

    // The hints the story messages ask for, as "id@delay".
    class RecordingHints final : public Game::ITutorialHints
    {
        MRT_CLASS(RecordingHints, Game::ITutorialHints)
    public:
        void ShowHint(const mrt::Ref<mrt::String>& hintId, double delayWeeks) override
        {
            // std::to_string writes six decimals and the cut keeps four characters: 0.7 becomes
            // "0.70" and 12 becomes "12.0". Further digits are dropped, not rounded.
            shown.push_back(U(hintId) + "@" + std::to_string(delayWeeks).substr(0, 4));
        }
        std::vector<std::string> shown;
    };

    // Keeps what it is asked to show; a test answers through the kept callback.
    class RecordingDialog final : public Game::INotificationDialog
    {
        MRT_CLASS(RecordingDialog, Game::INotificationDialog)
    public:
        void Show(const mrt::Ref<Game::Notification>& n, Answer onAnswer, mrt::Function<void()> onDone) override
        {
            shown.push_back(n);
            // There is one slot, so showing another notification replaces a callback that was not
            // answered.
            pending = std::move(onAnswer);
            pendingDone = std::move(onDone);
        }
        void ShowPlatform(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, bool, int32_t,
                          mrt::Function<void()> onClose) override
        {
            // Platform messages count as closed at once, so code waiting for onClose goes on
            // without help from the test.
            if (onClose)
                onClose();
        }
        // Answers the notification shown last.
        void Respond(int32_t index)
        {
            // The callback is taken out and the slot emptied before the call, because the answer
            // may show another notification. Clearing the slot afterwards would wipe the callback
            // stored by that one.
            Answer answer = std::move(pending);
            pending = nullptr;
            // A second Respond without a new Show does nothing. Otherwise the answer goes to the
            // last entry of shown, so a test must not clear that list while an answer is pending.
            if (answer)
                answer(shown.back(), pendingDone, index);
        }
        std::vector<mrt::Ref<Game::Notification>> shown;
        Answer pending;
        mrt::Function<void()> pendingDone;
    };

    // Runs each action inside the call, with no panel and no waiting. The word is logged before
    // the action runs, so whatever the action calls in turn is logged after it.
    class RecordingResultController final : public Game::IGameResultController
    {
        MRT_CLASS(RecordingResultController, Game::IGameResultController)
    public:
        void ShowPanelAndInvoke(mrt::Function<void()> action) override
        {
            calls.push_back("show");
            if (action)
                action();
        }
        void HidePanelAndInvoke(mrt::Function<void()> action) override
        {
            calls.push_back("hide");
            if (action)
                action();
        }
        std::vector<std::string> calls;
    };

    // Logs the calls that rebuild or show something, in order, so a test can compare the whole
    // sequence. The two lookups return null, and SwitchBoostOn leaves no trace.
    class RecordingViews final : public Game::IViewRegistry
    {
        MRT_CLASS(RecordingViews, Game::IViewRegistry)
    public:
        mrt::Ref<mrt::Object> FindOrCreateView(Game::Character*, bool) override { return nullptr; }
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Game::Character*) override { return nullptr; }
        void RemoveView(Game::Character*) override { calls.push_back("remove view"); }
        void SwitchBoostOn(Game::Character*) override {}
        void RefreshOfficeViews() override { calls.push_back("refresh office"); }
        void ResetOfficeView() override { calls.push_back("reset office"); }
        void RebuildOfficeItems() override { calls.push_back("rebuild items"); }
        void ShowFacilities() override { calls.push_back("show facilities"); }
        void ShowEventItem() override { calls.push_back("show event item"); }
        std::vector<std::string> calls;
    };

    // What the company's progress queries ask: a development progress set by hand.
    class ProgressDirector final : public Game::IGameSession
    {
        MRT_CLASS(ProgressDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company.Lock(); }
        // Counts up before use, so the ids are "project-1", "project-2" and so on, the same in
        // every run.
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("project-" + std::to_string(++made)); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return progress; }
        // Weak, because the company holds this session as its director; a strong reference back
        // would keep both alive.
        mrt::WeakRef<Game::Company> company;
        double progress = 0;
        int made = 0;
    };

    // Runs again for every EventWorld, since the constructor calls it before it creates the
    // recorders.
    inline void RegisterEventTestClasses()
    {
        TestClasses::Register("EventTests.dll", [](mrt::Assembly& a) {
            a.Register<ProgressDirector>("EventTest", "ProgressDirector");
            a.Register<RecordingAnalytics>("EventTest", "RecordingAnalytics");
            a.Register<RecordingHints>("EventTest", "RecordingHints");
            a.Register<RecordingDialog>("EventTest", "RecordingDialog");
            a.Register<RecordingResultController>("EventTest", "RecordingResultController");
            a.Register<RecordingViews>("EventTest", "RecordingViews");
        });
    }

    // The catalogue on a director whose company stands at week 0.
    struct EventWorld
    {
        // Declared first, so it exists before the other members and is destroyed after them.
        DirectorTest::DirectorWorld world;
        mrt::Ref<Game::EventDefinitions> events = mrt::New<Game::EventDefinitions>();
        mrt::Ref<Game::GameConfig> config = mrt::New<Game::GameConfig>();
        // The recorders stay empty here and are made in the constructor's body, after their
        // classes are registered.
        mrt::Ref<RecordingAnalytics> analytics;
        mrt::Ref<RecordingHints> hints;
        // The story messages the events raise, on the world's director.
        mrt::Ref<Game::MessageCatalog> catalogue = mrt::New<Game::MessageCatalog>();
        mrt::Ref<RecordingDialog> dialog;
        mrt::Ref<RecordingResultController> result;
        mrt::Ref<RecordingViews> views;
        mrt::Ref<ProgressDirector> progress;
        mrt::Ref<Game::MemorySaveStore> saves = mrt::New<Game::MemorySaveStore>();
        // Taken in order in place of the company's generator; the generator
        // itself once they run out.
        std::deque<double> draws;
        // Counts each request, also those answered by the company's generator once the script is
        // empty. It never resets itself, so a test sets it to 0 before the step it measures.
        int32_t drawsTaken = 0;

        EventWorld()
        {
            RegisterEventTestClasses();
            analytics = mrt::New<RecordingAnalytics>();
            hints = mrt::New<RecordingHints>();
            dialog = mrt::New<RecordingDialog>();
            result = mrt::New<RecordingResultController>();
            views = mrt::New<RecordingViews>();
            progress = mrt::New<ProgressDirector>();
            world.director->Saves = saves;
            progress->company = world.company;
            // The company asks this session, not the world's director, for its development
            // progress; Develop sets the value there.
            world.company->director = progress;
            world.company->name = S("Pixel Owl");
            world.company->label = S("2");
            // Bounds of the development progress at which an interview may come; the tests use 0.2
            // to stand inside them.
            config->InterviewSpawnEarliest = 0.1f;
            config->InterviewSpawnLatest = 0.5f;
            world.panels->panels.push_back(dialog);
            events->Director = world.director;
            events->WeeklyProcessor = world.weekly;
            events->Settings = config;
            events->Analytics = analytics;
            catalogue->director = world.director;
            catalogue->tutorial = hints;
            events->MessageCatalogue = catalogue;
            // As in the game: the container's controller runs at once, the
            // scene's result panel is found among the panels.
            events->ResultController = mrt::New<Game::NoGameResultController>();
            world.panels->panels.push_back(result);
            events->ViewRegistry = views;
            events->OneTimeLog = mrt::New<Game::OneTimeLog>();
            events->OneTimeLog->logger = TallowinCommonCore::Logger::For<Game::EventDefinitions>();
            // Captures this world's address, so the world must not be moved or copied; the fixture
            // keeps it behind a unique_ptr.
            events->RandomSource = [this](Game::Company& c) {
                ++drawsTaken;
                if (draws.empty())
                    return c.NextRandom();
                const double r = draws.front();
                draws.pop_front();
                return r;
            };
            // Comes after the wiring, so that services, settings and draw source are in place when
            // the catalogue is set up.
            events->Initialize();
            company().eventDefinitions = events->AsDueSource();
            // A fixed seed gives every new world the same sequence, which the replay test needs to
            // compare two worlds.
            company().randomSeed = 11;
            company().random = mrt::New<Game::MersenneTwister>(int32_t{11});
        }

        // The catalogue registers with the weekly processor and holds it and
        // the director back: the world's end lets go of them.
        ~EventWorld()
        {
            events->Director = nullptr;
            events->WeeklyProcessor = nullptr;
        }

        Game::Company& company() { return *world.company; }

        // Id and name are the same text, so a test can look the member up and compare headers with
        // one word. The member goes to the end of the staff list, which matters where an event
        // takes the first match.
        mrt::Ref<Game::Character> Hire(const char* name)
        {
            auto c = mrt::New<Game::Character>();
            c->id = S(name);
            c->name = S(name);
            c->director = world.director;
            company().staff->Add(c);
            return c;
        }

        // A game of the released list, in release order.
        mrt::Ref<Game::GameProject> Release(const char* name, int32_t releaseWeek = 0)
        {
            auto p = mrt::New<Game::GameProject>();
            p->id = S(name);
            p->name = S(name);
            p->releaseWeek = releaseWeek;
            // Appended at the end, so the order of the calls is the release order, whatever
            // releaseWeek says.
            company().releasedGames->Add(p);
            return p;
        }

        // The game in development, at the given progress.
        mrt::Ref<Game::GameProject> Develop(const char* name, double progressValue)
        {
            auto p = mrt::New<Game::GameProject>();
            p->id = S(name);
            p->name = S(name);
            p->state = Game::ProjectState::InDevelopment;
            company().currentProject = p;
            // The progress is kept on the session and not on the project, so it applies to
            // whichever project is current.
            progress->progress = progressValue;
            return p;
        }

        // Answers the notification as the panel does: its effects, then its event.
        void Answer(const mrt::Ref<Game::Notification>& n, int32_t option, bool automatic = false)
        {
            world.weekly->ApplyNotificationAnswer(n, option, automatic ? 1 : 0);
        }
        Game::CompanyProgress& state() { return *world.company->progress; }

        // Game time in ms; the week counter follows.
        void SetTime(double ms)
        {
            // Director and company keep time separately, and events read both, so they are set
            // together: 36000 ms becomes week 9.0. A test that writes one of them directly moves
            // that clock alone.
            world.director->ElapsedGameMs = ms;
            company().week = ms / Game::EventDefinitions::kWeekMs;
        }

        // Every event but the given ones loses its trigger, so that only they can fire.
        void OnlyThese(std::initializer_list<Game::GameEvent*> kept)
        {
            // The triggers are dropped for good: a later call can narrow the set further but not
            // bring an event back.
            for (const auto all = events->GetEvents(); const mrt::Ref<Game::GameEvent>& e : *all)
                if (std::find(kept.begin(), kept.end(), e.Get()) == kept.end())
                    e->Trigger = nullptr;
        }

        int32_t FireCount(const Game::GameEvent& e)
        {
            // An event that has not fired has no entry in the table and counts as 0.
            int32_t n = 0;
            state().EventFireCounts->TryGetValue(e.Id, n);
            return n;
        }

        mrt::Ref<Game::Notification> LastScheduled()
        {
            auto& list = *company().scheduledNotifications;
            // Null when nothing is scheduled, so callers check the result before they read it.
            return list.Count() > 0 ? list[list.Count() - 1] : nullptr;
        }
    };

    class EventFixture : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // The manual clock goes in before the world is built and comes out after the world is
            // gone.
            DirectorTest::ManualClock::Install();
            w = std::make_unique<EventWorld>();
        }
        void TearDown() override
        {
            // The world's destructor clears the catalogue's links but not this one, so it is cut
            // first, while the world still stands.
            w->world.weekly->Director = nullptr;
            w.reset();
            // Texts are global state; without the reset a text set by one test would still be
            // there in the next.
            TallowinCommonCore::Localization::ResetForTests();
            DirectorTest::ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }
        std::unique_ptr<EventWorld> w;
    };
}
