/*
 * Draws the enum picker through simulated GUI passes and checks its rows, the mark on the selected
 * button and the storing of a pressed value. The same draw call runs first in a Layout pass and
 * then in an event pass, because an immediate-mode GUI measures its controls in the one and uses
 * those positions in the other. Drawn buttons gather in the shared s_Drawn list, which Frame
 * clears in between so that it returns those of the Repaint alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/foundation/core/GenericHelpers.h"
#include "managed/common-framework/Core/Tests/GUIPassSupport.h"

namespace EnumPickerTestsFile
{
namespace VE = VezozEngine;
using FrameworkGUITest::Drawn;
using FrameworkGUITest::OverlayPass;
using FrameworkGUITest::s_Drawn;

// Thirteen values, registered out of order: the picker lists them by value.
enum class Month : int32_t
{
    Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec, Extra
};

class EnumPicker : public OverlayPass
{
protected:
    void SetUp() override
    {
        // SetUp runs before each test, but the static initialiser registers the enumeration only
        // once per process, so its values are not added twice.
        static const bool s_Registered = [] {
            auto months = mrt::Registry::Get().FindAssembly("Game.dll")->Register<Month>("Game", "PickerMonth");
            const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Extra"};
            for (int i = 12; i >= 0; --i)
                months.Value(names[i], (Month)i);
            return true;
        }();
        (void)s_Registered;
        OverlayPass::SetUp();
        // Without a font the buttons are only as wide as their padding.
        skin->get_button()->get_padding()->set_left(20);
        skin->get_button()->get_padding()->set_right(20);
    }
    // The buttons of one laid-out frame, in drawing order.
    std::vector<Drawn> Frame(Month& value)
    {
        Pass(VE::EventType::Layout, [&] { Game::GenericHelpers::DrawEnumPicker(value); });
        s_Drawn.clear();
        Pass(VE::EventType::Repaint, [&] { Game::GenericHelpers::DrawEnumPicker(value); });
        return s_Drawn;
    }
};

TEST_F(EnumPicker, RowsOfSixThenSevenButtonsAndOnlyTheSelectedOneMarked)
{
    Month value = Month::Mar;
    const std::vector<Drawn> buttons = Frame(value);
    ASSERT_EQ(buttons.size(), 13u);
    std::map<float, int> perRow;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // Buttons of one row share their y, and the map is sorted by it, so begin is the top row
        // and rbegin the bottom one.
        ++perRow[buttons[i].position.get_y()];
        EXPECT_EQ(buttons[i].position.get_height(), 40.0f);
        const bool marked = buttons[i].text.front() == '*';
        // Mar has the value 2 and the list is in value order, so the star belongs on index 2
        // alone.
        EXPECT_EQ(marked, i == 2) << buttons[i].text;
    }
    EXPECT_EQ(buttons[0].text.find("Jan"), 0u) << "listed by value";
    ASSERT_EQ(perRow.size(), 2u);
    EXPECT_EQ(perRow.begin()->second, 6);
    EXPECT_EQ(perRow.rbegin()->second, 7);
}

TEST_F(EnumPicker, APressedButtonStoresItsValue)
{
    Month value = Month::Jan;
    // Index 8 is Sep, counting from Jan at 0.
    const VE::Rect target = Frame(value)[8].position;
    const VE::Vector2 inside = target.get_center();
    // A click is a press and a release at the same point, each with its own Layout pass before it;
    // the value is checked after both.
    for (VE::EventType type : {VE::EventType::MouseDown, VE::EventType::MouseUp})
    {
        Pass(VE::EventType::Layout, [&] { Game::GenericHelpers::DrawEnumPicker(value); });
        SetMouse(inside);
        Pass(type, [&] { Game::GenericHelpers::DrawEnumPicker(value); });
    }
    EXPECT_EQ(value, Month::Sep);
}
}
