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

#include <cstddef>
#include <cstdint>

#include "fuzz/ManagedFieldsFuzz.h"
#include "fuzz/TextMeshFuzzWorld.h"
#include "managed/text-mesh/components/MeshText.h"
#include "managed/ui/Core/Culling/ClipperRegistry.h"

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
