#pragma once

// The object registry and type registry set up once for this folder's tests,
// with a plain object class to tie calls and references to.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class GameCodeTestObject : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(GameCodeTestObject, EditorExtension)
public:
    explicit GameCodeTestObject(MemLabelId label) : EditorExtension(label) {}
};

// An asset with a value and two references, for the copy tests.
class GameCodeTestAsset : public NamedObject
{
    DECLARE_RUNTIME_TYPE(GameCodeTestAsset, NamedObject)
public:
    explicit GameCodeTestAsset(MemLabelId label) : NamedObject(label) {}
    void AwakeAfterLoad(int mode) override { awakeMode = mode; }

    int32_t value = 0;
    PPtr<Object> self;
    PPtr<Object> other;
    int awakeMode = -1;

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(self, "m_Self");
        transfer.Transfer(other, "m_Other");
    }
};

// A component with a value and a reference, for the hierarchy copies; it
// records how it was awakened and can destroy its game object when awoken.
class GameCodeTestComponent : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(GameCodeTestComponent, Vezoz::Component)
public:
    explicit GameCodeTestComponent(MemLabelId label) : Vezoz::Component(label) {}
    void AwakeAfterLoad(int mode) override;

    int32_t value = 0;
    PPtr<Object> target;
    bool destroyOnAwake = false;
    int awakeMode = -1;

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(target, "m_Target");
        transfer.Transfer(destroyOnAwake, "m_DestroyOnAwake");
    }
};

GameCodeTestObject* NewGameCodeTestObject();
// What the test components were told, in order ("awake Name 4",
// "children Name").
std::vector<std::string>& GameCodeTestEvents();
