/*
 * Keeps the registered sorting groups and, on each player loop callback, turns them into sort
 * records. Renderer changes mark a group dirty and queue it; Update first runs UpdateGroup on the
 * queued groups and then writes the records. A group's position in m_Groups is its groupIndex,
 * which is also the index of its record and the value the renderer slots are checked against.
 * There is one manager, living from Create to Destroy.
 */
#include "Runtime/2D/Common/SortingGroupManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    SortingGroupManager* s_Manager = nullptr;
    const char* const kSortingGroupsSystem = "PostLateUpdate/SortingGroupsUpdate";

    // The first group component on the object or one of its ancestors.
    SortingGroup* FindAncestorGroup(GameObject* go, const RuntimeTypeRecord* type, GameObject*& holder)
    {
        // The walk starts at the object itself, so its own group wins over a parent's. holder is
        // written only when a group is found.
        for (Transform* t = go != nullptr ? go->QueryTransform() : nullptr; t != nullptr; t = t->GetParent())
        {
            GameObject* owner = t->GetGameObjectPtr();
            Vezoz::Component* component = owner != nullptr ? owner->QueryComponentByType(type) : nullptr;
            if (SortingGroup* group = dynamic_cast<SortingGroup*>(component))
            {
                holder = owner;
                return group;
            }
        }
        return nullptr;
    }
}

SortingGroupManager::SortingGroupManager() : m_Groups(kMemDynamicArray), m_Records(kMemDynamicArray), m_GroupType(nullptr) {}

SortingGroupManager::~SortingGroupManager()
{
    // The nodes are members of the groups, which may outlive the manager. Unlinking them keeps
    // them from pointing at a list head that is gone.
    while (ListNode<SortingGroup>* node = m_DirtyQueue.first())
        node->RemoveFromList();
}

void SortingGroupManager::Create()
{
    if (s_Manager != nullptr)
        return;
    // Placement new in labelled memory: Destroy therefore runs the destructor by hand and frees
    // with the same label.
    void* memory = AllocateWithLabel(sizeof(SortingGroupManager), kMemManager, alignof(SortingGroupManager));
    s_Manager = new (memory) SortingGroupManager();
    SetPlayerLoopSystemCallback(kSortingGroupsSystem, &SortingGroupsUpdateCallback);
}

void SortingGroupManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    SetPlayerLoopSystemCallback(kSortingGroupsSystem, nullptr);
    s_Manager->~SortingGroupManager();
    FreeWithLabel(s_Manager, kMemManager);
    s_Manager = nullptr;
}

SortingGroupManager* GetSortingGroupManager() { return s_Manager; }

void SortingGroupsUpdateCallback()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

// The group must not be registered already, as no check is made and a second entry would overwrite
// its index.
void SortingGroupManager::AddGroup(SortingGroup& group)
{
    group.groupIndex = uint32_t(m_Groups.size());
    m_Groups.push_back(&group);
}

// Fills the gap with the last group instead of shifting the rest: removing A from A, B, C leaves
// C, B, and C's index changes from 2 to 0. The dirty node is unlinked even if the group was not
// registered.
void SortingGroupManager::RemoveGroup(SortingGroup& group)
{
    group.dirtyNode.RemoveFromList();
    // The slot must really hold this group, which makes a second removal harmless to the others.
    if (group.groupIndex >= m_Groups.size() || m_Groups[group.groupIndex] != &group)
        return;
    const uint32_t index = group.groupIndex;
    m_Groups[index] = m_Groups.back();
    m_Groups[index]->groupIndex = index;
    m_Groups.pop_back();
    // Must come after the index update above: when the group is itself the last one, that update
    // writes its old index back.
    group.groupIndex = kNoSortingGroupIndex;
}

void SortingGroupManager::Update()
{
    if (m_Groups.empty())
        return;
    for (ListNode<SortingGroup>* node = m_DirtyQueue.first(); node != nullptr;)
    {
        // The update may unlink its own node.
        ListNode<SortingGroup>* next = m_DirtyQueue.nextOf(node);
        node->owner->UpdateGroup();
        node = next;
    }
    m_Records.resize_initialized(m_Groups.size(), SortingGroupRecord{Vector3f(0, 0, 0), Vector3f(1, 1, 1), 0});
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        SortingGroup& group = *m_Groups[i];
        // Position, scale and key are worked out here for root groups only.
        if (group.parentGroupIndex != kNoSortingGroupIndex)
            continue;
        GameObject* go = group.GetGroupComponent().GetGameObjectPtr();
        Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
        m_Records[i].position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        m_Records[i].scale = Vector3f(1, 1, 1);
        // The two signed 16-bit halves are unpacked separately. 0x0002FFFF gives -1 from the low
        // half and 2 from the high half; the unsigned cast keeps the sign out of the shift.
        m_Records[i].sortKey =
            MakeSortingGroupKey(int16_t(group.packedSorting & 0xFFFF), int16_t(uint32_t(group.packedSorting) >> 16));
    }
}

void SortingGroupManager::CopyRecords(dynamic_array<SortingGroupRecord>& out) const
{
    out.resize_uninitialized(m_Records.size());
    for (size_t i = 0; i < m_Records.size(); ++i)
        out[i] = m_Records[i];
}

// Moves the node to the front, wherever it was, so it is never linked twice: with A, B queued,
// queuing B gives B, A.
void SortingGroupManager::QueueGroup(ListNode<SortingGroup>& node)
{
    if (m_DirtyQueue.first() == &node)
        return;
    node.RemoveFromList();
    node.prev = &m_DirtyQueue.head;
    // The old first node must be read from head.next before the last line overwrites it. The head
    // is a sentinel: in an empty list head.next has to be the head itself.
    node.next = m_DirtyQueue.head.next;
    m_DirtyQueue.head.next->prev = &node;
    m_DirtyQueue.head.next = &node;
}

void SortingGroupManager::MarkGroupDirty(uint32_t groupIndex)
{
    if (groupIndex == kNoSortingGroupIndex || groupIndex >= m_Groups.size())
        return;
    SortingGroup& group = *m_Groups[groupIndex];
    // The flag is set even when the node cannot be queued for want of an owner with a valid index.
    group.dirty = 1;
    if (group.dirtyNode.owner != nullptr && group.dirtyNode.owner->groupIndex != kNoSortingGroupIndex)
        QueueGroup(group.dirtyNode);
}

SortingGroup* FindSortingGroup(Renderer& renderer)
{
    if (s_Manager == nullptr || s_Manager->GetGroupType() == nullptr)
        return nullptr;
    GameObject* go = renderer.GetGameObjectPtr();
    while (go != nullptr)
    {
        GameObject* holder = nullptr;
        SortingGroup* group = FindAncestorGroup(go, s_Manager->GetGroupType(), holder);
        if (group == nullptr)
            return nullptr;
        if (group->IsGroupEnabled() && group->active != 0 && group->groupIndex != kNoSortingGroupIndex)
            return group;
        // A group that is disabled, inactive or unregistered is passed over, and the search
        // resumes above its holder. Resuming at the holder would find the same group forever.
        Transform* parent = holder->QueryTransform() != nullptr ? holder->QueryTransform()->GetParent() : nullptr;
        go = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

void UpdateRendererSortingGroup(Renderer& renderer)
{
    // Slot 0 decides: a renderer that already has a group only marks that group dirty, with no
    // walk up the hierarchy.
    const uint32_t index = renderer.GetSortingGroupIndex(0);
    if (index != kNoSortingGroupIndex)
    {
        if (s_Manager != nullptr)
            s_Manager->MarkGroupDirty(index);
        return;
    }
    SortingGroup* group = FindSortingGroup(renderer);
    if (group == nullptr)
    {
        ClearRendererSortingGroup(renderer);
        return;
    }
    // The renderer's slots are not written here; the group is just queued for the next Update. A
    // group found implies a manager, as FindSortingGroup returns null without one.
    group->dirty = 1;
    if (group->groupIndex != kNoSortingGroupIndex)
        s_Manager->QueueGroup(group->dirtyNode);
}

void ClearRendererSortingGroup(BaseRenderer& renderer)
{
    for (uint32_t slot = 0; slot < renderer.GetSortingGroupSlotCount(); ++slot)
        renderer.SetSortingGroupIndex(kNoSortingGroupIndex, slot);
}
