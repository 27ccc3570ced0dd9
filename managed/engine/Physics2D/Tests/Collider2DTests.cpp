#include <gtest/gtest.h>

#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace Collider2DTestsFile
{
    namespace VE = VezozEngine;

    class Collider2DTest : public EngineTest::EngineFixture
    {
    protected:
        // A 2 x 1 box offset by (0.5, 0) on an object at (10, 5), scaled 2.
        mrt::Ref<VE::BoxCollider2D> Box(float degrees)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject("Figure");
            go->get_transform()->set_position(VE::Vector3(10, 5, 3));
            go->get_transform()->set_localScale(VE::Vector3(2, 2, 1));
            go->get_transform()->set_rotation(VE::Quaternion::Euler(0, 0, degrees));
            mrt::Ref<VE::BoxCollider2D> box = go->AddComponent<VE::BoxCollider2D>();
            box->set_size(VE::Vector2(2, 1));
            box->set_offset(VE::Vector2(0.5f, 0));
            return box;
        }
    };

    TEST_F(Collider2DTest, APointInsideTheBoxOverlapsAndOneOutsideDoesNot)
    {
        mrt::Ref<VE::BoxCollider2D> box = Box(0);
        // The box covers x 9..13 and y 4..6 in the world.
        struct Case { float x, y; bool inside; };
        for (const Case& c : {Case{11, 5, true}, Case{9, 4, true}, Case{12.9f, 5.9f, true}, Case{8.9f, 5, false},
                              Case{11, 6.1f, false}, Case{0, 0, false}})
            EXPECT_EQ(c.inside, box->OverlapPoint(VE::Vector2(c.x, c.y))) << c.x << ", " << c.y;
    }

    TEST_F(Collider2DTest, ARotatedBoxTestsThePointInItsOwnAxes)
    {
        mrt::Ref<VE::BoxCollider2D> box = Box(90);
        // A quarter turn: the box's x runs up the world's y, 4 long from
        // y 4 to 8, and 2 wide from x 9 to 11.
        EXPECT_TRUE(box->OverlapPoint(VE::Vector2(10, 7.5f)));
        EXPECT_TRUE(box->OverlapPoint(VE::Vector2(9.1f, 4.1f)));
        EXPECT_FALSE(box->OverlapPoint(VE::Vector2(12.5f, 5)));
        EXPECT_FALSE(box->OverlapPoint(VE::Vector2(10, 3.5f)));
    }

    TEST_F(Collider2DTest, AFlatTransformHoldsNoPoint)
    {
        mrt::Ref<VE::BoxCollider2D> box = Box(0);
        box->get_transform()->set_localScale(VE::Vector3(0, 0, 1));
        EXPECT_FALSE(box->OverlapPoint(VE::Vector2(10, 5)));
    }
}
