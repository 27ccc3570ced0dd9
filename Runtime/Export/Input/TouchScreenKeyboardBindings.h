#pragma once

// The native side of VezozEngine.TouchScreenKeyboard: each managed keyboard
// holds the address of one native record (label "Default"); every call
// drives the shell's single on-screen keyboard through the bridge of
// Runtime/Input/TouchScreenKeyboard.h, a new keyboard by its deferred show.
// A null receiver, or one whose record is gone, raises ArgumentNullException
// for "_vezoz_self".

#define MRT_ICALL_LIST "managed/engine/InternalCalls/TouchScreenKeyboard.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

// The six 32-bit fields the managed constructor passes by address.
struct TouchScreenKeyboardArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
    int32_t characterLimit;
};
static_assert(sizeof(TouchScreenKeyboardArguments) == 24);

struct TouchScreenKeyboardNative
{
    int32_t keyboardType;
    core::string placeholder;
    bool autocorrection;
    bool multiline;
    bool secure;
    bool alert;
    int32_t characterLimit;
};
