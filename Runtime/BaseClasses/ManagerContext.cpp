#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Utilities/StringFormat.h"

ManagerSlotTable g_ManagerSlotTable;

namespace
{
    PreloadDataAssetListFunction s_PreloadDataAssetList = nullptr;

    const char* const kSlotClassNames[kManagerSlotCount] = {
        "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
        "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
        "QualitySettings", "ResourceManager", "NavMeshProjectSettings", "Physics2DSettings",
        "ClusterInputManager", "RuntimeInitializeOnLoadManager", "VezozConnectSettings", "StreamingManager",
        "VFXManager", "OcclusionCullingSettings", "RenderSettings", "LightmapSettings", "NavMeshSettings",
    };

    bool IsValidSlot(int slot) { return slot >= 0 && slot < kManagerSlotCount; }

    Object* ResolveManager(const char* path, int64_t localIdentifier, const RuntimeTypeRecord* type)
    {
        IPersistentManager* manager = GetPersistentManagerPtr();
        if (manager == nullptr)
            return nullptr;
        const InstanceID id = manager->InstanceIDForPathAndLocalID(core::string(path), localIdentifier);
        return PPtrResolveChecked(id, type);
    }
}

const char* GetManagerSlotClassName(int slot)
{
    return IsValidSlot(slot) ? kSlotClassNames[slot] : "";
}

bool IsManagerSlotSet(int slot)
{
    return GetManagerFromSlot(slot) != nullptr;
}

void SetManagerInSlot(int slot, Object* manager)
{
    if (IsValidSlot(slot))
        g_ManagerSlotTable.slots[slot].manager = manager;
}

ManagerSlotTable& GetManagerSlotTable()
{
    return g_ManagerSlotTable;
}

void FindManagerTypes()
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        g_ManagerSlotTable.slots[slot].type = nullptr;
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        g_ManagerSlotTable.slots[slot].type = GetTypeRegistry().FindTypeByName(kSlotClassNames[slot], false);
}

void SetPreloadDataAssetListFunction(PreloadDataAssetListFunction function)
{
    s_PreloadDataAssetList = function;
}

core::string LoadInitialGlobalManagers(const char* path)
{
    static const int kInitialSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
                                        kGraphicsSettingsSlot, kQualitySettingsSlot,
                                        kRuntimeInitializeOnLoadManagerSlot};
    for (int slot : kInitialSlots)
    {
        Object* object = ResolveManager(path, slot + 1, Object::GetTypeStatic());
        SetManagerInSlot(slot, object);
        const RuntimeTypeRecord* type = g_ManagerSlotTable.slots[slot].type;
        if (object == nullptr || type == nullptr || !object->Is(type))
        {
            const char* className = type != nullptr ? type->className : kSlotClassNames[slot];
            return FormatString(
                "Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with "
                "mismatching\r\neditor and platform support versions.",
                className, slot);
        }
    }
    return core::string();
}

core::string LoadGlobalManagersAndPreloadData(const char* path, const char* assetsPath, uint32_t slotMask)
{
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        if ((slotMask & (1u << slot)) == 0 || g_ManagerSlotTable.slots[slot].type == nullptr)
            continue;
        SetManagerInSlot(slot, ResolveManager(path, slot + 1, Object::GetTypeStatic()));
    }

    const RuntimeTypeRecord* preloadType = GetTypeRegistry().FindTypeByName("PreloadData", false);
    Object* preloadData = preloadType != nullptr ? ResolveManager(assetsPath, 1, preloadType) : nullptr;
    if (preloadData == nullptr)
        return core::string("PreloadData is missing. It should always be there.");

    IPersistentManager* manager = GetPersistentManagerPtr();
    dynamic_array<int32_t> assets(kMemTempJobAlloc);
    if (s_PreloadDataAssetList != nullptr)
        s_PreloadDataAssetList(*preloadData, assets);
    manager->LoadObjectList(assets.data(), assets.size());

    if (manager->LoadFileCompletely(core::string(assetsPath)) != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
