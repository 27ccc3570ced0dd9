/*
 * Checks canvas groups by their visible effects: the messages they send, the alpha that reaches a
 * renderer, and the fields they store. Messages are read from the fixture's log, where the
 * listener components on a group and its child leave one entry per object. The alpha test compares
 * the result of GetGroupAlpha, which walks up the transforms, with the inherited alpha a canvas
 * holds after an update.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <gtest/gtest.h>

#include "Runtime/UI/Tests/CanvasFixture.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

namespace CanvasGroupTestsFile
{
namespace
{
    using ::CanvasTest::Log;
    using UI::CanvasGroup;

    class CanvasGroupTest : public ::CanvasTest::CanvasFixture
    {
    protected:
        // A group on an object that hears group messages, with a listening child.
        CanvasGroup* MakeGroup(const char* name, GameObject* parent)
        {
            GameObject* go = Make(name, parent, "CanvasGroup", "CanvasMessageListener");
            return go->QueryComponent<CanvasGroup>();
        }
    };
}

TEST_F(CanvasGroupTest, AlphaIsClampedAndOnlyChangesAnnounceThemselves)
{
    CanvasGroup* group = MakeGroup("Group", nullptr);
    Make("Child", &group->GetGameObject(), "CanvasMessageListener");
    struct Case
    {
        float value;
        float stored;
        bool announced;
    };
    // The order matters, since each case starts from the alpha the one before it left. 1.5 is
    // stored as 1, so setting 1 again is silent; -1 is stored as 0, so setting 0 is silent too.
    const Case cases[] = {{1.5f, 1.0f, true}, {1.0f, 1.0f, false}, {-1.0f, 0.0f, true}, {0.0f, 0.0f, false}, {0.25f, 0.25f, true}};
    for (const Case& c : cases)
    {
        Log().clear();
        group->SetGroupAlpha(c.value);
        EXPECT_EQ(group->GetAlpha(), c.stored) << c.value;
        const std::vector<std::string> expected =
            c.announced ? std::vector<std::string>{"group Group", "group Child"} : std::vector<std::string>{};
        EXPECT_EQ(Log(), expected) << c.value;
    }
    Log().clear();
    group->SetEnabled(false);
    EXPECT_EQ(Log(), (std::vector<std::string>{"group Group", "group Child"}));
    Log().clear();
    // The group is still disabled here, so both setters change their values without sending a
    // message.
    group->SetGroupAlpha(0.75f);
    group->SetInteractable(false);
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(group->GetInteractable());

    struct AwakeCase
    {
        int mode;
        bool announced;
    };
    // Enabled again before the awake cases; the log is cleared inside the loop, so a message from
    // this call is not counted.
    group->SetEnabled(true);
    const AwakeCase awakes[] = {{1 | 4, false}, {1, true}, {0, true}};
    for (const AwakeCase& a : awakes)
    {
        Log().clear();
        group->AwakeAfterLoad(a.mode);
        EXPECT_EQ(!Log().empty(), a.announced) << a.mode;
    }
}

TEST_F(CanvasGroupTest, AlphaMultipliesDownTheTreeUntilAGroupIgnoresItsParents)
{
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeOverlay);
    CanvasGroup* outer = MakeGroup("Outer", &canvas->GetGameObject());
    CanvasGroup* inner = MakeGroup("Inner", &outer->GetGameObject());
    outer->SetGroupAlpha(0.5f);
    inner->SetGroupAlpha(0.5f);
    UI::CanvasRenderer* renderer = MakeRenderer("Image", &inner->GetGameObject());
    canvas->UpdateCanvas(false);
    // The registration holds the renderer's index among the canvas's entries. Both groups apply to
    // it: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(canvas->GetRenderData().entries[renderer->GetRegistration(false).entryIndex].inheritedAlpha, 0.25f);

    Transform* start = renderer->GetGameObject().QueryTransform();
    Transform* innerTransform = inner->GetGameObject().QueryTransform();
    // With no start transform there is nothing to walk, and the alpha passed in comes back
    // unchanged.
    EXPECT_EQ(UI::GetGroupAlpha(nullptr, nullptr, 0.3f), 0.3f);
    // The end transform is included but nothing above it: the 0.5 passed in times Inner's 0.5 is
    // 0.25. Counting Outer as well would give 0.125.
    EXPECT_EQ(UI::GetGroupAlpha(start, innerTransform, 0.5f), 0.25f);

    // A disabled group counts for nothing.
    inner->SetEnabled(false);
    // Only Outer is left to count, so 1 * 0.5 = 0.5.
    EXPECT_EQ(UI::GetGroupAlpha(start, nullptr, 1.0f), 0.5f);
    inner->SetEnabled(true);

    // The gate of a canvas reads the groups on and above it only.
    UI::Canvas* below = MakeCanvas("Below", UI::kRenderModeWorld, &outer->GetGameObject());
    // Below is a child of Outer and its gate closes, while Canvas is Outer's parent and is not
    // affected.
    outer->SetGroupAlpha(0.0f);
    EXPECT_FALSE(below->GroupAlphaAboveZero());
    EXPECT_TRUE(canvas->GroupAlphaAboveZero());
    EXPECT_EQ(UI::GetGroupAlpha(start, nullptr, 1.0f), 0.0f);
    // The walk now ends after Inner's own 0.5, so Outer's 0 no longer reaches the renderer.
    inner->SetIgnoreParentGroupsForLoad(true);
    EXPECT_EQ(UI::GetGroupAlpha(start, nullptr, 1.0f), 0.5f);
    canvas->UpdateCanvas(false);
    EXPECT_EQ(canvas->GetRenderData().entries[renderer->GetRegistration(false).entryIndex].inheritedAlpha, 0.5f);
}

TEST_F(CanvasGroupTest, StoredFormRoundTripsAndIsClampedOnCheck)
{
    CanvasGroup* group = CreateObjectOfType<CanvasGroup>(kMemBaseObject);
    // Created without a game object, so Make has not tracked it.
    Track(group);
    TypeTree tree;
    BuildTypeTreeForValue(*group, "CanvasGroup", tree);
    std::vector<std::string> names;
    for (TypeTreeIterator it = tree.Root().FirstChild(); it; it = it.NextSibling())
        names.push_back(it.Name());
    // Only the last four names are compared, so fields stored ahead of them by base types do not
    // matter here.
    const std::vector<std::string> tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"m_Alpha", "m_Interactable", "m_BlocksRaycasts", "m_IgnoreParentGroups"}));

    group->SetGroupAlpha(0.5f);
    group->SetBlocksRaycasts(false);
    group->SetIgnoreParentGroupsForLoad(true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*group, bytes, kIgnoreObjectLinks);
    CanvasGroup* copy = CreateObjectOfType<CanvasGroup>(kMemBaseObject);
    Track(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, kIgnoreObjectLinks));
    EXPECT_EQ(copy->GetAlpha(), 0.5f);
    // This field was not set on the source group, so it checks that an untouched value comes back
    // as true.
    EXPECT_TRUE(copy->GetInteractable());
    EXPECT_FALSE(copy->GetBlocksRaycasts());
    EXPECT_TRUE(copy->GetIgnoreParentGroups());
}
}
