/*
 * Runs the managed Font and TextGenerator against the real native text code, using a fixed font
 * built by hand so that every size is known. The fixture creates the native font, connects a
 * managed wrapper to it and installs an observer that counts layouts. Comparing that count before
 * and after a call tells a cached answer from a fresh generation. Other tests capture log
 * messages, measure wrapped and unwrapped text, and change the static rebuild event from several
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextRenderingScriptingClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace TextRenderingTestsFile
{
using namespace VezozEngine;

void FillOptions(EngineStartOptions& options) { AddEngineAssemblies(options); }
const EngineTestSetup s_Setup(&FillOptions);

// Counts layouts run by the native generator. SetUp sets it back to zero, so each test starts its
// own count.
int s_Layouts = 0;
void CountLayout(int32_t) { ++s_Layouts; }

// Collects the text of the log entries that arrive while the object is in scope. The callback is
// registered with the object's address, so unregistering must pass the same pair and the object
// must stay where it is.
struct Messages
{
    std::vector<std::string> texts;
    Messages() { RegisterLogCallback(&Capture, this); }
    ~Messages() { UnregisterLogCallback(&Capture, this); }
    static void Capture(void* self, const LogEntry& entry, LogType, bool)
    {
        static_cast<Messages*>(self)->texts.push_back(entry.message);
    }
};

class ManagedText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The earlier observer is kept so that TearDown can put it back.
        previous = ::TextGenerator::SetLayoutObserver(&CountLayout);
        s_Layouts = 0;
        native = CreateObjectOfType<TextRendering::Font>(kMemFont);
        native->Reset();
        native->SetName("Fixed Rectangles");
        native->m_FontSize = 10;
        native->m_LineSpacing = 12.0f;
        TextRendering::FontImpl& impl = native->GetImpl();
        impl.m_Ascent = 8.0f;
        impl.m_Descent = -2.0f;
        // Covers the codes 32 to 126. Each character advances by 5, and each except the space has
        // a box 5 wide and 7 high, so the width of a text follows from its length.
        for (int code = 32; code < 127; ++code)
        {
            TextRendering::CharacterInfo info;
            info.index = code;
            info.advance = 5.0f;
            info.vert = code == ' ' ? Rectf() : Rectf(0.0f, 7.0f, 5.0f, -7.0f);
            impl.m_CharacterRects.push_back(info);
        }
        native->AwakeAfterLoad(2);
        // Bound by hand: this program starts no scripting manager to map native types.
        ScriptingClassPtr klass = FindScriptingClass("VezozEngine.TextRenderingModule.dll", "VezozEngine", "Font");
        ASSERT_NE(klass, nullptr);
        // The wrapper is tied to the native font, so a notification raised on the native side can
        // be matched with this same managed object.
        font = mrt::As<Font>(ScriptingObjectNewConnected(klass, native));
        ASSERT_TRUE(font);
        settings.font = font;
        settings.color = Color(1.0f, 1.0f, 1.0f, 1.0f);
        settings.lineSpacing = 1.0f;
        settings.scaleFactor = 1.0f;
        settings.extents = Vector2(100.0f, 100.0f);
        settings.pivot = Vector2(0.0f, 1.0f);
    }
    void TearDown() override
    {
        ::TextGenerator::SetLayoutObserver(previous);
        // TearDown runs even when an assertion stops SetUp, so the font may not have been created
        // yet.
        if (native != nullptr)
            DestroyObjectHighLevel(native, true);
    }
    ::TextGenerator::LayoutObserver previous = nullptr;
    TextRendering::Font* native = nullptr;
    mrt::Ref<Font> font;
    TextGenerationSettings settings;
};

TEST_F(ManagedText, EqualInputsGenerateOnceAndTheSettingsCompareApproximately)
{
    mrt::Ref<VezozEngine::TextGenerator> generator = mrt::New<VezozEngine::TextGenerator>();
    // These capacities fit an initial capacity of 50: (50 + 1) * 4 = 204 vertices and 50 + 1 = 51
    // characters. The line list starts at 20 whatever the argument.
    EXPECT_EQ(generator->get_vertices()->Capacity(), 204);
    EXPECT_EQ(generator->get_characters()->Capacity(), 51);
    EXPECT_EQ(generator->get_lines()->Capacity(), 20);
    EXPECT_TRUE(generator->Populate(mrt::Str("ab"), settings));
    EXPECT_EQ(s_Layouts, 1);
    // Neither change counts as a difference: keepOutOfBoundsLines takes no part in Equals, and
    // 1e-7 lies within the approximate float comparison. The layout count therefore stays at 1.
    TextGenerationSettings same = settings;
    same.keepOutOfBoundsLines = true;
    same.lineSpacing = 1.0f + 1e-7f;
    EXPECT_TRUE(generator->Populate(mrt::Str("ab"), same));
    EXPECT_EQ(s_Layouts, 1);
    same.lineSpacing = 1.5f;
    EXPECT_TRUE(generator->Populate(mrt::Str("ab"), same));
    EXPECT_EQ(s_Layouts, 2);
    // Text and settings are unchanged here, so only the invalidation can cause the third layout.
    generator->Invalidate();
    EXPECT_TRUE(generator->Populate(mrt::Str("ab"), same));
    EXPECT_EQ(s_Layouts, 3);

    // The lists are filled once per generation, with the engine's vertex defaults.
    mrt::Ref<mrt::List<VezozEngine::UIVertex>> vertices = generator->get_vertices();
    // "ab" yields three character entries, one more than its visible letters, and four vertices
    // for each: 3 * 4 = 12.
    ASSERT_EQ(vertices->Count(), 12);
    EXPECT_EQ((*vertices)[0].normal.z, -1.0f);
    EXPECT_EQ((*vertices)[0].tangent.w, -1.0f);
    EXPECT_EQ((*vertices)[0].uv1.x, 0.0f);
    // Repeated calls return the same list object, not a copy, so a caller that keeps it sees its
    // contents change after a later generation.
    EXPECT_EQ(generator->get_vertices().Get(), vertices.Get());
    EXPECT_EQ(generator->get_characters()->Count(), 3);
    EXPECT_EQ(generator->get_lines()->Count(), 1);
    EXPECT_EQ(generator->get_visibleCharacterCount(), 2);
    EXPECT_THROW(generator->GetVertices(nullptr), mrt::ArgumentException::Throwable);

    // A font without its native object equals null; the generator then keeps its last lists.
    TextGenerationSettings none = settings;
    none.font = nullptr;
    TextGenerationSettings gone = settings;
    gone.font = mrt::New<Font>();
    EXPECT_TRUE(gone.Equals(none));
    // This fails with error 4 before the native generator is called. The cached flags are cleared
    // all the same, so the next line fills the list again from the layout the native side still
    // holds.
    EXPECT_FALSE(generator->Populate(mrt::Str("ab"), gone));
    EXPECT_EQ(generator->get_vertices()->Count(), 12);
    generator->Dispose();
    // The first call cleared the native pointer, so the second has nothing to destroy.
    generator->Dispose();
}

TEST_F(ManagedText, FixedFontOverridesWarnAndErrorsAreLogged)
{
    mrt::Ref<VezozEngine::TextGenerator> generator = mrt::New<VezozEngine::TextGenerator>();
    TextGenerationSettings s = settings;
    // The size override causes one warning and best fit another, which makes the two messages
    // expected below. Both are then dropped and generation goes ahead, even for an empty string.
    s.fontSize = 20;
    s.bestFit = true;
    s.bestFitMinSize = 5;
    s.bestFitMaxSize = 30;
    Messages messages;
    EXPECT_TRUE(generator->Populate(mrt::Str(""), s));
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_NE(messages.texts[0].find("Fixed Rectangles"), std::string::npos);
    EXPECT_NE(messages.texts[1].find("Fixed Rectangles"), std::string::npos);
    EXPECT_EQ(s_Layouts, 1);
    EXPECT_EQ(generator->get_visibleCharacterCount(), 0);

    // A size tag asks the fixed font for another size: error bit 1, logged and refused.
    s = settings;
    s.richText = true;
    messages.texts.clear();
    EXPECT_FALSE(generator->PopulateAndLog(mrt::Str("<size=20>a</size>"), s, font));
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_NE(messages.texts[0].find("Fixed Rectangles"), std::string::npos);
}

TEST_F(ManagedText, MeasuringHeightKeepsWrappingAndWidthDoesNot)
{
    mrt::Ref<VezozEngine::TextGenerator> generator = mrt::New<VezozEngine::TextGenerator>();
    TextGenerationSettings s = settings;
    // At 5 units a character, "aaaa" takes 20 and fits into 22, while the whole text of nine
    // characters does not. It stays on one line only if wrapping is off.
    s.extents = Vector2(22.0f, 10.0f);
    const float width = generator->MeasureWidth(mrt::Str("aaaa aaaa"), s);
    EXPECT_EQ(generator->get_lineCount(), 1);
    EXPECT_GT(width, 22.0f);
    generator->MeasureHeight(mrt::Str("aaaa aaaa"), s);
    EXPECT_EQ(generator->get_lineCount(), 2);
}

// Keeps a reference to the last font a handler received. The test clears it between steps so that
// an old value cannot pass for a new call.
mrt::Ref<Font> s_Heard;
void Hear(mrt::Ref<Font> f) { s_Heard = f; }
std::atomic<int> s_Calls{0};
void CountCall(mrt::Ref<Font>) { ++s_Calls; }

TEST_F(ManagedText, RebuiltNotificationReachesStaticHandlers)
{
    // The table's method entry resolves; every entry is there and nothing is logged.
    Messages messages;
    FillTextRenderingScriptingClasses();
    const TextRenderingScriptingClasses& table = GetTextRenderingScriptingClasses();
    EXPECT_NE(table.characterInfo, nullptr);
    EXPECT_NE(table.font_InvokeTextureRebuilt_Internal, nullptr);
    EXPECT_NE(table.textGenerator, nullptr);
    EXPECT_NE(table.uICharInfo, nullptr);
    EXPECT_NE(table.uILineInfo, nullptr);
    EXPECT_NE(table.uIVertex, nullptr);
    EXPECT_TRUE(messages.texts.empty());

    mrt::Ref<Font::RebuiltHandler> handler = Font::RebuiltHandler::Create(&Hear);
    Font::add_anyTextureRebuilt(handler);
    // Starts on the native side, so this checks the whole way through the bound static method to
    // the handler, including that the wrapper passed along is the fixture's own.
    native->GetImpl().NotifyTextureRebuilt();
    EXPECT_EQ(s_Heard.Get(), font.Get());
    Font::remove_anyTextureRebuilt(handler);
    s_Heard = nullptr;

    // Handlers added and removed from four threads: none lost, none run after removal.
    mrt::Ref<Font::RebuiltHandler> kept = Font::RebuiltHandler::Create(&CountCall);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
            {
                // Even threads use Hear and odd ones CountCall, so a leftover handler of either
                // kind would show up in the checks after the joins.
                mrt::Ref<Font::RebuiltHandler> h = Font::RebuiltHandler::Create(t % 2 == 0 ? &Hear : &CountCall);
                Font::add_anyTextureRebuilt(h);
                Font::remove_anyTextureRebuilt(h);
            }
        });
    // Added while the threads are still changing the list. If an update could be lost, this
    // handler might vanish and the count below would be 0.
    Font::add_anyTextureRebuilt(kept);
    for (std::thread& t : threads)
        t.join();
    s_Calls = 0;
    s_Heard = nullptr;
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(s_Calls.load(), 1);
    EXPECT_EQ(s_Heard.Get(), nullptr);
    Font::remove_anyTextureRebuilt(kept);
    // With the last handler removed, the call must still succeed and leave the count at 1.
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(s_Calls.load(), 1);
}
}
