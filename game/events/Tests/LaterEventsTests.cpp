// Events 16 to 45: triggers, amounts, answers and their draws.
//
// Sections, in order: the rating prompt; staff decisions; reputation;
// business offers; office item and sponsor; research announcement; media
// contacts; engines; shares; the draws each answer makes.

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/events/RatingPrompt.h"
#include "game/flow/AppRoot.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/events/Tests/EventTestSupport.h"
#include "game/flow/GameDirector.h"
#include "game/model/company/EventRecords.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/staff/Character.h"
#include "game/model/DirectorSeams.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace LaterEventsTestsFile
{

using EventTest::EventWorld;
using EventTest::S;
using EventTest::U;

namespace
{
    // The rating prompt's platform side, as a test sets it.
    class ScriptedRatingPrompt final : public Game::RatingPrompt
    {
        MRT_CLASS(ScriptedRatingPrompt, Game::RatingPrompt)
    public:
        // System version as the test sets it; the request looks at the major number and at the
        // parsed version.
        int32_t major = 0;
        double version = 0;
        // One log for all the calls, so that their order can be compared as well.
        std::vector<std::string> calls;
        int32_t GetMajorVersion() override { return major; }
        double GetSystemVersion() override { return version; }
        void LogReviewRequest() override { calls.push_back("log request"); }
        void RequestReview() override { calls.push_back("review"); }
        void OpenStorePage() override { calls.push_back("store page"); }
        void SetMayAskForRating(int32_t value) override { calls.push_back("may ask " + std::to_string(value)); }
    };

    // A company's development progress, as the event window reads it.
    class ProgressDirector final : public Game::IGameSession
    {
        MRT_CLASS(ProgressDirector, Game::IGameSession)
    public:
        // Starts at the lower bound of the interview window that EventWorld configures.
        double progress = 0.1;
        mrt::Ref<Game::Company> GetCompany() override { return nullptr; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("id"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return progress; }
    };

    void RegisterLaterEventTestClasses()
    {
        TestClasses::Register("LaterEventTests.dll", [](mrt::Assembly& a) {
            a.Register<ScriptedRatingPrompt>("EventTest", "ScriptedRatingPrompt");
            a.Register<ProgressDirector>("EventTest", "ProgressDirector");
        });
    }

    // Builds its world through MakeWorld instead of EventFixture, because some tests need a new
    // world in the middle of a run.
    class LaterEventsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            DirectorTest::ManualClock::Install();
            RegisterLaterEventTestClasses();
            MakeWorld();
        }
        void TearDown() override
        {
            Drop();
            DirectorTest::ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }
        void Drop()
        {
            // The first MakeWorld comes here with no world yet. Otherwise the weekly processor's
            // link is cut before the world goes, as in EventFixture.
            if (w)
                w->world.weekly->Director = nullptr;
            w.reset();
        }
        void MakeWorld()
        {
            Drop();
            w = std::make_unique<EventWorld>();
            prompt = mrt::New<ScriptedRatingPrompt>();
            w->events->Rating = prompt;
            progress = mrt::New<ProgressDirector>();
            // Replaces the session that EventWorld gave the company, so progress is set on this
            // fixture's own object and not through the world's Develop.
            company().director = progress;
            company().name = S("Acme Games");
        }

        Game::Company& company() { return w->company(); }
        Game::CompanyProgress& state() { return w->state(); }
        Game::EventDefinitions& events() { return *w->events; }
        Game::GameEvent& Event(int n) { return *w->events->GetEvent(n); }

        mrt::Ref<Game::Character> AddStaff(const char* id, int32_t state = 0)
        {
            auto c = mrt::New<Game::Character>();
            c->id = S(id);
            // Unlike the world's Hire, id and name differ, so a test can tell which of them an
            // event stored.
            c->name = S((std::string("Name of ") + id).c_str());
            c->state = state;
            c->efficiency = 0.5;
            company().staff->Add(c);
            return c;
        }
        void AddStaffCount(int n)
        {
            for (int i = 0; i < n; ++i)
                AddStaff(("m" + std::to_string(i)).c_str());
        }
        mrt::Ref<Game::GameProject> Release(const char* name, double score = 5, double cost = 0, int32_t week = 0)
        {
            auto g = mrt::New<Game::GameProject>();
            g->name = S(name);
            g->score = score;
            g->totalCost = cost;
            g->releaseWeek = week;
            // Release and Develop both attach a details object, since several tests write
            // audience, interview or quiz data into it.
            g->details = mrt::New<Game::GameProjectDetails>();
            company().releasedGames->Add(g);
            return g;
        }
        mrt::Ref<Game::GameProject> Develop(const char* name = "Work in progress")
        {
            auto p = mrt::New<Game::GameProject>();
            p->name = S(name);
            p->state = Game::ProjectState::InDevelopment;
            p->details = mrt::New<Game::GameProjectDetails>();
            company().currentProject = p;
            return p;
        }
        void Draws(std::initializer_list<double> d)
        {
            // Replaces what is left of the old script and restarts the count, so each step is
            // measured alone.
            w->draws.assign(d.begin(), d.end());
            w->drawsTaken = 0;
        }
        // Calls the event's handler directly, without the weekly processor and without a
        // notification. Effects attached to the notification itself are therefore not applied;
        // Close does that.
        void Answer(int n, int32_t option, bool autoChosen = false) { Event(n).OnChoice(mrt::New<Game::EventChoice>(option, autoChosen)); }
        mrt::Ref<Game::Notification> Build(int n) { return Event(n).BuildNotification(&company(), nullptr); }
        // Asks the trigger alone, which leaves fire limits and dates out of the result.
        bool Holds(int n) { return Event(n).Trigger(&company()); }
        std::vector<std::string>& Sent() { return w->analytics->sent; }
        // Applies a notification's effects as closing it does.
        void Close(const mrt::Ref<Game::Notification>& n) { n->ApplyEffects(w->world.company); }
        // Adds up the amounts of one kind of effect. No effect at all also gives 0, so HasEffect
        // is used where the two must be told apart.
        double EffectSum(const Game::Notification& n, const char16_t* kind)
        {
            double sum = 0;
            if (n.effects)
                for (const auto& e : *n.effects)
                    if (e->kind && e->kind->View() == std::u16string_view(kind))
                        sum += e->data->amount;
            return sum;
        }
        bool HasEffect(const Game::Notification& n, const char16_t* kind)
        {
            if (n.effects)
                for (const auto& e : *n.effects)
                    if (e->kind && e->kind->View() == std::u16string_view(kind))
                        return true;
            return false;
        }
        static bool Contains(const mrt::Ref<mrt::String>& text, const char* part) { return U(text).find(part) != std::string::npos; }

        std::unique_ptr<EventWorld> w;
        mrt::Ref<ScriptedRatingPrompt> prompt;
        mrt::Ref<ProgressDirector> progress;
    };
}

// ---- the rating prompt ----

TEST_F(LaterEventsTest, TheRatingPromptIsNeverRaisedByTheCheck)
{
    // Staff is present, so the answer false cannot come from an empty company.
    AddStaffCount(3);
    for (int n : {16, 17})
    {
        EXPECT_FALSE(Event(n).IsRandom) << n;
        // Stops on an empty trigger, which would never fire either but for another reason, and
        // which the next line could not call.
        ASSERT_TRUE(Event(n).Trigger) << n;
        EXPECT_FALSE(Holds(n)) << n;
    }
    // A long stretch of flushes, regular passes and random picks alike.
    w->OnlyThese({&Event(16), &Event(17)});
    // 2000 weeks reach 7996000 ms, long enough for the random timer to come due many times.
    for (int week = 0; week < 2000; ++week)
    {
        w->SetTime(week * 4000.0);
        for (const auto due = events().CheckEvents(&company()); const auto& n : *due)
        {
            EXPECT_FALSE(mrt::String::Equals(n->eventId, Event(16).Id));
            EXPECT_FALSE(mrt::String::Equals(n->eventId, Event(17).Id));
        }
    }
}

TEST_F(LaterEventsTest, TheEnjoymentAnswersShowTheRequestTheFeedbackOrNothing)
{
    Answer(16, 0);
    ASSERT_EQ(w->dialog->shown.size(), 1u);
    EXPECT_TRUE(mrt::String::Equals(w->dialog->shown[0]->eventId, Event(17).Id)) << "the request at once";
    EXPECT_TRUE(prompt->calls.empty());

    // A refusal shows the feedback text and sets the permission to ask to 0, while a yes leaves
    // the prompt untouched.
    Answer(16, 1);
    ASSERT_EQ(w->dialog->shown.size(), 2u);
    EXPECT_TRUE(Contains(w->dialog->shown[1]->text, "ev16_feedback"));
    EXPECT_EQ(prompt->calls, (std::vector<std::string>{"may ask 0"}));

    Sent().clear();
    Answer(16, 1, true);
    EXPECT_EQ(w->dialog->shown.size(), 2u) << "an automatic answer shows nothing";
    EXPECT_EQ(prompt->calls.size(), 1u);
    // The auto part appears for an automatic answer only; a manual one ends after the option.
    EXPECT_EQ(Sent(), (std::vector<std::string>{U(Event(16).Id) + " option=1 auto=True"}));
}

TEST_F(LaterEventsTest, TheRatingRequestAsksForAReviewFromSystemTenPointThree)
{
    struct Case
    {
        int32_t major;
        double version;
        std::vector<std::string> beforeClose;
        std::vector<std::string> afterClose;
    };
    const Case cases[] = {
        {10, 10.2, {"may ask 0"}, {"may ask 0", "store page"}},
        {10, 10.3, {"may ask 0", "log request", "review"}, {"may ask 0", "log request", "review"}},
        {11, 0, {"may ask 0", "log request", "review"}, {"may ask 0", "log request", "review"}},
    };
    for (const Case& c : cases)
    {
        // A new world per case, so that dialog and prompt start without earlier calls.
        MakeWorld();
        prompt->major = c.major;
        prompt->version = c.version;
        Answer(17, 0);
        // Checked while the thanks text is still open. Below 10.3 the store page waits for that
        // text to close, while the review is requested before it closes.
        EXPECT_EQ(prompt->calls, c.beforeClose) << c.major << " " << c.version;
        ASSERT_EQ(w->dialog->shown.size(), 1u);
        EXPECT_TRUE(Contains(w->dialog->shown[0]->text, "ev17_thanks"));
        // Closing the text must add the store page in the first case and nothing in the other two.
        // The last case, major 11 with version 0, shows that the major number is enough.
        w->dialog->Respond(0);
        EXPECT_EQ(prompt->calls, c.afterClose) << c.major << " " << c.version;
    }
    MakeWorld();
    Answer(17, 1);
    // A refusal also logs the request, here before the permission is set to 0.
    EXPECT_EQ(prompt->calls, (std::vector<std::string>{"log request", "may ask 0"}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{U(Event(17).Id) + " option=1"}));
}

TEST_F(LaterEventsTest, TheSystemVersionParsesItsFirstTwoParts)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // What follows the second part is ignored, so "10.3.1" gives 10.3 and "6.1.0-18-amd64" gives
    // 6.1. Empty text, plain words and null give 0 and not an error.
    for (const Case& c : {Case{"10.3", 10.3}, Case{"10.3.1", 10.3}, Case{"12", 12}, Case{"", 0}, Case{"beta", 0}, Case{"6.1.0-18-amd64", 6.1}})
        EXPECT_DOUBLE_EQ(Game::AppRoot::ParseSystemVersion(S(c.text)), c.value) << c.text;
    EXPECT_DOUBLE_EQ(Game::AppRoot::ParseSystemVersion(nullptr), 0);
}

// ---- staff decisions ----

// A question made in English and queued reads, once the language is
// German (also after a save and load), exactly as the same question made in
// German: its amounts' short forms included. The shipped tables.
TEST_F(LaterEventsTest, AQueuedQuestionReadsAsIfItWereMadeInTheLanguageOfTheMoment)
{
    LanguageTest::LanguageResources resources;
    resources.Add("Localization/german", LanguageTest::ReadShippedLanguage("german").TableText());
    resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
    AddStaff("founder");
    AddStaff("asker");
    company().name = S("Ada Games");
    company().cash = 100000;
    // Collects everything the player reads: header, text and, where there are any, the choices.
    const auto texts = [](const mrt::Ref<Game::Notification>& n) {
        std::vector<std::string> all{U(n->header), U(n->text)};
        for (int32_t i = 0; n->choices && i < n->choices->Count(); ++i)
            all.push_back(U((*n->choices)[i]));
        return all;
    };
    // 18: the staff member's cost; 19: the look-alike name's settlement.
    for (const int event : {18, 19})
    {
        resources.SwitchTo(VezozEngine::SystemLanguage::English);
        // The same draw is scripted for the German question below, so that language is the only
        // difference between the two.
        Draws({0.9});
        const mrt::Ref<Game::Notification> queued = Build(event);
        const std::vector<std::string> english = texts(queued);
        jsonser::JsonSerializer json;
        // A round trip through JSON stands for saving and loading while the question waits in the
        // queue.
        const auto loaded = mrt::Cast<Game::Notification>(json.Deserialize(json.Serialize(queued), mrt::TypeOf<Game::Notification>::Get()));

        resources.SwitchTo(VezozEngine::SystemLanguage::German);
        Draws({0.9});
        const std::vector<std::string> german = texts(Build(event));
        // Guards the comparisons below, which would prove nothing if both languages gave the same
        // text.
        EXPECT_NE(german, english) << event;
        EXPECT_NE(german[1].find("Tsd."), std::string::npos) << german[1];
        // Neither notification is built anew: both must make their German texts from what they
        // carry.
        queued->RebuildTexts();
        loaded->RebuildTexts();
        EXPECT_EQ(texts(queued), german) << event;
        EXPECT_EQ(texts(loaded), german) << event;
    }
}

TEST_F(LaterEventsTest, TheStaffCostIsPaidOnceWithItsCashLogEntry)
{
    AddStaff("founder");
    auto m = AddStaff("asker");
    company().cash = 100000;
    EXPECT_TRUE(Holds(18));
    // The draw 0.9 picks the second member, not the founder; Build stores the id, and the answer
    // reads it from there.
    Draws({0.9});
    Build(18);
    EXPECT_EQ(U(state().SelectedStaffId), "asker");

    struct Case
    {
        int32_t option;
        bool autoChosen;
        double efficiency;
        double cash;
        size_t shown;
    };
    // Efficiency starts at 0.5: a refusal takes 0.3 away, and paying 50000 adds 0.3. The paid case
    // stands last because each pass clears the cash log that is read after the loop.
    for (const Case& c : {Case{1, true, 0.2, 100000, 0}, Case{1, false, 0.2, 100000, 1}, Case{0, false, 0.8, 50000, 1}})
    {
        m->efficiency = 0.5;
        company().cash = 100000;
        company().cashLog->Clear();
        w->dialog->shown.clear();
        Answer(18, c.option, c.autoChosen);
        EXPECT_NEAR(m->efficiency, c.efficiency, 1e-12) << c.option;
        EXPECT_DOUBLE_EQ(company().cash, c.cash) << c.option;
        EXPECT_EQ(w->dialog->shown.size(), c.shown) << "a reply unless answered automatically";
    }
    ASSERT_EQ(company().cashLog->Count(), 1);
    EXPECT_DOUBLE_EQ((*company().cashLog)[0]->amount, -50000);
    // The paid mark is set by the accepted answer, and the trigger closes on it.
    EXPECT_EQ(state().StaffCostPaid.GetValueOrDefault(), 1);
    EXPECT_FALSE(Holds(18)) << "paid once";
}

TEST_F(LaterEventsTest, TheTeamSpendingAmountAndItsFollowUp)
{
    AddStaff("founder");
    AddStaff("a");
    company().cash = 500000;
    // Week 432 is the start of year 10, as a year has 48 weeks.
    company().week = 9 * 48;
    EXPECT_TRUE(Holds(23));
    struct Case
    {
        double draw;
        double price;
    };
    for (const Case& c : {Case{0.0, 40000}, Case{0.5, 70000}, Case{0.9999, 100000}})
    {
        // The price comes from the second draw; the first is used up before it. From 0 to just
        // under 1 the price runs from 40000 to 100000, with 70000 in the middle.
        Draws({0.2, c.draw});
        Build(23);
        EXPECT_DOUBLE_EQ(state().TeamSpendingPrice, c.price) << c.draw;
    }
    EXPECT_FALSE(Holds(23)) << "offered once";
    // The two ends of the draw keep the follow-up's delay at 2 or more and below 8.
    for (double delayDraw : {0.0, 0.9999})
    {
        company().scheduledNotifications->Clear();
        Draws({delayDraw});
        Answer(23, 0);
        auto f = w->LastScheduled();
        ASSERT_TRUE(f);
        EXPECT_GE(f->delay, 2);
        EXPECT_LT(f->delay, 8);
    }
    EXPECT_TRUE(state().TeamSpendingPaid);
    // Two accepted answers, one per pass, each add 1.
    EXPECT_EQ(state().TallyA, 2);
}

TEST_F(LaterEventsTest, TheTeamActivityWaitsForAQuietOffice)
{
    company().officeLevel = 2;
    company().cash = 200000;
    AddStaffCount(5);
    EXPECT_TRUE(Holds(27));
    Develop();
    EXPECT_FALSE(Holds(27)) << "not during development";
    company().currentProject = nullptr;
    // One busy member out of five is enough to hold the event back, while a member who is
    // developing does not count as busy.
    for (int32_t busy : {2, 5, 6})
    {
        (*company().staff)[3]->state = busy;
        EXPECT_FALSE(Holds(27)) << busy;
    }
    (*company().staff)[3]->state = Game::StaffState::Developing;
    EXPECT_TRUE(Holds(27));
}

TEST_F(LaterEventsTest, TheOfficeItemRefusalSetsTheRetryWeek)
{
    company().officeLevel = 2;
    company().cash = 200000;
    company().week = 100;
    AddStaffCount(4);
    EXPECT_TRUE(Holds(30));
    // The retry week lies 15 to 30 weeks after the refusal: from week 100 that is 115 up to, but
    // not including, 130.
    for (double draw : {0.0, 0.9999})
    {
        Draws({draw});
        Answer(30, 1);
        EXPECT_GE(state().OfficeItemRetryWeek.GetValueOrDefault(), 115);
        EXPECT_LT(state().OfficeItemRetryWeek.GetValueOrDefault(), 130);
    }
    Answer(30, 0);
    // The item costs 90000: 200000 - 90000 = 110000.
    EXPECT_DOUBLE_EQ(company().cash, 110000);
    EXPECT_TRUE(state().OfficeItemBought);
}

// ---- reputation ----

TEST_F(LaterEventsTest, TheStaffDealNeedsAReleasedGameAndActsWhenItsFollowUpCloses)
{
    AddStaffCount(2);
    company().week = 5 * 48;
    EXPECT_FALSE(Holds(24)) << "no released game to talk about";
    Release("Space Cows");
    EXPECT_TRUE(Holds(24));
    // The draw 0 takes the first released game, here the only one; its name is stored and blocks a
    // second question about it.
    Draws({0.0});
    Build(24);
    EXPECT_EQ(U(state().DealGameName), "Space Cows");
    EXPECT_FALSE(Holds(24)) << "once per game";

    struct Case
    {
        int32_t option;
        std::vector<double> draws;
        double audience;
        double cash;
    };
    // Option 0 pays 20000 to 80000 and costs 1000 to 2300 followers; option 1 pays nothing and
    // brings 100 to 399. The last draw of each row, 0.5, does not show in the amounts.
    const Case cases[] = {
        {0, {0.0, 0.0, 0.5}, -1000, 20000},
        {0, {0.9999, 0.9999, 0.5}, -2300, 80000},
        {1, {0.0, 0.5}, 100, 0},
        {1, {0.9999, 0.5}, 399, 0},
    };
    for (const Case& c : cases)
    {
        company().scheduledNotifications->Clear();
        company().cash = 0;
        company().audience = 5000;
        company().pendingAudienceChange = 0;
        // Filled by hand because Draws takes a braced list and the case holds a vector.
        w->draws.assign(c.draws.begin(), c.draws.end());
        w->drawsTaken = 0;
        Answer(24, c.option, true);
        EXPECT_EQ(w->drawsTaken, static_cast<int32_t>(c.draws.size()));
        // The handler only schedules a follow-up; money and followers travel as effects on it
        // until Close applies them.
        auto f = w->LastScheduled();
        ASSERT_TRUE(f);
        EXPECT_DOUBLE_EQ(company().cash, 0) << "nothing before the follow-up is closed";
        EXPECT_DOUBLE_EQ(EffectSum(*f, Game::Notification::kAudienceKind), c.audience);
        EXPECT_DOUBLE_EQ(EffectSum(*f, Game::Notification::kCashKind), c.cash);
        Close(f);
        EXPECT_DOUBLE_EQ(company().cash, c.cash);
        // The change goes to the pending amount, not straight to the audience.
        EXPECT_DOUBLE_EQ(company().pendingAudienceChange, c.audience);
    }
    EXPECT_TRUE(w->dialog->shown.empty()) << "automatic answers show no reply";
}

TEST_F(LaterEventsTest, TheStatementDecidesTheSignOfTheAudienceReaction)
{
    AddStaffCount(2);
    Release("Flop", 4);
    // The score of 4 is not enough; the later release with 8 opens the question.
    EXPECT_FALSE(Holds(25));
    Release("Hit", 8);
    EXPECT_TRUE(Holds(25));
    struct Case
    {
        int32_t option;
        double draw;
        double change;
    };
    // With 10000 followers the reaction lies between 500 and 999, so 5 to just under 10 percent:
    // 0.9999 gives 999.95, of which 999 remains. Option 0 makes it a loss, option 1 a gain.
    for (const Case& c : {Case{0, 0.0, -500}, Case{0, 0.9999, -999}, Case{1, 0.0, 500}, Case{1, 0.9999, 999}})
    {
        company().audience = 10000;
        company().pendingAudienceChange = 0;
        company().notificationQueue->Clear();
        Draws({0.1, 0.1, 0.5});
        Build(25);
        // This answer settles the sign and schedules the follow-up; the size is drawn only when
        // event 26 is answered.
        Answer(25, c.option, true);
        auto f = w->LastScheduled();
        ASSERT_TRUE(f);
        EXPECT_TRUE(mrt::String::Equals(f->eventId, Event(26).Id)) << "the follow-up answers through event 26";
        Draws({c.draw});
        // Event 26 has its own draw, so the script is replaced between the two answers.
        Answer(26, 0);
        EXPECT_DOUBLE_EQ(company().pendingAudienceChange, c.change) << c.option << " " << c.draw;
        EXPECT_EQ(company().notificationQueue->Count(), 1);
    }
    company().audience = 0;
    company().pendingAudienceChange = 0;
    company().notificationQueue->Clear();
    // With no audience any percentage is 0, and the handler must then stay silent.
    Answer(26, 0);
    EXPECT_DOUBLE_EQ(company().pendingAudienceChange, 0);
    EXPECT_EQ(company().notificationQueue->Count(), 0) << "no audience, no notice";
}

TEST_F(LaterEventsTest, TheConsequenceNoticeNeedsTwoAnswersOfTheSecondKind)
{
    AddStaffCount(2);
    company().cash = 60000;
    // The tally must reach 2; cash and staff already suffice, so nothing else keeps the trigger
    // closed.
    for (int32_t tally : {0, 1})
    {
        state().TallyB = tally;
        EXPECT_FALSE(Holds(28)) << tally;
    }
    state().TallyB = 2;
    EXPECT_TRUE(Holds(28));
    Draws({0.5});
    auto n = Build(28);
    EXPECT_DOUBLE_EQ(n->delay, 12);
    EXPECT_DOUBLE_EQ(state().ConsequenceAmount, 420);
    // Building the notice is enough to close the trigger, even before it is answered.
    EXPECT_FALSE(Holds(28));
}

// ---- business offers ----

TEST_F(LaterEventsTest, ThePostReleaseOfferWindowAndAmounts)
{
    company().officeLevel = 2;
    company().audience = 101;
    AddStaffCount(1);
    Release("One");
    Release("Two");
    // The third release is the one the offer is about: it came out in week 100 and gets its
    // audience and cost below.
    auto g = Release("Three", 5, 0, 100);
    g->details->AudienceAtRelease = 1000;
    Develop();
    progress->progress = 0.2;
    // Two weeks after the release is too early and thirty too late; week 103, three weeks after,
    // is inside the window.
    for (double week : {102.0, 130.0})
    {
        company().week = week;
        EXPECT_FALSE(Holds(20)) << week;
    }
    company().week = 103;
    EXPECT_TRUE(Holds(20));

    struct Case
    {
        double cost;
        double amountDraw;
        double lossDraw;
        double amount;
        int64_t loss;
    };
    // A cost of 1000000 gives 60000 to 200000, or 6 to 20 percent, while a cost of 0 still gives
    // 10000. The loss is 10 to 30 percent of the 1000 followers at release: draw 0 gives 100, 0.5
    // gives 200 and 0.9999 gives 299.
    const Case cases[] = {{0, 0.7, 0.0, 10000, 100}, {1000000, 0.0, 0.9999, 60000, 299}, {1000000, 0.9999, 0.5, 200000, 200}};
    for (const Case& c : cases)
    {
        g->totalCost = c.cost;
        Draws({c.amountDraw, c.lossDraw});
        auto n = Build(20);
        EXPECT_DOUBLE_EQ(state().PendingOffer->Amount, c.amount) << c.cost;
        EXPECT_EQ(std::fmod(state().PendingOffer->Amount, 10000), 0);
        EXPECT_EQ(state().PendingOffer->AudienceLoss, c.loss);
        EXPECT_EQ(w->drawsTaken, 2);
    }
    // Moves the director's clock alone. SetTime would also move the company's week and leave the
    // release window. 240000 ms is exactly 60 weeks, and the offer needs more than that.
    w->world.director->ElapsedGameMs = state().PendingOffer->OfferedAt + 240000;
    EXPECT_FALSE(Holds(20)) << "60 weeks must pass";
    w->world.director->ElapsedGameMs += 1;
    EXPECT_TRUE(Holds(20));
}

TEST_F(LaterEventsTest, TopicAndServicePricesStayInTheirSteps)
{
    struct Case
    {
        int n;
        double draw;
        double price;
    };
    auto registry = mrt::New<Game::GameDataRegistry>();
    registry->topics = mrt::New<mrt::List<mrt::Ref<Game::Topic>>>();
    // Event 21 needs a topic to offer, so the registry holds one.
    registry->topics->Add(mrt::New<Game::Topic>(S("t1"), S("topic_1")));
    events().DataRegistry = registry;
    for (const Case& c : {Case{21, 0.0, 5000}, Case{21, 0.9999, 64000}, Case{22, 0.0, 50000}, Case{22, 0.9999, 169000}})
    {
        // Event 21 draws the topic first and the price second.
        Draws({0.0, c.draw});
        // Event 22 has no topic to choose, so its first draw is already the price.
        if (c.n == 22)
            Draws({c.draw});
        Build(c.n);
        EXPECT_DOUBLE_EQ(c.n == 21 ? state().OfferedTopicPrice : state().ServiceOfferPrice, c.price) << c.n << " " << c.draw;
    }
}

TEST_F(LaterEventsTest, ATopicOfferAnswerKeepsCountersAndChargesOnlyForATopic)
{
    auto registry = mrt::New<Game::GameDataRegistry>();
    registry->topics = mrt::New<mrt::List<mrt::Ref<Game::Topic>>>();
    registry->topics->Add(mrt::New<Game::Topic>(S("t1"), S("topic_1")));
    events().DataRegistry = registry;
    company().cash = 100000;

    Answer(21, 1);
    EXPECT_FALSE(state().RefusalCounter.HasValue()) << "an empty counter stays empty";
    // Once the counter holds a value a refusal raises it, here from 2 to 3.
    state().RefusalCounter = 2;
    Answer(21, 1);
    EXPECT_EQ(state().RefusalCounter.GetValueOrDefault(), 3);
    // Both refusals count here, also the one that left the empty counter alone.
    EXPECT_EQ(state().TallyA, 2);

    state().OfferedTopicPrice = 7000;
    // An id the registry does not know, as if the topic had gone while the offer waited.
    state().OfferedTopicId = S("gone");
    Answer(21, 0);
    EXPECT_DOUBLE_EQ(company().cash, 100000) << "no topic, no charge";
    EXPECT_EQ(company().notificationQueue->Count(), 0);

    state().OfferedTopicId = S("t1");
    Answer(21, 0);
    // The stored price of 7000 is charged: 100000 - 7000 = 93000.
    EXPECT_DOUBLE_EQ(company().cash, 93000);
    EXPECT_TRUE(company().HasKnownItem(S("t1")));
    EXPECT_GE(company().notificationQueue->Count(), 1) << "the notice in front of the queue";
}

// The service's cash label and the fee's sender are made when they are
// used, in the language of that moment (a language changed after the
// catalogue was built reads in both), and a waiting reply follows a later change.
TEST_F(LaterEventsTest, TheServiceCashLabelAndTheFeeSenderReadInTheLanguageOfTheMoment)
{
    DirectorTest::SetText(u"ev21_cash_label", "Rights bought");
    DirectorTest::SetText(u"ev29_sender", "The publisher");
    // The world is built while the first texts are in force; the change comes after it.
    MakeWorld();
    DirectorTest::SetText(u"ev21_cash_label", "Rechte gekauft");
    DirectorTest::SetText(u"ev29_sender", "Der Verlag");
    company().cash = 100000;
    state().ServiceOfferPrice = 60000;
    // Accepting event 22 takes three draws; scripting them keeps the generator out of the result.
    Draws({0.1, 0.1, 0.1});
    Answer(22, 0);
    ASSERT_EQ(company().cashLog->Count(), 1);
    EXPECT_EQ(U((*company().cashLog)[0]->label), "Rechte gekauft");

    company().notificationQueue->Clear();
    Answer(29, 1);
    ASSERT_GE(company().notificationQueue->Count(), 1);
    const mrt::Ref<Game::Notification> reply = (*company().notificationQueue)[0];
    EXPECT_EQ(U(reply->header), "Der Verlag");
    DirectorTest::SetText(u"ev29_sender", "The publisher");
    // The notification sits in the queue already, so its header must follow the new text by being
    // made again, not by being sent again.
    reply->RebuildTexts();
    EXPECT_EQ(U(reply->header), "The publisher");
}

// ---- office item and sponsor ----

TEST_F(LaterEventsTest, TheOfficeItemChainGoesOnOnlyAfterItsRetryWeek)
{
    company().officeLevel = 3;
    company().cash = 300000;
    company().week = 50;
    AddStaffCount(4);
    // Equal to the current week, which still counts as waiting; half a week later the trigger
    // holds.
    state().OfficeItemRetryWeek = 50.0;
    EXPECT_FALSE(Holds(31)) << "the test is strictly less";
    company().week = 50.5;
    EXPECT_TRUE(Holds(31));
    Draws({0.3});
    Build(31);
    Answer(31, 0);
    ASSERT_EQ(company().cashLog->Count(), 1);
    // Twice the 90000 that event 30 charges for its item.
    EXPECT_DOUBLE_EQ((*company().cashLog)[0]->amount, -180000);
    EXPECT_EQ(U((*company().cashLog)[0]->label), "ev30_cash_label") << "event 30's label";
    EXPECT_TRUE(state().OfficeItemBought);

    state().TallyB = 0;
    // Accepting event 32 takes 2 off the tally that event 28 waits on, and the tally may go below
    // zero.
    Answer(32, 0);
    EXPECT_EQ(state().TallyB, -2);
}

TEST_F(LaterEventsTest, TheSponsorPaysAtOnceAndJudgesTheGameItWasUsedIn)
{
    auto item = mrt::New<Game::ResearchItem>();
    item->Id = S("sponsor_tech");
    auto registry = mrt::New<Game::GameDataRegistry>();
    registry->SponsorResearchItem = item;
    events().DataRegistry = registry;
    auto genres = mrt::New<Game::GameGenres>();
    genres->genre0 = mrt::New<Game::GameGenreType>(S("action"), S("genre_action"));
    genres->genre1 = mrt::New<Game::GameGenreType>(S("puzzle"), S("genre_puzzle"));
    events().Genres = genres;
    company().officeLevel = 4;
    company().cash = 1000;
    // An entry already waiting, so that the place of the follow-up in the queue can be seen.
    company().notificationQueue->Add(mrt::New<Game::Notification>(S("first in queue")));

    Answer(33, 1);
    EXPECT_FALSE(state().SponsorAccepted);
    auto g = Release("Made with it");
    g->features = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
    // The released game uses the sponsor's item before the offer is accepted, so acceptance is all
    // that is missing for the verdict.
    g->features->Add(item);
    EXPECT_FALSE(Holds(34)) << "a refused sponsor never judges";

    Answer(33, 0);
    // The 200000 arrives with the answer: 1000 + 200000 = 201000.
    EXPECT_DOUBLE_EQ(company().cash, 201000);
    ASSERT_EQ(company().notificationQueue->Count(), 2);
    EXPECT_EQ(U((*company().notificationQueue)[0]->header), "first in queue") << "the follow-up goes to the end";
    // Accepting adds the sponsor's item to the company's extra research, which the verdict removes
    // again.
    EXPECT_EQ(company().extraResearch->Count(), 1);
    EXPECT_TRUE(Holds(34));

    struct Case
    {
        const char* genre;
        bool matched;
    };
    // The sponsor expects the first genre: a match brings an icon and the achievement, another
    // genre brings neither.
    for (const Case& c : {Case{"action", true}, Case{"puzzle", false}})
    {
        // Allows the verdict to be built a second time for the other genre.
        state().SponsorResultShown = false;
        // Compared as std::string, because comparing two char pointers would compare addresses.
        g->genre = std::string(c.genre) == "action" ? genres->genre0 : genres->genre1;
        auto n = Build(34);
        EXPECT_EQ(n->icon != nullptr, c.matched) << c.genre;
        EXPECT_EQ(HasEffect(*n, Game::Notification::kAchievementKind), c.matched) << c.genre;
    }
    EXPECT_EQ(company().extraResearch->Count(), 0) << "the item is taken back";
}

// ---- research announcement ----

TEST_F(LaterEventsTest, ThePressTextFollowsTheOwnPlatformsRating)
{
    auto run = mrt::New<Game::ResearchItem>();
    // This id marks the lab project as the company's own platform, so the announcement looks at
    // ownPlatforms.
    run->Id = mrt::String::New(Game::GameDirector::kOwnPlatformProjectId);
    run->Name = S("Tech");
    run->IconName = S("icon_tech");
    w->world.director->LabProjectA = run;
    auto own = mrt::New<Game::Platform>();
    own->name = S("Our Box");
    own->IsCustom = true;
    company().ownPlatforms->Add(own);
    struct Case
    {
        double rating;
        const char* closing;
    };
    // The middle closing covers 0.7 to 1.0 with both ends included; 0.69 falls below it and 1.01
    // above.
    for (const Case& c : {Case{0.69, "ev35_closing_low"}, Case{0.7, "ev35_closing_mid"}, Case{1.0, "ev35_closing_mid"}, Case{1.01, "ev35_closing_high"}})
    {
        own->Rating = c.rating;
        company().scheduledNotifications->Clear();
        Answer(35, 0);
        auto n = w->LastScheduled();
        ASSERT_TRUE(n);
        EXPECT_TRUE(Contains(n->text, c.closing)) << c.rating << ": " << U(n->text);
        EXPECT_DOUBLE_EQ(n->delay, 0.7);
        EXPECT_EQ(U(n->icon), "icon_tech");
    }
    // The mark is set on the lab project itself.
    EXPECT_TRUE(run->Announced);
}

TEST_F(LaterEventsTest, AnAnnouncementWithoutItsSubjectConfirmsAndSchedulesNothing)
{
    auto run = mrt::New<Game::ResearchItem>();
    run->Id = mrt::String::New(Game::GameDirector::kOwnPlatformProjectId);
    run->Name = S("Tech");
    run->AnnouncementKind = 1;
    w->world.director->LabProjectA = run;
    // Three ways to lose the subject, one per pass: kind 1 without a released game, kind 0 without
    // an own platform, and no lab project at all. Each leaves its own log line, checked after the
    // loop.
    for (int missing = 0; missing < 3; ++missing)
    {
        if (missing == 1)
            run->AnnouncementKind = 0;  // and no own platform
        if (missing == 2)
            w->world.director->LabProjectA = nullptr;
        w->dialog->shown.clear();
        Sent().clear();
        Answer(35, 0);
        EXPECT_EQ(company().scheduledNotifications->Count(), 0) << missing;
        EXPECT_EQ(w->dialog->shown.size(), 1u) << "the confirmation";
        // The acceptance is still reported, since the player did say yes.
        EXPECT_EQ(Sent(), (std::vector<std::string>{U(Event(35).Id) + " accepted=True"}));
    }
    EXPECT_TRUE(Logged("no released game"));
    EXPECT_TRUE(Logged("no platform of its own"));
    EXPECT_TRUE(Logged("no longer running"));
}

// ---- media contacts ----

TEST_F(LaterEventsTest, TheInterviewRequestNeedsFollowersAndEightyWeeks)
{
    Develop();
    // Inside the settings' development window.
    progress->progress = 0.2;
    w->SetTime(400000);
    company().audience = 10000;
    EXPECT_FALSE(Holds(38));
    // More than 10000 followers are needed; exactly 10000 is not enough.
    company().audience = 10001;
    EXPECT_TRUE(Holds(38));
    // 400000 - 80000 = 320000 ms is 80 weeks, and the wait must be longer than that; one
    // millisecond more opens the event.
    state().LastInterviewTime = 80000.0;
    EXPECT_FALSE(Holds(38)) << "exactly 320000 ms ago";
    state().LastInterviewTime = 79999.0;
    EXPECT_TRUE(Holds(38));
}

TEST_F(LaterEventsTest, ARefusedInterviewMayStillBringABonusByTheLastReview)
{
    auto p = Develop();
    state().CurrentContact = mrt::New<Game::MediaContact>(S("Mara"), S("Pixel Weekly"));
    auto g = Release("Last");
    struct Case
    {
        double score;
        int32_t counter;
        double bonus;
    };
    // With the bonus draw 0.5 the bonus is 1.5 t, doubled from a refusal count of 3.
    for (const Case& c : {Case{7, 0, 30}, Case{6.99, 0, 15}, Case{5, 0, 8}, Case{7, 2, 60}})
    {
        // At the factor 1.5 a score of 7 gives 1.5 * 20 = 30, one of 6.99 gives 1.5 * 10 = 15, and
        // one of 5 gives 1.5 * 5 = 7.5, which is rounded to 8.
        g->score = c.score;
        // The refusal itself raises the counter first, so 2 becomes 3 and already doubles the
        // bonus: 30 becomes 60.
        state().RefusalCounter = c.counter;
        company().scheduledNotifications->Clear();
        Draws({0.5, 0.5, 0.5});
        Answer(38, 1);
        EXPECT_EQ(w->drawsTaken, 3);
        auto n = w->LastScheduled();
        ASSERT_TRUE(n) << "a draw of exactly 0.5 goes on to the reaction";
        EXPECT_DOUBLE_EQ(EffectSum(*n, Game::Notification::kProjectBonusKind), c.bonus) << c.score;
    }
    company().scheduledNotifications->Clear();
    Draws({0.9});
    Answer(38, 1, true);
    // The automatic answer still takes the first draw, so the sequence of draws moves on although
    // nothing follows.
    EXPECT_EQ(w->drawsTaken, 1);
    EXPECT_EQ(company().scheduledNotifications->Count(), 0) << "an automatic answer never reacts";
    (void)p;
}

TEST_F(LaterEventsTest, TheFeatureOfferRecordsTheInterview)
{
    auto p = Develop();
    state().CurrentContact = mrt::New<Game::MediaContact>(S("Mara"), S("Pixel Weekly"));
    struct Case
    {
        int32_t option;
        double draw;
        double bonus;
        bool record;
    };
    // Option 1 gives 20 to 40 and leaves no record; option 0 gives 60 to 100 and stores the
    // interview in the project's details.
    for (const Case& c : {Case{1, 0.0, 20, false}, Case{1, 0.9999, 40, false}, Case{0, 0.0, 60, true}, Case{0, 0.9999, 100, true}})
    {
        // Bonus and record are cleared because the answers write to the project at once and would
        // add up over the cases.
        p->bonus = 0;
        p->details->Interview = nullptr;
        Draws({c.draw});
        Answer(40, c.option);
        EXPECT_DOUBLE_EQ(p->bonus, c.bonus);
        EXPECT_EQ(p->details->Interview != nullptr, c.record);
    }
    // The last case used option 0, so its record is still there and must name the current contact.
    EXPECT_EQ(U(p->details->Interview->Contact->Name), "Mara");
}

TEST_F(LaterEventsTest, TheGenreQuizVerdictNamesTheRightItemAndRewardsOnlyARightAnswer)
{
    auto p = Develop();
    AddStaff("founder");
    state().CurrentContact = mrt::New<Game::MediaContact>(S("Mara"), S("Pixel Weekly"));
    // Without the placeholder in this text the name of the right item could not show up in the
    // verdict.
    DirectorTest::SetText(u"ev41_wrong", "they had expected {0}");
    auto quiz = mrt::New<Game::GenreQuiz>();
    quiz->FirstKey = S("item_fits");
    quiz->SecondKey = S("item_misfits");
    // Index 0 makes the first key the right answer, so option 0 is right, option 1 wrong and
    // option 2 neither.
    quiz->CorrectIndex = 0;
    quiz->Subject = S("Space / Action");
    p->details->GenreQuiz = quiz;
    struct Case
    {
        int32_t option;
        int32_t draws;
        bool followers;
        double bonus;
    };
    // Draws: the name, the delay, then the reward's.
    for (const Case& c : {Case{0, 4, true, 25}, Case{1, 3, false, 5}, Case{2, 2, false, 0}})
    {
        company().scheduledNotifications->Clear();
        // Four draws cover the longest case. A right answer uses all of them, a wrong one three,
        // and option 2 stops after name and delay.
        Draws({0.9, 0.5, 0.5, 0.5});
        Answer(41, c.option);
        EXPECT_EQ(w->drawsTaken, c.draws) << c.option;
        auto v = w->LastScheduled();
        ASSERT_TRUE(v);
        EXPECT_EQ(HasEffect(*v, Game::Notification::kAudienceKind), c.followers) << c.option;
        EXPECT_DOUBLE_EQ(EffectSum(*v, Game::Notification::kProjectBonusKind), c.bonus) << c.option;
        // Asked apart from the sum, since option 2 must carry no bonus effect at all and not one
        // of 0.
        EXPECT_EQ(HasEffect(*v, Game::Notification::kProjectBonusKind), c.option != 2);
        if (c.option != 0)
        {
            EXPECT_TRUE(Contains(v->text, "item_fits")) << "the right item is named";
        }
    }
}

TEST_F(LaterEventsTest, AnInterviewWhoseProjectIsGoneChangesOnlyTheCounter)
{
    // The contact is set but no project is in development, so the handlers have nobody to credit.
    state().CurrentContact = mrt::New<Game::MediaContact>(S("Mara"), S("Pixel Weekly"));
    state().RefusalCounter = 1;
    Draws({0.9});
    Answer(38, 1);
    // A refusal adds 1 and an accepted interview takes 1 away, with or without a project.
    EXPECT_EQ(state().RefusalCounter.GetValueOrDefault(), 2);
    EXPECT_EQ(w->drawsTaken, 1);
    Answer(38, 0);
    EXPECT_EQ(state().RefusalCounter.GetValueOrDefault(), 1);
    Answer(40, 0);
    Answer(41, 0);
    EXPECT_EQ(company().scheduledNotifications->Count(), 0);
    EXPECT_EQ(company().notificationQueue->Count(), 0);
}

// ---- engines ----

TEST_F(LaterEventsTest, AnEngineIsOpenForOffersAfterTwoHundredFortyWeeks)
{
    auto e = mrt::New<Game::ResearchBundle>();
    e->number = 1;
    e->name = S("Engine One");
    e->completedWeek = 10;
    company().researchBundles->Add(e);
    // 250 - 10 = 240 weeks, which is not yet enough; at 250.5 the age would do but the date is
    // still too early.
    company().week = 250;
    EXPECT_FALSE(Holds(42));
    company().week = 250.5;
    EXPECT_FALSE(Holds(42)) << "before year 10, month 3, week 4";
    // The earliest date is week 432 + 8 + 3 = 443. Completed in week 202.5, the engine is 240.5
    // weeks old then, so both conditions are met.
    e->completedWeek = 9 * 48 + 2 * 4 + 3 - 240.5;
    company().week = 9 * 48 + 2 * 4 + 3;
    EXPECT_TRUE(Holds(42));
    // Moves completion to week 203, which makes the age exactly 240 again.
    e->completedWeek += 0.5;
    EXPECT_FALSE(Holds(42)) << "exactly 240 weeks";
}

TEST_F(LaterEventsTest, TheEngineOfferClampsItsFollowerBase)
{
    auto e = mrt::New<Game::ResearchBundle>();
    e->number = 3;
    e->name = S("Engine");
    company().researchBundles->Add(e);
    // The answer finds the engine by this number, so it must match the one in the list.
    state().OfferedEngineId = 3;
    struct Case
    {
        int64_t audience;
        double cDraw;
        double followers;
    };
    // Option 0 with the doubling draw below 0.5: the followers are c.
    for (const Case& c : {Case{1000, 0.5, 1000}, Case{1000000, 0.9999999, 20000}, Case{100000, 0.0, 2000}})
    {
        // The base depends on the audience and stays between 1000 and 20000: 1000 followers are
        // raised to the lower limit, 1000000 are cut to the upper one, and 100000 at draw 0 give 2
        // percent, or 2000.
        company().audience = c.audience;
        company().scheduledNotifications->Clear();
        // Opened again for each case, since the answer marks the engine as settled.
        e->settled = false;
        Draws({c.cDraw, 0.0, 0.1, 0.5});
        Answer(42, 0);
        EXPECT_EQ(w->drawsTaken, 4);
        auto n = w->LastScheduled();
        ASSERT_TRUE(n);
        EXPECT_DOUBLE_EQ(EffectSum(*n, Game::Notification::kAudienceKind), c.followers) << c.audience;
        EXPECT_DOUBLE_EQ(EffectSum(*n, Game::Notification::kCashKind), -2000);
        EXPECT_TRUE(e->settled);
    }
    struct Draw
    {
        int32_t option;
        std::vector<double> draws;
        bool scheduled;
    };
    // For option 2 the third draw decides: 0.29 brings a follow-up and a fourth draw, while 0.3
    // ends the matter after three.
    for (const Draw& d : {Draw{1, {0.5, 0.5, 0.5, 0.9, 0.9, 0.5}, true}, Draw{2, {0.5, 0.5, 0.29, 0.5}, true}, Draw{2, {0.5, 0.5, 0.3}, false}})
    {
        company().scheduledNotifications->Clear();
        w->draws.assign(d.draws.begin(), d.draws.end());
        w->drawsTaken = 0;
        Answer(42, d.option);
        EXPECT_EQ(w->drawsTaken, static_cast<int32_t>(d.draws.size())) << d.option;
        EXPECT_EQ(company().scheduledNotifications->Count(), d.scheduled ? 1 : 0);
    }
    EXPECT_FALSE(e->settled) << "option 2 leaves it open";
}

// The offer's result shows each change once signed, by its number alone:
// a payment as a negative amount under a neutral label, never a negative
// amount under a label that already says it is a loss. The shipped tables.
TEST_F(LaterEventsTest, TheEngineOfferResultSignsEachChangeOnce)
{
    LanguageTest::LanguageResources resources;
    resources.Add("Localization/german", LanguageTest::ReadShippedLanguage("german").TableText());
    resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
    auto e = mrt::New<Game::ResearchBundle>();
    e->number = 3;
    e->name = S("Ada Engine");
    company().researchBundles->Add(e);
    // At draw 0 this audience gives the 2000 followers that the first two texts show.
    company().audience = 100000;
    state().OfferedEngineId = 3;
    struct Case
    {
        int32_t option;
        std::vector<double> draws;
        VezozEngine::SystemLanguage language;
        const char* text;
    };
    // Each outcome is scripted with the same draws in both languages, so number format and wording
    // are all that may differ: 2K against 2 Tsd., 5.5K against 5,5 Tsd.
    const Case cases[] = {
        // Shared: 2000 more followers, 2000 paid.
        {0, {0.0, 0.0, 0.1, 0.5}, VezozEngine::SystemLanguage::English,
         "We shared: Ada Engine. The community is pleased.\nFollowers gained: 2K\nCash: -2K"},
        {0, {0.0, 0.0, 0.1, 0.5}, VezozEngine::SystemLanguage::German,
         "Wir haben geteilt: Ada Engine. Die Community freut sich.\nGewonnene Anhänger: 2 Tsd.\nGeld: -2 Tsd."},
        // Licensed with the community annoyed: 400 followers fewer, 5500 earned.
        {1, {0.0, 0.0, 0.5, 0.9, 0.1, 0.5}, VezozEngine::SystemLanguage::English,
         "We sold a licence: Ada Engine. The community is annoyed.\nChange in followers: -400\nIncome: 5.5K"},
        {1, {0.0, 0.0, 0.5, 0.9, 0.1, 0.5}, VezozEngine::SystemLanguage::German,
         "Wir haben eine Lizenz verkauft: Ada Engine. Die Community ist verärgert.\nVeränderung bei den Anhängern: -400\nEinnahmen: 5,5 Tsd."},
    };
    for (const Case& c : cases)
    {
        resources.SwitchTo(c.language);
        company().scheduledNotifications->Clear();
        e->settled = false;
        w->draws.assign(c.draws.begin(), c.draws.end());
        w->drawsTaken = 0;
        Answer(42, c.option);
        const mrt::Ref<Game::Notification> n = w->LastScheduled();
        ASSERT_TRUE(n) << c.text;
        // The whole text is compared, line breaks included, so a doubled sign or a wrong label
        // cannot slip through.
        EXPECT_EQ(U(n->text), c.text);
    }
}

TEST_F(LaterEventsTest, TheEngineClaimAmountAndCourtChance)
{
    company().researchBundles->Add(mrt::New<Game::ResearchBundle>());
    company().researchBundles->Add(mrt::New<Game::ResearchBundle>());
    auto last = mrt::New<Game::ResearchBundle>();
    last->name = S("New Engine");
    company().researchBundles->Add(last);
    struct Case
    {
        double cash;
        int64_t audience;
        double draw;
        double amount;
        double percent;
    };
    // The amounts fit the larger of an eighth of the cash and 100000 + 200000 * draw: 4000000 / 8
    // = 500000, 2000000 / 8 = 250000 against 100000, and 299980 against 250000. The chance rises
    // with the audience and steps from 80 to 90 at 150000.
    const Case cases[] = {
        {4000000, 0, 0.9999, 500000, 30},
        {2000000, 149999, 0.0, 250000, 80},
        {2000000, 150000, 0.9999, 299980, 90},
    };
    for (const Case& c : cases)
    {
        company().cash = c.cash;
        company().audience = c.audience;
        Draws({c.draw});
        Build(43);
        EXPECT_DOUBLE_EQ(state().CurrentEngineClaim->Amount, c.amount) << c.cash;
        EXPECT_DOUBLE_EQ(state().CurrentEngineClaim->WinPercent, c.percent) << c.audience;
    }
    // Round numbers replace the built claim, so that the answers can be checked by hand.
    state().CurrentEngineClaim->Amount = 200000;
    state().CurrentEngineClaim->WinPercent = 50;
    // This local type hides the fixture's Answer method, which is why the call below is qualified.
    struct Answer
    {
        int32_t option;
        std::vector<double> draws;
        double cash;
        bool closed;
    };
    // At 50 percent the two court options turn on opposite sides of the draw: option 1 pays at 0.5
    // and goes free at 0.51, option 2 pays at 0.5 and goes free at 0.49, which also closes the
    // claim. Paying means the 200000 and 10000 more.
    for (const Answer& a : {Answer{1, {0.5, 0.5}, -210000, false}, Answer{1, {0.51, 0.5}, 0, false}, Answer{2, {0.5, 0.5}, -210000, false},
                            Answer{2, {0.49, 0.5, 0.5}, 0, true}, Answer{0, {}, 0, false}})
    {
        company().cash = 1000000;
        company().scheduledNotifications->Clear();
        state().CurrentEngineClaim->Closed = false;
        w->draws.assign(a.draws.begin(), a.draws.end());
        w->drawsTaken = 0;
        LaterEventsTest::Answer(43, a.option);
        EXPECT_EQ(w->drawsTaken, static_cast<int32_t>(a.draws.size())) << a.option;
        EXPECT_EQ(state().CurrentEngineClaim->Closed, a.closed);
        if (a.option == 0)
        {
            // Option 0 pays 200000 / 2 at once and makes no draw, so no follow-up is looked for.
            EXPECT_DOUBLE_EQ(company().cash, 900000) << "half at once";
        }
        else
        {
            auto n = w->LastScheduled();
            ASSERT_TRUE(n);
            EXPECT_DOUBLE_EQ(EffectSum(*n, Game::Notification::kCashKind), a.cash) << a.option;
            // A free outcome carries no cash effect at all, so the notice shows no line with 0.
            EXPECT_EQ(HasEffect(*n, Game::Notification::kCashKind), a.cash != 0);
        }
    }
}

// ---- shares ----

TEST_F(LaterEventsTest, TheShareSaleComesWhenCashIsShort)
{
    state().SharesListed = true;
    w->SetTime(100000);
    for (int i = 0; i < 3; ++i)
        Release("g", 5, 10000);
    struct Case
    {
        double cash;
        int32_t sold;
        bool holds;
    };
    // Cash must be below 100000, and exactly 100000 is too much. Less than 70 percent may be sold
    // already, so 69 passes and 70 does not.
    for (const Case& c : {Case{100000, 0, false}, Case{99999.99, 0, true}, Case{50000, 69, true}, Case{50000, 70, false}})
    {
        company().cash = c.cash;
        state().SharesSoldPercent = c.sold;
        EXPECT_EQ(Holds(44), c.holds) << c.cash << " " << c.sold;
    }
    state().SharesSoldPercent = 69;
    Draws({0.5});
    Build(44);
    EXPECT_DOUBLE_EQ(state().SharePriceA, 35000);
    Answer(44, 1);
    // Option 1 sells 30 percent more, so 69 becomes 99, which is why 70 is the limit: a sale
    // cannot pass 100.
    EXPECT_EQ(state().SharesSoldPercent, 99);
    // The larger share brings 50000 on top of the 50000 held; the price of 35000 above belongs to
    // the other option.
    EXPECT_DOUBLE_EQ(company().cash, 100000);
}

TEST_F(LaterEventsTest, TheBuybackOffersWhatIsSoldAndNeverGoesBelowZero)
{
    state().SharesListed = true;
    Release("g", 5, 100000);
    company().week = 2 * 48;
    company().cash = 10000000;
    struct Case
    {
        int32_t sold;
        int32_t option;
        int32_t left;
        size_t options;
        double paid;
    };
    // The factor is -3.8 held as a float and widened to double, written out so that the exact
    // comparison of the cash holds. For a cost of 100000 it comes to about -380000.
    const double a = 100000 * -3.799999952316284;
    // The first option buys 20 percent, or what is left if less: 10 percent costs about 190000 and
    // 15 percent about 285000. From 30 percent on there is a second offer for 30 at the higher
    // factor, and the decline moves from option 1 to option 2.
    const Case cases[] = {
        {10, 1, 10, 2, 0},         // the second option is gone: 1 is the decline
        {10, 0, 0, 2, a / 2},      // half the first price for 10 percent
        {15, 0, 0, 2, a / 20 * 15},
        {30, 0, 10, 3, a},
        {30, 1, 0, 3, 100000 * -5.300000190734863},
    };
    for (const Case& c : cases)
    {
        state().SharesSoldPercent = c.sold;
        // Clears the year of the last buyback, which would otherwise keep the trigger closed in
        // the next case.
        state().LastBuybackYear = 0;
        EXPECT_TRUE(Holds(45)) << c.sold;
        auto n = Build(45);
        EXPECT_EQ(static_cast<size_t>(n->choices->Count()), c.options) << c.sold;
        company().cash = 10000000;
        Answer(45, c.option);
        EXPECT_EQ(state().SharesSoldPercent, c.left) << c.sold << " " << c.option;
        EXPECT_DOUBLE_EQ(company().cash, 10000000 + c.paid) << c.sold << " " << c.option;
    }
    EXPECT_FALSE(Holds(45)) << "once in two years";
}

// ---- the draws each answer makes ----

TEST_F(LaterEventsTest, EachAnswerMakesItsDrawsAndNoMore)
{
    AddStaffCount(4);
    Develop();
    Release("Last", 8, 50000);
    state().CurrentContact = mrt::New<Game::MediaContact>(S("Mara"), S("Pixel Weekly"));
    // Event 18 acts on the stored member, so one is set without building the question first.
    state().SelectedStaffId = S("m1");
    auto registry = mrt::New<Game::GameDataRegistry>();
    registry->topics = mrt::New<mrt::List<mrt::Ref<Game::Topic>>>();
    registry->topics->Add(mrt::New<Game::Topic>(S("t1"), S("topic_1")));
    events().DataRegistry = registry;
    state().OfferedTopicId = S("t1");
    // Enough cash and audience that no answer in the table is cut short for lack of them.
    company().cash = 10000000;
    company().audience = 50000;
    struct Case
    {
        int n;
        int32_t option;
        int32_t draws;
    };
    // Event, option and the draws expected. The counts matter because all events share one
    // generator: an extra draw would change each later random result of a saved game.
    const Case cases[] = {
        {18, 0, 0}, {18, 1, 0}, {19, 0, 1}, {19, 1, 1}, {21, 0, 0}, {21, 1, 0}, {22, 0, 3}, {22, 1, 0}, {23, 0, 1}, {23, 1, 0},
        {25, 0, 1}, {25, 1, 1}, {26, 0, 1}, {28, 0, 0}, {29, 0, 0}, {29, 1, 0}, {30, 0, 0}, {30, 1, 1}, {31, 0, 0}, {31, 1, 1},
        {32, 0, 0}, {33, 0, 0}, {33, 1, 0}, {35, 1, 0}, {36, 0, 0}, {40, 0, 1}, {40, 1, 1}, {44, 0, 0}, {44, 2, 0}, {45, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Six values are more than any row uses, so the count never depends on the company's
        // generator.
        Draws({0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
        Answer(c.n, c.option);
        EXPECT_EQ(w->drawsTaken, c.draws) << "event " << c.n << " option " << c.option;
    }
}

TEST_F(LaterEventsTest, AGenreQuestionThatCannotBeAskedBecomesTheFeatureOffer)
{
    auto p = Develop();
    state().CurrentContact = mrt::New<Game::MediaContact>(S("Mara"), S("Pixel Weekly"));
    // No design items at all: neither a fitting nor a non-fitting one.
    Draws({0.9});
    // Built through the project variant, which gets the project directly and not from the company.
    auto n = Event(39).BuildProjectNotification(&company(), p.Get());
    ASSERT_TRUE(n);
    // The notification carries event 40's id, so its answer goes to the feature offer and not to
    // the quiz.
    EXPECT_TRUE(mrt::String::Equals(n->eventId, Event(40).Id));
    // No quiz may be left on the project, as no question was asked.
    EXPECT_FALSE(p->details->GenreQuiz);
}

}  // namespace LaterEventsTestsFile
