#pragma once

// A small world of canvases, rect transforms and graphics for the UI
// package's tests: canvases in the three render modes with a settable scale
// factor and pixel-perfect flag, rect-transform trees built in code, a frame
// pump (behaviour updates and coroutines on the stepped clock, then the
// canvases' will-render event), and readers of what each canvas renderer
// was given. Link the engine test support (see managed/ui/Core/Tests).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/UI/Canvas.h"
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
        // Registers the UI assembly once per program; `extra` registers a
        // test program's own classes into it (once, on the first call).
        static mrt::Assembly& UiAssembly(const std::function<void(mrt::Assembly&)>& extra = nullptr)
        {
            static mrt::Assembly* s_Ui = [] {
                mrt::Assembly& ui = mrt::Registry::Get().AddAssembly(VUI::kUiAssembly);
                VUI::RegisterUiClasses(ui);
                ui.Register<TestGraphic>("UiTest", "TestGraphic");
                return &ui;
            }();
            static bool s_Extra = false;
            if (extra && !s_Extra)
            {
                s_Extra = true;
                extra(*s_Ui);
            }
            return *s_Ui;
        }

    protected:
        void SetUp() override
        {
            UiAssembly();
            EngineFixture::SetUp();
            ResetUiStatics();
        }
        void TearDown() override
        {
            ResetUiStatics();
            EngineFixture::TearDown();
        }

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

        // One frame: updates, coroutines and late updates on the stepped
        // clock, then the canvases' update with the will-render event.
        void PumpFrame(float dt = 0.1f)
        {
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
        static int32_t RendererVertexCount(const mrt::Ref<VE::CanvasRenderer>& renderer)
        {
            return RendererOf(renderer).GetVertexContribution();
        }
    };
}
