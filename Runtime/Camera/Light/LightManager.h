#pragma once

// The one list of the enabled lights of every loaded scene, in the order they
// were added, with the transform-change system through which the lights hear
// that their transforms moved. Main thread only.

#include <cstdint>

#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Utilities/DynamicArray.h"

class LightManagerListener
{
public:
    virtual ~LightManagerListener() {}
    virtual void OnLightAdded(Light& light) = 0;
    virtual void OnLightRemoved(Light& light) = 0;
    virtual void OnLightChanged(Light& light) = 0;
};

class LightManager
{
public:
    // The transform-change system of the listed lights; -1 while none.
    static int32_t kSystemTRS;

    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    void AddLight(Light& light);
    void RemoveLight(Light& light);
    void NotifyLightChanged(Light& light);
    bool IsLightTransformUnchanged(const Light& light) const;
    void UpdateChangedTransforms();

    void AddListener(LightManagerListener* listener) { m_Listeners.push_back(listener); }
    void RemoveListener(LightManagerListener* listener);

    // Walks start at the head's next node and stop when they return to it.
    const LightListNode* Begin() const { return m_Head.next; }
    const LightListNode* End() const { return &m_Head; }
    // Visits the listed lights in order.
    template<class Function>
    void ForEachLight(Function&& function) const
    {
        for (const LightListNode* node = m_Head.next; node != &m_Head;)
        {
            const LightListNode* next = node->next;
            function(*node->light);
            node = next;
        }
    }
    size_t CountLights() const;

private:
    void SetTransformInterest(Light& light, bool interested);

    LightListNode m_Head;
    dynamic_array<LightManagerListener*> m_Listeners;
};

LightManager* GetLightManager();
void InitializeLightManager();
void CleanupLightManager();
