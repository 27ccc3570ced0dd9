/*
 * Looks up layers and sorting layers through the managed bindings, both with a tag manager in its
 * slot and with the slot empty. The fixture installs a fresh manager for each test, and the
 * bindings find it through the slot rather than through an argument.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/BaseClasses/TagManagerBindings.h"

namespace
{
    class TagManagerBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            tags = CreateObjectOfType<TagManager>();
            SetManagerInSlot(kTagManagerSlot, tags);
        }
        void TearDown() override
        {
            // Empties the slot before the manager is destroyed, so the slot does not keep a
            // dangling pointer.
            SetManagerInSlot(kTagManagerSlot, nullptr);
            DestroySingleObject(tags);
        }
        TagManager* tags = nullptr;
    };
}

TEST_F(TagManagerBindingsTest, LayerNamesResolveAndUnknownNamesGiveMinusOne)
{
    tags->RegisterLayer(9, core::string("Ground"));
    EXPECT_EQ(LayerMaskBindings::NameToLayer(mrt::Str(u"Ground").Get()), 9);
    EXPECT_EQ(LayerMaskBindings::NameToLayer(mrt::Str(u"Nowhere").Get()), -1);
    EXPECT_EQ(LayerMaskBindings::NameToLayer(nullptr), -1);
}

TEST_F(TagManagerBindingsTest, SortingLayerLookups)
{
    // Zero is the answer for an unknown name and also a valid ID, so a result of 0 does not tell
    // the two apart.
    EXPECT_EQ(SortingLayerBindings::NameToID(mrt::Str(u"").Get()), 0);
    EXPECT_EQ(SortingLayerBindings::NameToID(mrt::Str(u"Nothing").Get()), 0);
    EXPECT_TRUE(SortingLayerBindings::IsValid(0));
    EXPECT_FALSE(SortingLayerBindings::IsValid(12345));
    EXPECT_EQ(SortingLayerBindings::GetLayerValueFromID(0), 0);
    EXPECT_EQ(SortingLayerBindings::GetLayerValueFromID(12345), 0);
}

TEST(TagManagerBindingsWithoutManagers, AnswerAsForUnknownNames)
{
    // Clears the slot explicitly, so the result does not depend on which tests ran earlier.
    // Without a manager even "Default" is unknown, yet ID 0 stays valid.
    SetManagerInSlot(kTagManagerSlot, nullptr);
    EXPECT_EQ(LayerMaskBindings::NameToLayer(mrt::Str(u"Default").Get()), -1);
    EXPECT_EQ(SortingLayerBindings::NameToID(mrt::Str(u"Default").Get()), 0);
    EXPECT_TRUE(SortingLayerBindings::IsValid(0));
    EXPECT_FALSE(SortingLayerBindings::IsValid(7));
}
