/*
 * Checks when a screen point is free for dragging, given the rectangles of the blockers currently
 * listed. A blocker enters a static list when it is enabled and leaves it when disabled, and the
 * checker tests a point against that list. Because the list is not owned by a fixture, it is
 * emptied after each test.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/KitTestSupport.h"
#include "game/rules/DragBlockers.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace DragBlockersTestsFile
{
    namespace VE = VezozEngine;
    using Game::DragBlockChecker;
    using Game::DragBlocker;

    class DragBlockersTest : public GameTest::TimedFixture
    {
    protected:
        void TearDown() override
        {
            // One test adds a rectangle by hand, which no disabling is sure to remove; left in the
            // list it would reach the next test.
            Game::DragBlocker::ActiveBlockers()->Clear();
            TimedFixture::TearDown();
        }
        // A blocker whose screen rectangle is x 100..200, y 50..90.
        mrt::Ref<DragBlocker> Blocker(const char* name)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject(name);
            mrt::Ref<VE::RectTransform> rect = go->AddComponent<VE::RectTransform>();
            rect->set_sizeDelta(VE::Vector2(100, 40));
            rect->set_position(VE::Vector3(150, 70, 0));
            return go->AddComponent<DragBlocker>();
        }
        mrt::Ref<DragBlockChecker> Checker() { return NewGameObject("Checker")->AddComponent<DragBlockChecker>(); }
    };

    TEST_F(DragBlockersTest, WithoutAnEnabledBlockerEveryPointIsFree)
    {
        mrt::Ref<DragBlockChecker> checker = Checker();
        mrt::Ref<DragBlocker> blocker = Blocker("Panel");
        blocker->set_enabled(false);
        EXPECT_EQ(0, DragBlocker::ActiveBlockers()->Count());
        for (float x : {0.0f, 150.0f, 199.0f})
            EXPECT_TRUE(checker->IsPointFree(nullptr, x, 70));
    }

    TEST_F(DragBlockersTest, TheRectangleHoldsItsLeftAndLowerEdgesButNotItsRightAndUpperOnes)
    {
        mrt::Ref<DragBlockChecker> checker = Checker();
        Blocker("Panel");
        struct Case { float x, y; bool free; };
        // The edges are half open: x = 100 and y = 50 are blocked, x = 200 and y = 90 are free, so
        // adjoining rectangles never share a point.
        for (const Case& c : {Case{100, 70, false}, Case{150, 50, false}, Case{199.5f, 89.5f, false}, Case{200, 70, true},
                              Case{150, 90, true}, Case{99.9f, 70, true}, Case{150, 49.9f, true}})
            EXPECT_EQ(c.free, checker->IsPointFree(nullptr, c.x, c.y)) << c.x << ", " << c.y;
        // The checker keeps the rectangle it looked at last, even though the final point lay
        // outside it.
        EXPECT_FLOAT_EQ(100, checker->get_LastRect().get_x());
        EXPECT_FLOAT_EQ(40, checker->get_LastRect().get_height());
    }

    TEST_F(DragBlockersTest, AnInactiveBlockerStillListedAndAnOffCheckerBlockNothing)
    {
        mrt::Ref<DragBlockChecker> checker = Checker();
        mrt::Ref<DragBlocker> inactive = Blocker("Hidden");
        mrt::Ref<VE::GameObject> parent = NewGameObject("Parent");
        // Passing true keeps the world position, so the hidden blocker still covers the tested
        // point and its inactive state alone must free it.
        inactive->get_transform()->SetParent(parent->get_transform(), true);
        parent->SetActive(false);
        EXPECT_EQ(0, DragBlocker::ActiveBlockers()->Count());
        // As a blocker whose disabling never reached it would stay listed.
        DragBlocker::ActiveBlockers()->Add(inactive->OwnRect);
        EXPECT_TRUE(checker->IsPointFree(nullptr, 150, 70));

        Blocker("Shown");
        EXPECT_FALSE(checker->IsPointFree(nullptr, 150, 70));
        // Switching the checker off overrides the active blocker that held the same point one line
        // earlier.
        checker->set_CheckEnabled(false);
        EXPECT_TRUE(checker->IsPointFree(nullptr, 150, 70));
    }
}
