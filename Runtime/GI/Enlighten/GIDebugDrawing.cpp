/*
 * Draws the pieces of a GI debug picture in immediate mode: a world-space bounds box, one texture
 * framed in a screen corner, and a renderer's lightmap UV triangles. Each draw first goes through
 * a Setup function, which gets a cached material, fills in its properties and returns the vertex
 * channels for the immediate calls that follow; a negative value ends that draw.
 * DrawGITextureOverlay puts a unit-square projection in place, draws border and texture, and calls
 * DrawRendererUVLayout last, so the UV lines use the matrices and viewport left by the texture
 * quad.
 */
#include "Runtime/GI/Enlighten/GIDebugDrawing.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/ProceduralDraws.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Math/Rect.h"

namespace
{
// The RGBM output's graphics format; without it the irradiance is RGBM.
constexpr int32_t kGIDebugRGBMGraphicsFormat = 73;

// Maps 0..255 channels to 0..1, so an alpha of 95 becomes about 0.373.
ColorRGBAf GIDebugByteColor(int r, int g, int b, int a) { return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

// A debug material, made once from its shader (a missing shader: none).
Material* GetGIDebugMaterial(InstanceID& cache, const char* shaderName)
{
    // The cache holds an instance ID instead of a pointer. An ID that no longer resolves to a
    // material falls through, and the material is created again.
    if (cache != 0)
        if (Material* material = PPtr<Material>(cache).ResolveChecked())
            return material;
    // Cleared before the shader lookup, so a failed lookup leaves 0 behind and the next call tries
    // again.
    cache = 0;
    ScriptMapper* mapper = GetScriptMapperIfLoaded();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kHiddenBuiltinHideFlags);
    cache = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

InstanceID s_GITextureUVMaterial = 0;
InstanceID s_GIColorMaterial = 0;
InstanceID s_GIUV1sMaterial = 0;

struct GIDebugPropertyIds
{
    int32_t mainTex = GetPropertyNameId("_MainTex");
    int32_t staticUV1 = GetPropertyNameId("_StaticUV1");
    int32_t decodeHDR = GetPropertyNameId("_Decode_HDR");
    int32_t convertToLinear = GetPropertyNameId("_ConvertToLinearSpace");
    int32_t exposure = GetPropertyNameId("_Exposure");
    int32_t colour = GetPropertyNameId("_Color");
};
const GIDebugPropertyIds& GetGIDebugPropertyIds()
{
    // Built on the first call, so the names are looked up once, when a pass first needs them, and
    // not during static initialisation.
    static const GIDebugPropertyIds ids;
    return ids;
}

// The device state a drawing operation changes.
struct GIDebugSavedDeviceState
{
    // Captures the viewport and matrices on construction and puts them back in the destructor, so
    // each early return in the owning scope restores them too. Wireframe is not part of it;
    // DrawRendererUVLayout handles that itself.
    explicit GIDebugSavedDeviceState(GfxDevice& device)
        : device(device), viewport(device.GetViewport()), view(device.GetViewMatrix()), world(device.GetWorldMatrix()),
          projection(device.GetSourceProjectionMatrix())
    {
    }
    ~GIDebugSavedDeviceState()
    {
        device.SetViewport(viewport);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    GfxDevice& device;
    RectInt viewport;
    Matrix4x4f view, world, projection;
};

// Draws the unit square, so the caller must already have set a 0..1 orthographic projection with
// identity view and world matrices; the viewport alone then decides which pixels are covered. The
// viewport stays set afterwards.
void DrawGIDebugQuad(GfxDevice& device, int32_t channels, const RectInt& viewport)
{
    device.SetViewport(viewport);
    device.ImmediateBegin(kImmediateQuads, uint32_t(channels));
    // Both windings: whether a target flips the image (and with it which
    // winding a back-face-culling pass keeps) differs by target, and the
    // quads are opaque, so drawing a texel twice changes nothing.
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int winding = 0; winding < 2; ++winding)
        for (int i = 0; i < 4; ++i)
        {
            // The first round visits corners 0, 1, 2, 3 and the second 0, 3, 2, 1, which is the
            // same square wound the other way.
            const float* c = corners[winding == 0 ? i : (4 - i) % 4];
            // Texture coordinates equal the positions, so the whole texture spans the viewport.
            // They are set before the vertex they belong to.
            device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
            device.ImmediateVertex(c[0], c[1], 0.0f);
        }
    device.ImmediateEnd();
}
} // namespace

ColorRGBAf GetGIDebugBoundsColor() { return GIDebugByteColor(51, 111, 244, 95); }
ColorRGBAf GetGIDebugHighlightColor() { return GIDebugByteColor(250, 250, 0, 95); }
ColorRGBAf GetGIDebugScaledBorderColor() { return GIDebugByteColor(255, 255, 255, 255); }
ColorRGBAf GetGIDebugUnscaledBorderColor() { return GIDebugByteColor(242, 184, 68, 255); }

void DestroyGIDebugMaterials()
{
    for (InstanceID* cache : {&s_GITextureUVMaterial, &s_GIColorMaterial, &s_GIUV1sMaterial})
    {
        // The ID is zeroed whether or not it still resolved, which sends the next
        // GetGIDebugMaterial call down its creation path.
        if (*cache != 0)
            if (Material* material = PPtr<Material>(*cache).ResolveChecked())
                DestroySingleObject(material);
        *cache = 0;
    }
}

// Accepts 5, 6 and 8 to 14. Type 7 lies inside that span but is not accepted.
bool IsStaticUV1GITextureType(int32_t type) { return type == 5 || type == 6 || (type >= 8 && type <= 14); }

// Fits the texture into the screen while keeping its shape. With a 1920x1080 screen, a 512x256
// texture and scale 1, the available area is 1910x1070 and the aspect 0.5, so the height is
// min(1070, 955) = 955, the width 1910, and the result 5, 5, 1910, 955.
void ComputeGITextureOverlayRect(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth, int32_t textureHeight, float scale,
                                 int32_t rect[4])
{
    int32_t w = textureWidth, h = textureHeight;
    // A texture with a zero dimension also keeps its own size, which avoids dividing by zero
    // below.
    if (scale > 0.0f && textureWidth > 0 && textureHeight > 0)
    {
        // The 10 pixels are the 5-pixel origin offset counted on both sides. They are scaled along
        // with the screen size, while the origin itself stays at 5: at scale 0.5 a height of 1080
        // gives 535.
        const int32_t availableHeight = int32_t((float(screenHeight) - 10.0f + 0.5f) * scale);
        const int32_t availableWidth = int32_t((float(screenWidth) - 10.0f + 0.5f) * scale);
        const float aspect = float(textureHeight) / float(textureWidth);
        // The height is limited by both directions and the width is then derived from it, so the
        // width cannot exceed the available width either.
        h = std::min(availableHeight, int32_t(aspect * float(availableWidth)));
        w = int32_t(float(h) / aspect);
    }
    rect[0] = 5;
    rect[1] = 5;
    rect[2] = w;
    rect[3] = h;
}

void GetGIDebugDecodeSettings(int32_t type, Vector4f& decode, bool& convertToLinear, bool& staticUV1)
{
    staticUV1 = IsStaticUV1GITextureType(type);
    convertToLinear = false;
    // Type 5 is the one case that keeps the decode vector passed in; for the others it is
    // overwritten below.
    if (type == 5)
        return;
    decode = Vector4f(-1.0f, 1.0f, 0.0f, 0.0f);
    if (type == 3)
    {
        // Type 3 starts from -1 in x like the rest and switches to 5 only if the device lacks the
        // format.
        if (!GetGraphicsCaps().IsFormatSupported(kGIDebugRGBMGraphicsFormat, 0, 0))
            decode.x = 5.0f;
        convertToLinear = GetActiveColorSpace() == 0;
    }
    else if (type == 2)
        convertToLinear = GetActiveColorSpace() == 0;
}

// Writes the same value to both vectors, so a shader gets the same transform whichever UV set it
// reads. The value stays on the device until the next call.
void SetBuiltinLightmapST(const Vector4f& scaleOffset)
{
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    SetBuiltinVector(device, "vezoz_LightmapST", scaleOffset);
    SetBuiltinVector(device, "vezoz_DynamicLightmapST", scaleOffset);
}

int32_t SetupGITextureUVPass(Texture* texture, int32_t type, const Vector4f& scaleOffset, const Vector4f& decodeIn, float exposure)
{
    Material* material = GetGIDebugMaterial(s_GITextureUVMaterial, "Hidden/GIDebug/TextureUV");
    if (material == nullptr)
        return -1;
    // A copy, because GetGIDebugDecodeSettings may overwrite the vector it is given.
    Vector4f decode = decodeIn;
    bool convert = false, staticUV1 = false;
    GetGIDebugDecodeSettings(type, decode, convert, staticUV1);
    const GIDebugPropertyIds& ids = GetGIDebugPropertyIds();
    material->SetTexture(ids.mainTex, texture != nullptr ? texture->GetInstanceID() : 0);
    material->SetFloat(ids.staticUV1, staticUV1 ? 1.0f : 0.0f);
    material->SetVector(ids.decodeHDR, decode);
    material->SetFloat(ids.convertToLinear, convert ? 1.0f : 0.0f);
    material->SetFloat(ids.exposure, exposure);
    SetBuiltinLightmapST(scaleOffset);
    // SetPass comes after the property writes, so that it applies the values of this call.
    return material->SetPass(0, *GlobalShaderState::Get(), 0, false);
}

int32_t SetupColorPass(const ColorRGBAf& colour)
{
    Material* material = GetGIDebugMaterial(s_GIColorMaterial, "Unlit/Color");
    if (material == nullptr)
        return -1;
    // The bounds box and the overlay border share this material, so the colour has to be set again
    // for each draw.
    material->SetColor(GetGIDebugPropertyIds().colour, colour);
    return material->SetPass(0, *GlobalShaderState::Get(), 0, false);
}

int32_t SetupUV1sAsPositionsPass(const ColorRGBAf& colour, const Vector4f& scaleOffset, bool staticUV1)
{
    Material* material = GetGIDebugMaterial(s_GIUV1sMaterial, "Hidden/GIDebug/UV1sAsPositions");
    if (material == nullptr)
        return -1;
    material->SetColor(GetGIDebugPropertyIds().colour, colour);
    material->SetFloat(GetGIDebugPropertyIds().staticUV1, staticUV1 ? 1.0f : 0.0f);
    SetBuiltinLightmapST(scaleOffset);
    return material->SetPass(0, *GlobalShaderState::Get(), 0, false);
}

void DrawGIBoundsBox(const AABB& bounds)
{
    if (!IsGfxDeviceCreated())
        return;
    const int32_t channels = SetupColorPass(GetGIDebugBoundsColor());
    if (channels < 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Only the world matrix is replaced, since the corners are computed in world space; view and
    // projection remain the camera's. It is saved after the last early return, so one restore at
    // the end is enough.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f());
    // One percent larger, which moves the lines just outside surfaces that lie exactly on the
    // bounds.
    const Vector3f e = bounds.m_Extent * 1.01f;
    const Vector3f lo = bounds.m_Center - e, hi = bounds.m_Center + e;
    // Corners 0 to 3 go round the bottom and 4 to 7 repeat them at the top, so i and i + 4 form an
    // upright.
    const Vector3f corners[8] = {Vector3f(lo.x, lo.y, lo.z), Vector3f(hi.x, lo.y, lo.z), Vector3f(hi.x, lo.y, hi.z), Vector3f(lo.x, lo.y, hi.z),
                                 Vector3f(lo.x, hi.y, lo.z), Vector3f(hi.x, hi.y, lo.z), Vector3f(hi.x, hi.y, hi.z), Vector3f(lo.x, hi.y, hi.z)};
    // The bottom face, the top face, then the four uprights.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    device.ImmediateBegin(kImmediateLines, uint32_t(channels));
    for (const auto& edge : kEdges)
        for (int end : edge)
            device.ImmediateVertex(corners[end].x, corners[end].y, corners[end].z);
    device.ImmediateEnd();
    device.SetWorldMatrix(savedWorld);
}

void DrawRendererUVLayout(int32_t type, Renderer& renderer, bool highlight)
{
    if (!IsGfxDeviceCreated())
        return;
    // 1.
    Vector4f scaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
    // The scale-offset stays at identity unless one of two cases applies: a type off the static UV
    // set whose renderer is in the Enlighten mapping takes the dynamic one, and a static type with
    // a subMeshCount of 0 takes the baked one. A static type with a count of 3 therefore keeps 1,
    // 1, 0, 0.
    const bool staticUV1 = IsStaticUV1GITextureType(type);
    const RendererData& data = renderer.GetRendererData();
    if (!staticUV1)
    {
        LightmapSettings* settings = GetLightmapSettingsOrNull();
        if (settings != nullptr && settings->GetEnlightenSceneMapping().FindRendererIndex(renderer.GetInstanceID()) >= 0)
            scaleOffset = data.dynamicLightmapST;
    }
    else if (data.subMeshCount == 0)
        scaleOffset = data.lightmapST;
    // 2.
    const int32_t channels =
        SetupUV1sAsPositionsPass(highlight ? GetGIDebugHighlightColor() : GetGIDebugBoundsColor(), scaleOffset, staticUV1);
    if (channels < 0)
        return;
    // 3. Each material's sub-mesh as lines.
    MeshRenderer* meshRenderer = FindMeshRendererByInstanceId(renderer.GetInstanceID());
    Mesh* mesh = meshRenderer != nullptr ? meshRenderer->GetCachedMesh() : nullptr;
    if (mesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Changed only after the last early return, so the restore at the end is always reached.
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(true);
    dynamic_array<MetaPassDraw> draws(kMemTempAlloc);
    CollectMetaPassDraws(renderer, draws);
    // Only the sub-mesh index of each collected draw is used; all of them are drawn with the one
    // UV pass set up above.
    for (const MetaPassDraw& draw : draws)
        DrawSubMeshImmediate(uint32_t(channels), *mesh, draw.subMesh, meshRenderer->GetCachedAdditionalMesh());
    device.SetWireframe(savedWireframe);
}

void DrawGITextureOverlay(Texture* texture, Renderer* renderer, int32_t type, float scale)
{
    // 1.
    if (texture == nullptr || !IsGfxDeviceCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    // Restores the device on each return below, including those for a missing shader.
    GIDebugSavedDeviceState saved(device);
    // 2, 3.
    ScreenManager* screen = GetScreenManagerPtr();
    const int32_t screenWidth = screen != nullptr ? screen->GetWidth() : 0;
    const int32_t screenHeight = screen != nullptr ? screen->GetHeight() : 0;
    int32_t inner[4];
    ComputeGITextureOverlayRect(screenWidth, screenHeight, texture->GetDataWidth(), texture->GetDataHeight(), scale, inner);
    const RectInt innerRect(inner[0], inner[1], inner[2], inner[3]);
    // The origin moves back by 1 and the size grows by 2: 5, 5, 1910, 955 becomes 4, 4, 1912, 957.
    const RectInt borderRect(inner[0] - 1, inner[1] - 1, inner[2] + 2, inner[3] + 2);
    // 4.
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 0, 1, -1, 1);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    // 5.
    const int32_t border = SetupColorPass(scale <= 0.0f ? GetGIDebugUnscaledBorderColor() : GetGIDebugScaledBorderColor());
    if (border < 0)
        return;
    // The border is a filled quad. The texture must be drawn after it, covering all but a
    // one-pixel frame.
    DrawGIDebugQuad(device, border, borderRect);
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    const Vector4f decode = settings != nullptr ? settings->GetLightmapDecodeValues() : Vector4f(1, 1, 0, 0);
    const int32_t textured = SetupGITextureUVPass(texture, type, Vector4f(1, 1, 0, 0), decode, 0.0f);
    if (textured < 0)
        return;
    // Leaves the viewport at the inner rectangle, which the UV layout needs in order to line up
    // with the texture.
    DrawGIDebugQuad(device, textured, innerRect);
    // 6.
    if (renderer != nullptr && scale > 0.0f && renderer->Is(MeshRenderer::GetTypeStatic()))
        DrawRendererUVLayout(type, *renderer, true);
}
