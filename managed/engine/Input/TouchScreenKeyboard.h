#pragma once

// VezozEngine.TouchScreenKeyboard: the device's on-screen keyboard for one
// text field. Each object holds the address of its native keyboard record
// from construction until it is destroyed; text, active, status and the
// character limit are refused by the engine once the record is gone.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"

namespace VezozEngine
{
    enum class TouchScreenKeyboardType : int32_t
    {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
        EmailAddress = 7,
    };

    // What the constructor hands to the engine, by address.
    struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        uint32_t keyboardType;
        uint32_t autocorrection;
        uint32_t multiline;
        uint32_t secure;
        uint32_t alert;
        int32_t characterLimit;
    };
    static_assert(sizeof(TouchScreenKeyboard_InternalConstructorHelperArguments) == 24);

    class TouchScreenKeyboard final : public mrt::Object
    {
        MRT_CLASS(TouchScreenKeyboard, mrt::Object)
    public:
        // Must stay the first field: the engine reads it as the receiver.
        void* m_Ptr = nullptr;

        TouchScreenKeyboard(const mrt::Ref<mrt::String>& text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                            bool secure, bool alert, const mrt::Ref<mrt::String>& textPlaceholder, int32_t characterLimit);
        // The finalizer.
        ~TouchScreenKeyboard() override;

        static mrt::Ref<TouchScreenKeyboard> Open(const mrt::Ref<mrt::String>& text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                  bool multiline, bool secure, bool alert, const mrt::Ref<mrt::String>& textPlaceholder,
                                                  int32_t characterLimit);
        static mrt::Ref<TouchScreenKeyboard> Open(const mrt::Ref<mrt::String>& text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                  bool multiline, bool secure);
        static mrt::Ref<TouchScreenKeyboard> Open(const mrt::Ref<mrt::String>& text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                  bool multiline);

        // Platforms 8, 11, 31 and 32 have an on-screen keyboard.
        static bool get_isSupported();
        static bool IsSupportedOnPlatform(int32_t platform);

        mrt::Ref<mrt::String> get_text();
        void set_text(const mrt::Ref<mrt::String>& value);
        static void set_hideInput(bool value);
        bool get_active();
        void set_active(bool value);
        bool get_done() { return GetDone(m_Ptr); }
        bool get_wasCanceled() { return GetWasCanceled(m_Ptr); }
        int32_t get_status();
        void set_characterLimit(int32_t value);
        bool get_canGetSelection() const { return m_CanGetSelection; }
        bool get_canSetSelection() const { return m_CanSetSelection; }
        RangeInt get_selection();
        // Refuses a range outside the current text with ArgumentOutOfRangeException.
        void set_selection(RangeInt value);

        static void Bind(mrt::ClassBuilder<TouchScreenKeyboard>& c);

    private:
        static void Internal_Destroy(void* ptr);
        static bool GetDone(void* ptr);
        static bool GetWasCanceled(void* ptr);
        static void GetSelection(int32_t& start, int32_t& length);
        static void SetSelection(int32_t start, int32_t length);
        void Destroy();

        bool m_CanGetSelection = false;
        bool m_CanSetSelection = false;
    };

    void RegisterTouchScreenKeyboardClasses(mrt::Assembly& coreModule);
}
