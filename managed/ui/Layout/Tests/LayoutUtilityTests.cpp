/*
 * Checks how the layout queries choose one value when several elements sit on the same rect, and
 * what they return when there is nothing to choose from. Elements with sizes set by hand are added
 * to a rect, the query runs directly without a layout pass, and the result is compared with the
 * expected number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "managed/ui/Layout/LayoutUtility.h"
#include "managed/ui/Layout/Tests/LayoutTestSupport.h"

namespace LayoutUtilityTestsFile
{
using namespace LayoutTest;
namespace UI = VezozEngine::UI;
using UI::LayoutUtility;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class Queries : public LayoutTest::Fixture
{
};

// Priority is compared before size: 20 at priority 2 beats 50 at priority 1. The larger value
// decides only between equals, and disabled or unset elements drop out before either rule applies.
TEST_F(Queries, ThePriorityRuleDecidesAmongEnabledElements)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Entry
    {
        int32_t priority;
        float preferred;
        // Entries that give just two values are enabled.
        bool enabled = true;
    };
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        float expected;
    } cases[] = {
        {"higher priority wins with a smaller value", {{1, 50}, {2, 20}}, 20},
        {"equal priority: the larger value", {{1, 50}, {1, 80}}, 80},
        {"unset (-1) of higher priority leaves the other", {{1, 50}, {2, -1}}, 50},
        {"a disabled element does not count", {{1, 50}, {2, 20, false}}, 50},
        {"nothing qualifies: 0", {{1, -1}}, 0},
        {"NaN of higher priority is taken", {{1, 50}, {2, nan}}, nan},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // Each case gets a rect of its own, so elements of earlier cases cannot take part.
        mrt::Ref<VE::RectTransform> rect = NewRect(("Rect" + std::to_string(index++)).c_str(), canvas->get_transform());
        std::vector<mrt::Ref<Element>> elements;
        for (const Entry& e : c.entries)
        {
            mrt::Ref<Element> element = Add<Element>(rect);
            element->priority = e.priority;
            element->preferredWidth = e.preferred;
            element->set_enabled(e.enabled);
        }
        const float got = LayoutUtility::GetLayoutProperty(rect, [](UI::ILayoutElement& e) { return e.get_preferredWidth(); }, 0.0f);
        // NaN is not equal to itself, so EXPECT_EQ could never pass for that case.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.what;
        else
            EXPECT_EQ(got, c.expected) << c.what;
    }
}

// Every size is resolved separately, so one element can supply a minimum and leave another value
// unset.
TEST_F(Queries, SizeQueriesResolveEachValueOnItsOwnAndAMissingRectIsZero)
{
    mrt::Ref<VE::RectTransform> rect = NewRect("Rect", canvas->get_transform());
    mrt::Ref<Element> element = Add<Element>(rect);
    element->minWidth = 30;
    element->preferredWidth = 10;
    element->flexibleWidth = 2;
    element->minHeight = 5;
    element->preferredHeight = 15;
    // The preferred width of 10 is raised to the minimum of 30. The height of 15 is already above
    // its minimum of 5 and stays.
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 30) << "below the min width: the min width";
    EXPECT_EQ(LayoutUtility::GetPreferredHeight(rect), 15);
    EXPECT_EQ(LayoutUtility::GetMinSize(rect, 0), 30);
    EXPECT_EQ(LayoutUtility::GetMinSize(rect, 1), 5);
    EXPECT_EQ(LayoutUtility::GetFlexibleSize(rect, 0), 2);
    EXPECT_EQ(LayoutUtility::GetFlexibleHeight(rect), 0) << "unset";
    EXPECT_EQ(LayoutUtility::GetMinWidth(nullptr), 0);
    mrt::Ref<UI::ILayoutElement> source;
    // The default of 7 applies to a rect without a usable value; a null rect gives 0 instead.
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(nullptr, [](UI::ILayoutElement&) { return 5.0f; }, 7.0f, source), 0) << "not the default";
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(rect, [](UI::ILayoutElement& e) { return e.get_minWidth(); }, 0.0f, source), 30);
    // One reference is typed as the interface and the other as the class, so both are converted to
    // the common object base before their addresses are compared.
    EXPECT_EQ(mrt::Ref<mrt::Object>(source).Get(), mrt::Ref<mrt::Object>(element).Get());
}
}
