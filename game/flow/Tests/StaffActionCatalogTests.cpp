/*
 * Checks which staff actions the catalogue lists and offers, and how the director runs one of
 * them. The fixture fills every slot with a plain item; WireConditions then ties slots to
 * StaffActionCallbacks, and without that call the listed actions are offered unconditionally.
 * GetAll builds the list, including the specialty actions derived from the records, and
 * GetAvailable narrows it for one member. The later tests hand the catalogue to the director,
 * start copies of slots for the selected member, and follow RunningStaffActions through saving,
 * loading, completion, leaving and replacement.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/DirectorRecord.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/rules/ReviewCalculator.h"
#include "game/flow/StaffActionCallbacks.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/model/staff/StaffSeams.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace StaffActionCatalogTestsFile
{

using namespace TallowinCommonCore;
using DirectorTest::DirectorWorld;
using DirectorTest::ManualClock;
using Game::Character;
using Game::ResearchItem;
using Game::StaffActionCatalog;

namespace
{
    // Experience is the level itself.
    class LevelIsExperience final : public Game::IExperienceLevels
    {
        MRT_CLASS(LevelIsExperience, Game::IExperienceLevels)
    public:
        // The fraction is cut off, so SetExperience(7) puts a member at exactly level 7 and the
        // level limits can be tested from both sides.
        int32_t GetLevel(double experience) override { return static_cast<int32_t>(experience); }
        double GetThresholdAt(double) override { return 0; }
        double GetLevelProgress(double) override { return 0; }
    };

    void RegisterTestClasses()
    {
        TestClasses::Register("StaffActionCatalogTests.dll", [](mrt::Assembly& a) {
            a.Register<LevelIsExperience>("StaffActionCatalogTest", "LevelIsExperience");
        });
    }

    class StaffActionCatalogTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            ManualClock::Install();
            RegisterTestClasses();
            world = std::make_unique<DirectorWorld>();
            catalog = mrt::New<StaffActionCatalog>();
            catalog->Director = world->director;
            // Slots count from 1. Each gets an id, points and a duration because the catalogue
            // leaves out a slot that lacks one of them; tests remove a value to see that happen.
            for (int32_t n = 1; n <= StaffActionCatalog::kSlotCount; ++n)
            {
                auto a = mrt::New<ResearchItem>();
                a->Id = mrt::Str("slot" + std::to_string(n));
                a->ResearchPointsOverride = 10.0;
                a->DurationOverride = 1000.0;
                catalog->Slot(n) = a;
            }
            member = mrt::New<Character>();
            member->condition = mrt::New<Game::CharacterCondition>();
            member->experienceLevels = mrt::New<LevelIsExperience>();
            member->SetExperience(1);
        }
        void TearDown() override
        {
            catalog = nullptr;
            // Cut before the world is released, since the weekly object is reached through it.
            world->weekly->Director = nullptr;
            world.reset();
            ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }

        // Turns a list into ids in its own order, so a comparison checks the order as well as the
        // content.
        std::vector<std::string> Ids(const mrt::Ref<StaffActionCatalog::Actions>& list)
        {
            std::vector<std::string> out;
            for (const auto& a : *list)
                out.push_back(a->Id->ToUtf8());
            return out;
        }

        void AddSpecialistArea(const char* id, double weightA, double weightB)
        {
            // The records are made with the first area, so tests that add none run with no records
            // at all.
            if (!catalog->Records)
            {
                catalog->Records = mrt::New<Game::DevelopmentConfig>();
                catalog->Records->extraItems = mrt::New<Game::DevelopmentConfig::ItemList>();
            }
            auto area = mrt::New<Game::ConfigurationItem>();
            area->id = mrt::Str(id);
            // The kind marks the item as a specialist area, from which the catalogue derives a
            // specialty action.
            area->kind = mrt::Str(Game::ReviewCalculator::kSpecialistAreaKind);
            area->WeightA = weightA;
            area->WeightB = weightB;
            catalog->Records->extraItems->Add(area);
        }

        std::unique_ptr<DirectorWorld> world;
        mrt::Ref<StaffActionCatalog> catalog;
        mrt::Ref<Character> member;
    };
}

TEST_F(StaffActionCatalogTest, AllListsTheUpgradesFirstAndLeavesOutSlotsWithoutIdOrNumbers)
{
    // Spaces alone count as no id. The two slots after this keep their ids and lose one number
    // each, so the three ways of being left out are all covered.
    catalog->Slot(3)->Id = mrt::Str("  ");
    catalog->Slot(12)->DurationOverride = {};
    catalog->Slot(20)->ResearchPointsOverride = {};
    // Slots 7 and 8 come first, the others follow by number; 3, 12 and 20 are missing.
    std::vector<std::string> expected = {"slot7", "slot8", "slot1", "slot2", "slot4", "slot5", "slot6", "slot9", "slot10", "slot11"};
    for (int n = 13; n <= 23; ++n)
        if (n != 20)
            expected.push_back("slot" + std::to_string(n));
    EXPECT_EQ(Ids(catalog->GetAll()), expected);
    // GetAll also marks the items it lists, so this flag can be read only after the call above.
    EXPECT_FALSE(catalog->Slot(3)->Catalogued);
    EXPECT_TRUE(catalog->Slot(7)->Catalogued);
    // Unwired, every listed action is offered; the left-out ones never are.
    EXPECT_EQ(Ids(catalog->GetAvailable(member.Get())), expected);
}

TEST_F(StaffActionCatalogTest, GroupsHoldTheirSlotsAndAnUnknownGroupIsAnError)
{
    // A group is a fixed run of slots, here 1 to 4 and 14 to 18, in slot order.
    EXPECT_EQ(Ids(catalog->GetGroup(0)), (std::vector<std::string>{"slot1", "slot2", "slot3", "slot4"}));
    EXPECT_EQ(Ids(catalog->GetGroup(3)), (std::vector<std::string>{"slot14", "slot15", "slot16", "slot17", "slot18"}));
    int errors = 0;
    // Counts error messages in a local variable held by reference. The sink is shared beyond this
    // test, so it is taken out again at the end, before that variable goes.
    Logger::Sink = LogSink::FromCallable([&](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>) {
        errors += l == LogLevel::Error;
    });
    // Out of range on either side gives null and one error for each call, 2 together.
    EXPECT_FALSE(catalog->GetGroup(5));
    EXPECT_FALSE(catalog->GetGroupName(-1));
    EXPECT_EQ(errors, 2);

    // An unknown key and a null key both fall back to group 0. Over the seven rows exactly one
    // error is added, which brings the count from 2 to 3.
    const struct
    {
        const char16_t* key;
        int32_t group;
    } cases[] = {{StaffActionCatalog::kGroupKeys[0], 0}, {StaffActionCatalog::kGroupKeys[1], 1}, {StaffActionCatalog::kGroupKeys[2], 2},
                 {StaffActionCatalog::kGroupKeys[3], 3}, {StaffActionCatalog::kGroupKeys[4], 4}, {u"staff_group_Nothing", 0}, {nullptr, 0}};
    for (const auto& c : cases)
    {
        auto a = mrt::New<ResearchItem>();
        a->GroupKey = c.key ? mrt::Str(c.key) : nullptr;
        EXPECT_EQ(catalog->GroupOf(a), c.group);
    }
    EXPECT_EQ(errors, 3);
    Logger::Sink = nullptr;
}

TEST_F(StaffActionCatalogTest, ASpecialtyActionNeedsLevelSevenAndNoSpecialtyAndItsSkillTestIsStrict)
{
    AddSpecialistArea("area_sound", 0.5, 0.4); // a = 450, b = 360
    // The derived action's id is the area's id behind "specialty_". Counting the matches, instead
    // of stopping at the first, would also show an action listed twice.
    const auto derivedOffered = [&] {
        int n = 0;
        const auto offered = catalog->GetAvailable(member.Get());
        for (const auto& a : *offered)
            n += a->Id->ToUtf8() == "specialty_area_sound";
        return n;
    };
    member->SetExperience(6);
    EXPECT_EQ(derivedOffered(), 0);
    member->SetExperience(7);
    EXPECT_EQ(derivedOffered(), 1);

    mrt::Ref<ResearchItem> derived;
    // The list is named in the loop's own first part so that it lives until the loop ends; a list
    // returned straight into the range could be released before the first item is read.
    for (const auto held = catalog->GetAll(); const auto& a : *held)
        if (a->Id->ToUtf8() == "specialty_area_sound")
            derived = a;
    ASSERT_TRUE(derived);
    // The weights cross over: the second, 0.4, gives RequiredSkill1 = 360, and the first, 0.5,
    // gives RequiredSkill2 = 450. Both are the weight times 900.
    EXPECT_EQ(derived->RequiredSkill1, 360);
    EXPECT_EQ(derived->RequiredSkill2, 450);
    EXPECT_EQ(derived->DurationOverride.Value(), 20000);
    // Skills are held as fractions and compared times 500. Here tech stands at 450, equal to its
    // limit, and design at 361, one above its own; being equal is not enough, so the test fails
    // until tech reaches 451.
    member->techSkill = 450.0 / 500;
    member->designSkill = 361.0 / 500;
    EXPECT_FALSE(derived->AvailabilityCondition(member.Get(), nullptr));
    member->techSkill = 451.0 / 500;
    EXPECT_TRUE(derived->AvailabilityCondition(member.Get(), nullptr));

    // Completion gives the member the area as specialty, and holding one closes the specialty
    // action from then on.
    derived->CompletionStep(member.Get());
    EXPECT_EQ(member->condition->SpecialtyId->ToUtf8(), "area_sound");
    EXPECT_EQ(derivedOffered(), 0);
}

TEST_F(StaffActionCatalogTest, WiredActionsAreOfferedUnderTheirConditions)
{
    // The callbacks need the director before they are wired, because the conditions read the
    // company and the clock through it.
    auto flow = mrt::New<Game::StaffActionCallbacks>();
    flow->gameDirector = world->director;
    catalog->WireConditions(flow);
    Game::Company& company = *world->company;
    // Asks the catalogue afresh at each call, so every check sees the member and company as they
    // stand at that moment.
    const auto offered = [&](int slot) {
        const std::string id = "slot" + std::to_string(slot);
        const auto list = catalog->GetAvailable(member.Get());
        for (const auto& a : *list)
            if (a->Id->ToUtf8() == id)
                return true;
        return false;
    };

    // Never offered, whatever the company.
    for (int slot : {3, 4, 9})
        EXPECT_FALSE(offered(slot)) << slot;
    for (int slot = 19; slot <= 23; ++slot)
        EXPECT_TRUE(offered(slot)) << slot;
    EXPECT_FALSE(offered(10));
    EXPECT_FALSE(offered(14));
    company.progress->StaffLabActionsOpen = true;
    // The flag opens slot 10 alone; slot 14 stays closed and so has a condition of its own.
    EXPECT_TRUE(offered(10));
    EXPECT_FALSE(offered(14));

    // The upgrades follow their override alone, and one done closes both.
    member->designSkill = 1;
    EXPECT_FALSE(offered(5));
    company.officeLevel = 4;
    company.progress->StaffUpgradesOpen = true;
    EXPECT_TRUE(offered(5));
    EXPECT_TRUE(offered(6));
    // Completing slot 6 has to close slot 5 too, although the flag that opened them is still set.
    catalog->Slot(6)->CompletionStep(member.Get());
    EXPECT_FALSE(offered(5));
    EXPECT_FALSE(offered(6));

    // Slot 7 at level 5 while idle, slot 8 at level 6 in state 2.
    member->SetExperience(5);
    EXPECT_TRUE(offered(7));
    EXPECT_FALSE(offered(8));
    // State and level change together: the member now fits slot 8, and slot 7 is lost although
    // level 6 is above its 5.
    member->state = Game::StaffState::Researching;
    member->SetExperience(6);
    EXPECT_FALSE(offered(7));
    EXPECT_TRUE(offered(8));
    // Completion also moves the member on to the next state, so callers must not expect the old
    // one afterwards.
    catalog->Slot(8)->CompletionStep(member.Get());
    EXPECT_EQ(member->state, Game::StaffState::EngineWork);

    // Slot 2 with a fresh stamp; its completion marks the stamp handled.
    EXPECT_FALSE(offered(2));
    // The stamp is the one thing that changes between the two checks: 0 counts as never stamped,
    // 10 as recent.
    member->condition->EventStampMs = 10;
    EXPECT_TRUE(offered(2));
    catalog->Slot(2)->CompletionStep(member.Get());
    EXPECT_FALSE(offered(2));
}

TEST_F(StaffActionCatalogTest, ASavedRunKeepsItsPointReportsAndTakesItsStepsBackWhenLoaded)
{
    // Supplies the container that the director needs to build its objects again from the saved
    // text.
    ModelTest::World model;
    Game::GameDirector& d = *world->director;
    d.Container = model.container;
    auto flow = mrt::New<Game::StaffActionCallbacks>();
    flow->gameDirector = world->director;
    // Wiring gives the slots their completion steps, and it comes before the start so that the
    // run's copy has one.
    catalog->WireConditions(flow);
    d.StaffActions = catalog;

    member->id = mrt::Str("analyst");
    member->name = mrt::Str("Ada");
    world->company->staff->Add(member);
    if (!d.UiState)
        d.UiState = mrt::New<Game::UiState>();
    // StartResearchCopy takes no member: it gives the run to the one selected in the UI state,
    // found by id among the company's staff.
    d.UiState->SelectedCharacterId = member->id;
    // Slot 9 is not offered once wired, but a start given directly does not ask for that.
    d.StartResearchCopy(catalog->Slot(9), mrt::Str("staff action"));
    ASSERT_EQ(d.ActiveResearch->Count(), 1);
    // Holding the old run keeps its memory in use through the load. Otherwise the loaded run could
    // land at the same address and the later check for a different object would mean nothing.
    mrt::Ref<ResearchItem> run = (*d.ActiveResearch)[0];
    EXPECT_TRUE(run->CompletionStep) << "a new run carries its steps";
    EXPECT_EQ(d.RunningStaffActions, 1) << "a staff action runs";
    // The values are set by hand to distinct numbers, so a field lost or swapped on the way
    // through the text shows up.
    run->Progress = 0.5;
    run->LastReportMs = 2000.0;
    run->PointsDue = 12.5;
    run->PointsShown = 3;
    run->ReportInterval = 400;
    d.ElapsedGameMs = 5000;

    const mrt::Ref<mrt::String> text = d.SerializeState(d.ToSaveData());
    bool loaded = false;
    std::string error;
    // Both outcomes come through callbacks, and the flag is read right after the call, so the load
    // has to be finished when it returns. The error text is kept to explain a failure.
    d.LoadFromText(text, [&] { loaded = true; }, [&](mrt::Ref<mrt::String> m) { error = m ? m->ToUtf8() : "?"; });
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(d.RunningStaffActions, 1) << "the count comes back with its run";
    ASSERT_EQ(d.ActiveResearch->Count(), 1);
    const mrt::Ref<ResearchItem> back = (*d.ActiveResearch)[0];
    ASSERT_NE(back.Get(), run.Get());
    ASSERT_TRUE(back->LastReportMs.hasValue);
    EXPECT_EQ(back->LastReportMs.Value(), 2000);
    EXPECT_EQ(back->PointsDue, 12.5);
    EXPECT_EQ(back->PointsShown, 3) << "the points already shown are not shown again";
    EXPECT_EQ(back->ReportInterval, 400);
    EXPECT_FALSE(back->CompletionStep) << "steps are code, not data";

    // Read through the director, since loading replaces the company and its staff; the member made
    // by the fixture is no longer the one in play.
    ASSERT_EQ(d.Company->staff->Count(), 1);
    Character* analyst = (*d.Company->staff)[0].Get();
    EXPECT_EQ(analyst->assignedItem.Get(), back.Get()) << "the member is linked to his run again";
    const int32_t researched = d.Company->researched ? d.Company->researched->Count() : 0;
    // The loaded run has no step of its own, so the director has to find slot 9's through the
    // catalogue. Its mark is the speaking time, stamped with the game time of 5000 that was saved.
    d.CompleteResearch(analyst);
    EXPECT_EQ(analyst->condition->LastSpokenTime, 5000) << "the action's own completion ran";
    EXPECT_EQ(d.ActiveResearch->Count(), 0);
    EXPECT_EQ(d.Company->researched ? d.Company->researched->Count() : 0, researched) << "not completed as research";
    EXPECT_EQ(d.RunningStaffActions, 0) << "the completed action runs no more";
}

// Only the catalogue's actions count as running staff actions, from the
// member's start to the completion or the member's leaving, never below 0.
TEST_F(StaffActionCatalogTest, RunningStaffActionsCountTheCataloguesRunsUntilTheyEnd)
{
    Game::GameDirector& d = *world->director;
    d.StaffActions = catalog;
    if (!d.UiState)
        d.UiState = mrt::New<Game::UiState>();
    d.RunningStaffActions = 0;
    // Gives each item to a new member, who is added to the staff and selected first because the
    // start looks there. The member is returned so that the run can be ended through him.
    const auto start = [&](const char* id, const mrt::Ref<ResearchItem>& item) {
        auto c = mrt::New<Character>();
        c->id = mrt::Str(id);
        world->company->staff->Add(c);
        d.UiState->SelectedCharacterId = c->id;
        d.StartResearchCopy(item, mrt::Str("staff action"));
        return c;
    };
    // An item that is in no slot, so the director must not count it even though it is started with
    // the same call and label.
    auto research = mrt::New<ResearchItem>();
    research->Id = mrt::Str("plain_research");
    research->DurationOverride = 1000.0;
    start("researcher", research);
    EXPECT_EQ(d.RunningStaffActions, 0) << "research is no staff action";
    // The slots are not wired here: the count depends on the item being the catalogue's, not on it
    // having a completion step.
    const auto first = start("first", catalog->Slot(2));
    const auto second = start("second", catalog->Slot(3));
    EXPECT_EQ(d.RunningStaffActions, 2);
    d.EndResearchRun(d.FindRunOf(second.Get()));
    EXPECT_EQ(d.RunningStaffActions, 1) << "a member who leaves ends his action";
    // The member's run is already gone, so this call must change nothing; counting down again
    // would lose the first member's action, which still runs.
    d.EndResearchRun(d.FindRunOf(second.Get()));
    EXPECT_EQ(d.RunningStaffActions, 1) << "a run ends once";
    d.CompleteResearch(first.Get());
    EXPECT_EQ(d.RunningStaffActions, 0);
}

// A member works one run: a run given to a member who still holds one ends
// the old run, so a staff action replaced by a research (the company's
// research command for a member still training) leaves no count behind that
// would hold the next game's development for good.
TEST_F(StaffActionCatalogTest, ANewRunForAMemberWhoHoldsOneEndsTheOldRun)
{
    Game::GameDirector& d = *world->director;
    d.StaffActions = catalog;
    if (!d.UiState)
        d.UiState = mrt::New<Game::UiState>();
    d.RunningStaffActions = 0;
    auto c = mrt::New<Character>();
    c->id = mrt::Str("trainee");
    world->company->staff->Add(c);
    d.UiState->SelectedCharacterId = c->id;
    d.StartResearchCopy(catalog->Slot(2), mrt::Str("staff action"));
    ASSERT_EQ(d.RunningStaffActions, 1);
    auto research = mrt::New<ResearchItem>();
    research->Id = mrt::Str("plain_research");
    research->DurationOverride = 1000.0;
    // The selection has not changed, so the same member gets the second run while the first is
    // still his.
    d.StartResearchCopy(research, mrt::Str("research"));
    EXPECT_EQ(d.RunningStaffActions, 0) << "the replaced action runs no more";
    ASSERT_EQ(d.ActiveResearch->Count(), 1) << "no run is left without its member";
    // The run is a copy of the item, so the two are compared by id; the member and the list,
    // however, must share the same object.
    EXPECT_TRUE(mrt::String::Equals((*d.ActiveResearch)[0]->Id, research->Id));
    EXPECT_EQ(c->assignedItem.Get(), (*d.ActiveResearch)[0].Get());
    d.CompleteResearch(c.Get());
    EXPECT_EQ(d.ActiveResearch->Count(), 0);
    // The completed run was plain research, so the count stays at 0 and does not fall to -1.
    EXPECT_EQ(d.RunningStaffActions, 0);
}

}  // namespace StaffActionCatalogTestsFile
