#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <functional>
#include <string>

#include "Modules/IMGUI/GUIClip.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/IMGUIModule.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"
#include "testing/TestClasses.h"

namespace GUIOnMesaTestsFile
{
namespace VE = VezozEngine;
using namespace BlitTestSupport;

// The code a behaviour's OnGUI runs in the test at hand.
std::function<void()> s_Body;

class Painter final : public mrt::Object
{
    MRT_CLASS(Painter, mrt::Object)
public:
    void OnGUI()
    {
        if (s_Body)
            s_Body();
    }
    static void Bind(mrt::ClassBuilder<Painter>& c) { c.Method("OnGUI", &Painter::OnGUI); }
};

class PainterEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestClasses::Register("GUIOnMesaTests.dll", [](mrt::Assembly& a) { a.Register<Painter>("Tests", "Painter"); }); }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PainterEnvironment);

// The managed GUI drawn for real: the OpenGL ES device on Mesa, the build's
// shaders and default resources, passes run by the engine's GUI pass.
class ManagedGUIOnMesa : public ::testing::Test, public MesaEngine
{
protected:
    void SetUp() override
    {
        if (!context.Ok())
            GTEST_SKIP() << "no EGL surfaceless context on Mesa: " << context.Error();
        if (!IMGUITest::EngineDrawingCallsIntact())
            GTEST_SKIP() << "an earlier test of this process records the texture drawing";
        m_Started = true;
        // Wrappers of native objects (the materials, the skin's script) are
        // found through the scripting manager; the GUI module's assembly is
        // listed for the skin's class.
        // Made first, the persistent manager hands out the ids of the objects
        // made after it, so that the data files' ids do not meet theirs.
        m_OwnPersistentManager = GetPersistentManagerIfExists() == nullptr;
        if (m_OwnPersistentManager)
            CreatePersistentManager();
        m_Mono = CreateObjectOfType<MonoManager>(kMemBaseObject);
        SetManagerInSlot(kMonoManagerSlot, m_Mono);
        m_Mono->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll", VE::kIMGUIModuleAssembly,
                                      "VezozEngine.TextRenderingModule.dll"};
        m_Mono->AwakeAfterLoad(0);
        // The skin's script, then the skin, are loaded on their own before
        // the whole file: a complete load makes the script a second time
        // while the skin resolves it, and a skin loaded before its script
        // is awake finds no class.
        // The file is read under the built-in path, as the player reads it,
        // so that the GUI's default-skin request finds this skin.
        builtinResourcePath = true;
        const core::string defaults(DefaultResourcesKey().c_str());
        for (int64_t localID : {kSkinScriptLocalID, kSkinLocalID})
            m_Skin = PPtr<Object>(GetPersistentManager().InstanceIDForPathAndLocalID(defaults, localID)).ResolveChecked();
        StartMesaEngine();
        if (HasFatalFailure())
            return;
        IMGUI::CleanupGUIClipResources();
        FillIMGUIScriptingClasses();
        VE::Event::Internal_MakeMasterEventCurrent(0);
        painter = mrt::New<Painter>();
        onGUI = ScriptingFindMethodByName(mrt::TypeOf<Painter>::Get(), "OnGUI", 0);
    }
    void TearDown() override
    {
        if (!m_Started)
            return;
        s_Body = nullptr;
        IDList::ReleaseStorage(m_IDs);
        for (Material* m : {IMGUI::GetGUIBlitMaterial(), IMGUI::GetGUIBlendMaterial(), IMGUI::GetGUITextMaterial(),
                            IMGUI::GetGUIRoundedRectMaterial()})
            if (m != nullptr)
                DestroySingleObject(m);
        if (Texture2D* clip = IMGUI::GetGUIClipTexture())
            DestroySingleObject(clip);
        IMGUI::CleanupGUIClipResources();
        StopMesaEngine();
        SetManagerInSlot(kMonoManagerSlot, nullptr);
        DestroySingleObject(m_Mono);
        if (m_OwnPersistentManager)
            DestroyPersistentManager();
    }

    RenderTexture* Target(int width, int height)
    {
        RenderTexture* t = Keep(CreateObjectOfType<RenderTexture>());
        t->Reset();
        t->SetWidth(width);
        t->SetHeight(height);
        t->SetDepthFormat(0);
        EXPECT_TRUE(t->Create());
        RenderTexture::SetActive(t);
        device->SetViewport(RectInt(0, 0, width, height));
        device->Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        return t;
    }
    // One pass of the painter with the given event type on display 0.
    void Pass(RenderTexture* target, InputEvent::Type type, int32_t layout)
    {
        GUIState& state = GetGUIState(0);
        state.GetEvent() = InputEvent(0);
        state.GetEvent().type = type;
        RenderTexture::SetActive(target);
        RunGUIPass(0, m_IDs, layout, 0, ScriptingObjectPtr(painter.Get()), onGUI, 4711);
    }
    // Pixels in GUI coordinates (top row first), RGBA.
    Pixels ReadTopDown(RenderTexture* target, int width, int height)
    {
        RenderTexture::SetActive(target);
        Pixels bottomUp((size_t)width * height * 4, 0);
        ImageReference image(width, height, width * 4, 4, bottomUp.data());
        device->ReadbackImage(&image, 0, 0, width, height, 0, 0);
        Pixels pixels(bottomUp.size());
        for (int row = 0; row < height; ++row)
            std::copy_n(&bottomUp[(size_t)row * width * 4], width * 4, &pixels[(size_t)(height - 1 - row) * width * 4]);
        if (std::getenv("VZ_KEEP_TEST_IMAGES") != nullptr)
            GlesPictureSupport::WritePNG(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".png"),
                                         bottomUp, width, height);
        return pixels;
    }

    static constexpr int64_t kSkinLocalID = 11000;
    static constexpr int64_t kSkinScriptLocalID = 12001;
    Object* m_Skin = nullptr;
    bool m_Started = false;
    MonoManager* m_Mono = nullptr;
    bool m_OwnPersistentManager = false;
    alignas(16) unsigned char m_IDs[64] = {};
    mrt::Ref<Painter> painter;
    ScriptingMethodPtr onGUI = nullptr;
};

bool Near(const unsigned char* p, const unsigned char* want, int tolerance)
{
    for (int k = 0; k < 4; ++k)
        if (std::abs((int)p[k] - (int)want[k]) > tolerance)
            return false;
    return true;
}

// Two layout boxes in a row, drawn with the default skin's box style: its
// background's corner colour at each rectangle's corners, the second box one
// width and the larger margin after the first.
TEST_F(ManagedGUIOnMesa, TwoLayoutBoxesDrawTheDefaultSkinsBox)
{
    Object* skinObject = m_Skin;
    ASSERT_NE(skinObject, nullptr) << "the default resources hold the skin";
    mrt::Ref<VE::GUISkin> skin = mrt::As<VE::GUISkin>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(skinObject).Get()));
    ASSERT_TRUE(skin) << "the skin's script is the GUI module's";
    skin->OnEnable();
    mrt::Ref<VE::GUIStyle> box = skin->get_box();
    Object* backgroundObject = FindObjectInRegistry(IMGUITest::NormalBackgroundID(box));
    ASSERT_TRUE(backgroundObject != nullptr && backgroundObject->Is<::Texture2D>());
    ::Texture2D* background = static_cast<::Texture2D*>(backgroundObject);
    const ColorRGBAf edge = background->GetPixel(0, 0, 0);
    const unsigned char want[4] = {(unsigned char)(edge.r * 255.0f + 0.5f), (unsigned char)(edge.g * 255.0f + 0.5f),
                                   (unsigned char)(edge.b * 255.0f + 0.5f), (unsigned char)(edge.a * 255.0f + 0.5f)};

    VE::Rect rects[2];
    s_Body = [&] {
        VE::GUI::set_skin(skin);
        VE::GUILayout::BeginHorizontal();
        for (VE::Rect& r : rects)
            r = VE::GUILayoutUtility::GetRect(40.0f, 20.0f, box, VE::GUILayout::Options({VE::GUILayout::ExpandWidth(false)}));
        VE::GUILayout::EndHorizontal();
        if (VE::Event::get_current()->get_type() == VE::EventType::Repaint)
            for (const VE::Rect& r : rects)
                box->DrawInStates(r, VE::GUIContent::none(), -1, {});
    };
    RenderTexture* target = Target(128, 64);
    Pass(target, InputEvent::kLayout, 1);
    Pass(target, InputEvent::kRepaint, 1);
    const Pixels pixels = ReadTopDown(target, 128, 64);

    EXPECT_EQ(rects[0].get_width(), 40.0f);
    EXPECT_EQ(rects[1].get_x(), rects[0].get_x() + 40.0f + (float)IMGUITest::LargerSideMargin(box));
    for (const VE::Rect& r : rects)
    {
        const int x0 = (int)r.get_x(), y0 = (int)r.get_y();
        const int x1 = (int)(r.get_x() + r.get_width()) - 1, y1 = (int)(r.get_y() + r.get_height()) - 1;
        for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}})
        {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                {
                    const int x = cx + dx, y = cy + dy;
                    if (x >= 0 && y >= 0 && x < 128 && y < 64)
                        found = Near(&pixels[((size_t)y * 128 + x) * 4], want, 2);
                }
            EXPECT_TRUE(found) << "corner (" << cx << ", " << cy << ")";
        }
    }
}

// A 2 x 1 texture (red, green), point filtered, scaled to fit a square
// without blending: the middle half of the rows split red and green, the
// rest keeps the clear colour.
// The built-in skin answers one managed object on every request, and the
// same skin again once it was unloaded and read back from its file.
TEST_F(ManagedGUIOnMesa, TheDefaultSkinIsFoundAgainAfterItWasUnloadedAndReloaded)
{
    ASSERT_NE(m_Skin, nullptr) << "the default resources hold the skin";
    ScriptingObjectPtr first = GetDefaultSkin(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), ScriptingWrapperForObject(m_Skin).Get());
    EXPECT_EQ(GetDefaultSkin(0).Get(), first.Get());
    EXPECT_EQ(GetDefaultSkin(1).Get(), first.Get());

    const InstanceID id = m_Skin->GetInstanceID();
    UnloadAssetFromScripting(m_Skin);
    m_Skin = nullptr;
    ASSERT_EQ(FindObjectInRegistry(id), nullptr);
    Object* reloaded = PPtr<Object>(id).ResolveChecked();
    ASSERT_NE(reloaded, nullptr) << "the unloaded skin is read again from its file";

    ScriptingObjectPtr again = GetDefaultSkin(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Get(), ScriptingWrapperForObject(reloaded).Get());
    EXPECT_TRUE(mrt::As<VE::GUISkin>(mrt::Ref<mrt::Object>(again.Get())));
}

TEST_F(ManagedGUIOnMesa, ATextureScaledToFitFillsTheMiddleRows)
{
    ::Texture2D* native = NewTexture(2, 1, [](int x, int, unsigned char* t) { Fill(t, x == 0 ? 255 : 0, x == 0 ? 0 : 255, 0, 255); });
    mrt::Ref<VE::Texture2D> texture = mrt::New<VE::Texture2D>();
    ConnectScriptingWrapperToObject(ScriptingObjectPtr(texture.Get()), native);
    s_Body = [&] { VE::GUI::DrawTexture(VE::Rect(0.0f, 0.0f, 64.0f, 64.0f), texture, VE::ScaleMode::ScaleToFit, false); };
    RenderTexture* target = Target(64, 64);
    Pass(target, InputEvent::kRepaint, 0);
    const Pixels pixels = ReadTopDown(target, 64, 64);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            unsigned char want[4];
            if (y < 16 || y >= 48)
                Fill(want, 51, 102, 153, 255);
            else
                Fill(want, x < 32 ? 255 : 0, x < 32 ? 0 : 255, 0, 255);
            if (!Near(&pixels[((size_t)y * 64 + x) * 4], want, 2) && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0);
}
}
