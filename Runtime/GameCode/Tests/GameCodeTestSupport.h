#pragma once

// The object registry and type registry set up once for this folder's tests,
// with a plain object class to tie calls and references to.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class GameCodeTestObject : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(GameCodeTestObject, EditorExtension)
public:
    explicit GameCodeTestObject(MemLabelId label) : EditorExtension(label) {}
};

GameCodeTestObject* NewGameCodeTestObject();
