/*
 * Tests the rules a character applies by itself, without running updates: shortened names, key
 * comparison, defaults, experience, seats, and what is noted when a member leaves or is trained.
 * Some tests make a bare character, while those that need level data or a company take theirs from
 * the world's container.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/staff/Character.h"

// This file's own names: its test program compiles as one unit.
namespace CharacterTestsFile
{

using Game::Character;

namespace
{
    class CharacterTest : public EngineTest::EngineFixture
    {
    protected:
        ModelTest::World world;
    };
}

TEST_F(CharacterTest, NamesAreAbbreviatedToAnInitialAndTheFurtherWords)
{
    const std::string sep = mrt::Str(std::u16string_view(Character::kInitialSeparator))->ToUtf8();
    struct Case
    {
        const char* in;
        std::string out;
    };
    // A single word is returned unchanged, not even capitalised. With more words the first shrinks
    // to its capital initial plus the separator, and the others stay as written. A leading space
    // makes the first word empty, so " Lee" yields the separator alone, followed by " Lee".
    for (const Case& k : {Case{"ada", "ada"}, Case{"ada lovelace byron", "A" + sep + " lovelace byron"},
                          Case{"Grace Hopper", "G" + sep + " Hopper"}, Case{" Lee", sep + " Lee"}})
        EXPECT_EQ(Character::AbbreviateName(mrt::Str(k.in))->ToUtf8(), k.out) << k.in;
    const std::string placeholder = mrt::Str(std::u16string_view(Character::kNoNamePlaceholder))->ToUtf8();
    // Null and empty both give the placeholder, so a caller always has something to show.
    EXPECT_EQ(Character::AbbreviateName(nullptr)->ToUtf8(), placeholder);
    EXPECT_EQ(Character::AbbreviateName(mrt::Str(""))->ToUtf8(), placeholder);
}

TEST_F(CharacterTest, AKeyMatchesOnlyItsOwnTextAndNoTextIsNone)
{
    // Texts of the key's length that differ at its first or last place,
    // texts that begin or end with the key, and ones of other characters.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"work_alt", true}, {u"work_alx", false}, {u"xork_alt", false}, {u"work_al", false},
        {u"work_alt ", false}, {u" work_alt", false}, {u"", false}, {u"WORK_ALT", false}, {u"work\u00e4alt", false}};
    // The last case has the key's length and differs only in one place, by a character outside
    // ASCII. Case counts too, so "WORK_ALT" is no match.
    for (auto [text, matches] : cases)
        EXPECT_EQ(Game::TextIs(mrt::Str(std::u16string_view(text)), Character::kWorkAlt), matches) << mrt::Str(std::u16string_view(text))->ToUtf8();
    // Null may be passed and matches no such key, whereas an empty text does equal an empty key.
    EXPECT_FALSE(Game::TextIs(nullptr, Character::kWorkAlt));
    EXPECT_TRUE(Game::TextIs(mrt::Str(""), u""));
}

TEST_F(CharacterTest, ANewMemberHasItsDefaultsAndShowsSkillsInPoints)
{
    // Made without a container, so these defaults come from the character alone.
    auto c = mrt::New<Character>();
    EXPECT_EQ(c->state, Game::StaffState::Idle);
    EXPECT_EQ(c->efficiency, 1.0);
    ASSERT_EQ(c->workActivities->Count(), 3);
    EXPECT_EQ(c->idleActivities->Count(), 1);
    EXPECT_TRUE(c->contractWork && c->condition && c->pendingPoints && c->restoredViewState);
    EXPECT_FALSE(c->engineWork);
    c->designSkill = 0.6;
    c->techSkill = 0.2;
    // Skills are stored as fractions and shown with 500 points to the whole: 0.6 gives 300 and 0.2
    // gives 100.
    EXPECT_EQ(c->DesignPoints(), 300);
    EXPECT_EQ(c->TechPoints(), 100);
    // Adding is clamped at both ends: 1.7 stops at 1, and taking 3 away stops at 0.
    c->AddBoostGauge(1.7);
    EXPECT_EQ(c->boostGauge, 1.0);
    c->AddBoostGauge(-3);
    EXPECT_EQ(c->boostGauge, 0.0);
}

TEST_F(CharacterTest, ExperienceIsFilledOnlyWhenEmpty)
{
    mrt::Ref<Character> c = world.container->Instantiate<Character>();
    c->experienceRating = 0.4;
    // The value disagrees with the rating on purpose, which would give 200. Experience already
    // earned must not be overwritten.
    c->experience = 55.0;
    c->EnsureExperience();
    EXPECT_TRUE(c->experience == 55.0);
    c->experience = {};
    c->EnsureExperience();
    // 0.4 times 5 is 2 levels of 100 points each. Levels count from 1, so two full ones put the
    // member on level 3.
    EXPECT_TRUE(c->experience == 200.0);
    EXPECT_EQ(c->GetLevel(), 3);
}

TEST_F(CharacterTest, AlternateSeatsExistOnlyAboveTheFirstOffice)
{
    mrt::Ref<Game::Company> company = world.NewCompany();
    mrt::Ref<Character> c = company->get_Founder();
    for (int32_t level = 1; level <= 4; ++level)
    {
        company->officeLevel = level;
        for (int32_t seat : {-1, 0, 1, 2, 3, 4, 5, 6, 9})
        {
            c->seat = seat;
            // Seats 2 and 4 are alternate, 5 is not, and from 6 on all are. A negative seat counts
            // as alternate as well, but at office level 1 none does.
            const bool expected = level > 1 && (seat == 2 || seat == 4 || seat >= 6 || seat < 0);
            EXPECT_EQ(c->IsAlternateSeat(), expected) << "level " << level << " seat " << seat;
        }
    }
    EXPECT_TRUE(c->IsFirstInStaff());
}

TEST_F(CharacterTest, RemovingAMemberRemembersItsName)
{
    mrt::Ref<Game::Company> company = world.NewCompany();
    mrt::Ref<Character> hire = world.container->Instantiate<Character>();
    hire->name = mrt::Str("Bo");
    company->staff->Add(hire);
    // The list may be missing, so removal has to create it before it can add the name.
    company->progress->formerStaffNames = nullptr;
    hire->Remove();
    // The founder remains.
    EXPECT_EQ(company->staff->Count(), 1);
    ASSERT_TRUE(company->progress->formerStaffNames);
    ASSERT_EQ(company->progress->formerStaffNames->Count(), 1);
    EXPECT_EQ((*company->progress->formerStaffNames)[0]->ToUtf8(), "Bo");
    EXPECT_FALSE(hire->GetSymbolBubble()) << "no view, no bubble";

    auto training = mrt::New<Game::TrainingDefinition>();
    training->id = mrt::Str("t1");
    hire->RecordTraining(training, 10);
    // Each record moves the last training to the previous place first. A null training still does
    // so: "t1" becomes the previous one, the last is empty and the time is 20.
    hire->RecordTraining(nullptr, 20);
    EXPECT_EQ(hire->condition->previousTrainingId->ToUtf8(), "t1");
    EXPECT_FALSE(hire->condition->lastTrainingId);
    EXPECT_EQ(hire->condition->lastTrainingTime, 20);
}

}  // namespace CharacterTestsFile
