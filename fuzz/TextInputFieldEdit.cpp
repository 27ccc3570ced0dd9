// Edits rich-text input fields of every content kind with arbitrary input:
// UTF-16 text handed over as the on-screen keyboard's text (the keyboard
// now and then closed done or cancelled), or key events in place (key
// codes, characters, modifiers), with a caret build after each batch. No
// crash, no hang, typed text never longer than a positive limit, every
// index within its range.
//
// Byte 0: content kind (modulo 10), bits 4-5 the limit (0, 1, 5, 5), bit 6
// the on-screen keyboard (else in place), bit 7 a multi-line field. Then
// records: in place, five bytes each (key code 2, character 2, modifiers
// 1), delivered four at a time; with the keyboard, a length byte, then that
// many UTF-16 units (2 bytes each) as the keyboard's new text, then a
// status byte (1 done, 2 cancelled, else still open).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FieldSessionFuzz.h"
#include "managed/text-mesh/Tests/TextInputFieldTestSupport.h"
#include "testing/ManagedUiProgram.h"

namespace FuzzTextInputFieldEdit
{
    using Field = VezozEngine::TextMesh::MTX_TextInputField;

    void Check(const mrt::Ref<Field>& field)
    {
        const int32_t length = field->get_Text()->Length();
        const int32_t limit = field->get_MaxLength();
        if (limit > 0 && length > limit)
            std::abort();
        if (field->anchorTextIndex < 0 || field->anchorTextIndex > length || field->focusTextIndex < 0 || field->focusTextIndex > length)
            std::abort();
        const int32_t chars = field->get_Label()->get_TextInfo() ? field->get_Label()->get_TextInfo()->numChars : 0;
        if (field->anchorCharIndex < 0 || field->focusCharIndex < 0 || field->anchorCharIndex > chars || field->focusCharIndex > chars)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzTextInputFieldEdit;
    TextInputFieldTest::ProgramTextInputFieldWorld& world = TextInputFieldTest::ProgramTextInputFieldWorld::Get();
    if (size == 0)
        return 0;
    const uint8_t head = data[0];
    const bool onScreen = (head & 0x40) != 0;
    const int32_t limits[4] = {0, 1, 5, 5};
    TextInputFieldTest::HostState().platform = onScreen ? TextInputFieldTest::kPhone : TextInputFieldTest::kDesktop;
    GetInputEventQueue().Clear();

    const mrt::Ref<Field> field = world.BuildField(300.0f, 64.0f, static_cast<Field::ContentKind>((head & 0x0F) % 10),
                                                   (head & 0x80) ? Field::LineMode::MultiLineNewline : Field::LineMode::OneLine);
    field->set_MaxLength(limits[(head >> 4) & 3]);
    field->set_HideNativeInput(true);
    try
    {
        FieldSessionFuzz::Play(
            data, size, onScreen,
            [&] {
                if (!field->get_HasFocus())
                {
                    field->RequestActivation();
                    field->LateUpdate();
                }
            },
            [&](const std::u16string& typed, int32_t status) {
                world.keyboard.text = mrt::Utf16ToUtf8(typed);
                world.keyboard.status = status;
                world.keyboard.active = status == 0;
                field->LateUpdate();
            },
            [&](int32_t code, char16_t character, int32_t modifiers) { world.QueueKey(code, character, modifiers); },
            [&] { world.Deliver(field); },
            [&] {
                world.Draw();
                Check(field);
            });
        world.PumpFrame();
        Check(field);
    }
    catch (const mrt::Exception::Throwable&)
    {
        // A managed exception is a clean refusal.
    }
    GetInputEventQueue().Clear();
    world.DestroyNow(field->get_gameObject());
    // What the input left for the next frame goes now (see EndManagedUiInput),
    // with what the world kept of it.
    EndManagedUiInput();
    world.EndInput();
    return 0;
}
