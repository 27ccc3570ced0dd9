/*
 * Checks that component settings survive being stored and loaded, through both the plain binary
 * reader and the type-tree reader. Each test changes a source component from its defaults, writes
 * it once, then reads the same bytes into new targets, one pass per reader.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "managed/ui/EventSystems/Tests/EventSystemsTestSupport.h"
#include "managed/ui/EventSystems/Tests/StoredFormSupport.h"

namespace StoredFormTestsFile
{
    using namespace EventSystemsTest;

    using namespace StoredFormTest;

    using StoredForm = Fixture;

    TEST_F(StoredForm, TheEventSystemsSettingsRoundTrip)
    {
        const mrt::Ref<VE::GameObject> first = NewGameObject("First");
        const mrt::Ref<UI::EventSystem> source = Add<UI::EventSystem>(NewGameObject("Source"));
        // The three settings cover an object reference, a bool and an integer, and each gets a
        // value that differs from its default.
        source->set_firstSelectedGameObject(first);
        source->set_sendNavigationEvents(false);
        source->set_pixelDragThreshold(24);
        const dynamic_array<uint8_t> data = Write(source.Get());

        for (bool withTree : {false, true})
        {
            SCOPED_TRACE(withTree ? "type tree" : "binary");
            // A new target in each pass keeps values loaded by the first reader from hiding a
            // failure of the second.
            const mrt::Ref<UI::EventSystem> target = Add<UI::EventSystem>(NewGameObject("Target"));
            // The defaults are checked before reading, so the later expectations can only hold if
            // the read itself changed the fields.
            EXPECT_TRUE(target->get_sendNavigationEvents());
            EXPECT_EQ(target->get_pixelDragThreshold(), 10);
            ASSERT_TRUE(withTree ? ReadWithOwnTree(source.Get(), target.Get(), data) : ReadBinary(target.Get(), data));
            // The reference has to come back as the very same game object.
            EXPECT_EQ(target->get_firstSelectedGameObject(), first);
            EXPECT_FALSE(target->get_sendNavigationEvents());
            EXPECT_EQ(target->get_pixelDragThreshold(), 24);
        }
    }

    TEST_F(StoredForm, ThePhysicsRaycastersSettingsRoundTrip)
    {
        const mrt::Ref<UI::PhysicsRaycaster> source3D = Add<UI::PhysicsRaycaster>(NewGameObject("Source3D"));
        const mrt::Ref<UI::Physics2DRaycaster> source2D = Add<UI::Physics2DRaycaster>(NewGameObject("Source2D"));
        // The 2D raycaster goes through a reference to the 3D type, so one loop sets and checks
        // the shared settings on both.
        for (const mrt::Ref<UI::PhysicsRaycaster>& source : {source3D, mrt::Ref<UI::PhysicsRaycaster>(source2D)})
        {
            EXPECT_EQ(source->get_eventMask(), -1);
            EXPECT_EQ(source->get_maxRayIntersections(), 0);
            // 0x105 is 261, with bits 0, 2 and 8 set, so it differs clearly from the default of
            // -1, where all bits are set.
            source->set_eventMask(0x105);
            source->set_maxRayIntersections(3);
        }
        const dynamic_array<uint8_t> data3D = Write(source3D.Get()), data2D = Write(source2D.Get());
        for (bool withTree : {false, true})
        {
            const mrt::Ref<UI::PhysicsRaycaster> target3D = Add<UI::PhysicsRaycaster>(NewGameObject("Target3D"));
            const mrt::Ref<UI::Physics2DRaycaster> target2D = Add<UI::Physics2DRaycaster>(NewGameObject("Target2D"));
            // Each component is read from its own bytes, and a failed read stops the test before
            // the values are compared.
            ASSERT_TRUE(withTree ? ReadWithOwnTree(source3D.Get(), target3D.Get(), data3D) : ReadBinary(target3D.Get(), data3D));
            ASSERT_TRUE(withTree ? ReadWithOwnTree(source2D.Get(), target2D.Get(), data2D) : ReadBinary(target2D.Get(), data2D));
            for (const mrt::Ref<UI::PhysicsRaycaster>& target : {target3D, mrt::Ref<UI::PhysicsRaycaster>(target2D)})
            {
                EXPECT_EQ(target->get_eventMask(), 0x105);
                EXPECT_EQ(target->get_maxRayIntersections(), 3);
            }
        }
    }
}
