// Reads arbitrary bytes into the stored fields of an input field (content,
// line and input types, validation, limit, text, colours, caret settings),
// with the binary read visitor or the type-tree read visitor under the
// class's own tree, then gives it a text to show through and updates its
// label once: no crash, no read past the buffer, no unbounded allocation,
// whatever values were stored.
//
// First byte: bit 0 type-tree read (else binary), bit 1 focus the field
// before the label update. The rest is the stored field.

#include <cstddef>
#include <cstdint>

#include "fuzz/ManagedFieldsFuzz.h"
#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace VUI = VezozEngine::UI;
    InputFieldTest::ProgramInputFieldWorld& world = InputFieldTest::ProgramInputFieldWorld::Get();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    InputFieldTest::HostState().platform = InputFieldTest::kDesktop;

    const mrt::Ref<VUI::InputField> field = world.NewField();
    const mrt::Ref<VUI::Text> shown = field->get_textComponent();
    ManagedFieldsFuzz::Read(field.Get(), {(mode & 1) != 0, false, 0}, data + 1, data + size);
    try
    {
        // The stored text reference points anywhere: the field shows through its own.
        field->set_textComponent(nullptr);
        field->set_textComponent(shown);
        field->set_enabled(false);
        field->set_enabled(true);
        if (mode & 2)
            world.Focus(field);
        field->ForceLabelUpdate();
        (void)field->get_preferredWidth();
        (void)field->get_preferredHeight();
        world.PumpFrame();
    }
    catch (const mrt::Exception::Throwable&)
    {
        // A managed exception is a clean refusal.
    }
    world.DestroyNow(field->get_gameObject());
    // The world keeps what was logged for its tests: emptied, no input leaves
    // its messages behind (each left would make the leak check run again).
    (void)world.TakeLog();
    return 0;
}
