/*
 * Checks that a character survives being saved and loaded. ToSaveData copies a character into a
 * record, the record passes through JSON text, and FromSaveData builds a new character from it in
 * the office's container. Besides plain fields, the tests cover what loading fills in when a
 * record lacks it, the copying of points in flight, the view that saving creates, and names that
 * follow the language.
 */
#include <gtest/gtest.h>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/CharacterSave.h"
#include "game/model/staff/Tests/StaffTestSupport.h"
#include "managed/common-framework/Localization/Localization.h"

// This file's own names: its test program compiles as one unit.
namespace CharacterSaveTestsFile
{

using Game::Character;
using Game::CharacterSaveRecord;

namespace
{
    class CharacterSaveTest : public EngineTest::EngineFixture
    {
    protected:
        StaffTest::Office office;

        // Through the record's JSON, as a save file carries it.
        mrt::Ref<Character> RoundTrip(const mrt::Ref<CharacterSaveRecord>& r)
        {
            jsonser::JsonSerializer json;
            // Going through text and not handing the record over directly means that a field the
            // serializer misses shows up as a failure. The type has to be named because the text
            // is read back as a general object.
            auto back = mrt::As<CharacterSaveRecord>(json.Deserialize(json.Serialize(r), mrt::TypeOf<CharacterSaveRecord>::Get()));
            // The container is needed because loading may compute values from the game's level
            // data, as for a missing experience.
            return Character::FromSaveData(office.world.container, back);
        }
    };
}

TEST_F(CharacterSaveTest, EveryMirroredFieldComesBackThroughTheRecord)
{
    mrt::Ref<Character> c = office.Hire("hire-7");
    // The values are chosen to be recognisable, so a field that is dropped on the way, or swapped
    // with its neighbour, does not pass by accident.
    c->name = mrt::Str("Ada");
    c->state = Game::StaffState::EngineWork;
    c->seat = 2;
    c->salary = 1500;
    c->boostLevel = 2;
    c->boostGauge = 0.75;
    c->boostActive = true;
    c->boostMaxLevel = 3;
    c->efficiency = 0.5;
    c->outstandingTech = 4.5;
    c->appearanceGroup = 6;
    c->isWorking = true;
    c->activity = mrt::Str("work");
    c->nextActivity = mrt::Str("break");
    c->condition->hireTime = 1234;
    // A new character has no engine work, so the object is made here; it must return as an object
    // with its contents, not just as a flag.
    c->engineWork = mrt::New<Game::WorkAccumulator>();
    c->engineWork->techPart = 8;
    c->stageWork = mrt::New<Game::ResearchItem>();
    c->stageWork->Id = mrt::Str("stage_design");
    mrt::Ref<Character> back = RoundTrip(c->ToSaveData());
    EXPECT_EQ(StaffTest::Text(back->id), "hire-7");
    EXPECT_EQ(StaffTest::Text(back->name), "Ada");
    EXPECT_EQ(back->state, Game::StaffState::EngineWork);
    EXPECT_EQ(back->seat, 2);
    EXPECT_EQ(back->salary, 1500);
    EXPECT_TRUE(back->boostLevel == 2);
    EXPECT_EQ(back->boostGauge, 0.75);
    EXPECT_TRUE(back->boostActive);
    EXPECT_EQ(back->boostMaxLevel, 3);
    EXPECT_EQ(back->efficiency, 0.5);
    EXPECT_EQ(back->outstandingTech, 4.5);
    EXPECT_EQ(back->appearanceGroup, 6);
    EXPECT_TRUE(back->isWorking);
    // The design skill and the experience are not set above: they come from the hire itself and
    // are saved along with the rest.
    EXPECT_EQ(back->designSkill, 0.5);
    EXPECT_TRUE(back->experience == c->experience.Value());
    EXPECT_EQ(StaffTest::Text(back->activity), "work");
    EXPECT_EQ(StaffTest::Text(back->nextActivity), "break");
    EXPECT_EQ(back->condition->hireTime, 1234);
    ASSERT_TRUE(back->engineWork);
    EXPECT_EQ(back->engineWork->techPart, 8);
    ASSERT_TRUE(back->stageWork);
    EXPECT_EQ(StaffTest::Text(back->stageWork->Id), "stage_design");
    // What was never assigned stays null after loading and is not replaced by an empty item.
    EXPECT_FALSE(back->assignedItem);
    // The activity lists must be there after a load, because a member without them would have
    // nothing to choose from.
    ASSERT_TRUE(back->workActivities && back->idleActivities);
    EXPECT_EQ(back->workActivities->Count(), 3);
}

TEST_F(CharacterSaveTest, AMissingExperienceIsTheThresholdOfFiveTimesTheRating)
{
    auto r = mrt::New<CharacterSaveRecord>();
    r->id = mrt::Str("x");
    // The rating is turned into levels and then into points: 1.2 times 5 is 6 levels, and 6 times
    // 100 points is 600.
    r->experienceRating = 1.2;
    mrt::Ref<Character> c = Character::FromSaveData(office.world.container, r);
    // The test levels need 100 points a level.
    EXPECT_TRUE(c->experience == 600.0);
    // A missing boost level stays missing and does not become 0. The difference matters, since a
    // stored level of 0 allows charging and no level does not.
    EXPECT_FALSE(c->boostLevel.HasValue());
    // The record sets neither of these, yet code that uses a character relies on both, so loading
    // has to create them.
    ASSERT_TRUE(c->condition);
    ASSERT_TRUE(c->pendingPoints);
    EXPECT_EQ(c->pendingPoints->Count(), 0);
}

TEST_F(CharacterSaveTest, EmptyActivityTextsLoadAsNull)
{
    // A save can hold an empty text or none at all. Both become null, so that the rest of the game
    // has a single form of "no activity" to deal with after a load.
    for (const char* text : std::initializer_list<const char*>{"", nullptr})
    {
        auto r = mrt::New<CharacterSaveRecord>();
        r->activity = text ? mrt::Str(text) : nullptr;
        r->nextActivity = text ? mrt::Str(text) : nullptr;
        mrt::Ref<Character> c = Character::FromSaveData(office.world.container, r);
        EXPECT_FALSE(c->activity);
        EXPECT_FALSE(c->nextActivity);
    }
}

TEST_F(CharacterSaveTest, PointsInFlightComeBackAsCopies)
{
    mrt::Ref<Character> c = office.Hire();
    for (int id : {5, 6})
    {
        auto p = mrt::New<Game::PendingPoint>();
        p->pointId = id;
        p->kind = mrt::Str("tech");
        p->lifetime = 1200;
        // The two points get different times, 500 and 600, so that a mixed-up order would be
        // noticed.
        p->createdAt = 100.0 * id;
        p->delay = 30;
        c->pendingPoints->Add(p);
    }
    mrt::Ref<CharacterSaveRecord> r = c->ToSaveData();
    ASSERT_EQ(r->pendingPoints->Count(), 2);
    // The record holds its own point objects. If it shared them, a point that moved on after the
    // save would change the record as well.
    EXPECT_NE((*r->pendingPoints)[0].Get(), (*c->pendingPoints)[0].Get());
    mrt::Ref<Character> back = RoundTrip(r);
    ASSERT_EQ(back->pendingPoints->Count(), 2);
    for (int i = 0; i < 2; ++i)
    {
        // The comparison goes back to the live character and not to the record, so it covers both
        // copies: into the record and out of the JSON.
        const auto& a = (*c->pendingPoints)[i];
        const auto& b = (*back->pendingPoints)[i];
        EXPECT_EQ(b->pointId, a->pointId);
        EXPECT_EQ(StaffTest::Text(b->kind), "tech");
        EXPECT_EQ(b->createdAt, a->createdAt);
        EXPECT_EQ(b->delay, a->delay);
        EXPECT_EQ(b->lifetime, 1200);
    }
}

TEST_F(CharacterSaveTest, SavingACharacterWithoutAViewMakesTheView)
{
    mrt::Ref<Character> c = office.Hire();
    // With true the lookup only finds and creates nothing, so it comes back empty before the save
    // and can be used again afterwards without spoiling the result.
    ASSERT_FALSE(office.views->FindOrCreateView(c.Get(), true));
    // Saving is not a pure read: it needs the view and has it made. Code that saves must expect
    // views to exist afterwards.
    c->ToSaveData();
    EXPECT_TRUE(office.views->FindOrCreateView(c.Get(), true));
}

// A name the game gave (the founder's default) is kept by its key and reads
// in the language of the moment, also in a save loaded in another language;
// a typed name, and every name of a save written before, stays as it is.
TEST_F(CharacterSaveTest, AGivenNameFollowsTheLanguageAndATypedOneStaysAsTyped)
{
    const auto setText = [](const char* text) {
        auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
        entry->Text = mrt::Str(text);
        // Setting the entry again under the same key stands in for a change of language.
        TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::Str("company_founder_name"), entry);
    };
    // The table is shared by the whole program, so it is reset before the test and again at its
    // end; otherwise the founder text would leak into other tests.
    TallowinCommonCore::Localization::ResetForTests();
    setText("Founder");
    auto given = mrt::New<Character>();
    // This stores the key together with its present text, whereas the typed name below has the
    // same text and no key. Only the key tells the two apart.
    given->SetDefaultName(mrt::Str("company_founder_name"));
    auto typed = mrt::New<Character>();
    typed->name = mrt::Str("Founder");
    EXPECT_EQ(given->name->ToUtf8(), "Founder");
    // The records have to be taken before the text changes, so that they carry the old wording and
    // loading is what renews it.
    const mrt::Ref<CharacterSaveRecord> givenRecord = given->ToSaveData(), typedRecord = typed->ToSaveData();
    auto before = given->ToSaveData();
    // Without its key, the record looks like one written before keys were saved.
    before->nameKey = nullptr;

    setText("Gründer");
    // A name already in memory is refreshed by this call; for the typed one it does nothing.
    given->LocalizeName();
    typed->LocalizeName();
    EXPECT_EQ(given->name->ToUtf8(), "Gründer");
    EXPECT_EQ(given->NameText().Shown()->ToUtf8(), "Gründer");
    EXPECT_EQ(typed->name->ToUtf8(), "Founder");
    EXPECT_EQ(RoundTrip(givenRecord)->name->ToUtf8(), "Gründer") << "saved in English, loaded in German";
    EXPECT_EQ(RoundTrip(typedRecord)->name->ToUtf8(), "Founder");
    EXPECT_EQ(RoundTrip(before)->name->ToUtf8(), "Founder") << "a save of before keeps the name it holds";
    TallowinCommonCore::Localization::ResetForTests();
}

}  // namespace CharacterSaveTestsFile
