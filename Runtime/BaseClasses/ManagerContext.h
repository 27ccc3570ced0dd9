#pragma once

// The fixed table of manager slots through which code reaches the engine's
// settings and manager singletons, and the start-up loaders that fill it.

#include <cstdint>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;

enum ManagerSlot : int32_t
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNavMeshProjectSettingsSlot = 13,
    kPhysics2DSettingsSlot = 14,
    kClusterInputManagerSlot = 15,
    kRuntimeInitializeOnLoadManagerSlot = 16,
    kVezozConnectSettingsSlot = 17,
    kStreamingManagerSlot = 18,
    kVFXManagerSlot = 19,
    kGlobalManagerSlotCount = 20,
    kOcclusionCullingSettingsSlot = 20,
    kRenderSettingsSlot = 21,
    kLightmapSettingsSlot = 22,
    kNavMeshSettingsSlot = 23,
    kManagerSlotCount = 24,
};

struct ManagerSlotTable
{
    struct Slot
    {
        Object* manager;
        const RuntimeTypeRecord* type;
    };
    Slot slots[kManagerSlotCount];
};

// Class name of each slot.
const char* GetManagerSlotClassName(int slot);

// The table itself (zero before any code runs). The managers' accessors
// read it inline: the engine asks for its managers dozens of times a frame.
extern ManagerSlotTable g_ManagerSlotTable;

inline Object* GetManagerFromSlot(int slot)
{
    return slot >= 0 && slot < kManagerSlotCount ? g_ManagerSlotTable.slots[slot].manager : nullptr;
}
inline Object* GetManagerFromSlotOrNull(int slot) { return GetManagerFromSlot(slot); }
bool IsManagerSlotSet(int slot);
void SetManagerInSlot(int slot, Object* manager);
ManagerSlotTable& GetManagerSlotTable();
// Looks each slot's class up by name (after class registration).
void FindManagerTypes();

// The preload data's list of asset instance ids, supplied by the class that
// owns the preload data.
typedef void (*PreloadDataAssetListFunction)(Object& preloadData, dynamic_array<int32_t>& instanceIDs);
void SetPreloadDataAssetListFunction(PreloadDataAssetListFunction function);

// Start-up loaders: empty on success, else the error text.
core::string LoadInitialGlobalManagers(const char* path);
core::string LoadGlobalManagersAndPreloadData(const char* path, const char* assetsPath, uint32_t slotMask);
