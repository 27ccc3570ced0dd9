// Edits input fields of every content type with arbitrary input: UTF-16
// text handed over as the on-screen keyboard's text (with its status now
// and then done or cancelled), or key events in place (key codes,
// characters, modifiers). No crash, no hang, the text never longer than a
// positive character limit, both carets within the text.
//
// Byte 0: content type (modulo 10), bits 4-5 the limit (0, 1, 5, 5), bit 6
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
#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"

namespace FuzzInputFieldEdit
{
    namespace VUI = VezozEngine::UI;

    void Check(const mrt::Ref<VUI::InputField>& field)
    {
        const int32_t length = field->get_text()->Length();
        const int32_t limit = field->get_characterLimit();
        if (limit > 0 && length > limit)
            std::abort();
        const int32_t anchor = field->get_selectionAnchorPosition();
        const int32_t focus = field->get_selectionFocusPosition();
        if (anchor < 0 || anchor > length || focus < 0 || focus > length)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzInputFieldEdit;
    InputFieldTest::ProgramInputFieldWorld& world = InputFieldTest::ProgramInputFieldWorld::Get();
    if (size == 0)
        return 0;
    const uint8_t head = data[0];
    const bool onScreen = (head & 0x40) != 0;
    const int32_t limits[4] = {0, 1, 5, 5};
    InputFieldTest::HostState().platform = onScreen ? InputFieldTest::kPhone : InputFieldTest::kDesktop;
    GetInputEventQueue().Clear();

    const mrt::Ref<VUI::InputField> field = world.NewField();
    field->set_contentType(static_cast<VUI::InputField::ContentType>((head & 0x0F) % 10));
    if (head & 0x80)
        field->set_lineType(VUI::InputField::LineType::MultiLineNewline);
    field->set_characterLimit(limits[(head >> 4) & 3]);
    try
    {
        world.Focus(field);
        FieldSessionFuzz::Play(
            data, size, onScreen,
            [&] {
                if (!field->get_isFocused())
                    world.Focus(field);
            },
            [&](const std::u16string& typed, int32_t status) {
                world.keyboard.text = mrt::Utf16ToUtf8(typed);
                world.keyboard.status = status;
                field->LateUpdate();
            },
            [&](int32_t code, char16_t character, int32_t modifiers) { world.QueueKey(code, character, modifiers); },
            [&] { world.Deliver(field); }, [&] { Check(field); });
        world.PumpFrame();
        Check(field);
    }
    catch (const mrt::Exception::Throwable&)
    {
        // A managed exception is a clean refusal.
    }
    GetInputEventQueue().Clear();
    world.DestroyNow(field->get_gameObject());
    // The world keeps what was logged for its tests: emptied, no input leaves
    // its messages behind (each left would make the leak check run again).
    (void)world.TakeLog();
    return 0;
}
