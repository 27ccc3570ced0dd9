/*
 * Declares the tag, layer and sorting layer tables and defines the one Transfer template that both
 * saves and loads them. Writing copies the members into temporary lists. Reading resets the
 * manager to its built-ins, registers the user entries from the lists on top of them, and finishes
 * with AfterRead, which locates the default sorting layer.
 */
#pragma once

// The project's tags, its 32 layers and its ordered sorting layers.

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/StringFormat.h"

struct SortingLayerEntry
{
    core::string name;
    // Starts at 1 because 0 marks the default layer; an entry whose id was never set is therefore
    // not mistaken for it.
    uint32_t uniqueID = 1;
    // Stored and copied, never read here.
    bool flag = false;

    static const char* GetTypeString() { return "SortingLayerEntry"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

class TagManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kLayerCount = 32;
    // Layers 0 to 7 are built in: reading ignores their stored names and keeps those that Reset
    // registered.
    static constexpr int kFirstUserLayer = 8;
    static constexpr int32_t kFirstUserTag = 20000;
    // Inclusive: the writing loop in Transfer still takes a tag with this value.
    static constexpr int32_t kLastUserTag = 30000;

    explicit TagManager(MemLabelId label);

    void Reset() override;
    bool HasClassFlag() const override { return true; }

    void RegisterTag(int32_t tag, const core::string& name);
    void RegisterLayer(int32_t layer, const core::string& name);
    int32_t TagFromName(const core::string& name) const;
    int32_t LayerFromName(const core::string& name) const;
    // The tag's name, empty for an unknown tag.
    core::string TagToName(int32_t tag) const;
    const core::string& GetLayerName(int32_t layer) const;

    core::string GetSortingLayerName(int32_t value) const;
    uint32_t GetSortingLayerUniqueIDFromValue(int32_t value) const;
    uint32_t GetSortingLayerUniqueIDFromName(const core::string& name) const;
    int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    void EnsureDefaultSortingLayer();

    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // Version 2: "tags" (user tags 20000-30000 in value order), "layers" (all
    // 32), "m_SortingLayers". Version 1 stored "Builtin Layer %d" and
    // "User Layer %d" fields. Every read starts from Reset.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Has to run after m_SortingLayers is replaced, since the old default index may point at
    // another entry or past the end.
    void AfterRead();

    typedef stl_allocator<std::pair<const core::string, int32_t>, kMemPermanentId> NameNodeAllocator;
    typedef stl_allocator<std::pair<const int32_t, core::string>, kMemPermanentId> ValueNodeAllocator;

    std::map<core::string, int32_t, std::less<core::string>, NameNodeAllocator> m_StringToTag;
    // Ordered by tag value, which Transfer relies on to walk the user tags as one range.
    std::map<int32_t, core::string, std::less<int32_t>, ValueNodeAllocator> m_TagToString;
    std::map<core::string, int32_t, std::less<core::string>, NameNodeAllocator> m_StringToLayer;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    // Position in m_SortingLayers of the entry with unique id 0; it is subtracted from positions
    // to get values, so it must follow every change of the array.
    int32_t m_DefaultSortingLayerIndex;
};

TagManager& GetTagManager();
TagManager* GetTagManagerPtr();

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    const bool reading = transfer.IsReading();

    // Temporary lists keep the loaded data apart from the members, so Reset can't wipe it and an
    // absent field leaves the built-ins in place.
    dynamic_array<core::string> tags(kMemTempAlloc);
    dynamic_array<core::string> layers(kMemTempAlloc);
    dynamic_array<SortingLayerEntry> sortingLayers(kMemTempAlloc);
    if (transfer.IsWriting())
    {
        const bool forFile = (transfer.GetFlags() & kReadWriteFromSerializedFile) != 0;
        for (auto it = m_TagToString.lower_bound(kFirstUserTag); it != m_TagToString.end() && it->first <= kLastUserTag; ++it)
        {
            // Only the order is stored, not the tag value, so leaving out an empty name moves
            // later tags down: 20000 "A", 20001 "", 20002 "B" load from a file as 20000 "A" and
            // 20001 "B".
            if (forFile && it->second.empty())
                continue;
            tags.push_back(it->second);
        }
        for (int i = 0; i < kLayerCount; ++i)
            layers.push_back(m_LayerNames[i]);
        sortingLayers = m_SortingLayers;
    }
    // Must come before the registrations below, because RegisterTag and RegisterLayer keep entries
    // that are already there.
    if (reading)
        Reset();

    const bool hasTags = transfer.Transfer(tags, "tags");
    if (reading && hasTags)
    {
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterTag(kFirstUserTag + (int32_t)i, tags[i]);
    }

    if (reading && transfer.IsVersionAtMost(1))
    {
        for (int i = 0; i < kLayerCount; ++i)
        {
            core::string name;
            const core::string field = FormatString(i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
            // The transfer comes first in the condition, so built-in fields such as "Builtin Layer
            // 3" are also transferred, but only layers from 8 up are registered.
            if (transfer.Transfer(name, field.c_str()) && i >= kFirstUserLayer)
                RegisterLayer(i, name);
        }
    }
    else
    {
        const bool hasLayers = transfer.Transfer(layers, "layers");
        if (reading && hasLayers)
        {
            // A list longer than 32 is cut off and a shorter one leaves the remaining layers
            // unnamed: ten entries register only layers 8 and 9.
            const int count = layers.size() < (size_t)kLayerCount ? (int)layers.size() : kLayerCount;
            for (int i = kFirstUserLayer; i < count; ++i)
                RegisterLayer(i, layers[i]);
        }
    }

    const bool hasSortingLayers = transfer.Transfer(sortingLayers, "m_SortingLayers");
    if (reading)
    {
        // Without the field, the single "Default" entry from Reset remains.
        if (hasSortingLayers)
            m_SortingLayers = sortingLayers;
        AfterRead();
    }
}
