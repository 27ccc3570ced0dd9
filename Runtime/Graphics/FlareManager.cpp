/*
 * Fades lens flares per camera and draws them as textured quads. A handle is an index into
 * m_Flares, and the same index selects the flare's brightness in each camera's array, so slots are
 * reused rather than erased. DrawCameraFlares starts the path: RenderFlares first lets
 * UpdateVisibility project the flares, cast rays and move the brightness, then
 * CollectDrawableFlares picks the entries and BuildFlareQuads turns each into camera-space
 * vertices. Entries hold raw Transform pointers, which the transform replacement callback keeps
 * current. InitializeFlareManager has to run before flares can be drawn, and CleanupFlareManager
 * ends the table's life.
 */
#include "Runtime/Graphics/FlareManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/BuiltinFeatureDrawing.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderLayers/FlareLayer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Flare, &NamedObject::s_TypeRecord, "Flare", "", 1482910262, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Flare)

Flare::Flare(MemLabelId label) : NamedObject(label), m_Elements(label) {}

void Flare::CheckConsistency()
{
    // A layout below 0 has no table; the largest grid is 256 cells a side.
    m_TextureLayout = std::clamp(m_TextureLayout, 0, 257);
    for (FlareElement& e : m_Elements)
    {
        // One NaN or infinite position would spread into the vertices of the element's quad, so it
        // falls back to 0, the flare's own place.
        if (!std::isfinite(e.m_Position))
            e.m_Position = 0.0f;
        if (!std::isfinite(e.m_Size) || e.m_Size < 0.0f)
            e.m_Size = 0.0f;
        // A negative index would give negative remainders and rows in GetFlareImageRect and so a
        // rectangle outside the texture.
        e.m_ImageIndex = std::max(e.m_ImageIndex, 0);
    }
}

void RegisterFlareType() { RegisterTypeWithModule(Flare::s_TypeRecord, "Core", ProduceHelper<Flare>); }

// Works with y counted from the top edge of the texture and flips it at the end. Layouts 0 and 1
// are fixed mosaics with a large image 0 in the upper half; from 2 on the layout is a square grid
// of layout - 1 cells a side.
void GetFlareImageRect(int32_t layout, int32_t m, float hx, float hy, float rect[4])
{
    float x0, y0, x1, y1;
    if (layout == 0)
    {
        if (m == 0)
            x0 = hx, y0 = hy, x1 = 1.0f - hx, y1 = 0.5f - hy;
        else
        {
            // Images from 1 on fill the lower half in two columns, odd ones on the left. Image 3
            // gives column 0 and row 0.25, so it spans y 0.75 to 1 before the insets.
            const float column = (m % 2 == 1) ? 0.0f : 0.5f;
            const float row = (float)((m - 1) / 2) * 0.25f;
            x0 = column + hx, x1 = column + 0.5f - hx;
            y0 = 0.5f + row + hy, y1 = 0.5f + row + 0.25f - hy;
        }
    }
    else if (layout == 1)
    {
        // In this layout the insets are taken off the far edges alone; x0 and y0 stay exactly on
        // the cell border.
        if (m == 0)
            x0 = 0.0f, y0 = 0.0f, x1 = 1.0f - hx, y1 = 0.5f - hy;
        else if (m == 1)
            x0 = 0.0f, y0 = 0.5f, x1 = 0.5f - hx, y1 = 0.75f - hy;
        else if (m == 2)
            x0 = 0.0f, y0 = 0.75f, x1 = 0.5f - hx, y1 = 1.0f - hy;
        else
        {
            // Images from 3 on are small cells in the lower right quarter. Image 6 is even, so
            // column is 0.75, and (6 - 3) / 2 = 1 puts row at 0.625.
            const float column = 0.5f + ((m % 2 == 1) ? 0.0f : 0.25f);
            const float row = 0.5f + (float)((m - 3) / 2) * 0.125f;
            x0 = column, x1 = column + 0.25f - hx;
            y0 = row, y1 = row + 0.125f - hy;
        }
    }
    else
    {
        // Layout 5 is a 4 x 4 grid: image 6 lands in column 2 and row 1, at x 0.5 and y 0.25.
        // Layout 2 gives one cell, the whole texture.
        const int32_t n = layout - 1;
        const float cell = 1.0f / (float)n;
        const float column = (float)(m % n) * cell, row = (float)(m / n) * cell;
        x0 = column + hx, x1 = column + cell - hx;
        y0 = row + hy, y1 = row + cell - hy;
    }
    rect[0] = x0;
    // After the flip rect[1] is larger than rect[3]; the uv table in BuildFlareQuads relies on
    // this order of the four values.
    rect[1] = 1.0f - y0;
    rect[2] = x1;
    rect[3] = 1.0f - y1;
}

// The bounds are strict, so a flare exactly on the viewport edge counts as off screen. A
// directional flare has no distance and skips the far plane test.
float ComputeFlareTarget(const FlareVisibilityInput& flare, float farClip, bool occluded)
{
    const Vector3f& v = flare.viewport;
    const bool inRange = flare.directional || v.z < farClip;
    const bool onScreen = v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
    return inRange && onScreen && !occluded ? 1.0f : 0.0f;
}

// Targets are 0 or 1, so clamping to those ends also prevents overshoot. With fadeSpeed 3 and a
// frame of 0.02 s, step is 0.06: the brightness rises by 0.06 or falls by 0.03.
float FadeFlareBrightness(float current, float target, float step)
{
    if (target > current)
        return std::min(current + step, 1.0f);
    if (target < current)
        return std::max(current - step * 0.5f, 0.0f);
    return current;
}

// ---------------------------------------------------------------------------

namespace
{
    FlareManager* s_FlareManager = nullptr;
    TransformReplacementSystems s_FlareTransformReplacementSystems;
    BuiltinFeatureMaterial s_FlareMaterial(kBuiltinShaderLensFlare);

    // Lights are the only owners here; the owner kind 0 has no class.
    void OnFlareTransformReplaced(const TransformAccess* accesses, uint32_t count)
    {
        // The constructor registers this callback before s_FlareManager is assigned, and cleanup
        // clears the pointer before unregistering, so null can be met here.
        if (s_FlareManager == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
            GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            Light* light = go != nullptr ? go->QueryComponent<Light>() : nullptr;
            // A handle of -1 marks a light that has no entry in the table.
            if (light != nullptr && light->GetFlareHandle() != -1)
                s_FlareManager->OnTransformReplaced(light->GetFlareHandle(), transform);
        }
    }

    // Called by the constructor and again by every AddFlare, so Register must tolerate repeated
    // calls.
    void RegisterSystems()
    {
        s_FlareTransformReplacementSystems.Register("s_HierarchySystemFlareTransformReplacement%d",
                                                    &OnFlareTransformReplaced);
    }

    // The sRGB curve up to 1, continued above it by a plain 1/2.2 power; both give 1 at 1, so
    // there is no jump. An input of 0.5 becomes about 0.735. Values at or below 0 take the linear
    // branch and never reach pow.
    float EncodeToGamma(float x)
    {
        if (x <= 0.0031308f)
            return x * 12.92f;
        if (x < 1.0f)
            return 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
        return std::pow(x, 1.0f / 2.2f);
    }

    // The render settings' fog at a camera-space depth (1 without fog).
    float FogAt(float depth)
    {
        const RenderSettings* settings = GetRenderSettingsOrNull();
        if (settings == nullptr || !settings->GetFogEnabled())
            return 1.0f;
        switch (settings->m_FogMode)
        {
            case 1:
            {
                // With start 10 and end 110, a depth of 35 leaves 75 / 100 = 0.75 of the
                // brightness. The test below avoids dividing by an almost empty range.
                const float range = settings->m_LinearFogEnd - settings->m_LinearFogStart;
                if (std::fabs(range) <= 0.0001f)
                    return 1.0f;
                return std::clamp((settings->m_LinearFogEnd - depth) / range, 0.0f, 1.0f);
            }
            case 2: return std::exp(-settings->m_FogDensity * depth);
            case 3:
            {
                // Squaring the product keeps near flares clearer and dims far ones faster than
                // mode 2: at density 0.01 both give 0.37 at depth 100, but at depth 200 this gives
                // 0.02 against 0.14.
                const float d = settings->m_FogDensity * depth;
                return std::exp(-d * d);
            }
            default: return 1.0f;
        }
    }
}

FlareManager::FlareManager() { RegisterSystems(); }

FlareManager::~FlareManager()
{
    // Withdraws the interest in each bound transform; the replacement systems must still be
    // registered at this point.
    for (FlareEntry& entry : m_Flares)
        SetFlareTransform(entry, nullptr);
}

// Hands out the lowest free slot, or appends one. A reused slot keeps its remaining fields, so the
// owner has to follow with UpdateFlare.
int32_t FlareManager::AddFlare(uint32_t ownerKind)
{
    RegisterSystems();
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].inUse)
            continue;
        m_Flares[i].inUse = 1;
        m_Flares[i].ownerKind = ownerKind;
        // The former flare's brightness must not carry over: the new one fades in from 0 in every
        // camera.
        for (auto& camera : m_Cameras)
            camera.second[i] = 0.0f;
        return (int32_t)i;
    }
    FlareEntry entry;
    entry.ownerKind = ownerKind;
    m_Flares.push_back(entry);
    // Each camera's array grows with m_Flares so that one index stays valid in both.
    for (auto& camera : m_Cameras)
        camera.second.push_back(0.0f);
    return (int32_t)m_Flares.size() - 1;
}

// Moves the replacement interest from the old transform to the new one. Either may be null: the
// old on a first binding, the new on removal. Both calls use entry.ownerKind, so the kind must be
// set before binding and stay unchanged while a transform is bound.
void FlareManager::SetFlareTransform(FlareEntry& entry, Transform* transform)
{
    if (entry.transform == transform)
        return;
    s_FlareTransformReplacementSystems.SetInterested(entry.transform, entry.ownerKind, false);
    s_FlareTransformReplacementSystems.SetInterested(transform, entry.ownerKind, true);
    entry.transform = transform;
}

void FlareManager::UpdateFlare(int32_t handle, int32_t flare, Transform* transform, bool directional,
                               const ColorRGBAf& color, uint32_t layerBit, uint32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    // Out-of-range handles, including the -1 of a light without a flare, are ignored.
    if (handle < 0 || (size_t)handle >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[(size_t)handle];
    // An update also claims the slot, so an owner must drop its handle after RemoveFlare; by then
    // the slot may belong to another flare.
    entry.inUse = 1;
    entry.flare = flare;
    SetFlareTransform(entry, transform);
    entry.directional = directional ? 1 : 0;
    entry.color = color;
    entry.layerBit = layerBit;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
}

void FlareManager::RemoveFlare(int32_t handle)
{
    if (handle < 0 || (size_t)handle >= m_Flares.size())
        return;
    // Erasing the entry would shift the handles of later flares and misalign the brightness
    // arrays, so the slot is unbound and marked free.
    SetFlareTransform(m_Flares[(size_t)handle], nullptr);
    m_Flares[(size_t)handle].inUse = 0;
}

// Stores the pointer directly, without the interest changes that SetFlareTransform makes.
void FlareManager::OnTransformReplaced(int32_t handle, Transform* transform)
{
    if (handle >= 0 && (size_t)handle < m_Flares.size())
        m_Flares[(size_t)handle].transform = transform;
}

void FlareManager::AddCamera(Camera* camera)
{
    // emplace leaves an existing array in place, so adding a camera again reuses it and restarts
    // all its flares at 0.
    dynamic_array<float>& brightness = m_Cameras.emplace(camera, dynamic_array<float>(kMemRenderer)).first->second;
    brightness.clear();
    brightness.resize_initialized(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera* camera) { m_Cameras.erase(camera); }

// The array's address holds until the camera is removed, as map nodes do not move, but its
// elements may move when AddFlare appends.
const dynamic_array<float>* FlareManager::GetCameraBrightness(Camera* camera) const
{
    auto found = m_Cameras.find(camera);
    return found != m_Cameras.end() ? &found->second : nullptr;
}

// Each call advances the fade by one full frame time. A camera that was not added has no array and
// is skipped.
void FlareManager::UpdateVisibility(Camera& camera)
{
    auto found = m_Cameras.find(&camera);
    if (found == m_Cameras.end())
        return;
    dynamic_array<float>& brightness = found->second;
    const Vector3f cameraPosition = camera.GetCameraToWorldMatrix().GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is the whole fadeSpeed.
    const float frameTime = time != nullptr ? time->GetDeltaTime() : 1.0f;
    IRaycast* raycast = GetIRaycast();
    IPhysics2D* physics2D = GetIPhysics2D();
    for (size_t i = 0; i < m_Flares.size() && i < brightness.size(); ++i)
    {
        FlareEntry& entry = m_Flares[i];
        if (!entry.inUse)
            continue;
        // For a directional flare position holds a direction, not a point; the later steps branch
        // on directional for this reason. Without a transform the last stored value stays.
        if (entry.transform != nullptr)
            entry.position = entry.directional ? entry.transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                               : entry.transform->GetPosition();
        FlareVisibilityInput input;
        input.directional = entry.directional != 0;
        input.viewport = camera.WorldToViewportPoint(input.directional ? cameraPosition + entry.position : entry.position, 0);
        bool occluded = false;
        // Testing with occluded false first spares the ray casts for flares that are off screen or
        // out of range. The camera's game object is required because both physics queries use it
        // to find their scene.
        if (ComputeFlareTarget(input, camera.GetFar(), false) > 0.0f && (physics2D != nullptr || raycast != nullptr) &&
            camera.GetGameObjectPtr() != nullptr)
        {
            // The 3D scene of the camera's object, then the 2D one.
            Vector3f direction = input.directional ? -entry.position : entry.position - cameraPosition;
            // A local ray ends at the flare, so objects behind it do not block it. A directional
            // one has no end point and uses a fixed length. A flare exactly at the camera has
            // length 0 and must not be divided by it.
            const float length = input.directional ? 10000.0f : Magnitude(direction);
            if (length > 0.0f)
                direction = input.directional ? direction : direction / length;
            const Ray ray(cameraPosition, direction);
            if (raycast != nullptr)
            {
                IPhysics* physics = GetIPhysics();
                const int scene = physics != nullptr ? physics->GetPhysicsSceneHandleOfGameObject(camera.GetGameObject()) : 0;
                RaycastHit hit;
                // ignoreLayers lists the layers to leave out and is inverted into the mask to hit:
                // 0x4 becomes 0xFFFFFFFB, and the default of all bits set becomes 0.
                occluded = raycast->Raycast(scene, ray, ~entry.ignoreLayers, 0, hit, length);
            }
            if (!occluded && physics2D != nullptr)
                occluded = physics2D->RaycastClosestGameObject(camera.GetGameObject(), ray, length, ~entry.ignoreLayers) != nullptr;
        }
        const float target = ComputeFlareTarget(input, camera.GetFar(), occluded);
        brightness[i] = FadeFlareBrightness(brightness[i], target, entry.fadeSpeed * frameTime);
    }
}

// Works in camera space, where the view looks along -z and depth is therefore -point.z. Appends to
// out without clearing it.
void FlareManager::BuildFlareQuads(const Flare& asset, const FlareEntry& entry, float cameraBrightness,
                                   const Matrix4x4f& worldToCamera, float nearClip, const Vector2f& halfTexel,
                                   float fogBrightness, bool linearColorSpace, std::vector<FlareVertex>& out)
{
    Vector3f point;
    if (entry.directional)
    {
        const Vector3f direction = worldToCamera.MultiplyVector3(entry.position);
        const float length = Magnitude(direction);
        // The point goes at twice the near distance, 0.6 for a near plane of 0.3. The choice does
        // not alter the apparent size, because halfSize scales with depth. A zero direction falls
        // back to straight ahead.
        point = length > 0.0f ? direction * (2.0f * nearClip / length) : Vector3f(0.0f, 0.0f, -2.0f * nearClip);
    }
    else
        point = worldToCamera.MultiplyPoint3(entry.position);
    const float depth = -point.z;
    Vector2f screen = depth != 0.0f ? Vector2f(point.x / depth, point.y / depth) : Vector2f(point.x, point.y);
    const float screenLength = std::sqrt(screen.x * screen.x + screen.y * screen.y);
    // Unit direction from the screen centre to the flare: a point of (3, 4, -10) gives (0.6, 0.8).
    // At the centre there is no direction, and (1, 0) keeps rotated quads from collapsing.
    screen = screenLength > 1e-5f ? Vector2f(screen.x / screenLength, screen.y / screenLength) : Vector2f(1.0f, 0.0f);

    float brightness = entry.brightness * cameraBrightness;
    if (asset.m_UseFog)
        brightness *= fogBrightness;
    const float encoded = EncodeToGamma(brightness);
    const Vector3f centre(0.0f, 0.0f, point.z);
    for (const FlareElement& element : asset.m_Elements)
    {
        float rect[4];
        GetFlareImageRect(asset.m_TextureLayout, element.m_ImageIndex, halfTexel.x, halfTexel.y, rect);
        // Growing with depth cancels the perspective: size 10 gives a half size of 2 at depth 20
        // and 4 at depth 40, equally large on screen.
        float halfSize = depth * element.m_Size * 0.01f;
        if (element.m_Zoom)
            halfSize *= brightness;
        Vector2f axisX(halfSize, 0.0f), axisY(0.0f, halfSize);
        if (element.m_Rotate)
        {
            // 1.4 stands close to the square root of 2, the ratio of diagonal to side. For screen
            // (1, 0) and halfSize 1, side becomes (0.7, -0.7) and up (0.7, 0.7), so corner (1, 1)
            // lies at (1.4, 0), pointing away from the screen centre.
            axisX = Vector2f(screen.x * 1.4f * halfSize, screen.y * 1.4f * halfSize);
            axisY = Vector2f(-axisX.y, axisX.x);
            // The rotated corner axis spans the diagonal: halve it onto the sides.
            const Vector2f side(0.5f * (axisX.x - axisY.x), 0.5f * (axisX.y - axisY.y));
            const Vector2f up(0.5f * (axisX.x + axisY.x), 0.5f * (axisX.y + axisY.y));
            axisX = side;
            axisY = up;
        }
        ColorRGBAf color = element.m_Color;
        if (element.m_UseLightColor)
        {
            // With m_Fade off the colour stays at full strength until the camera brightness
            // reaches 0 and CollectDrawableFlares drops the flare. Elements without the light
            // colour always fade.
            const float fade = element.m_Fade ? encoded : 1.0f;
            color = ColorRGBAf(color.r * entry.color.r * fade, color.g * entry.color.g * fade, color.b * entry.color.b * fade,
                               color.a * entry.color.a * fade);
        }
        else
            color = ColorRGBAf(color.r * encoded, color.g * encoded, color.b * encoded, color.a * encoded);
        ColorRGBA32 packed = ToColorRGBA32(color);
        if (linearColorSpace)
        {
            // The colour is already rounded to 8 bits when it is decoded; alpha is not a gamma
            // value and passes through unchanged.
            const ColorRGBAf decoded(GammaToLinearSpace(packed.r / 255.0f), GammaToLinearSpace(packed.g / 255.0f),
                                     GammaToLinearSpace(packed.b / 255.0f), packed.a / 255.0f);
            packed = ToColorRGBA32(decoded);
        }
        const float t = element.m_Position;
        // Position 0 is the flare, 1 the screen centre, and larger values lie on the far side. A
        // point at (4, 2) with t = 1.5 gives (-2, -1). Depth stays that of the flare.
        const Vector3f at(point.x + (centre.x - point.x) * t, point.y + (centre.y - point.y) * t, point.z);
        // Corners and uvs are parallel and run around the quad, as kPrimitiveQuads expects;
        // another order would cross the edges.
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        const float uvs[4][2] = {{rect[0], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[3]}, {rect[2], rect[1]}};
        for (int c = 0; c < 4; ++c)
        {
            const float sx = corners[c][0], sy = corners[c][1];
            const Vector3f p(at.x + axisX.x * sx + axisY.x * sy, at.y + axisX.y * sx + axisY.y * sy, at.z);
            out.push_back(FlareVertex{p, packed, Vector2f(uvs[c][0], uvs[c][1])});
        }
    }
}

// Reads the brightness left by UpdateVisibility, so it must run after it to reflect the current
// frame. A camera that was not added yields an empty list.
void FlareManager::CollectDrawableFlares(Camera& camera, std::vector<int32_t>& out) const
{
    out.clear();
    const dynamic_array<float>* brightness = GetCameraBrightness(&camera);
    for (size_t i = 0; brightness != nullptr && i < m_Flares.size() && i < brightness->size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        if (!entry.inUse || (*brightness)[i] <= 0.0f || entry.flare == 0)
            continue;
        // The asset loads on demand; its texture must resolve too.
        const Flare* asset = PPtr<Flare>(entry.flare).Resolve();
        if (asset == nullptr || asset->m_Elements.empty() || asset->m_FlareTexture.GetInstanceID() == 0 ||
            asset->m_FlareTexture.Resolve() == nullptr)
            continue;
        out.push_back((int32_t)i);
    }
}

void FlareManager::RenderFlares(Camera& camera, const Matrix4x4f& worldToCamera)
{
    Material* material = s_FlareMaterial.Get();
    if (material == nullptr || m_Flares.empty())
        return;
    // All early returns come before the device matrices are changed, so none of them has anything
    // to restore.
    UpdateVisibility(camera);
    const dynamic_array<float>* brightness = GetCameraBrightness(&camera);
    if (brightness == nullptr)
        return;
    GlobalShaderState* state = GlobalShaderState::Get();
    if (state == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in camera space; the camera's view matrix would transform them a
    // second time.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The shaders read the view-projection product.
    device.UpdateViewProjectionMatrix();
    // No renderer's own properties apply to flares.
    device.SetExtraShaderProperties(nullptr);
    const bool linear = GetActiveColorSpace() == 1;
    const int32_t textureProperty = GetPropertyNameId("_FlareTexture");
    std::vector<FlareVertex> vertices;
    std::vector<int32_t> drawn;
    CollectDrawableFlares(camera, drawn);
    for (int32_t i : drawn)
    {
        const FlareEntry& entry = m_Flares[(size_t)i];
        // Neither pointer is tested here, since CollectDrawableFlares kept just the entries whose
        // asset and texture resolved.
        const Flare* asset = PPtr<Flare>(entry.flare).Resolve();
        Texture* texture = asset->m_FlareTexture.Resolve();
        // Half a texel in uv units, 0.5 / 256 for a texture 256 wide, keeps filtering from
        // reaching into the neighbouring image.
        const float texelX = texture->GetDataWidth() > 0 ? 0.5f / (float)texture->GetDataWidth() : 0.0f;
        const float texelY = texture->GetDataHeight() > 0 ? 0.5f / (float)texture->GetDataHeight() : 0.0f;
        const float depth = -worldToCamera.MultiplyPoint3(entry.position).z;
        vertices.clear();
        // A directional entry's position is no point, so depth means nothing for it and the fog is
        // taken at the far plane.
        BuildFlareQuads(*asset, entry, (*brightness)[(size_t)i], worldToCamera, camera.GetNear(), Vector2f(texelX, texelY),
                        FogAt(entry.directional ? camera.GetFar() : depth), linear, vertices);
        // The texture has to be set before SetPass applies the material.
        material->SetTexture(textureProperty, texture->GetInstanceID());
        const int32_t channels = material->SetPass(0, *state, 0, false);
        VertexLayout* layout = GetHaloVertexFormat().GetLayout();
        VertexDeclaration* declaration =
            channels >= 0 && layout != nullptr ? layout->GetVertexDeclaration(device, (uint32_t)channels) : nullptr;
        DynamicVBO& vbo = device.GetDynamicVBO();
        DynamicVBOChunk chunk;
        const uint32_t count = (uint32_t)vertices.size();
        // A failed pass (channels below 0) leaves declaration null. Such a flare is skipped with
        // continue, not return, so the matrices are still restored after the loop.
        if (declaration == nullptr || !vbo.GetChunk(sizeof(FlareVertex), count, 0, kPrimitiveQuads, chunk) ||
            chunk.vertexPointer == nullptr)
            continue;
        std::memcpy(chunk.vertexPointer, vertices.data(), sizeof(FlareVertex) * count);
        // The chunk must be released with its vertex count before it is drawn.
        vbo.ReleaseChunk(count, 0);
        vbo.DrawChunk(declaration);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    // Restoring the two matrices is not enough: the combined product still holds the identity view
    // until it is recomputed.
    device.UpdateViewProjectionMatrix();
}

FlareManager* GetFlareManager() { return s_FlareManager; }

void InitializeFlareManager()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = new FlareManager();
}

void CleanupFlareManager()
{
    // The destructor still uses the replacement systems to withdraw its interests, so they are
    // unregistered after the delete.
    delete s_FlareManager;
    s_FlareManager = nullptr;
    s_FlareTransformReplacementSystems.Unregister();
    s_FlareMaterial.Release();
}

// An enabled layer alone draws nothing: the camera must also have been added with AddCamera, or
// RenderFlares finds no brightness array.
void DrawCameraFlares(Camera& camera)
{
    FlareManager* flares = GetFlareManager();
    GameObject* go = camera.GetGameObjectPtr();
    FlareLayer* layer = go != nullptr ? go->QueryComponent<FlareLayer>() : nullptr;
    if (flares == nullptr || layer == nullptr || !layer->GetEnabled())
        return;
    flares->RenderFlares(camera, camera.GetWorldToCameraMatrix());
}
