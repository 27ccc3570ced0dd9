/*
 * Implements copying and clean-up for the GUI event record, whose command name is a heap string.
 * Construction, assignment and SetCommandName share one pair of helpers, so allocation and release
 * use the same memory label and a copy never shares its source's pointer.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    char* Duplicate(const char* text)
    {
        if (text == nullptr)
            return nullptr;
        // The extra byte is for the terminating zero: "Copy" takes 5 bytes.
        const size_t size = std::strlen(text) + 1;
        char* copy = static_cast<char*>(AllocateWithLabel(size, kMemEditorGui, 1, __FILE__, __LINE__));
        std::memcpy(copy, text, size);
        return copy;
    }

    void Free(char* text)
    {
        if (text != nullptr)
            FreeWithLabel(text, kMemEditorGui);
    }
}

InputEvent::InputEvent(int32_t display)
    : type(kIgnore), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0), pressure(0.0f),
      clickCount(0), character(0), keycode(0), displayIndex(display), commandName(nullptr), flags(0)
{
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keycode(other.keycode), displayIndex(other.displayIndex), commandName(Duplicate(other.commandName)),
      flags(other.flags)
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    // The copy is made before the old string goes, so a record assigned a
    // copy of itself keeps its name.
    char* name = Duplicate(other.commandName);
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keycode = other.keycode;
    displayIndex = other.displayIndex;
    flags = other.flags;
    Free(commandName);
    commandName = name;
    return *this;
}

InputEvent::~InputEvent()
{
    Free(commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    // Copying before freeing lets a caller pass this record's own GetCommandName() result; the
    // other order would read freed memory. A null name simply removes the stored one.
    char* copy = Duplicate(name);
    Free(commandName);
    commandName = copy;
}
