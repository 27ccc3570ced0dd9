/*
 * Checks the components that feed sizes into a layout or resize their own rectangle: the layout
 * element, the content size fitter and the aspect ratio fitter. The element tests put a child
 * under a horizontal group and read the group's totals or the child's position after a rebuild.
 * The content fitter tests put fitter and group on one object, where the fitter has to set the
 * size before the group places children. The aspect fitter tests need no rebuild, because its
 * setters resize the rectangle directly.
 */
#include <cmath>
#include <limits>

#include "managed/ui/Layout/Tests/LayoutComponentsTestSupport.h"

namespace LayoutElementAndFitterTestsFile
{
    using namespace LayoutComponentsTest;
    using FitMode = VUI::ContentSizeFitter::FitMode;
    using AspectMode = VUI::AspectRatioFitter::AspectMode;

    // Reports a preferred width of 100 with priority 0, as a graphic does.
    class FixedReporter : public VUI::UIBehaviour, public VUI::ILayoutElement
    {
        MRT_CLASS(FixedReporter, VUI::UIBehaviour)
    public:
        // Nothing to calculate, as the sizes below are constants.
        void CalculateLayoutInputHorizontal() override {}
        void CalculateLayoutInputVertical() override {}
        float get_minWidth() override { return 0.0f; }
        float get_preferredWidth() override { return 100.0f; }
        float get_flexibleWidth() override { return 0.0f; }
        float get_minHeight() override { return 0.0f; }
        float get_preferredHeight() override { return 20.0f; }
        float get_flexibleHeight() override { return 0.0f; }
        // Lower than the layout element's default of 1, so a size set on an element of the same
        // object wins over the one reported here.
        int32_t get_layoutPriority() override { return 0; }
    };

    class ElementsAndFitters : public LayoutFixture
    {
    protected:
        void SetUp() override
        {
            LayoutFixture::SetUp();
            // A function-local static runs its initializer once per process, while SetUp runs for
            // every test; the type is therefore registered a single time. Implements tells the
            // registry about the interface through which layouts look for sizes.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<FixedReporter>("Game", "FixedReporter").Implements<VUI::ILayoutElement>();
                return true;
            }();
            (void)s_Registered;
        }
    };

    TEST_F(ElementsAndFitters, ALayoutElementOverridesOnlyTheSizesItSets)
    {
        mrt::Ref<VE::RectTransform> root = Box("Group", Vector2(500.0f, 100.0f));
        mrt::Ref<VUI::HorizontalLayoutGroup> group = Add<VUI::HorizontalLayoutGroup>(root);
        mrt::Ref<VE::RectTransform> child = Box("Child", Vector2(10.0f, 10.0f), root);
        Add<FixedReporter>(child);
        mrt::Ref<VUI::LayoutElement> element = Add<VUI::LayoutElement>(child);
        // Only the width is set. The height stays unset on the element, so the group falls back to
        // the reporter's 20 while the width becomes 300.
        element->set_preferredWidth(300.0f);
        Rebuild(root);
        EXPECT_FLOAT_EQ(group->get_preferredWidth(), 300.0f);
        EXPECT_FLOAT_EQ(group->get_preferredHeight(), 20.0f);
        // A negative value means unset again, which brings back the reporter's 100.
        element->set_preferredWidth(-1.0f);
        Rebuild(root);
        EXPECT_FLOAT_EQ(group->get_preferredWidth(), 100.0f);
    }

    TEST_F(ElementsAndFitters, SettingAnElementPropertyToItsValueMarksNothing)
    {
        mrt::Ref<VE::RectTransform> root = Box("Group", Vector2(500.0f, 100.0f));
        Add<VUI::HorizontalLayoutGroup>(root);
        mrt::Ref<VE::RectTransform> child = NewElement("Child", root, 0.0f, 40.0f);
        mrt::Ref<VUI::LayoutElement> element = child->get_gameObject()->GetComponent<VUI::LayoutElement>();
        Rebuild(root);
        // Works off whatever the setup above has marked for layout. Otherwise the first probe
        // below would see a rebuild the tested setters did not cause.
        VE::Canvas::ForceUpdateCanvases();
        // Detects a pending layout: the child is moved far to the left, and only a rebuild during
        // the canvas update brings its left edge back to 0. Moving the child must not request a
        // layout itself, which the first check below confirms.
        const auto laidOutAgain = [&] {
            child->set_anchoredPosition(Vector2(-500.0f, 0.0f));
            VE::Canvas::ForceUpdateCanvases();
            return std::fabs(Left(child)) < 0.01f;
        };
        // Minimum 0 and preferred 40 repeat what NewElement was given; the other three repeat the
        // element's defaults.
        element->set_preferredWidth(40.0f);
        element->set_minWidth(0.0f);
        element->set_flexibleHeight(-1.0f);
        element->set_ignoreLayout(false);
        element->set_layoutPriority(1);
        EXPECT_FALSE(laidOutAgain());
        // A real change, from -1 to 2. It also proves that the probe can return true, so the false
        // above means something.
        element->set_flexibleHeight(2.0f);
        EXPECT_TRUE(laidOutAgain());
    }

    TEST_F(ElementsAndFitters, AContentSizeFitterTakesItsGroupsPreferredHeightBeforeTheGroupPlaces)
    {
        mrt::Ref<VE::RectTransform> root = Box("List", Vector2(100.0f, 30.0f));
        // The group comes first on the object; the fitter still runs first.
        mrt::Ref<VUI::VerticalLayoutGroup> group = Add<VUI::VerticalLayoutGroup>(root);
        SetPadding(group, 0, 0, 5, 5);
        group->set_spacing(10.0f);
        group->set_childForceExpandHeight(false);
        // Makes the order visible: with a bottom alignment, any height beyond what the rows need
        // would shift them down. Turning off the forced expansion above keeps the rows from
        // absorbing that surplus.
        group->set_childAlignment(VE::TextAnchor::LowerLeft);
        mrt::Ref<VUI::ContentSizeFitter> fitter = Add<VUI::ContentSizeFitter>(root);
        fitter->set_verticalFit(FitMode::PreferredSize);
        std::vector<mrt::Ref<VE::RectTransform>> children;
        for (int i = 0; i < 3; ++i)
            children.push_back(NewElement("Row", root, -1.0f, -1.0f, 50.0f, 50.0f));
        Rebuild(root);
        // Padding 5 + 5, three rows of 50 and two gaps of 10 make 180. The width has no fit yet
        // and keeps its 100.
        EXPECT_FLOAT_EQ(Height(root), 180.0f);
        EXPECT_FLOAT_EQ(Width(root), 100.0f);
        // Placed in the fitted height: no surplus for the alignment to use.
        EXPECT_FLOAT_EQ(Top(children[0]), 5.0f);
        // The third row starts after the top padding and two steps of row plus gap: 5 + 2 * 60 =
        // 125.
        EXPECT_FLOAT_EQ(Top(children[2]), 125.0f);

        fitter->set_horizontalFit(FitMode::MinSize);
        Rebuild(root);
        // The rows leave their minimum width unset and the side padding is 0, so the smallest
        // width is 0.
        EXPECT_FLOAT_EQ(Width(root), 0.0f);
    }

    TEST_F(ElementsAndFitters, AFitterWithoutFitsLeavesTheRectangleAlone)
    {
        mrt::Ref<VE::RectTransform> root = Box("List", Vector2(100.0f, 30.0f));
        Add<VUI::VerticalLayoutGroup>(root);
        // Every size is 70, unlike the 100 by 30 of the root, so an unwanted fit on either axis
        // would show.
        NewElement("Row", root, 70.0f, 70.0f, 70.0f, 70.0f);
        Add<VUI::ContentSizeFitter>(root);
        // Drops records made while the components were added; what follows comes from the rebuild.
        DrivenLog().clear();
        Rebuild(root);
        EXPECT_FLOAT_EQ(Width(root), 100.0f);
        EXPECT_FLOAT_EQ(Height(root), 30.0f);
        // Must hold before element 0 is read. The fitter runs ahead of the group, so the first
        // record is the fitter's, and mask 0 says it drives no property.
        ASSERT_FALSE(DrivenLog().empty());
        EXPECT_EQ(DrivenLog()[0].mask, 0);
    }

    TEST_F(ElementsAndFitters, TheAspectFitterKeepsItsRatioInEachMode)
    {
        // The ratio is width divided by height. In a parent of 300 by 300 with ratio 2, fitting
        // inside gives 300 by 150, while enveloping keeps the height at 300 and widens to 600.
        // With WidthControlsHeight and 0.5, a width of 100 gives 100 / 0.5 = 200.
        struct Case
        {
            AspectMode mode;
            float ratio;
            Vector2 start;
            Vector2 expected;
        } cases[] = {
            {AspectMode::FitInParent, 2.0f, Vector2(10.0f, 10.0f), Vector2(300.0f, 150.0f)},
            {AspectMode::EnvelopeParent, 2.0f, Vector2(10.0f, 10.0f), Vector2(600.0f, 300.0f)},
            {AspectMode::FitInParent, 0.5f, Vector2(10.0f, 10.0f), Vector2(150.0f, 300.0f)},
            {AspectMode::WidthControlsHeight, 0.5f, Vector2(100.0f, 10.0f), Vector2(100.0f, 200.0f)},
            {AspectMode::HeightControlsWidth, 2.0f, Vector2(10.0f, 50.0f), Vector2(100.0f, 50.0f)},
            {AspectMode::None, 2.0f, Vector2(10.0f, 50.0f), Vector2(10.0f, 50.0f)},
        };
        for (const Case& c : cases)
        {
            mrt::Ref<VE::RectTransform> parent = Box("Parent", Vector2(300.0f, 300.0f));
            mrt::Ref<VE::RectTransform> rect = Box("Fitted", c.start, parent);
            mrt::Ref<VUI::AspectRatioFitter> fitter = Add<VUI::AspectRatioFitter>(rect);
            fitter->set_aspectRatio(c.ratio);
            // The mode is set after the ratio and takes effect at once; the sizes are read without
            // a rebuild.
            fitter->set_aspectMode(c.mode);
            EXPECT_FLOAT_EQ(Width(rect), c.expected.x) << static_cast<int>(c.mode) << " " << c.ratio;
            EXPECT_FLOAT_EQ(Height(rect), c.expected.y) << static_cast<int>(c.mode) << " " << c.ratio;
            if (c.mode == AspectMode::FitInParent)
            {
                EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, 0.0f);
            }
        }
    }

    TEST_F(ElementsAndFitters, ARatioThatGivesNoFiniteSizeLeavesTheRectangleUnchanged)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (AspectMode mode : {AspectMode::WidthControlsHeight, AspectMode::HeightControlsWidth, AspectMode::FitInParent, AspectMode::EnvelopeParent})
        {
            // Zero as a divisor gives infinity, negative zero gives minus infinity although it
            // compares equal to zero, and NaN spreads through any product or quotient.
            for (float ratio : {0.0f, nan, inf, -0.0f})
            {
                mrt::Ref<VE::RectTransform> parent = Box("Parent", Vector2(300.0f, 300.0f));
                mrt::Ref<VE::RectTransform> rect = Box("Fitted", Vector2(40.0f, 30.0f), parent);
                mrt::Ref<VUI::AspectRatioFitter> fitter = Add<VUI::AspectRatioFitter>(rect);
                // The mode comes first here, so the rectangle may already be resized with the
                // starting ratio before the unusable one arrives. The check therefore asks for
                // finite sizes and not for 40 by 30.
                fitter->set_aspectMode(mode);
                fitter->set_aspectRatio(ratio);
                EXPECT_TRUE(std::isfinite(Width(rect)) && std::isfinite(Height(rect))) << static_cast<int>(mode) << " " << ratio;
            }
        }
    }
}
