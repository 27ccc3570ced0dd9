#pragma once

// VezozEngine.Camera: the managed peer of the engine's camera component.
// Almost every member forwards to its internal call; the managed side adds
// the default eye of the point conversions, the dropped z of rays built from
// a three-component position, the checks of GetAllCameras and the dispatch
// of the three static callbacks the engine raises by name.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    class RenderTexture;

    // Passed through unchanged to the engine.
    enum class CameraClearFlags : int32_t
    {
        Skybox = 1,
        Color = 2,
        SolidColor = 2,
        Depth = 3,
        Nothing = 4,
    };

    class Camera final : public Behaviour
    {
        MRT_CLASS(Camera, Behaviour)
    public:
        // 2 is the single eye every conversion without an eye argument uses.
        enum class MonoOrStereoscopicEye : int32_t
        {
            Left = 0,
            Right = 1,
            Mono = 2,
        };
        using CameraCallback = mrt::Delegate<void(mrt::Ref<Camera>)>;

        float get_nearClipPlane();
        float get_farClipPlane();
        float get_orthographicSize();
        void set_orthographicSize(float value);
        bool get_orthographic();
        void set_orthographic(bool value);
        float get_depth();
        void set_depth(float value);
        Vector3 get_velocity();
        int32_t get_cullingMask();
        void set_cullingMask(int32_t value);
        int32_t get_eventMask();
        void set_useOcclusionCulling(bool value);
        void set_backgroundColor(Color value);
        CameraClearFlags get_clearFlags();
        void set_clearFlags(CameraClearFlags value);
        Rect get_rect();
        Rect get_pixelRect();
        int32_t get_pixelWidth();
        int32_t get_pixelHeight();
        mrt::Ref<RenderTexture> get_targetTexture();
        void set_targetTexture(mrt::Ref<RenderTexture> value);
        int32_t get_targetDisplay();
        Matrix4x4 get_worldToCameraMatrix();
        Matrix4x4 get_projectionMatrix();

        Vector3 WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye);
        Vector3 WorldToViewportPoint(Vector3 position, MonoOrStereoscopicEye eye);
        Vector3 ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye);
        Vector3 ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye);
        Vector3 WorldToScreenPoint(Vector3 position);
        Vector3 WorldToViewportPoint(Vector3 position);
        Vector3 ViewportToWorldPoint(Vector3 position);
        Vector3 ScreenToWorldPoint(Vector3 position);
        Vector3 ScreenToViewportPoint(Vector3 position);
        Vector3 ViewportToScreenPoint(Vector3 position);
        Ray ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye);
        Ray ScreenPointToRay(Vector3 position, MonoOrStereoscopicEye eye);
        Ray ScreenPointToRay(Vector3 position);
        // The hit game object, or null.
        mrt::Ref<GameObject> RaycastTry(Ray ray, float distance, int32_t layerMask);
        mrt::Ref<GameObject> RaycastTry2D(Ray ray, float distance, int32_t layerMask);
        void Render();

        static mrt::Ref<Camera> get_main();
        static mrt::Ref<Camera> get_current();
        static int32_t get_allCamerasCount();
        static mrt::Ref<mrt::Array<mrt::Ref<Camera>>> get_allCameras();
        // Null raises NullReferenceException, an array shorter than
        // allCamerasCount ArgumentException; otherwise the number written.
        static int32_t GetAllCameras(mrt::Ref<mrt::Array<mrt::Ref<Camera>>> cameras);

        // Called by the engine around each camera's culling and rendering.
        static void FireOnPreCull(mrt::Ref<Camera> cam);
        static void FireOnPreRender(mrt::Ref<Camera> cam);
        static void FireOnPostRender(mrt::Ref<Camera> cam);

        static mrt::Ref<CameraCallback> onPreCull;
        static mrt::Ref<CameraCallback> onPreRender;
        static mrt::Ref<CameraCallback> onPostRender;

        static void Bind(mrt::ClassBuilder<Camera>& c);
    };

    void RegisterCameraClasses(mrt::Assembly& coreModule);
}
