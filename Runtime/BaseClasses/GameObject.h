#pragma once

// The scene object: a named, ordered list of components (the first is the
// Transform), a layer, a tag and an active flag.

#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/SharedNameString.h"

class Transform;

struct ComponentPair
{
    static constexpr uint32_t kNoTypeIndex = 0x80000000u;
    uint32_t typeIndex;
    Vezoz::Component* component;

    Vezoz::Component* GetComponentPtr() const { return component; }
};

ComponentPair MakeComponentPair(Vezoz::Component* component);

// The serialized entry of the component list.
struct ComponentPairReference
{
    PPtr<Vezoz::Component> component;

    static const char* GetTypeString() { return "ComponentPair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(component, "component");
    }
};

// The entry of the component list as stored up to version 4: the class id
// (ignored when read) and the component.
struct ComponentPairOldLayout
{
    int32_t first = 0;
    PPtr<Vezoz::Component> second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

class TypeTreeReadVisitor;

enum GameObjectActivationState : uint32_t
{
    kGameObjectIdle = 0,
    kGameObjectActivatingChildren = 1,
    kGameObjectActivatingComponents = 2,
    kGameObjectDeactivatingChildren = 4,
    kGameObjectDeactivatingComponents = 8,
    kGameObjectBeingDestroyed = 16,
};

// Modes of AwakeAfterLoad used here.
enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,
    kActivateAwakeFromLoad = 8,
};

class GameObject : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(GameObject, EditorExtension)
public:
    DECLARE_OBJECT_SERIALIZE()
    explicit GameObject(MemLabelId label);
    ~GameObject() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    // Components it still lists lose their link to it.
    void CleanupBeforeDestroy() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t flags) override;

    // Component list.
    size_t GetComponentCount() const { return m_Component.size(); }
    Vezoz::Component* GetComponentAtIndex(size_t i) const { return m_Component[i].component; }
    uint32_t GetComponentTypeIndexAtIndex(size_t i) const { return m_Component[i].typeIndex; }
    int GetComponentIndex(const Vezoz::Component* component) const;
    Vezoz::Component* QueryComponentByType(const RuntimeTypeRecord* type) const;
    Vezoz::Component* QueryComponentByExactType(const RuntimeTypeRecord* type) const;
    template<class T>
    T* QueryComponent() const { return static_cast<T*>(QueryComponentByType(T::GetTypeStatic())); }
    Transform* QueryTransform() const;
    void AppendComponentEntry(const ComponentPair& pair) { m_Component.push_back(pair); }
    void AddComponentInternal(Vezoz::Component* component);
    void AddComponentAtFront(Vezoz::Component* component);
    void LinkComponentEntry(Vezoz::Component* component);
    void SetupAddedComponent(Vezoz::Component* component);
    void RemoveComponentAtIndex(size_t i);
    // Drops the entry of a component being destroyed, without messages: the
    // component is already out of the registry.
    void ForgetDestroyedComponent(const Vezoz::Component* component);
    // Puts a new transform in the place of the one at entry 0 (same parent,
    // children and storage slot); the old one is destroyed.
    void ReplaceTransform(Transform* newTransform);
    dynamic_array<ComponentPair>& GetComponentContainerInternal() { return m_Component; }

    // Messages.
    void UpdateSupportedMessages();
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    // Activity.
    bool IsActive() const { return m_IsActive; }
    // The cached answer inline; the walk up the parents only after a change.
    bool IsActiveInHierarchy()
    {
        if (m_IsActiveCached <= 1)
            return m_IsActiveCached != 0;
        return ComputeActiveInHierarchy();
    }
    void Activate();
    void Deactivate(int mode);
    void SetActive(bool active);
    // The stored flag alone, without an activation pass: the data builder
    // stores objects active that it never awakens.
    void SetActiveFlagForWriting(bool active) { m_IsActive = active; }
    void RunActivationPass(int mode);
    void RefreshActivation();
    bool IsActiveCached() const { return m_IsActiveCached != 255; }
    // Loading resets it: the loaded hierarchy decides it afresh.
    void InvalidateActiveCache() { m_IsActiveCached = 255; }
    uint32_t GetActivationState() const { return m_ActivationState; }
    bool IsBeingDestroyed() const { return (m_ActivationState & kGameObjectBeingDestroyed) != 0; }
    bool IsActivating() const { return (m_ActivationState & 0xF) != 0; }
    void MarkBeingDestroyed();

    // Properties.
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    int GetSceneHandle() const;
    // The culling mask of the scene that holds this object (the active
    // scene's when it is in none; only bit 63 without a scene): what renderer
    // and light entries keep, and what a camera's scene mask is tested against.
    uint64_t GetSceneCullingMask() const;
    void CopyStateForClone(const GameObject& source);
    // Reports every component.
    void ReportDependencies(DependencyCollector& collector) const;
    void RelinkActiveList();
    ListNode<GameObject>& GetActiveListNode() { return m_ActiveListNode; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    friend void ActivateRecursively(GameObject& object, int mode, dynamic_array<Vezoz::Component*>& awakeQueue);
    void RemoveNullComponents();
    static InstanceID ObjectIDOfComponent(const Object* object) { return object ? object->GetInstanceID() : 0; }
    // Null unless the id names a component.
    static Vezoz::Component* ResolveComponent(InstanceID id, uint32_t transferFlags = 0);
    // Walks up the parents and caches the answer.
    bool ComputeActiveInHierarchy();

    dynamic_array<ComponentPair> m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    uint8_t m_IsActiveCached;
    uint32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    SharedNameString m_Name;
    ListNode<GameObject> m_ActiveListNode;
};

// Active objects with a tag other than 0 (first) and untagged ones (second).
struct ActiveGameObjectLists
{
    List<GameObject> tagged;
    List<GameObject> untagged;
};
ActiveGameObjectLists* GetActiveGameObjectLists();
void CreateActiveGameObjectLists();
void DestroyActiveGameObjectLists();

// Sends the message to the object's own handler when its type supports it.
void SendMessageToSelf(Object& object, const MessageIdentifier& message, MessageData& data);

// Serialized form: the component references (unless links are ignored),
// "m_Layer", "m_Name", "m_Tag", "m_IsActive". Counts are checked by the
// reading visitor against the bytes left before anything is allocated.
template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    bool oldLayout = false;
    if constexpr (std::is_same_v<TransferFunction, TypeTreeReadVisitor>)
        oldLayout = transfer.IsVersionAtMost(4);
    if (oldLayout)
    {
        // Older files pair each component with its class id; every component
        // that resolves is appended, whatever the transfer options.
        dynamic_array<ComponentPairOldLayout> references(kMemTempAlloc);
        if (transfer.Transfer(references, "m_Component", kOwnedReferenceMetaFlags))
            for (const ComponentPairOldLayout& reference : references)
                if (Vezoz::Component* component = ResolveComponent(reference.second.GetInstanceID(), transfer.GetFlags()))
                    m_Component.push_back(MakeComponentPair(component));
    }
    else if (!(transfer.GetFlags() & kIgnoreObjectLinks))
    {
        dynamic_array<ComponentPairReference> references(kMemTempAlloc);
        if (!transfer.IsReading())
        {
            references.reserve(m_Component.size());
            for (const ComponentPair& pair : m_Component)
                references.push_back(ComponentPairReference{PPtr<Vezoz::Component>(ObjectIDOfComponent(pair.component))});
        }
        const bool found = transfer.Transfer(references, "m_Component", kOwnedReferenceMetaFlags);
        if ((transfer.IsReading() && found) || TransferFunction::IsRemapPPtrTransfer())
        {
            m_Component.resize_uninitialized(references.size());
            for (size_t i = 0; i < references.size(); ++i)
                m_Component[i] = MakeComponentPair(ResolveComponent(references[i].component.GetInstanceID(), transfer.IsReading() ? transfer.GetFlags() : 0));
        }
    }
    transfer.Transfer(m_Layer, "m_Layer");
    core::string name(m_Name.c_str(), kMemTempAlloc);
    transfer.Transfer(name, "m_Name");
    if (transfer.IsReading())
        m_Name.Assign(name.c_str(), GetMemoryLabel());
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    if (!TransferFunction::IsRemapPPtrTransfer() && !oldLayout)
        RemoveNullComponents();
}
