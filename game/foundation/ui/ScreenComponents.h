#pragma once

// Components that adapt the screens to the device: the canvas fit (the
// reference resolution for the device class), the edge inset of elements on
// the listed notched generations, and the upper right corner of an
// orthographic camera. DeviceScreen holds the device classes, which the
// application root answers from too.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/ui/Layout/CanvasScaler.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    struct DeviceScreen
    {
        // The notched generations: 39 to 42.
        static bool IsListedGeneration(int32_t generation);
        static bool IsListedDevice();
        static float DiagonalInches();
        // A phone outside the list with a diagonal above 6.5 inches.
        static bool IsLargePhoneFor(int32_t generation, float diagonalInches);
        static bool IsLargePhone();
    };

    class CanvasScalerFit : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(CanvasScalerFit, VezozEngine::MonoBehaviour)
    public:
        // The canvas is fitted only when this is assigned.
        mrt::Ref<VezozEngine::Object> activator;

        mrt::Ref<VezozEngine::UI::CanvasScaler> GetScaler();
        void CacheScaler();
        void Start();

        // Scales with the screen size from the device's reference; a screen
        // wider than the reference matches its height.
        static void Fit(const mrt::Ref<VezozEngine::UI::CanvasScaler>& scaler);
        static VezozEngine::Vector2 GetReferenceResolution(bool allowListed);

        static void Bind(mrt::ClassBuilder<CanvasScalerFit>& c);

    private:
        mrt::Ref<VezozEngine::UI::CanvasScaler> scaler;
    };

    class EdgeInset : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(EdgeInset, TallowinCommonCore::CommonBehaviour)
    public:
        enum Anchor : int32_t
        {
            UpperLeft = 0,
            UpperCenter = 1,
            UpperRight = 2,
            MiddleLeft = 3,
            MiddleCenter = 4,
            MiddleRight = 5,
            LowerLeft = 6,
            LowerCenter = 7,
            LowerRight = 8,
        };
        static constexpr int32_t kLandscapeRight = 4;
        static constexpr const char* kCentreAnchorError = "EdgeInset: only a left or right anchor can be inset; anchor ";

        EdgeInset();

        mrt::Ref<TallowinCommonCore::Logger> log;
        int32_t anchor = UpperLeft;
        bool alwaysOffset = false;
        float offset = 55.0f;
        VezozEngine::Vector3 initialPosition{0.0f, 0.0f, 0.0f};
        int32_t lastOrientation = 0;

        static int32_t GetOrientation();
        void Start();
        void Update();
        void Apply();

        static void Bind(mrt::ClassBuilder<EdgeInset>& c);
    };

    // Pins its object to the upper right corner of the camera's view.
    class CameraCornerAnchor : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(CameraCornerAnchor, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::Camera> camera;

        void LateUpdate();

        static void Bind(mrt::ClassBuilder<CameraCornerAnchor>& c);
    };

    // The office camera's holder as the foundation sees it: the camera it
    // holds. The office camera's behaviour (the flow's camera holder)
    // derives from it; without one it holds none.
    class CameraHolderBase : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(CameraHolderBase, TallowinCommonCore::CommonBehaviour)
    public:
        virtual mrt::Ref<VezozEngine::Camera> get_Camera() { return nullptr; }
    };

    // Renders the held camera once into `source` and passes it through
    // `material` into `output`, then switches itself off; switched on again
    // it captures once more.
    class CameraRenderCapture : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(CameraRenderCapture, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<CameraHolderBase> cameraHolder;
        // Kept with the scenes that set it; the capture does not read it.
        mrt::Ref<VezozEngine::Object> spare;
        mrt::Ref<VezozEngine::Material> material;
        mrt::Ref<VezozEngine::RenderTexture> source;
        mrt::Ref<VezozEngine::RenderTexture> output;
        bool active = false;

        mrt::Ref<VezozEngine::RenderTexture> get_output() const { return output; }
        bool get_active() const { return active; }
        void set_active(bool value);
        // One capture, in the frame after it was switched on.
        void Update();

        static void Bind(mrt::ClassBuilder<CameraRenderCapture>& c);
    };

    void RegisterScreenComponentClasses(mrt::Assembly& assembly);
}
