#pragma once

// The legacy screen-space GUI elements: the abstract element class and the
// one registry of every element that a camera's GUI layer draws and
// hit-tests. Elements join and leave the registry through queued changes,
// applied at the start of every draw or hit test. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

struct GlobalShaderState;

class GUIElement : public Behaviour
{
    DECLARE_RUNTIME_TYPE(GUIElement, Behaviour)
public:
    explicit GUIElement(MemLabelId label) : Behaviour(label) {}

    // Draws the element into the camera's pixel rectangle.
    virtual void RenderGUIElement(const Rectf& cameraRect, GlobalShaderState& context) = 0;
    // The element's rectangle in pixels for the camera's pixel rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    // x <= px < x + width and y <= py < y + height of the screen rectangle.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

    static void InitializeClass();
    static void CleanupClass();

protected:
    void RegisterWithManagers() override {}
    void UnregisterFromManagers() override {}
};

class GUIElementRegistry
{
public:
    struct Change
    {
        bool add;
        int32_t instanceID;
    };

    void QueueAdd(int32_t instanceID) { m_Pending.push_back(Change{true, instanceID}); }
    void QueueRemove(int32_t instanceID) { m_Pending.push_back(Change{false, instanceID}); }
    // In queue order; an add of a present id or a removal of an absent one
    // does nothing.
    void ApplyPendingChanges();

    // Ascending instance ids.
    const dynamic_array<int32_t>& GetElements() const { return m_Elements; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    void Clear();

private:
    dynamic_array<int32_t> m_Elements{kMemDefault};
    dynamic_array<Change> m_Pending{kMemDefault};
};

// Made on first use, destroyed at engine clean-up.
GUIElementRegistry& GetGUIElementRegistry();
void DestroyGUIElementRegistry();

void RegisterGUIElementType();
