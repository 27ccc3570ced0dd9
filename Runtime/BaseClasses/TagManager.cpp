/*
 * Keeps tags and layers in tables that map names to numbers and back, and sorting layers in one
 * ordered array, and answers lookups over them. Construction and Reset put in the built-in
 * entries; a read then adds the project's own through RegisterTag and RegisterLayer. A sorting
 * layer can be addressed by array position, by unique id, or by value, which is its position minus
 * the default layer's position. The entry with unique id 0 is the default, so its position has to
 * be found again whenever the array is replaced, which AfterRead does.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(TagManager, &GlobalGameManager::s_TypeRecord, "TagManager", "", 78, kRuntimeTypeConcrete, kRuntimeTypeSealed);

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

TagManager::TagManager(MemLabelId label)
    : GlobalGameManager(label), m_SortingLayers(kMemDynamicArray), m_DefaultSortingLayerIndex(0)
{
    Reset();
}

void TagManager::Reset()
{
    Super::Reset();
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    // The array has a fixed size, so its strings are emptied in place. RegisterLayer won't rename
    // a slot that still has a name, so the registrations below depend on this.
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();

    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

void TagManager::RegisterTag(int32_t tag, const core::string& name)
{
    // Insert keeps an existing entry, so the first tag to take a name wins: after
    // RegisterTag(20003, "Player"), TagFromName("Player") is still 6, while TagToName(20003) gives
    // "Player". A repeated empty name is not logged.
    if (!m_StringToTag.insert(std::make_pair(name, tag)).second && !name.empty())
        LogStringWithInstanceID("Default GameObject Tag: " + name + " already registered", GetInstanceID());
    if (!m_TagToString.insert(std::make_pair(tag, name)).second)
        LogStringWithInstanceID("Default GameObject Tag for name: " + name + " already registered", GetInstanceID());
}

void TagManager::RegisterLayer(int32_t layer, const core::string& name)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    if (!m_StringToLayer.insert(std::make_pair(name, layer)).second && !name.empty())
        LogStringWithInstanceID("Default GameObject BitMask: " + name + " already registered", GetInstanceID());
    // A slot keeps its first non-empty name; one registered with an empty name can still be named
    // later.
    if (!m_LayerNames[layer].empty())
        LogStringWithInstanceID("Default GameObject BitMask for name: " + name + " already registered", GetInstanceID());
    else
        m_LayerNames[layer] = name;
}

int32_t TagManager::TagFromName(const core::string& name) const
{
    auto it = m_StringToTag.find(name);
    return it != m_StringToTag.end() ? it->second : -1;
}

int32_t TagManager::LayerFromName(const core::string& name) const
{
    auto it = m_StringToLayer.find(name);
    return it != m_StringToLayer.end() ? it->second : -1;
}

core::string TagManager::TagToName(int32_t tag) const
{
    auto it = m_TagToString.find(tag);
    return it != m_TagToString.end() ? it->second : core::string();
}

const core::string& TagManager::GetLayerName(int32_t layer) const
{
    if (layer >= 0 && layer < kLayerCount)
        return m_LayerNames[layer];
    ErrorString("Layer index out of bounds");
    static const core::string kEmpty;
    return kEmpty;
}

core::string TagManager::GetSortingLayerName(int32_t value) const
{
    // With the layers Back, Default, Front the default position is 1, so value -1 is Back and
    // value 1 is Front. The sum is 64-bit because a large value could overflow int32_t.
    const int64_t position = (int64_t)m_DefaultSortingLayerIndex + value;
    if (position < 0 || position >= (int64_t)m_SortingLayers.size())
        return core::string("<unknown layer>");
    return m_SortingLayers[(size_t)position].name;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int32_t value) const
{
    const int64_t position = (int64_t)m_DefaultSortingLayerIndex + value;
    // Out of range gives 0, which is also the default layer's id, so the result alone doesn't tell
    // the two apart.
    if (position < 0 || position >= (int64_t)m_SortingLayers.size())
        return 0;
    return m_SortingLayers[(size_t)position].uniqueID;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.name == name)
            return entry.uniqueID;
    }
    return 0;
}

int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    // The default layer's value is 0 by definition, so no search is needed; an unknown id ends at
    // 0 as well.
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return (int32_t)i - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
            return true;
    }
    return false;
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == 0)
            return;
    }
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::AfterRead()
{
    EnsureDefaultSortingLayer();
    // The call above guarantees a match. If several entries have id 0, the first becomes the
    // default.
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = (int32_t)i;
            break;
        }
    }
}

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerFromSlot(kTagManagerSlot));
}

TagManager& GetTagManager()
{
    // There is no null check, so callers must know that the manager exists; otherwise use
    // GetTagManagerPtr.
    return *GetTagManagerPtr();
}
