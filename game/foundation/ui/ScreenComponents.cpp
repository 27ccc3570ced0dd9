/*
 * Adapts canvases, edge-anchored rects and cameras to the screen they run on. DeviceScreen sorts
 * the device by its generation number and physical diagonal; CanvasScalerFit picks a reference
 * resolution from that answer, and EdgeInset uses it to decide whether to shift its rect at all.
 * The two camera components stand apart: one follows the view's corner each frame, the other
 * renders a camera through a material into a texture once per request.
 */
#include "game/foundation/ui/ScreenComponents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Graphics/Graphics.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/iOS/Device.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        constexpr std::array<int32_t, 4> kListedGenerations{39, 42, 40, 41};
        const VE::Vector2 kListedReference(1618.0f, 910.0f);
        const VE::Vector2 kLargePhoneReference(1920.0f, 1080.0f);
        const VE::Vector2 kDefaultReference(1334.0f, 750.0f);
    }

    // DeviceScreen

    bool DeviceScreen::IsListedGeneration(int32_t generation)
    {
        return std::find(kListedGenerations.begin(), kListedGenerations.end(), generation) != kListedGenerations.end();
    }

    bool DeviceScreen::IsListedDevice() { return IsListedGeneration(VE::iOS::Device::get_generation()); }

    // Pixels divided by dots per inch give each side in inches, and the root of the squares gives
    // the diagonal. For example 2400 x 1080 at 400 dpi is 6.0 by 2.7 inches, about 6.58 across,
    // which is just over the large-phone limit.
    float DeviceScreen::DiagonalInches()
    {
        const float dpi = VE::Screen::get_dpi();
        const float w = static_cast<float>(VE::Screen::get_width()) / dpi;
        const float h = static_cast<float>(VE::Screen::get_height()) / dpi;
        return std::sqrt(w * w + h * h);
    }

    // A listed generation is never a large phone, whatever its diagonal, so the two classes cannot
    // overlap. The limit is exclusive: exactly 6.5 inches is not large.
    bool DeviceScreen::IsLargePhoneFor(int32_t generation, float diagonalInches)
    {
        return !IsListedGeneration(generation) && diagonalInches > 6.5f;
    }

    bool DeviceScreen::IsLargePhone() { return IsLargePhoneFor(VE::iOS::Device::get_generation(), DiagonalInches()); }

    // CanvasScalerFit

    mrt::Ref<VE::UI::CanvasScaler> CanvasScalerFit::GetScaler()
    {
        // A scaler assigned beforehand is kept; the lookup runs only when the reference is null or
        // its object has been destroyed.
        if (!VE::Object::op_Implicit(scaler))
            CacheScaler();
        return scaler;
    }

    void CanvasScalerFit::CacheScaler() { scaler = get_gameObject()->GetComponent<VE::UI::CanvasScaler>(); }

    void CanvasScalerFit::Start()
    {
        // Without a live activator the canvas keeps its own scaler settings and this component
        // stays enabled.
        if (!VE::Object::op_Implicit(activator))
            return;
        Fit(GetScaler());
        set_enabled(false);
    }

    // Passing false for allowListed gives a listed device the default resolution, since
    // IsLargePhone is false for it as well.
    VE::Vector2 CanvasScalerFit::GetReferenceResolution(bool allowListed)
    {
        if (allowListed && DeviceScreen::IsListedDevice())
            return kListedReference;
        return DeviceScreen::IsLargePhone() ? kLargePhoneReference : kDefaultReference;
    }

    void CanvasScalerFit::Fit(const mrt::Ref<VE::UI::CanvasScaler>& scaler)
    {
        if (!scaler)
            mrt::ThrowNullReference();
        scaler->set_uiScaleMode(VE::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        const VE::Vector2 reference = GetReferenceResolution(true);
        scaler->set_referenceResolution(reference);
        const float screenAspect = static_cast<float>(VE::Screen::get_width()) / static_cast<float>(VE::Screen::get_height());
        const VE::Vector2 set = scaler->get_referenceResolution();
        // The reference resolutions are all about 1.78 wide to high. A 2400 x 1080 screen has an
        // aspect of 2.22, so it is wider and the canvas scales by height alone; on a narrower or
        // equal screen the scaler's existing match value is left as it was.
        if (screenAspect > set.x / set.y)
            scaler->set_matchWidthOrHeight(1.0f);
    }

    void CanvasScalerFit::Bind(mrt::ClassBuilder<CanvasScalerFit>& c)
    {
        c.Field("activator", &CanvasScalerFit::activator);
        c.Field("scaler", &CanvasScalerFit::scaler);
        c.Method("Start", &CanvasScalerFit::Start);
    }

    // EdgeInset

    EdgeInset::EdgeInset() { log = TallowinCommonCore::Logger::For<EdgeInset>(); }

    int32_t EdgeInset::GetOrientation() { return VE::Screen::get_orientation(); }

    void EdgeInset::Start()
    {
        // The position is saved before the first Apply because Apply computes from it. Each later
        // shift starts from this origin, so turning the device repeatedly does not add up offsets.
        const VE::Vector2 start = get_CachedRectTransform()->get_anchoredPosition();
        initialPosition = VE::Vector3(start.x, start.y, 0.0f);
        lastOrientation = GetOrientation();
        Apply();
        // On other devices Apply does nothing, so the component turns itself off and Update stops
        // polling the orientation.
        if (!DeviceScreen::IsListedDevice())
            set_enabled(false);
    }

    void EdgeInset::Update()
    {
        const int32_t orientation = GetOrientation();
        if (orientation == lastOrientation)
            return;
        Apply();
        lastOrientation = orientation;
    }

    void EdgeInset::Apply()
    {
        if (!DeviceScreen::IsListedDevice())
            return;
        // Offsets move a rect inward: left anchors add to x, right anchors subtract. Left anchors
        // shift in every orientation except landscape right, and right anchors only in landscape
        // right, unless alwaysOffset is set. With an offset of 44, a left rect starting at x 20
        // goes to 64 and a right one starting at -20 goes to -64.
        const bool landscapeRight = GetOrientation() == kLandscapeRight;
        const VE::Vector2 start(initialPosition.x, initialPosition.y);
        const mrt::Ref<VE::RectTransform> rect = get_CachedRectTransform();
        switch (anchor)
        {
        case UpperLeft:
        case MiddleLeft:
        case LowerLeft:
            rect->set_anchoredPosition(landscapeRight && !alwaysOffset ? start : VE::Vector2(start.x + offset, start.y));
            break;
        case UpperRight:
        case MiddleRight:
        case LowerRight:
            rect->set_anchoredPosition(!landscapeRight && !alwaysOffset ? start : VE::Vector2(start.x - offset, start.y));
            break;
        // Any other anchor has no side to move away from, so the position stays and the error is
        // logged on each Apply.
        default:
            log->Error(std::string(kCentreAnchorError) + std::to_string(anchor));
            break;
        }
    }

    void EdgeInset::Bind(mrt::ClassBuilder<EdgeInset>& c)
    {
        // Only the configured values are bound; initialPosition and lastOrientation are set again
        // by Start.
        c.Field("anchor", &EdgeInset::anchor);
        c.Field("alwaysOffset", &EdgeInset::alwaysOffset);
        c.Field("offset", &EdgeInset::offset);
        c.Method("Start", &EdgeInset::Start);
        c.Method("Update", &EdgeInset::Update);
    }

    // CameraCornerAnchor

    void CameraCornerAnchor::LateUpdate()
    {
        if (!camera)
            mrt::ThrowNullReference();
        // The orthographic size is half the view's height, and multiplied by the aspect it is half
        // the width. Size 5 on a 1920 x 1080 screen gives (8.89, 5), the upper right corner of a
        // view centred on the origin. It is recomputed each frame, so changes of size or
        // resolution are followed.
        const float size = camera->get_orthographicSize();
        const float aspect = static_cast<float>(VE::Screen::get_width()) / static_cast<float>(VE::Screen::get_height());
        get_transform()->set_position(VE::Vector3(size * aspect, size, 0.0f));
    }

    void CameraCornerAnchor::Bind(mrt::ClassBuilder<CameraCornerAnchor>& c)
    {
        c.Field("camera", &CameraCornerAnchor::camera);
        c.Method("LateUpdate", &CameraCornerAnchor::LateUpdate);
    }

    // Enabling the component is what requests a capture. Update disables it again but leaves
    // active alone, so active can be true while nothing is pending, and setting true once more
    // requests another capture.
    void CameraRenderCapture::set_active(bool value)
    {
        active = value;
        set_enabled(value);
    }

    void CameraRenderCapture::Update()
    {
        if (!output || !cameraHolder)
            mrt::ThrowNullReference();
        // The old pixels need not be preserved, since the blit below writes the output anew.
        output->DiscardContents();
        const mrt::Ref<VE::Camera> camera = cameraHolder->get_Camera();
        if (!camera)
            mrt::ThrowNullReference();
        // The camera is pointed at the source texture for this one render, then its target is
        // cleared so that its normal rendering goes to the screen again.
        camera->set_targetTexture(source);
        camera->Render();
        camera->set_targetTexture(nullptr);
        // Pass -1 runs all the passes of the material. The blit has to follow the render, which
        // fills its source.
        VE::Graphics::Blit(source, output, material, -1);
        set_enabled(false);
    }

    void CameraRenderCapture::Bind(mrt::ClassBuilder<CameraRenderCapture>& c)
    {
        c.Field("cameraHolder", &CameraRenderCapture::cameraHolder);
        c.Field("spare", &CameraRenderCapture::spare);
        c.Field("material", &CameraRenderCapture::material);
        c.Field("source", &CameraRenderCapture::source);
        c.Field("output", &CameraRenderCapture::output);
        c.Field("active", &CameraRenderCapture::active);
        c.Method("Update", &CameraRenderCapture::Update);
        c.Method("get_output", &CameraRenderCapture::get_output);
        c.Method("get_active", &CameraRenderCapture::get_active);
        c.Method("set_active", &CameraRenderCapture::set_active);
    }

    void RegisterScreenComponentClasses(mrt::Assembly& a)
    {
        a.Register<CanvasScalerFit>("Game", "CanvasScalerFit");
        a.Register<EdgeInset>("Game", "EdgeInset");
        a.Register<CameraCornerAnchor>("Game", "CameraCornerAnchor");
        a.Register<CameraHolderBase>("Game", "CameraHolderBase");
        a.Register<CameraRenderCapture>("Game", "CameraRenderCapture");
    }
}
