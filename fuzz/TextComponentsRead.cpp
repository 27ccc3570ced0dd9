// Reads arbitrary bytes as the stored fields of a mesh text or a canvas text,
// with the binary reader or the type-tree reader under the class's own tree,
// then runs what a loaded one runs: woken and enabled on an object with the
// components it needs (the canvas text under a canvas), one rebuild or
// regeneration, disabled and destroyed. No crash, leak or undefined
// behaviour, whatever the stored fields hold (colour, raycast and masking
// flags, the material reference, the cull-state event).
//
// First byte: bit 0 the canvas text (else the mesh text), bit 1 type-tree
// read, bit 2 the canvas text sits in a rect clipper (its culling and
// clipping run too). The rest is the stored component.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "fuzz/ManagedFieldsFuzz.h"
#include "fuzz/TextFuzzWorld.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/MeshText.h"
#include "managed/ui/Core/Culling/ClipperRegistry.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "testing/ManagedUiProgram.h"

namespace FuzzTextComponents
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;
    using P = TM::MTX_ShaderProperties;

    struct World
    {
        ProgramResources resources;
        mrt::Ref<TM::MTX_SettingsData> settings;
        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<VE::RectTransform> canvas;
        // Under the canvas, a small rect clipper.
        mrt::Ref<VE::RectTransform> clipper;
    };

    World& Start()
    {
        static World* s_World = nullptr;
        if (s_World)
            return *s_World;
        s_World = new World();
        World& w = *s_World;
        TextFuzzWorld::StartProgram(w.resources);
        w.font = TextFuzzWorld::MakeFont({});
        w.settings = TextFuzzWorld::AddSettings(w.resources);
        w.settings->defaultFont = w.font;
        w.canvas = NewProgramRect("Canvas", nullptr, VE::Vector2(400.0f, 300.0f));
        w.canvas->get_gameObject()->AddComponent<VE::Canvas>();
        w.clipper = NewProgramRect("Clipper", w.canvas, VE::Vector2(50.0f, 20.0f));
        w.clipper->get_gameObject()->AddComponent<VE::UI::RectMask2D>();
        return w;
    }

    // The object starts inactive, so the stored fields are in place before
    // the component wakes, as a loaded scene has them.
    template <class T> mrt::Ref<T> AddAsleep(const char* name, const mrt::Ref<VE::RectTransform>& parent)
    {
        const mrt::Ref<VE::RectTransform> rect = NewProgramRect(name, parent, VE::Vector2(200.0f, 60.0f));
        rect->get_gameObject()->SetActive(false);
        return rect->get_gameObject()->AddComponent<T>();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzTextComponents;
    World& w = Start();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const ManagedFieldsFuzz::Mode read{(mode & 2) != 0, false, 0};

    mrt::Ref<TM::MTX_TextBase> text;
    mrt::Ref<TM::MTX_CanvasText> canvasText;
    mrt::Ref<TM::MTX_MeshText> meshText;
    if ((mode & 1) != 0)
        text = canvasText = AddAsleep<TM::MTX_CanvasText>("Canvas Text", (mode & 4) != 0 ? w.clipper : w.canvas);
    else
        text = meshText = AddAsleep<TM::MTX_MeshText>("Mesh Text", nullptr);
    // The text itself is not a stored field; a few lines with tags give
    // the rebuild's parse styles, a colour, a size and a line break.
    text->set_Text(mrt::Str("Fuzz <b>bold</b> <color=#ff000080>red</color>\n<size=150%>big</size> <u>under</u>"));
    ManagedFieldsFuzz::Read(text.Get(), read, data + 1, data + size);

    const mrt::Ref<VE::GameObject> go = text->get_gameObject();
    go->SetActive(true);
    if (canvasText)
    {
        canvasText->Rebuild(VE::UI::CanvasUpdate::PreRender);
        VE::UI::ClipperRegistry::get_instance()->Cull();
    }
    else
        meshText->RebuildNow();
    go->SetActive(false);
    VE::Object::DestroyImmediate(go);
    return 0;
}
