/*
 * Builds the environment light for GI as six square cube faces, written one after another into a
 * caller-owned float buffer with four floats per texel and colour in linear space. ProcessSkybox
 * is the entry point and picks the source from the render settings: a rendered skybox, a
 * three-colour ambient gradient or one flat colour. The first two produce an image per face and
 * pass it through ConvertEnvironmentFace, while the flat colour is written directly. Rendering
 * borrows the shared graphics device, so that path saves the state it changes and must restore it
 * on exit.
 */
#include "Runtime/GI/Enlighten/EnvironmentCapture.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Texture formats of the read-back faces.
constexpr int32_t kEnvFaceFormatARGB32 = 5;
constexpr int32_t kEnvFaceFormatRGBAFloat = 20;
// The half-float render format the capture prefers (graphics format 48).
constexpr int32_t kEnvCaptureHalfGraphicsFormat = 48;

// The camera looks against "back": the +X face has back (-1, 0, 0). In each table row back equals
// right cross up, so a changed axis needs a matching change in another to avoid mirroring the
// face.
struct EnvCaptureFaceBasis
{
    Vector3f right, up, back;
};

const EnvCaptureFaceBasis kEnvCaptureFaces[kGIEnvironmentFaceCount] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)}, // +X
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},   // -X
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},   // +Y
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},   // -Y
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},  // +Z
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},  // -Z
};

// Intensity multiplies the gamma-encoded value in both branches, and the result is linear. With
// gamma set, value 0.5 and intensity 2 give 1.0 before decoding and 1.0 after, whereas scaling the
// decoded 0.214 would give only about 0.43.
float EnvFaceChannel(float value, float intensity, bool gamma)
{
    return gamma ? GammaToLinearSpace(intensity * value) : GammaToLinearSpace(intensity * LinearToGammaSpace(value));
}

// Returns 0 when there is no usable shader data, which makes the caller draw the sphere. An
// out-of-range subshader index falls back to the first subshader.
int32_t GetSkyboxShaderPassCount(Material& material)
{
    Shader* shader = material.GetShader();
    const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
    if (kit == nullptr || kit->GetSubShaderCount() == 0)
        return 0;
    int32_t index = shader->GetFirstUsableSubShaderIndex();
    if (index < 0 || index >= kit->GetSubShaderCount())
        index = 0;
    return kit->GetSubShader(index).GetPassCount();
}

Material* ResolveSkyboxMaterialForGI(const RenderSettings& settings)
{
    const int32_t id = settings.m_SkyboxMaterial.GetInstanceID();
    return id != 0 ? PPtr<Material>(id).ResolveChecked() : nullptr;
}

// Every failure return comes before the face loop, so false means output was not touched.
bool CaptureSkyboxEnvironment(Material* material, const RenderSettings& settings, int32_t n, float* output)
{
    if (material == nullptr || !IsGfxDeviceCreated())
        return false;
    GfxDevice& device = GetGfxDevice();
    // 1.
    const bool beganFrame = !device.GetInsideFrameFlag();
    // A frame is opened only if the caller has none open, and only a frame opened here is closed
    // here. Each exit below has to keep that pairing.
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    // 2.
    const bool half = GetGraphicsCaps().IsFormatSupported(kEnvCaptureHalfGraphicsFormat, 4, 0);
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    RenderTexture* target = pool.GetTempBufferSimple(n, n, 24, half ? 2 : 0, 0, 0, 1, 0);
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    // The image format follows the target: float texels can carry sky values above 1, while the
    // byte fallback cannot.
    Image image(n, n, half ? kEnvFaceFormatRGBAFloat : kEnvFaceFormatARGB32, kMemTempAlloc);

    // 3. The render state the capture changes comes back afterwards.
    GlobalShaderState& context = *GlobalShaderState::Get();
    // Saved before the capture target becomes active, so that the caller's state is what gets
    // recorded.
    SavedCameraRenderState saved;
    saved.Save(context, false);
    RenderTexture::SetActive(target);
    const bool savedBackface = device.GetRenderState().userBackfaceMode;
    device.SetUserBackfaceMode(true);

    // From here on, each exit must call this once. The saved state goes back before the target
    // returns to the pool, and the frame closes last.
    auto restore = [&]() {
        device.SetUserBackfaceMode(savedBackface);
        saved.Restore(context);
        pool.ReleaseTempBuffer(target);
        if (beganFrame)
            device.EndFrame();
    };

    // 4.
    Matrix4x4f projection;
    // A 90 degree field of view with aspect 1 makes the six views meet edge to edge, with no gap
    // or overlap.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);
    device.SetWorldMatrix(Matrix4x4f());

    // 5. The sun's direction; a sun whose hierarchy is not there yet would
    // give the sky a direction that is not the scene's.
    Vector3f sunDirection(0.0f, 0.0f, -1.0f);
    if (Light* sun = settings.GetSun())
    {
        GameObject* sunObject = sun->GetGameObjectPtr();
        Transform* transform = sunObject != nullptr ? sunObject->QueryTransform() : nullptr;
        if (transform == nullptr || !transform->HasHierarchy())
        {
            WarningStringWithInstanceID("Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox.",
                                        sunObject != nullptr ? sunObject->GetInstanceID() : 0);
            restore();
            return false;
        }
        // Points from the scene towards the sun, hence local -Z; without a sun the default above
        // stays in use. The w of 0 below marks a direction rather than a position.
        sunDirection = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    }
    SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(sunDirection.x, sunDirection.y, sunDirection.z, 0.0f));
    SetBuiltinVector(device, "_LightColor0", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    // 6.
    const bool gamma = (target->GetDesc().flags & kRTFlagSRGB) != 0 || GetActiveColorSpace() == 0;
    // Six passes are taken as one pass per cube side. Any other count, including 0, draws the
    // sphere.
    const bool sixPass = GetSkyboxShaderPassCount(*material) == 6;

    // 7.
    for (int32_t face = 0; face < kGIEnvironmentFaceCount; ++face)
    {
        Matrix4x4f view;
        view.SetBasisTransposed(kEnvCaptureFaces[face].right, kEnvCaptureFaces[face].up, kEnvCaptureFaces[face].back);
        device.SetViewMatrix(view);
        device.Clear(7, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        if (sixPass)
            DrawSkyboxCubeFace(*material, GetSkyboxCubeFaceForCaptureFace(face));
        else
            DrawSkyboxSphere(*material);
        // All faces share one target and one image, so each face must be read back and converted
        // before the next is drawn.
        device.ReadbackImage(&image, 0, 0, n, n, 0, 0);
        // GL reads rows from the bottom up.
        image.FlipVertically();
        ConvertEnvironmentFace(output, settings.m_AmbientIntensity, image, face, gamma);
    }
    // 8.
    restore();
    return true;
}
} // namespace

int32_t GetSkyboxCubeFaceForCaptureFace(int32_t captureFace)
{
    // Capture order starts at +X, but the skybox passes are numbered differently: capture face 0
    // (+X) uses 2 and face 4 (+Z) uses 0.
    static const int32_t kCubeFaces[kGIEnvironmentFaceCount] = {2, 3, 4, 5, 0, 1};
    return captureFace >= 0 && captureFace < kGIEnvironmentFaceCount ? kCubeFaces[captureFace] : 0;
}

void FillEnvironmentWithColor(const ColorRGBAf& colour, int32_t resolution, float* output)
{
    // Colour is decoded from gamma space; alpha is copied unchanged.
    const float linear[4] = {GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b), colour.a};
    const size_t texels = size_t(resolution) * size_t(resolution) * kGIEnvironmentFaceCount;
    for (size_t i = 0; i < texels; ++i)
        std::memcpy(output + i * 4, linear, sizeof(linear));
}

void ConvertEnvironmentFace(float* output, float intensity, const ImageReference& image, int32_t face, bool gamma)
{
    const int32_t n = image.GetWidth();
    const int32_t format = image.GetFormat();
    // Other formats leave this face of the output unwritten.
    if (format != kEnvFaceFormatARGB32 && format != kEnvFaceFormatRGBAFloat)
        return;
    // Faces are packed by image width: for n = 64, face 2 starts at float 2 * 64 * 64 * 4 = 32768.
    float* out = output + size_t(face) * size_t(n) * size_t(n) * 4;
    for (int32_t y = 0; y < n && y < image.GetHeight(); ++y)
    {
        const uint8_t* row = image.GetRowPtr(y);
        for (int32_t x = 0; x < n; ++x, out += 4)
        {
            // Float texels are 16 bytes wide, but only the first three channels are copied; source
            // alpha is dropped in both formats.
            float rgb[3];
            if (format == kEnvFaceFormatARGB32)
            {
                // Bytes A, R, G, B.
                const uint8_t* texel = row + size_t(x) * 4;
                for (int c = 0; c < 3; ++c)
                    rgb[c] = float(texel[1 + c]) / 255.0f;
            }
            else
                std::memcpy(rgb, row + size_t(x) * 16, sizeof(rgb));
            for (int c = 0; c < 3; ++c)
                out[c] = EnvFaceChannel(rgb[c], intensity, gamma);
            out[3] = 1.0f;
        }
    }
}

// The buffer must hold 6 * resolution * resolution * 4 floats, which is 98304 for a resolution of
// 64. Missing settings count as success and give opaque black.
bool ProcessSkybox(int32_t resolution, float* output)
{
    if (output == nullptr || resolution <= 0)
        return false;
    RenderSettings* settings = GetRenderSettingsOrNull();
    if (settings == nullptr)
    {
        FillEnvironmentWithColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), resolution, output);
        return true;
    }
    const int32_t mode = settings->m_AmbientMode;
    // An unassigned or unresolvable skybox falls through to the flat sky colour, but a failed
    // capture returns false without that fallback.
    if (mode == 0 && settings->m_SkyboxMaterial.GetInstanceID() != 0 && PPtrResolve(settings->m_SkyboxMaterial.GetInstanceID()) != nullptr)
        return CaptureSkyboxEnvironment(ResolveSkyboxMaterialForGI(*settings), *settings, resolution, output);
    if (mode == 1)
    {
        // +X, -X, +Y, -Y, +Z, -Z.
        const ColorRGBAf* colours[kGIEnvironmentFaceCount] = {&settings->m_AmbientEquatorColor, &settings->m_AmbientEquatorColor,
                                                              &settings->m_AmbientSkyColor,     &settings->m_AmbientGroundColor,
                                                              &settings->m_AmbientEquatorColor, &settings->m_AmbientEquatorColor};
        Image image(resolution, resolution, kEnvFaceFormatARGB32, kMemTempAlloc);
        for (int32_t face = 0; face < kGIEnvironmentFaceCount; ++face)
        {
            const ColorRGBA32 packed = ToColorRGBA32(*colours[face]);
            for (int32_t y = 0; y < resolution; ++y)
            {
                uint8_t* row = image.GetRowPtr(y);
                for (int32_t x = 0; x < resolution; ++x)
                {
                    uint8_t* texel = row + size_t(x) * 4;
                    // Alpha goes first because ConvertEnvironmentFace reads red, green and blue
                    // from bytes 1 to 3.
                    texel[0] = packed.a;
                    texel[1] = packed.r;
                    texel[2] = packed.g;
                    texel[3] = packed.b;
                }
            }
            // Intensity 1 means these colours are only decoded to linear; m_AmbientIntensity
            // affects the rendered skybox alone.
            ConvertEnvironmentFace(output, 1.0f, image, face, true);
        }
        return true;
    }
    FillEnvironmentWithColor(settings->m_AmbientSkyColor, resolution, output);
    return true;
}
