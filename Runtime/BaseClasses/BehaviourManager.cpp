#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"

namespace
{
    BehaviourManager* s_BehaviourManager = nullptr;
    FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
    LateBehaviourManager* s_LateBehaviourManager = nullptr;
    bool s_CanvasOnlyPassedOver = false;

    void LinkBefore(BehaviourListNode& position, BehaviourListNode& node)
    {
        node.prev = position.prev;
        node.next = &position;
        position.prev->next = &node;
        position.prev = &node;
    }

    bool IsEmptyHead(const BehaviourListNode& head) { return head.next == &head; }

    // Leaves every node of the list unlinked, so that a later unregistration
    // never writes into a freed head.
    void DetachAll(BehaviourListNode& head)
    {
        BehaviourListNode* node = head.next;
        while (node != &head)
        {
            BehaviourListNode* next = node->next;
            node->prev = node->next = nullptr;
            node = next;
        }
        head.prev = head.next = &head;
    }
}

SafeListIterator::~SafeListIterator()
{
    DetachAll(head);
}

void SafeListIterator::Begin(SafeListIterator& iterator, BehaviourListNode& liveHead)
{
    iterator.live = &liveHead;
    iterator.current = nullptr;
    if (IsEmptyHead(liveHead))
        return;
    // The two heads exchange their chains.
    iterator.head.next = liveHead.next;
    iterator.head.prev = liveHead.prev;
    iterator.head.next->prev = &iterator.head;
    iterator.head.prev->next = &iterator.head;
    liveHead.prev = liveHead.next = &liveHead;
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (BucketEntry& entry : m_Lists)
    {
        if (entry.second.live)
        {
            DetachAll(*entry.second.live);
            DetachAll(*entry.second.pending);
        }
        delete entry.second.live;
        delete entry.second.pending;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t executionOrder)
{
    Bucket& bucket = m_Lists[executionOrder];
    if (bucket.live == nullptr)
    {
        bucket.live = new BehaviourListNode();
        bucket.live->prev = bucket.live->next = bucket.live;
        bucket.pending = new BehaviourListNode();
        bucket.pending->prev = bucket.pending->next = bucket.pending;
    }
    node.RemoveFromList();
    LinkBefore(*bucket.pending, node);
}

void BaseBehaviourManager::IntegratePendingLists()
{
    for (BucketEntry& entry : m_Lists)
    {
        Bucket& bucket = entry.second;
        if (bucket.pending == nullptr || IsEmptyHead(*bucket.pending))
            continue;
        BehaviourListNode& live = *bucket.live;
        BehaviourListNode& pending = *bucket.pending;
        BehaviourListNode* first = pending.next;
        BehaviourListNode* last = pending.prev;
        first->prev = live.prev;
        live.prev->next = first;
        last->next = &live;
        live.prev = last;
        pending.prev = pending.next = &pending;
    }
}

template<class Call>
void BaseBehaviourManager::CommonUpdate(Call call, BehaviourPass pass)
{
    // A manager that no behaviour has joined yet (the fixed-step one, in a
    // game without physics scripts) has no bucket, and its pass no work.
    if (m_Lists.empty())
        return;
    IntegratePendingLists();
    // Successor links reach buckets inserted during the pass as well.
    for (BucketMap::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        if (it->second.live == nullptr)
            continue;
        SafeListIterator iterator;
        SafeListIterator::Begin(iterator, *it->second.live);
        while (BehaviourListNode* node = SafeListIterator::Next(iterator))
        {
            // Read per behaviour: a call may switch the canvases on or off.
            Behaviour& behaviour = *node->owner;
            if ((behaviour.GetCanvasOnlyPasses() & pass) != 0 && s_CanvasOnlyPassedOver)
            {
                // The marked ones right behind it go back with it, no call in between.
                SafeListIterator::HandBackWhile(iterator, [pass](const BehaviourListNode& next) {
                    return (next.owner->GetCanvasOnlyPasses() & pass) != 0;
                });
                continue;
            }
            call(behaviour);
        }
    }
}

void BehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); }, kBehaviourPassUpdate);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.FixedUpdate(); }, kBehaviourPassFixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.LateUpdate(); }, kBehaviourPassLateUpdate);
}

void SetCanvasOnlyBehavioursPassedOver(bool passedOver) { s_CanvasOnlyPassedOver = passedOver; }
bool AreCanvasOnlyBehavioursPassedOver() { return s_CanvasOnlyPassedOver; }

BehaviourManager* GetBehaviourManagerPtr() { return s_BehaviourManager; }
FixedBehaviourManager* GetFixedBehaviourManagerPtr() { return s_FixedBehaviourManager; }
LateBehaviourManager* GetLateBehaviourManagerPtr() { return s_LateBehaviourManager; }
BehaviourManager& GetBehaviourManager() { return *s_BehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *s_FixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *s_LateBehaviourManager; }

void CreateBehaviourManagers()
{
    if (s_BehaviourManager == nullptr)
        s_BehaviourManager = new BehaviourManager();
    if (s_FixedBehaviourManager == nullptr)
        s_FixedBehaviourManager = new FixedBehaviourManager();
    if (s_LateBehaviourManager == nullptr)
        s_LateBehaviourManager = new LateBehaviourManager();
}

void DestroyBehaviourManagers()
{
    delete s_BehaviourManager;
    s_BehaviourManager = nullptr;
    delete s_FixedBehaviourManager;
    s_FixedBehaviourManager = nullptr;
    delete s_LateBehaviourManager;
    s_LateBehaviourManager = nullptr;
}
