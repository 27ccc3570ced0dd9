/*
 * Checks how GameUiController draws job candidates for a staff search and how it turns a chosen
 * one into staff. The tests share the JobCandidatesTest fixture, which builds a DirectorWorld and
 * swaps the global name lists for its own until TearDown. A test stores a StaffSearch in the
 * director's UiState, then calls GenerateCandidates or HireCandidate on the controller. Walk
 * replays a seed on its own generator, so the expected values follow from the order of the draws
 * and not from a recorded batch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Platform/Injection/Container.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/staff/Character.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/services/ServiceDefaults.h"
#include "game/ui/GameUiController.h"
#include "game/ui/NoticeBuilder.h"

// This file's own names: its test program compiles as one unit.
namespace JobCandidatesTestsFile
{

using namespace TallowinCommonCore;
using DirectorTest::DirectorWorld;
using DirectorTest::ManualClock;
using Game::Candidate;
using Game::GameUiController;

namespace
{
    // Counts from 0, so a stem of "Lee" with 80 runs from Lee0 to Lee79 and holds no entry twice.
    mrt::Ref<GameUiController::Texts> Numbered(const char* stem, int count)
    {
        auto list = mrt::New<GameUiController::Texts>();
        for (int i = 0; i < count; ++i)
            list->Add(mrt::Str(std::string(stem) + std::to_string(i)));
        return list;
    }

    // For tests that need to know the exact names, or need a list with none: Of({}) gives an empty
    // one.
    mrt::Ref<GameUiController::Texts> Of(std::initializer_list<const char*> names)
    {
        auto list = mrt::New<GameUiController::Texts>();
        for (const char* n : names)
            list->Add(mrt::Str(n));
        return list;
    }

    // What one draw of the batch should give, walked through the same seed.
    struct Expected
    {
        // The level is not clamped: a base of 0.9 at a boost of 1.0 gives 1.1. Only the star count
        // made from it is held to 1 to 5.
        double level = 0, traitC = 0;
        bool special = false;
        // Counts the draws rejected directly before this candidate, not those of the whole batch.
        int rejectsBefore = 0;
        // Also true for the candidate whose own draw, or a rejected draw just before it, raised
        // the boost.
        bool boostRaisedBefore = false;
    };

    // The first `count` candidates' levels, specials and the rejects before
    // each, walked through the seed in the order the candidate search draws
    // (no specialisation, company without the even name sets).
    std::vector<Expected> Walk(int32_t seed, double q, int count, double boost)
    {
        // The calls on this generator must keep their number and order. One draw more or less
        // shifts every later value of the seed, and the comparison fails from that candidate on.
        const mrt::Ref<Game::MersenneTwister> generator = mrt::New<Game::MersenneTwister>(seed);
        Game::MersenneTwister& g = *generator;
        const GameUiController::NameLists& names = GameUiController::Names();
        // With 40 names a draw of 0.5 picks index 20. The min keeps the index inside the list
        // should the product reach n. The list must not be empty, since a count of 0 gives index
        // -1.
        auto pick = [&g](const mrt::Ref<GameUiController::Texts>& list) {
            const int32_t n = list->Count();
            return (*list)[std::min(n - 1, static_cast<int32_t>(std::floor(g.NextDouble() * n)))]->ToUtf8();
        };
        // Holds the names given out in this walk, not those of the company's staff.
        std::set<std::string> taken;
        std::vector<Expected> out;
        int retries = 0;
        bool raised = false;
        while (static_cast<int>(out.size()) < count)
        {
            // Spreads the draw between q / 3 and 1: at a quality of 0.6 the base lies between 0.2
            // and 1, so a better search lifts the floor and leaves the ceiling.
            const double base = q / 3 + (1 - q / 3) * g.NextDouble();
            // This comes before the reject check, so a draw that is then rejected still raises the
            // boost for all that follow, from 0.4 to 0.6 the first time.
            if (g.NextDouble() >= 0.95)
            {
                boost += 0.2;
                raised = true;
            }
            // A base of 0.6 at a boost of 0.4 gives 0.44; times 5 that is 2.2, so 2 stars.
            const double k = base * boost + 0.2;
            const double stars = std::clamp(std::floor(k * 5), 1.0, 5.0);
            // The declarators run from left to right, so n, o and p take three draws in a row.
            // They are spent even if the candidate is rejected below.
            const double n = g.NextDouble(), o = g.NextDouble(), p = g.NextDouble();
            const bool special = p > 0.5 && base > 0.5 && o > 0.5;
            // The order of the conditions is part of the sequence: a special candidate, or one
            // after two rejects, takes no reject draw at all. At a quality of 0.6 a plain
            // candidate is rejected when the draw is at most 0.7; the clamp keeps better searches
            // at that limit.
            if (!special && retries <= 1 && g.NextDouble() <= std::clamp(q + 0.1, 0.0, 0.7))
            {
                ++retries;
                continue;
            }
            // Splits 200 points a star by n: 3 stars with n at 0.25 give 150 to pointsB and 450 to
            // pointsA.
            const double pointsB = stars * 200 * n, pointsA = stars * 200 - pointsB;
            // Drawn once, outside the loop below, so a name that is already taken is replaced from
            // the same set.
            const bool alt = g.NextDouble() < 0.25;
            std::string name;
            // Each try takes new draws from the same sequence. The loop ends only if a free name
            // is left, which the fixture's lists of 40 to 80 names provide for a batch this small.
            do
            {
                if (special)
                {
                    // The side with more than twice the other's points names the list: 150 / 450
                    // is 0.33, so an A list is used, while 300 to 300 goes to a mixed one.
                    const auto& list = pointsA / pointsB < 0.5 ? (alt ? names.SpecialistNamesB2 : names.SpecialistNamesB1)
                                       : pointsB / pointsA < 0.5 ? (alt ? names.SpecialistNamesA2 : names.SpecialistNamesA1)
                                                                 : (alt ? names.SpecialistNamesMixed2 : names.SpecialistNamesMixed1);
                    name = pick(list);
                }
                else
                {
                    // First and last name take one draw each, in separate statements so that the
                    // first name is surely drawn first.
                    name = pick(alt ? names.FirstNames2 : names.FirstNames1);
                    name += " " + pick(names.LastNames);
                }
            } while (taken.count(name));
            taken.insert(name);
            // The results are not needed here, but the draws are: without them the next candidate
            // would start at the wrong place in the sequence.
            g.NextDouble();
            g.NextSign(); // the salary
            out.push_back({k, boost * o + 0.2, special, retries, raised});
            // Each candidate gets its own two rejects. The raised flag and the boost are not
            // reset.
            retries = 0;
        }
        return out;
    }

    // Owns the world and the controller that a test drives. What reaches beyond one test, such as
    // the name lists and the clock, is set in SetUp and undone in TearDown.
    class JobCandidatesTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first and torn down last, and the clock is installed
            // before the world is built and removed after it is gone, so the world has both for
            // its whole life.
            EngineTest::EngineFixture::SetUp();
            ManualClock::Install();
            world = std::make_unique<DirectorWorld>();
            // A fixed seed makes the company's own draws the same on each run, which matters when
            // a search takes its seed from the company.
            world->company->random = mrt::New<Game::MersenneTwister>(int32_t{11});
            world->director->UiState = GameUiController::NewUiState();
            ui = mrt::New<GameUiController>();
            ui->Director = world->director;
            ui->Log = Logger::For<GameUiController>();
            // Names() returns a reference to shared lists. The copy keeps hold of the old ones,
            // because the lines below replace the members and don't change the lists themselves.
            saved = GameUiController::Names();
            GameUiController::NameLists& n = GameUiController::Names();
            // Each list has its own stem, so a name shows which list it came from and no name
            // stands in two lists.
            n.SpecialistNamesA1 = Numbered("Sa", 40);
            n.SpecialistNamesB1 = Numbered("Sb", 40);
            n.SpecialistNamesMixed1 = Numbered("Sm", 40);
            n.SpecialistNamesA2 = Numbered("Ta", 40);
            n.SpecialistNamesB2 = Numbered("Tb", 40);
            n.SpecialistNamesMixed2 = Numbered("Tm", 40);
            n.FirstNames1 = Numbered("Ann", 60);
            n.FirstNames2 = Numbered("Bea", 60);
            n.LastNames = Numbered("Lee", 80);
        }
        void TearDown() override
        {
            GameUiController::Names() = saved;
            // Both references to the director are cleared while the world still exists, so neither
            // object holds on to it after the reset.
            ui->Director = nullptr;
            world->weekly->Director = nullptr;
            world.reset();
            ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }

        // Replaces the stored search with one whose seed is already set, so GenerateCandidates has
        // no need of a draw from the company.
        void Search(double quality, double seed)
        {
            auto s = mrt::New<Game::StaffSearch>();
            s->Quality = quality;
            s->Seed = seed;
            s->RoleCode = 0;
            s->SpecializationKey = mrt::Str("");
            world->director->UiState->StaffSearch = s;
        }

        // The id is made from the name, so each call needs a different name to keep the ids apart.
        // The member goes to the end of the staff list.
        void AddStaff(const char* name)
        {
            auto c = mrt::New<Game::Character>();
            c->name = mrt::Str(name);
            c->id = mrt::Str(std::string("id-") + name);
            c->director = world->director;
            world->company->staff->Add(c);
        }

        std::unique_ptr<DirectorWorld> world;
        mrt::Ref<GameUiController> ui;
        GameUiController::NameLists saved;
    };
}

// The cases set 0.79 beside 0.8 to pin the step from four candidates to five, and run each quality
// with several seeds to show that the seed has no say in the count.
TEST_F(JobCandidatesTest, TheSearchQualityFixesHowManyCandidatesComeAndPlainSkillsSumToFourTenthsOfTheStars)
{
    const struct
    {
        double quality;
        int count;
    } cases[] = {{0.0, 2}, {0.1, 2}, {0.4, 3}, {0.79, 4}, {0.8, 5}, {1.0, 5}};
    for (const auto& c : cases)
        for (int seed : {1, 2, 3, 500, 65534})
        {
            Search(c.quality, seed);
            const auto list = ui->GenerateCandidates();
            ASSERT_EQ(list->Count(), c.count) << "quality " << c.quality << " seed " << seed;
            for (const mrt::Ref<Candidate>& k : *list)
            {
                const double stars = std::clamp(std::floor(k->Level * 5), 1.0, 5.0);
                // A level of 0.62 means 3 stars and skills that add up to 1.2. In Walk's terms
                // those are 600 points, so 500 points make a skill of 1.
                EXPECT_NEAR(k->SkillA + k->SkillB, 0.4 * stars, 1e-12);
                EXPECT_GE(k->SkillA, 0);
                EXPECT_GE(k->SkillB, 0);
                EXPECT_EQ(std::fmod(k->Salary, 1000.0), 0.0);
            }
        }
}

// The search refers to the specialisation by its key, so the entry given to the controller and the
// stored search both have to say "tech".
TEST_F(JobCandidatesTest, ASpecialisationKeepsItsMinimumShareOfTheSecondPool)
{
    auto spec = mrt::New<Game::SpecializationEntry>();
    spec->Key = mrt::Str("tech");
    spec->ShareB = 0.6;
    ui->Specializations = mrt::New<mrt::List<mrt::Ref<Game::SpecializationEntry>>>();
    ui->Specializations->Add(spec);
    for (int seed : {4, 40, 400})
    {
        Search(0.5, seed);
        // Search stores a new object each time, so the key is set after that call and before the
        // candidates are drawn.
        mrt::As<Game::StaffSearch>(world->director->UiState->StaffSearch)->SpecializationKey = mrt::Str("tech");
        const auto list = ui->GenerateCandidates();
        // For skills that add up to 1.2 the second one must be at least 0.72; the small allowance
        // is for rounding.
        for (const mrt::Ref<Candidate>& k : *list)
            EXPECT_GE(k->SkillB, 0.6 * (k->SkillA + k->SkillB) - 1e-12);
    }
}

// A plain candidate is drawn again at most twice in a row, a special one never;
// a boost raised by a 0.95 draw stays for the rest of the batch.
TEST_F(JobCandidatesTest, RerollsStopAfterTwoSpecialsAreNeverRerolledAndARaisedBoostStays)
{
    // These flags prove that the seeds reached each case. Without them the loop could pass without
    // meeting two rejects, a special candidate or a raised boost.
    bool sawTwoRejects = false, sawSpecial = false, sawRaise = false;
    for (int seed = 1; seed < 400; ++seed)
    {
        const double q = 0.6;
        Search(q, seed);
        const auto list = ui->GenerateCandidates();
        // Walk is told how many candidates to produce, so the count itself is not tested here. The
        // 0.4 must equal the boost the controller starts with for this company.
        const std::vector<Expected> expected = Walk(seed, q, list->Count(), 0.4);
        ASSERT_EQ(static_cast<int>(expected.size()), list->Count());
        for (int i = 0; i < list->Count(); ++i)
        {
            const Candidate& got = *(*list)[i];
            // Stops at the first difference, since after one wrong draw the rest of the batch
            // would differ too.
            ASSERT_DOUBLE_EQ(got.Level, expected[i].level) << "seed " << seed << " candidate " << i;
            ASSERT_DOUBLE_EQ(got.TraitC, expected[i].traitC) << "seed " << seed << " candidate " << i;
            ASSERT_EQ(got.IsSpecial, expected[i].special);
            EXPECT_LE(expected[i].rejectsBefore, 2);
            sawTwoRejects |= expected[i].rejectsBefore == 2;
            sawSpecial |= got.IsSpecial;
            // The last candidate doesn't count: a raise shows that it stays only if another
            // candidate follows it.
            sawRaise |= expected[i].boostRaisedBefore && i + 1 < list->Count();
        }
    }
    EXPECT_TRUE(sawTwoRejects);
    EXPECT_TRUE(sawSpecial);
    EXPECT_TRUE(sawRaise);
}

TEST_F(JobCandidatesTest, OneSearchGivesTheSameCandidatesAgainAndAFirstCallFillsTheSeedFromTheCompany)
{
    // The seed is left unset, so the first call has to fill it in and write it back to this same
    // object.
    auto s = mrt::New<Game::StaffSearch>();
    s->Quality = 0.7;
    world->director->UiState->StaffSearch = s;
    const int32_t drawsBefore = world->company->randomDraws;
    const auto first = ui->GenerateCandidates();
    ASSERT_TRUE(s->Seed.hasValue);
    // One draw for the whole batch, which is the seed. The second call finds the seed set and
    // leaves the count alone.
    EXPECT_EQ(world->company->randomDraws, drawsBefore + 1);
    const auto second = ui->GenerateCandidates();
    EXPECT_EQ(world->company->randomDraws, drawsBefore + 1);
    ASSERT_EQ(first->Count(), second->Count());
    for (int i = 0; i < first->Count(); ++i)
    {
        EXPECT_EQ((*first)[i]->Name->ToUtf8(), (*second)[i]->Name->ToUtf8());
        EXPECT_EQ((*first)[i]->Level, (*second)[i]->Level);
        EXPECT_EQ((*first)[i]->Salary, (*second)[i]->Salary);
        EXPECT_EQ((*first)[i]->AltNameSet, (*second)[i]->AltNameSet);
    }
}

// Three first names and two last names make six plain names. The staff hold two of them, so at
// most four plain candidates fit where a quality of 1.0 asks for five; special ones still have the
// fixture's numbered lists.
TEST_F(JobCandidatesTest, NamesNeverRepeatStaffOrEarlierCandidatesAndAnExhaustedListEndsTheBatch)
{
    GameUiController::NameLists& n = GameUiController::Names();
    n.FirstNames1 = Of({"Ann", "Ben"});
    n.FirstNames2 = Of({"Cleo"});
    n.LastNames = Of({"Moss", "Reed"});
    AddStaff("Ann Moss");
    AddStaff("Ben Reed");
    for (int seed = 1; seed < 60; ++seed)
    {
        Search(1.0, seed);
        std::set<std::string> seen;
        // A member without a name is passed over, as there is no string to convert.
        for (const auto& member : *world->company->staff)
            if (member->name)
                seen.insert(member->name->ToUtf8());
        const size_t staffNames = seen.size();
        const auto list = ui->GenerateCandidates();
        // The set starts with the staff's names and grows with each candidate, so one check covers
        // both kinds of repeat.
        for (const mrt::Ref<Candidate>& k : *list)
            EXPECT_TRUE(seen.insert(k->Name->ToUtf8()).second) << k->Name->ToUtf8() << " seed " << seed;
        EXPECT_EQ(seen.size(), staffNames + list->Count());
    }

    // Every plain name taken: the batch stops instead of drawing forever.
    n.SpecialistNamesA1 = n.SpecialistNamesB1 = n.SpecialistNamesMixed1 = Of({});
    // The special lists have to be empty as well, or a special candidate would still find a name.
    n.SpecialistNamesA2 = n.SpecialistNamesB2 = n.SpecialistNamesMixed2 = Of({});
    // These four complete the six: Ann, Ben and Cleo, each with Moss and with Reed.
    AddStaff("Ann Reed");
    AddStaff("Ben Moss");
    AddStaff("Cleo Moss");
    AddStaff("Cleo Reed");
    Search(1.0, 7);
    EXPECT_EQ(ui->GenerateCandidates()->Count(), 0);
}

TEST_F(JobCandidatesTest, HiringCopiesTheCandidateClearsTheSearchAndSlowsTheOthers)
{
    // An office with desks to spare.
    world->company->officeLevel = 4;
    // Gives the hire a stored search to clear.
    Search(0.5, 3);
    AddStaff("Old Hand");
    // Set well above the 0.5 checked at the end, so that the drop shows.
    world->company->staff->operator[](world->company->staff->Count() - 1)->efficiency = 0.9;
    ui->SalaryTable = mrt::New<Game::SalaryCalculator>();
    ui->SalaryTable->Salaries = mrt::New<mrt::List<double>>();
    for (double v : {1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 6000.0})
        ui->SalaryTable->Salaries->Add(v);
    auto c = mrt::New<Candidate>();
    c->Name = mrt::Str("New Face");
    c->Level = 0.62;
    c->SkillA = 0.3;
    c->SkillB = 0.5;
    c->TraitC = 0.4;
    c->TraitD = 0.7;
    c->Salary = 12000;
    c->AltNameSet = true;
    const int before = world->company->staff->Count();
    ui->HireCandidate(c);

    ASSERT_EQ(world->company->staff->Count(), before + 1);
    const mrt::Ref<Game::Character> s = (*world->company->staff)[before];
    EXPECT_EQ(s->name->ToUtf8(), "New Face");
    // The skills cross over: SkillB becomes the design skill and SkillA the tech skill. The four
    // values all differ, so a mix-up between them would fail here.
    EXPECT_EQ(s->designSkill, 0.5);
    EXPECT_EQ(s->techSkill, 0.3);
    EXPECT_EQ(s->speedSkill, 0.4);
    EXPECT_EQ(s->researchSkill, 0.7);
    // 0.62 x 5 is 3.1, so 3 stars. The rating holds 3 / 5 and not 0.62, and the salary class below
    // is the table's entry at index 3, which is 4000.
    EXPECT_DOUBLE_EQ(s->experienceRating, 0.6);
    ASSERT_TRUE(s->salaryClass.hasValue);
    EXPECT_EQ(s->salaryClass.value, 4000.0);
    EXPECT_EQ(s->salary, 12000);
    EXPECT_EQ(s->efficiency, 0.05);
    EXPECT_TRUE(s->altNameSet);
    EXPECT_TRUE(s->id && s->id->Length() > 0);
    EXPECT_FALSE(world->director->UiState->StaffSearch);
    // Old Hand was the last one added before the hire, so he sits at before - 1.
    EXPECT_DOUBLE_EQ((*world->company->staff)[before - 1]->efficiency, 0.5);
}

TEST_F(JobCandidatesTest, AHireStartsWithTheExperienceOfHisLevel)
{
    // Hired through the container, as the game makes staff: with the real level table.
    auto container = mrt::New<injection::Container>();
    // Given as it is: the level table needs none of its services.
    container->Bind<Game::IExperienceLevels>().ToMethod(
        [levels = mrt::New<Game::ExperienceLevels>()](const injection::InjectionContext&) { return mrt::Ref<mrt::Object>(levels); });
    // Wraps a finished object in a provider that returns that same object on each request. The
    // capture by value keeps it alive as long as the binding.
    const auto given = [](const mrt::Ref<mrt::Object>& object) {
        return [object](const injection::InjectionContext&) { return object; };
    };
    container->Bind<Game::IViewRegistry>().ToMethod(given(mrt::New<Game::NoViews>()));
    container->Bind<Game::IGameSession>().ToMethod(given(world->director));
    container->Bind<Game::IReleaseProcessor>().ToMethod(given(mrt::New<Game::NeutralReleaseProcessor>()));
    container->Bind<Game::TrainingCatalog>().ToMethod(given(mrt::New<Game::TrainingCatalog>()));
    container->Bind<Game::BalancingSettings>().ToMethod(given(mrt::New<Game::BalancingSettings>()));
    container->Bind<Game::GameConfig>().ToMethod(given(mrt::New<Game::GameConfig>()));
    container->BindFactory<Game::Character::Factory>();
    // Resolved after the bindings above are in place, since the characters the factory makes draw
    // on them.
    ui->CharacterFactory = container->Resolve<Game::Character::Factory>();
    struct Case
    {
        double level;
        double experience;
        int32_t shownLevel;
    };
    // Stars are floor(level x 5): 1 star has no experience yet, 2 stars the first threshold.
    const Case cases[] = {{0.2, 0, 1}, {0.45, 350, 2}, {0.6, 900, 3}};
    // An office with desks for all three.
    world->company->officeLevel = 4;
    for (const Case& k : cases)
    {
        // A hire clears the search, so each case stores a new one.
        Search(0.5, 3);
        auto c = mrt::New<Candidate>();
        c->Name = mrt::Str("Hire " + std::to_string(k.level));
        c->Level = k.level;
        c->Salary = 10000;
        ui->HireCandidate(c);
        const mrt::Ref<Game::Character> s = (*world->company->staff)[world->company->staff->Count() - 1];
        // Stops here if the experience was not set, because the next line reads its value.
        ASSERT_TRUE(s->experience.HasValue()) << k.level;
        EXPECT_DOUBLE_EQ(s->experience.Value(), k.experience) << k.level;
        EXPECT_EQ(s->GetLevel(), k.shownLevel) << k.level;
    }
    container->Dispose();
}

}  // namespace JobCandidatesTestsFile
