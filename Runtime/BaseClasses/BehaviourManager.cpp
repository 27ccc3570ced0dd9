#include "Runtime/BaseClasses/BehaviourManager.h"

#include <type_traits>

#include "Runtime/BaseClasses/Behaviour.h"

namespace
{
    BehaviourManager* s_BehaviourManager = nullptr;
    FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
    LateBehaviourManager* s_LateBehaviourManager = nullptr;
    bool s_CanvasOnlyPassedOver = false;
    // Counts the clearings of canvas-only marks: a run set aside before the
    // last one is looked at again.
    uint32_t s_CanvasOnlyClears = 0;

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

    // A run of behaviours passed over, out of its list; the stand-in node
    // (the one node of a live list without an owner) holds its place there.
    struct RunSetAside
    {
        BehaviourListNode standIn;
        BehaviourListNode run;
        uint32_t clears = 0;
    };
    static_assert(std::is_standard_layout_v<RunSetAside>, "the stand-in leads to its run");

    bool IsStandIn(const BehaviourListNode& node) { return node.owner == nullptr; }
    RunSetAside& RunOf(BehaviourListNode& standIn) { return *reinterpret_cast<RunSetAside*>(&standIn); }

    bool IsMarkedFor(const BehaviourListNode& node, BehaviourPass pass)
    {
        return !IsStandIn(node) && (node.owner->GetCanvasOnlyPasses() & pass) != 0;
    }

    // The node the walk just handed out (now at the end of the live list)
    // and the marked ones right behind it leave for a run of their own, no
    // call in between; a stand-in takes their place.
    void SetRunAside(SafeListIterator& iterator, BehaviourListNode& first, BehaviourPass pass)
    {
        RunSetAside* aside = new RunSetAside();
        aside->run.prev = aside->run.next = &aside->run;
        aside->clears = s_CanvasOnlyClears;
        LinkBefore(first, aside->standIn);
        first.RemoveFromList();
        LinkBefore(aside->run, first);
        for (BehaviourListNode* node = iterator.head.next; node != &iterator.head && IsMarkedFor(*node, pass);
             node = iterator.head.next)
        {
            node->RemoveFromList();
            LinkBefore(aside->run, *node);
        }
        iterator.current = &aside->standIn;
    }

    // The stand-in the walk just handed out gives its place back to its run,
    // which the walk takes next, in its order; the stand-in is freed.
    void TakeRunBack(SafeListIterator& iterator, BehaviourListNode& standIn)
    {
        RunSetAside& aside = RunOf(standIn);
        standIn.RemoveFromList();
        if (!IsEmptyHead(aside.run))
        {
            BehaviourListNode* first = aside.run.next;
            BehaviourListNode* last = aside.run.prev;
            last->next = iterator.head.next;
            iterator.head.next->prev = last;
            iterator.head.next = first;
            first->prev = &iterator.head;
            aside.run.prev = aside.run.next = &aside.run;
        }
        delete &aside;
        iterator.current = nullptr;
    }

    // Frees the stand-ins of a live list; the nodes of their runs are left
    // unlinked.
    void FreeRunsSetAside(BehaviourListNode& head)
    {
        BehaviourListNode* node = head.next;
        while (node != &head)
        {
            BehaviourListNode* next = node->next;
            if (IsStandIn(*node))
            {
                node->RemoveFromList();
                RunSetAside& aside = RunOf(*node);
                DetachAll(aside.run);
                delete &aside;
            }
            node = next;
        }
    }
}

void Behaviour::NoteCanvasOnlyPassesCleared()
{
    ++s_CanvasOnlyClears;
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
            FreeRunsSetAside(*entry.second.live);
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
            // The switch is read per behaviour: a call may turn it on or off.
            if (IsStandIn(*node))
            {
                RunSetAside& aside = RunOf(*node);
                if (!s_CanvasOnlyPassedOver || aside.clears != s_CanvasOnlyClears || IsEmptyHead(aside.run))
                    TakeRunBack(iterator, *node);
                continue;
            }
            Behaviour& behaviour = *node->owner;
            if ((behaviour.GetCanvasOnlyPasses() & pass) != 0 && s_CanvasOnlyPassedOver)
            {
                SetRunAside(iterator, *node, pass);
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
