/*
 * Checks the name tag of a staff member, the rule for who counts as busy, and several small record
 * and helper classes. The tag tests pass characters to Show and read the name, icon and position
 * back. That position follows Character's IsBusy, which depends on the member's state and, through
 * its director, on the company's office level. The record tests look at default values, logging
 * and a change of parent.
 */
#include <gtest/gtest.h>

#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffState.h"
#include "game/ui/widgets/CharacterTagView.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "game/ui/widgets/WidgetRecords.h"
#include "game/ui/widgets/WidgetTexts.h"

namespace CharacterTagAndRecordsTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;
    using Game::Character;
    using Game::CharacterTagView;
    using Game::StaffState;
    using TallowinCommonCore::LogLevel;

    class CharacterTagTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            director = mrt::New<OneCompanyDirector>();
            mrt::Ref<VE::GameObject> go = UiObject("Tag");
            // The text has to exist before Awake: the fixture never assigns nameText, so the view
            // must find it among its children.
            UiObject("Name", go)->AddComponent<MTX_CanvasText>();
            tag = go->AddComponent<CharacterTagView>();
            tag->Awake();
            tag->registry = mrt::New<Game::GameDataRegistry>();
            settingsHolder = NewGameObject("Settings");
            // The settings live on an object of their own, which TearDown destroys before the base
            // fixture cleans up.
            settings = AddIdGlyphSettings(settingsHolder, [] { return NewSprite(); });
            tag->icon = UiObject("Icon", go)->AddComponent<Game::VectorImage>();
            tag->normalAnchor = UiObject("Normal", go)->get_transform();
            // The two anchors differ in height, 10 against 40, so the y of the moved transform
            // tells which one was used.
            tag->normalAnchor->set_localPosition(VE::Vector3(0, 10, 0));
            tag->busyAnchor = UiObject("Busy", go)->get_transform();
            tag->busyAnchor->set_localPosition(VE::Vector3(0, 40, 0));
            tag->moved = UiObject("Moved", go)->get_transform();
            // Level 2 is the lowest office level at which a member can be busy. At level 1 the
            // busy anchor would never be used.
            director->company->officeLevel = 2;
        }
        // The director is set on each member, because IsBusy answers false without one.
        mrt::Ref<Character> Member(const char* id, const char* name, int32_t state = StaffState::Idle)
        {
            mrt::Ref<Character> c = mrt::New<Character>();
            c->id = mrt::Str(id);
            c->name = mrt::Str(name);
            c->state = state;
            c->director = director;
            return c;
        }
        std::string Name() const { return mrt::ToUtf8(tag->nameText->get_Text()); }
        float MovedY() const { return tag->moved->get_localPosition().y; }

        void TearDown() override
        {
            VE::Object::DestroyImmediate(settingsHolder);
            WidgetFixture::TearDown();
        }

        mrt::Ref<CharacterTagView> tag;
        mrt::Ref<VE::GameObject> settingsHolder;
        mrt::Ref<Game::GameConfig> settings;
        mrt::Ref<OneCompanyDirector> director;
    };

    TEST_F(CharacterTagTest, ShowsTheNameAndTheAssignmentIconAndHidesTheNameForNone)
    {
        mrt::Ref<Character> c = Member("c1", "Ada Quill");
        tag->Show(c);
        EXPECT_EQ(Name(), "Ada Quill");
        EXPECT_FALSE(tag->icon->get_gameObject()->get_activeSelf()) << "no assignment";

        // The same character is shown again with an assignment, so the icon must be switched on by
        // Show and not only at creation.
        c->assignedItem = mrt::New<Game::ResearchItem>();
        c->assignedItem->Category = mrt::Str("graphics");
        tag->Show(c);
        EXPECT_TRUE(tag->icon->get_gameObject()->get_activeSelf());
        EXPECT_EQ(tag->icon->get_sprite(), settings->FindById(0)) << "the settings' glyph of the graphics category";

        // The member does have a name, "Hidden", so it is the id alone that empties the text. The
        // id is a UTF-16 constant and is converted for the helper.
        tag->Show(Member(std::string(mrt::Utf16ToUtf8(Game::WidgetTexts::kNamelessCharacterId)).c_str(), "Hidden"));
        EXPECT_EQ(Name(), "") << "the fixed id has no name";
        tag->Show(nullptr);
        // With no character the name's object is switched off, whereas the fixed id above only
        // leaves its text empty.
        EXPECT_FALSE(tag->nameText->get_gameObject()->get_activeSelf());
    }

    TEST_F(CharacterTagTest, ABusyMemberSitsAtTheBusyAnchorUntilTheNextShowAfterIt)
    {
        mrt::Ref<Character> c = Member("c1", "Ada", StaffState::Researching);
        tag->Show(c);
        EXPECT_EQ(MovedY(), 40.0f);
        c->state = StaffState::Idle;
        // Changing the state moves nothing by itself. The tag stays at the busy anchor until Show
        // reads the state again.
        EXPECT_EQ(MovedY(), 40.0f);
        tag->Show(c);
        EXPECT_EQ(MovedY(), 10.0f);
    }

    // Uses no fixture, so it has to register the test classes itself before it creates the
    // director.
    TEST(CharacterBusy, OnlyInTheLargerOfficesAndOnlyResearchingOnAContractOrResting)
    {
        struct Case
        {
            int32_t officeLevel;
            int32_t state;
            bool busy;
        };
        RegisterTestClasses();
        auto director = mrt::New<OneCompanyDirector>();
        auto c = mrt::New<Character>();
        EXPECT_FALSE(c->IsBusy()) << "without a director nobody is busy";
        c->director = director;
        // Researching appears at levels 1, 2 and 5 to mark both ends of the range: only levels 2
        // to 4 can give busy. The level 3 cases then show that being reserved, developing, engine
        // work and idling do not count.
        for (Case k : {Case{1, StaffState::Researching, false}, {2, StaffState::Researching, true}, {4, StaffState::ContractWork, true},
                       {3, StaffState::Vacation, true}, {3, StaffState::Reserved, false}, {3, StaffState::Developing, false},
                       {3, StaffState::EngineWork, false}, {3, StaffState::Idle, false}, {5, StaffState::Researching, false}})
        {
            director->company->officeLevel = k.officeLevel;
            c->state = k.state;
            EXPECT_EQ(c->IsBusy(), k.busy) << k.officeLevel << " " << k.state;
        }
    }

    class WidgetRecordsTest : public WidgetFixture
    {
    };

    // Two calls log two errors, one each, and a null argument is reported and returned like any
    // other.
    TEST_F(WidgetRecordsTest, PassThroughReportsOneErrorAndReturnsItsArgument)
    {
        auto logger = mrt::New<Game::PassThroughLogger>();
        auto record = mrt::New<Game::PairRecord>();
        EXPECT_EQ(logger->Report(record).Get(), record.Get());
        EXPECT_EQ(logger->Report(nullptr), nullptr);
        EXPECT_EQ(Count(LogLevel::Error), 2);
    }

    TEST_F(WidgetRecordsTest, RecordsHoldTheirDefaults)
    {
        auto triple = mrt::New<Game::KeyTriple>();
        // Stops the test here if the array has another length, as the loop below reads three
        // entries by index.
        ASSERT_EQ(triple->keys->Length(), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(mrt::ViewOf((*triple->keys)[i]), std::u16string_view(Game::WidgetTexts::kKeyTripleKeys[i]));
        auto pair = mrt::New<Game::ListPairRecord>();
        ASSERT_TRUE(pair->first && pair->second);
        EXPECT_EQ(pair->first->Count(), 0);
        // The two lists must be separate objects, or an entry added to one would show up in the
        // other.
        EXPECT_NE(pair->first.Get(), pair->second.Get());
        // The two flags get different values, so a constructor that swapped them would fail.
        auto options = mrt::New<Game::ListFillOptions>(true, false, pair, 7);
        EXPECT_TRUE(options->stopRunningFills);
        EXPECT_FALSE(options->runPreStep);
        EXPECT_EQ(options->context.Get(), pair.Get());
        EXPECT_EQ(options->number, 7);
    }

    TEST_F(WidgetRecordsTest, ReparentOnStartKeepsTheWorldPosition)
    {
        mrt::Ref<VE::GameObject> parent = NewGameObject("Parent");
        parent->get_transform()->set_position(VE::Vector3(5, 5, 5));
        mrt::Ref<VE::GameObject> child = NewGameObject("Child");
        child->get_transform()->set_position(VE::Vector3(8, 1, -2));
        mrt::Ref<Game::ReparentOnStart> mover = NewGameObject("Mover")->AddComponent<Game::ReparentOnStart>();
        mover->parent = parent->get_transform();
        mover->toMove = child->get_transform();
        // Start is called directly, after both transforms are set, so no frame has to run.
        mover->Start();
        EXPECT_EQ(child->get_transform()->get_parent(), parent->get_transform());
        const VE::Vector3 p = child->get_transform()->get_position();
        EXPECT_FLOAT_EQ(p.x, 8.0f);
        EXPECT_FLOAT_EQ(p.y, 1.0f);
        EXPECT_FLOAT_EQ(p.z, -2.0f);
        // The world x stays at 8 under a parent at 5, so the local x must become 8 - 5 = 3. This
        // shows that the child was really attached and its local position recalculated.
        EXPECT_FLOAT_EQ(child->get_transform()->get_localPosition().x, 3.0f);
    }
}
