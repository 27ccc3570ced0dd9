/*
 * Implements a GUI event object in front of a native record: the accessors keep no copies and go
 * through the icall functions on each use. The constructor creates the record and the destructor
 * destroys it, so both live equally long. Internal_MakeMasterEventCurrent makes one shared event
 * on first need and publishes it through s_Current, where get_current finds it. ParseKeyboardEvent
 * instead builds a fresh KeyDown event from text such as "^f1", using the name table and
 * ApplyKeyCase. Equals, GetHashCode and ToString read the same accessors and treat key, mouse and
 * other events differently.
 */
#include "managed/engine/IMGUI/Event.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "managed/engine/Debug.h"
#include "managed/engine/IMGUI/KeyNames.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Event.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    mrt::Ref<Event> Event::s_Current;
    mrt::Ref<Event> Event::s_MasterEvent;

    namespace
    {
        // The accessors are not const, but Equals, GetHashCode and ToString are. Those three use
        // the cast only to read.
        Event* Mutable(const Event* e) { return const_cast<Event*>(e); }

        // The key names of key descriptions: each maps to one row of the case
        // table in ParseKeyboardEvent. Three keys have two spellings.
        constexpr std::array<std::u16string_view, 49> kKeyNames{
            u"[0]", u"[1]", u"[2]", u"[3]", u"[4]", u"[5]", u"[6]", u"[7]", u"[8]", u"[9]",
            u"[.]", u"[/]", u"[-]", u"[+]", u"[=]", u"[equals]", u"[enter]",
            u"up", u"down", u"left", u"right", u"insert", u"home", u"end",
            u"pgdown", u"page up", u"pgup", u"page down",
            u"backspace", u"delete", u"tab",
            u"f1", u"f2", u"f3", u"f4", u"f5", u"f6", u"f7", u"f8", u"f9", u"f10", u"f11", u"f12", u"f13", u"f14", u"f15",
            u"escape", u"return", u"space"};

        const std::unordered_map<std::u16string_view, int32_t>& KeyNameTable()
        {
            // Built on the first call; C++ guards the initialisation of a local static against
            // concurrent first calls. The keys are views of string literals, so they stay valid
            // for the whole run.
            static const std::unordered_map<std::u16string_view, int32_t> s_Table = [] {
                std::unordered_map<std::u16string_view, int32_t> t;
                for (size_t i = 0; i < kKeyNames.size(); ++i)
                    t.emplace(kKeyNames[i], (int32_t)i);
                return t;
            }();
            return s_Table;
        }

        // The number is the position in kKeyNames, so inserting or moving a name there shifts the
        // meaning of the rows here. Digits and function keys are handled as ranges first, the rest
        // one by one.
        void ApplyKeyCase(Event& e, int32_t which)
        {
            // Adds the FunctionKey bit to the modifiers already on the event, so "^f1" ends with 2
            // | 64 = 66.
            auto functionKey = [&](int32_t code) {
                e.set_keyCode(code);
                e.set_modifiers(e.get_modifiers() | EventModifiers::FunctionKey);
            };
            // Positions 0 to 9 are the bracketed digits: "[7]" gives the character '7' and key
            // code 256 + 7 = 263.
            if (which <= 9)
            {
                e.set_character((char16_t)(u'0' + which));
                e.set_keyCode(256 + which);
                return;
            }
            // Positions 31 to 45 are f1 to f15: "f5" sits at 35 and gives 282 + 4 = 286.
            if (which >= 31 && which <= 45)
            {
                functionKey(282 + (which - 31));
                return;
            }
            switch (which)
            {
                case 10: e.set_character(u'.'); e.set_keyCode(266); break;
                case 11: e.set_character(u'/'); e.set_keyCode(267); break;
                case 12: e.set_character(u'-'); e.set_keyCode(269); break;
                case 13: e.set_character(u'+'); e.set_keyCode(270); break;
                // Paired labels are the two spellings of one key, here "[=]" and "[equals]".
                case 14: case 15: e.set_character(u'='); e.set_keyCode(272); break;
                case 16: e.set_character(u'\n'); e.set_keyCode(271); break;
                case 17: functionKey(273); break;
                case 18: functionKey(274); break;
                case 19: functionKey(276); break;
                case 20: functionKey(275); break;
                case 21: functionKey(277); break;
                case 22: functionKey(278); break;
                case 23: functionKey(279); break;
                // The spellings of the page keys are not adjacent in the name list, which is why
                // 24 pairs with 27 and 25 with 26.
                case 24: case 27: functionKey(281); break;
                case 25: case 26: functionKey(280); break;
                case 28: functionKey(8); break;
                case 29: functionKey(127); break;
                case 30: e.set_keyCode(9); break;
                case 46: e.set_keyCode(27); break;
                case 47:
                    e.set_character(u'\n');
                    e.set_keyCode(13);
                    e.set_modifiers(e.get_modifiers() & ~EventModifiers::FunctionKey);
                    break;
                case 48:
                    e.set_character(u' ');
                    e.set_keyCode(32);
                    e.set_modifiers(e.get_modifiers() & ~EventModifiers::FunctionKey);
                    break;
                default: break;
            }
        }

        // Uses the invariant lowercase rules, so the result does not vary with the user's
        // language. The local reference keeps the new string alive while its first unit is read.
        char16_t ToLowerChar(char16_t c)
        {
            mrt::Ref<mrt::String> s = mrt::String::New(std::u16string_view(&c, 1))->ToLowerInvariant();
            return s->View()[0];
        }
    }

    mrt::Ref<mrt::String> EventTypeName(EventType type)
    {
        switch (type)
        {
            case EventType::MouseDown: return mrt::Str(u"MouseDown");
            case EventType::MouseUp: return mrt::Str(u"MouseUp");
            case EventType::MouseMove: return mrt::Str(u"MouseMove");
            case EventType::MouseDrag: return mrt::Str(u"MouseDrag");
            case EventType::KeyDown: return mrt::Str(u"KeyDown");
            case EventType::KeyUp: return mrt::Str(u"KeyUp");
            case EventType::ScrollWheel: return mrt::Str(u"ScrollWheel");
            case EventType::Repaint: return mrt::Str(u"Repaint");
            case EventType::Layout: return mrt::Str(u"Layout");
            case EventType::DragUpdated: return mrt::Str(u"DragUpdated");
            case EventType::DragPerform: return mrt::Str(u"DragPerform");
            case EventType::Ignore: return mrt::Str(u"Ignore");
            case EventType::Used: return mrt::Str(u"Used");
            case EventType::ValidateCommand: return mrt::Str(u"ValidateCommand");
            case EventType::ExecuteCommand: return mrt::Str(u"ExecuteCommand");
            case EventType::DragExited: return mrt::Str(u"DragExited");
            case EventType::ContextClick: return mrt::Str(u"ContextClick");
            case EventType::MouseEnterWindow: return mrt::Str(u"MouseEnterWindow");
            case EventType::MouseLeaveWindow: return mrt::Str(u"MouseLeaveWindow");
        }
        // Values outside the switch end up here, for example 18, which prints as "18".
        return mrt::Format(u"{0}", (int32_t)type);
    }

    Event::Event(int32_t displayIndex) { m_NativeEvent = icall::Event::Internal_Create(displayIndex); }

    Event::~Event()
    {
        // Clearing the pointer after the release keeps the record from being destroyed twice.
        if (m_NativeEvent != nullptr)
        {
            icall::Event::Internal_Destroy(m_NativeEvent);
            m_NativeEvent = nullptr;
        }
    }

    EventType Event::get_rawType() { return (EventType)icall::Event::get_rawType(this); }
    Vector2 Event::get_mousePosition()
    {
        // The engine writes the vector through the pointer; it starts as zero so that no unset
        // value can be returned.
        Vector2 v{};
        icall::Event::get_mousePosition_Injected(this, &v);
        return v;
    }
    Vector2 Event::get_delta()
    {
        Vector2 v{};
        icall::Event::get_delta_Injected(this, &v);
        return v;
    }
    int32_t Event::get_modifiers() { return icall::Event::get_modifiers(this); }
    void Event::set_modifiers(int32_t value) { icall::Event::set_modifiers(this, value); }
    int32_t Event::get_clickCount() { return icall::Event::get_clickCount(this); }
    char16_t Event::get_character() { return (char16_t)icall::Event::get_character(this); }
    void Event::set_character(char16_t value) { icall::Event::set_character(this, (uint16_t)value); }
    int32_t Event::get_keyCode() { return icall::Event::get_keyCode(this); }
    void Event::set_keyCode(int32_t value) { icall::Event::set_keyCode(this, value); }
    void Event::set_displayIndex(int32_t value) { icall::Event::set_displayIndex(this, value); }
    EventType Event::get_type() { return (EventType)icall::Event::get_type(this); }
    void Event::set_type(EventType value) { icall::Event::set_type(this, (int32_t)value); }
    mrt::Ref<mrt::String> Event::get_commandName() { return icall::Event::get_commandName(this); }
    EventType Event::GetTypeForControl(int32_t controlID) { return (EventType)icall::Event::GetTypeForControl(this, controlID); }

    void Event::Use()
    {
        const EventType t = get_type();
        // The warning does not stop the call: Repaint and Layout events are still passed to
        // Internal_Use.
        if (t == EventType::Repaint || t == EventType::Layout)
            Debug::LogWarning(mrt::Format(u"Event.Use() should not be called for events of type {0}", EventTypeName(t)));
        icall::Event::Internal_Use(this);
    }

    bool Event::PopEvent(const mrt::Ref<Event>& outEvent) { return icall::Event::PopEvent(outEvent.Get()); }

    // Hands out the shared event itself, so a caller that keeps the reference sees its contents
    // change later. It is empty until an event has been made current.
    mrt::Ref<Event> Event::get_current() { return s_Current; }

    void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
    {
        // Created once and then reused for each display; the static reference keeps the object
        // alive, and with it the record whose raw pointer goes to the engine below.
        if (!s_MasterEvent)
            s_MasterEvent = mrt::New<Event>(displayIndex);
        // Needed on later calls, when the existing event may still carry the index of another
        // display.
        s_MasterEvent->set_displayIndex(displayIndex);
        s_Current = s_MasterEvent;
        icall::Event::Internal_SetNativeEvent(s_MasterEvent->m_NativeEvent);
    }

    // Reads optional modifier marks followed by a key: "#" is Shift, "^" Control, "&" Alt and "%"
    // Command. The rest is tried as a listed name, then as a single character, then as a key code
    // name. Null or empty text gives a plain KeyDown event, and an unknown name is logged, so the
    // caller gets an event in these cases too.
    mrt::Ref<Event> Event::ParseKeyboardEvent(mrt::Ref<mrt::String> key)
    {
        mrt::Ref<Event> e = mrt::New<Event>(0);
        e->set_type(EventType::KeyDown);
        if (mrt::String::IsNullOrEmpty(key))
            return e;
        const std::u16string_view text = key->View();
        size_t i = 0;
        int32_t modifiers = 0;
        // Marks may come in any order and repeats change nothing: "#^a" gives 1 | 2 = 3 and stops
        // at index 2. The first other character ends the prefix, so a mark after it counts as part
        // of the key name.
        for (; i < text.size(); ++i)
        {
            const char16_t c = text[i];
            if (c == u'#')
                modifiers |= EventModifiers::Shift;
            else if (c == u'^')
                modifiers |= EventModifiers::Control;
            else if (c == u'&')
                modifiers |= EventModifiers::Alt;
            else if (c == u'%')
                modifiers |= EventModifiers::Command;
            else
                break;
        }
        // Has to come before ApplyKeyCase, which reads the modifiers back and adds to them;
        // setting them later would drop the FunctionKey bit.
        e->set_modifiers(modifiers);
        // The index is at most the text length, so text made only of marks leaves an empty rest.
        // Lowercasing lets "F5" match the lowercase table.
        mrt::Ref<mrt::String> rest = key->Substring((int32_t)i)->ToLowerInvariant();
        const auto& table = KeyNameTable();
        auto found = table.find(rest->View());
        if (found != table.end())
        {
            ApplyKeyCase(*e, found->second);
            return e;
        }
        // Listed names are all longer than one character, so this case cannot clash with the
        // table. The key code is the character's own value: "A" becomes 'a' and 97.
        if (rest->Length() == 1)
        {
            const char16_t c = ToLowerChar(rest->View()[0]);
            e->set_character(c);
            e->set_keyCode((int32_t)c);
            // With a modifier the event stands for a shortcut and not for typed text: "&a" keeps
            // key code 97 and Alt but has no character.
            if (modifiers != 0)
                e->set_character(0);
            return e;
        }
        try
        {
            e->set_keyCode(ParseKeyCodeName(rest));
        }
        catch (const mrt::ArgumentException::Throwable&)
        {
            // The message shows the lowercased name without its marks. The event is still
            // returned, with its type and modifiers but no key code set here.
            Debug::LogError(mrt::Format(u"Unable to find key name that matches '{0}'", rest));
        }
        return e;
    }

    // Compares type and modifiers first, then the key code for key events or the position for
    // mouse events. Other kinds are equal only to themselves, so two separate Repaint events
    // differ.
    bool Event::Equals(const mrt::Object* other) const
    {
        if (other == nullptr)
            return false;
        if (other == this)
            return true;
        if (other->GetClass() != GetClass())
            return false;
        Event* a = Mutable(this);
        Event* b = Mutable(static_cast<const Event*>(other));
        if (a->get_type() != b->get_type())
            return false;
        // The exclusive or leaves the bits that differ, and CapsLock is then masked out: 33
        // against 1 leaves 32, which counts as equal.
        if (((a->get_modifiers() ^ b->get_modifiers()) & ~EventModifiers::CapsLock) != 0)
            return false;
        if (a->get_isKey())
            return a->get_keyCode() == b->get_keyCode();
        if (a->get_isMouse())
            return a->get_mousePosition() == b->get_mousePosition();
        return false;
    }

    int32_t Event::GetHashCode() const
    {
        Event* e = Mutable(this);
        // Stays 1 for events that are neither key nor mouse.
        int32_t value = 1;
        if (e->get_isKey())
            value = (int32_t)(uint16_t)e->get_keyCode();
        if (e->get_isMouse())
            value = e->get_mousePosition().GetHashCode();
        return (int32_t)((uint32_t)value * 37u) | e->get_modifiers();
    }

    // Key events print the character as a number, so a plain "a" key shows Character:97. Mouse
    // events print their position, the two command events their quoted command name, and the rest
    // only the type name.
    mrt::Ref<mrt::String> Event::ToString() const
    {
        Event* e = Mutable(this);
        const EventType t = e->get_type();
        mrt::Ref<mrt::String> typeName = EventTypeName(t);
        if (e->get_isKey())
        {
            // A zero character is printed as a backslash and 0, as happens for "&a", where the
            // parser cleared it.
            if (e->get_character() == 0)
                return mrt::Format(u"Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", typeName, e->get_modifiers(),
                                   e->get_keyCode());
            return mrt::Format(u"Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}", typeName, (int32_t)e->get_character(),
                               e->get_modifiers(), e->get_keyCode());
        }
        if (e->get_isMouse())
        {
            const Vector2 p = e->get_mousePosition();
            return mrt::Format(u"Event: {0}   Position: ({1}, {2}) Modifiers: {3}", typeName, p.x, p.y, e->get_modifiers());
        }
        if (t == EventType::ValidateCommand || t == EventType::ExecuteCommand)
            return mrt::Format(u"Event: {0}  \"{1}\"", typeName, e->get_commandName());
        return typeName;
    }

    // The strings are the names under which the members are registered. The simple accessors, such
    // as get_type, are not among them.
    void Event::Bind(mrt::ClassBuilder<Event>& c)
    {
        c.Field("m_NativeEvent", &Event::m_NativeEvent).Private();
        c.Method("Internal_MakeMasterEventCurrent", &Event::Internal_MakeMasterEventCurrent);
        c.Method("get_current", &Event::get_current);
        c.Method("ParseKeyboardEvent", &Event::ParseKeyboardEvent);
        c.Method("Use", &Event::Use);
    }
}
