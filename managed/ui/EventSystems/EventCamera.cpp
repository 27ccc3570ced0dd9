#include "managed/ui/EventSystems/EventCamera.h"

#include "Platform/ManagedRuntime/InternalCall.h"
#include "managed/engine/Scripting/CoreModulePeers.h"

namespace VezozEngine::UI::EventCamera
{
    namespace
    {
        // The camera's engine functions, looked up by name on first use.
        const mrt::InternalCall<float(mrt::Object*)> s_GetDepth("VezozEngine.Camera::get_depth");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetCullingMask("VezozEngine.Camera::get_cullingMask");
        const mrt::InternalCall<void(mrt::Object*, void*)> s_GetPixelRect("VezozEngine.Camera::get_pixelRect_Injected");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetTargetDisplay("VezozEngine.Camera::get_targetDisplay");
        const mrt::InternalCall<float(mrt::Object*)> s_GetNearClipPlane("VezozEngine.Camera::get_nearClipPlane");
        const mrt::InternalCall<float(mrt::Object*)> s_GetFarClipPlane("VezozEngine.Camera::get_farClipPlane");
        const mrt::InternalCall<void(mrt::Object*, void*, int32_t, void*)> s_ScreenPointToRay("VezozEngine.Camera::ScreenPointToRay_Injected");
        const mrt::InternalCall<mrt::Ref<mrt::Object>()> s_GetMain("VezozEngine.Camera::get_main");

        // Both eyes: a camera that renders no stereo uses this one.
        constexpr int32_t kMonoEye = 2;
    }

    float Depth(const mrt::Ref<Camera>& camera) { return s_GetDepth(camera.operator->()); }
    int32_t CullingMask(const mrt::Ref<Camera>& camera) { return s_GetCullingMask(camera.operator->()); }
    Rect PixelRect(const mrt::Ref<Camera>& camera)
    {
        Rect rect(0.0f, 0.0f, 0.0f, 0.0f);
        s_GetPixelRect(camera.operator->(), &rect);
        return rect;
    }
    int32_t TargetDisplay(const mrt::Ref<Camera>& camera) { return s_GetTargetDisplay(camera.operator->()); }
    float NearClipPlane(const mrt::Ref<Camera>& camera) { return s_GetNearClipPlane(camera.operator->()); }
    float FarClipPlane(const mrt::Ref<Camera>& camera) { return s_GetFarClipPlane(camera.operator->()); }
    Ray ScreenPointToRay(const mrt::Ref<Camera>& camera, Vector3 position)
    {
        Ray ray;
        s_ScreenPointToRay(camera.operator->(), &position, kMonoEye, &ray);
        return ray;
    }
    mrt::Ref<Camera> Main() { return mrt::As<Camera>(s_GetMain()); }
}

namespace VezozEngine::UI::EventCamera
{
    namespace
    {
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetSortingLayerID("VezozEngine.Renderer::get_sortingLayerID");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetSortingOrder("VezozEngine.Renderer::get_sortingOrder");
    }

    int32_t SortingLayerID(const mrt::Ref<Renderer>& renderer) { return s_GetSortingLayerID(renderer.operator->()); }
    int32_t SortingOrder(const mrt::Ref<Renderer>& renderer) { return s_GetSortingOrder(renderer.operator->()); }
}
