/*
 * Checks how a title reaches a panel header from anywhere above it, when the header counts its
 * back button as shown, and how pages and chart bars treat their references and rectangles. The
 * fixture nests the header below a bar inside a panel, so the static helpers, given just the
 * panel, have to search down through the children. Null and destroyed arguments are tried apart
 * from each other, because a reference to a destroyed object is not null. The localisation table
 * is shared state, and the test that fills it resets it before and after.
 */
#include <gtest/gtest.h>

#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Localization/LocaData.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/ui/Core/Image.h"

namespace PanelHeaderTestsFile
{
    using namespace WidgetTest;
    using Game::ChartBar;
    using Game::PanelHeader;
    using Game::PanelPage;
    using Game::WidgetExtensions;
    using TallowinCommonCore::LogLevel;

    class PanelHeaderTest : public WidgetFixture
    {
    protected:
        // A panel with a header (title and back button) two levels down.
        void SetUp() override
        {
            WidgetFixture::SetUp();
            panel = UiObject("Panel");
            mrt::Ref<VE::GameObject> bar = UiObject("Bar", panel);
            header = UiObject("Header", bar)->AddComponent<PanelHeader>();
            header->titleText = UiObject("Title", header->get_gameObject())->AddComponent<MTX_CanvasText>();
            // A known starting text, so that a test can tell "not written" from "written empty".
            header->titleText->set_Text(mrt::Str("unchanged"));
            header->backButton = ButtonObject("Back")->AddComponent<Game::ButtonWidget>();
            // The button is created outside the header and moved below it afterwards; false keeps
            // its local position and scale instead of its place in the world.
            header->backButton->get_transform()->SetParent(header->get_transform(), false);
        }
        std::string Title() const { return mrt::ToUtf8(header->titleText->get_Text()); }

        mrt::Ref<VE::GameObject> panel;
        mrt::Ref<PanelHeader> header;
    };

    TEST_F(PanelHeaderTest, ChildTextFindsTheHeaderBelowTheObjectAndIgnoresNullAndDestroyedObjects)
    {
        WidgetExtensions::SetChildText(panel->get_transform(), mrt::Str("Staff"));
        EXPECT_EQ(Title(), "Staff");
        // A null text is not the same as a missing target: it is still written and leaves the
        // title empty.
        WidgetExtensions::SetChildText(panel->get_transform(), nullptr);
        EXPECT_EQ(Title(), "") << "null is passed on";

        header->titleText->set_Text(mrt::Str("kept"));
        WidgetExtensions::SetChildText(nullptr, mrt::Str("lost"));
        // The reference outlives its object, so this exercises the check for destroyed objects,
        // which a plain null test would let through. Neither call may log anything.
        mrt::Ref<VE::Transform> gone = UiObject("Gone")->get_transform();
        VE::Object::DestroyImmediate(gone->get_gameObject());
        WidgetExtensions::SetChildText(gone, mrt::Str("lost"));
        EXPECT_EQ(Title(), "kept");
        EXPECT_TRUE(logged.empty());
    }

    TEST_F(PanelHeaderTest, AnObjectWithoutAHeaderLogsOneErrorNamingItAndChangesNoText)
    {
        mrt::Ref<VE::GameObject> bare = UiObject("BarePanel");
        // A text component alone is no header. The helper must report the object and not fall back
        // to writing into the first text it finds.
        UiObject("Label", bare)->AddComponent<MTX_CanvasText>()->set_Text(mrt::Str("label"));
        WidgetExtensions::SetChildText(bare->get_transform(), mrt::Str("Title"));
        // An assert and not an expect, because the lines below index logged[0].
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].level, LogLevel::Error);
        EXPECT_NE(logged[0].text.find(mrt::ToUtf8(bare->get_transform()->ToString())), std::string::npos) << logged[0].text;
        EXPECT_EQ(Title(), "unchanged");
        EXPECT_EQ(mrt::ToUtf8(bare->GetComponentInChildren<MTX_CanvasText>()->get_Text()), "label");
    }

    TEST_F(PanelHeaderTest, LocalizedTitlesResolveTheirKey)
    {
        // The table is static, so entries set by other tests are dropped first, and the reset at
        // the end keeps "panel_research" from reaching later tests.
        TallowinCommonCore::Localization::ResetForTests();
        auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
        entry->Text = mrt::Str("Research");
        TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::Str("panel_research"), entry);
        WidgetExtensions::SetChildTextLocalized(panel->get_transform(), mrt::Str("panel_research"));
        EXPECT_EQ(Title(), "Research");
        header->SetTextLocalized(mrt::Str("panel_research"));
        EXPECT_EQ(Title(), "Research");
        TallowinCommonCore::Localization::ResetForTests();
    }

    TEST_F(PanelHeaderTest, TheBackButtonSwitchesOnlyWhenItsStateDiffers)
    {
        mrt::Ref<VE::GameObject> back = header->get_BackButton()->get_gameObject();
        // SetVisible on a header switches the back button's own object. That is why the loop below
        // can follow the change through the button's activeSelf.
        WidgetExtensions::SetVisible(header, false);
        EXPECT_FALSE(header->get_IsBackButtonShown());

        int switches = 0;
        bool last = back->get_activeSelf();
        // The first pass turns the hidden button on and the second asks for the state it already
        // has, so one change is seen in two calls.
        for (int i = 0; i < 2; ++i)
        {
            WidgetExtensions::SetVisible(header, true);
            switches += back->get_activeSelf() != last ? 1 : 0;
            last = back->get_activeSelf();
        }
        EXPECT_EQ(switches, 1);
        EXPECT_TRUE(header->get_IsBackButtonShown());

        // The button's own flag stays on here; the answer turns false because an inactive parent
        // hides it. Shown therefore means active in the whole hierarchy.
        panel->SetActive(false);
        EXPECT_FALSE(header->get_IsBackButtonShown()) << "hidden with its panel";
        panel->SetActive(true);
        VE::Object::DestroyImmediate(back);
        EXPECT_FALSE(header->get_IsBackButtonShown()) << "a destroyed button is not shown";
    }

    TEST_F(PanelHeaderTest, PageOverridesCountOnlyWhileTheyLive)
    {
        mrt::Ref<PanelPage> page = UiObject("Page")->AddComponent<PanelPage>();
        EXPECT_FALSE(page->get_HasPrimaryOverride());
        EXPECT_FALSE(page->get_HasSecondaryOverride());
        page->primaryOverride = UiObject("Primary")->get_transform();
        page->secondaryOverride = UiObject("Secondary")->get_transform();
        EXPECT_TRUE(page->get_HasPrimaryOverride());
        // The field keeps its reference after the object is destroyed, so the property has to test
        // for a live object and not just for a set field. The secondary override is judged
        // separately and still counts.
        VE::Object::DestroyImmediate(page->primaryOverride->get_gameObject());
        EXPECT_FALSE(page->get_HasPrimaryOverride());
        EXPECT_TRUE(page->get_HasSecondaryOverride());
    }

    TEST_F(PanelHeaderTest, ABarScalesItsHeightAndFillsTheSlotItIsAttachedTo)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Bar");
        mrt::Ref<ChartBar> bar = go->AddComponent<ChartBar>();
        bar->graphic = go->AddComponent<VUI::Image>();
        // Different values on x and z show that only y is replaced, and that the 0.5 is set and
        // not multiplied into the others.
        go->get_transform()->set_localScale(VE::Vector3(2, 1, 3));
        bar->SetHeightScale(0.5);
        const VE::Vector3 scale = go->get_transform()->get_localScale();
        EXPECT_EQ(scale.x, 2.0f);
        EXPECT_EQ(scale.y, 0.5f);
        EXPECT_EQ(scale.z, 3.0f);
        EXPECT_EQ(bar->GetHeightScale(), 0.5);

        bar->SetColor(VE::Color(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_EQ(bar->graphic->get_color().g, 0.5f);

        mrt::Ref<VE::RectTransform> rect = mrt::Cast<VE::RectTransform>(go->get_transform());
        // Non-zero size and offset, so that the zeros expected after AttachTo can only have been
        // written by it.
        rect->set_sizeDelta(VE::Vector2(40, 90));
        rect->set_anchoredPosition(VE::Vector2(7, -3));
        mrt::Ref<VE::GameObject> slot = UiObject("Slot");
        // The slot lies away from the origin. Keeping the bar's world position while changing its
        // parent would leave an offset here, and the anchored position would not be zero.
        slot->get_transform()->set_position(VE::Vector3(100, 50, 0));
        bar->AttachTo(slot->get_transform());
        EXPECT_EQ(go->get_transform()->get_parent(), slot->get_transform());
        // A size delta of zero makes the rectangle exactly as large as the area between its
        // anchors.
        EXPECT_EQ(rect->get_sizeDelta().x, 0.0f);
        EXPECT_EQ(rect->get_sizeDelta().y, 0.0f);
        EXPECT_EQ(rect->get_anchoredPosition().x, 0.0f);
        EXPECT_EQ(rect->get_anchoredPosition().y, 0.0f);
    }
}
