/*
 * Builds the stock controls through their factory and checks the object trees that come back:
 * names, sizes, anchors, colours and the references that tie the parts together. Each root passes
 * through Own straight after its creation, and its parts are then found by slash-separated child
 * paths. Layout is checked against tables of expected rectangles, which ExpectRects compares with
 * the stored transform values rather than with the final size on screen. The factories are given
 * empty resources here, so the expectations describe controls without sprites. The fixture also
 * requires that a test leaves the log empty.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/Dropdown.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Controls/Slider.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Core/Masking/Mask.h"
#include "managed/ui/Core/RawImage.h"
#include "managed/ui/InputField/InputField.h"
#include "managed/ui/Text/Tests/TextTestSupport.h"
#include "managed/ui/Utility/DefaultControls.h"

namespace DefaultControlsTestsFile
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using VUI::DefaultControls;
    using N = DefaultControls::Names;
    using V2 = VE::Vector2;

    // One rectangle as the factory leaves it. Rows given by offsets store
    // the position and size those offsets make with the row's pivot.
    struct RectRow
    {
        // Relative to the root given to ExpectRects, with an empty path for the root itself. Only
        // the pointer is kept, so the text must outlive the row.
        const char* path;
        // The position is the anchored position and the size is the size delta, which adds to the
        // span of the anchors. On an axis where the anchors stretch, -20 therefore means 20 less
        // than the parent, and 0 means exactly as large.
        V2 anchorMin, anchorMax, pivot, position, size;
    };
    // Turns the two corner offsets into the stored pair: the size is max minus min, and the
    // position is min plus size times pivot. For the toggle's label, (23, 1) and (-5, -2) give the
    // size (-28, -3) and, with the centre pivot, the position (23 - 14, 1 - 1.5) = (9, -0.5).
    RectRow Offsets(const char* path, V2 anchorMin, V2 anchorMax, V2 offsetMin, V2 offsetMax, V2 pivot = V2(0.5f, 0.5f))
    {
        const V2 size = offsetMax - offsetMin;
        return {path, anchorMin, anchorMax, pivot, offsetMin + size * pivot, size};
    }
    // These serve as anchors, pivots, positions and sizes alike. As an anchor pair, kZero and kOne
    // stretch a rectangle over its whole parent.
    const V2 kCentre(0.5f, 0.5f);
    const V2 kZero(0.0f, 0.0f);
    const V2 kOne(1.0f, 1.0f);

    // Vectors are compared as text. The stream's default of six significant digits hides small
    // float rounding, and a failure prints both values in readable form. A negative zero prints as
    // "-0" and does not match "0", so expected values have to keep the sign in mind.
    std::string Str(V2 v)
    {
        std::ostringstream s;
        s << "(" << v.x << ", " << v.y << ")";
        return s.str();
    }

    class DefaultControlsTest : public TextTest::TextFixture
    {
    protected:
        void SetUp() override
        {
            TextFixture::SetUp();
            DejaVu();
            // Emptied last, so that messages from the set-up above do not count against the check
            // in TearDown.
            log.clear();
        }
        // The log is examined before the base class tears down, so what is judged is the test's
        // own output. The streamed message is evaluated only when the expectation fails, so
        // front() is not reached on an empty log.
        void TearDown() override
        {
            // Factories never log, whatever sprites are missing.
            EXPECT_TRUE(log.empty()) << log.front().text;
            TextFixture::TearDown();
        }
        // Notes the new object's ID in the inherited list and hands the object back, so it can
        // wrap a factory call inside a larger expression. It has to come before any parenting,
        // because it expects the object to have no parent yet.
        mrt::Ref<VE::GameObject> Own(const mrt::Ref<VE::GameObject>& go)
        {
            created.push_back(go->GetInstanceID());
            EXPECT_FALSE(go->get_transform()->get_parent()) << "unparented";
            return go;
        }
        // The object at a slash-separated child path under root.
        static mrt::Ref<VE::GameObject> At(const mrt::Ref<VE::GameObject>& root, const std::string& path)
        {
            mrt::Ref<VE::Transform> t = root->get_transform();
            std::stringstream parts(path);
            std::string name;
            // Each part of the path goes one level down: "Background/Checkmark" finds Background
            // among the root's children, then Checkmark among that object's children. A name that
            // is not found leaves t null, which ends the walk and fails the check below.
            while (t && std::getline(parts, name, '/'))
            {
                mrt::Ref<VE::Transform> next;
                // Stops at the first match, so among siblings of the same name the lowest index
                // wins. The walk goes through transforms and does not ask whether an object is
                // active, which is how the parts of the dropdown's inactive template are reached.
                for (int32_t i = 0; i < t->get_childCount() && !next; ++i)
                    if (mrt::ToUtf8(t->GetChild(i)->get_name()) == name)
                        next = t->GetChild(i);
                t = next;
            }
            EXPECT_TRUE(t) << path;
            return t ? t->get_gameObject() : nullptr;
        }
        template <class T> static mrt::Ref<T> Get(const mrt::Ref<VE::GameObject>& root, const std::string& path)
        {
            // A missing object or component is reported with its path and comes back as null. The
            // expectation does not end the test, so a caller goes on with that null.
            const mrt::Ref<VE::GameObject> go = path.empty() ? root : At(root, path);
            const mrt::Ref<T> c = go ? go->GetComponent<T>() : nullptr;
            EXPECT_TRUE(c) << path;
            return c;
        }
        static mrt::Ref<VE::RectTransform> RectAt(const mrt::Ref<VE::GameObject>& root, const std::string& path)
        {
            return mrt::As<VE::RectTransform>((path.empty() ? root : At(root, path))->get_transform());
        }
        // Compares the five stored values of every row and puts the row's path into each message.
        // The assertion on the rectangle returns from this helper only: the remaining rows are
        // skipped, but the calling test goes on.
        static void ExpectRects(const mrt::Ref<VE::GameObject>& root, const std::vector<RectRow>& rows)
        {
            for (const RectRow& r : rows)
            {
                const mrt::Ref<VE::RectTransform> rect = RectAt(root, r.path);
                ASSERT_TRUE(rect) << r.path;
                EXPECT_EQ(Str(rect->get_anchorMin()), Str(r.anchorMin)) << r.path;
                EXPECT_EQ(Str(rect->get_anchorMax()), Str(r.anchorMax)) << r.path;
                EXPECT_EQ(Str(rect->get_pivot()), Str(r.pivot)) << r.path;
                EXPECT_EQ(Str(rect->get_anchoredPosition()), Str(r.position)) << r.path;
                EXPECT_EQ(Str(rect->get_sizeDelta()), Str(r.size)) << r.path;
            }
        }
        static void ExpectDefaultText(const mrt::Ref<VUI::Text>& text)
        {
            const VE::Color c = text->get_color();
            // A dark grey of 50 in 255, about 0.196 per channel, and fully opaque. The float
            // comparison allows for the last bits of the division.
            EXPECT_FLOAT_EQ(c.r, 50.0f / 255.0f);
            EXPECT_FLOAT_EQ(c.g, 50.0f / 255.0f);
            EXPECT_FLOAT_EQ(c.b, 50.0f / 255.0f);
            EXPECT_FLOAT_EQ(c.a, 1.0f);
            // An assertion rather than an expectation, because the next line reads the font's name
            // through this reference.
            ASSERT_TRUE(text->get_font());
            EXPECT_EQ(mrt::ToUtf8(text->get_font()->get_name()), "Arial.ttf");
        }
        static void ExpectDefaultColours(const mrt::Ref<VUI::Selectable>& s)
        {
            EXPECT_TRUE(s->get_colors() == VUI::ColorBlock::get_defaultColorBlock());
        }
        // An image built without a sprite must still have the sliced type, so the type cannot
        // depend on a sprite being given. The colour is compared exactly; callers whose image is
        // not tinted like a selectable pass their own.
        static void ExpectSliced(const mrt::Ref<VUI::Image>& image, VE::Color colour = DefaultControls::s_DefaultSelectableColor)
        {
            EXPECT_EQ(image->get_type(), VUI::Image::Type::Sliced);
            EXPECT_TRUE(image->get_color() == colour);
            EXPECT_FALSE(image->get_sprite());
        }
    };

    TEST_F(DefaultControlsTest, RootsAreUnparentedWithTheirElementSizes)
    {
        using Factory = mrt::Ref<VE::GameObject> (*)(const DefaultControls::Resources&);
        // The ten creators listed share one signature, so a table of plain function pointers
        // covers them. CreatePanel is left to the next test, since its size comes from a parent.
        const struct
        {
            Factory make;
            const char* name;
            V2 size;
        } cases[] = {
            {&DefaultControls::CreateButton, N::kButton, DefaultControls::s_ThickElementSize},
            {&DefaultControls::CreateText, N::kText, DefaultControls::s_ThickElementSize},
            {&DefaultControls::CreateInputField, N::kInputField, DefaultControls::s_ThickElementSize},
            {&DefaultControls::CreateDropdown, N::kDropdown, DefaultControls::s_ThickElementSize},
            {&DefaultControls::CreateSlider, N::kSlider, DefaultControls::s_ThinElementSize},
            {&DefaultControls::CreateScrollbar, N::kScrollbar, DefaultControls::s_ThinElementSize},
            {&DefaultControls::CreateToggle, N::kToggle, DefaultControls::s_ThinElementSize},
            {&DefaultControls::CreateImage, N::kImage, DefaultControls::s_ImageElementSize},
            {&DefaultControls::CreateRawImage, N::kRawImage, DefaultControls::s_ImageElementSize},
            {&DefaultControls::CreateScrollView, N::kScrollView, V2(200.0f, 200.0f)},
        };
        for (const auto& c : cases)
        {
            const mrt::Ref<VE::GameObject> root = Own(c.make({}));
            EXPECT_EQ(mrt::ToUtf8(root->get_name()), c.name);
            EXPECT_EQ(Str(RectAt(root, "")->get_sizeDelta()), Str(c.size)) << c.name;
        }
        // These three have no test of their own, so their component is checked here on a second,
        // fresh root.
        EXPECT_TRUE(Get<VUI::Image>(Own(DefaultControls::CreateImage({})), ""));
        EXPECT_TRUE(Get<VUI::RawImage>(Own(DefaultControls::CreateRawImage({})), ""));
        const mrt::Ref<VUI::Text> text = Get<VUI::Text>(Own(DefaultControls::CreateText({})), "");
        EXPECT_EQ(mrt::ToUtf8(text->get_text()), DefaultControls::kTextControlText);
        ExpectDefaultText(text);
    }

    TEST_F(DefaultControlsTest, APanelFillsItsParentWithTheSlicedPanelColour)
    {
        const mrt::Ref<VE::RectTransform> parent = NewRect("Parent", nullptr, 300.0f, 200.0f);
        const mrt::Ref<VE::GameObject> panel = Own(DefaultControls::CreatePanel({}));
        DefaultControls::SetParentAndLayer(panel, parent->get_gameObject());
        // The panel's anchors span the parent and its size delta is zero, so its real size is the
        // parent's 300 x 200. The row below then shows that parenting left the stored values at
        // zero instead of rewriting them to keep the old size.
        EXPECT_EQ(Str(RectAt(panel, "")->get_rect().get_size()), Str(V2(300.0f, 200.0f)));
        ExpectRects(panel, {{"", kZero, kOne, kCentre, kZero, kZero}});
        const mrt::Ref<VUI::Image> image = Get<VUI::Image>(panel, "");
        ExpectSliced(image, VE::Color(1.0f, 1.0f, 1.0f, 0.392f));
    }

    TEST_F(DefaultControlsTest, ParentingGivesTheSubtreeTheParentsLayerAndANullParentChangesNothing)
    {
        const mrt::Ref<VE::GameObject> parent = NewGameObject("Parent");
        parent->set_layer(5);
        const mrt::Ref<VE::GameObject> child = Own(DefaultControls::CreateToggle({}));
        DefaultControls::SetParentAndLayer(child, parent);
        EXPECT_TRUE(VUI::SameObject(child->get_transform()->get_parent(), parent->get_transform()));
        // Covers the root, two direct children and one grandchild, so a layer handed only to the
        // first level would be noticed. The empty path stands for the root.
        for (const char* path : {"", N::kBackground, "Background/Checkmark", N::kLabel})
            EXPECT_EQ((*path ? At(child, path) : child)->get_layer(), 5) << path;

        const mrt::Ref<VE::GameObject> loose = Own(DefaultControls::CreateButton({}));
        // Set on the root alone, so the tree holds two different layers: 3 on the root and 0 on
        // its label. Both must survive, which shows that neither call changed the root or spread
        // its layer downwards.
        loose->set_layer(3);
        DefaultControls::SetParentAndLayer(loose, nullptr);
        // After the destruction this reference is still set, though the object behind it is gone.
        // Such a parent has to count as null just like the empty reference above.
        const mrt::Ref<VE::GameObject> gone = NewGameObject("Gone");
        DestroyNow(gone);
        DefaultControls::SetParentAndLayer(loose, gone);
        EXPECT_FALSE(loose->get_transform()->get_parent());
        EXPECT_EQ(loose->get_layer(), 3);
        EXPECT_EQ(At(loose, N::kText)->get_layer(), 0);
    }

    TEST_F(DefaultControlsTest, TheButtonTargetsItsImageAndCentresItsLabel)
    {
        const mrt::Ref<VE::GameObject> root = Own(DefaultControls::CreateButton({}));
        const mrt::Ref<VUI::Button> button = Get<VUI::Button>(root, "");
        const mrt::Ref<VUI::Image> image = Get<VUI::Image>(root, "");
        ExpectSliced(image);
        EXPECT_TRUE(VUI::SameObject(button->get_targetGraphic(), image));
        ExpectDefaultColours(button);
        const mrt::Ref<VUI::Text> label = Get<VUI::Text>(root, N::kText);
        // The caption is the same constant as the root's name, while the child that carries it is
        // found under kText.
        EXPECT_EQ(mrt::ToUtf8(label->get_text()), N::kButton);
        EXPECT_EQ(label->get_alignment(), VE::TextAnchor::MiddleCenter);
        ExpectDefaultText(label);
        // Zero position and size on stretched anchors make the label cover the whole button, so
        // the centred alignment centres the words on the button itself.
        ExpectRects(root, {{N::kText, kZero, kOne, kCentre, kZero, kZero}});
    }

    TEST_F(DefaultControlsTest, TheSliderIsWiredToItsFillAndHandle)
    {
        const mrt::Ref<VE::GameObject> root = Own(DefaultControls::CreateSlider({}));
        const mrt::Ref<VUI::Slider> slider = Get<VUI::Slider>(root, "");
        EXPECT_TRUE(VUI::SameObject(slider->get_fillRect(), RectAt(root, "Fill Area/Fill")));
        EXPECT_TRUE(VUI::SameObject(slider->get_handleRect(), RectAt(root, "Handle Slide Area/Handle")));
        // The target graphic is the handle's image, so state changes show on the handle and not on
        // the background or the fill.
        EXPECT_TRUE(VUI::SameObject(slider->get_targetGraphic(), Get<VUI::Image>(root, "Handle Slide Area/Handle")));
        EXPECT_EQ(slider->get_direction(), VUI::Slider::Direction::LeftToRight);
        ExpectDefaultColours(slider);
        ExpectSliced(Get<VUI::Image>(root, N::kBackground));
        ExpectSliced(Get<VUI::Image>(root, "Fill Area/Fill"));
        // The one image of the three that is not sliced, so ExpectSliced does not fit it.
        EXPECT_EQ(Get<VUI::Image>(root, "Handle Slide Area/Handle")->get_type(), VUI::Image::Type::Simple);
        // The slider lays out its fill and handle when it is added: their
        // anchors are its own; the sizes are the factory's.
        ExpectRects(root, {{N::kBackground, V2(0.0f, 0.25f), V2(1.0f, 0.75f), kCentre, kZero, kZero},
                           {N::kFillArea, V2(0.0f, 0.25f), V2(1.0f, 0.75f), kCentre, V2(-5.0f, 0.0f), V2(-20.0f, 0.0f)},
                           {N::kHandleSlideArea, kZero, kOne, kCentre, kZero, V2(-20.0f, 0.0f)}});
        // Only the sizes are compared for these two, as their anchors follow the slider's value.
        // The fill area's position -5 and size -20 come to insets of 5 on the left and 15 on the
        // right. The handle area is inset by 10 on both sides, half the handle's width of 20, so a
        // handle centred on either end of it just reaches the slider's edge.
        EXPECT_EQ(Str(RectAt(root, "Fill Area/Fill")->get_sizeDelta()), Str(V2(10.0f, 0.0f)));
        EXPECT_EQ(Str(RectAt(root, "Handle Slide Area/Handle")->get_sizeDelta()), Str(V2(20.0f, 0.0f)));
    }

    TEST_F(DefaultControlsTest, TheScrollbarMovesItsHandleInsideTheSlidingArea)
    {
        const mrt::Ref<VE::GameObject> root = Own(DefaultControls::CreateScrollbar({}));
        const mrt::Ref<VUI::Scrollbar> scrollbar = Get<VUI::Scrollbar>(root, "");
        EXPECT_TRUE(VUI::SameObject(scrollbar->get_handleRect(), RectAt(root, "Sliding Area/Handle")));
        EXPECT_TRUE(VUI::SameObject(scrollbar->get_targetGraphic(), Get<VUI::Image>(root, "Sliding Area/Handle")));
        ExpectDefaultColours(scrollbar);
        ExpectSliced(Get<VUI::Image>(root, ""));
        ExpectSliced(Get<VUI::Image>(root, "Sliding Area/Handle"));
        // The sliding area is 20 smaller than the bar on both axes, 10 on each side. The handle's
        // size delta of 20 x 20 gives that back, so a handle whose anchors span the whole area
        // covers the whole bar.
        ExpectRects(root, {{N::kSlidingArea, kZero, kOne, kCentre, kZero, V2(-20.0f, -20.0f)}});
        EXPECT_EQ(Str(RectAt(root, "Sliding Area/Handle")->get_sizeDelta()), Str(V2(20.0f, 20.0f)));
    }

    TEST_F(DefaultControlsTest, TheToggleIsOnWithItsCheckMarkAndLabel)
    {
        const mrt::Ref<VE::GameObject> root = Own(DefaultControls::CreateToggle({}));
        const mrt::Ref<VUI::Toggle> toggle = Get<VUI::Toggle>(root, "");
        EXPECT_TRUE(toggle->get_isOn());
        EXPECT_TRUE(VUI::SameObject(toggle->graphic, Get<VUI::Image>(root, "Background/Checkmark")));
        EXPECT_TRUE(VUI::SameObject(toggle->get_targetGraphic(), Get<VUI::Image>(root, N::kBackground)));
        ExpectDefaultColours(toggle);
        ExpectSliced(Get<VUI::Image>(root, N::kBackground));
        const mrt::Ref<VUI::Text> label = Get<VUI::Text>(root, N::kLabel);
        EXPECT_EQ(mrt::ToUtf8(label->get_text()), N::kToggle);
        ExpectDefaultText(label);
        // The box hangs from the top left corner: 20 x 20 with its centre at (10, -10), so it
        // fills the first 20 units to the right and down. The label starts at 23, which leaves a
        // gap of 3 beside the box.
        ExpectRects(root, {{N::kBackground, V2(0.0f, 1.0f), V2(0.0f, 1.0f), kCentre, V2(10.0f, -10.0f), V2(20.0f, 20.0f)},
                           {"Background/Checkmark", kCentre, kCentre, kCentre, kZero, V2(20.0f, 20.0f)},
                           Offsets(N::kLabel, kZero, kOne, V2(23.0f, 1.0f), V2(-5.0f, -2.0f))});
    }

    TEST_F(DefaultControlsTest, TheInputFieldShowsItsTextAndAnItalicPlaceholder)
    {
        const mrt::Ref<VE::GameObject> root = Own(DefaultControls::CreateInputField({}));
        const mrt::Ref<VUI::InputField> field = Get<VUI::InputField>(root, "");
        const mrt::Ref<VUI::Text> text = Get<VUI::Text>(root, N::kText);
        const mrt::Ref<VUI::Text> placeholder = Get<VUI::Text>(root, N::kPlaceholder);
        EXPECT_TRUE(VUI::SameObject(field->get_targetGraphic(), Get<VUI::Image>(root, "")));
        EXPECT_TRUE(VUI::SameObject(field->get_textComponent(), text));
        EXPECT_TRUE(VUI::SameObject(field->get_placeholder(), placeholder));
        ExpectDefaultColours(field);
        ExpectSliced(Get<VUI::Image>(root, ""));
        EXPECT_EQ(mrt::ToUtf8(text->get_text()), "");
        // Rich text is off, so markup typed by a user shows as plain characters instead of
        // changing the look.
        EXPECT_FALSE(text->get_supportRichText());
        ExpectDefaultText(text);
        EXPECT_EQ(mrt::ToUtf8(placeholder->get_text()), DefaultControls::kPlaceholderText);
        EXPECT_EQ(placeholder->get_fontStyle(), VE::FontStyle::Italic);
        const VE::Color c = placeholder->get_color();
        EXPECT_FLOAT_EQ(c.r, 50.0f / 255.0f);
        // Half the opacity of normal text, with the same grey. This and the missing font are why
        // the placeholder is checked by hand and not through ExpectDefaultText.
        EXPECT_FLOAT_EQ(c.a, 0.5f);
        EXPECT_FALSE(placeholder->get_font());
        // Both rows use the same offsets, so the placeholder stands exactly where typed text
        // appears. Each stores the size (-20, -13) and the position (10 - 10, 6 - 6.5) = (0,
        // -0.5).
        ExpectRects(root, {Offsets(N::kText, kZero, kOne, V2(10.0f, 6.0f), V2(-10.0f, -7.0f)),
                           Offsets(N::kPlaceholder, kZero, kOne, V2(10.0f, 6.0f), V2(-10.0f, -7.0f))});
    }

    TEST_F(DefaultControlsTest, TheDropdownCarriesThreeOptionsAndAnInactiveTemplate)
    {
        const mrt::Ref<VE::GameObject> root = Own(DefaultControls::CreateDropdown({}));
        const mrt::Ref<VUI::Dropdown> dropdown = Get<VUI::Dropdown>(root, "");
        EXPECT_TRUE(VUI::SameObject(dropdown->get_targetGraphic(), Get<VUI::Image>(root, "")));
        EXPECT_TRUE(VUI::SameObject(dropdown->get_template(), RectAt(root, N::kTemplate)));
        EXPECT_TRUE(VUI::SameObject(dropdown->get_captionText(), Get<VUI::Text>(root, N::kLabel)));
        // Kept as a named string because the table at the end of the test stores item.c_str(),
        // which has to stay valid while the rows are compared.
        const std::string item = "Template/Viewport/Content/Item";
        EXPECT_TRUE(VUI::SameObject(dropdown->get_itemText(), Get<VUI::Text>(root, item + "/Item Label")));
        ExpectDefaultColours(dropdown);
        ExpectSliced(Get<VUI::Image>(root, ""));
        const mrt::Ref<VUI::Dropdown::OptionList> options = dropdown->get_options();
        // Asserted, since the loop below indexes three entries.
        ASSERT_EQ(options->Count(), 3);
        const char* texts[] = {DefaultControls::kOptionA, DefaultControls::kOptionB, DefaultControls::kOptionC};
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(mrt::ToUtf8((*options)[i]->get_text()), texts[i]);
        // The caption and the template's item text both carry the first option from the start,
        // before anything has been selected or opened.
        EXPECT_EQ(mrt::ToUtf8(dropdown->get_captionText()->get_text()), DefaultControls::kOptionA);
        EXPECT_EQ(mrt::ToUtf8(dropdown->get_itemText()->get_text()), DefaultControls::kOptionA);
        for (const mrt::Ref<VUI::Text>& t : {dropdown->get_captionText(), dropdown->get_itemText()})
        {
            EXPECT_EQ(t->get_alignment(), VE::TextAnchor::MiddleLeft);
            ExpectDefaultText(t);
        }
        // The list stays hidden until it is needed, yet its parts must be fully wired already; the
        // checks below look inside the inactive object.
        EXPECT_FALSE(At(root, N::kTemplate)->get_activeSelf());

        const mrt::Ref<VUI::Toggle> itemToggle = Get<VUI::Toggle>(root, item);
        EXPECT_TRUE(itemToggle->get_isOn());
        EXPECT_TRUE(VUI::SameObject(itemToggle->get_targetGraphic(), Get<VUI::Image>(root, item + "/Item Background")));
        EXPECT_TRUE(VUI::SameObject(itemToggle->graphic, Get<VUI::Image>(root, item + "/Item Checkmark")));
        ExpectDefaultColours(itemToggle);
        EXPECT_TRUE(Get<VUI::Image>(root, item + "/Item Background")->get_color() == VE::Color(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f));

        const mrt::Ref<VUI::ScrollRect> scroll = Get<VUI::ScrollRect>(root, N::kTemplate);
        EXPECT_TRUE(VUI::SameObject(scroll->get_content(), RectAt(root, "Template/Viewport/Content")));
        EXPECT_TRUE(VUI::SameObject(scroll->get_viewport(), RectAt(root, "Template/Viewport")));
        // The option list scrolls only vertically and stops hard at its ends. The scroll view's
        // test expects the opposite on both points.
        EXPECT_FALSE(scroll->get_horizontal());
        EXPECT_EQ(scroll->get_movementType(), VUI::ScrollRect::MovementType::Clamped);
        const mrt::Ref<VUI::Scrollbar> scrollbar = Get<VUI::Scrollbar>(root, "Template/Scrollbar");
        EXPECT_TRUE(VUI::SameObject(scroll->get_verticalScrollbar(), scrollbar));
        EXPECT_EQ(scroll->get_verticalScrollbarVisibility(), VUI::ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        EXPECT_EQ(scroll->get_verticalScrollbarSpacing(), -3.0f);
        EXPECT_EQ(scrollbar->get_direction(), VUI::Scrollbar::Direction::BottomToTop);
        EXPECT_EQ(Get<VUI::Image>(root, N::kTemplate)->get_type(), VUI::Image::Type::Sliced);
        // The mask needs the viewport's image for its shape but does not draw it.
        EXPECT_FALSE(Get<VUI::Mask>(root, "Template/Viewport")->get_showMaskGraphic());
        EXPECT_EQ(Get<VUI::Image>(root, "Template/Viewport")->get_type(), VUI::Image::Type::Sliced);
        EXPECT_TRUE(Get<VUI::Image>(root, N::kArrow));

        // The label ends 25 before the right edge, just where the arrow begins: 20 wide and
        // centred at -15, it covers -25 to -5. The template hangs from the bottom edge by its top
        // pivot, raised by 2 so that it overlaps the control. The viewport leaves 18 for a
        // scrollbar 20 wide, an overlap of 2. The content's height of 28 leaves 4 above and below
        // the item's 20. The check mark takes the item's first 20 units, and the item label starts
        // there.
        ExpectRects(root, {Offsets(N::kLabel, kZero, kOne, V2(10.0f, 6.0f), V2(-25.0f, -7.0f)),
                           {N::kArrow, V2(1.0f, 0.5f), V2(1.0f, 0.5f), kCentre, V2(-15.0f, 0.0f), V2(20.0f, 20.0f)},
                           {N::kTemplate, kZero, V2(1.0f, 0.0f), V2(0.5f, 1.0f), V2(0.0f, 2.0f), V2(0.0f, 150.0f)},
                           {"Template/Viewport", kZero, kOne, V2(0.0f, 1.0f), kZero, V2(-18.0f, 0.0f)},
                           {"Template/Viewport/Content", V2(0.0f, 1.0f), kOne, V2(0.5f, 1.0f), kZero, V2(0.0f, 28.0f)},
                           {item.c_str(), V2(0.0f, 0.5f), V2(1.0f, 0.5f), kCentre, kZero, V2(0.0f, 20.0f)},
                           {"Template/Viewport/Content/Item/Item Background", kZero, kOne, kCentre, kZero, kZero},
                           {"Template/Viewport/Content/Item/Item Checkmark", V2(0.0f, 0.5f), V2(0.0f, 0.5f), kCentre, V2(10.0f, 0.0f), V2(20.0f, 20.0f)},
                           Offsets("Template/Viewport/Content/Item/Item Label", kZero, kOne, V2(20.0f, 1.0f), V2(-10.0f, -2.0f)),
                           {"Template/Scrollbar", V2(1.0f, 0.0f), kOne, kOne, kZero, V2(20.0f, 0.0f)}});
    }

    TEST_F(DefaultControlsTest, TheScrollViewScrollsItsContentWithTwoScrollbars)
    {
        const mrt::Ref<VE::GameObject> root = Own(DefaultControls::CreateScrollView({}));
        const mrt::Ref<VUI::ScrollRect> scroll = Get<VUI::ScrollRect>(root, "");
        const mrt::Ref<VUI::Scrollbar> horizontal = Get<VUI::Scrollbar>(root, N::kScrollbarHorizontal);
        const mrt::Ref<VUI::Scrollbar> vertical = Get<VUI::Scrollbar>(root, N::kScrollbarVertical);
        EXPECT_TRUE(VUI::SameObject(scroll->get_content(), RectAt(root, "Viewport/Content")));
        EXPECT_TRUE(VUI::SameObject(scroll->get_viewport(), RectAt(root, N::kViewport)));
        EXPECT_TRUE(VUI::SameObject(scroll->get_horizontalScrollbar(), horizontal));
        EXPECT_TRUE(VUI::SameObject(scroll->get_verticalScrollbar(), vertical));
        // Each bar hides on its own when its axis has nothing to scroll, and the viewport then
        // grows into the space, so both axes are checked separately.
        EXPECT_EQ(scroll->get_horizontalScrollbarVisibility(), VUI::ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        EXPECT_EQ(scroll->get_verticalScrollbarVisibility(), VUI::ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        EXPECT_EQ(scroll->get_horizontalScrollbarSpacing(), -3.0f);
        EXPECT_EQ(scroll->get_verticalScrollbarSpacing(), -3.0f);
        EXPECT_TRUE(scroll->get_horizontal());
        EXPECT_EQ(scroll->get_movementType(), VUI::ScrollRect::MovementType::Elastic);
        EXPECT_EQ(horizontal->get_direction(), VUI::Scrollbar::Direction::LeftToRight);
        EXPECT_EQ(vertical->get_direction(), VUI::Scrollbar::Direction::BottomToTop);
        // The same translucent white as the panel's, not the default colour of selectables.
        ExpectSliced(Get<VUI::Image>(root, ""), VE::Color(1.0f, 1.0f, 1.0f, 0.392f));
        EXPECT_FALSE(Get<VUI::Mask>(root, N::kViewport)->get_showMaskGraphic());
        EXPECT_EQ(Get<VUI::Image>(root, N::kViewport)->get_type(), VUI::Image::Type::Sliced);
        // The root is 200 high and the content 300, so a fresh view already has something to
        // scroll vertically. Its width delta of 0 makes it as wide as the viewport. Each bar is 20
        // thick and stretches along its edge, the horizontal one at the bottom and the vertical
        // one at the right; their pivots sit in the corners they are anchored to, so the zero
        // positions hold them flush.
        ExpectRects(root, {{N::kViewport, kZero, kOne, V2(0.0f, 1.0f), kZero, kZero},
                           {"Viewport/Content", V2(0.0f, 1.0f), kOne, V2(0.0f, 1.0f), kZero, V2(0.0f, 300.0f)},
                           {N::kScrollbarHorizontal, kZero, V2(1.0f, 0.0f), kZero, kZero, V2(0.0f, 20.0f)},
                           {N::kScrollbarVertical, V2(1.0f, 0.0f), kOne, kOne, kZero, V2(20.0f, 0.0f)}});
    }
}
