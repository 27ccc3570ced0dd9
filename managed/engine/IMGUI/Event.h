#pragma once

// VezozEngine.Event: the managed face of one immediate-mode GUI event. Each
// object owns one native event record and reads and writes it through the
// engine; the master event is the one the engine refills before every pass.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    enum class EventType : int32_t
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        DragUpdated = 9,
        DragPerform = 10,
        Ignore = 11,
        Used = 12,
        ValidateCommand = 13,
        ExecuteCommand = 14,
        DragExited = 15,
        ContextClick = 16,
        MouseEnterWindow = 20,
        MouseLeaveWindow = 21,
    };

    namespace EventModifiers
    {
        inline constexpr int32_t None = 0;
        inline constexpr int32_t Shift = 1;
        inline constexpr int32_t Control = 2;
        inline constexpr int32_t Alt = 4;
        inline constexpr int32_t Command = 8;
        inline constexpr int32_t Numeric = 16;
        inline constexpr int32_t CapsLock = 32;
        inline constexpr int32_t FunctionKey = 64;
    }

    enum class FocusType : int32_t
    {
        Keyboard = 1,
        Passive = 2,
    };

    class Event final : public mrt::Object
    {
        MRT_CLASS(Event, mrt::Object)
    public:
        Event() : Event(0) {}
        explicit Event(int32_t displayIndex);
        // The finalizer: frees the record once.
        ~Event() override;

        // Must stay the first field: the engine reads it as the receiver.
        void* m_NativeEvent = nullptr;

        EventType get_rawType();
        Vector2 get_mousePosition();
        Vector2 get_delta();
        int32_t get_modifiers();
        void set_modifiers(int32_t value);
        int32_t get_clickCount();
        char16_t get_character();
        void set_character(char16_t value);
        int32_t get_keyCode();
        void set_keyCode(int32_t value);
        void set_displayIndex(int32_t value);
        EventType get_type();
        void set_type(EventType value);
        mrt::Ref<mrt::String> get_commandName();
        EventType GetTypeForControl(int32_t controlID);

        bool get_shift() { return (get_modifiers() & EventModifiers::Shift) != 0; }
        bool get_alt() { return (get_modifiers() & EventModifiers::Alt) != 0; }
        bool get_isKey() { return ((int32_t)get_type() | 1) == 5; }
        bool get_isMouse()
        {
            const uint32_t t = (uint32_t)get_type();
            return t < 4u || t == 16u || (t | 1u) == 21u;
        }

        void Use();
        static bool PopEvent(const mrt::Ref<Event>& outEvent);
        static mrt::Ref<Event> get_current();
        static void Internal_MakeMasterEventCurrent(int32_t displayIndex);
        static mrt::Ref<Event> ParseKeyboardEvent(mrt::Ref<mrt::String> key);

        bool Equals(const mrt::Object* other) const override;
        int32_t GetHashCode() const override;
        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<Event>& c);

    private:
        friend struct EventTestAccess;
        static mrt::Ref<Event> s_Current;
        static mrt::Ref<Event> s_MasterEvent;
    };

    // The name of an event type as the text forms print it; the number for
    // codes without a name.
    mrt::Ref<mrt::String> EventTypeName(EventType type);
}
