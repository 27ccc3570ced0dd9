/*
 * Drives the right-to-left component for canvas texts on real objects: Apply reads the canvas text
 * that shares its game object, converts the string and writes the result back. Where the object
 * carries another kind of text, Apply throws and that text keeps its value.
 */
#include <gtest/gtest.h>

#include <string>

#include "managed/text-mesh/Tests/CanvasTextTestSupport.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace TextMeshRtlCanvasTestsFile
{
    using namespace TextMeshTest;

    class RtlCanvasText : public CanvasTextFixture
    {
    protected:
        void SetUp() override
        {
            CanvasTextFixture::SetUp();
            RegisterTestClasses(&RegisterTextBaseTestClasses);
        }
    };

    TEST_F(RtlCanvasText, TheCanvasVariantShapesItsCanvasTextAndFindsNoOtherText)
    {
        // seen, lam, alef, meem: initial seen, final lam-alef, isolated meem.
        const mrt::Ref<RecordingCanvasText> label = NewText();
        // Six characters go in and five come out: lam and alef merge into one ligature form, while
        // the space stays and the digit 1 becomes U+0661.
        label->set_Text(mrt::String::New(u"\u0633\u0644\u0627\u0645 1"));
        const mrt::Ref<TM::RtlCanvasTextComponent> shaper = label->get_gameObject()->AddComponent<TM::RtlCanvasTextComponent>();
        shaper->Apply();
        EXPECT_EQ(label->get_Text()->View(), std::u16string_view(u"\uFEB3\uFEFC\uFEE1 \u0661")) << "logical order, Arabic-Indic digits";

        // Another text component of the base is not the canvas text.
        const mrt::Ref<RecordingText> other = NewGraphic<RecordingText>("Other", nullptr);
        other->set_Text(mrt::Str("abc"));
        const mrt::Ref<TM::RtlCanvasTextComponent> stray = other->get_gameObject()->AddComponent<TM::RtlCanvasTextComponent>();
        // Attaching the component raises nothing; the missing canvas text shows at Apply, which
        // throws before it writes, so "abc" survives.
        EXPECT_THROW(stray->Apply(), mrt::Thrown<mrt::NullReferenceException>);
        EXPECT_EQ(other->get_Text()->View(), std::u16string_view(u"abc"));
    }
}
