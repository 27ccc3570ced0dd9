/*
 * Connects managed keyboard objects to the single on-screen keyboard. Construction copies the
 * script's options into a request, allocates a native record whose address the managed object
 * holds, and only then asks for the keyboard. Later calls mostly use the record as proof of a live
 * receiver, while text, status and selection come from the shared keyboard. Two managed keyboards
 * therefore read the same text and status.
 */
#include "Runtime/Export/Input/TouchScreenKeyboardBindings.h"

#include <new>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/TouchScreenKeyboard.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
    TouchScreenKeyboardNative& Self(mrt::Object* self) { return *ScriptingBindingHandleSelf<TouchScreenKeyboardNative>(self); }

    // Copies by explicit length, so a zero byte inside the text does not cut it short.
    std::string Utf8(mrt::String* text)
    {
        const core::string utf8 = ScriptingStringToUTF8(text);
        return std::string(utf8.c_str(), utf8.size());
    }
}

void* TouchScreenKeyboardBindings::TouchScreenKeyboard_InternalConstructorHelper(void* arguments, mrt::String* text,
                                                                                 mrt::String* textPlaceholder)
{
    const TouchScreenKeyboardArguments& args = *static_cast<const TouchScreenKeyboardArguments*>(arguments);
    appshell::KeyboardRequest request;
    request.keyboardType = (int32_t)args.keyboardType;
    // Flags arrive as 32-bit integers, and any nonzero value counts as true.
    request.autocorrection = args.autocorrection != 0;
    request.multiline = args.multiline != 0;
    request.secure = args.secure != 0;
    request.alert = args.alert != 0;
    request.text = Utf8(text);
    request.placeholder = Utf8(textPlaceholder);
    request.characterLimit = args.characterLimit;

    void* memory = AllocateWithLabel(sizeof(TouchScreenKeyboardNative), kMemDefault, alignof(TouchScreenKeyboardNative));
    // Returning here, before the request is sent, means a failed allocation never brings up a
    // keyboard that has no record.
    if (memory == nullptr)
        return nullptr;
    TouchScreenKeyboardNative* record = new (memory) TouchScreenKeyboardNative{
        request.keyboardType, core::string(request.placeholder.c_str(), kMemDefault), request.autocorrection, request.multiline,
        request.secure, request.alert, request.characterLimit};
    RequestTouchScreenKeyboard(request);
    return record;
}

void TouchScreenKeyboardBindings::Internal_Destroy(void* address)
{
    if (address == nullptr)
        return;
    TouchScreenKeyboardNative* record = static_cast<TouchScreenKeyboardNative*>(address);
    // The record was built with placement new, so its destructor must be called by hand to release
    // the placeholder string. The label passed to the free must match the one used for the
    // allocation. The on-screen keyboard itself is not told.
    record->~TouchScreenKeyboardNative();
    FreeWithLabel(record, kMemDefault);
}

mrt::Ref<mrt::String> TouchScreenKeyboardBindings::get_text(mrt::Object* self)
{
    // The result is unused on purpose: the call is made for the exception it raises on a null
    // receiver or one whose record is gone.
    Self(self);
    return ScriptingStringNew(GetTouchScreenKeyboardText().c_str());
}

void TouchScreenKeyboardBindings::set_text(mrt::Object* self, mrt::String* value)
{
    Self(self);
    SetTouchScreenKeyboardText(Utf8(value));
}

void TouchScreenKeyboardBindings::set_hideInput(bool value) { SetTouchScreenKeyboardInputHidden(value); }

bool TouchScreenKeyboardBindings::get_active(mrt::Object* self)
{
    Self(self);
    return IsTouchScreenKeyboardActive();
}

void TouchScreenKeyboardBindings::set_active(mrt::Object* self, bool value)
{
    Self(self);
    SetTouchScreenKeyboardActive(value);
}

bool TouchScreenKeyboardBindings::GetDone(void* address)
{
    // The address is only compared with null, never read, so a keyboard without a record is
    // reported as not done instead of raising.
    return address != nullptr && KeyboardStatusIsDone(GetTouchScreenKeyboardStatus());
}

bool TouchScreenKeyboardBindings::GetWasCanceled(void* address)
{
    return address != nullptr && KeyboardStatusWasCanceled(GetTouchScreenKeyboardStatus());
}

int32_t TouchScreenKeyboardBindings::get_status(mrt::Object* self)
{
    Self(self);
    return GetTouchScreenKeyboardStatus();
}

void TouchScreenKeyboardBindings::set_characterLimit(mrt::Object* self, int32_t limit)
{
    // The limit lives in two places, the record and the shared keyboard, and both must be updated
    // together.
    Self(self).characterLimit = limit;
    SetTouchScreenKeyboardCharacterLimit(limit);
}

void TouchScreenKeyboardBindings::GetSelection(int32_t* start, int32_t* length)
{
    // Starting from zero gives the script a defined selection even if the call leaves the values
    // alone. Both output addresses must be valid.
    int32_t s = 0, l = 0;
    GetTouchScreenKeyboardSelection(s, l);
    *start = s;
    *length = l;
}

void TouchScreenKeyboardBindings::SetSelection(int32_t start, int32_t length) { SetTouchScreenKeyboardSelection(start, length); }
