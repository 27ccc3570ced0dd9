#include "managed/engine/Graphics/Camera.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Camera.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        using CameraArray = mrt::Array<mrt::Ref<Camera>>;

        void Fire(const mrt::Ref<Camera::CameraCallback>& callback, const mrt::Ref<Camera>& cam)
        {
            // Every callback in the order added; an exception ends the
            // dispatch and goes on to the engine's caller.
            if (callback)
                callback->Invoke(cam);
        }
    }

    mrt::Ref<Camera::CameraCallback> Camera::onPreCull;
    mrt::Ref<Camera::CameraCallback> Camera::onPreRender;
    mrt::Ref<Camera::CameraCallback> Camera::onPostRender;

    float Camera::get_nearClipPlane() { return icall::Camera::get_nearClipPlane(this); }
    float Camera::get_farClipPlane() { return icall::Camera::get_farClipPlane(this); }
    float Camera::get_orthographicSize() { return icall::Camera::get_orthographicSize(this); }
    void Camera::set_orthographicSize(float value) { icall::Camera::set_orthographicSize(this, value); }
    bool Camera::get_orthographic() { return icall::Camera::get_orthographic(this); }
    void Camera::set_orthographic(bool value) { icall::Camera::set_orthographic(this, value); }
    float Camera::get_depth() { return icall::Camera::get_depth(this); }
    void Camera::set_depth(float value) { icall::Camera::set_depth(this, value); }
    Vector3 Camera::get_velocity()
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        icall::Camera::get_velocity_Injected(this, &value);
        return value;
    }
    int32_t Camera::get_cullingMask() { return icall::Camera::get_cullingMask(this); }
    void Camera::set_cullingMask(int32_t value) { icall::Camera::set_cullingMask(this, value); }
    int32_t Camera::get_eventMask() { return icall::Camera::get_eventMask(this); }
    void Camera::set_useOcclusionCulling(bool value) { icall::Camera::set_useOcclusionCulling(this, value); }
    void Camera::set_backgroundColor(Color value) { icall::Camera::set_backgroundColor_Injected(this, &value); }
    CameraClearFlags Camera::get_clearFlags() { return (CameraClearFlags)icall::Camera::get_clearFlags(this); }
    void Camera::set_clearFlags(CameraClearFlags value) { icall::Camera::set_clearFlags(this, (int32_t)value); }
    Rect Camera::get_rect()
    {
        Rect value;
        icall::Camera::get_rect_Injected(this, &value);
        return value;
    }
    Rect Camera::get_pixelRect()
    {
        Rect value;
        icall::Camera::get_pixelRect_Injected(this, &value);
        return value;
    }
    int32_t Camera::get_pixelWidth() { return icall::Camera::get_pixelWidth(this); }
    int32_t Camera::get_pixelHeight() { return icall::Camera::get_pixelHeight(this); }
    int32_t Camera::get_targetDisplay() { return icall::Camera::get_targetDisplay(this); }
    Matrix4x4 Camera::get_worldToCameraMatrix()
    {
        Matrix4x4 value = Matrix4x4::get_zero();
        icall::Camera::get_worldToCameraMatrix_Injected(this, &value);
        return value;
    }
    Matrix4x4 Camera::get_projectionMatrix()
    {
        Matrix4x4 value = Matrix4x4::get_zero();
        icall::Camera::get_projectionMatrix_Injected(this, &value);
        return value;
    }

    Vector3 Camera::WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        icall::Camera::WorldToScreenPoint_Injected(this, &position, (int32_t)eye, &value);
        return value;
    }
    Vector3 Camera::WorldToViewportPoint(Vector3 position, MonoOrStereoscopicEye eye)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        icall::Camera::WorldToViewportPoint_Injected(this, &position, (int32_t)eye, &value);
        return value;
    }
    Vector3 Camera::ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        icall::Camera::ViewportToWorldPoint_Injected(this, &position, (int32_t)eye, &value);
        return value;
    }
    Vector3 Camera::ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        icall::Camera::ScreenToWorldPoint_Injected(this, &position, (int32_t)eye, &value);
        return value;
    }
    Vector3 Camera::WorldToScreenPoint(Vector3 position) { return WorldToScreenPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 Camera::WorldToViewportPoint(Vector3 position) { return WorldToViewportPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 Camera::ViewportToWorldPoint(Vector3 position) { return ViewportToWorldPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 Camera::ScreenToWorldPoint(Vector3 position) { return ScreenToWorldPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 Camera::ScreenToViewportPoint(Vector3 position)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        icall::Camera::ScreenToViewportPoint_Injected(this, &position, &value);
        return value;
    }
    Vector3 Camera::ViewportToScreenPoint(Vector3 position)
    {
        Vector3 value(0.0f, 0.0f, 0.0f);
        icall::Camera::ViewportToScreenPoint_Injected(this, &position, &value);
        return value;
    }
    Ray Camera::ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye)
    {
        Ray value;
        icall::Camera::ScreenPointToRay_Injected(this, &position, (int32_t)eye, &value);
        return value;
    }
    Ray Camera::ScreenPointToRay(Vector3 position, MonoOrStereoscopicEye eye)
    {
        return ScreenPointToRay(Vector2(position.x, position.y), eye);
    }
    Ray Camera::ScreenPointToRay(Vector3 position) { return ScreenPointToRay(Vector2(position.x, position.y), MonoOrStereoscopicEye::Mono); }

    mrt::Ref<GameObject> Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
    {
        return mrt::Cast<GameObject>(icall::Camera::RaycastTry_Injected(this, &ray, distance, layerMask));
    }
    mrt::Ref<GameObject> Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
    {
        return mrt::Cast<GameObject>(icall::Camera::RaycastTry2D_Injected(this, &ray, distance, layerMask));
    }
    void Camera::Render() { icall::Camera::Render(this); }

    mrt::Ref<Camera> Camera::get_main() { return mrt::Cast<Camera>(icall::Camera::get_main()); }
    mrt::Ref<Camera> Camera::get_current() { return mrt::Cast<Camera>(icall::Camera::get_current()); }
    int32_t Camera::get_allCamerasCount() { return icall::Camera::GetAllCamerasCount(); }

    mrt::Ref<CameraArray> Camera::get_allCameras()
    {
        mrt::Ref<CameraArray> cameras = CameraArray::New(get_allCamerasCount());
        icall::Camera::GetAllCamerasImpl(cameras.Get());
        return cameras;
    }

    int32_t Camera::GetAllCameras(mrt::Ref<CameraArray> cameras)
    {
        if (!cameras)
            mrt::Throw<mrt::NullReferenceException>();
        if (get_allCamerasCount() > cameras->Length())
            mrt::Throw<mrt::ArgumentException>("Passed in array to fill with cameras is too small to hold the number of cameras. "
                                               "Use Camera.allCamerasCount to get the needed size.");
        return icall::Camera::GetAllCamerasImpl(cameras.Get());
    }

    void Camera::FireOnPreCull(mrt::Ref<Camera> cam) { Fire(onPreCull, cam); }
    void Camera::FireOnPreRender(mrt::Ref<Camera> cam) { Fire(onPreRender, cam); }
    void Camera::FireOnPostRender(mrt::Ref<Camera> cam) { Fire(onPostRender, cam); }

    void Camera::Bind(mrt::ClassBuilder<Camera>& c)
    {
        using Eye = MonoOrStereoscopicEye;
        c.StaticField("onPreCull", &Camera::onPreCull);
        c.StaticField("onPreRender", &Camera::onPreRender);
        c.StaticField("onPostRender", &Camera::onPostRender);
        c.Method("get_nearClipPlane", &Camera::get_nearClipPlane);
        c.Method("get_farClipPlane", &Camera::get_farClipPlane);
        c.Method("get_orthographicSize", &Camera::get_orthographicSize);
        c.Method("set_orthographicSize", &Camera::set_orthographicSize);
        c.Method("get_orthographic", &Camera::get_orthographic);
        c.Method("set_orthographic", &Camera::set_orthographic);
        c.Method("get_depth", &Camera::get_depth);
        c.Method("set_depth", &Camera::set_depth);
        c.Method("get_velocity", &Camera::get_velocity);
        c.Method("get_cullingMask", &Camera::get_cullingMask);
        c.Method("set_cullingMask", &Camera::set_cullingMask);
        c.Method("get_eventMask", &Camera::get_eventMask);
        c.Method("set_useOcclusionCulling", &Camera::set_useOcclusionCulling);
        c.Method("set_backgroundColor", &Camera::set_backgroundColor);
        c.Method("get_clearFlags", &Camera::get_clearFlags);
        c.Method("set_clearFlags", &Camera::set_clearFlags);
        c.Method("get_rect", &Camera::get_rect);
        c.Method("get_pixelRect", &Camera::get_pixelRect);
        c.Method("get_pixelWidth", &Camera::get_pixelWidth);
        c.Method("get_pixelHeight", &Camera::get_pixelHeight);
        c.Method("get_targetDisplay", &Camera::get_targetDisplay);
        c.Method("get_worldToCameraMatrix", &Camera::get_worldToCameraMatrix);
        c.Method("get_projectionMatrix", &Camera::get_projectionMatrix);
        c.Method("WorldToScreenPoint", static_cast<Vector3 (Camera::*)(Vector3, Eye)>(&Camera::WorldToScreenPoint));
        c.Method("WorldToScreenPoint", static_cast<Vector3 (Camera::*)(Vector3)>(&Camera::WorldToScreenPoint));
        c.Method("WorldToViewportPoint", static_cast<Vector3 (Camera::*)(Vector3, Eye)>(&Camera::WorldToViewportPoint));
        c.Method("WorldToViewportPoint", static_cast<Vector3 (Camera::*)(Vector3)>(&Camera::WorldToViewportPoint));
        c.Method("ViewportToWorldPoint", static_cast<Vector3 (Camera::*)(Vector3, Eye)>(&Camera::ViewportToWorldPoint));
        c.Method("ViewportToWorldPoint", static_cast<Vector3 (Camera::*)(Vector3)>(&Camera::ViewportToWorldPoint));
        c.Method("ScreenToWorldPoint", static_cast<Vector3 (Camera::*)(Vector3, Eye)>(&Camera::ScreenToWorldPoint));
        c.Method("ScreenToWorldPoint", static_cast<Vector3 (Camera::*)(Vector3)>(&Camera::ScreenToWorldPoint));
        c.Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint);
        c.Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint);
        c.Method("ScreenPointToRay", static_cast<Ray (Camera::*)(Vector2, Eye)>(&Camera::ScreenPointToRay));
        c.Method("ScreenPointToRay", static_cast<Ray (Camera::*)(Vector3, Eye)>(&Camera::ScreenPointToRay));
        c.Method("ScreenPointToRay", static_cast<Ray (Camera::*)(Vector3)>(&Camera::ScreenPointToRay));
        c.Method("RaycastTry", &Camera::RaycastTry);
        c.Method("RaycastTry2D", &Camera::RaycastTry2D);
        c.Method("Render", &Camera::Render);
        c.Method("get_main", &Camera::get_main);
        c.Method("get_current", &Camera::get_current);
        c.Method("get_allCamerasCount", &Camera::get_allCamerasCount);
        c.Method("get_allCameras", &Camera::get_allCameras);
        c.Method("GetAllCameras", &Camera::GetAllCameras);
        c.Method("FireOnPreCull", &Camera::FireOnPreCull);
        c.Method("FireOnPreRender", &Camera::FireOnPreRender);
        c.Method("FireOnPostRender", &Camera::FireOnPostRender);
    }

    void RegisterCameraClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<CameraClearFlags>("VezozEngine", "CameraClearFlags");
        coreModule.Register<Camera>("VezozEngine", "Camera");
        coreModule.Register<Camera::MonoOrStereoscopicEye>("VezozEngine", "Camera/MonoOrStereoscopicEye");
    }
}
