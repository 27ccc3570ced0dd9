/*
 * Implements the game object as an ordered list of type index and component pairs, with the
 * transform meant to stand at index 0. Messages go to the entries whose type index has a handler,
 * and m_SupportedMessages combines what the components support. Activity is cached in
 * m_IsActiveCached, computed from m_IsActive and the parent; a change runs down the hierarchy in
 * RunActivationPass before the queued components wake. Active objects are also linked into one of
 * two shared lists, tagged or untagged, once those exist. CheckConsistency repairs the component
 * list in passes that build on each other.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <new>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"

RUNTIME_TYPE_RECORD(GameObject, &EditorExtension::s_TypeRecord, "GameObject", "", 1, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(GameObject)

namespace
{
    ActiveGameObjectLists* s_ActiveLists = nullptr;

    void InitializeGameObjectClass() { CreateActiveGameObjectLists(); }
    void CleanupGameObjectClass() { DestroyActiveGameObjectLists(); }

    inline bool IsTransformType(uint32_t typeIndex)
    {
        return IsRuntimeTypeIndexDerivedFrom(typeIndex, *Transform::GetTypeStatic());
    }
}

void RegisterGameObjectTypes()
{
    RegisterTypeWithModule(Vezoz::Component::s_TypeRecord, "Core", ProduceHelper<Vezoz::Component>);
    RegisterTypeWithModule(GameObject::s_TypeRecord, "Core", ProduceHelper<GameObject>, InitializeGameObjectClass,
                           nullptr, CleanupGameObjectClass);
}

ActiveGameObjectLists* GetActiveGameObjectLists() { return s_ActiveLists; }

void CreateActiveGameObjectLists()
{
    if (s_ActiveLists)
        return;
    void* memory = AllocateWithLabel(sizeof(ActiveGameObjectLists), kMemBaseObject, alignof(ActiveGameObjectLists));
    s_ActiveLists = new (memory) ActiveGameObjectLists();
}

void DestroyActiveGameObjectLists()
{
    if (!s_ActiveLists)
        return;
    // Game objects may outlive the lists, and each has its node inside itself. Unlinked here, the
    // node no longer leads to the heads, so the RemoveFromList in a later ~GameObject writes
    // nothing into freed memory.
    while (ListNode<GameObject>* node = s_ActiveLists->tagged.first())
        node->RemoveFromList();
    while (ListNode<GameObject>* node = s_ActiveLists->untagged.first())
        node->RemoveFromList();
    s_ActiveLists->~ActiveGameObjectLists();
    FreeWithLabel(s_ActiveLists, kMemBaseObject);
    s_ActiveLists = nullptr;
}

// The type index is stored beside the pointer so that lookups by type need not read the component.
// A null component gets kNoTypeIndex, which SendMessageAny and WillHandleMessage skip.
ComponentPair MakeComponentPair(Vezoz::Component* component)
{
    if (component == nullptr)
        return ComponentPair{ComponentPair::kNoTypeIndex, nullptr};
    return ComponentPair{component->GetTypeRecord()->GetRuntimeTypeIndex(), component};
}

// 255 in m_IsActiveCached means that the activity has not been worked out yet; 0 and 1 are
// computed answers. A new object starts inactive in itself, whatever parent it gets.
GameObject::GameObject(MemLabelId label)
    : EditorExtension(label), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(false), m_IsActiveCached(255),
      m_ActivationState(0), m_SupportedMessages(0), m_ActiveListNode(this)
{
}

GameObject::~GameObject() { m_ActiveListNode.RemoveFromList(); }

void GameObject::CleanupBeforeDestroy()
{
    // A component that outlives its object must not reach it afterwards. An
    // entry of a damaged list may name a component already gone (or that
    // names another owner): only live ones are read.
    for (const ComponentPair& pair : m_Component)
        if (Vezoz::Component* component = pair.component;
            component != nullptr && IsRegisteredObjectPointer(component, pair.typeIndex) && component->GetGameObjectPtr() == this)
            component->SetGameObject(nullptr);
    m_Component.clear();
    Super::CleanupBeforeDestroy();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name) { m_Name.Assign(name, GetMemoryLabel()); }

void GameObject::SetHideFlags(uint32_t flags)
{
    Super::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component)
            m_Component[i].component->SetHideFlags(flags);
}

Vezoz::Component* GameObject::ResolveComponent(InstanceID id, uint32_t transferFlags)
{
    return static_cast<Vezoz::Component*>(ResolveReadReference(id, Vezoz::Component::GetTypeStatic(), transferFlags));
}

// Component list ---------------------------------------------------------------------

int GameObject::GetComponentIndex(const Vezoz::Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return (int)i;
    return -1;
}

// The first match in list order wins, and subclasses count: asking for Transform also finds a
// RectTransform, which QueryComponentByExactType would pass over.
Vezoz::Component* GameObject::QueryComponentByType(const RuntimeTypeRecord* type) const
{
    for (const ComponentPair& pair : m_Component)
        if (IsRuntimeTypeIndexDerivedFrom(pair.typeIndex, *type))
            return pair.component;
    return nullptr;
}

Vezoz::Component* GameObject::QueryComponentByExactType(const RuntimeTypeRecord* type) const
{
    for (const ComponentPair& pair : m_Component)
        if (pair.typeIndex == type->GetRuntimeTypeIndex())
            return pair.component;
    return nullptr;
}

Transform* GameObject::QueryTransform() const { return QueryComponent<Transform>(); }

void GameObject::AddComponentInternal(Vezoz::Component* component)
{
    m_Component.push_back(MakeComponentPair(component));
    SetupAddedComponent(component);
}

void GameObject::AddComponentAtFront(Vezoz::Component* component)
{
    m_Component.insert(m_Component.begin(), MakeComponentPair(component));
    SetupAddedComponent(component);
}

// Writes only the entry and the back-link. Unlike AddComponentInternal it leaves the hide flags,
// the message mask and the awake call alone, so a caller that needs them has to see to them
// itself.
void GameObject::LinkComponentEntry(Vezoz::Component* component)
{
    m_Component.push_back(MakeComponentPair(component));
    component->SetGameObject(this);
}

// Expects a non-null component that is already in m_Component, since UpdateSupportedMessages
// collects the mask from the list. The awake call comes last, when owner, flags and mask are in
// place, and its mode depends on whether the object is active.
void GameObject::SetupAddedComponent(Vezoz::Component* component)
{
    component->SetGameObject(this);
    component->SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    component->AwakeAfterLoad(IsActiveInHierarchy() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

// The index must be below the list's size. Entry and back-link are gone before the message goes
// out, so the remaining components see the list without the removed one. They get it as a pointer
// in the data, null if the entry was empty.
void GameObject::RemoveComponentAtIndex(size_t i)
{
    Vezoz::Component* removed = m_Component[i].component;
    m_Component.erase(m_Component.begin() + i);
    if (removed)
        removed->SetGameObject(nullptr);
    MessageData data;
    data.type = Vezoz::Component::GetTypeStatic();
    data.value.pointerValue = removed;
    SendMessageAny(kMsgOnDidRemoveComponent, data);
    UpdateSupportedMessages();
}

// Called while the component is being destroyed, so it only drops the entries: no message is sent
// and the mask is not recomputed. Walking from the back keeps the indices still to be visited
// valid after an erase.
void GameObject::ForgetDestroyedComponent(const Vezoz::Component* component)
{
    for (size_t i = m_Component.size(); i-- > 0;)
        if (m_Component[i].component == component)
            m_Component.erase(m_Component.begin() + i);
}

// Gives replacement the old transform's place in the hierarchy, the scene roots and the component
// list, then destroys the old one. Does nothing for an empty list, a null replacement or a first
// entry that is no transform.
void GameObject::ReplaceTransform(Transform* replacement)
{
    if (m_Component.empty() || replacement == nullptr || !IsTransformType(m_Component[0].typeIndex))
        return;
    Transform* old = static_cast<Transform*>(m_Component[0].component);
    if (!old->HasHierarchy())
        Transform::RebuildTransformHierarchy(*old);

    // Writing into the parent's child array in place keeps the sibling index: if the old transform
    // was the second of three children, so is the replacement.
    if (Transform* parent = old->GetParent())
    {
        for (Transform*& sibling : parent->GetChildrenInternal())
            if (sibling == old)
                sibling = replacement;
        replacement->SetParentInternal(parent);
        old->SetParentInternal(nullptr);
    }
    else if (old->GetSceneRootNode().IsInList())
    {
        RuntimeScene* scene = old->GetSceneStored();
        RemoveTransformFromSceneRoots(*old);
        AddTransformToSceneRoots(scene, *replacement);
    }

    // The children keep their order because the whole array changes hands. Each child's parent
    // link still names the old transform until the loop has rewritten it.
    old->GetChildrenInternal().swap(replacement->GetChildrenInternal());
    for (Transform* child : replacement->GetChildren())
        child->SetParentInternal(replacement);

    // A copy, because the old transform's access is cleared below and the dispatch at the end
    // still needs the hierarchy and the index.
    const TransformAccess slot = old->GetTransformAccess();
    slot.hierarchy->transforms[slot.index] = replacement;
    replacement->SetTransformAccessInternal(slot);
    replacement->CopyLocalValuesFromHierarchy();
    // A rect transform starts where the transform was.
    if (replacement->Is<UI::RectTransform>())
    {
        const Vector3f local = replacement->GetLocalPosition();
        static_cast<UI::RectTransform*>(replacement)->SetAnchoredPositionWithoutNotification(Vector2f(local.x, local.y));
    }

    m_Component[0] = MakeComponentPair(replacement);
    // The old transform lets go of its owner and its slot before it is destroyed, as both now
    // belong to the replacement. Component::CleanupBeforeDestroy skips a null owner.
    old->SetGameObject(nullptr);
    old->SetTransformAccessInternal(TransformAccess{nullptr, 0});

    SetupAddedComponent(replacement);
    DestroySingleObject(old);
    replacement->RecomputeSystemInterests();
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        dispatch->DispatchSelf(*slot.hierarchy, (int32_t)slot.index, kHierarchyTransformReplaced);
}

void GameObject::RemoveNullComponents()
{
    bool warned = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        if (m_Component[i].component != nullptr)
        {
            ++i;
            continue;
        }
        if (!warned)
        {
            WarningString("GameObject contains a component type that is not recognized");
            warned = true;
        }
        m_Component.erase(m_Component.begin() + i);
    }
}

// Messages ---------------------------------------------------------------------------

void GameObject::UpdateSupportedMessages()
{
    // Kept for the comparison below, so that components hear only of a real change. For example,
    // masks 1 and 4 combine to 5; if 5 was stored before, no component is called.
    const uint32_t previous = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (IsBeingDestroyed())
        return;
    uint32_t mask = 0;
    for (const ComponentPair& pair : m_Component)
        if (pair.component)
            mask |= pair.component->GetSupportedMessages();
    m_SupportedMessages = mask;
    if (mask != previous)
        for (size_t i = 0; i < m_Component.size(); ++i)
            if (m_Component[i].component)
                m_Component[i].component->SupportedMessagesDidChange(mask);
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (GetDisallowedCallFlags() & kDisallowSendMessage)
        WarningString("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate");
    const MessageHandler& handler = GetMessageHandler();
    const InstanceID self = GetInstanceID();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const uint32_t typeIndex = m_Component[i].typeIndex;
        if (typeIndex == ComponentPair::kNoTypeIndex || !handler.HasMessageCallback(typeIndex, message))
            continue;
        handler.HandleMessage(m_Component[i].component, typeIndex, message, data);
        // A handler may have destroyed this object: its list is gone with it,
        // peer or no peer.
        if (FindObjectInRegistry(self) != this)
            return;
    }
}

// Asks without delivering the message. A type that has a callback can still decline through the
// handler's WillHandleMessage, so the search goes on until one component accepts.
bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = GetMessageHandler();
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.typeIndex == ComponentPair::kNoTypeIndex || !handler.HasMessageCallback(pair.typeIndex, message))
            continue;
        if (handler.WillHandleMessage(pair.component, pair.typeIndex, message))
            return true;
    }
    return false;
}

void SendMessageToSelf(Object& object, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    const uint32_t typeIndex = object.GetRuntimeTypeIndex();
    if (handler.HasMessageCallback(typeIndex, message))
        handler.HandleMessage(&object, typeIndex, message, data);
}

// Activity ---------------------------------------------------------------------------

bool GameObject::ComputeActiveInHierarchy()
{
    // A persistent object counts as inactive whatever its flag says. The object's own answer is
    // final when it is false or when there is no parent with a game object. Otherwise the parent
    // decides: with m_IsActive true under an inactive parent, the cache goes from 1 to 0.
    const bool own = m_IsActive && !IsPersistent();
    m_IsActiveCached = own ? 1 : 0;
    Transform* transform = QueryTransform();
    if (!transform || !transform->GetParent() || !transform->GetParent()->GetGameObjectPtr())
        return own;
    if (!own)
        return false;
    const bool result = transform->GetParent()->GetGameObjectPtr()->IsActiveInHierarchy();
    m_IsActiveCached = result ? 1 : 0;
    return result;
}

// Recomputes the activity of the object and its descendants. Children are handled before the
// object's own components, so on deactivation the deepest components are told first, and on
// activation they come first in awakeQueue. Deactivate is called right here, while waking is left
// to RunActivationPass.
void ActivateRecursively(GameObject& object, int mode, dynamic_array<Vezoz::Component*>& awakeQueue)
{
    // Stops a callback from starting a second pass on an object that is still in one; the state
    // returns to kGameObjectIdle at the end.
    if (object.m_ActivationState & 0xF)
    {
        ErrorStringWithInstanceID("GameObject is already being activated or deactivated.", object.GetInstanceID());
        return;
    }
    // The old answer is saved before 255 forces a new one. An unknown old answer counts as a
    // change. With old at 1 and a result of true nothing changed, so the object's components and
    // list link are left alone, though its children are still visited.
    const uint8_t old = object.m_IsActiveCached;
    object.m_IsActiveCached = 255;
    const bool active = object.IsActiveInHierarchy();
    const bool changed = old == 255 || (old != 0) != active;
    object.m_ActivationState = active ? kGameObjectActivatingChildren : kGameObjectDeactivatingChildren;

    if (Transform* transform = object.QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild((int)i);
            if (child && child->GetGameObjectPtr())
                ActivateRecursively(*child->GetGameObjectPtr(), mode, awakeQueue);
        }
    }

    if (changed)
    {
        object.m_ActivationState = active ? kGameObjectActivatingComponents : kGameObjectDeactivatingComponents;
        for (size_t i = 0; i < object.m_Component.size(); ++i)
        {
            Vezoz::Component* component = object.m_Component[i].component;
            if (!component)
                continue;
            if (active)
            {
                component->SetGameObject(&object);
                awakeQueue.push_back(component);
            }
            else
                component->Deactivate(mode);
        }
        if (active)
            object.RelinkActiveList();
        else
            object.m_ActiveListNode.RemoveFromList();
    }
    object.m_ActivationState = kGameObjectIdle;
}

void GameObject::RunActivationPass(int mode)
{
    // Components wake only after the whole hierarchy has its new activity.
    dynamic_array<Vezoz::Component*> awakeQueue(kMemTempAlloc);
    // Waking one component may destroy another in the queue. The ids are therefore taken from all
    // of them first, and each is looked up just before its call; one that is gone is skipped.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ActivateRecursively(*this, mode, awakeQueue);
    for (Vezoz::Component* component : awakeQueue)
        ids.push_back(component->GetInstanceID());
    for (InstanceID id : ids)
        if (Object* component = FindObjectInRegistry(id))
            component->AwakeAfterLoad(kActivateAwakeFromLoad);
}

void GameObject::RefreshActivation()
{
    if (m_IsActiveCached == 255)
        return;
    RunActivationPass(0);
}

void GameObject::Activate()
{
    // Already active in itself: the flag keeps its value, so no object's
    // activity can change (under an inactive parent it stays inactive) and
    // the hierarchy is not walked.
    if (m_IsActive || IsActiveInHierarchy())
        return;
    if (IsBeingDestroyed())
    {
        ErrorStringWithInstanceID("GameObjects can not be made active when they are being destroyed.", GetInstanceID());
        return;
    }
    m_IsActive = true;
    RunActivationPass(0);
}

void GameObject::Deactivate(int mode)
{
    // Asked before the flag is cleared, as the answer depends on it. Under an inactive parent the
    // object is already inactive, so storing the flag is enough and no pass is run.
    if (IsActiveInHierarchy())
    {
        m_IsActive = false;
        RunActivationPass(mode);
    }
    else
        m_IsActive = false;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::MarkBeingDestroyed()
{
    // Written before the first WillDestroyComponent call, so that code running from those calls
    // already finds the new state.
    m_ActivationState = kGameObjectBeingDestroyed;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component)
            m_Component[i].component->WillDestroyComponent();
}

// Properties -------------------------------------------------------------------------

void GameObject::SetLayer(uint32_t layer)
{
    // Checked before anything is stored: 31 is taken, while 32 is reported and leaves the old
    // layer in place, without a message.
    if (layer >= 32)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessageAny(kMsgOnLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    // The tag decides which list holds an active object: going from tag 0 to 5 moves it from
    // untagged to tagged. An unlinked object picks its list when it is linked.
    m_Tag = tag;
    if (m_ActiveListNode.IsInList())
        RelinkActiveList();
}

namespace
{
    // The scene of the object's root, else the active scene; none without
    // either.
    SceneRecord* SceneOf(const GameObject& object)
    {
        Transform* transform = object.QueryTransform();
        if (SceneRecord* scene = transform ? transform->GetScene() : nullptr)
            return scene;
        RuntimeSceneManager* manager = GetSceneManagerPtr();
        return manager ? manager->GetActiveScene() : nullptr;
    }
}

int GameObject::GetSceneHandle() const
{
    const SceneRecord* scene = SceneOf(*this);
    return scene ? scene->GetHandle() : -1;
}

uint64_t GameObject::GetSceneCullingMask() const
{
    const SceneRecord* scene = SceneOf(*this);
    return scene ? scene->GetSceneCullingMask() : SceneRecord::kDefaultCullingMask;
}

// Copies the object's own values but no components. The cached activity is not taken over, since
// the clone may stand under another parent; 255 has it worked out there.
void GameObject::CopyStateForClone(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    m_Name.AssignShared(source.m_Name);
    m_IsActiveCached = 255;
}

void GameObject::ReportDependencies(DependencyCollector& collector) const
{
    for (const ComponentPair& pair : m_Component)
        collector.ReportReferenced(pair.component ? pair.component->GetInstanceID() : 0);
}

// Unlinks first, so an object is in one list at most and an inactive one ends up in none. An
// object that is relinked while active moves to the end of its list.
void GameObject::RelinkActiveList()
{
    m_ActiveListNode.RemoveFromList();
    if (!s_ActiveLists || !IsActiveInHierarchy())
        return;
    if (m_Tag != 0)
        s_ActiveLists->tagged.push_back(m_ActiveListNode);
    else
        s_ActiveLists->untagged.push_back(m_ActiveListNode);
}

void GameObject::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (mode == 3)
        m_IsActiveCached = 255;
    UpdateSupportedMessages();
    RelinkActiveList();
}

// Consistency ------------------------------------------------------------------------

namespace
{
    // Hands the source's parent and children over to target; the caller erases the source's entry
    // from the component list. With copyValues, target also takes the source's local position,
    // rotation and scale, otherwise it keeps its own.
    void MergeTransformInto(Transform& source, Transform& target, bool copyValues)
    {
        if (source.GetSceneRootNode().IsInList() && source.GetSceneStored() != target.GetSceneStored())
        {
            RuntimeScene* scene = source.GetSceneStored();
            RemoveTransformFromSceneRoots(source);
            RemoveTransformFromSceneRoots(target);
            AddTransformToSceneRoots(scene, target);
        }
        Transform* parent = source.GetParent();
        if (parent)
        {
            dynamic_array<Transform*>& siblings = parent->GetChildrenInternal();
            for (size_t i = 0; i < siblings.size(); ++i)
            {
                if (siblings[i] != &source)
                    continue;
                // A target that already has a parent stays there and the source just leaves the
                // sibling array. Otherwise the target takes the source's position in it.
                if (target.GetParent())
                    siblings.erase(siblings.begin() + i);
                else
                {
                    siblings[i] = &target;
                    target.SetParentInternal(parent);
                }
                break;
            }
            source.SetParentInternal(nullptr);
        }
        for (Transform* child : source.GetChildren())
        {
            bool held = false;
            for (Transform* c : target.GetChildren())
                held = held || c == child;
            if (!held)
            {
                target.GetChildrenInternal().push_back(child);
                child->SetParentInternal(&target);
            }
        }
        source.GetChildrenInternal().clear();
        if (copyValues)
        {
            target.SetLocalPosition(source.GetLocalPosition());
            target.SetLocalRotation(source.GetLocalRotation());
            target.SetLocalScale(source.GetLocalScale());
            if (target.Is<UI::RectTransform>())
            {
                const Vector3f local = source.GetLocalPosition();
                static_cast<UI::RectTransform&>(target).SetAnchoredPositionWithoutNotification(Vector2f(local.x, local.y));
            }
        }
        Transform::ReleaseTransformHierarchy(source);
        Transform::RebuildTransformHierarchy(target);
        if (parent)
            Transform::RebuildTransformHierarchy(*parent);
    }
}

// Repairs the component list in passes whose order matters: repeated entries go first, then those
// that could not be loaded, then type indices and owner links are put right, and only then is the
// transform looked for.
void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const InstanceID id = ObjectIDOfComponent(m_Component[i].component);
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (ObjectIDOfComponent(m_Component[j].component) != id)
            {
                ++j;
                continue;
            }
            const RuntimeTypeRecord* type = GetTypeByRuntimeIndex(m_Component[i].typeIndex);
            ErrorStringWithInstanceID(
                FormatString("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                             GetTypeRecord()->GetName(), GetName(), type ? type->GetName() : ""),
                GetInstanceID());
            m_Component.erase(m_Component.begin() + j);
        }
    }
    for (size_t i = 0; i < m_Component.size();)
    {
        const InstanceID id = ObjectIDOfComponent(m_Component[i].component);
        if (FindObjectInRegistry(id) == nullptr && !IsInstanceIDAvailable(id))
        {
            ErrorStringWithInstanceID("Component could not be loaded when loading game object. Cleaning up!",
                                      GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
        }
        else
            ++i;
    }
    // Type indices are taken anew from the components, because the search for transforms below
    // goes by them alone.
    for (ComponentPair& pair : m_Component)
        pair = MakeComponentPair(pair.component);
    for (size_t i = 0; i < m_Component.size();)
    {
        Vezoz::Component* c = m_Component[i].component;
        // A component without an owner is claimed for this object. One that names another object
        // stays with it: only the entry here is removed, and the component is not changed.
        if (c && c->GetGameObjectPtr() == nullptr)
        {
            ErrorStringWithInstanceID(
                FormatString("Component (%s) has a broken GameObject reference. Fixing!", c->GetTypeRecord()->GetName()),
                GetInstanceID());
            c->SetGameObject(this);
        }
        else if (c && c->GetGameObjectPtr() != this)
        {
            ErrorStringWithInstanceID(
                FormatString("Component (%s) added to multiple GameObjects! Removing it!", c->GetTypeRecord()->GetName()),
                GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    // One transform, at index 0.
    int kept = -1;
    int count = 0;
    bool merged = false;
    bool refused = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        if (!IsTransformType(m_Component[i].typeIndex))
        {
            ++i;
            continue;
        }
        ++count;
        if (kept < 0)
        {
            kept = (int)i;
            ++i;
            continue;
        }
        // Nothing is merged in a persistent object; the search stops at the second transform and
        // the error below reports it.
        if (IsPersistent())
        {
            refused = true;
            break;
        }
        Transform* keptTransform = static_cast<Transform*>(m_Component[kept].component);
        Transform* other = static_cast<Transform*>(m_Component[i].component);
        // Of two different types, a plain Transform gives way and hands over its values. Transform
        // before RectTransform takes the else branch, which keeps the RectTransform; in the
        // reverse order this branch keeps it. Between equal types the first stays with its own
        // values, and after one merge the survivor is not exchanged again.
        if (merged || keptTransform->GetTypeRecord() == other->GetTypeRecord() ||
            !keptTransform->Is<Transform>() || keptTransform->GetTypeRecord() != Transform::GetTypeStatic())
        {
            MergeTransformInto(*other, *keptTransform, !(merged || keptTransform->GetTypeRecord() == other->GetTypeRecord()));
            m_Component.erase(m_Component.begin() + i);
        }
        else
        {
            MergeTransformInto(*keptTransform, *other, true);
            m_Component.erase(m_Component.begin() + kept);
            // Erasing the earlier entry shifts the survivor down by one: with kept at 0 and i at 2
            // it ends up at index 1, and i already points at the entry after it.
            kept = (int)i - 1;
        }
        merged = true;
    }
    if (count > 1)
        ErrorStringWithInstanceID(IsPersistent() || refused
                                      ? "Prefab has multiple Transform components! Removing them automatically would not be safe."
                                      : "GameObject has multiple Transform components! Merged into single one.",
                                  GetInstanceID());
    if (kept < 0)
    {
        ErrorStringWithInstanceID("Transform component could not be found on game object. Adding one!", GetInstanceID());
        // AddComponentAtFront puts the new transform at index 0 and sets it up, so nothing is left
        // to move.
        Transform* transform = CreateObjectOfType<Transform>(GetMemoryLabel());
        transform->Reset();
        AddComponentAtFront(transform);
        return;
    }
    if (kept > 0)
    {
        // Copied out before the erase. The others keep their order: A, transform, B becomes
        // transform, A, B. ReplaceTransform looks for the transform at index 0 only.
        const ComponentPair pair = m_Component[kept];
        m_Component.erase(m_Component.begin() + kept);
        m_Component.insert(m_Component.begin(), pair);
    }
}
