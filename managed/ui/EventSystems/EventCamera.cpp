/*
 * Answers questions about cameras and renderers through free functions that keep no state between
 * calls. Camera queries go to the camera's own methods, renderer queries to engine functions
 * looked up by name.
 */
#include "managed/ui/EventSystems/EventCamera.h"

#include "Platform/ManagedRuntime/InternalCall.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/CoreModulePeers.h"

namespace VezozEngine::UI::EventCamera
{
    // These wrappers do not check the camera, so callers must pass one that exists; Main takes no
    // argument and returns what the engine reports.
    float Depth(const mrt::Ref<Camera>& camera) { return camera->get_depth(); }
    int32_t CullingMask(const mrt::Ref<Camera>& camera) { return camera->get_cullingMask(); }
    Rect PixelRect(const mrt::Ref<Camera>& camera) { return camera->get_pixelRect(); }
    int32_t TargetDisplay(const mrt::Ref<Camera>& camera) { return camera->get_targetDisplay(); }
    float NearClipPlane(const mrt::Ref<Camera>& camera) { return camera->get_nearClipPlane(); }
    float FarClipPlane(const mrt::Ref<Camera>& camera) { return camera->get_farClipPlane(); }
    Ray ScreenPointToRay(const mrt::Ref<Camera>& camera, Vector3 position) { return camera->ScreenPointToRay(position); }
    mrt::Ref<Camera> Main() { return Camera::get_main(); }
}

namespace VezozEngine::UI::EventCamera
{
    namespace
    {
        // The strings must match the names the engine registers, and the signature must match too:
        // the object in, a 32-bit integer out.
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetSortingLayerID("VezozEngine.Renderer::get_sortingLayerID");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetSortingOrder("VezozEngine.Renderer::get_sortingOrder");
    }

    // Calling operator-> by name yields the raw object pointer that the internal call takes.
    int32_t SortingLayerID(const mrt::Ref<Renderer>& renderer) { return s_GetSortingLayerID(renderer.operator->()); }
    int32_t SortingOrder(const mrt::Ref<Renderer>& renderer) { return s_GetSortingOrder(renderer.operator->()); }
}
