/*
 * Checks the text module from outside: through the interface it publishes, the per-frame hook and
 * the callbacks other parts of the engine fire. The module, the generator cache and the callback
 * lists outlive a single test, so the fixture initialises the module and empties the cache before
 * and after each one. Cached records are made through Ask and counted through
 * GetCachedTextGeneratorCount. Callback counts are compared with a count taken earlier in the same
 * test, as other code may have registered too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/TextRendering/CachedTextGenerator.h"
#include "Modules/TextRendering/Tests/TextLayoutSupport.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/GfxDevice/GfxDeviceResourceCallbacks.h"
#include "Runtime/Input/TimeManager.h"

namespace TextRenderingModuleTestsFile
{
class TextModule : public TextLayoutTest
{
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        font = MakeLayoutFont();
        TextRendering::InitializeTextRenderingModule();
        ClearTextGenerators();
    }
    void TearDown() override
    {
        // A test may end with the module cleaned up. Initialising here publishes it again for the
        // next one and, as the first test checks, changes nothing if it is still up.
        TextRendering::InitializeTextRenderingModule();
        ClearTextGenerators();
        TextRendering::SetTextureRebuiltObserver(nullptr);
        TextLayoutTest::TearDown();
    }
    // Only the character and keepAlive vary, so asking twice for one character makes the same
    // request and can hit the cache. The string is the parameter itself, one unit long and without
    // a terminator.
    CachedTextGenerator* Ask(uint16_t c, int32_t keepAlive = 5)
    {
        return GetTextRenderingModule()->GetCachedTextGenerator(&c, 1, font, 0, 0, false, false, ColorRGBA32(), 0, 0.0f,
                                                                4.0f, 1.0f, 1.0f, 0, keepAlive);
    }
    TextRendering::Font* font = nullptr;
};

TEST_F(TextModule, InitialisingTwiceChangesNothing)
{
    ITextRendering* published = GetTextRenderingModule();
    ASSERT_NE(published, nullptr);
    const uint32_t recreated = GetGfxDeviceResourcesRecreatedCallbacks().GetCount();
    TextRendering::InitializeTextRenderingModule();
    EXPECT_EQ(GetTextRenderingModule(), published);
    EXPECT_EQ(GetGfxDeviceResourcesRecreatedCallbacks().GetCount(), recreated);
}

TEST_F(TextModule, TheInterfaceForwardsToTheCache)
{
    ITextRendering* module = GetTextRenderingModule();
    CachedTextGenerator* g = Ask('a');
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Ask('a'), g);
    const Vector2f p = module->GetCursorPosition(g, Rectf(3.0f, 4.0f, 10.0f, 10.0f), 1);
    // The rectangle's x of 3 plus 5 units for the first character; y is the rectangle's 4 with
    // nothing added.
    EXPECT_EQ(p.x, 8.0f);
    EXPECT_EQ(p.y, 4.0f);
    EXPECT_EQ(module->GetCharacterIndexAtPosition(g, Rectf(0, 0, 10, 10), Vector2f(4.0f, 1.0f)), 1);
    const uint16_t text[] = {'a', 'm', 'a'};
    EXPECT_EQ(module->CharacterIndexAtOffset(font, text, 3, 0, 0, 7.0f), 1);
    module->ClearTextGenerators();
    EXPECT_EQ(GetCachedTextGeneratorCount(), 0);
}

TEST_F(TextModule, HooksEvictDropAndRebuild)
{
    GetTimeManager().SetFrameCount(10);
    Ask('a', 0);
    Ask('b', 100);
    // Two frames after the requests: a record with keepAlive 0 is due, one with 100 is not.
    GetTimeManager().SetFrameCount(12);
    PlayerLoopHookFunction hook = GetPlayerLoopHook(kHookCachedData);
    ASSERT_NE(hook, nullptr);
    hook();
    EXPECT_EQ(GetCachedTextGeneratorCount(), 1) << "the per-frame hook evicts";

    GetGlobalCallbacks().Get<kGlobalCallbackLevelLoaded>().Invoke();
    EXPECT_EQ(GetCachedTextGeneratorCount(), 0) << "a finished scene load drops every record";

    TextRendering::Font* dynamicFont = MakeDynamicFont(TtfWriter::WriteFont(TtfWriter::StandardFace()));
    ASSERT_TRUE(Request(*dynamicFont, u"abc"));
    ASSERT_NE(Entry(*dynamicFont, 'a'), nullptr);
    // The scene load emptied the cache, so a new record is needed for the count of 0 below to
    // prove anything.
    Ask('c');
    GetGfxDeviceResourcesRecreatedCallbacks().Invoke();
    EXPECT_EQ(Entry(*dynamicFont, 'a'), nullptr) << "the dynamic texture was rebuilt empty";
    EXPECT_EQ(GetCachedTextGeneratorCount(), 0);
}

TEST_F(TextModule, CleanupRemovesTheDeviceCallbacksAndPublishesNull)
{
    const uint32_t recreated = GetGfxDeviceResourcesRecreatedCallbacks().GetCount();
    const uint32_t releasing = GetGfxDeviceResourcesReleasingCallbacks().GetCount();
    Ask('a');
    TextRendering::CleanupTextRenderingModule();
    EXPECT_EQ(GetTextRenderingModule(), nullptr);
    EXPECT_FALSE(TextRendering::IsTextRenderingModuleInitialized());
    EXPECT_EQ(GetCachedTextGeneratorCount(), 0);
    // Cleanup takes two callbacks off each list; initialising again must bring the count back.
    EXPECT_EQ(GetGfxDeviceResourcesRecreatedCallbacks().GetCount(), recreated - 2);
    EXPECT_EQ(GetGfxDeviceResourcesReleasingCallbacks().GetCount(), releasing - 2);
    EXPECT_NE(GetPlayerLoopHook(kHookCachedData), nullptr) << "the per-frame hook stays";
    TextRendering::InitializeTextRenderingModule();
    EXPECT_NE(GetTextRenderingModule(), nullptr);
    EXPECT_EQ(GetGfxDeviceResourcesRecreatedCallbacks().GetCount(), recreated);
}
}
