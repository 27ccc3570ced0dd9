// Reads arbitrary bytes as the stored settings of a dropdown (options, value,
// references), with the binary reader or the type-tree reader under the
// class's own tree, then shows the caption and opens and closes the list
// under a canvas with a default template: no crash, no hang, no unbounded
// allocation, whatever options and value the bytes give.
//
// The default control is built once and never shown or read into; each input
// works on a copy of it (CopyOfBuiltControl): building it took half of an
// input. The read goes through the component's command lists and the
// class's tree kept across inputs (ManagedFieldsFuzz::KeptFor).
//
// First byte: bit 0 type-tree read. The rest is the stored component.

#include <cstddef>
#include <cstdint>

#include "fuzz/ManagedFieldsFuzz.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/Dropdown.h"
#include "managed/ui/Utility/DefaultControls.h"
#include "testing/ManagedUiProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    StartManagedUiProgram();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];

    const mrt::Ref<VE::RectTransform> canvasRect = NewProgramRect("Canvas", nullptr, VE::Vector2(640.0f, 480.0f));
    canvasRect->get_gameObject()->AddComponent<VE::Canvas>();
    const mrt::Ref<VE::GameObject> go = CopyOfBuiltControl([] { return VUI::DefaultControls::CreateDropdown({}); }, canvasRect);
    const mrt::Ref<VUI::Dropdown> dropdown = go->GetComponent<VUI::Dropdown>();
    const mrt::Ref<VE::RectTransform> templateRect = dropdown->get_template();
    // The copy's references lead into the copy, never back to the built control.
    if (!templateRect || !templateRect->IsChildOf(go->get_transform()))
        __builtin_trap();
    const mrt::Ref<VUI::Text> caption = dropdown->get_captionText();
    const mrt::Ref<VUI::Text> itemText = dropdown->get_itemText();

    ManagedFieldsFuzz::Read(dropdown.Get(), {(mode & 1) != 0, false, 0}, data + 1, data + size, ManagedFieldsFuzz::KeptFor(dropdown.Get()));
    // Stored references name nothing here.
    dropdown->set_template(templateRect);
    dropdown->set_captionText(caption);
    dropdown->set_itemText(itemText);
    dropdown->RefreshShownValue();
    dropdown->Show();
    // A frame's canvas update lays out and fills what the bytes left.
    VE::Canvas::SendWillRenderCanvases();
    dropdown->Hide();
    VE::Object::DestroyImmediate(canvasRect->get_gameObject());
    EndManagedUiInput();
    return 0;
}
