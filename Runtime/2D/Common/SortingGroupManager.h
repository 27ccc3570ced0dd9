#pragma once

// The engine-wide registry of sorting groups: the groups, a queue of groups
// whose contents changed, and one sorting record per top-level group rebuilt
// once a frame for the render loop.

#include <cstdint>

#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class BaseRenderer;
class Renderer;
class GameObject;
struct RuntimeTypeRecord;
namespace Vezoz
{
class Component;
}

inline constexpr uint32_t kNoSortingGroupIndex = 0xFFFFFu;

// What the manager reads of a group; the group component implements it.
class SortingGroup
{
public:
    SortingGroup() : dirtyNode(this) {}
    virtual ~SortingGroup() { dirtyNode.RemoveFromList(); }
    // Its update operation (the behaviour update position).
    virtual void UpdateGroup() = 0;
    virtual Vezoz::Component& GetGroupComponent() = 0;
    virtual bool IsGroupEnabled() const = 0;

    uint8_t active = 1;
    // Low 16 bits the sorting layer value, high 16 bits the order, both signed.
    int32_t packedSorting = 0;
    uint8_t dirty = 0;
    uint32_t parentGroupIndex = kNoSortingGroupIndex;
    uint32_t groupIndex = kNoSortingGroupIndex;
    ListNode<SortingGroup> dirtyNode;
};

struct SortingGroupRecord
{
    Vector3f position;
    Vector3f scale;
    uint32_t sortKey;
};

class SortingGroupManager
{
public:
    SortingGroupManager();
    ~SortingGroupManager();

    static void Create();
    static void Destroy();

    // Registers a group and gives it the next index.
    void AddGroup(SortingGroup& group);
    void RemoveGroup(SortingGroup& group);
    void Update();
    void CopyRecords(dynamic_array<SortingGroupRecord>& out) const;
    void QueueGroup(ListNode<SortingGroup>& node);
    void MarkGroupDirty(uint32_t groupIndex);

    size_t GetGroupCount() const { return m_Groups.size(); }
    SortingGroup* GetGroup(uint32_t index) const { return index < m_Groups.size() ? m_Groups[index] : nullptr; }
    const dynamic_array<SortingGroupRecord>& GetRecords() const { return m_Records; }
    List<SortingGroup>& GetDirtyQueue() { return m_DirtyQueue; }

    // The component class of groups (none registers in this engine itself).
    void SetGroupType(const RuntimeTypeRecord* type) { m_GroupType = type; }
    const RuntimeTypeRecord* GetGroupType() const { return m_GroupType; }

private:
    dynamic_array<SortingGroup*> m_Groups;
    dynamic_array<SortingGroupRecord> m_Records;
    List<SortingGroup> m_DirtyQueue;
    const RuntimeTypeRecord* m_GroupType;
};

SortingGroupManager* GetSortingGroupManager();
void SortingGroupsUpdateCallback();

// The key of a layer value and an order: layer first, then order, unsigned.
inline uint32_t MakeSortingGroupKey(int16_t layer, int16_t order)
{
    return uint32_t(int32_t(order)) + uint32_t(int32_t(layer)) * 0x10000u - 0x7FFF8000u;
}

SortingGroup* FindSortingGroup(Renderer& renderer);
void UpdateRendererSortingGroup(Renderer& renderer);
void ClearRendererSortingGroup(BaseRenderer& renderer);
