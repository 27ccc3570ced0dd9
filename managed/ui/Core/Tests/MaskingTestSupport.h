/*
 * Builds a UI world in which canvases draw to a recording device, with two hand-made shaders and a
 * material on each of them ready before a test body runs. The factory methods hang graphics, masks
 * and rect masks under a given parent. The graphic keeps its clipping calls in its own counters
 * and adds its culling event to a shared trace, where profiler markers land too, so a test can
 * compare their order. TearDown works in dependency order: stencil materials, base materials, the
 * world with its canvases, the device, then the shaders.
 */
#pragma once

// The masking tests' world: canvas materials whose shader declares the
// stencil properties (and one that lacks the colour mask), a maskable
// graphic that counts what the rect masks ask of it, and readers of a
// material's stencil values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Core/BaseMeshEffect.h"
#include "managed/ui/Core/Culling/Clipping.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/MaskableGraphic.h"
#include "managed/ui/Core/Masking/Mask.h"
#include "managed/ui/Core/Masking/MaskUtilities.h"
#include "managed/ui/Core/Masking/StencilMaterial.h"
#include "managed/ui/Core/Shadow.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace MaskingTest
{
    using namespace UiTest;
    using VUI::StencilMaterial;

    // What the tests hear in order: profiler markers and event listeners.
    inline std::vector<std::string>& Trace()
    {
        // A static inside an inline function is one vector for all sources that include this
        // header. It outlives a test, so SetUp has to empty it.
        static std::vector<std::string> s_Trace;
        return s_Trace;
    }

    // A maskable graphic drawing the default quad; it counts the rect
    // mask's calls and every culled-state change in order.
    class ClipCountingGraphic : public VUI::MaskableGraphic
    {
        MRT_CLASS(ClipCountingGraphic, VUI::MaskableGraphic)
    public:
        ClipCountingGraphic() { set_useLegacyMeshGeneration(false); }
        int32_t culls = 0;
        int32_t clipRects = 0;
        VE::Rect lastClipRect;
        bool lastClipValid = false;
        std::vector<std::string> culling;
        void Cull(VE::Rect clipRect, bool validRect) override
        {
            // Counted before forwarding, so the call is recorded whatever the base then does with
            // it.
            ++culls;
            MaskableGraphic::Cull(clipRect, validRect);
        }
        void SetClipRect(VE::Rect clipRect, bool validRect) override
        {
            ++clipRects;
            // Kept even when validRect is false, so read lastClipRect together with lastClipValid.
            lastClipRect = clipRect;
            lastClipValid = validRect;
            MaskableGraphic::SetClipRect(clipRect, validRect);
        }
        void OnCullingChanged() override
        {
            // The flag is read from the renderer at the moment of the event, so the entry tells
            // which way the change went. The shared trace gets the bare name, which is enough to
            // check order against the markers.
            culling.push_back(std::string("OnCullingChanged:") + (get_canvasRenderer()->get_cull() ? "culled" : "shown"));
            Trace().push_back("OnCullingChanged");
            MaskableGraphic::OnCullingChanged();
        }
        // Reads the inherited field as it stands and recomputes nothing, so a test sees the value
        // left by the last material update.
        int32_t stencilValue() const { return m_StencilValue; }
        // A reference to the live member: copy the Ref first if the mask material must be compared
        // before and after a change.
        const mrt::Ref<VE::Material>& maskMaterial() const { return m_MaskMaterial; }
    };

    // A mesh effect whose rewrite throws, for the legacy path's clean-up.
    class ThrowingEffect : public VUI::BaseMeshEffect
    {
        MRT_CLASS(ThrowingEffect, VUI::BaseMeshEffect)
    public:
        using BaseMeshEffect::ModifyMesh;
        // This override alone would hide the base's Mesh overload; the using-declaration keeps
        // that one callable. The legacy test calls the Mesh overload and relies on it ending up
        // here.
        void ModifyMesh(VUI::VertexHelper&) override { mrt::Throw<mrt::InvalidOperationException>("rewrite failed"); }
    };

    // Stencil values of a material, as integers.
    struct StencilState
    {
        // StencilOf fills these by position, so the order here and the order of its initializer
        // must change together. The defaulted comparison covers all six values.
        int32_t ref, pass, compare, readMask, writeMask, colorMask;
        friend bool operator==(const StencilState&, const StencilState&) = default;
    };
    // GoogleTest finds this operator when an expectation fails and prints named values instead of
    // raw bytes.
    inline std::ostream& operator<<(std::ostream& os, const StencilState& s)
    {
        return os << "{ref " << s.ref << ", pass " << s.pass << ", comp " << s.compare << ", read " << s.readMask << ", write " << s.writeMask
                  << ", colour " << s.colorMask << "}";
    }
    inline StencilState StencilOf(const mrt::Ref<VE::Material>& m)
    {
        // The material hands the values out as floats. The cast truncates, which loses nothing for
        // whole numbers such as a mask of 255. The material must not be null.
        auto get = [&](const char* name) { return static_cast<int32_t>(m->GetFloat(mrt::Str(name))); };
        return {get(StencilMaterial::kStencilRef),      get(StencilMaterial::kStencilPass),      get(StencilMaterial::kStencilCompare),
                get(StencilMaterial::kStencilReadMask), get(StencilMaterial::kStencilWriteMask), get(StencilMaterial::kColorWriteMask)};
    }
    // Matches by identity, not by equal settings: two materials with the same stencil values are
    // still different entries. The result points at the stored entry, so read it before entries
    // are added or removed. Null means that no entry has this custom material.
    inline const StencilMaterial::MatEntry* EntryOf(const mrt::Ref<VE::Material>& custom)
    {
        for (const StencilMaterial::MatEntry& e : StencilMaterial::entries())
            if (e.customMat.Get() == custom.Get())
                return &e;
        return nullptr;
    }
    inline bool KeywordOn(const mrt::Ref<VE::Material>& m, const char* keyword)
    {
        const auto keywords = m->get_shaderKeywords();
        // The null test sits in the loop condition, so a material without a keyword array falls
        // through to false. The match is exact, including case.
        for (int32_t i = 0; keywords && i < keywords->Length(); ++i)
            if (mrt::ToUtf8((*keywords)[i]) == keyword)
                return true;
        return false;
    }

    // The managed pop material of a canvas renderer.
    inline mrt::Ref<VE::Material> PopMaterial(::UI::CanvasRenderer& renderer, int32_t index)
    {
        ::Object* native = InstanceIDToObjectThreadSafe(renderer.GetPopMaterialID(index), false);
        // The renderer gives out an instance ID, which is first resolved to the native object and
        // then to its wrapper. An ID that resolves to no object yields null instead of a failed
        // cast.
        return native ? mrt::Cast<VE::Material>(ScriptingWrapperForObject(native)) : nullptr;
    }

    class MaskingWorld : public UiTestWorld
    {
    protected:
        void SetUp() override
        {
            // The unary plus turns the captureless lambda into a plain function pointer, so the
            // registration cannot hold on to anything of a single test.
            RegisterTestClasses(+[](mrt::Assembly& a) {
                a.Register<ClipCountingGraphic>("MaskingTest", "ClipCountingGraphic");
                a.Register<ThrowingEffect>("MaskingTest", "ThrowingEffect");
            });
            UiTestWorld::SetUp();
            // Before the program's first marker: the wrapper keeps the
            // function it resolves first.
            mrt::RegisterInternalCall("VezozEngine.UISystemProfilerApi::AddMarker(System.String,VezozEngine.Object)",
                                      +[](mrt::String*, mrt::Object*) { Trace().push_back("marker"); });
            // Cleared after the base set-up, so whatever that may have traced is not counted as
            // the test's own.
            Trace().clear();
            // Canvases keep buffers of this device until they are destroyed.
            previousDevice = SetGfxDevice(&device);
            // Both shaders come from the same recipe and differ in the colour mask property alone,
            // so a difference between the two materials can be put down to it.
            canvasShader = MakeShader("Test/Canvas", true);
            plainShader = MakeShader("Test/NoColorMask", false);
            baseMaterial = VE::Material::New(Wrapper(canvasShader));
            baseMaterial->set_name(mrt::Str("Base"));
            plainMaterial = VE::Material::New(Wrapper(plainShader));
            plainMaterial->set_name(mrt::Str("Plain"));
        }
        void TearDown() override
        {
            // Goes first, while the base materials still exist.
            StencilMaterial::ClearAll();
            // The braced list holds copies of the two references. The conversion to bool is false
            // for a material that a test has already destroyed, so it is not destroyed twice.
            for (const mrt::Ref<VE::Material>& m : {baseMaterial, plainMaterial})
                if (VE::Object::op_Implicit(m))
                    VE::Object::DestroyImmediate(m);
            baseMaterial = plainMaterial = nullptr;
            UiTestWorld::TearDown();
            // Follows the base TearDown because the canvases hold buffers of the recording device
            // until then. It must also happen before the fixture dies: the device is a member, and
            // the global pointer would otherwise outlive it.
            SetGfxDevice(previousDevice);
            // The shaders go last, after the materials built on them.
            DestroySingleObject(canvasShader);
            DestroySingleObject(plainShader);
        }

        static mrt::Ref<VE::Shader> Wrapper(::Shader* shader) { return mrt::Cast<VE::Shader>(ScriptingWrapperForObject(shader)); }

        // The canvas shader's stencil, colour-mask and alpha-clip properties;
        // without the colour mask when asked.
        static ::Shader* MakeShader(const char* name, bool colorMask)
        {
            auto form = std::make_unique<SerializedShader>();
            form->m_Name = name;
            // Seven properties without the colour mask, eight with it.
            std::vector<const char*> names = {"_Color",           StencilMaterial::kStencilRef,       StencilMaterial::kStencilPass,
                                              StencilMaterial::kStencilCompare, StencilMaterial::kStencilReadMask, StencilMaterial::kStencilWriteMask,
                                              StencilMaterial::kAlphaClip};
            if (colorMask)
                names.push_back(StencilMaterial::kColorWriteMask);
            for (const char* n : names)
            {
                SerializedProperty property;
                property.m_Name = n;
                // The names are compared as strings, not as pointers. The properties that
                // StencilOf reads as floats all get type 2.
                property.m_Type = std::string(n) == "_Color" ? 0 : 2;
                form->m_PropInfo.m_Props.push_back(property);
            }
            form->m_SubShaders.resize(1);
            form->m_SubShaders[0].m_Passes.push_back(ShaderKitFixtures::Pass("", nullptr));
            ::Shader* made = CreateObjectOfType<::Shader>(kMemShader);
            // The form is moved into the shader and the local pointer is empty afterwards, so
            // properties and passes must be complete by now. The two load steps below then run by
            // hand on the finished form.
            made->SetParsedForm(std::move(form));
            made->PostLoadAssetWork();
            made->AwakeFromLoad();
            return made;
        }

        // A maskable graphic with the canvas material.
        mrt::Ref<ClipCountingGraphic> NewMaskable(const char* name, const mrt::Ref<VE::Transform>& parent, float width = 100.0f, float height = 100.0f)
        {
            mrt::Ref<ClipCountingGraphic> g = NewGraphic<ClipCountingGraphic>(name, parent, width, height);
            // The graphics share this one material, so a test that edits baseMaterial changes it
            // for all of them.
            g->set_material(baseMaterial);
            return g;
        }
        // A mask (with its graphic) on a new rect.
        mrt::Ref<VUI::Mask> NewMask(const char* name, const mrt::Ref<VE::Transform>& parent, float width = 100.0f, float height = 100.0f)
        {
            // The graphic is put on the object first, so the mask finds it there when it is added.
            mrt::Ref<ClipCountingGraphic> g = NewMaskable(name, parent, width, height);
            return g->get_gameObject()->AddComponent<VUI::Mask>();
        }
        // NewMask returns the mask, and this leads back to the counting graphic on the same
        // object.
        static mrt::Ref<ClipCountingGraphic> GraphicOf(const mrt::Ref<VE::Component>& c) { return c->GetComponent<ClipCountingGraphic>(); }
        mrt::Ref<VUI::RectMask2D> NewRectMask(const char* name, const mrt::Ref<VE::Transform>& parent, float width, float height, float x = 0.0f,
                                              float y = 0.0f)
        {
            mrt::Ref<VE::RectTransform> rect = NewRect(name, parent, width, height);
            // Placed before the component is added, so the rect mask starts out at its final
            // position.
            rect->set_anchoredPosition(VE::Vector2(x, y));
            return rect->get_gameObject()->AddComponent<VUI::RectMask2D>();
        }

        // A frame as the player runs it: after the will-render event the
        // canvas takes in its renderers' changes and batches them on a
        // recording device.
        void RenderFrame(const mrt::Ref<VE::Canvas>& canvas)
        {
            PumpFrame();
            NativeOf<::UI::Canvas>(canvas)->UpdateCanvas(false);
        }

        // Held by value, so it lives through TearDown, which needs it until the canvases are gone.
        RecordingGfxDevice device;
        GfxDevice* previousDevice = nullptr;
        ::Shader* canvasShader = nullptr;
        ::Shader* plainShader = nullptr;
        mrt::Ref<VE::Material> baseMaterial;
        mrt::Ref<VE::Material> plainMaterial;
    };
}
