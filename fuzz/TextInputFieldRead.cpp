// Reads arbitrary bytes into the stored fields of a rich-text input field
// (kinds, modes, mask, limit, sizes, colours, text, flags and references),
// with the binary read visitor or the type-tree read visitor under the
// class's own tree, then gives it its own label and viewport back, enables
// it and refreshes the label once: no crash, no read past the buffer, no
// unbounded allocation, whatever values were stored.
//
// First byte: bit 0 type-tree read (else binary), bit 1 focus the field
// before the refresh. The rest is the stored field.

#include <cstddef>
#include <cstdint>

#include "fuzz/ManagedFieldsFuzz.h"
#include "managed/text-mesh/Tests/TextInputFieldTestSupport.h"
#include "testing/ManagedUiProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Field = VezozEngine::TextMesh::MTX_TextInputField;
    TextInputFieldTest::ProgramTextInputFieldWorld& world = TextInputFieldTest::ProgramTextInputFieldWorld::Get();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    TextInputFieldTest::HostState().platform = TextInputFieldTest::kDesktop;

    const mrt::Ref<Field> field = world.BuildField();
    const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label = field->get_Label();
    const mrt::Ref<VezozEngine::RectTransform> viewport = field->get_Viewport();
    const mrt::Ref<VezozEngine::UI::Graphic> placeholder = field->get_Placeholder();
    field->set_enabled(false);
    ManagedFieldsFuzz::Read(field.Get(), {(mode & 1) != 0, false, 0}, data + 1, data + size);
    try
    {
        // Stored references point anywhere: the field shows through its own.
        field->label = label;
        field->viewport = viewport;
        field->placeholder = placeholder;
        field->scrollbar = nullptr;
        field->keyboard = nullptr;
        field->set_enabled(true);
        if (mode & 2)
        {
            field->RequestActivation();
            field->LateUpdate();
        }
        field->ForceRefreshLabel();
        world.Draw();
        world.PumpFrame();
    }
    catch (const mrt::Exception::Throwable&)
    {
        // A managed exception is a clean refusal.
    }
    world.DestroyNow(field->get_gameObject());
    // What the input left for the next frame goes now (see EndManagedUiInput),
    // with what the world kept of it.
    EndManagedUiInput();
    world.EndInput();
    return 0;
}
