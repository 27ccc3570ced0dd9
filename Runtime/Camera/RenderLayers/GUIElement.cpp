/*
 * Keeps the process-wide list of GUI element ids and tests points against element rectangles.
 * Queued adds and removals reach the sorted list only in ApplyPendingChanges, so readers must call
 * it first. The registry appears on first request and goes in CleanupClass.
 */
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include <algorithm>

RUNTIME_TYPE_RECORD(GUIElement, &Behaviour::s_TypeRecord, "GUIElement", "", 133, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);

namespace
{
GUIElementRegistry* s_Registry = nullptr;
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf rect = GetScreenRect(cameraRect);
    return rect.x <= point.x && point.x < rect.x + rect.width && rect.y <= point.y && point.y < rect.y + rect.height;
}

void GUIElement::InitializeClass()
{
}

void GUIElement::CleanupClass()
{
    DestroyGUIElementRegistry();
}

void GUIElementRegistry::ApplyPendingChanges()
{
    for (const Change& change : m_Pending)
    {
        // The binary search needs ascending ids, and inserting at its result keeps them so: with 3
        // and 7 listed, adding 5 lands before 7.
        auto at = std::lower_bound(m_Elements.begin(), m_Elements.end(), change.instanceID);
        const bool present = at != m_Elements.end() && *at == change.instanceID;
        if (change.add && !present)
            m_Elements.insert(at, change.instanceID);
        else if (!change.add && present)
            m_Elements.erase(at);
    }
    m_Pending.clear();
}

void GUIElementRegistry::Clear()
{
    m_Elements.clear();
    m_Pending.clear();
}

GUIElementRegistry& GetGUIElementRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
    return *s_Registry;
}

void DestroyGUIElementRegistry()
{
    delete s_Registry;
    // Resetting the pointer lets a later request build a new, empty registry.
    s_Registry = nullptr;
}

void RegisterGUIElementType()
{
    RegisterTypeWithModule(GUIElement::s_TypeRecord, "Core", nullptr, &GUIElement::InitializeClass, nullptr,
                           &GUIElement::CleanupClass);
}
