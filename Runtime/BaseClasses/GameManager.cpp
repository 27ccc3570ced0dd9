/*
 * Defines the type records of the abstract manager classes and takes a manager out of the slot
 * table before it is destroyed.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(GameManager, &Object::s_TypeRecord, "GameManager", "", 9, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(GlobalGameManager, &GameManager::s_TypeRecord, "GlobalGameManager", "", 6, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(LevelGameManager, &GameManager::s_TypeRecord, "LevelGameManager", "", 3, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)
IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)

void GameManager::CleanupBeforeDestroy()
{
    // The search does not stop at the first match, because one manager may sit in several slots.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        if (GetManagerFromSlot(slot) == this)
            SetManagerInSlot(slot, nullptr);
    }
    Super::CleanupBeforeDestroy();
}
