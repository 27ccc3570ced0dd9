/*
 * Runs one shared check over two text adapters, one for canvas text and one for mesh text. Each
 * adapter sits on the same object as its text component, passes plain text through unchanged and
 * shapes right-to-left text. Font changes and alignment mirroring are unsupported: they log an
 * error and leave the text alone.
 */
#include <string>

#include <gtest/gtest.h>

#include "game/foundation/ui/TextAdapters.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace TextAdaptersTestsFile
{
    using namespace WidgetTest;
    using TallowinCommonCore::LogLevel;
    namespace TM = VezozEngine::TextMesh;

    // "salam": four letters whose shaped forms differ from the typed ones.
    const std::u16string kArabic = u"\u0633\u0644\u0627\u0645";

    class TextAdaptersTest : public WidgetFixture
    {
    protected:
        // Both adapters share these assertions, so the trace name tells which one failed. The text
        // component is added before Awake, which looks it up on the same object. A failed ASSERT
        // leaves just this call, and the other adapter is still checked.
        template<class Adapter, class Text>
        void Check(const char* name)
        {
            SCOPED_TRACE(name);
            mrt::Ref<VE::GameObject> go = UiObject(name);
            mrt::Ref<Text> text = go->AddComponent<Text>();
            mrt::Ref<Adapter> adapter = go->AddComponent<Adapter>();
            adapter->Awake();
            ASSERT_EQ(adapter->textComponent.Get(), text.Get());
            EXPECT_TRUE(adapter->get_FixAlignment());
            EXPECT_EQ(mrt::ToUtf8(adapter->key), "");
            EXPECT_EQ(mrt::ToUtf8(adapter->note), "");

            adapter->SetText(mrt::Str("Hire staff"));
            EXPECT_EQ(mrt::ToUtf8(text->get_Text()), "Hire staff");
            EXPECT_EQ(mrt::ToUtf8(adapter->GetText()), "Hire staff");

            // Right to left: stored as the setter shapes it.
            mrt::Ref<Text> twin = UiObject("Twin")->AddComponent<Text>();
            // The twin gets the same letters straight from the setter, so its text is the expected
            // value and no shaped string has to be spelled out here.
            twin->set_RightToLeft(true);
            TM::RtlTextSetter::SetCanvasText(twin, mrt::String::New(kArabic));
            text->set_RightToLeft(true);
            adapter->SetText(mrt::String::New(kArabic));
            // Without this check the comparison with the twin would also pass if the setter shaped
            // nothing.
            EXPECT_NE(std::u16string(text->get_Text()->View()), kArabic);
            EXPECT_EQ(std::u16string(text->get_Text()->View()), std::u16string(twin->get_Text()->View()));

            // Neither unsupported operation changes anything.
            const std::u16string before(text->get_Text()->View());
            const int32_t alignment = text->get_Alignment();
            // Counted as a difference, so errors logged earlier do not matter. The last log entry
            // is read after each call, which ties each message to its own operation.
            const int errorsBefore = Count(LogLevel::Error);
            adapter->SetFont(nullptr);
            EXPECT_EQ(logged.back().text, Game::kAdapterNoFontError);
            adapter->MirrorAlignment();
            EXPECT_EQ(logged.back().text, Game::kAdapterNoMirrorError);
            EXPECT_EQ(Count(LogLevel::Error), errorsBefore + 2);
            EXPECT_EQ(std::u16string(text->get_Text()->View()), before);
            EXPECT_EQ(text->get_Alignment(), alignment);
        }
    };

    TEST_F(TextAdaptersTest, EachAdapterSetsItsTextThroughTheRightToLeftSetter)
    {
        Check<Game::CanvasTextAdapter, TM::MTX_CanvasText>("Canvas");
        Check<Game::MeshTextAdapter, TM::MTX_MeshText>("Mesh");
    }
}
