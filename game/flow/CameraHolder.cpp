/*
 * Each frame LateUpdate reads the finger, lets UpdateDrag move a wanted x (targetX) and eases the
 * real camera towards it, then reports the target's place in the scroll range to the office scene.
 * Drag, fling and SetTargetX meet only in targetX, so the camera glides the same way whichever of
 * them set it. Vertical movement is separate: a tagged coroutine started by set_Shifted writes the
 * camera's y. Presets move the holder's own transform, not the camera's. Scene, camera and stops
 * may each be null, and the methods then fall back to a neutral result.
 */
#include "game/flow/CameraHolder.h"

#include <cmath>
#include <limits>

#include "game/flow/GameDirector.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/TouchInput.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/flow/AppRoot.h"
#include "game/rules/DragBlockers.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/engine/iOS/Device.h"
#include "Platform/Coroutines/CoroutineScheduler.h"
#include "Platform/Injection/Injectable.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // A full window holds five samples, so the fling speed reflects the end of the gesture and
        // not a long slow drag before it.
        constexpr int32_t kMaxSamples = 5;
        // World units the target may pass either end of the scroll range while the finger is down.
        constexpr float kDragMargin = 5.0f;
    }

    CameraHolder::CameraHolder() : Presets(mrt::New<mrt::List<VE::Vector2>>()) {}

    // Null both when no scene is set and when the behaviour does not implement IOfficeScene, so
    // callers test the result before use.
    IOfficeScene* CameraHolder::Scene() const { return dynamic_cast<IOfficeScene*>(OfficeScene.Get()); }

    void CameraHolder::Start()
    {
        // PanelHost has to be injected before Start; without it the whole object is switched off.
        if (!PanelHost)
        {
            get_gameObject()->SetActive(false);
            return;
        }
        MoveToPreset(0);
        // Listeners of BlurChanged receive true and then false, and the effect ends switched off.
        SetBlurActive(true);
        SetBlurActive(false);
        lastPointer = TouchInput::get_PointerPosition();
        lastDragDelta = 0;
        // SetBlurActive leaves the effect alone on unsupported devices, so it is disabled directly
        // here.
        if (!IsBlurSupported() && VE::Object::op_Inequality(Blur, nullptr))
            Blur->set_enabled(false);
    }

    void CameraHolder::LateUpdate()
    {
        if (!Director || !Director->Company)
            return;
        IOfficeScene* scene = Scene();
        float a = 0;
        float b = 0;
        if (!scene || !scene->TryGetScrollRange(Director->Company->officeLevel, a, b))
            return;
        // Zeroed before the drag is read, so a frame in which the finger does not move the office
        // reports 0.
        lastDragDelta = 0;
        if (!dragPanel && PanelHost)
            dragPanel = mrt::Cast<IOfficeDragPanel>(PanelHost->FindPanel(mrt::TypeOf<IOfficeDragPanel>::Get()));
        if (dragPanel && dragPanel->IsVisible())
        {
            const bool touching = TouchInput::IsTouching();
            if (!dragPanel->HasOpenList())
                UpdateDrag(a, b);
            if (VE::Object::op_Inequality(camera, nullptr))
            {
                // An eased follow: at FollowSpeed 20 and a 0.016 s frame, t is 0.32 and the camera
                // covers 32% of the remaining way. From 0.05 s upwards the clamp gives 1, so a
                // slow frame lands on the target without overshooting.
                const float t = VE::Mathf::Clamp01(VE::Time::get_deltaTime() * FollowSpeed);
                SetCameraX(VE::Mathf::Lerp(GetCameraPosition().x, targetX, t));
            }
            // Stored after UpdateDrag, which compares this frame's pointer and touch with the
            // previous frame's.
            lastPointer = TouchInput::get_PointerPosition();
            wasTouching = touching;
        }
        // The target's fraction of the range: a = -10, b = 10 and targetX = 5 give 15 / 20 = 0.75.
        // A range of no width would divide by zero, so it reports the middle.
        scene->SetRoomFromScroll(VE::Mathf::Approximately(a, b) ? 0.5f : (targetX - a) / (b - a));
    }

    // Works in three phases told apart by wasTouching and touching: press decides whether this
    // touch may drag, hold moves the target, release picks a stop.
    void CameraHolder::UpdateDrag(float a, float b)
    {
        const bool touching = TouchInput::IsTouching();
        const VE::Vector3 pointer = TouchInput::get_PointerPosition();
        if (!wasTouching && touching)
        {
            samples.clear();
            const mrt::Ref<DragBlockChecker> checker = dragPanel->GetDragBlockChecker();
            // The point is tested once, at the press; a finger that later slides over a blocker
            // goes on dragging. A panel without a checker blocks nothing.
            dragAllowed = VE::Object::op_Equality(checker, nullptr) || checker->IsPointFree(nullptr, pointer.x, pointer.y);
            // Taking the camera's present x as target ends a glide still under way, so the office
            // stops under the finger.
            if (dragAllowed)
                targetX = GetCameraPosition().x;
        }
        else if (wasTouching && touching && dragAllowed)
        {
            const VE::Vector3 delta = pointer - lastPointer;
            // Subtracting two converted points cancels the camera's own position and leaves the
            // drag in world units. The order reverses the sign: if 100 pixels span 1 unit, a
            // finger moving 100 pixels right lowers targetX by 1, and the office follows the
            // finger.
            if (VE::Object::op_Inequality(camera, nullptr))
                targetX += (camera->ScreenToWorldPoint(VE::Vector3(0, 0, 0)) - camera->ScreenToWorldPoint(delta)).x;
            // Dividing by the screen width makes FlingThreshold independent of the resolution.
            samples.push_back({pointer.x / static_cast<float>(VE::Screen::get_width()), VE::Time::get_time()});
            lastDragDelta = delta.x;
            if (samples.size() > static_cast<size_t>(kMaxSamples))
                samples.erase(samples.begin());
        }
        else if (wasTouching && !touching && dragAllowed)
        {
            // The stop is chosen from where the camera is, not from targetX. From stop 1 with
            // threshold 10, a speed of 12 leads to stop 2 and -12 to stop 0; if that neighbour is
            // closed or out of range, the nearest stop is kept.
            const float speed = SwipeSpeed(samples);
            int32_t stop = NearestStop();
            if (std::fabs(speed) > FlingThreshold)
            {
                const int32_t step = speed > 0 ? 1 : -1;
                if (IsStopAvailable(stop + step))
                    stop += step;
            }
            targetX = StopX(stop);
        }
        // Only a held finger is clamped; after release the target is the stop's exact x.
        // std::clamp needs a - 5 to be no greater than b + 5.
        if (touching)
            targetX = std::clamp(targetX, a - kDragMargin, b + kDragMargin);
    }

    float CameraHolder::SwipeSpeed(const std::vector<DragSample>& samples)
    {
        if (samples.size() < 2)
            return 0;
        const DragSample& first = samples.front();
        const DragSample& last = samples.back();
        // From x 0.8 at 1.00 s to x 0.5 at 1.02 s gives 0.3 / 0.02, about 15.
        return (first.x - last.x) / std::fabs(first.t - last.t);
    }

    bool CameraHolder::IsStopAvailable(int32_t stop)
    {
        // Without a director, company or progress only the middle stop is open.
        const CompanyProgress* progress = Director && Director->Company ? Director->Company->progress.Get() : nullptr;
        switch (stop)
        {
        case 0: return progress && progress->LabAOpen;
        case 1: return true;
        case 2: return progress && progress->LabBOpen;
        default: return false;
        }
    }

    float CameraHolder::StopX(int32_t stop)
    {
        IOfficeScene* scene = Scene();
        const mrt::Ref<VE::Transform> t = scene ? scene->GetStop(stop) : nullptr;
        // A missing stop returns the current target, so the camera stays where it was heading.
        return VE::Object::op_Equality(t, nullptr) ? targetX : t->get_position().x;
    }

    int32_t CameraHolder::NearestStop()
    {
        const float x = GetCameraPosition().x;
        int32_t nearest = 1;
        float best = std::numeric_limits<float>::infinity();
        for (int32_t stop = 0; stop < 3; ++stop)
        {
            IOfficeScene* scene = Scene();
            const mrt::Ref<VE::Transform> t = scene ? scene->GetStop(stop) : nullptr;
            // Missing stops are skipped; if none exists the starting value 1 stands.
            if (VE::Object::op_Equality(t, nullptr))
                continue;
            const float d = std::fabs(t->get_position().x - x);
            if (d < best)
            {
                best = d;
                nearest = stop;
            }
        }
        return IsStopAvailable(nearest) ? nearest : 1;
    }

    VE::Vector3 CameraHolder::GetCameraPosition()
    {
        // Without a camera the result is a default vector, which callers cannot tell from a real
        // position.
        return VE::Object::op_Equality(camera, nullptr) ? VE::Vector3() : camera->get_transform()->get_position();
    }

    VE::Vector2 CameraHolder::GetCameraPosition2D()
    {
        const VE::Vector3 p = GetCameraPosition();
        return VE::Vector2(p.x, p.y);
    }

    float CameraHolder::GetCameraY() { return GetCameraPosition().y; }

    void CameraHolder::SetCameraPosition(float x, float y)
    {
        // Sets a fixed z of -10, while SetCameraX and SetCameraY keep the z they find.
        if (VE::Object::op_Inequality(camera, nullptr))
            camera->get_transform()->set_position(VE::Vector3(x, y, -10.0f));
    }

    void CameraHolder::SetCameraX(float x)
    {
        if (VE::Object::op_Equality(camera, nullptr))
            return;
        const VE::Vector3 p = GetCameraPosition();
        camera->get_transform()->set_position(VE::Vector3(x, p.y, p.z));
    }

    void CameraHolder::SetCameraY(float y)
    {
        if (VE::Object::op_Equality(camera, nullptr))
            return;
        const VE::Vector3 p = GetCameraPosition();
        camera->get_transform()->set_position(VE::Vector3(p.x, y, p.z));
    }

    void CameraHolder::SetTargetX(float x, bool animate)
    {
        // With animate true only the target changes, and LateUpdate glides there while the drag
        // panel is visible.
        targetX = x;
        if (!animate)
            SetCameraX(x);
    }

    void CameraHolder::MoveToPreset(int32_t which)
    {
        // A running shift is stopped even when the index turns out to be invalid.
        corokit::CoroutineScheduler::StopByTag(kShiftTag);
        if ((which != 0 && which != 1) || !Presets || which >= Presets->Count())
            return;
        const VE::Vector2 preset = (*Presets)[which];
        const mrt::Ref<VE::Transform> t = get_transform();
        t->set_position(VE::Vector3(preset.x, preset.y, t->get_position().z));
    }

    void CameraHolder::SetBlurActive(bool on)
    {
        // Listeners hear of the switch on every device; only the effect itself depends on support.
        if (BlurChanged)
            BlurChanged->Invoke(on);
        if (IsBlurSupported() && VE::Object::op_Inequality(Blur, nullptr))
            Blur->SetActive(on);
    }

    bool CameraHolder::IsBlurSupported()
    {
        const int32_t generation = VE::iOS::Device::get_generation();
        return generation != 19 && generation != 20 && generation != 23;
    }

    void CameraHolder::set_Shifted(bool value)
    {
        // On large screens nothing changes, not even the value get_Shifted returns.
        if (AppRoot::IsLargeScreen())
            return;
        shifted = value;
        // Stopping the earlier run first keeps two tweens from writing the camera's y in turn.
        corokit::CoroutineScheduler::StopByTag(kShiftTag);
        // The weak reference lets a running tween outlast the holder without keeping it alive; its
        // steps then do nothing.
        const mrt::Ref<FloatAction> step = FloatAction::FromCallable([self = mrt::WeakRef<CameraHolder>(mrt::Ref<CameraHolder>(this))](float t) {
            const mrt::Ref<CameraHolder> holder = self.Lock();
            if (VE::Object::op_Equality(holder, nullptr))
                return;
            // Without a curve the shift is linear: from 0 to 4, t = 0.25 gives y = 1.
            const float eased = holder->ShiftCurve ? holder->ShiftCurve->Evaluate(t) : t;
            holder->SetCameraY(VE::Mathf::Lerp(holder->ShiftFromY, holder->ShiftToY, eased));
        });
        // Shifting in runs from 0 to 1 after the delay; shifting back runs from 1 to 0 at once.
        if (value)
            corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, 0, 1, ShiftSeconds, ShiftDelaySeconds), std::string(kShiftTag));
        else
            corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, 1, 0, ShiftSeconds, 0), std::string(kShiftTag));
    }

    VE::Vector2 CameraHolder::WorldToCanvasPoint(const mrt::Ref<VE::Canvas>& canvas, VE::Vector3 world)
    {
        const VE::Vector2 screen = VE::RectTransformUtility::WorldToScreenPoint(camera, world);
        const float scale = VE::Object::op_Equality(canvas, nullptr) ? 1.0f : canvas->get_scaleFactor();
        // Screen pixels become canvas units: (300, 150) at scale 1.5 gives (200, 100). A scale of
        // 0 returns the pixels undivided.
        return scale == 0 ? screen : VE::Vector2(screen.x / scale, screen.y / scale);
    }

    void CameraHolder::add_BlurChanged(const mrt::Ref<BlurHandler>& handler) { BlurChanged = BlurHandler::Combine(BlurChanged, handler); }

    void CameraHolder::remove_BlurChanged(const mrt::Ref<BlurHandler>& handler) { BlurChanged = BlurHandler::Remove(BlurChanged, handler); }

    void CameraHolder::Bind(mrt::ClassBuilder<CameraHolder>& c)
    {
        c.Field("PanelHost", &CameraHolder::PanelHost).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("Director", &CameraHolder::Director).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("OfficeScene", &CameraHolder::OfficeScene);
        c.Field("Blur", &CameraHolder::Blur);
        c.Field("Camera", &CameraHolder::camera);
        c.Field("Presets", &CameraHolder::Presets);
        c.Field("FollowSpeed", &CameraHolder::FollowSpeed);
        c.Field("FlingThreshold", &CameraHolder::FlingThreshold);
        c.Field("ShiftFromY", &CameraHolder::ShiftFromY);
        c.Field("ShiftToY", &CameraHolder::ShiftToY);
        c.Field("ShiftCurve", &CameraHolder::ShiftCurve);
        c.Field("ShiftSeconds", &CameraHolder::ShiftSeconds);
        c.Field("ShiftDelaySeconds", &CameraHolder::ShiftDelaySeconds);
        c.Method("Start", &CameraHolder::Start);
        c.Method("LateUpdate", &CameraHolder::LateUpdate);
    }

    void RegisterCameraHolderClasses(mrt::Assembly& a)
    {
        a.Register<CameraHolder>("Game", "CameraHolder");
        a.Register<IOfficeDragPanel>("Game", "IOfficeDragPanel");
    }
}
