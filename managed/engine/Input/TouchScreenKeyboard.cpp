/*
 * Implements the managed on-screen keyboard as a thin layer over the engine's internal calls.
 * Construction asks the engine for a native record and keeps its address in m_Ptr, and Destroy
 * gives that record back. Most instance calls pass the object itself and let the engine find the
 * record through it, the done and canceled checks pass the bare address, and the selection and
 * hide-input calls pass neither. The range check on a new selection is made here, against the text
 * the engine currently reports.
 */
#include "managed/engine/Input/TouchScreenKeyboard.h"

// The slots header takes the path of the call list from this macro, so the define has to come
// before the include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/TouchScreenKeyboard.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // The running platform, as VezozEngine.Application reports it.
        const mrt::InternalCall<int32_t()> s_GetPlatform("VezozEngine.Application::get_platform()");
    }

    // Opens the keyboard as part of construction. The flags are widened to 0 or 1 in 32-bit
    // fields, because the engine reads them from a block of six four-byte values. A null text or
    // placeholder is not checked here and goes on as a null pointer.
    TouchScreenKeyboard::TouchScreenKeyboard(const mrt::Ref<mrt::String>& text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                             bool multiline, bool secure, bool alert, const mrt::Ref<mrt::String>& textPlaceholder,
                                             int32_t characterLimit)
    {
        // Lives on the stack, so the address given to the engine is good only until the
        // constructor returns.
        TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
        arguments.keyboardType = (uint32_t)keyboardType;
        arguments.autocorrection = autocorrection ? 1u : 0u;
        arguments.multiline = multiline ? 1u : 0u;
        arguments.secure = secure ? 1u : 0u;
        arguments.alert = alert ? 1u : 0u;
        arguments.characterLimit = characterLimit;
        m_Ptr = icall::TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(&arguments, text.Get(), textPlaceholder.Get());
    }

    TouchScreenKeyboard::~TouchScreenKeyboard()
    {
        // A finalizer lets nothing escape.
        try
        {
            // C++ destructors are noexcept by default, so an exception leaving this one would
            // terminate the program.
            Destroy();
        }
        catch (...)
        {
        }
    }

    // Releases the native record at most once: the address is cleared after the release, so a
    // second call finds null and does nothing.
    void TouchScreenKeyboard::Destroy()
    {
        if (m_Ptr != nullptr)
        {
            Internal_Destroy(m_Ptr);
            m_Ptr = nullptr;
        }
    }

    // Each call creates a new object with its own record; the shorter overloads end up here as
    // well.
    mrt::Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(const mrt::Ref<mrt::String>& text, TouchScreenKeyboardType keyboardType,
                                                            bool autocorrection, bool multiline, bool secure, bool alert,
                                                            const mrt::Ref<mrt::String>& textPlaceholder, int32_t characterLimit)
    {
        return mrt::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder, characterLimit);
    }

    // Takes secure from the caller and fixes the rest: no alert, an empty placeholder and a limit
    // of 0. For example, ("x", Default, false, true, true) becomes ("x", Default, false, true,
    // true, false, "", 0).
    mrt::Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(const mrt::Ref<mrt::String>& text, TouchScreenKeyboardType keyboardType,
                                                            bool autocorrection, bool multiline, bool secure)
    {
        return Open(text, keyboardType, autocorrection, multiline, secure, false, mrt::String::Empty(), 0);
    }

    // As the five-argument form, but secure is off too. It calls the full overload directly, so
    // the two false values are secure and alert, in that order.
    mrt::Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(const mrt::Ref<mrt::String>& text, TouchScreenKeyboardType keyboardType,
                                                            bool autocorrection, bool multiline)
    {
        return Open(text, keyboardType, autocorrection, multiline, false, false, mrt::String::Empty(), 0);
    }

    bool TouchScreenKeyboard::IsSupportedOnPlatform(int32_t platform)
    {
        // Compares the raw platform number: 11 gives true and 18 gives false. A number missing
        // from this list counts as unsupported, so a further platform has to be added here.
        return platform == 8 || platform == 11 || platform == 31 || platform == 32;
    }

    // Asks for the platform on each call and stores nothing, so the answer follows whatever the
    // platform call reports.
    bool TouchScreenKeyboard::get_isSupported() { return IsSupportedOnPlatform(s_GetPlatform()); }

    // The object is passed, not m_Ptr, because the engine reads the record's address from the
    // first field. When that field is null, the call raises ArgumentNullException.
    mrt::Ref<mrt::String> TouchScreenKeyboard::get_text() { return icall::TouchScreenKeyboard::get_text(this); }
    void TouchScreenKeyboard::set_text(const mrt::Ref<mrt::String>& value) { icall::TouchScreenKeyboard::set_text(this, value.Get()); }
    // Static and without a receiver, so it can be set when no keyboard object exists.
    void TouchScreenKeyboard::set_hideInput(bool value) { icall::TouchScreenKeyboard::set_hideInput(value); }
    bool TouchScreenKeyboard::get_active() { return icall::TouchScreenKeyboard::get_active(this); }
    void TouchScreenKeyboard::set_active(bool value) { icall::TouchScreenKeyboard::set_active(this, value); }
    int32_t TouchScreenKeyboard::get_status() { return icall::TouchScreenKeyboard::get_status(this); }
    void TouchScreenKeyboard::set_characterLimit(int32_t value) { icall::TouchScreenKeyboard::set_characterLimit(this, value); }

    void TouchScreenKeyboard::Internal_Destroy(void* ptr) { icall::TouchScreenKeyboard::Internal_Destroy(ptr); }
    // Takes the bare address, so a null record reaches the engine as null and is answered with
    // false, where the calls that pass the object raise an exception.
    bool TouchScreenKeyboard::GetDone(void* ptr) { return icall::TouchScreenKeyboard::GetDone(ptr); }
    bool TouchScreenKeyboard::GetWasCanceled(void* ptr) { return icall::TouchScreenKeyboard::GetWasCanceled(ptr); }
    // No object or record goes along, so the selection belongs to the shell's keyboard, whichever
    // object asks.
    void TouchScreenKeyboard::GetSelection(int32_t& start, int32_t& length) { icall::TouchScreenKeyboard::GetSelection(&start, &length); }
    void TouchScreenKeyboard::SetSelection(int32_t start, int32_t length) { icall::TouchScreenKeyboard::SetSelection(start, length); }

    RangeInt TouchScreenKeyboard::get_selection()
    {
        // Zeroed first, so the result is the empty range at 0 if the engine writes nothing.
        int32_t start = 0;
        int32_t length = 0;
        GetSelection(start, length);
        return RangeInt(start, length);
    }

    void TouchScreenKeyboard::set_selection(RangeInt value)
    {
        // Negative values are refused before the text is fetched. They must be, because a negative
        // length could bring the sum back into range: {5, -2} would end at 3.
        if (value.start >= 0 && value.length >= 0)
        {
            // Fetched anew on each call, because the user may have typed since the last one. If
            // the record is gone, this raises ArgumentNullException before the range is judged.
            mrt::Ref<mrt::String> text = get_text();
            // Summed in 64 bits: a start and length near the limit must not wrap into range.
            const int64_t end = (int64_t)value.start + (int64_t)value.length;
            // The end may equal the length. With "abcd", {1, 3} ends at 4 and is accepted, while
            // {2, 3} ends at 5 and is refused. A null text refuses every range.
            if (text && (int64_t)text->Length() >= end)
            {
                SetSelection(value.start, value.length);
                return;
            }
        }
        // Reached by each refusal: a negative value, a null text or an end past the text. The
        // shell's selection is unchanged in all three cases.
        mrt::Throw<mrt::ArgumentOutOfRangeException>("selection", "Selection is out of range.");
    }

    // Gives the runtime the names under which it finds these members. The fields are bound as
    // private, even m_Ptr, which is public in C++.
    void TouchScreenKeyboard::Bind(mrt::ClassBuilder<TouchScreenKeyboard>& c)
    {
        c.Field("m_Ptr", &TouchScreenKeyboard::m_Ptr).Private();
        c.Field("m_CanGetSelection", &TouchScreenKeyboard::m_CanGetSelection).Private();
        c.Field("m_CanSetSelection", &TouchScreenKeyboard::m_CanSetSelection).Private();
        c.Method("get_isSupported", &TouchScreenKeyboard::get_isSupported);
        c.Method("get_text", &TouchScreenKeyboard::get_text);
        c.Method("set_text", &TouchScreenKeyboard::set_text);
        c.Method("set_hideInput", &TouchScreenKeyboard::set_hideInput);
        c.Method("get_active", &TouchScreenKeyboard::get_active);
        c.Method("set_active", &TouchScreenKeyboard::set_active);
        c.Method("get_done", &TouchScreenKeyboard::get_done);
        c.Method("get_wasCanceled", &TouchScreenKeyboard::get_wasCanceled);
        c.Method("get_status", &TouchScreenKeyboard::get_status);
        c.Method("set_characterLimit", &TouchScreenKeyboard::set_characterLimit);
        c.Method("get_canGetSelection", &TouchScreenKeyboard::get_canGetSelection);
        c.Method("get_canSetSelection", &TouchScreenKeyboard::get_canSetSelection);
    }

    // Registers the class together with the enum and the argument block its constructor uses, so
    // that the runtime knows all three by name.
    void RegisterTouchScreenKeyboardClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<TouchScreenKeyboardType>("VezozEngine", "TouchScreenKeyboardType");
        coreModule.Register<TouchScreenKeyboard_InternalConstructorHelperArguments>("VezozEngine",
                                                                                   "TouchScreenKeyboard_InternalConstructorHelperArguments");
        coreModule.Register<TouchScreenKeyboard>("VezozEngine", "TouchScreenKeyboard");
    }
}
