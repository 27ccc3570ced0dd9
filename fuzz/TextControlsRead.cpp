// Reads arbitrary bytes as the stored fields of a rich-text dropdown or of a
// text container, with the binary reader or the type-tree reader under the
// class's own tree, then uses them: the dropdown shows its caption and opens
// and closes its list under a canvas with the built template, the container
// is enabled and pushes its rectangle and margins. No crash, no hang, no
// unbounded allocation; a damaged record ends in a managed exception.
//
// The dropdown is built once and never shown or read into; each input works
// on a copy of it (CopyOfBuiltControl): building it took half of an input.
// Both reads go through the component's command lists and the class's tree
// kept across inputs (ManagedFieldsFuzz::KeptFor).
//
// First byte: bit 0 the container (else the dropdown), bit 1 type-tree read.
// The rest is the stored component.

#include <cstddef>
#include <cstdint>

#include "fuzz/ManagedFieldsFuzz.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/controls/ControlFactory.h"
#include "managed/text-mesh/controls/TextContainer.h"
#include "managed/text-mesh/controls/TextDropdown.h"
#include "testing/ManagedUiProgram.h"

// The obsolete container is one of the two classes read here.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace FuzzTextControls
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;

    void Start()
    {
        // The text package's classes after the UI package's: the text components derive from them.
        StartManagedUiProgram({EngineManagedAssembly{TM::kTextMeshAssembly, &TM::RegisterTextMeshClasses}});
        // The base text stands in for the canvas text: only its stored text is read.
        TM::MTX_ControlFactory::SetTextClass(mrt::TypeOf<TM::MTX_TextBase>::Get()->GetTypeObject());
    }

    void UseDropdown(const mrt::Ref<VE::RectTransform>& canvasRect, const ManagedFieldsFuzz::Mode read, const uint8_t* begin, const uint8_t* end)
    {
        const mrt::Ref<VE::GameObject> go = CopyOfBuiltControl([] { return TM::MTX_ControlFactory::BuildDropdown({}); }, canvasRect);
        const mrt::Ref<TM::MTX_TextDropdown> dropdown = go->GetComponent<TM::MTX_TextDropdown>();
        const mrt::Ref<VE::RectTransform> templateRect = dropdown->get_template();
        // The copy's references lead into the copy, never back to the built control.
        if (!templateRect || !templateRect->IsChildOf(go->get_transform()))
            __builtin_trap();
        const mrt::Ref<TM::MTX_TextBase> caption = dropdown->get_captionText();
        const mrt::Ref<TM::MTX_TextBase> itemText = dropdown->get_itemText();
        ManagedFieldsFuzz::Read(dropdown.Get(), read, begin, end, ManagedFieldsFuzz::KeptFor(dropdown.Get()));
        // Stored references name nothing here.
        dropdown->set_template(templateRect);
        dropdown->set_captionText(caption);
        dropdown->set_itemText(itemText);
        dropdown->set_captionImage(nullptr);
        dropdown->set_itemImage(nullptr);
        dropdown->RefreshCaption();
        dropdown->set_value(dropdown->get_value() + 1);
        dropdown->Show();
        // A frame's canvas update lays out and fills what the bytes left.
        VE::Canvas::SendWillRenderCanvases();
        dropdown->Hide();
    }

    void UseContainer(const mrt::Ref<VE::RectTransform>& canvasRect, const ManagedFieldsFuzz::Mode read, const uint8_t* begin, const uint8_t* end)
    {
        const mrt::Ref<VE::RectTransform> rect = NewProgramRect("Container", canvasRect, VE::Vector2(200.0f, 50.0f));
        rect->get_gameObject()->SetActive(false);
        const mrt::Ref<TM::TextContainer> container = rect->get_gameObject()->AddComponent<TM::TextContainer>();
        ManagedFieldsFuzz::Read(container.Get(), read, begin, end, ManagedFieldsFuzz::KeptFor(container.Get()));
        rect->get_gameObject()->AddComponent<TM::MTX_TextBase>();
        rect->get_gameObject()->SetActive(true);
        container->set_anchorPreset(TM::TextContainer::AnchorFromPivot(container->get_pivot()));
        container->set_containerWidth(container->get_containerWidth());
        (void)container->get_localCorners();
        VE::Canvas::SendWillRenderCanvases();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzTextControls;
    namespace VE = VezozEngine;
    Start();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const ManagedFieldsFuzz::Mode read{(mode & 2) != 0, false, 0};
    const mrt::Ref<VE::RectTransform> canvasRect = NewProgramRect("Canvas", nullptr, VE::Vector2(640.0f, 480.0f));
    canvasRect->get_gameObject()->AddComponent<VE::Canvas>();
    try
    {
        if (mode & 1)
            UseContainer(canvasRect, read, data + 1, data + size);
        else
            UseDropdown(canvasRect, read, data + 1, data + size);
    }
    catch (const mrt::Exception::Throwable&)
    {
        // A managed exception is a clean refusal.
    }
    VE::Object::DestroyImmediate(canvasRect->get_gameObject());
    EndManagedUiInput();
    return 0;
}
