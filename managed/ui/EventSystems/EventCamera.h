#pragma once

// What the event system and the raycasters read of a camera, in one place.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class Camera;
}

namespace VezozEngine::UI::EventCamera
{
    float Depth(const mrt::Ref<Camera>& camera);
    int32_t CullingMask(const mrt::Ref<Camera>& camera);
    Rect PixelRect(const mrt::Ref<Camera>& camera);
    int32_t TargetDisplay(const mrt::Ref<Camera>& camera);
    float NearClipPlane(const mrt::Ref<Camera>& camera);
    float FarClipPlane(const mrt::Ref<Camera>& camera);
    Ray ScreenPointToRay(const mrt::Ref<Camera>& camera, Vector3 position);
    mrt::Ref<Camera> Main();
}

namespace VezozEngine
{
    class Renderer;
}

namespace VezozEngine::UI::EventCamera
{
    // The renderer's sorting keys, as the 2D raycaster reports them.
    int32_t SortingLayerID(const mrt::Ref<Renderer>& renderer);
    int32_t SortingOrder(const mrt::Ref<Renderer>& renderer);
}
