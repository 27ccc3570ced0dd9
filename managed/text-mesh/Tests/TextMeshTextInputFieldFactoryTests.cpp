// The input field as the control factory builds it, with the monospaced
// test label as its canvas text and the global font size 32: the built tree
// and its wiring, and a field that shows what it is given at once.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/text-mesh/Tests/TextInputFieldTestSupport.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/controls/ControlFactory.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/Image.h"

namespace TextInputFieldFactoryTestsFile
{
    using namespace TextInputFieldTest;
    using TM::MTX_ControlFactory;

    class FactoryInputFields : public TextInputFieldFixture
    {
    protected:
        void SetUp() override
        {
            TextInputFieldFixture::SetUp();
            // The factory keeps its text class in static state, so the choice reaches all builds
            // until it is changed again.
            MTX_ControlFactory::SetTextClass(mrt::TypeOf<MonoLabel>::Get()->GetTypeObject());
        }
        void TearDown() override
        {
            // Put back before the base fixture is torn down, or tests that run later would still
            // get MonoLabel texts.
            MTX_ControlFactory::SetTextClass(nullptr);
            TextInputFieldFixture::TearDown();
        }
        // The insets from the parent's corners.
        static VE::Vector2 OffsetMin(const mrt::Ref<VE::RectTransform>& r)
        {
            // The anchored position is where the pivot sits, so taking off the pivot's share of
            // the size gives the lower left corner. A size delta of (-20, -13), pivot (0.5, 0.5)
            // and position (0, -0.5) give (10, 6).
            const VE::Vector2 size = r->get_sizeDelta();
            const VE::Vector2 pivot = r->get_pivot();
            return r->get_anchoredPosition() - VE::Vector2(size.x * pivot.x, size.y * pivot.y);
        }
        // The pivot cancels out here: (10, 6) plus (-20, -13) is (-10, -7). Negative values are
        // insets from the right and top edges.
        static VE::Vector2 OffsetMax(const mrt::Ref<VE::RectTransform>& r) { return OffsetMin(r) + r->get_sizeDelta(); }
        static mrt::Ref<VE::RectTransform> RectOf(const mrt::Ref<VE::Object>& o)
        {
            return mrt::As<VE::RectTransform>(mrt::As<VE::Component>(o)->get_transform());
        }
    };

    TEST_F(FactoryInputFields, TheBuiltFieldClipsItsTextAreaAndShowsAHalfAlphaItalicPlaceholder)
    {
        const mrt::Ref<VE::GameObject> root = MTX_ControlFactory::BuildInputField({});
        // The factory makes this object, not the fixture, so its id is added to the fixture's list
        // by hand.
        created.push_back(root->GetInstanceID());
        MTX_ControlFactory::AttachToParent(root, canvas->get_gameObject());
        const mrt::Ref<Field> field = root->GetComponent<Field>();
        ASSERT_TRUE(field);
        EXPECT_EQ(mrt::As<VE::RectTransform>(root->get_transform())->get_sizeDelta(), MTX_ControlFactory::tallControlSize);
        EXPECT_EQ(root->GetComponent<VUI::Image>()->get_type(), VUI::Image::Type::Sliced);

        const mrt::Ref<VE::RectTransform> area = field->get_Viewport();
        ASSERT_TRUE(area);
        EXPECT_EQ(mrt::ToUtf8(area->get_gameObject()->get_name()), "Text Area");
        EXPECT_TRUE(area->GetComponent<VUI::RectMask2D>());
        EXPECT_EQ(OffsetMin(area), VE::Vector2(10.0f, 6.0f));
        EXPECT_EQ(OffsetMax(area), VE::Vector2(-10.0f, -7.0f));
        // The order of the children matters: later siblings draw on top, so the text lies over the
        // placeholder.
        ASSERT_EQ(area->get_childCount(), 2);
        EXPECT_EQ(mrt::ToUtf8(area->GetChild(0)->get_gameObject()->get_name()), "Placeholder");
        EXPECT_EQ(mrt::ToUtf8(area->GetChild(1)->get_gameObject()->get_name()), "Text");

        const mrt::Ref<TM::MTX_TextBase> text = field->get_Label();
        const mrt::Ref<TM::MTX_TextBase> hint = mrt::As<TM::MTX_TextBase>(field->get_Placeholder());
        ASSERT_TRUE(text && hint);
        // Compares identities, as a field wired to some other text with the same content would
        // pass a check by value.
        EXPECT_TRUE(VUI::SameObject(text->get_transform(), area->GetChild(1)));
        EXPECT_TRUE(VUI::SameObject(hint->get_transform(), area->GetChild(0)));
        EXPECT_EQ(mrt::ToUtf8(hint->get_Text()), "Enter text...");
        EXPECT_EQ(hint->get_StyleBits(), TM::StyleItalic);
        const VE::Color faded = hint->get_Color();
        // The grey is 50 / 255 in all three channels; only the alpha is halved.
        EXPECT_FLOAT_EQ(faded.r, 0.19607843f);
        EXPECT_FLOAT_EQ(faded.g, 0.19607843f);
        EXPECT_FLOAT_EQ(faded.b, 0.19607843f);
        EXPECT_FLOAT_EQ(faded.a, 0.5f);
        for (const mrt::Ref<TM::MTX_TextBase>& t : {text, hint})
        {
            EXPECT_FALSE(t->get_Wrap());
            EXPECT_TRUE(t->get_PadExtra());
            EXPECT_EQ(t->get_FontSize(), 14.0f);
            // Zero offsets on both corners mean that the text fills the text area, so the area's
            // insets are the only margin.
            EXPECT_EQ(OffsetMin(RectOf(t)), VE::Vector2(0.0f, 0.0f));
            EXPECT_EQ(OffsetMax(RectOf(t)), VE::Vector2(0.0f, 0.0f));
        }
        EXPECT_TRUE(text->get_TagsEnabled());
        EXPECT_FLOAT_EQ(field->get_colors().get_pressedColor().r, 0.698f);

        // With the monospaced face at the global size: what the field is
        // given shows in its text at once.
        text->set_FontAsset(MonoFont());
        field->set_GlobalFont(MonoFont());
        field->set_GlobalFontSize(32.0f);
        field->set_Text(mrt::Str("abc"));
        // Only the first three characters are compared, because the label's text carries a suffix
        // behind the field's.
        EXPECT_EQ(mrt::ToUtf8(text->get_Text()).substr(0, 3), "abc");
        EXPECT_EQ(text->get_FontSize(), 32.0f);
        // The hint's font was never set directly, so finding it here shows that the global font
        // reaches the placeholder as well.
        EXPECT_TRUE(VUI::SameObject(hint->get_FontAsset(), MonoFont()));
    }
}

namespace TextInputFieldFactoryTestsFile
{
    // Without a test's text class the factory's texts are canvas texts.
    TEST_F(TextInputFieldFixture, TheFactorysTextsAreCanvasTextsByDefault)
    {
        // This test uses the base fixture because FactoryInputFields would install MonoLabel in
        // its SetUp. Null selects the default class.
        MTX_ControlFactory::SetTextClass(nullptr);
        const mrt::Ref<VE::GameObject> root = MTX_ControlFactory::BuildInputField({});
        created.push_back(root->GetInstanceID());
        MTX_ControlFactory::AttachToParent(root, canvas->get_gameObject());
        const mrt::Ref<Field> field = root->GetComponent<Field>();
        ASSERT_TRUE(field);
        EXPECT_TRUE(mrt::As<TM::MTX_CanvasText>(field->get_Label()));
        EXPECT_TRUE(mrt::As<TM::MTX_CanvasText>(field->get_Placeholder()));
    }
}
