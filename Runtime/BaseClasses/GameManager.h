#pragma once

// The common roots of the engine's settings and manager singletons. A manager
// leaves the manager slot table when it is destroyed.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

class GameManager : public Object
{
    DECLARE_RUNTIME_TYPE(GameManager, Object)
public:
    explicit GameManager(MemLabelId label) : Object(label) {}

    // Clears every slot that holds this manager.
    void CleanupBeforeDestroy() override;

    // Operations appended for managers; no manager of this build overrides them.
    virtual bool IsGameManager() const { return true; }
    virtual void ManagerHook1() {}
    virtual void ManagerHook2() {}

    // The base part every concrete manager's transfer visits first.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};

class GlobalGameManager : public GameManager
{
    DECLARE_RUNTIME_TYPE(GlobalGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit GlobalGameManager(MemLabelId label) : GameManager(label) {}

    // The class name of the object's own type.
    const char* GetName() const override { return GetTypeRecord()->className; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};

class LevelGameManager : public GameManager
{
    DECLARE_RUNTIME_TYPE(LevelGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit LevelGameManager(MemLabelId label) : GameManager(label) {}

    const char* GetName() const override { return GetTypeRecord()->className; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};

inline Object* GetGameManagerAt(int slot)
{
    return GetManagerFromSlotOrNull(slot);
}
