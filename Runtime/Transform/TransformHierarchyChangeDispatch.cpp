/*
 * Keeps a table of callback systems and calls the matching ones synchronously when the structure
 * of a transform hierarchy changes. A system's slot number is also its bit in each element's
 * hierarchyInterest word. A dispatch calls a system when its registered event types overlap the
 * reported ones and the element's bit is set. Those bits come from SetSystemInterested or, for
 * systems registered for a type, from m_TypeMasks as components come and go. One global instance
 * lives between the runtime's init and cleanup callbacks.
 */
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    TransformHierarchyChangeDispatch* s_Dispatch = nullptr;
    InitCleanupNode s_DispatchNode;

    void InitDispatch(void*) { CreateTransformHierarchyChangeDispatch(); }
    void CleanupDispatch(void*) { DestroyTransformHierarchyChangeDispatch(); }

    // The constructor of this static object registers the create and destroy functions during
    // static initialisation. s_DispatchNode is defined above it in the same file, so it is
    // constructed before its address is handed over.
    struct RegisterNode
    {
        RegisterNode() { RegisterInitCleanupNode(&s_DispatchNode, InitDispatch, CleanupDispatch, kInitOrderChangeDispatch, nullptr); }
    } s_RegisterNode;

    // Scratch list of dispatch entries: on the stack below 125 entries.
    class ScratchList
    {
    public:
        // The count is the most entries the caller will write. 124 entries still fit the stack
        // array, while 125 go to the temp allocator and are freed by the destructor, so a callback
        // must not keep the pointer it receives.
        explicit ScratchList(uint32_t count)
            : m_Heap(count >= 125 ? static_cast<TransformAccess*>(
                                        AllocateWithLabel(sizeof(TransformAccess) * count, kMemTempAlloc, 16))
                                  : nullptr)
        {
        }
        ~ScratchList()
        {
            if (m_Heap)
                FreeWithLabel(m_Heap, kMemTempAlloc);
        }
        TransformAccess* Get() { return m_Heap ? m_Heap : m_Stack; }
        bool OnHeap() const { return m_Heap != nullptr; }

    private:
        TransformAccess m_Stack[124];
        TransformAccess* m_Heap;
    };
}

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch() { return s_Dispatch; }

void CreateTransformHierarchyChangeDispatch()
{
    if (s_Dispatch != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(TransformHierarchyChangeDispatch), kMemDefault,
                                     alignof(TransformHierarchyChangeDispatch));
    s_Dispatch = new (memory) TransformHierarchyChangeDispatch();
}

void DestroyTransformHierarchyChangeDispatch()
{
    if (s_Dispatch == nullptr)
        return;
    // The object was built with placement new in labelled memory, so it is taken down by hand:
    // destructor first, then the memory under the same label.
    s_Dispatch->~TransformHierarchyChangeDispatch();
    FreeWithLabel(s_Dispatch, kMemDefault);
    s_Dispatch = nullptr;
}

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch() : m_TypedSystems(0), m_TypeMasks(kMemHashMap)
{
    for (System& s : m_Systems)
    {
        s.interestTypes = 0;
        s.callback = nullptr;
    }
}

TransformHierarchyChangeDispatch::~TransformHierarchyChangeDispatch() {}

// Takes the first slot whose interestTypes is 0 and returns its number as the handle. Zero is the
// mark of a free slot, so a system must register with at least one interest bit to hold its place.
// With all slots taken it logs an error and returns -1.
TransformHierarchyChangeSystemHandle TransformHierarchyChangeDispatch::RegisterSystem(const char* name,
                                                                                      uint32_t interestTypes,
                                                                                      Callback callback)
{
    for (int i = 0; i < kMaxSystems; ++i)
    {
        if (m_Systems[i].interestTypes != 0)
            continue;
        m_Systems[i].interestTypes = interestTypes;
        m_Systems[i].callback = callback;
        m_Systems[i].name = name ? name : "";
        return i;
    }
    ErrorString("TransformHierarchyChangeDispatch only supports up to 31 systems");
    return -1;
}

TransformHierarchyChangeSystemHandle TransformHierarchyChangeDispatch::RegisterSystemForType(
    const char* name, const RuntimeTypeRecord* type, uint32_t interestTypes, Callback callback)
{
    const TransformHierarchyChangeSystemHandle i = RegisterSystem(name, interestTypes, callback);
    if (i == -1)
        return -1;
    m_TypedSystems |= 1u << i;
    dynamic_array<const RuntimeTypeRecord*> types(kMemTempAlloc);
    // Components are looked up by their exact type index, so the bit is entered for the derived
    // types as well. No element is touched here: elements pick the bit up in OnComponentAdded or
    // RecomputeInterest.
    GetTypeRegistry().FindAllDerivedTypes(type, types, true);
    for (const RuntimeTypeRecord* t : types)
        m_TypeMasks[(int32_t)t->GetRuntimeTypeIndex()] |= 1u << i;
    return i;
}

void TransformHierarchyChangeDispatch::UnregisterSystem(TransformHierarchyChangeSystemHandle& handle)
{
    if (handle == -1)
        return;
    m_Systems[handle].interestTypes = 0;
    m_Systems[handle].callback = nullptr;
    m_Systems[handle].name.clear();
    const uint32_t bit = 1u << handle;
    if (m_TypedSystems & bit)
    {
        // The bit leaves each type mask, or the next system to get this slot would inherit the
        // types. Masks that drop to 0 stay in the map, and HasTypeMask still reports them.
        for (auto it = m_TypeMasks.begin(); it != m_TypeMasks.end(); ++it)
            it->second &= ~bit;
        m_TypedSystems &= ~bit;
    }
    handle = -1;
}

bool TransformHierarchyChangeDispatch::HasTypeMask(const RuntimeTypeRecord* type) const
{
    return m_TypeMasks.find((int32_t)type->GetRuntimeTypeIndex()) != m_TypeMasks.end();
}

uint32_t TransformHierarchyChangeDispatch::TypeMaskOf(const RuntimeTypeRecord* type) const
{
    auto it = m_TypeMasks.find((int32_t)type->GetRuntimeTypeIndex());
    return it != m_TypeMasks.end() ? it->second : 0;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t index,
                                                           TransformHierarchyChangeSystemHandle system, bool on)
{
    if (system == -1)
        return;
    if (on)
        h.hierarchyInterest[index] |= 1u << system;
    else
        h.hierarchyInterest[index] &= ~(1u << system);
}

bool TransformHierarchyChangeDispatch::IsSystemInterested(const TransformHierarchy& h, uint32_t index,
                                                          TransformHierarchyChangeSystemHandle system) const
{
    return system != -1 && (h.hierarchyInterest[index] & (1u << system)) != 0;
}

void TransformHierarchyChangeDispatch::OnComponentAdded(TransformHierarchy& h, uint32_t index,
                                                        const RuntimeTypeRecord* type)
{
    h.hierarchyInterest[index] |= TypeMaskOf(type);
}

void TransformHierarchyChangeDispatch::OnComponentRemoved(TransformHierarchy& h, uint32_t index,
                                                          const RuntimeTypeRecord* type)
{
    // The bits can't simply be cleared, because another component of the object may need the same
    // system. The removed component must already be off the game object's list, or the recount
    // brings its bits back.
    if (HasTypeMask(type))
        RecomputeInterest(h, index);
}

void TransformHierarchyChangeDispatch::RecomputeInterest(TransformHierarchy& h, uint32_t index)
{
    // Bits of untyped systems were set by hand and can't be derived again, so they are kept while
    // typed bits are rebuilt. With typed systems 0b011 and interest 0b111, the count starts from
    // 0b100.
    uint32_t a = h.hierarchyInterest[index] & ~m_TypedSystems;
    if (Transform* transform = h.transforms[index])
    {
        a |= TypeMaskOf(transform->GetTypeRecord());
        if (GameObject* go = transform->GetGameObjectPtr())
        {
            for (size_t i = 0; i < go->GetComponentCount(); ++i)
            {
                Vezoz::Component* c = go->GetComponentAtIndex(i);
                if (c != nullptr && !c->Is<Transform>())
                    a |= TypeMaskOf(c->GetTypeRecord());
            }
        }
    }
    h.hierarchyInterest[index] = a;
}

void TransformHierarchyChangeDispatch::DispatchSelf(TransformHierarchy& h, int32_t index, uint32_t interestTypes)
{
    if (index < 0)
        return;
    for (int s = 0; s < kMaxSystems; ++s)
    {
        const System& system = m_Systems[s];
        if ((system.interestTypes & interestTypes) == 0 || (h.hierarchyInterest[index] & (1u << s)) == 0)
            continue;
        const TransformAccess access{&h, (uint32_t)index};
        system.callback(&access, 1);
    }
}

// Counts the elements from index up to the root once, which bounds the list for each system, then
// refills the list per system with the interested ones, nearest first. Callbacks must leave the
// chain as it is, since its length was taken before the first call.
void TransformHierarchyChangeDispatch::DispatchParentChain(TransformHierarchy& h, int32_t index, uint32_t interestTypes)
{
    if (index < 0)
        return;
    uint32_t length = 0;
    for (int32_t i = index; i != -1; i = h.parentIndices[i])
        ++length;
    ScratchList scratch(length);
    TransformAccess* list = scratch.Get();
    for (int s = 0; s < kMaxSystems; ++s)
    {
        const System& system = m_Systems[s];
        if ((system.interestTypes & interestTypes) == 0)
            continue;
        uint32_t n = 0;
        for (int32_t i = index; i != -1; i = h.parentIndices[i])
            if (h.hierarchyInterest[i] & (1u << s))
                list[n++] = TransformAccess{&h, (uint32_t)i};
        if (n > 0)
            system.callback(list, n);
    }
}

void TransformHierarchyChangeDispatch::DispatchSubtree(TransformHierarchy& h, int32_t index, uint32_t interestTypes)
{
    if (index < 0)
        return;
    // The count includes the element itself, and the used chain is in depth-first pre-order, so
    // this many steps along next from index cover exactly its subtree.
    const uint32_t length = h.deepChildCounts[index];
    ScratchList scratch(length);
    TransformAccess* list = scratch.Get();
    for (int s = 0; s < kMaxSystems; ++s)
    {
        const System& system = m_Systems[s];
        if ((system.interestTypes & interestTypes) == 0)
            continue;
        uint32_t n = 0;
        int32_t i = index;
        for (uint32_t k = 0; k < length; ++k, i = h.next[i])
            if (h.hierarchyInterest[i] & (1u << s))
                list[n++] = TransformAccess{&h, (uint32_t)i};
        if (n > 0)
            system.callback(list, n);
    }
}
