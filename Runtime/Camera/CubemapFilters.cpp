/*
 * Draws into the faces and mip levels of cube render textures, either to blend two cubes or to
 * build a blurred mip chain. Both operations fetch their hidden-shader materials from a cache,
 * open a FilterScope that prepares matrices and frame, and then issue one DrawCubeFaceQuad per
 * face and level. The blur alternates between two cubes, so that a level is read from one and the
 * next written to the other, and afterwards gathers the result in the first cube. The material
 * cache and quad counter are shared file-level state without locking.
 */
#include "Runtime/Camera/CubemapFilters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    InstanceID s_Blend = 0, s_Copy = 0, s_Blur = 0;
    uint64_t s_Quads = 0;

    // Indexed by face, then corner; each entry is the cube direction at that corner. The component
    // that stays constant in a row names the face: row 0 has x = 1 throughout, row 1 has x = -1,
    // followed by y and z in the same way.
    const float kCorners[6][4][3] = {
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
        {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    };

    // Keeps an instance ID and not a pointer, so a material destroyed elsewhere is noticed by the
    // registry lookup and created again. A missing shader leaves the cache as it was, and the next
    // call tries once more.
    Material* CachedMaterial(InstanceID& cache, const char* shaderName)
    {
        if (Object* cached = cache != 0 ? FindObjectInRegistry(cache) : nullptr)
            if (cached->Is<Material>())
                return static_cast<Material*>(cached);
        ScriptMapper* mapper = GetScriptMapperIfLoaded();
        Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(shader, 61);
        cache = material != nullptr ? material->GetInstanceID() : 0;
        return material;
    }

    int32_t PropertyID(const char* name) { return GetPropertyNameId(name); }

    // The set-up both operations share: saved matrices, a 0..1 orthographic
    // projection, the frame begun when none is.
    struct FilterScope
    {
        // The matrices are saved in the initialiser list, before LoadOrthoProjection replaces the
        // projection. A frame is begun only when none is open, and the destructor ends only a
        // frame begun here, so the filters also work inside a caller's frame.
        explicit FilterScope(GfxDevice& d) : device(d), matrices(d)
        {
            began = !device.GetInsideFrameFlag();
            if (began)
                device.BeginFrame();
            LoadOrthoProjection(device, -1.0f, 100.0f);
        }
        ~FilterScope()
        {
            RenderTexture::SetActive(nullptr);
            if (began)
                device.EndFrame();
        }
        GfxDevice& device;
        SavedDeviceMatrices matrices;
        bool began = false;
    };

    void SetMaterial(MaterialDrawState& state, Material* material)
    {
        state.material = material;
        state.pass = 0;
    }

    int32_t LevelCount(const RenderTexture& texture)
    {
        if ((texture.GetDesc().flags & kRTFlagMipMap) == 0)
            return 1;
        int32_t count = 1;
        // Halves the width down to 1 and counts the steps: a width of 128 gives 8 levels, numbered
        // 0 to 7.
        for (int32_t size = texture.GetDesc().width; size > 1; size /= 2)
            ++count;
        return count;
    }

    // Copies one level for the faces in faceMask. The depth is passed by reference so that the
    // sequence of depth values continues across copies and blur passes.
    void CopyLevel(GfxDevice& device, MaterialDrawState& state, Material* copy, RenderTexture* source,
                   RenderTexture* destination, int32_t level, int32_t faceMask, float& depth)
    {
        SetMaterial(state, copy);
        copy->SetTexture(PropertyID("_MainTex"), source->GetInstanceID());
        copy->SetFloat(PropertyID("_Level"), (float)level);
        for (int32_t face = 0; face < 6; ++face)
            if (faceMask & (1 << face))
            {
                DrawCubeFaceQuad(device, state, destination, level, face, depth);
                depth -= 1.0f / 65536.0f;
            }
    }
}

// Makes the face the active target first, so the target is switched even when a missing material,
// shader state or pass ends the call early. The caller sets material and pass; channels is filled
// in here from SetPass, and a negative value means there is nothing to draw with.
void DrawCubeFaceQuad(GfxDevice& device, MaterialDrawState& state, RenderTexture* target, int32_t mip, int32_t face,
                      float depth)
{
    RenderTexture::SetActive(target, mip, face);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Tile-based targets start each face from a known colour.
    if (caps.gles.isTileBasedGpu)
        device.Clear(1, ColorRGBAf(1, 0, 0, 0), 1.0f, 0);
    if (state.material == nullptr)
        return;
    GlobalShaderState* context = GlobalShaderState::Get();
    if (context == nullptr)
        return;
    state.channels = state.material->SetPass(state.pass, *context, 0, false);
    if (state.channels < 0)
        return;
    const float(*c)[3] = kCorners[face];
    device.ImmediateBegin(kImmediateQuads, (uint32_t)state.channels);
    // The texture coordinate is set before the vertex it belongs to. Corners are taken in the
    // order 0, 3, 2, 1 to match positions running (0,0), (0,1), (1,1), (1,0); changing one order
    // without the other would mirror or rotate the face.
    device.ImmediateTexCoordAll(c[0][0], c[0][1], c[0][2]);
    device.ImmediateVertex(0.0f, 0.0f, depth);
    device.ImmediateTexCoordAll(c[3][0], c[3][1], c[3][2]);
    device.ImmediateVertex(0.0f, 1.0f, depth);
    device.ImmediateTexCoordAll(c[2][0], c[2][1], c[2][2]);
    device.ImmediateVertex(1.0f, 1.0f, depth);
    device.ImmediateTexCoordAll(c[1][0], c[1][1], c[1][2]);
    device.ImmediateVertex(1.0f, 0.0f, depth);
    device.ImmediateEnd();
    ++s_Quads;
}

bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* destination, float t)
{
    Material* blend = CachedMaterial(s_Blend, "Hidden/CubeBlend");
    if (blend == nullptr)
        return false;
    GfxDevice* device = GetGfxDevicePtr();
    if (destination == nullptr || device == nullptr)
        return true;
    blend->SetTexture(PropertyID("_TexA"), a != nullptr ? a->GetInstanceID() : 0);
    blend->SetTexture(PropertyID("_TexB"), b != nullptr ? b->GetInstanceID() : 0);
    blend->SetFloat(PropertyID("_value"), std::clamp(t, 0.0f, 1.0f));
    FilterScope scope(*device);
    MaterialDrawState state;
    state.device = device;
    SetMaterial(state, blend);
    const bool mips = (destination->GetDesc().flags & kRTFlagMipMap) != 0;
    int32_t level = 0;
    // Walks down to size 1, so a mipmapped cube of width 4 draws levels 0, 1 and 2. Without
    // mipmaps the loop stops after level 0.
    for (int32_t size = destination->GetDesc().width; size > 0; size /= 2, ++level)
    {
        blend->SetFloat(PropertyID("_Level"), (float)level);
        for (int32_t face = 0; face < 6; ++face)
            DrawCubeFaceQuad(*device, state, destination, level, face, 1.0f);
        if (!mips)
            break;
    }
    return true;
}

// Scales (level / 6)^1.9 by twice the width, finds the power of two below it and interpolates
// linearly to the next. For level 3 of a cube 128 wide, g is about 68.6, k is 6, and the result is
// 5 + 4.6 / 64, about 5.07.
float CubemapBlurRedrawLevel(int32_t level, int32_t width, int32_t levelSize)
{
    if (levelSize < 2)
        return 7.0f;
    const float base = (float)level / 6.0f;
    const float g = std::pow(base, 1.9f) * (float)width * 2.0f;
    int32_t k = 8;
    while (k > 0 && std::ldexp(1.0f, k) > g)
        --k;
    const float low = std::ldexp(1.0f, k), high = std::ldexp(1.0f, k + 1);
    return (float)(k - 1) + (g - low) / (high - low);
}

// Level n is blurred from level n - 1, with odd levels going from a to b and even levels from b to
// a. Afterwards either the finished chain is resampled into a, or the odd levels are copied back
// to a. faceMask has one bit per face and limits all of these passes.
int32_t BlurCubemapMips(RenderTexture* a, RenderTexture* b, int32_t keep, int32_t faceMask, int32_t firstLevel,
                        int32_t lastLevel, int32_t finalStep)
{
    if (a == nullptr || b == nullptr)
        return -1;
    Material* copy = CachedMaterial(s_Copy, "Hidden/CubeCopy");
    Material* blur = CachedMaterial(s_Blur, "Hidden/CubeBlur");
    if (copy == nullptr || blur == nullptr)
        return -1;
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return -1;
    a->SetFilterMode(0);
    b->SetFilterMode(0);
    FilterScope scope(*device);
    MaterialDrawState state;
    state.device = device;
    const int32_t width = a->GetDesc().width;
    const int32_t levels = LevelCount(*a);
    // A negative last level: the whole chain.
    const int32_t last = lastLevel < 0 ? levels - 1 : lastLevel;
    float depth = 0.99998474f;
    bool reachedOne = false;
    // Equals one over the size of the level being written, hence the doubling per level: for width
    // 128 it is 1/64 at level 1 and 1/32 at level 2.
    float texel = 2.0f / (float)width;
    int32_t level = 1;
    for (int32_t size = width / 2; size >= 1 && level < levels && level <= last; size /= 2, texel *= 2.0f, ++level)
    {
        if (level < firstLevel)
        {
            // When blurring starts at an even level, its source is b, yet the preceding odd level
            // may exist only in a. With firstLevel 4, level 3 is copied to b first, unless bit 0
            // of keep suppresses it.
            if (a != b && level == firstLevel - 1 && (level & 1) != 0 && (keep & 1) == 0)
                CopyLevel(*device, state, copy, a, b, firstLevel - 1, faceMask, depth);
        }
        else
        {
            RenderTexture* source = (level & 1) != 0 ? a : b;
            RenderTexture* destination = (level & 1) != 0 ? b : a;
            SetMaterial(state, blur);
            blur->SetTexture(PropertyID("_MainTex"), source->GetInstanceID());
            blur->SetFloat(PropertyID("_Texel"), texel);
            blur->SetFloat(PropertyID("_Scale"), 1.0f);
            blur->SetFloat(PropertyID("_Radius"), 3.0f);
            blur->SetFloat(PropertyID("_Level"), (float)(level - 1));
            for (int32_t face = 0; face < 6; ++face)
                if (faceMask & (1 << face))
                {
                    DrawCubeFaceQuad(*device, state, destination, level, face, depth);
                    depth -= 1.0f / 65536.0f;
                }
        }
        reachedOne = size == 1;
    }

    int32_t result = 0;
    if (reachedOne && finalStep != 0)
    {
        // B takes the whole chain: the levels A holds are copied over.
        for (int32_t j = 0; j < levels; ++j)
            if (j < firstLevel || (j & 1) == 0)
                CopyLevel(*device, state, copy, a, b, j, faceMask, depth);
        b->SetFilterMode(2);
        SetMaterial(state, copy);
        copy->SetTexture(PropertyID("_MainTex"), b->GetInstanceID());
        // Starts at 1, so level 0 of a keeps its original image. Each lower level is redrawn from
        // b at the fractional level CubemapBlurRedrawLevel gives, which is why b must hold the
        // whole chain by now.
        for (int32_t d = 1, size = width / 2; d < levels; ++d, size /= 2)
        {
            copy->SetFloat(PropertyID("_Level"), CubemapBlurRedrawLevel(d, width, size));
            for (int32_t face = 0; face < 6; ++face)
                if (faceMask & (1 << face))
                {
                    DrawCubeFaceQuad(*device, state, a, d, face, depth);
                    depth -= 1.0f / 65536.0f;
                }
        }
        result = (faceMask >> 5) & 1;
    }
    else if (a != b && width >= 2)
    {
        int32_t lastCopiedSize = 0;
        // Brings the odd levels back so that a holds every blurred level. For a full run at width
        // 128 the last copy is level 7 with size 1, which together with face 5 in the mask gives
        // the result 1.
        for (int32_t j = 1, size = width / 2; j < levels && j <= last; ++j, size /= 2)
            if (j >= firstLevel && (j & 1) != 0)
            {
                CopyLevel(*device, state, copy, b, a, j, faceMask, depth);
                lastCopiedSize = size;
            }
        result = lastCopiedSize == 1 && (faceMask & 0x20) != 0 ? 1 : 0;
    }
    // Until a call returns 1, a stays in the filter mode 0 that was set at the start.
    if (result == 1)
        a->SetFilterMode(2);
    return result;
}

void CleanupCubemapFilterMaterials()
{
    for (InstanceID* cache : {&s_Blend, &s_Copy, &s_Blur})
    {
        // The lookup by ID skips materials that are already gone. Clearing the ID makes the next
        // filter call create a new material.
        if (Object* material = *cache != 0 ? FindObjectInRegistry(*cache) : nullptr)
            DestroySingleObject(material);
        *cache = 0;
    }
}

uint64_t GetCubemapFilterQuadCount() { return s_Quads; }
