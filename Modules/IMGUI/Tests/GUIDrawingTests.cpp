/*
 * Runs a GUI pass into a render target and compares the pixels, and checks the clip texture and
 * the GUI materials. A managed test class, registered by a global test environment, plays the
 * behaviour. Its OnGUI takes no arguments, so the test hands it the style and the disabled flag
 * through file-wide variables set before the pass. The fixture destroys the GUI materials and the
 * clip texture after each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Modules/IMGUI/GUIClip.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Input/InputEvent.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "testing/TestClasses.h"

namespace GUIDrawingTestsFile
{
using namespace BlitTestSupport;

// Borrowed: points at a local style of the running test, so it must be set before a pass and is
// cleared before that style goes out of scope.
GUIStyle* s_Style = nullptr;
bool s_Disabled = false;

// A behaviour's managed side: OnGUI pushes the left half and draws the style.
class HalfPainter final : public mrt::Object
{
    MRT_CLASS(HalfPainter, mrt::Object)
public:
    void OnGUI()
    {
        GUIState& state = GetGUIState(0);
        GUIClipState& clip = state.m_CanvasGUIState.m_GUIClipState;
        clip.Push(state.GetEvent(), Rectf(0, 0, 32, 64), Vector2f(0, 0), Vector2f(0, 0), false);
        state.m_Enabled = s_Disabled ? 0 : 1;
        // The style spans x from 8 to 56 while the clip ends at 32, so its right part, with the
        // right border, is cut off.
        s_Style->Draw(Rectf(8, 8, 48, 48), GUIContent());
        // Balances the push above; a clip left on the stack could be reported at the end of the
        // pass.
        clip.Pop(state.GetEvent());
    }
    static void Bind(mrt::ClassBuilder<HalfPainter>& c) { c.Method("OnGUI", &HalfPainter::OnGUI); }
};

class PainterEnvironment : public ::testing::Environment
{
public:
    // GoogleTest calls this once before the first test, which puts the registration after static
    // initialisation. It also takes ownership of the environment object.
    void SetUp() override
    {
        TestClasses::Register("GUIDrawingTests.dll", [](mrt::Assembly& a) { a.Register<HalfPainter>("Tests", "HalfPainter"); });
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PainterEnvironment);

class GUIOnMesa : public BlitOnMesa
{
protected:
    void SetUp() override
    {
        BlitOnMesa::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base set-up has to
        // be tested for here before its results are used.
        if (HasFatalFailure())
            return;
        IMGUI::CleanupGUIClipResources();
        target = NewTarget();
        ClearTarget(target, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    }
    void TearDown() override
    {
        // The objects are destroyed while the getters can still hand them out; the clean-up of the
        // clip resources follows, and the base tear-down comes last.
        for (Material* m : {IMGUI::GetGUIBlitMaterial(), IMGUI::GetGUIBlendMaterial(), IMGUI::GetGUITextMaterial(),
                            IMGUI::GetGUIRoundedRectMaterial()})
            if (m != nullptr)
                DestroySingleObject(m);
        if (Texture2D* clip = IMGUI::GetGUIClipTexture())
            DestroySingleObject(clip);
        IMGUI::CleanupGUIClipResources();
        BlitOnMesa::TearDown();
    }
    RenderTexture* target = nullptr;
};

TEST_F(GUIOnMesa, TheClipTextureIsMadeOnceWithATransparentBorder)
{
    Material* blend = IMGUI::GetGUIBlendMaterial();
    ASSERT_NE(blend, nullptr);
    Texture2D* clip = IMGUI::GetGUIClipTexture();
    ASSERT_NE(clip, nullptr);
    // The condition fetches a second material before the texture is read again, so this shows that
    // another material does not bring a new texture. A null material yields nullptr and fails too.
    EXPECT_EQ(IMGUI::GetGUIBlitMaterial() != nullptr ? IMGUI::GetGUIClipTexture() : nullptr, clip) << "made once";
    EXPECT_EQ(clip->GetDataWidth(), 16);
    EXPECT_EQ(clip->GetDataHeight(), 16);
    EXPECT_EQ(clip->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(clip->GetSettings().m_WrapU, 1);
    EXPECT_STREQ(clip->GetName(), "VezozGUIClip");
    ImageReference image;
    if (clip->GetWriteImage(&image, 0, 0))
    {
        // Rows 0 and 15 are the outermost of the 16 and must be 0, while position 1 in row 1 is
        // the first inside the border and must be opaque.
        EXPECT_EQ(image.GetRowPtr(0)[0], 0);
        EXPECT_EQ(image.GetRowPtr(1)[1], 255);
        EXPECT_EQ(image.GetRowPtr(15)[14], 0);
    }
    const ShaderPropertySheet& globals = GlobalShaderState::Get()->properties;
    EXPECT_GE(globals.FindTextureIndex(GetPropertyNameId("_GUIClipTexture")), 0);
}

TEST_F(GUIOnMesa, TheMaterialsAreHiddenAndConvertColoursInLinearSpaceOnly)
{
    const float expected = GetActiveColorSpace() == 1 ? 1.0f : 0.0f;
    const int32_t manual = GetPropertyNameId("_ManualTex2SRGB");
    struct Case
    {
        Material* material;
        bool converts;
    };
    for (const Case& c : {Case{IMGUI::GetGUIBlitMaterial(), true}, Case{IMGUI::GetGUIBlendMaterial(), true},
                          Case{IMGUI::GetGUIRoundedRectMaterial(), true}, Case{IMGUI::GetGUITextMaterial(), false}})
    {
        ASSERT_NE(c.material, nullptr);
        EXPECT_EQ(c.material->GetHideFlags(), 61u);
        const ShaderPropertySheet& sheet = c.material->GetProperties();
        const int32_t index = sheet.FindFloatIndex(manual);
        // For the text material nothing is asked about the property; its existence and its hide
        // flags are still checked.
        if (c.converts)
        {
            ASSERT_GE(index, 0);
            EXPECT_EQ(sheet.GetFloat(index), expected);
        }
    }
}

// A 4 x 4 background with a one-texel red edge and a green centre, drawn
// with borders of 1 into (8, 8, 48, 48) inside a clip of the left half; with
// the GUI disabled at half alpha over the clear colour.
TEST_F(GUIOnMesa, AStyleDrawnInAClipStaysInsideIt)
{
    Texture2D* background = NewTexture(4, 4, [](int x, int y, unsigned char* t) {
        const bool edge = x == 0 || y == 0 || x == 3 || y == 3;
        Fill(t, edge ? 255 : 0, edge ? 0 : 255, 0, 255);
    });
    GUIStyle style;
    style.m_Normal.m_Background = background;
    // Borders of 1 keep the one-texel edge one pixel wide while the green centre is stretched over
    // the rest of the 48 x 48 rectangle.
    style.m_Border = RectOffset(1, 1, 1, 1);
    s_Style = &style;
    // Paired with the release at the end of the test. Without it, the first use of the getter
    // would fill the table and also put it on the scripting lists.
    FillIMGUIScriptingClasses();
    mrt::Ref<HalfPainter> painter = mrt::New<HalfPainter>();
    ScriptingMethodPtr onGUI = ScriptingFindMethodByName(mrt::TypeOf<HalfPainter>::Get(), "OnGUI", 0);

    for (bool disabled : {false, true})
    {
        ClearTarget(target, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        s_Disabled = disabled;
        // Zeroed ID storage for one pass. The block is new in each round, so what the pass stored
        // in it is released before the round ends.
        alignas(16) unsigned char block[64] = {};
        GUIState& state = GetGUIState(0);
        state.GetEvent() = InputEvent(0);
        state.GetEvent().type = InputEvent::kRepaint;
        RenderTexture::SetActive(target);
        RunGUIPass(0, block, 1, 0, ScriptingObjectPtr(painter.Get()), onGUI, 1);
        IDList::ReleaseStorage(block);
        // The clear colour in bytes: 0.2, 0.4 and 0.6 times 255.
        const int clear[3] = {51, 102, 153};
        // At half alpha the result is the mean of style and clear colour. The red edge gives (255
        // + 51) / 2 = 153, 102 / 2 = 51 and 153 / 2 = 76.
        auto over = [&](int c, int k) { return disabled ? (c + clear[k]) / 2 : c; };
        // The blend weighs alpha too: 0.5 x 0.5 + 1 x 0.5.
        const int alpha = disabled ? 191 : 255;
        EXPECT_LE(Compare(disabled ? "IMGUI_DisabledStyle" : "IMGUI_ClippedStyle", Read(target),
                          [&](int x, int row, unsigned char* e) {
                              // The rows read back run from the bottom up, while GUI coordinates
                              // run from the top down.
                              const int y = kSize - 1 - row;
                              // The style covers 8 to 55 on both axes. The clip hides x from 32
                              // on, so the right edge at x = 55 is not expected, just the left,
                              // top and bottom ones.
                              if (x >= 32 || x < 8 || y < 8 || y > 55)
                                  Fill(e, clear[0], clear[1], clear[2], 255);
                              else if (x == 8 || y == 8 || y == 55)
                                  Fill(e, over(255, 0), over(0, 1), over(0, 2), alpha);
                              else
                                  Fill(e, over(0, 0), over(255, 1), over(0, 2), alpha);
                          },
                          2),
                  2)
            << (disabled ? "disabled" : "enabled");
    }
    s_Disabled = false;
    ReleaseIMGUIScriptingClasses();
    s_Style = nullptr;
}
}
