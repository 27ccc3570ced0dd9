#pragma once

// A camera effect that captures one frame of its camera (cropped to a
// rectangle), shrinks and blurs it into one render texture shared by all
// instances, publishes it with a global keyword and a global rectangle for
// the UI shaders, and disables itself; the camera's own output passes
// through. BlurBehindViewport maps the global rectangle to the viewport of
// another camera while that one renders.

#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game::PluginHelpers
{
    class BlurBehind final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(BlurBehind, VezozEngine::MonoBehaviour)
    public:
        // Configuration that comes with the scene.
        mrt::Ref<VezozEngine::Shader> shader;
        bool radiusInPercent = false;
        float radius = 2.5f;
        // 0: largest radius per iteration 36; 1: 6; 2: downsample and
        // iterations taken as set.
        int32_t quality = 0;
        float downsample = 1.0f;
        int32_t iterations = 0;
        VezozEngine::Rect crop = VezozEngine::Rect(0.0f, 0.0f, 1.0f, 1.0f);
        VezozEngine::Rect cropInset = VezozEngine::Rect(0.0f, 0.0f, 0.0f, 0.0f);

        // On: enables the component, so the camera hands it one frame; off:
        // releases the material and the blurred texture.
        void SetActive(bool on);
        bool GetActive() const { return m_Switch; }
        // True while a capture switched on has not had its frame yet: a tool
        // that leaves frames undrawn draws the next one for it.
        static bool IsCaptureWaiting();
        ~BlurBehind() override;

        void OnRenderImage(mrt::Ref<VezozEngine::RenderTexture> source, mrt::Ref<VezozEngine::RenderTexture> destination);
        void OnPreRender() { UpdateViewportVector(); }
        void RenderImage(const mrt::Ref<VezozEngine::RenderTexture>& source, const mrt::Ref<VezozEngine::RenderTexture>& destination);

        bool IsEffectSupported();
        bool EnsureMaterial();
        void UpdateIterations(int32_t size);
        struct Size
        {
            int32_t width, height;
        };
        Size ComputeBlurSize(int32_t sourceWidth, int32_t sourceHeight, int32_t croppedWidth, int32_t croppedHeight) const;
        void EnsureBlurTexture(int32_t width, int32_t height, VezozEngine::RenderTextureFormat format);
        void Downsample(const mrt::Ref<VezozEngine::RenderTexture>& from, const mrt::Ref<VezozEngine::RenderTexture>& to);
        mrt::Ref<VezozEngine::RenderTexture> CropToCaptureRect(const mrt::Ref<VezozEngine::RenderTexture>& source);
        void ReleaseResources();

        // The global rectangle for the current camera's viewport.
        static void UpdateViewportVector();
        // The global rectangle back to the capture rectangle.
        static void RestoreViewportVector();

        // The shared state: the blurred texture and where it lies on the
        // screen.
        static mrt::Ref<VezozEngine::RenderTexture> BlurredTexture();
        static VezozEngine::Rect CaptureRect();

        // The arithmetic, apart from the engine.
        struct Math
        {
            // Nearest integer, halves to the even neighbour.
            static float Nearest(float x);
            // The pixel rectangle of the crop, normalised and snapped to the
            // source's pixels.
            static VezozEngine::Rect CropRect(VezozEngine::Rect crop, VezozEngine::Rect inset, int32_t width, int32_t height);
            // A viewport snapped to the target's pixels.
            static VezozEngine::Rect SnapViewport(VezozEngine::Rect viewport, int32_t width, int32_t height);
            // The global vector for a capture rectangle seen through a
            // snapped viewport.
            static VezozEngine::Vector4 ViewportVector(VezozEngine::Rect capture, VezozEngine::Rect viewport);
            // The halvings from one larger side down to the other's side.
            static int32_t Halvings(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight);
            // The two material vectors of iteration i.
            struct Offsets
            {
                VezozEngine::Vector4 first, second;
            };
            static Offsets IterationOffsets(int32_t i, int32_t iterations, float radius, bool percent, bool cropped, int32_t size,
                                            int32_t sourceSize, int32_t width, int32_t height);
        };

        static void Bind(mrt::ClassBuilder<BlurBehind>& c);

    private:
        void SetWaiting(bool waiting);
        mrt::Ref<VezozEngine::Material> m_Material;
        bool m_Switch = false;
        bool m_Waiting = false;
    };

    class BlurBehindViewport final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(BlurBehindViewport, VezozEngine::MonoBehaviour)
    public:
        void OnPreRender() { BlurBehind::UpdateViewportVector(); }
        void OnPostRender() { BlurBehind::RestoreViewportVector(); }
        static void Bind(mrt::ClassBuilder<BlurBehindViewport>& c);
    };
}
