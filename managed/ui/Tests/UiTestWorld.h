#pragma once

// A small world of canvases, rect transforms and graphics for the UI
// package's tests: canvases in the three render modes with a settable scale
// factor and pixel-perfect flag, rect-transform trees built in code, a frame
// pump (behaviour updates and coroutines on the stepped clock, then the
// canvases' will-render event), and readers of what each canvas renderer
// was given. Link the engine test support (see managed/ui/Core/Tests).

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Tests/UiStaticsReset.h"
#include "managed/ui/UiRegistration.h"

namespace UiTest
{
    namespace VE = VezozEngine;
    // Not "UI": that is the native UI namespace, which this header sees.
    namespace VUI = VezozEngine::UI;

    // The native object behind a managed engine object.
    template <class Native> Native* NativeOf(const mrt::Ref<VE::Object>& object)
    {
        return object ? static_cast<Native*>(ScriptingObjectGetCachedPtr(object.Get())) : nullptr;
    }

    // A screen whose size and density a test sets.
    class TestScreen final : public ScreenManager
    {
    public:
        int width = 640, height = 480;
        float dpi = 0.0f;
        int GetWidth() const override { return width; }
        int GetHeight() const override { return height; }
        float GetDPI() const override { return dpi; }
    };

    // Displays besides the main one: count and rendering size.
    struct TestDisplays
    {
        int32_t count = 1;
        std::map<int32_t, Vector2f> sizes;
    };
    inline TestDisplays& Displays()
    {
        static TestDisplays s_Displays;
        return s_Displays;
    }

    // A graphic that draws the default quad and counts its rebuilds.
    class TestGraphic : public VUI::Graphic
    {
        MRT_CLASS(TestGraphic, VUI::Graphic)
    public:
        TestGraphic() { set_useLegacyMeshGeneration(false); }
        int32_t geometryUpdates = 0;
        int32_t materialUpdates = 0;
        void UpdateGeometry() override
        {
            ++geometryUpdates;
            Graphic::UpdateGeometry();
        }
        void UpdateMaterial() override
        {
            ++materialUpdates;
            Graphic::UpdateMaterial();
        }
    };

    class UiTestWorld : public EngineTest::EngineFixture
    {
    public:
        // Registers the UI classes once per program into the test engine's
        // script assembly (the one its scripts are found in). A program
        // using this world does not also register the event system's
        // classes through its own fixture.
        static mrt::Assembly& UiAssembly()
        {
            static mrt::Assembly* s_Ui = [] {
                mrt::Assembly& ui = *mrt::Registry::Get().FindAssembly("Game.dll");
                VUI::RegisterUiClasses(ui);
                ui.Register<TestGraphic>("UiTest", "TestGraphic");
                return &ui;
            }();
            return *s_Ui;
        }
        // Runs a test file's registration of its own classes once per program.
        static void RegisterTestClasses(void (*registerClasses)(mrt::Assembly&))
        {
            static std::set<void (*)(mrt::Assembly&)> s_Done;
            if (s_Done.insert(registerClasses).second)
                registerClasses(UiAssembly());
        }

        // UI profiler samples opened and closed, by sample type.
        static std::map<int32_t, int32_t>& SamplesBegun()
        {
            static std::map<int32_t, int32_t> s_Begun;
            return s_Begun;
        }
        static std::map<int32_t, int32_t>& SamplesEnded()
        {
            static std::map<int32_t, int32_t> s_Ended;
            return s_Ended;
        }

    protected:
        void SetUp() override
        {
            UiAssembly();
            appshell::UseSteppedClock();
            EngineFixture::SetUp();
            // The first advance after a reset only takes the clock's reading.
            GetTimeManager().Update();
            // Before the first sample of the program: the wrappers keep the
            // function they resolve first.
            mrt::RegisterInternalCall("VezozEngine.UISystemProfilerApi::BeginSample(VezozEngine.UISystemProfilerApi/SampleType)",
                                      +[](int32_t type) { ++SamplesBegun()[type]; });
            mrt::RegisterInternalCall("VezozEngine.UISystemProfilerApi::EndSample(VezozEngine.UISystemProfilerApi/SampleType)",
                                      +[](int32_t type) { ++SamplesEnded()[type]; });
            SamplesBegun().clear();
            SamplesEnded().clear();
            m_PreviousScreen = GetScreenManagerPtr();
            SetScreenManager(&screen);
            Displays() = TestDisplays();
            m_PreviousHooks = ::UI::GetCanvasManagerHooks();
            ::UI::CanvasManagerHooks hooks = m_PreviousHooks;
            hooks.displayCount = +[]() -> int32_t { return Displays().count; };
            hooks.displaySize = +[](int32_t display) -> Vector2f { return Displays().sizes[display]; };
            ::UI::SetCanvasManagerHooks(hooks);
            ResetUiStatics();
        }
        void TearDown() override
        {
            ResetUiStatics();
            EngineFixture::TearDown();
            ::UI::SetCanvasManagerHooks(m_PreviousHooks);
            SetScreenManager(m_PreviousScreen);
            appshell::UseSystemClock();
        }

        // The screen the world runs on; set its values before a frame.
        TestScreen screen;

        // A root canvas object with a rect transform of the given size.
        mrt::Ref<VE::Canvas> NewCanvas(const char* name, VE::RenderMode mode = VE::RenderMode::ScreenSpaceOverlay, float width = 100.0f,
                                       float height = 100.0f)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject(name);
            mrt::Ref<VE::RectTransform> rect = go->AddComponent<VE::RectTransform>();
            mrt::Ref<VE::Canvas> canvas = go->AddComponent<VE::Canvas>();
            SetRenderMode(canvas, mode);
            rect->set_sizeDelta(VE::Vector2(width, height));
            return canvas;
        }
        static void SetRenderMode(const mrt::Ref<VE::Canvas>& canvas, VE::RenderMode mode)
        {
            NativeOf<::UI::Canvas>(canvas)->SetRenderMode(static_cast<int32_t>(mode));
        }
        static void SetPixelPerfect(const mrt::Ref<VE::Canvas>& canvas, bool on) { NativeOf<::UI::Canvas>(canvas)->SetPixelPerfect(on); }

        // A child object with a rect transform anchored at the parent's
        // bottom-left corner, its pivot there too: its local rectangle is
        // (0, 0, width, height).
        mrt::Ref<VE::RectTransform> NewRect(const char* name, const mrt::Ref<VE::Transform>& parent, float width = 100.0f, float height = 100.0f)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject(name);
            mrt::Ref<VE::RectTransform> rect = go->AddComponent<VE::RectTransform>();
            if (parent)
                rect->SetParent(parent, false);
            rect->set_anchorMin(VE::Vector2(0.0f, 0.0f));
            rect->set_anchorMax(VE::Vector2(0.0f, 0.0f));
            rect->set_pivot(VE::Vector2(0.0f, 0.0f));
            rect->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));
            rect->set_sizeDelta(VE::Vector2(width, height));
            return rect;
        }

        // A graphic of class T (with its canvas renderer) on a new rect.
        template <class T = TestGraphic>
        mrt::Ref<T> NewGraphic(const char* name, const mrt::Ref<VE::Transform>& parent, float width = 100.0f, float height = 100.0f)
        {
            mrt::Ref<VE::RectTransform> rect = NewRect(name, parent, width, height);
            rect->get_gameObject()->AddComponent<VE::CanvasRenderer>();
            return rect->get_gameObject()->template AddComponent<T>();
        }

        // One frame: the stepped clock moves by dt and the time manager
        // advances from it (so delta times are dt), then updates, coroutines
        // and late updates run, then the canvases' update with the
        // will-render event.
        void PumpFrame(float dt = 0.1f)
        {
            appshell::StepClock(dt);
            TimeManager& time = GetTimeManager();
            time.Update();
            // The engine fixture's frame moves the frame time and count on
            // by itself: start it from where they were.
            time.SetFrameCount(time.GetFrameCount() - 1);
            time.SetFrameTime(time.GetFrameTime() - dt);
            Frame(dt);
            VE::Canvas::ForceUpdateCanvases();
        }

        // What a canvas renderer holds.
        static ::UI::CanvasRenderer& RendererOf(const mrt::Ref<VE::CanvasRenderer>& renderer)
        {
            return *NativeOf<::UI::CanvasRenderer>(renderer);
        }
        static VE::Color RendererColor(const mrt::Ref<VE::CanvasRenderer>& renderer) { return renderer->GetColor(); }
        static bool RendererCull(const mrt::Ref<VE::CanvasRenderer>& renderer) { return RendererOf(renderer).GetCull(); }
        static int32_t RendererMaterialCount(const mrt::Ref<VE::CanvasRenderer>& renderer) { return RendererOf(renderer).GetMaterialCount(); }
        static int32_t RendererPopMaterialCount(const mrt::Ref<VE::CanvasRenderer>& renderer)
        {
            return RendererOf(renderer).GetPopMaterialCount();
        }
        static mrt::Ref<VE::Material> RendererMaterial(const mrt::Ref<VE::CanvasRenderer>& renderer, int32_t index)
        {
            return renderer->GetMaterial(index);
        }
        static int32_t RendererTextureID(const mrt::Ref<VE::CanvasRenderer>& renderer) { return RendererOf(renderer).GetTextureID(); }
        static bool RendererClips(const mrt::Ref<VE::CanvasRenderer>& renderer) { return RendererOf(renderer).GetRectClipping(); }
        // x, y, width, height as handed to the renderer.
        static Vector4f RendererClipRect(const mrt::Ref<VE::CanvasRenderer>& renderer) { return RendererOf(renderer).GetClipRect(); }
        static int32_t RendererPopMaterialID(const mrt::Ref<VE::CanvasRenderer>& renderer, int32_t index)
        {
            return RendererOf(renderer).GetPopMaterialID(index);
        }
        static int32_t RendererMaterialID(const mrt::Ref<VE::CanvasRenderer>& renderer, int32_t index)
        {
            return RendererOf(renderer).GetMaterialID(index);
        }
        static bool RendererHasPop(const mrt::Ref<VE::CanvasRenderer>& renderer) { return RendererOf(renderer).GetHasPopInstruction(); }
        // The vertices and indices of the geometry the renderer was handed.
        static int32_t RendererVertexCount(const mrt::Ref<VE::CanvasRenderer>& renderer)
        {
            const MeshGeometryData* data = RendererOf(renderer).GetMeshData();
            return data ? static_cast<int32_t>(data->vertexData.GetVertexCount()) : 0;
        }
        static std::vector<int32_t> RendererIndices(const mrt::Ref<VE::CanvasRenderer>& renderer)
        {
            std::vector<int32_t> indices;
            const MeshGeometryData* data = RendererOf(renderer).GetMeshData();
            if (data == nullptr)
                return indices;
            for (uint32_t i = 0; i < data->GetIndexCount(); ++i)
            {
                if (data->GetIndexSize() == 4)
                    indices.push_back(reinterpret_cast<const int32_t*>(data->indexBuffer.data())[i]);
                else
                    indices.push_back(reinterpret_cast<const uint16_t*>(data->indexBuffer.data())[i]);
            }
            return indices;
        }

    private:
        ScreenManager* m_PreviousScreen = nullptr;
        ::UI::CanvasManagerHooks m_PreviousHooks;
    };
}
