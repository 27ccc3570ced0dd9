#pragma once

// The office camera: a one-finger drag of the office sideways, a fling that
// snaps to the neighbouring camera stop, the view kept within the layout's
// scroll range, the vertical shift for the main screen, the blur switch of
// modal panels and world-to-canvas points for UI that follows the office.
//
// The office scene and the panel that carries the drag blockers sit above
// the flow; the holder reaches them through IOfficeScene and
// IOfficeDragPanel.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Math/Vector.h"
#include "game/plugin-helpers/BlurBehind.h"
#include "game/rules/DragBlockers.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    class AnimationCurve;
    class Camera;
    class Canvas;
    class Transform;
}

namespace Game
{
    class GameDirector;
    class IPanelHost;

    // What the holder asks of the office scene every frame.
    class IOfficeScene
    {
    public:
        virtual ~IOfficeScene() = default;
        // The horizontal scroll range (a, b) of the layout of that office
        // level; false when the scene has no such layout.
        virtual bool TryGetScrollRange(int32_t level, float& a, float& b) = 0;
        // The transform of camera stop 0, 1 or 2, or null.
        virtual mrt::Ref<VezozEngine::Transform> GetStop(int32_t stop) = 0;
        // The scroll indicator: the target's place in the range, 0..1.
        virtual void SetRoomFromScroll(float fraction) = 0;
    };

    // The panel over the office in which a drag may begin.
    class IOfficeDragPanel : public mrt::Object
    {
        MRT_CLASS(IOfficeDragPanel, mrt::Object)
    public:
        virtual bool IsVisible() { return false; }
        // An open entry list takes the finger: the office does not drag.
        virtual bool HasOpenList() { return false; }
        virtual mrt::Ref<DragBlockChecker> GetDragBlockChecker() { return nullptr; }
    };

    class CameraHolder final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(CameraHolder, VezozEngine::MonoBehaviour)
    public:
        using BlurHandler = mrt::Action<bool>;

        static constexpr const char* kShiftTag = "office camera shift";

        struct DragSample
        {
            float x = 0;
            float t = 0;
        };

        CameraHolder();

        mrt::Ref<IPanelHost> PanelHost;
        // The office view; it answers IOfficeScene.
        mrt::Ref<VezozEngine::MonoBehaviour> OfficeScene;
        mrt::Ref<GameDirector> Director;
        // The blur-behind effect on the UI camera; without one only
        // BlurChanged is raised.
        mrt::Ref<PluginHelpers::BlurBehind> Blur;
        mrt::Ref<mrt::List<VezozEngine::Vector2>> Presets;
        float FollowSpeed = 20.0f;
        float FlingThreshold = 10.0f;
        float ShiftFromY = 0.0f;
        float ShiftToY = 0.0f;
        mrt::Ref<VezozEngine::AnimationCurve> ShiftCurve;
        float ShiftSeconds = 0.3f;
        float ShiftDelaySeconds = 0.0f;

        void Start();
        void LateUpdate();

        const mrt::Ref<VezozEngine::Camera>& get_Camera() const { return camera; }
        void set_Camera(const mrt::Ref<VezozEngine::Camera>& value) { camera = value; }
        VezozEngine::Vector2 GetCameraPosition2D();
        VezozEngine::Vector3 GetCameraPosition();
        float GetCameraY();
        void SetCameraPosition(float x, float y);
        void SetCameraX(float x);
        void SetCameraY(float y);
        void SetTargetX(float x, bool animate);
        float get_TargetX() const { return targetX; }
        void MoveToPreset(int32_t which);
        void SetBlurActive(bool on);
        static bool IsBlurSupported();
        bool get_Shifted() const { return shifted; }
        void set_Shifted(bool value);
        VezozEngine::Vector2 WorldToCanvasPoint(const mrt::Ref<VezozEngine::Canvas>& canvas, VezozEngine::Vector3 world);
        float get_LastDragDelta() const { return lastDragDelta; }
        void set_LastDragDelta(float value) { lastDragDelta = value; }
        void add_BlurChanged(const mrt::Ref<BlurHandler>& handler);
        void remove_BlurChanged(const mrt::Ref<BlurHandler>& handler);

        // Among stops 0..2 the one nearest the camera's x (ties keep the lower
        // index); a side-room stop whose room is closed gives stop 1.
        int32_t NearestStop();
        // Screen widths a second from the first sample to the last, positive
        // for a finger moving left; 0 with fewer than two samples, infinite
        // for two taken at one time.
        static float SwipeSpeed(const std::vector<DragSample>& samples);
        bool IsStopAvailable(int32_t stop);

        static void Bind(mrt::ClassBuilder<CameraHolder>& c);

    private:
        IOfficeScene* Scene() const;
        float StopX(int32_t stop);
        void UpdateDrag(float a, float b);

        mrt::Ref<VezozEngine::Camera> camera;
        VezozEngine::Vector3 lastPointer;
        bool wasTouching = false;
        float targetX = 0.0f;
        float lastDragDelta = 0.0f;
        mrt::Ref<IOfficeDragPanel> dragPanel;
        mrt::Ref<BlurHandler> BlurChanged;
        bool dragAllowed = false;
        bool shifted = false;
        std::vector<DragSample> samples;
    };

    void RegisterCameraHolderClasses(mrt::Assembly& assembly);
}
