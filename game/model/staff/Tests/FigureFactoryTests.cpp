/*
 * Checks which sprites FigureFactory picks for the office and for its staff, and how it stacks and
 * tints them. Each test runs on a FigureWorld whose asset registry it fills with recognisable ids,
 * asks the factory for a figure, and reads asset, sorting order, position and colour back from the
 * headless views. The factory reports new figures to an owner, which here just records them.
 * Office pictures depend on the company's office level and on positions in the registry, whereas
 * staff parts are found by ids built from pose, seat, head and type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/model/staff/Tests/OfficeTestSupport.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/CharacterViewGroup.h"

// This file's own names: its test program compiles as one unit.
namespace FigureFactoryTestsFile
{

using Game::FigureFactory;
using namespace OfficeTest;

namespace
{
    // Keeps bare pointers without owning the figures. The tests look just at how many were
    // attached, so it does not matter if a figure is gone before its owner.
    struct Owner final : Game::IFigureOwner
    {
        void AttachFigure(Game::CharacterViewBase* f) override { attached.push_back(f); }
        std::vector<Game::CharacterViewBase*> attached;
    };

    class FigureFactoryTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes up first and goes down last, so the world and its container
            // are built and disposed while it is still in place.
            EngineFixture::SetUp();
            world = std::make_unique<FigureWorld>();
            company = mrt::New<Game::Company>();
            world->director->company = company;
            // The office variants and the foreground variants at their positions.
            for (int i = 0; i < 102; ++i)
                world->assets->entries->Add(PoseAsset("entry" + std::to_string(i)));
            factory = world->container->Resolve<FigureFactory>();
            // Pure red and pure blue differ in both channels that are checked, so a look at red
            // and blue tells the two tints apart, and an untinted white part from either.
            world->config->TintColorA = VezozEngine::Color(1, 0, 0, 1);
            world->config->TintColorB = VezozEngine::Color(0, 0, 1, 1);
        }
        void TearDown() override
        {
            world.reset();
            EngineFixture::TearDown();
        }
        mrt::Ref<Game::Character> Staff(int32_t seat, int32_t head, int32_t type)
        {
            // Built by hand and not by the container, so the director is set here. The head goes
            // into appearanceA and the type into appearanceB, the two values from which the part
            // ids are formed.
            mrt::Ref<Game::Character> c = mrt::New<Game::Character>();
            c->director = world->director;
            c->seat = seat;
            c->condition->appearanceA = head;
            c->condition->appearanceB = type;
            return c;
        }
        Game::HeadlessSpriteView* View(Game::CharacterViewBase* f)
        {
            // The cast is unchecked, so f must be a single figure. For a group, pass its parts one
            // by one.
            return world->ViewOf(static_cast<Game::ActivityFigure*>(f));
        }
        std::unique_ptr<FigureWorld> world;
        mrt::Ref<Game::Company> company;
        mrt::Ref<FigureFactory> factory;
    };
}

TEST_F(FigureFactoryTest, OfficeVariantsFollowTheOfficeLevel)
{
    Owner owner;
    company->officeLevel = 4;
    mrt::Ref<Game::ActivityFigure> v = factory->CreateOfficeVariant(&owner, false, 1.0);
    ASSERT_TRUE(v);
    // Level 4 takes the entry at position 3, as levels count from 1 and positions from 0.
    EXPECT_EQ(mrt::ToUtf8(world->ViewOf(v.Get())->assetId), "entry3");
    EXPECT_EQ(world->ViewOf(v.Get())->sortingOrder, 4000);
    EXPECT_FLOAT_EQ(static_cast<float>(world->ViewOf(v.Get())->localX), -0.624f);
    EXPECT_FLOAT_EQ(static_cast<float>(world->ViewOf(v.Get())->localY), 0.83f);
    ASSERT_EQ(owner.attached.size(), 1u);

    // With the flag set, level 4 has no variant. Level 5 has none even without it. In both cases
    // the result is null and nothing is attached, so the owner still holds the one figure from
    // before.
    EXPECT_FALSE(factory->CreateOfficeVariant(&owner, true, 1.0));
    company->officeLevel = 5;
    EXPECT_FALSE(factory->CreateOfficeVariant(&owner, false, 1.0));
    EXPECT_EQ(owner.attached.size(), 1u);

    const struct
    {
        int32_t level;
        const char* foreground;
        float x, y;
    } cases[] = {{1, "entry100", -0.681f, 0.622f}, {2, "entry101", -0.681f, 0.622f}, {3, "entry100", -0.681f, 0.622f}, {0, "entry100", 0, 0}};
    for (const auto& c : cases)
    {
        company->officeLevel = c.level;
        mrt::Ref<Game::ActivityFigure> f = factory->CreateForegroundVariant(&owner, 1.0);
        EXPECT_EQ(mrt::ToUtf8(world->ViewOf(f.Get())->assetId), c.foreground) << c.level;
        EXPECT_EQ(world->ViewOf(f.Get())->sortingOrder, 4000);
        VezozEngine::Vector3 at = FigureFactory::GetOfficeVariantOffset(company.Get());
        EXPECT_FLOAT_EQ(at.x, c.x);
        EXPECT_FLOAT_EQ(at.y, c.y);
    }
}

TEST_F(FigureFactoryTest, AFigureIsComposedOfItsPartsInOrder)
{
    Owner owner;
    company->officeLevel = 1;
    mrt::Ref<Game::Character> c = Staff(1, 3, 10);
    mrt::Ref<Game::CharacterViewBase> f = factory->CreateActivityFigure(&owner, mrt::Str("work"), c.Get(), 1.1);
    // A staff pose comes as a group of parts, and the cast below relies on this check.
    ASSERT_TRUE(f && f->IsGroup());
    auto* group = static_cast<Game::CharacterViewGroup*>(f.Get());
    EXPECT_EQ(group->baseFactorA, 1);
    EXPECT_EQ(group->baseFactorB, 1);
    std::vector<std::string> ids;
    for (int32_t i = 0; i < group->parts->Count(); ++i)
    {
        Game::HeadlessSpriteView* v = View((*group->parts)[i].Get());
        ids.push_back(v->ToString()->ToUtf8());
        EXPECT_EQ(v->sortingOrder, 4000);
        // The rate given to the factory has to reach every part, or the parts of one body would
        // run out of step.
        EXPECT_EQ((*group->parts)[i]->rateFactor, 1.1);
    }
    // No staff parts are registered in this test. A missing asset does not drop its part: the view
    // is made without one, so the group keeps five parts and their positions stay fixed.
    EXPECT_EQ(ids, (std::vector<std::string>{"sprite view (no asset)", "sprite view (no asset)", "sprite view (no asset)",
                                             "sprite view (no asset)", "sprite view (no asset)"}));
    // The owner receives the five parts one by one; the group itself is not attached.
    EXPECT_EQ(owner.attached.size(), 5u);
}

TEST_F(FigureFactoryTest, PartIdsOrdersAndTintsBySeatAndType)
{
    // Register every part a figure may ask for, so the ids can be read back.
    const char* prefixes[] = {"work", "break", "alt", "stand"};
    // Four poses, each in a plain and a side set, with 9 fixed parts and 12 pairs of head and
    // detail, make 4 * 2 * (9 + 24) = 264 entries.
    for (const char* p : prefixes)
        for (const char* set : {"", "_side"})
        {
            for (const char* t : {"_base", "_body_a", "_body_b", "_cloth_1", "_cloth_2", "_cloth_3", "_cloth_4", "_cloth_5", "_cloth_6"})
                world->assets->entries->Add(PoseAsset(std::string(p) + set + t));
            for (int n = 1; n <= 12; ++n)
            {
                world->assets->entries->Add(PoseAsset(std::string(p) + set + "_n" + std::to_string(n) + "_head"));
                world->assets->entries->Add(PoseAsset(std::string(p) + set + "_n" + std::to_string(n) + "_detail"));
            }
        }
    company->officeLevel = 2;
    const struct
    {
        int32_t seat;
        const char* key;
        int32_t head, type;
        std::vector<std::string> ids;
        std::vector<int32_t> orders;
        float clothRed, clothBlue;
    } cases[] = {
        {1, "work", 3, 10, {"work_base", "work_body_a", "work_cloth_4", "work_n3_head", "work_n10_detail"}, {4000, 4000, 4000, 4000, 4000}, 0, 1},
        {1, "work", 0, 4, {"work_base", "work_body_b", "work_cloth_1", "work_n1_head", "work_n4_detail"}, {4000, 4000, 4000, 4000, 4000}, 1, 0},
        {2, "work", 2, 4, {"work_side_base", "work_side_body_b", "work_side_cloth_1", "work_side_n2_head", "work_side_n4_detail"}, {0, 0, 2000, 2000, 2000}, 0, 1},
        {2, "work", 2, 11, {"work_side_base", "work_side_body_a", "work_side_cloth_4", "work_side_n2_head", "work_side_n11_detail"}, {0, 0, 2000, 2000, 2000}, 1, 0},
        // Only the first pose is tinted.
        {1, "break", 1, 4, {"break_base", "break_body_b", "break_cloth_1", "break_n1_head", "break_n4_detail"}, {4000, 4000, 4000, 4000, 4000}, 1, 1},
        {1, "work_alt", 1, 9, {"alt_base", "alt_body_a", "alt_cloth_3", "alt_n1_head", "alt_n9_detail"}, {4000, 4000, 4000, 4000, 4000}, 1, 1},
        {1, "idle", 1, 2, {"stand_base", "stand_body_b", "stand_cloth_6", "stand_n1_head", "stand_n2_detail"}, {4000, 4000, 4000, 4000, 4000}, 1, 1},
    };
    for (const auto& c : cases)
    {
        Owner owner;
        mrt::Ref<Game::Character> staff = Staff(c.seat, c.head, c.type);
        mrt::Ref<Game::CharacterViewBase> f = factory->CreateActivityFigure(&owner, mrt::Str(c.key), staff.Get(), 1.0);
        auto* group = static_cast<Game::CharacterViewGroup*>(f.Get());
        std::vector<std::string> ids;
        std::vector<int32_t> orders;
        for (int32_t i = 0; i < group->parts->Count(); ++i)
        {
            Game::HeadlessSpriteView* v = View((*group->parts)[i].Get());
            // A part without an asset shows up as a question mark, so the comparison names the
            // missing position instead of failing on a null id.
            ids.push_back(v->assetId ? v->assetId->ToUtf8() : "?");
            orders.push_back(v->sortingOrder);
        }
        EXPECT_EQ(ids, c.ids) << c.key << " " << c.type;
        EXPECT_EQ(orders, c.orders) << c.key << " " << c.type;
        // The cloth is the third part of the group, and it is the part whose colour is checked.
        Game::HeadlessSpriteView* cloth = View((*group->parts)[2].Get());
        EXPECT_EQ(cloth->color[0], c.clothRed) << c.key << " " << c.type;
        EXPECT_EQ(cloth->color[2], c.clothBlue) << c.key << " " << c.type;
    }
}

TEST_F(FigureFactoryTest, KeysOutsideTheFiveGiveNoFigure)
{
    Owner owner;
    company->officeLevel = 1;
    mrt::Ref<Game::Character> c = Staff(0, 1, 1);
    EXPECT_FALSE(factory->CreateActivityFigure(&owner, nullptr, c.Get(), 1.0));
    // Keys are compared with their case, so a capital letter already makes a key unknown. An
    // unknown key and a null key both give null and attach nothing.
    EXPECT_FALSE(factory->CreateActivityFigure(&owner, mrt::Str("Work"), c.Get(), 1.0));
    EXPECT_TRUE(owner.attached.empty());
    mrt::Ref<Game::CharacterViewBase> office = factory->CreateActivityFigure(&owner, mrt::Str("office"), c.Get(), 1.0);
    ASSERT_TRUE(office);
    // The office key is the exception among the five: it gives a single figure, attached once,
    // where the staff poses give a group of five parts.
    EXPECT_FALSE(office->IsGroup());
    EXPECT_EQ(owner.attached.size(), 1u);
}

}  // namespace FigureFactoryTestsFile
