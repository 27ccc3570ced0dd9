#pragma once

// One immediate-mode GUI event: a pointer press, drag or release, a key
// press or release, a repaint or a layout pass. A plain value whose one
// owned string (the command name) is duplicated by copies and freed with
// the record.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

struct InputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
    };
    enum Modifiers
    {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kCommand = 8,
        kCapsLock = 32,
        kFunctionKey = 64,
    };

    // Type 11 (ignore) for the display; every other field zero.
    explicit InputEvent(int32_t display = 0);
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // The command name, duplicated (null stays null).
    void SetCommandName(const char* name);
    const char* GetCommandName() const { return commandName; }

    int64_t type;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keycode;
    int32_t displayIndex;
    char* commandName;
    uint8_t flags;
};
