/*
 * Takes one rendered frame, crops, shrinks and blurs it, and publishes the result to all shaders
 * as a global texture with the rectangle it covers. SetActive(true) only enables the component;
 * the next OnRenderImage does the capture, passes the frame on unchanged and disables the
 * component again, so the blur stays a still picture. The texture and its rectangle are shared by
 * the whole process, while the material belongs to each component. SetActive(false) frees both
 * texture and material. For cameras that fill part of their target, UpdateViewportVector rewrites
 * the published rectangle and RestoreViewportVector puts it back.
 */
#include "game/plugin-helpers/BlurBehind.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/plugin-helpers/BlurBehindNames.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/Graphics/Graphics.h"
#include "managed/engine/Scripting/EngineAttributes.h"

namespace Game::PluginHelpers
{
    namespace VE = VezozEngine;
    using VE::Rect;
    using VE::RenderTexture;
    using VE::Vector4;

    namespace
    {
        // Kept out of saving and out of asset unloading.
        constexpr VE::HideFlags kRuntimeOnly = static_cast<VE::HideFlags>(52);

        const char* const kNoImageEffects = "Blur behind: this device does not support image effects; the frame is shown unblurred.";
        const char* const kNoShader = "Blur behind: no blur shader is set; the frame is shown unblurred.";
        const char* const kUnsupportedShader = "Blur behind: the blur shader does not run on this device; the frame is shown unblurred.";

        // The blurred texture and the part of the target it shows, in fractions from 0 to 1. A
        // second component that captures overwrites both.
        struct Shared
        {
            mrt::Ref<RenderTexture> texture;
            Rect capture = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        };
        // For the process; never released at exit, after the engine.
        Shared& TheShared()
        {
            static Shared& s_Shared = *new Shared();
            return s_Shared;
        }

        float Clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
        // Exact comparison works here because CropRect divides whole pixel counts by the size: an
        // uncropped frame gives W / W, which is exactly 1.
        bool IsFullRect(const Rect& r) { return r.get_x() == 0.0f && r.get_y() == 0.0f && r.get_width() == 1.0f && r.get_height() == 1.0f; }
        int32_t LargerSide(int32_t width, int32_t height) { return height < width ? width : height; }
        Vector4 AsVector(const Rect& r) { return Vector4(r.get_x(), r.get_y(), r.get_width(), r.get_height()); }

        // The crop, shrink and blur passes all read this one parameter, each with its own meaning,
        // so it has to be set right before the Blit that uses it.
        void SetParameter(VE::Material& material, const Vector4& v) { material.SetVector(mrt::Str(BlurBehindNames::kParameter), v); }
        // One texel step and its opposite: a 200 x 100 texture gives (0.005, 0.01, -0.005, -0.01).
        void SetTexelParameter(VE::Material& material, RenderTexture& texture)
        {
            const VE::Vector2 texel = texture.get_texelSize();
            SetParameter(material, Vector4(texel.x, texel.y, -texel.x, -texel.y));
        }
        // Downsample starts its chain at a texture owned by its caller; this keeps that one from
        // being released along with the temporary ones.
        void ReleaseUnlessSame(const mrt::Ref<RenderTexture>& texture, const mrt::Ref<RenderTexture>& keep)
        {
            if (texture.Get() != keep.Get())
                RenderTexture::ReleaseTemporary(texture);
        }
    }

    // In the default rounding mode ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    float BlurBehind::Math::Nearest(float x) { return std::nearbyint(x); }

    // Adds a crop in fractions to an inset in pixels and returns fractions that lie on whole
    // pixels. The edges are rounded and clamped separately and the size is their difference. With
    // width 100, crop x 0.25 and width 0.5, inset x 10 and width -20, the left edge is 35 and the
    // right one 65, giving x 0.35 and width 0.3.
    Rect BlurBehind::Math::CropRect(Rect crop, Rect inset, int32_t width, int32_t height)
    {
        const float W = static_cast<float>(width), H = static_cast<float>(height);
        const float px = inset.get_x() + crop.get_x() * W, py = inset.get_y() + crop.get_y() * H;
        const float pw = inset.get_width() + crop.get_width() * W, ph = inset.get_height() + crop.get_height() * H;
        const float right = Clamp01(Nearest(px + pw) / W), top = Clamp01(Nearest(py + ph) / H);
        const float x = Clamp01(Nearest(px) / W), y = Clamp01(Nearest(py) / H);
        return Rect(x, y, right - x, top - y);
    }

    // Clamps before rounding, so a viewport that reaches past the target is cut at its edge: x 0.5
    // with width 0.75 on 100 pixels ends at 1 and keeps a width of 0.5.
    Rect BlurBehind::Math::SnapViewport(Rect v, int32_t width, int32_t height)
    {
        const float W = static_cast<float>(width), H = static_cast<float>(height);
        const float right = Nearest(Clamp01(v.get_x() + v.get_width()) * W) / W;
        const float top = Nearest(Clamp01(v.get_y() + v.get_height()) * H) / H;
        const float x = Nearest(Clamp01(v.get_x()) * W) / W, y = Nearest(Clamp01(v.get_y()) * H) / H;
        return Rect(x, y, right - x, top - y);
    }

    // Expresses the capture s in units of the viewport v. A capture of the whole target seen from
    // a viewport on the right half gets x = (0 - 0.5) / 0.5 = -1 and width 1 / 0.5 = 2. The
    // viewport's sides are divisors and must not be 0.
    Vector4 BlurBehind::Math::ViewportVector(Rect s, Rect v)
    {
        // The second component adds the viewport's y after the division,
        // unlike the first, which subtracts before it.
        return Vector4((s.get_x() - v.get_x()) / v.get_width(), s.get_y() / v.get_height() + v.get_y(), s.get_width() / v.get_width(),
                       s.get_height() / v.get_height());
    }

    // Counts how often the longer side must be halved until it no longer exceeds the matching side
    // of the target: 1920 to 480 takes 2 (960, 480), and so does 1920 to 500. The target must not
    // be negative, or the loop would not end; ComputeBlurSize keeps it at 1 or more.
    int32_t BlurBehind::Math::Halvings(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight)
    {
        const bool wide = fromHeight < fromWidth;
        int32_t c = wide ? fromWidth : fromHeight;
        const int32_t target = wide ? toWidth : toHeight;
        int32_t k = 0;
        while (target < c)
        {
            ++k;
            c /= 2;
        }
        return k;
    }

    BlurBehind::Math::Offsets BlurBehind::Math::IterationOffsets(int32_t i, int32_t iterations, float radius, bool percent, bool cropped,
                                                                 int32_t size, int32_t sourceSize, int32_t width, int32_t height)
    {
        // Each iteration reaches three times as far as the one before, and the last reaches radius
        // / 300. For a radius of 3 percent and three iterations that is about 0.0011, 0.0033 and
        // 0.01.
        float r = static_cast<float>(std::pow(3.0, i) * (radius / 300.0f) / std::pow(3.0, iterations - 1));
        // A radius in pixels becomes a fraction of the captured size: 30 pixels on 1000 give 0.1 *
        // 100 / 1000 = 0.01 in the last iteration. A percentage of a cropped capture is scaled up
        // to stay relative to the whole source, so it doubles when the crop halves the longer
        // side.
        if (!percent)
            r = r * (100.0f / static_cast<float>(size));
        else if (cropped)
            r = r * (static_cast<float>(sourceSize) / static_cast<float>(size));
        // The direction turns a little with each iteration, staying below 45 degrees: three
        // iterations use 0, 15 and 30 degrees.
        const float a = static_cast<float>(i) * 0.7853982f / static_cast<float>(iterations);
        const float dx = std::sin(a) * r, dy = std::cos(a) * r;
        // Offsets are fractions of the texture, so the shorter side needs a larger one to cover
        // the same number of pixels. A 200 x 100 texture gets sx = 1 and sy = 2.
        const float sx = height < width ? 1.0f : static_cast<float>(height) / static_cast<float>(width);
        const float sy = height < width ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
        // The two directions are perpendicular, and each vector holds an offset with its opposite.
        return {Vector4(dx * sx, dy * sy, -(dx * sx), -(dy * sy)), Vector4(dy * sx, -(dx * sy), -(dy * sx), dx * sy)};
    }

    namespace
    {
        // Captures switched on and not yet given their frame.
        int32_t s_WaitingCaptures = 0;
    }

    // Stays true from SetActive(true) until that component has had its frame, is switched off or
    // is destroyed.
    bool BlurBehind::IsCaptureWaiting() { return s_WaitingCaptures > 0; }

    // Withdraws a pending request; otherwise the count would never return to 0 and
    // IsCaptureWaiting would stay true.
    BlurBehind::~BlurBehind() { SetWaiting(false); }

    // The count moves only when the state changes, so switching on twice still counts as one
    // waiting capture.
    void BlurBehind::SetWaiting(bool waiting)
    {
        if (m_Waiting != waiting)
            s_WaitingCaptures += waiting ? 1 : -1;
        m_Waiting = waiting;
    }

    void BlurBehind::SetActive(bool on)
    {
        m_Switch = on;
        SetWaiting(on);
        if (on)
        {
            set_enabled(true);
            return;
        }
        // A capture still waiting for its frame would publish a blur after
        // the switch went off.
        set_enabled(false);
        ReleaseResources();
    }

    void BlurBehind::OnRenderImage(mrt::Ref<RenderTexture> source, mrt::Ref<RenderTexture> destination) { RenderImage(source, destination); }

    void BlurBehind::RenderImage(const mrt::Ref<RenderTexture>& source, const mrt::Ref<RenderTexture>& destination)
    {
        // Cleared before the support checks, so a device that cannot blur does not leave others
        // waiting for a capture.
        SetWaiting(false);
        // The frame must still reach the destination when no blur can be made. Disabling the
        // component also keeps the reason from being logged again on each frame.
        if (!IsEffectSupported() || !EnsureMaterial())
        {
            set_enabled(false);
            VE::Graphics::Blit(source, destination);
            return;
        }
        const mrt::Ref<RenderTexture> cropped = CropToCaptureRect(source);
        const int32_t size = LargerSide(cropped->get_width(), cropped->get_height());
        UpdateIterations(size);
        const Size blur = ComputeBlurSize(source->get_width(), source->get_height(), cropped->get_width(), cropped->get_height());
        // May replace the shared texture, so the reference to it is taken afterwards.
        EnsureBlurTexture(blur.width, blur.height, cropped->get_format());
        const mrt::Ref<RenderTexture> blurred = TheShared().texture;
        Downsample(cropped, blurred);
        // Noted before the release because the blur offsets below still depend on it. An uncropped
        // frame is the caller's own texture and is not released here.
        const bool wasCropped = cropped.Get() != source.Get();
        if (wasCropped)
            RenderTexture::ReleaseTemporary(cropped);
        // With no radius or no iterations, the shrunken copy is already the result.
        if (iterations > 0 && radius > 0.0f)
        {
            mrt::Ref<RenderTexture> t = RenderTexture::GetTemporary(blur.width, blur.height, 0, blurred->get_format());
            t->set_filterMode(VE::FilterMode::Bilinear);
            const int32_t sourceSize = LargerSide(source->get_width(), source->get_height());
            for (int32_t i = 0; i < iterations; ++i)
            {
                // Each iteration blurs into t along one direction and back along the other, so the
                // result ends up in the shared texture whatever the number of iterations.
                const Math::Offsets d =
                    Math::IterationOffsets(i, iterations, radius, radiusInPercent, wasCropped, size, sourceSize, blur.width, blur.height);
                SetParameter(*m_Material, d.first);
                VE::Graphics::Blit(blurred, t, m_Material, BlurBehindNames::kPassBlur);
                // Its contents have just been read and the next pass overwrites them, so the
                // graphics driver need not preserve them.
                blurred->DiscardContents();
                SetParameter(*m_Material, d.second);
                VE::Graphics::Blit(t, blurred, m_Material, BlurBehindNames::kPassBlur);
                t->DiscardContents();
            }
            RenderTexture::ReleaseTemporary(t);
        }
        VE::Graphics::Blit(source, destination);
        set_enabled(false);
    }

    bool BlurBehind::IsEffectSupported()
    {
        if (VE::SystemInfo::get_supportsImageEffects())
            return true;
        VE::Debug::Log(mrt::Str(kNoImageEffects));
        return false;
    }

    // The material is kept until ReleaseResources, so a shader assigned later takes effect only
    // after the component has been switched off and on again.
    bool BlurBehind::EnsureMaterial()
    {
        if (m_Material)
            return true;
        if (!VE::Object::op_Implicit(shader))
        {
            VE::Debug::Log(mrt::Str(kNoShader));
            return false;
        }
        if (!shader->get_isSupported())
        {
            VE::Debug::Log(mrt::Str(kUnsupportedShader));
            return false;
        }
        m_Material = VE::Material::New(shader);
        m_Material->set_hideFlags(kRuntimeOnly);
        return true;
    }

    // Puts the settings in range and, except at quality 2, derives iterations and downsample from
    // the radius. The results are written back to the public fields and replace what was set
    // there. It has to run before ComputeBlurSize, which divides by downsample.
    void BlurBehind::UpdateIterations(int32_t size)
    {
        radius = std::max(radius, 0.0f);
        downsample = std::max(downsample, 1.0f);
        iterations = std::max(iterations, 0);
        if (quality == 2)
            return;
        const float m = quality == 0 ? 36.0f : 6.0f;
        // One iteration for a radius below m and one more for each further power of m. At m = 6 a
        // radius of 40 lies between 36 and 216 and takes 3; at m = 36 it takes 2.
        const auto count = [m](float r) { return r < m ? 1 : static_cast<int32_t>(std::floor(std::log(r) / std::log(m))) + 1; };
        if (!radiusInPercent)
        {
            if (radius > 0.0f)
            {
                iterations = count(radius);
                // The stronger the blur for its iterations, the smaller the texture: radius 40
                // with 3 iterations gives 40 / 27, about 1.48, and with 2 it gives 40 / 9, about
                // 4.44.
                downsample = std::max(radius / static_cast<float>(std::pow(3.0, iterations)), 1.0f);
            }
            else
            {
                downsample = 1.0f;
                iterations = 0;
            }
            return;
        }
        if (radius > 0.0f)
        {
            const float p = radius / 100.0f * static_cast<float>(size);
            iterations = count(p);
            // In percent mode downsample is a length in pixels for the longer side, not a divisor.
            // Radius 5 on a size of 1000 is 50 pixels; with 3 iterations that gives 1000 / (50 /
            // 27) = 540.
            downsample = static_cast<float>(size) / (p / static_cast<float>(std::pow(3.0, iterations)));
        }
        else
        {
            // Infinity exceeds any source size, so ComputeBlurSize picks a factor of 1 and the
            // copy keeps its full size.
            downsample = std::numeric_limits<float>::infinity();
            iterations = 0;
        }
    }

    BlurBehind::Size BlurBehind::ComputeBlurSize(int32_t sourceWidth, int32_t sourceHeight, int32_t croppedWidth, int32_t croppedHeight) const
    {
        float f = 1.0f / downsample;
        if (radiusInPercent)
        {
            const float larger = static_cast<float>(LargerSide(sourceWidth, sourceHeight));
            // The factor comes from the whole source, so a crop shrinks at the same rate as the
            // full frame would. With downsample 540 and a 1920 x 1080 source it is 0.28125, and an
            // uncropped capture becomes 540 x 304.
            f = larger <= downsample ? 1.0f : downsample / larger;
        }
        const auto side = [f](int32_t cropped) {
            const float n = Math::Nearest(f * static_cast<float>(cropped));
            // A side never drops to 0 and never grows beyond the capture.
            return std::min(std::max(static_cast<int32_t>(n), 1), cropped);
        };
        return {side(croppedWidth), side(croppedHeight)};
    }

    // Reuses the shared texture when size and format match; it is then already published.
    // Otherwise the old one is destroyed, and the new one is made global and the keyword switched
    // on for the shaders that show the blur.
    void BlurBehind::EnsureBlurTexture(int32_t width, int32_t height, VE::RenderTextureFormat format)
    {
        Shared& shared = TheShared();
        if (shared.texture && shared.texture->get_width() == width && shared.texture->get_height() == height &&
            shared.texture->get_format() == format)
        {
            shared.texture->DiscardContents();
            return;
        }
        if (shared.texture)
        {
            shared.texture->Release();
            VE::Object::DestroyImmediate(shared.texture);
        }
        mrt::Ref<RenderTexture> texture = RenderTexture::New(width, height, 0, format);
        texture->set_filterMode(VE::FilterMode::Bilinear);
        texture->set_hideFlags(kRuntimeOnly);
        shared.texture = texture;
        VE::Shader::SetGlobalTexture(mrt::Str(BlurBehindNames::kTexture), texture);
        VE::Shader::EnableKeyword(mrt::Str(BlurBehindNames::kKeyword));
    }

    void BlurBehind::Downsample(const mrt::Ref<RenderTexture>& from, const mrt::Ref<RenderTexture>& to)
    {
        int32_t left = Math::Halvings(from->get_width(), from->get_height(), to->get_width(), to->get_height());
        // At most one halving is left to an ordinary copy.
        if (left < 2)
        {
            VE::Graphics::Blit(from, to);
            return;
        }
        mrt::Ref<RenderTexture> s = from;
        // Each shrinking pass halves twice.
        for (; left > 2; left -= 2)
        {
            // A side under 4 pixels would divide to 0, hence the minimum of 1.
            mrt::Ref<RenderTexture> next = RenderTexture::GetTemporary(std::max(1, s->get_width() / 4), std::max(1, s->get_height() / 4), 0,
                                                                       s->get_format());
            s->set_filterMode(VE::FilterMode::Bilinear);
            SetTexelParameter(*m_Material, *s);
            VE::Graphics::Blit(s, next, m_Material, BlurBehindNames::kPassShrink);
            // Released only now, after the pass that reads it.
            ReleaseUnlessSame(s, from);
            s = next;
        }
        if (left == 1)
            VE::Graphics::Blit(s, to);
        else
        {
            SetTexelParameter(*m_Material, *s);
            VE::Graphics::Blit(s, to, m_Material, BlurBehindNames::kPassShrink);
        }
        ReleaseUnlessSame(s, from);
    }

    // Returns the source itself when the crop covers everything, otherwise a temporary texture
    // that the caller must release. It also records and publishes the captured rectangle, and
    // needs the material for the crop pass.
    mrt::Ref<RenderTexture> BlurBehind::CropToCaptureRect(const mrt::Ref<RenderTexture>& source)
    {
        const int32_t W = source->get_width(), H = source->get_height();
        const Rect r = Math::CropRect(crop, cropInset, W, H);
        Shared& shared = TheShared();
        mrt::Ref<RenderTexture> result = source;
        if (IsFullRect(r))
            shared.capture = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        else
        {
            // The rectangle lies on whole pixels, so rounding the product just removes
            // floating-point error before the cast.
            result = RenderTexture::GetTemporary(static_cast<int32_t>(Math::Nearest(r.get_width() * static_cast<float>(W))),
                                                 static_cast<int32_t>(Math::Nearest(r.get_height() * static_cast<float>(H))), 0,
                                                 source->get_format());
            SetParameter(*m_Material, AsVector(r));
            VE::Graphics::Blit(source, result, m_Material, BlurBehindNames::kPassCrop);
            shared.capture = r;
        }
        mrt::Ref<VE::Camera> camera = VE::Camera::get_current();
        // The capture is relative to the camera's viewport and is converted to fractions of the
        // whole target. A viewport on the right half with a capture of its own right half gives x
        // = 0.5 + 0.5 * 0.5 = 0.75 and width 0.25.
        if (VE::Object::op_Implicit(camera) && !IsFullRect(camera->get_rect()))
        {
            mrt::Ref<RenderTexture> target = camera->get_targetTexture();
            // A camera without a target texture draws to the screen, so the screen's size is used
            // for snapping.
            const bool screen = !VE::Object::op_Implicit(target);
            const Rect c = Math::SnapViewport(camera->get_rect(), screen ? VE::Screen::get_width() : target->get_width(),
                                              screen ? VE::Screen::get_height() : target->get_height());
            const Rect s = shared.capture;
            shared.capture = Rect(c.get_x() + s.get_x() * c.get_width(), c.get_y() + s.get_y() * c.get_height(), s.get_width() * c.get_width(),
                                  s.get_height() * c.get_height());
        }
        VE::Shader::SetGlobalVector(mrt::Str(BlurBehindNames::kCaptureRect), AsVector(shared.capture));
        return result;
    }

    // Frees this component's material and the shared texture, whichever component made it. Calling
    // it again does nothing.
    void BlurBehind::ReleaseResources()
    {
        if (m_Material)
        {
            VE::Object::Destroy(m_Material);
            m_Material = nullptr;
        }
        Shared& shared = TheShared();
        if (shared.texture)
        {
            shared.texture->Release();
            VE::Object::DestroyImmediate(shared.texture);
            shared.texture = nullptr;
            // Shaders must stop sampling before they next draw, as the texture they were given is
            // gone.
            VE::Shader::SetGlobalTexture(mrt::Str(BlurBehindNames::kTexture), nullptr);
            VE::Shader::DisableKeyword(mrt::Str(BlurBehindNames::kKeyword));
        }
    }

    void BlurBehind::UpdateViewportVector()
    {
        mrt::Ref<VE::Camera> camera = VE::Camera::get_current();
        if (!VE::Object::op_Implicit(camera))
            return;
        const Rect v = camera->get_rect();
        // A camera that fills its target can use the published rectangle as it stands. This relies
        // on RestoreViewportVector having undone the change made for an earlier camera.
        if (IsFullRect(v))
            return;
        mrt::Ref<RenderTexture> target = camera->get_targetTexture();
        const bool screen = !VE::Object::op_Implicit(target);
        const Rect snapped = Math::SnapViewport(v, screen ? VE::Screen::get_width() : target->get_width(),
                                                screen ? VE::Screen::get_height() : target->get_height());
        VE::Shader::SetGlobalVector(mrt::Str(BlurBehindNames::kCaptureRect), Math::ViewportVector(TheShared().capture, snapped));
    }

    void BlurBehind::RestoreViewportVector() { VE::Shader::SetGlobalVector(mrt::Str(BlurBehindNames::kCaptureRect), AsVector(TheShared().capture)); }

    // Null before the first capture and after a release.
    mrt::Ref<RenderTexture> BlurBehind::BlurredTexture() { return TheShared().texture; }
    Rect BlurBehind::CaptureRect() { return TheShared().capture; }

    // The bound fields are the settings; the switch, the material and the waiting state exist only
    // at run time. The engine calls the two bound methods by name, so the names must stay as they
    // are.
    void BlurBehind::Bind(mrt::ClassBuilder<BlurBehind>& c)
    {
        c.Attr<VE::ExecuteInEditMode>();
        c.Attr<VE::AddComponentMenu>(mrt::Str("Image Effects/Blur Behind"));
        c.Field("shader", &BlurBehind::shader);
        c.Field("radiusInPercent", &BlurBehind::radiusInPercent);
        c.Field("radius", &BlurBehind::radius);
        c.Field("quality", &BlurBehind::quality);
        c.Field("downsample", &BlurBehind::downsample);
        c.Field("iterations", &BlurBehind::iterations);
        c.Field("crop", &BlurBehind::crop);
        c.Field("cropInset", &BlurBehind::cropInset);
        c.Method("OnRenderImage", &BlurBehind::OnRenderImage);
        c.Method("OnPreRender", &BlurBehind::OnPreRender);
    }

    void BlurBehindViewport::Bind(mrt::ClassBuilder<BlurBehindViewport>& c)
    {
        c.Attr<VE::ExecuteInEditMode>();
        c.Attr<VE::AddComponentMenu>(mrt::Str("Image Effects/Blur Behind Viewport"));
        c.Method("OnPreRender", &BlurBehindViewport::OnPreRender);
        c.Method("OnPostRender", &BlurBehindViewport::OnPostRender);
    }
}
