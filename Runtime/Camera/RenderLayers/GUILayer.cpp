/*
 * Draws the registered GUI elements and picks the one under a screen point. Both paths first apply
 * the registry's pending changes, then turn ids into live elements and filter them by layer bit.
 * Drawing sorts by local z, while hit testing makes one pass and keeps the best candidate so far.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Transform/Transform.h"

RUNTIME_TYPE_RECORD(GUILayer, &Behaviour::s_TypeRecord, "GUILayer", "", 92, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
struct PlacedElement
{
    GUIElement* element;
    float z;
};

float LocalZ(const GUIElement& element)
{
    GameObject* go = element.GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

uint32_t LayerBit(const GUIElement& element)
{
    GameObject* go = element.GetGameObjectPtr();
    // Masking with 31 keeps the shift in range: layer 5 gives 32. An element without a game object
    // gets 0, which matches no mask, so it is neither drawn nor hit.
    return go != nullptr ? 1u << (go->GetLayer() & 31) : 0u;
}

GUIElement* ResolveElement(int32_t instanceID)
{
    // The registry holds ids, not pointers, so an id that finds no object or one of another type
    // is skipped.
    Object* object = FindObjectInRegistry(instanceID);
    return object != nullptr && object->Is<GUIElement>() ? static_cast<GUIElement*>(object) : nullptr;
}
}

GUILayer::~GUILayer() = default;

void GUILayer::DrawElements(uint32_t cullingMask, GlobalShaderState& context, const Rectf& cameraRect)
{
    GUIElementRegistry& registry = GetGUIElementRegistry();
    registry.ApplyPendingChanges();
    if (registry.GetElements().empty())
        return;
    dynamic_array<PlacedElement> placed(kMemTempAlloc);
    for (int32_t id : registry.GetElements())
        if (GUIElement* element = ResolveElement(id))
            placed.push_back(PlacedElement{element, LocalZ(*element)});
    // Ids arrive ascending and the sort is stable, so elements of equal z draw in ascending id
    // order.
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedElement& a, const PlacedElement& b) { return a.z < b.z; });
    for (const PlacedElement& entry : placed)
        if ((LayerBit(*entry.element) & cullingMask) != 0)
            entry.element->RenderGUIElement(cameraRect, context);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    GUIElementRegistry& registry = GetGUIElementRegistry();
    registry.ApplyPendingChanges();
    GameObject* go = GetGameObjectPtr();
    Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return nullptr;
    const Rectf cameraRect = camera->GetCameraRect(true);
    // An empty rectangle must leave here, since its sizes are the divisors below.
    if (cameraRect.width <= 0.0f || cameraRect.height <= 0.0f)
        return nullptr;
    const float vx = (screenPosition.x - cameraRect.x) / cameraRect.width;
    const float vy = (screenPosition.y - cameraRect.y) / cameraRect.height;
    // The negated test also rejects NaN, for which every comparison is false.
    if (!(vx >= 0.0f && vx < 1.0f && vy >= 0.0f && vy < 1.0f))
        return nullptr;
    ScreenManager* screen = GetScreenManagerPtr();
    const float width = screen != nullptr ? (float)screen->GetWidth() : 0.0f;
    const float height = screen != nullptr ? (float)screen->GetHeight() : 0.0f;
    const Vector2f point(vx * width, vy * height);
    // Layer 2 takes no hits.
    const uint32_t mask = camera->GetCullingMask() & ~4u;
    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    for (int32_t id : registry.GetElements())
    {
        GUIElement* element = ResolveElement(id);
        if (element == nullptr || (LayerBit(*element) & mask) == 0 || !element->HitTest(point, cameraRect))
            continue;
        const float z = LocalZ(*element);
        // The strict comparison keeps the first element on a tie: ids 5 and 9 both at z 1 return
        // 5.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

void RegisterGUILayerType()
{
    RegisterTypeWithModule(GUILayer::s_TypeRecord, "Core", ProduceHelper<GUILayer>);
}
