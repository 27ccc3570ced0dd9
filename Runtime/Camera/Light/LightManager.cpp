/*
 * Links lights into an intrusive circular list through the node each light carries, so the list
 * itself allocates nothing and unlinking needs no search. AddLight and RemoveLight also switch the
 * light's transform tracking under kSystemTRS on or off, then tell the listeners.
 * UpdateChangedTransforms later collects the tracked transforms that changed and passes the news
 * to their lights. InitializeLightManager has to run once the transform dispatch exists, because
 * it registers that system only when it creates the manager.
 */
#include "Runtime/Camera/Light/LightManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

int32_t LightManager::kSystemTRS = -1;

namespace
{
    LightManager* s_LightManager = nullptr;

    Transform* TransformOf(const Light& light)
    {
        GameObject* gameObject = light.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }
}

LightManager::LightManager() : m_Listeners(kMemDynamicArray)
{
    // The head is a sentinel that points at itself while the list is empty, so linking and
    // unlinking need no null checks at either end.
    m_Head.next = &m_Head;
    m_Head.previous = &m_Head;
}

LightManager::~LightManager() {}

void LightManager::RemoveListener(LightManagerListener* listener)
{
    auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (it != m_Listeners.end())
        m_Listeners.erase(it);
}

void LightManager::SetTransformInterest(Light& light, bool interested)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    Transform* transform = TransformOf(light);
    if (dispatch == nullptr || transform == nullptr || !transform->HasHierarchy())
        return;
    const TransformAccess access = transform->GetTransformAccess();
    dispatch->SetSystemInterested(*access.hierarchy, access.index, kSystemTRS, interested);
}

void LightManager::AddLight(Light& light)
{
    LightListNode& node = light.m_ListNode;
    if (&node == &m_Head)
        return;
    // A non-null next means the light is already linked. It is unlinked first, so a second add
    // moves it to the tail and the ring stays whole.
    if (node.next != nullptr)
    {
        node.previous->next = node.next;
        node.next->previous = node.previous;
    }
    node.light = &light;
    node.previous = m_Head.previous;
    node.next = &m_Head;
    m_Head.previous->next = &node;
    m_Head.previous = &node;
    SetTransformInterest(light, true);
    // The loop walks m_Listeners itself, so a listener must not register or unregister from inside
    // a callback.
    for (LightManagerListener* listener : m_Listeners)
        listener->OnLightAdded(light);
}

void LightManager::RemoveLight(Light& light)
{
    LightListNode& node = light.m_ListNode;
    if (node.next != nullptr)
    {
        node.previous->next = node.next;
        node.next->previous = node.previous;
    }
    // Null links mark the light as unlisted, which is what AddLight tests.
    node.next = nullptr;
    node.previous = nullptr;
    SetTransformInterest(light, false);
    for (LightManagerListener* listener : m_Listeners)
        listener->OnLightRemoved(light);
}

void LightManager::NotifyLightChanged(Light& light)
{
    for (LightManagerListener* listener : m_Listeners)
        listener->OnLightChanged(light);
}

bool LightManager::IsLightTransformUnchanged(const Light& light) const
{
    // Without a registered system nothing is recorded, and a negative id would make the shift
    // below undefined, so the answer is the cautious false.
    if (!light.IsInLightList() || kSystemTRS < 0)
        return false;
    Transform* transform = TransformOf(light);
    if (transform == nullptr || !transform->HasHierarchy())
        return true;
    const TransformAccess access = transform->GetTransformAccess();
    // Each system has one bit per transform: with kSystemTRS 3 the mask is 8, so changed bits of
    // 10 (binary 1010) give false.
    return (access.hierarchy->changedSystems[access.index] & (1ull << kSystemTRS)) == 0;
}

void LightManager::UpdateChangedTransforms()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || kSystemTRS < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetAndClearChangedTransforms(kSystemTRS, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        if (Light* light = gameObject->QueryComponent<Light>())
            light->OnTransformChanged();
    }
}

size_t LightManager::CountLights() const
{
    size_t count = 0;
    for (const LightListNode* node = m_Head.next; node != &m_Head; node = node->next)
        ++count;
    return count;
}

LightManager* GetLightManager()
{
    return s_LightManager;
}

void InitializeLightManager()
{
    if (s_LightManager != nullptr)
        return;
    s_LightManager = new LightManager();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        LightManager::kSystemTRS = dispatch->RegisterSystem("LightManager::kSystemTRS",
                                                            kTransformChangePosition | kTransformChangeRotation |
                                                                kTransformChangeScale);
}

void CleanupLightManager()
{
    delete s_LightManager;
    s_LightManager = nullptr;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(LightManager::kSystemTRS);
    LightManager::kSystemTRS = -1;
}
