/*
 * Draws the albedo or emission of a list of renderers into images laid out by lightmap coordinates
 * and prepares the pixels for use on the CPU. RenderAlbedoImage and RenderEmissionImage each make
 * a temporary image and let RenderMetaPassToImage fill it, which draws the list twice into a
 * pooled target and reads it back. On request the image then passes through PostProcessMetaTexels,
 * where dilation comes before downsampling so that chart borders are averaged with filled texels
 * instead of empty ones. DrawMetaPass steers the shaders through global properties and zeroes its
 * two control vectors when it is done.
 */
#include "Runtime/GI/Enlighten/MetaPass.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/RadiosityData/ChartIndexMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/ProceduralDraws.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
constexpr int32_t kMetaImageFormatARGB32 = 5;
// The GL read-back converts into RGBA bytes, not ARGB: an RGBA image holds
// what the swizzle of an ARGB one would.
constexpr int32_t kMetaImageFormatRGBA32 = 4;
constexpr int32_t kMetaImageFormatRGBAHalf = 17;

struct MetaPassPropertyIds
{
    int32_t vertexControl = -1;
    int32_t fragmentControl = -1;
    int32_t oneOverOutputBoost = -1;
    int32_t maxOutputValue = -1;
    int32_t useLinearSpace = -1;
};

const MetaPassPropertyIds& GetMetaPassPropertyIds()
{
    // Filled by the first call and shared by later ones. A function-local static is initialised
    // once even when two threads arrive together, so the name lookups are not repeated for each
    // draw.
    static MetaPassPropertyIds ids = [] {
        MetaPassPropertyIds made;
        made.vertexControl = GetPropertyNameId("vezoz_MetaVertexControl");
        made.fragmentControl = GetPropertyNameId("vezoz_MetaFragmentControl");
        made.oneOverOutputBoost = GetPropertyNameId("vezoz_OneOverOutputBoost");
        made.maxOutputValue = GetPropertyNameId("vezoz_MaxOutputValue");
        made.useLinearSpace = GetPropertyNameId("vezoz_UseLinearSpace");
        return made;
    }();
    return ids;
}

// Gives null for a missing shader or one without sub-shaders and then leaves index untouched, so
// callers set it to a usable value beforehand.
const ShaderKitSubShader* GetActiveMetaSubShader(Shader* shader, int32_t& index)
{
    const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
    if (kit == nullptr || kit->GetSubShaderCount() == 0)
        return nullptr;
    // The clamp keeps the index in range: with 3 sub-shaders, -1 becomes 0 and 5 becomes 2.
    index = std::clamp(shader->GetFirstUsableSubShaderIndex(), 0, kit->GetSubShaderCount() - 1);
    return &kit->GetSubShader(index);
}

// The chart of texel (x, y) of a w x h image; a map of another size (the
// output size of an image rendered larger) is sampled proportionally.
uint32_t ChartOfMetaTexel(const ChartIndexMap& charts, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The product is formed in 64 bits so that large sizes cannot overflow. In an image 512 wide
    // with a map 256 wide, x = 301 reads column 301 * 256 / 512 = 150. As x is below the width,
    // the result stays below the map's width.
    const int32_t cx = charts.m_Width == width ? x : int32_t(int64_t(x) * charts.m_Width / width);
    const int32_t cy = charts.m_Height == height ? y : int32_t(int64_t(y) * charts.m_Height / height);
    return charts.m_Values[size_t(cy) * size_t(charts.m_Width) + size_t(cx)];
}

bool UsableChartMap(const ChartIndexMap* charts)
{
    return charts != nullptr && charts->m_Values != nullptr && charts->m_Width > 0 && charts->m_Height > 0;
}

// Both texel kinds through one dilation: four channels, alpha last.
template<class Texel>
void DilateMetaTexels(const Texel* source, Texel* destination, int32_t width, int32_t height, const ChartIndexMap* charts,
                      float (*read)(const Texel*, int), void (*write)(Texel*, const float*), float colourScale)
{
    // With a usable map only neighbours of the texel's own chart contribute, which keeps one
    // chart's colour from bleeding into the next; without one, the whole neighbourhood does.
    // Source and destination must be separate buffers, because neighbours are still read after
    // texels beside them have been written.
    const bool byChart = UsableChartMap(charts);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            const Texel* texel = source + index * 4;
            // A non-zero alpha marks a texel as covered. It is copied bit for bit, so further
            // passes never change what was drawn or filled before.
            if (read(texel, 3) != 0.0f)
            {
                std::memcpy(destination + index * 4, texel, sizeof(Texel) * 4);
                continue;
            }
            const uint32_t chart = byChart ? ChartOfMetaTexel(*charts, x, y, width, height) : 0;
            float count = 0.0f, alpha = 0.0f, colour[3] = {0.0f, 0.0f, 0.0f};
            // The 3 x 3 window is cut off at the image borders and does not wrap, so a corner
            // texel looks at 4 texels. The empty centre is included but has weight zero.
            for (int32_t ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
                for (int32_t nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx)
                {
                    if (byChart && ChartOfMetaTexel(*charts, nx, ny, width, height) != chart)
                        continue;
                    const Texel* neighbour = source + (size_t(ny) * size_t(width) + size_t(nx)) * 4;
                    // Alpha serves as the weight, brought to 0..1 by the scale, so that weakly
                    // covered neighbours add less colour. The count goes up for each covered
                    // neighbour whatever its weight, as the new alpha is an average over those
                    // alone.
                    const float a = read(neighbour, 3) / colourScale;
                    if (a != 0.0f)
                        count += 1.0f;
                    alpha += a;
                    for (int c = 0; c < 3; ++c)
                        colour[c] += a * read(neighbour, c) / colourScale;
                }
            // Two byte neighbours with alpha 255 and reds 200 and 100 give count 2, alpha 2 and a
            // red sum of 300 / 255; the result is red 150 and alpha 255. With no covered neighbour
            // the destination texel is not written, so it keeps what the buffer held before.
            if (count > 0.5f)
            {
                const float result[4] = {colour[0] / alpha * colourScale, colour[1] / alpha * colourScale, colour[2] / alpha * colourScale,
                                         alpha / count * colourScale};
                write(destination + index * 4, result);
            }
        }
}

float ReadByteChannel(const uint8_t* texel, int c) { return float(texel[c]); }
void WriteByteTexel(uint8_t* texel, const float* value)
{
    // The value is clamped before the cast because converting a float outside the byte range is
    // undefined. The cast drops the fraction, so 149.9 is stored as 149.
    for (int c = 0; c < 4; ++c)
        texel[c] = uint8_t(std::clamp(value[c], 0.0f, 255.0f));
}
float ReadHalfChannel(const uint16_t* texel, int c) { return HalfToFloat(texel[c]); }
void WriteHalfTexel(uint16_t* texel, const float* value)
{
    for (int c = 0; c < 4; ++c)
        texel[c] = FloatToHalf(value[c]);
}

// Two scratch buffers of w x h texels, the image copied into the first.
template<class Texel>
void PostProcessMetaTexels(const Texel* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilationPasses,
                           Texel* destination, const ChartIndexMap* charts, void (*dilate)(const Texel*, Texel*, int32_t, int32_t, const ChartIndexMap*),
                           void (*downsample)(Texel*, int32_t, int32_t))
{
    const size_t count = size_t(width) * size_t(height) * 4;
    dynamic_array<Texel> first(kMemTempAlloc), second(kMemTempAlloc);
    // Both buffers start at zero because dilation leaves texels without covered neighbours
    // unwritten. In later passes such a texel holds its value from two passes earlier, when it was
    // uncovered as well, so its alpha is still zero.
    first.resize_initialized(count, Texel(0));
    second.resize_initialized(count, Texel(0));
    std::memcpy(first.data(), image, count * sizeof(Texel));
    Texel* current = first.data();
    Texel* other = second.data();
    // Each pass reads one buffer and writes the other, and the swap makes the newest result
    // current. The caller's image is only read, and with zero passes its copy goes straight on to
    // the downsampling.
    for (int32_t i = 0; i < dilationPasses; ++i)
    {
        dilate(current, other, width, height, charts);
        std::swap(current, other);
    }
    for (int32_t i = 0; i < downsampleCount; ++i)
    {
        // Works in place on the current buffer. Sizes are halved after the call, as it needs the
        // size of its input: two rounds take 8 x 8 to 4 x 4 and then to 2 x 2.
        downsample(current, width, height);
        width /= 2;
        height /= 2;
    }
    // Only the reduced image is copied, so the destination needs room for the size left after the
    // halvings, four channels per texel.
    std::memcpy(destination, current, size_t(width) * size_t(height) * 4 * sizeof(Texel));
}

const char* MetaPassNameOrNA(const Object* object)
{
    // Handles a null object as well as a null or empty name, so the result can go straight into a
    // "%s" format.
    const char* name = object != nullptr ? object->GetName() : nullptr;
    return name != nullptr && name[0] != 0 ? name : "N/A";
}

// The material a pair falls back to: the default material's meta pass, else
// the built-in "Standard" material's.
struct MetaFallback
{
    Material* material = nullptr;
    int32_t pass = -1;
    int32_t subShader = 0;
};

MetaFallback FindMetaFallback()
{
    MetaFallback fallback;
    Material* candidates[2] = {Material::GetDefaultMaterial(), nullptr};
    for (int i = 0; i < 2; ++i)
    {
        // The built-in material is fetched only when the default one is missing or has no meta
        // pass.
        if (i == 1)
            candidates[1] = GetBuiltinStandardMaterial();
        Material* material = candidates[i];
        if (material == nullptr)
            continue;
        int32_t subShader = 0;
        GetActiveMetaSubShader(material->GetShader(), subShader);
        const int32_t pass = GetMetaPassIndexOfShader(material->GetShader());
        if (pass >= 0)
        {
            fallback.material = material;
            fallback.pass = pass;
            fallback.subShader = subShader;
            return fallback;
        }
    }
    // Reached when neither candidate has a meta pass. The material is then null and the pass -1,
    // and DrawMetaPass skips the pairs that would have needed a fallback.
    return fallback;
}
} // namespace

// ---------------------------------------------------------------------------
// Post-processing

void DilateRGBA8(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, const ChartIndexMap* charts)
{
    // A scale of 255 turns byte channels into 0..1 for weighting and back again; the half version
    // passes 1 because its values are already used as they are.
    DilateMetaTexels<uint8_t>(source, destination, width, height, charts, &ReadByteChannel, &WriteByteTexel, 255.0f);
}

void DilateHalf(const uint16_t* source, uint16_t* destination, int32_t width, int32_t height, const ChartIndexMap* charts)
{
    DilateMetaTexels<uint16_t>(source, destination, width, height, charts, &ReadHalfChannel, &WriteHalfTexel, 1.0f);
}

void DownsampleRGBA8(uint8_t* texels, int32_t width, int32_t height)
{
    // An odd last column or row is dropped: 5 x 4 becomes 2 x 2, and a side of 1 leaves no output
    // at all.
    const int32_t outWidth = width / 2, outHeight = height / 2;
    for (int32_t y = 0; y < outHeight; ++y)
        for (int32_t x = 0; x < outWidth; ++x)
        {
            const uint8_t* a = texels + (size_t(2 * y) * size_t(width) + size_t(2 * x)) * 4;
            const uint8_t* b = a + 4;
            const uint8_t* c = a + size_t(width) * 4;
            const uint8_t* d = c + 4;
            // Channels are averaged separately and rounded down, so 255, 255, 255 and 0 give 765
            // >> 2 = 191. The four source texels are fully read into this local before the write,
            // since the first output overlaps its own source.
            uint8_t out[4];
            for (int k = 0; k < 4; ++k)
                out[k] = uint8_t((uint32_t(a[k]) + b[k] + c[k] + d[k]) >> 2);
            // Output texel (x, y) lies at or before every source texel read
            // later, so writing in place is safe.
            std::memcpy(texels + (size_t(y) * size_t(outWidth) + size_t(x)) * 4, out, 4);
        }
}

void DownsampleHalf(uint16_t* texels, int32_t width, int32_t height)
{
    const int32_t outWidth = width / 2, outHeight = height / 2;
    for (int32_t y = 0; y < outHeight; ++y)
        for (int32_t x = 0; x < outWidth; ++x)
        {
            const uint16_t* a = texels + (size_t(2 * y) * size_t(width) + size_t(2 * x)) * 4;
            const uint16_t* b = a + 4;
            const uint16_t* c = a + size_t(width) * 4;
            const uint16_t* d = c + 4;
            // The halves are widened to float for the sum, as their bit patterns cannot be added
            // directly. The result goes through this local for the same in-place reason as in the
            // byte version.
            uint16_t out[4];
            for (int k = 0; k < 4; ++k)
                out[k] = FloatToHalf((HalfToFloat(a[k]) + HalfToFloat(b[k]) + HalfToFloat(c[k]) + HalfToFloat(d[k])) * 0.25f);
            std::memcpy(texels + (size_t(y) * size_t(outWidth) + size_t(x)) * 4, out, sizeof(out));
        }
}

void PostProcessMetaImageRGBA8(const uint8_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilationPasses,
                               uint8_t* destination, const ChartIndexMap* charts)
{
    PostProcessMetaTexels<uint8_t>(image, width, height, downsampleCount, dilationPasses, destination, charts, &DilateRGBA8,
                                   &DownsampleRGBA8);
}

void PostProcessMetaImageHalf(const uint16_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilationPasses,
                              uint16_t* destination, const ChartIndexMap* charts)
{
    PostProcessMetaTexels<uint16_t>(image, width, height, downsampleCount, dilationPasses, destination, charts, &DilateHalf,
                                    &DownsampleHalf);
}

void SwizzleARGBToRGBA(ImageReference& image)
{
    for (int32_t y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x)
        {
            uint8_t* texel = row + size_t(x) * 4;
            // Alpha is saved first because the shift overwrites its byte. Bytes 10, 20, 30, 40
            // become 20, 30, 40, 10, so a second run on the same image would rotate the channels
            // again.
            const uint8_t a = texel[0];
            texel[0] = texel[1];
            texel[1] = texel[2];
            texel[2] = texel[3];
            texel[3] = a;
        }
    }
}

// ---------------------------------------------------------------------------
// Lookups

Object* FindTerrainByInstanceId(int32_t instanceID)
{
    // No terrain class is registered in this program, so no object is one.
    (void)instanceID;
    return nullptr;
}

MeshRenderer* FindMeshRendererByInstanceId(int32_t instanceID)
{
    Object* object = instanceID != 0 ? FindObjectInRegistry(instanceID) : nullptr;
    // The type record has to match exactly, so an object of another class, even one derived from
    // MeshRenderer, gives null just as an unknown id does.
    return object != nullptr && object->GetTypeRecord() == MeshRenderer::GetTypeStatic() ? static_cast<MeshRenderer*>(object) : nullptr;
}

int32_t GetMetaPassIndexOfShader(Shader* shader)
{
    int32_t index = 0;
    const ShaderKitSubShader* subShader = GetActiveMetaSubShader(shader, index);
    if (subShader == nullptr)
        return -1;
    // The search runs from the last pass to the first, so if several passes carry the meta light
    // mode, the one with the highest index is taken.
    for (int32_t pass = subShader->GetPassCount() - 1; pass >= 0; --pass)
        if (subShader->GetPass(pass)->lightMode == kMetaPassLightMode)
            return pass;
    return -1;
}

int32_t GetMetaPassIndex(Material* material) { return material != nullptr ? GetMetaPassIndexOfShader(material->GetShader()) : -1; }

void CollectMetaPassDraws(Renderer& renderer, dynamic_array<MetaPassDraw>& out)
{
    const RendererData& data = renderer.GetRendererData();
    const dynamic_array<InstanceID>& materials = renderer.GetMaterialIDs();
    for (size_t i = 0; i < materials.size(); ++i)
    {
        MetaPassDraw draw;
        // An empty slot or an unresolved material stays in the list as null, so that DrawMetaPass
        // can draw that sub-mesh with the fallback material.
        draw.material = materials[i] != 0 ? PPtr<Material>(materials[i]).ResolveChecked() : nullptr;
        // Materials beyond a static batch's range draw its last sub-mesh.
        const uint32_t offset = data.subMeshCount != 0 && i >= data.subMeshCount ? uint32_t(data.subMeshCount - 1) : uint32_t(i);
        // With firstSubMesh 5, subMeshCount 2 and three materials, the draws get sub-meshes 5, 6
        // and 6. A count of 0 means no limit, and the material index is used as the offset.
        draw.subMesh = int32_t(data.firstSubMesh + offset);
        out.push_back(draw);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void DrawMetaPass(uint32_t metaFlags, const MetaRendererList& renderers, int32_t mode)
{
    // Returns without drawing or logging when there is no device or no global shader state, as
    // everything below writes to both.
    if (!IsGfxDeviceCreated() || GlobalShaderState::Get() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& context = *GlobalShaderState::Get();
    const MetaPassPropertyIds& ids = GetMetaPassPropertyIds();

    // 1.
    const MetaFallback fallback = FindMetaFallback();

    // 2, 3.
    context.properties.SetVector(ids.vertexControl,
                                 (metaFlags & kMetaPassStaticUVs) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0), 0);
    // Albedo is switched on by its flag or by the mode, but emission by its flags alone. A caller
    // in emission mode therefore has to pass a realtime or baked emission flag to get emission
    // output.
    const float albedo = (metaFlags & kMetaPassAlbedo) != 0 || mode == kMetaPassModeAlbedo ? 1.0f : 0.0f;
    const float emission = (metaFlags & (kMetaPassRealtimeEmission | kMetaPassBakedEmission)) != 0 ? 1.0f : 0.0f;
    context.properties.SetVector(ids.fragmentControl, Vector4f(albedo, emission, 0, 0), 0);
    LightmapSettings* lightmaps = GetLightmapSettingsOrNull();
    // Without lightmap settings the boost counts as 1. The shader receives the reciprocal, so a
    // boost of 4 is passed as 0.25.
    const float boost = lightmaps != nullptr ? lightmaps->GetGISettings().m_AlbedoBoost : 1.0f;
    context.properties.SetFloat(ids.oneOverOutputBoost, 0, 1.0f / boost);
    context.properties.SetFloat(ids.maxOutputValue, 0, kMetaPassMaxOutputValue);
    context.properties.SetFloat(ids.useLinearSpace, 0, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);

    // 4.
    dynamic_array<MetaPassDraw> draws(kMemTempAlloc);
    for (const MetaRendererRecord& record : renderers)
    {
        MeshRenderer* renderer = FindMeshRendererByInstanceId(record.instanceID);
        if (renderer == nullptr)
            continue;
        Mesh* mesh = renderer->GetCachedMesh();
        // The list is reused for each renderer and must be emptied here, because
        // CollectMetaPassDraws appends; otherwise draws of the previous renderer would be repeated
        // with this mesh.
        draws.resize_uninitialized(0);
        CollectMetaPassDraws(*renderer, draws);
        if (mesh == nullptr || draws.empty())
            continue;
        const Matrix4x4f world = renderer->GetLocalToWorldMatrix();
        const Vector4f st(record.lightmapST[0], record.lightmapST[1], record.lightmapST[2], record.lightmapST[3]);
        // Both names get the same scale and offset, so the shader finds the record's values
        // whichever of the two lightmap coordinates it is told to use.
        SetBuiltinVector(device, "vezoz_LightmapST", st);
        SetBuiltinVector(device, "vezoz_DynamicLightmapST", st);
        for (const MetaPassDraw& draw : draws)
        {
            Material* material = draw.material;
            int32_t pass = -1, subShader = 0;
            if (material != nullptr && material->GetShader() != nullptr)
            {
                GetActiveMetaSubShader(material->GetShader(), subShader);
                pass = GetMetaPassIndexOfShader(material->GetShader());
            }
            // Covers a null material, a missing shader and a shader without a meta pass. Material,
            // pass and sub-shader are replaced together, since the indices are valid only for the
            // shader they were found in.
            if (pass < 0)
            {
                if (fallback.material == nullptr)
                {
                    PrintConsole("GI: material '%s' does not have Meta pass, and could not find default material. Object '%s' will not be affecting GI.\n",
                                 MetaPassNameOrNA(material), MetaPassNameOrNA(renderer));
                    continue;
                }
                material = fallback.material;
                pass = fallback.pass;
                subShader = fallback.subShader;
            }
            if (mode == kMetaPassModeEmission)
            {
                // The flags come from the renderer's own material even if the fallback draws in
                // its place; only an empty slot uses the fallback's flags. Realtime needs bit 0
                // set and bit 2 clear, baked needs bit 1 set and bit 2 clear: flags of 3 pass both
                // tests, 5 and 6 pass neither. If both kinds are requested, both tests must pass.
                const uint32_t giFlags = draw.material != nullptr ? draw.material->GetLightmapFlags() : material->GetLightmapFlags();
                if ((metaFlags & kMetaPassRealtimeEmission) != 0 && (giFlags & 5u) != 1u)
                    continue;
                if ((metaFlags & kMetaPassBakedEmission) != 0 && (giFlags & 6u) != 2u)
                    continue;
            }
            // A negative result means the pass could not be set up, and only this draw is dropped.
            // Otherwise the value tells the mesh drawing which vertex channels the shader needs.
            const int32_t channels = material->SetPass(pass, context, subShader, false);
            if (channels < 0)
            {
                ErrorStringWithInstanceID(FormatString("GI: Setting up material '%s' failed. Does your shader have compilation errors? Object '%s' will not be affecting GI.",
                                                       MetaPassNameOrNA(material), MetaPassNameOrNA(renderer)),
                                          renderer->GetInstanceID());
                continue;
            }
            device.SetWorldMatrix(world);
            DrawSubMeshImmediate(uint32_t(channels), *mesh, draw.subMesh, renderer->GetCachedAdditionalMesh());
        }
    }

    // 5.
    context.properties.SetVector(ids.vertexControl, Vector4f(0, 0, 0, 0), 0);
    context.properties.SetVector(ids.fragmentControl, Vector4f(0, 0, 0, 0), 0);
}

bool RenderMetaPassToImage(int32_t mode, const MetaRendererList& renderers, uint32_t metaFlags, ImageReference& image, bool swizzle)
{
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    if (!IsGfxDeviceCreated() || !image.HasPixels())
        return false;
    GfxDevice& device = GetGfxDevice();
    // 1.
    const bool albedo = mode == kMetaPassModeAlbedo;
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    RenderTexture* target = pool.GetTempBufferSimple(w, h, 0, albedo ? 0 : 2, albedo ? 2 : 1, 0, 1, 0);
    // A failed request returns before any device state has been changed, so there is nothing to
    // restore.
    if (target == nullptr)
        return false;
    // 2.
    const bool beganFrame = !device.GetInsideFrameFlag();
    // A frame is begun only if none is running, and only a frame begun here is ended below, so the
    // function can be called inside or outside a frame.
    if (beganFrame)
        device.BeginFrame();
    // 3.
    const bool savedSRGB = device.GetSRGBWrite();
    // Colour conversion on write is wanted for albedo only and is switched off for emission, which
    // is read back as it was written.
    device.SetSRGBWrite(albedo);
    RenderTexture::SetActive(target);
    // Albedo is cleared with alpha 0, so texels no triangle or line touches count as empty in the
    // later dilation.
    device.Clear(7, albedo ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // 4.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetSourceProjectionMatrix();
    Matrix4x4f ortho;
    // Maps the unit square onto the whole target, so a lightmap coordinate of (0.5, 0.5) lands in
    // the middle of the image whatever its size.
    ortho.SetOrtho(0, 1, 0, 1, -1, 1);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    // 5. Filled, then as lines, so thin charts cover their texels too.
    DrawMetaPass(metaFlags, renderers, mode);
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(true);
    DrawMetaPass(metaFlags, renderers, mode);
    device.SetWireframe(savedWireframe);
    // 6.
    const bool read = device.ReadbackImage(&image, 0, 0, w, h, 0, 0);
    // 7.
    device.SetSRGBWrite(savedSRGB);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    // The target is made inactive before it returns to the pool, from where another request may
    // receive it.
    RenderTexture::SetActive(nullptr);
    pool.ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    // Applied only to an ARGB image, as rotating the channels of any other format would scramble
    // them.
    if (swizzle && image.GetFormat() == kMetaImageFormatARGB32)
        SwizzleARGBToRGBA(image);
    return read;
}

// With postProcess the destination receives the dilated and downsampled image; without it the
// image is copied at full size, and the downsample count, the dilation passes and the chart map
// are ignored. On a false return the destination has not been written.
bool RenderAlbedoImage(int32_t width, int32_t height, const MetaRendererList& renderers, uint8_t* destination,
                       int32_t downsampleCount, int32_t dilationPasses, uint32_t metaFlags, bool postProcess,
                       const ChartIndexMap* charts)
{
    // 1.
    GfxDevice* device = IsGfxDeviceCreated() ? &GetGfxDevice() : nullptr;
    // The null renderer counts as no device, since it draws nothing that could be read back.
    if (device == nullptr || device->GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    // 2.
    const bool halfImage = (metaFlags & (kMetaPassRealtimeEmission | kMetaPassBakedEmission)) != 0;
    Image image(width, height, halfImage ? kMetaImageFormatRGBAHalf : kMetaImageFormatRGBA32, kMemTempAlloc);
    // 3.
    if (!RenderMetaPassToImage(kMetaPassModeAlbedo, renderers, metaFlags, image, image.GetFormat() == kMetaImageFormatARGB32))
        return false;
    // 4.
    if (postProcess)
        PostProcessMetaImageRGBA8(image.GetImageData(), width, height, downsampleCount, dilationPasses, destination, charts);
    else
        std::memcpy(destination, image.GetImageData(), size_t(width) * size_t(height) * 4);
    return true;
}

// The destination follows the same size rule as for albedo but holds four halves, 8 bytes, per
// texel: a 64 x 64 image without post-processing needs 32768 bytes. A missing device gives false
// without a message.
bool RenderEmissionImage(int32_t width, int32_t height, const MetaRendererList& renderers, uint16_t* destination,
                         int32_t downsampleCount, int32_t dilationPasses, uint32_t metaFlags, bool postProcess,
                         const ChartIndexMap* charts)
{
    if (!IsGfxDeviceCreated())
        return false;
    Image image(width, height, kMetaImageFormatRGBAHalf, kMemTempAlloc);
    if (!RenderMetaPassToImage(kMetaPassModeEmission, renderers, metaFlags, image, false))
        return false;
    // The image stores its pixels as bytes; this view is valid because the image was created in
    // the half format just above.
    const uint16_t* texels = reinterpret_cast<const uint16_t*>(image.GetImageData());
    if (postProcess)
        PostProcessMetaImageHalf(texels, width, height, downsampleCount, dilationPasses, destination, charts);
    else
        std::memcpy(destination, texels, size_t(width) * size_t(height) * 8);
    return true;
}
