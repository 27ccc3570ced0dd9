// The release awards on a model built in code: bonuses and the base amount,
// the seeded draws, the load fit, and the level-ups with their raises.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffSeams.h"
#include "game/ui/panels/ReleaseAwards.h"

namespace
{
    using Game::Character;
    using Game::ReleaseAwards;

    // Stands in for the release rules: one adjustable factor for any text, and a list of areas the
    // tests fill themselves.
    class SizeRules final : public Game::IReleaseRules
    {
        MRT_CLASS(SizeRules, Game::IReleaseRules)
    public:
        // 1 is the neutral size; the base amount then equals the multiplier.
        double factor = 1;
        mrt::Ref<mrt::List<mrt::Ref<Game::ConfigurationItem>>> areas = mrt::New<mrt::List<mrt::Ref<Game::ConfigurationItem>>>();
        double GetFactorForText(const mrt::Ref<mrt::String>&) override { return factor; }
        // Linear search by id text. With duplicate ids the first one added wins, and an unknown id
        // gives null.
        mrt::Ref<Game::ConfigurationItem> FindArea(const mrt::Ref<mrt::String>& id) override
        {
            for (const auto& a : *areas)
                if (mrt::String::Equals(a->id, id))
                    return a;
            return nullptr;
        }
    };

    struct Awards : ::testing::Test
    {
        static void SetUpTestSuite()
        {
            // The function-local static runs the registration once per process, even when the
            // suite's setup runs again, as it does with repeated test runs.
            static const bool s_Done = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<SizeRules>("ReleaseAwardsTest", "SizeRules");
                return true;
            }();
            (void)s_Done;
        }

        // Declaration order matters: members are built top to bottom, and company comes out of
        // world.
        ModelTest::World world;
        mrt::Ref<Game::Company> company = world.NewCompany();
        mrt::Ref<SizeRules> rules = mrt::New<SizeRules>();
        mrt::Ref<ReleaseAwards> awards = mrt::New<ReleaseAwards>();

        void SetUp() override
        {
            company->currentProject = world.container->Resolve<Game::GameProject::Factory>()->Create(company);
            company->currentProject->categoryText = mrt::Str("casual");
            // A fixed seed makes whatever draws from the company's generator repeatable from run
            // to run.
            company->random = mrt::New<Game::MersenneTwister>(7);
            if (!Project().valuedResearch)
                Project().valuedResearch = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
            if (!world.data->researchItems)
                world.data->researchItems = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
            awards->company = company;
            awards->levels = mrt::New<Game::ExperienceLevels>();
            awards->rules = rules;
            awards->processor = mrt::New<Game::NeutralReleaseProcessor>();
            // The same data the tests add research items to, so an entry put into world.data is
            // visible to the awards.
            awards->registry = world.data;
        }

        Game::GameProject& Project() { return *company->currentProject; }

        // Adds a staff member together with a share of the project. Shares are relative: two
        // members with 1 each get half, while 2 and 1 give two thirds and one third. A share of 0
        // is still entered, and an empty workload stands for a load that is not known.
        mrt::Ref<Character> Member(const char* id, double xp, double share, mrt::Nullable<double> workload = 300.0)
        {
            mrt::Ref<Character> c = world.container->Instantiate<Character>();
            c->id = mrt::Str(id);
            c->name = mrt::Str(id);
            c->experience = xp;
            c->salary = 20000;
            c->condition->workload = workload;
            company->staff->Add(c);
            // The total must grow with the entry below, because a member's part is its share
            // divided by this total.
            Project().details->contributionTotal += share;
            Project().details->contributions->Set(c->id, share);
            return c;
        }

        // Adds a project feature and a rules area with the same id. The first feature's saved
        // value seeds the draws, so the seed passed with the first call decides the expected
        // numbers. The area is added for any kind, which leaves the kind as the only difference
        // between an earning and a non-earning item.
        void Item(const char* id, double seed, const char* kind = "area")
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str(id);
            item->Kind = mrt::Str(kind);
            item->SavedValue = seed;
            Project().features->Add(item);
            auto area = mrt::New<Game::ConfigurationItem>();
            area->id = mrt::Str(id);
            area->name = mrt::Str(id);
            rules->areas->Add(area);
        }

        // Finds the award by the identity of its target. A member without one throws, which fails
        // the test with a message instead of going on with nothing.
        const Game::ExperienceAward& AwardOf(const mrt::Ref<Character>& c)
        {
            for (const auto& a : *awards->staffAwards)
                if (a->target.Get() == c.Get())
                    return *a;
            throw std::runtime_error("no award");
        }
    };

    // The bonuses are added, not multiplied: 0.2 for a new topic, 0.3 for a new combination and
    // 0.3 for the mid size give 1 + 0.2 + 0.3 + 0.3 = 1.8. The size factor is not applied in
    // proportion either: doubling it lifts the base to 1.4, while halving it brings the base down
    // to 0.5.
    TEST_F(Awards, BonusesAddToTheMultiplierAndTheSizeFactorShapesTheBase)
    {
        struct Case
        {
            bool topic, combination;
            const char* size;
            double factor, multiplier, base;
        };
        const Case cases[] = {
            {false, false, "casual", 1.0, 1.0, 1.0},
            {true, true, "mid", 1.0, 1.8, 1.8},
            {true, false, "casual", 1.0, 1.2, 1.2},
            {false, false, "casual", 2.0, 1.0, 1.4},
            {false, false, "casual", 0.5, 1.0, 0.5},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.size);
            rules->factor = c.factor;
            Project().categoryText = mrt::Str(c.size);
            Project().creation->newTopic = c.topic;
            Project().creation->newCombination = c.combination;
            // The same awards object serves all the cases, so Prepare has to start from 1 again; a
            // leftover 1.8 would show up in the next case.
            awards->Prepare();
            EXPECT_DOUBLE_EQ(awards->multiplier, c.multiplier);
            EXPECT_NEAR(awards->GetBaseAmount(), c.base, 1e-12);
        }
    }

    TEST_F(Awards, AnOverloadedContributorTakesTheFullTeamBonusAwayButANaNLoadNever)
    {
        Project().categoryText = mrt::Str("mid");
        // A load of 303 on a contributor is enough to bring the multiplier from 1.3 back to 1.0.
        const auto a = Member("a", 0, 1, 303.0);
        (void)a;
        awards->Prepare();
        EXPECT_DOUBLE_EQ(awards->multiplier, 1.0);
        // Clears the staff but not the project's contributions, so the first member's share stays
        // in the total. The bonus depends on the loads of those still on the staff.
        company->staff->Clear();
        Member("b", 0, 1, mrt::Nullable<double>());
        Member("idle", 0, 0, 900.0); // no share: its load does not count
        awards->Prepare();
        EXPECT_DOUBLE_EQ(awards->multiplier, 1.3);
    }

    // A gain is (draw * 32 + 80) * share * 0.75 * load factor. A load of 300 gives 1.5 and an
    // unknown load 0.1, so with half the work each the first member gets between 45 and 63 and the
    // second between 3 and 4.2.
    TEST_F(Awards, AMemberWithoutShareDrawsNothingAndTheLoadScalesTheGain)
    {
        Item("design", 42);
        const auto first = Member("first", 0, 1, 300.0);
        const auto second = Member("second", 0, 1, mrt::Nullable<double>());
        awards->Prepare();
        // Both builders draw from a generator seeded with the first item.
        const auto staffDraws = mrt::New<Game::MersenneTwister>(42);
        // Draws are taken in staff order, one per contributor, so the second member's gain depends
        // on the first having drawn exactly once.
        const double r1 = staffDraws->NextDouble(), r2 = staffDraws->NextDouble();
        const double share = 0.5;
        EXPECT_DOUBLE_EQ(AwardOf(first).gained, (r1 * 32 + 80) * share * 0.75 * 1.5);
        EXPECT_DOUBLE_EQ(AwardOf(second).gained, (r2 * 32 + 80) * share * 0.75 * 0.1);

        // A member without a share between them changes nobody's numbers.
        const double before = AwardOf(second).gained;
        // Placed between the two contributors on purpose: if it used up a draw, the second member
        // would get the third number of the sequence and its gain would change.
        company->staff->Insert(1, world.container->Instantiate<Character>());
        (*company->staff)[1]->id = mrt::Str("none");
        awards->Prepare();
        EXPECT_EQ(awards->staffAwards->Count(), 2);
        EXPECT_DOUBLE_EQ(AwardOf(second).gained, before);
    }

    TEST_F(Awards, TheSameProjectOpenedTwiceEarnsTheSameAndNoItemsSeedWithZero)
    {
        // The fraction is cut off for the seed: 1234.9 seeds the generator with 1234, as the
        // expected value below shows.
        Item("design", 1234.9);
        Item("press", 5, "research");
        Member("a", 100, 2);
        Member("b", 500, 1);
        awards->Prepare();
        const auto firstAll = awards->allAwards;
        awards->Prepare();
        ASSERT_EQ(awards->allAwards->Count(), firstAll->Count());
        ASSERT_EQ(awards->itemAwards->Count(), 1); // the research item earns nothing
        // Compared for exact equality, since the same seed must repeat the very same numbers.
        for (int32_t i = 0; i < firstAll->Count(); ++i)
            EXPECT_EQ((*awards->allAwards)[i]->gained, (*firstAll)[i]->gained);
        // Weight 0 counts as 1: the whole raw amount, three quarters of it.
        const auto items = mrt::New<Game::MersenneTwister>(1234);
        // Between 150 and 195 raw, so 112.5 to 146.25 after the factor of 0.75.
        EXPECT_DOUBLE_EQ((*awards->itemAwards)[0]->gained, (items->NextDouble() * 45 + 150) * 0.75);

        Project().features->Clear();
        awards->Prepare();
        const auto zero = mrt::New<Game::MersenneTwister>(0);
        // The two members were added last, so Count() - 2 is the one with 2 of the 3 shares. With
        // no features left the seed is 0, and its draw is the first.
        EXPECT_DOUBLE_EQ(AwardOf((*company->staff)[company->staff->Count() - 2]).gained, (zero->NextDouble() * 32 + 80) * (2.0 / 3) * 0.75 * 1.5);
    }

    // One level gained raises the salary by 10000 to 13000, three levels by 30000 to 41000, in
    // whole thousands. The founder gains the level and is listed for it but gets no raise.
    // Arriving at level 5 puts a member on the top level list; the jump from 3 to 6 does not.
    TEST_F(Awards, LevelUpsRaiseSalariesAndListTheTopLevel)
    {
        struct Case
        {
            const char* id;
            double xp, gained;
            double levelFrom, levelTo;
            double lowest, highest;
            bool topLevel;
        };
        // Thresholds: level 4 from 1600, 5 from 2400, 6 from 3400.
        const Case cases[] = {
            {"hire", 2399, 1, 4, 5, 10000, 13000, true},
            {"jump", 900, 2600, 3, 6, 30000, 41000, false},
            {"founder", 2399, 1, 4, 5, 0, 0, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.id);
            // Leaves a single member per case. Shares of earlier cases remain in the total, which
            // does no harm because the gain is overwritten below.
            company->staff->Clear();
            const auto member = Member(c.id, c.xp, 1);
            awards->Prepare();
            // The cast allows writing into the award that the list itself holds, so ApplyAwards
            // sees the chosen gain instead of the drawn one.
            auto& award = const_cast<Game::ExperienceAward&>(AwardOf(member));
            EXPECT_EQ(award.levelBefore, c.levelFrom);
            award.gained = c.gained;
            ReleaseAwards::ApplyAwards(awards->allAwards);
            EXPECT_DOUBLE_EQ(member->GetExperience(), c.xp + c.gained);
            // The rating is the new level divided by 5, so level 6 gives 1.2 and the value can go
            // above 1.
            EXPECT_DOUBLE_EQ(member->experienceRating, c.levelTo / 5);
            const double raise = member->salary - 20000;
            EXPECT_GE(raise, c.lowest);
            EXPECT_LE(raise, c.highest);
            EXPECT_EQ(std::fmod(raise, 1000), 0);
            // The founder's case expects 0 after others that expected 1, so the lists must not
            // carry over from one Prepare to the next.
            EXPECT_EQ(awards->salaryRaises->Count(), raise > 0 ? 1 : 0);
            EXPECT_EQ(awards->topLevelMembers->Count(), c.topLevel ? 1 : 0);
        }
    }

    TEST_F(Awards, LinkedEntriesFollowTheirItemAndOnlyTheFirstSpecialEntryEarns)
    {
        Item("design", 3);
        // Puts an entry into the shared registry; "on" and "off" get one, so between these two the
        // flag alone decides.
        auto registryEntry = [&](const char* id) {
            auto r = mrt::New<Game::ResearchItem>();
            r->Id = mrt::Str(id);
            r->Name = mrt::Str(id);
            world.data->researchItems->Add(r);
            return r;
        };
        // Adds a valued entry that points at its item through Category. The flag can be true,
        // false or not set, and only the true one earns.
        auto linked = [&](const char* id, const char* item, mrt::Nullable<bool> on) {
            auto e = mrt::New<Game::ResearchItem>();
            e->Id = mrt::Str(id);
            e->Name = mrt::Str(id);
            e->Category = mrt::Str(item);
            e->OptionFlag = on;
            e->SavedValue = 9;
            Project().valuedResearch->Add(e);
            return e;
        };
        registryEntry("on");
        registryEntry("off");
        linked("on", "design", true);
        linked("off", "design", false);
        linked("unset", "design", mrt::Nullable<bool>());
        const auto special = linked("special-1", "special_entry", mrt::Nullable<bool>());
        linked("special-2", "special_entry", mrt::Nullable<bool>());
        // The switch for special entries is a function the awards call, so the test can turn it on
        // without building the company state behind it.
        awards->specialEntryOn = [](Game::Company*) { return true; };
        awards->Prepare();
        // The area, the special entry, then the linked entries.
        ASSERT_EQ(awards->itemAwards->Count(), 3);
        // Compared by identity: the first special entry is the one that earns, and the second gets
        // no award at all.
        EXPECT_EQ((*awards->itemAwards)[1]->target.Get(), special.Get());
        EXPECT_EQ(mrt::ToUtf8((*awards->itemAwards)[2]->displayName), "on");
        EXPECT_EQ((*awards->itemAwards)[2]->extraValue, 9);
        const auto g = mrt::New<Game::MersenneTwister>(3);
        // The order of draws differs from the order of the list. The area draws first, then the
        // linked entry, then the special entry with two draws, although the special entry stands
        // before the linked one in itemAwards.
        const double area = g->NextDouble() * 45 + 150, entry = g->NextDouble() * 81 + 270, r1 = g->NextDouble(), r2 = g->NextDouble();
        (void)area;
        // The two parts add up to the entry's whole amount, 270 to 351 before the factor of 0.75.
        EXPECT_DOUBLE_EQ((*awards->itemAwards)[2]->gained, (entry * 0.3 + entry * 0.7) * 0.75);
        const double raw = (r1 * 81 + 270) * 0.4;
        // The second draw adds between nothing and the same amount again, so the special entry
        // ends up with one to two times raw.
        EXPECT_DOUBLE_EQ((*awards->itemAwards)[1]->gained, (raw + raw * r2) * 0.75);
        ReleaseAwards::ApplyAwards(awards->itemAwards);
        EXPECT_DOUBLE_EQ(special->ExperiencePoints, (raw + raw * r2) * 0.75);
    }
}
