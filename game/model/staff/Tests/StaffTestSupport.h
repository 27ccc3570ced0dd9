/*
 * Runs characters against hand-set inputs and keeps what they ask for, so that a test can compare
 * the two. Office registers the stub classes, builds a company and points its founder at one set
 * of collaborators; Hire does the same for further members. A test sets fields on those objects,
 * calls Tick to move the clock and update the members it names, then reads the counters, the
 * recorded deltas and the lists in the views. Wired characters share the same objects, so one
 * change reaches all of them. FindSeed searches for a seed with suitable random draws and
 * Office::Seed installs it.
 */
#pragma once

// What the staff tests share: a director whose game time the test moves,
// views that record what the character asks of them, stage shares and
// balancing values set by the test, and a company whose founder and hires
// are wired to them.

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/model/DirectorSeams.h"
#include "game/model/staff/StaffSeams.h"
#include "game/model/staff/StaffViews.h"

namespace StaffTest
{
    using Game::Character;

    // A null string becomes the word "null", so a recorded call made with a null key reads "show
    // null" and can still be compared.
    inline std::string Text(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string("null"); }
    inline std::string Text(const char16_t* s) { return mrt::Str(std::u16string_view(s))->ToUtf8(); }
    inline mrt::Ref<mrt::String> Key(const char16_t* s) { return mrt::Str(std::u16string_view(s)); }

    // Answers from plain fields and counts or stores the requests it gets. Nothing is simulated:
    // finishing a stage or ending bug fixing raises a counter, and the test itself must change the
    // state that should follow.
    class Director final : public Game::IGameSession
    {
        MRT_CLASS(Director, Game::IGameSession)
    public:
        // Locked on each call from a weak reference; Office holds the company for as long as the
        // test runs.
        mrt::Ref<Game::Company> GetCompany() override { return company.Lock(); }
        // The same text on every call, so ids obtained here are not unique within a test.
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("00000000-0000-0000-0000-000000000000"); }
        double GetGameTimeMs() override { return now; }
        double GetDevelopmentProgress() override { return 0; }
        mrt::Ref<Game::ResearchItem> GetCurrentStage() override { return stage; }
        // The stage id is ignored; one count answers for whichever stage is asked about.
        int32_t CountStaffOnStage(const mrt::Ref<mrt::String>&) override { return staffOnStage; }
        bool IsNearCompletion(Character*) override { return nearCompletion; }
        void ReportWorkFinished(Character*) override { ++workFinished; }
        // Keeps each delta as a separate entry and leaves the stage untouched, so a test can check
        // both how often work was delivered and how much.
        void AdvanceResearch(Character*, double delta) override { advanced.push_back(delta); }
        bool HasEngineProject() override { return engine; }
        double GetEnginePointsToProduce() override { return engineToProduce; }
        double GetEnginePointsToDeliver() override { return engineToDeliver; }
        // Has no floor: lowering from 0 gives -1, so the test sets a starting amount that covers
        // the calls it expects.
        void LowerEnginePointsToProduce() override { engineToProduce -= 1; }
        mrt::Ref<Game::ContractWork> GetContractWork() override { return contract; }
        int32_t GetBubblesInFlight() override { return bubblesInFlight; }
        // Leaves bugFixingComplete as it is; a test that wants the phase to count as over sets
        // that field too.
        void EndBugFixing() override { ++bugFixingEnded; }
        bool IsBugFixingComplete() override { return bugFixingComplete; }
        double GetBugFixStartTime() override { return bugFixStart; }
        void SetBugFixStartTime(double t) override { bugFixStart = t; }

        mrt::WeakRef<Game::Company> company;
        // Game time in milliseconds, starting at 0 and moved by Office::Tick.
        double now = 0;
        mrt::Ref<Game::ResearchItem> stage;
        int32_t staffOnStage = 1;
        bool nearCompletion = false;
        int workFinished = 0;
        std::vector<double> advanced;
        bool engine = false;
        double engineToProduce = 0;
        double engineToDeliver = 0;
        mrt::Ref<Game::ContractWork> contract;
        int32_t bubblesInFlight = 0;
        int bugFixingEnded = 0;
        bool bugFixingComplete = false;
        double bugFixStart = 0;
    };

    class Bubble final : public Game::ISymbolBubble
    {
        MRT_CLASS(Bubble, Game::ISymbolBubble)
    public:
        int32_t GetSymbol() override { return symbol; }
        void SetSymbol(int32_t s) override { symbol = s; }
        void AddSkillGainEvent(const mrt::Ref<Game::SkillGainEvent>& e) override { events.push_back(e); }
        int32_t symbol = 0;
        std::vector<mrt::Ref<Game::SkillGainEvent>> events;
    };

    // One request for a bubble. The first double of the request is dropped; the id, kind and delay
    // are kept.
    struct Bubbled
    {
        int32_t id;
        std::string kind;
        double delay;
    };

    // Records every call as a short text ("show work", "leave idle", ...).
    class View final : public Game::ICharacterView
    {
        MRT_CLASS(View, Game::ICharacterView)
    public:
        void ShowActivity(const mrt::Ref<mrt::String>& k) override { calls.push_back("show " + Text(k)); }
        void LeaveActivity(const mrt::Ref<mrt::String>& k) override { calls.push_back("leave " + Text(k)); }
        void ContinueWork() override { calls.push_back("continue"); }
        void ResumeActivity(const mrt::Ref<mrt::String>& k) override { calls.push_back("resume " + Text(k)); }
        void PlayArrival() override { calls.push_back("arrival"); }
        void SetBoostMarks(bool on) override { calls.push_back(on ? "boost on" : "boost off"); }
        // The opacity is a plain value that can be read back and set beforehand; changing it adds
        // no entry to calls.
        double GetIdleFigureOpacity() override { return idleOpacity; }
        void SetIdleFigureOpacity(double o) override { idleOpacity = o; }
        void ShowPointBubble(int32_t id, const mrt::Ref<mrt::String>& kind, double, double delay) override
        {
            points.push_back({id, Text(kind), delay});
        }
        // Stored in the same list as point bubbles under the kind kBugFixedPoint, so Count finds
        // both sorts by their text.
        void ShowBugFixedBubble(int32_t id, double, double delay) override { points.push_back({id, Text(Character::kBugFixedPoint), delay}); }
        // The gains are appended one by one, so several calls run together in one list. The list
        // passed in must not be null.
        void ShowSkillGains(const mrt::Ref<mrt::List<mrt::Ref<Game::SkillGain>>>& g) override
        {
            for (const auto& gain : *g)
                gains.push_back(gain);
        }
        // Swapping leaves calls empty, so each take returns what was recorded since the one
        // before. This lets a test check one step at a time.
        std::vector<std::string> TakeCalls()
        {
            std::vector<std::string> out;
            out.swap(calls);
            return out;
        }
        int Count(const std::string& kind) const
        {
            int n = 0;
            for (const Bubbled& b : points)
                n += b.kind == kind;
            return n;
        }

        std::vector<std::string> calls;
        double idleOpacity = 0;
        std::vector<Bubbled> points;
        std::vector<mrt::Ref<Game::SkillGain>> gains;
        mrt::Ref<Bubble> bubble = mrt::New<Bubble>();
    };

    // One view per character, made on the first request that may create.
    class Views final : public Game::IViewRegistry
    {
        // Characters are matched by address, and RemoveView keeps the entry, so what a view
        // recorded stays readable after its character asked for removal.
        MRT_CLASS(Views, Game::IViewRegistry)
    public:
        mrt::Ref<mrt::Object> FindOrCreateView(Character* c, bool noCreate) override
        {
            for (auto& [who, view] : made)
                if (who == c)
                    return view;
            if (noCreate)
                return nullptr;
            made.emplace_back(c, mrt::New<View>());
            return made.back().second;
        }
        // Looks up without creating: the result is null until a view has been made through Of or a
        // creating FindOrCreateView. A test that needs the bubble calls Of first.
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Character* c) override
        {
            mrt::Ref<View> v = mrt::As<View>(FindOrCreateView(c, true));
            return v ? v->bubble : nullptr;
        }
        void RemoveView(Character*) override {}
        void SwitchBoostOn(Character*) override {}
        bool HasAnyViews() override { return !made.empty(); }
        // A style per kind: the kind's text itself.
        mrt::Ref<mrt::Object> GetSkillGainStyle(const mrt::Ref<mrt::String>& kind) override { return kind; }
        // The character's view, made when missing.
        mrt::Ref<View> Of(Character* c) { return mrt::As<View>(FindOrCreateView(c, false)); }
        std::vector<std::pair<Character*, mrt::Ref<View>>> made;
    };

    // Gives the same shares, capacity and fit for any project, stage or character. The shares
    // start at 0 and fit starts without a value, so a test sets the ones it relies on.
    class Shares final : public Game::IReleaseProcessor
    {
        MRT_CLASS(Shares, Game::IReleaseProcessor)
    public:
        double GetDesignShare(Game::GameProject*, Game::ResearchItem*) override { return design; }
        double GetTechShare(Game::GameProject*, Game::ResearchItem*) override { return tech; }
        double GetResearchShare(Game::GameProject*, Game::ResearchItem*) override { return research; }
        int32_t GetTeamCapacity(Game::GameProject*) override { return capacity; }
        mrt::Nullable<double> GetFitValue(Character*, Game::GameProject*) override { return fit; }
        double design = 0, tech = 0, research = 0;
        int32_t capacity = 1;
        mrt::Nullable<double> fit;
    };

    // The function-local static runs the registration once per process, however many Offices are
    // built. The general model stubs go in first, before the game assembly is looked up.
    inline void RegisterStaffStubs()
    {
        static const bool s_Done = [] {
            ModelTest::RegisterStubs();
            mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
            a.Register<Director>("StaffTest", "Director");
            a.Register<Bubble>("StaffTest", "Bubble");
            a.Register<View>("StaffTest", "View");
            a.Register<Views>("StaffTest", "Views");
            a.Register<Shares>("StaffTest", "Shares");
            return true;
        }();
        (void)s_Done;
    }

    // The first seed from 1 on whose company draws satisfy the test.
    inline int32_t FindSeed(const mrt::Function<bool(const std::vector<double>&)>& accept, int draws)
    {
        // Each seed gets a fresh generator, so accept sees exactly the first draws of that seed.
        // The result fits only if the tested code starts drawing right after Office::Seed; a draw
        // in between shifts the sequence. -1 means that none of the seeds from 1 to 99999 was
        // accepted.
        for (int32_t seed = 1; seed < 100000; ++seed)
        {
            auto twister = mrt::New<Game::MersenneTwister>(seed);
            std::vector<double> d;
            for (int i = 0; i < draws; ++i)
                d.push_back(twister->NextDouble());
            if (accept(d))
                return seed;
        }
        return -1;
    }

    // Work time counted in seconds.
    inline mrt::Ref<Game::BalancingSettings> MakeBalancing()
    {
        auto b = mrt::New<Game::BalancingSettings>();
        b->WorkTimeDivisor = 1000;
        return b;
    }

    // A company with its founder, wired to the stand-ins above.
    struct Office
    {
        // Must stay the first member: members are initialised in declaration order, and the
        // mrt::New calls below create classes that this registers. The comma expression only turns
        // the call into an initialiser.
        bool registered = (RegisterStaffStubs(), true);
        ModelTest::World world;
        mrt::Ref<Director> director = mrt::New<Director>();
        mrt::Ref<Views> views = mrt::New<Views>();
        mrt::Ref<Shares> shares = mrt::New<Shares>();
        mrt::Ref<Game::BalancingSettings> balancing = MakeBalancing();
        mrt::Ref<Game::TrainingCatalog> trainings = mrt::New<Game::TrainingCatalog>();
        mrt::Ref<Game::GameConfig> config = mrt::New<Game::GameConfig>();
        mrt::Ref<Game::Company> company;

        // The director needs the company before the founder is wired, so that a wired character
        // can already reach its company through it.
        Office()
        {
            company = world.NewCompany();
            director->company = company;
            Wire(company->get_Founder());
        }

        // Replaces all six collaborators at once. A character made by other means than Hire has to
        // pass through here before it is ticked.
        void Wire(const mrt::Ref<Character>& c)
        {
            c->director = director;
            c->viewRegistry = views;
            c->releaseProcessor = shares;
            c->balancing = balancing;
            c->trainingCatalog = trainings;
            c->settings = config;
        }

        mrt::Ref<Character> Founder() { return company->get_Founder(); }

        // A staff member who is not the founder, on the staff list.
        mrt::Ref<Character> Hire(const char* id = "hire-1")
        {
            // The four skills of 0.5 equal 250 display points at 500 per unit. Hires made with the
            // default id share it, so pass distinct ids when a test tells members apart by id.
            mrt::Ref<Character> c = world.container->Instantiate<Character>();
            c->id = mrt::Str(id);
            c->designSkill = c->techSkill = c->speedSkill = c->researchSkill = 0.5;
            c->experienceRating = 0.2;
            c->EnsureExperience();
            // Far ahead of a clock that starts at 0, so no vacation falls due unless the test
            // lowers this.
            c->condition->vacationDueTime = 1e12;
            Wire(c);
            company->staff->Add(c);
            return c;
        }

        // Replaces the generator, so the company's draws restart from the first one of this seed.
        void Seed(int32_t seed) { company->random = mrt::New<Game::MersenneTwister>(seed); }

        // A development stage of the given duration, not started.
        mrt::Ref<Game::ResearchItem> Stage(double duration, const char* id = "stage_design")
        {
            auto s = mrt::New<Game::ResearchItem>();
            s->Id = mrt::Str(id);
            s->DurationOverride = duration;
            // The new stage becomes the current one at once and takes the place of an earlier one.
            director->stage = s;
            return s;
        }

        // Moves game time on and updates the given members once, in order.
        void Tick(double ms, std::initializer_list<Character*> who)
        {
            // The clock moves once, before the updates, so all listed members see the same time:
            // Tick(100, {a, b}) adds 100 ms, not 200. Members left out are not updated and see the
            // whole gap at their next turn.
            director->now += ms;
            for (Character* c : who)
                c->Update();
        }
    };
}
