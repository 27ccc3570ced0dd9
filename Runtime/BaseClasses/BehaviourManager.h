#pragma once

// The per-frame, fixed-step and late update lists of behaviours. Each manager
// keeps its behaviours in buckets by execution order; behaviours may join and
// leave at any time, also from inside the pass that is running: a joining
// behaviour first runs in the next pass, a leaving one is never touched again.

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"

class Behaviour;

// The passes of the managers, as bits.
enum BehaviourPass : uint8_t
{
    kBehaviourPassUpdate = 1,
    kBehaviourPassFixedUpdate = 2,
    kBehaviourPassLateUpdate = 4,
};

// Embedded in a behaviour, one per manager it can join.
typedef ListNode<Behaviour> BehaviourListNode;

// Walks a live list while the current owner may add or remove any node: the
// iterator takes the whole chain into a list of its own and hands the nodes
// back to the live list one by one, before their owner is called.
struct SafeListIterator
{
    BehaviourListNode head;
    BehaviourListNode* live = nullptr;
    BehaviourListNode* current = nullptr;

    SafeListIterator() { head.prev = head.next = &head; }
    ~SafeListIterator();
    SafeListIterator(const SafeListIterator&) = delete;
    SafeListIterator& operator=(const SafeListIterator&) = delete;

    static void Begin(SafeListIterator& iterator, BehaviourListNode& liveHead);
    // Inline: an update pass takes one step per behaviour.
    static BehaviourListNode* Next(SafeListIterator& iterator)
    {
        BehaviourListNode* node = iterator.head.next;
        if (node == &iterator.head)
        {
            iterator.current = nullptr;
            return nullptr;
        }
        node->RemoveFromList();
        // Back at the end of the live list.
        BehaviourListNode& live = *iterator.live;
        node->prev = live.prev;
        node->next = &live;
        live.prev->next = node;
        live.prev = node;
        iterator.current = node;
        return node;
    }
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // One pass.
    virtual void Update() = 0;

    // Puts the node at the end of its order's pending list (unlinking it first).
    void AddBehaviour(BehaviourListNode& node, int32_t executionOrder);
    // Moves every bucket's pending nodes to the end of its live list.
    void IntegratePendingLists();

    size_t GetBucketCount() const { return m_Lists.size(); }

protected:
    struct Bucket
    {
        BehaviourListNode* live = nullptr;
        BehaviourListNode* pending = nullptr;
    };
    typedef std::pair<const int32_t, Bucket> BucketEntry;
    typedef std::map<int32_t, Bucket, std::less<int32_t>, stl_allocator<BucketEntry, kMemNewDeleteId> > BucketMap;

    template<class Call>
    void CommonUpdate(Call call, BehaviourPass pass);

    BucketMap m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// While on, the passes leave out the behaviours marked as serving only the
// canvases in that pass (the player loop's switch for standing canvases). A
// run of such behaviours leaves its list for a stand-in node that keeps its
// place, so the passes after it step over the whole run at once; the run
// comes back in its place when the switch goes off or any behaviour's marks
// are cleared.
void SetCanvasOnlyBehavioursPassedOver(bool passedOver);
bool AreCanvasOnlyBehavioursPassedOver();

// Null before the Behaviour class is initialised and after its clean-up.
BehaviourManager* GetBehaviourManagerPtr();
FixedBehaviourManager* GetFixedBehaviourManagerPtr();
LateBehaviourManager* GetLateBehaviourManagerPtr();
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();

// Created and destroyed by the Behaviour class's initialisation and clean-up.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
