/*
 * Builds Texture2D views of the GI data of one system. CreateAndFillRuntimeTexture runs the whole
 * path: CreateRuntimeTexture finds the system in the scene mapping, stores a zeroed texture of the
 * right size in the request and notes the manager's output texture, then FillRuntimeTexture picks
 * the 8-bit or the float route to write the pixels. Types 3 and 4 are read from that output
 * texture, types 1, 2 and 7 from the loaded system data. Creation must precede filling, since the
 * fill takes both textures from the request.
 */
#include "Runtime/GI/Enlighten/CreateEnlightenRuntimeTextureJob/CreateEnlightenRuntimeTextureJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager/HLRTManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// The settings BuildSystemTexture applies for one texture type.
struct GITextureTypeRow
{
    const char* suffix;
    int32_t format;
    int32_t lightmapFormat;
    int32_t colorSpace;
    uint32_t flags;
    bool pointFilter;
};

// The type is the index, so the order of rows must not change. Row 3 is a placeholder with a null
// suffix that RowOfType replaces before it can reach the name.
const GITextureTypeRow kGITextureTypes[15] = {
    {" Charting", 4, 0, 1, 0, true},
    {" Albedo", 4, 0, 1, 0, true},
    {" Emissive fp16", 17, 0, 0, 0, true},
    {nullptr, 0, 0, 0, 0, false}, // irradiance: by the device, below
    {" Realtime Directionality", 4, 0, 0, 0, false},
    {" Baked", 4, 2, 1, 32, false},
    {" Baked Dir", 4, 0, 1, 32, false},
    {" Input Workspace", 4, 0, 1, 0, true},
    {"", 4, 0, 1, 0, false},
    {" Baked Albedo", 5, 0, 1, 0, true},
    {" Baked Emissive fp16", 17, 0, 0, 0, true},
    {" Baked Charting", 4, 0, 1, 0, true},
    {" Baked Texel Validity", 4, 0, 1, 0, true},
    {" Baked UV Overlap", 4, 0, 1, 0, true},
    {" Baked Lightmap Culling", 4, 0, 1, 0, true},
};

// Expects a type from 0 to 14, as the table is read without a range check; BuildSystemTexture maps
// other values to 8 beforehand.
GITextureTypeRow RowOfType(GITextureType type)
{
    if (type == 3)
    {
        // Type 3 follows the device: output format 22 is used directly with lightmap format 0,
        // while other devices get format 4 with lightmap format 9.
        const bool rgb9e5 = GetRealtimeGIOutputFormat(0) == 22;
        return GITextureTypeRow{rgb9e5 ? " Irradiance RGB9e5" : " Irradiance RGBM", rgb9e5 ? 22 : 4, rgb9e5 ? 0 : 9, 0, 0, false};
    }
    return kGITextureTypes[type];
}

// The pointer refers into the settings object, so the caller does not own it; null means there are
// no settings at present.
const EnlightenSceneMapping* GetCurrentMapping()
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

// Returns the first match, or -1. Terrain filling relies on this position, because the chunks of a
// terrain are read from consecutive indices after it.
int32_t FindSystemIndex(const EnlightenSceneMapping& mapping, const Hash128& systemHash)
{
    for (size_t i = 0; i < mapping.m_Systems.size(); ++i)
        if (mapping.m_Systems[i].inputSystemHash == systemHash)
            return int32_t(i);
    return -1;
}

// Matches just the first system of a terrain. For other systems it returns false and leaves cx and
// cy as they were.
bool GetTerrainChunks(const EnlightenSceneMapping& mapping, int32_t systemIndex, int32_t& cx, int32_t& cy)
{
    for (const EnlightenTerrainChunksInformation& chunks : mapping.m_TerrainChunks)
        if (chunks.firstSystemId == systemIndex && chunks.numChunksInX > 0 && chunks.numChunksInY > 0)
        {
            cx = chunks.numChunksInX;
            cy = chunks.numChunksInY;
            return true;
        }
    return false;
}

// Takes two steps: the manager maps the system hash to a data id, and that id finds the loaded
// data. Null covers a missing manager and an unknown id alike, so callers need a single check.
RadiosityData* FindDataOfSystem(const Hash128& systemHash)
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
        return nullptr;
    const Hash128 dataHash = manager->GetSystemDataId(systemHash);
    if (dataHash == Hash128())
        return nullptr;
    return manager->FindLoadedSystemData(dataHash);
}

// Non-finite values become 0 before the clamp, since a NaN would pass through clamp and has no
// defined rounding; infinity thus gives 0, not 255. As an example, 0.5 becomes 127.5 and rounds to
// 128.
uint8_t ToByte(float value) { return uint8_t(std::lround(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f) * 255.0f)); }

// The size of the whole texture of a system, with its terrain chunks side by side.
bool GetExpandedSize(const EnlightenSceneMapping& mapping, int32_t systemIndex, const Hash128& systemHash, GITextureType type,
                     int32_t& width, int32_t& height, int32_t& cx, int32_t& cy)
{
    if (!GetRuntimeTextureSize(systemHash, type, width, height))
        return false;
    cx = cy = 1;
    if (GetTerrainChunks(mapping, systemIndex, cx, cy))
    {
        // For types 3 and 4 neighbouring chunks share their edge texels. Four chunks of width 33
        // give 4 * 32 + 1 = 129 there, but 4 * 33 = 132 for the other types.
        if (type == 3 || type == 4)
        {
            width = cx * (width - 1) + 1;
            height = cy * (height - 1) + 1;
        }
        else
        {
            width *= cx;
            height *= cy;
        }
    }
    else
        cx = cy = 1;
    return true;
}
} // namespace

// The request owns its result, so a replaced texture is destroyed here. The early return matters:
// storing the same pointer again would otherwise destroy the texture being kept.
void RuntimeTextureRequest::SetResult(Texture2D* texture)
{
    if (m_Result == texture)
        return;
    if (m_Result != nullptr)
        DestroySingleObject(m_Result);
    m_Result = texture;
}

// Ownership passes to the caller. Clearing the member keeps a later SetResult from destroying a
// texture that has been handed out.
Texture2D* RuntimeTextureRequest::TakeResult()
{
    Texture2D* result = m_Result;
    m_Result = nullptr;
    return result;
}

// Returns a new texture with zeroed pixels that the caller owns, or null when creation or
// initialisation fails.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, GITextureType type)
{
    core::string name = FormatString("Vezoz GI (%dx%d)", width, height);
    // Must run before RowOfType, which does not check its index. Type 8 and values outside the
    // table log an error and still yield a texture, with the plain settings of row 8.
    if (type < 0 || type == 8 || type > 14)
    {
        ErrorString("Explicitly handle all the GI texture types in BuildSystemTexture.");
        type = 8;
    }
    const GITextureTypeRow row = RowOfType(type);
    name += row.suffix;
    Texture2D* texture = CreateTexture2DFromCode(4, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(61);
    if (!texture->InitTexture(width, height, row.format, row.flags, 1, -1, 0))
    {
        // Nobody else holds the texture yet, so it has to be destroyed before giving up.
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetName(name.c_str());
    texture->SetUsageMode(row.lightmapFormat);
    texture->SetWrapMode(1);
    texture->SetStoredColorSpaceNoApply(row.colorSpace);
    if (row.pointFilter)
        texture->SetFilterMode(0);
    ImageReference image;
    // Row bytes times height also covers padding at the row ends. If no writable image is
    // available, the texture is returned without this clearing.
    if (texture->GetWriteImage(&image, 0, 0) && image.GetImageData() != nullptr)
        std::memset(image.GetImageData(), 0, size_t(image.GetRowBytes()) * size_t(image.GetHeight()));
    texture->UploadToGPU();
    return texture;
}

// Gives the size for a single system; GetExpandedSize adds the terrain chunks. False means the
// data is not loaded or the type has no size here, which also makes CreateRuntimeTexture fail for
// that type.
bool GetRuntimeTextureSize(const Hash128& systemHash, GITextureType type, int32_t& width, int32_t& height)
{
    RadiosityData* data = FindDataOfSystem(systemHash);
    if (data == nullptr)
        return false;
    // Type 0 has the same dimensions as type 3.
    if (type == 0)
        type = 3;
    switch (type)
    {
    case 1:
    case 2:
        // The pixel data is checked along with the core, and FillRuntimeTexturePixels depends on
        // that: it reads the same pointers after this call without testing them again.
        if (data->m_SystemCore == nullptr || (type == 1 ? data->m_AlbedoTextureData : data->m_EmissiveTextureData) == nullptr)
            return false;
        return Enlighten::GetTextureSize(data->m_SystemCore, Enlighten::kOutputIrradiance, width, height);
    case 3:
    case 4:
        if (data->m_SystemCore == nullptr)
            return false;
        width = data->m_SystemCore->GetOutputWidth();
        height = data->m_SystemCore->GetOutputHeight();
        return true;
    case 7: {
        const int32_t n = Enlighten::GetNumberOfPointsInInputWorkspace(data->m_InputWorkspace);
        if (n < 1)
            return false;
        // Lays n points out in a nearly square grid. For n = 10 the width is 3 and the height
        // int(3.33 + 1) = 4, giving 12 texels. The added 1 makes width * height exceed n, so a
        // perfect square gets a spare row: 9 points use 3 x 4.
        width = std::max(int32_t(std::sqrt(double(n))), 1);
        height = int32_t(double(n) / double(width) + 1.0);
        return true;
    }
    default:
        return false;
    }
}

// Handles types 1, 2 and 7 for one system. texelCount is the capacity of texels and bounds what is
// written, whatever the size of the source.
bool FillRuntimeTexturePixels(const Hash128& systemHash, GITextureType type, ColorRGBA32* texels, int32_t texelCount)
{
    RadiosityData* data = FindDataOfSystem(systemHash);
    if (data == nullptr || texels == nullptr || texelCount < 0)
        return false;
    int32_t width = 0, height = 0;
    if (type == 1 || type == 2)
    {
        if (!GetRuntimeTextureSize(systemHash, type, width, height))
            return false;
        const int32_t count = std::min(texelCount, width * height);
        if (type == 1)
        {
            // Albedo is already stored as four bytes per texel, so it is copied without
            // conversion.
            std::memcpy(static_cast<void*>(texels), data->m_AlbedoTextureData, size_t(count) * 4);
            return true;
        }
        // Emission is four half floats per texel; the 8-bit view clamps it.
        const uint16_t* halves = reinterpret_cast<const uint16_t*>(data->m_EmissiveTextureData);
        for (int32_t i = 0; i < count; ++i)
            texels[i] = ColorRGBA32(ToByte(HalfToFloat(halves[i * 4])), ToByte(HalfToFloat(halves[i * 4 + 1])),
                                    ToByte(HalfToFloat(halves[i * 4 + 2])), ToByte(HalfToFloat(halves[i * 4 + 3])));
        return true;
    }
    if (type != 7)
        return false;
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    HLRTManager* updateManager = manager != nullptr ? manager->GetUpdateManagerIfExists() : nullptr;
    const int32_t n = Enlighten::GetNumberOfPointsInInputWorkspace(data->m_InputWorkspace);
    if (updateManager == nullptr || n < 1)
        return false;
    const void* lighting = nullptr;
    Enlighten::CopyInputLightingBufferInfo info;
    // The worker hands the buffer back by writing its address into the local variable lighting.
    // The flush must therefore come before lighting is read, and before this function returns and
    // the variable is gone.
    info.m_SystemId = ToGeoGuid(systemHash);
    info.m_OutBuffer = &lighting;
    Enlighten::PostCommand<Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>>(
        updateManager->GetWorker(), &Enlighten::BaseWorker::CopyInputLighting, info);
    updateManager->FlushCommands();
    // Clearing first leaves texels beyond the last point, and points skipped below, at zero with
    // alpha 0. Points that were lit get alpha 255, which tells black points from empty texels.
    std::memset(static_cast<void*>(texels), 0, size_t(texelCount) * 4);
    for (int32_t i = 0; i < n && i < texelCount; ++i)
    {
        Enlighten::InputWorkspaceDebugPoint point;
        float colour[3] = {0, 0, 0};
        // The first call fills the point that the second one then lights from the copied buffer. A
        // failure skips this point, not the whole texture.
        if (!Enlighten::GetInputWorkspaceDebugPoint(data->m_InputWorkspace, &point, i) ||
            !Enlighten::GetInputWorkspaceLitDebugPoint(data->m_InputWorkspace, &point, i, lighting, colour))
            continue;
        texels[i] = ColorRGBA32(ToByte(colour[0]), ToByte(colour[1]), ToByte(colour[2]), 255);
    }
    // The copied buffer is released here, so a new early return between the flush and this line
    // would leak it.
    GEO_ALIGNED_FREE(const_cast<void*>(lighting), "CopyInputLighting");
    return true;
}

bool CreateRuntimeTexture(RuntimeTextureRequest& request)
{
    const EnlightenSceneMapping* mapping = GetCurrentMapping();
    // A missing mapping also yields -1, and the index test below then stops before *mapping is
    // dereferenced.
    const int32_t index = mapping != nullptr ? FindSystemIndex(*mapping, request.m_SystemHash) : -1;
    int32_t width = 0, height = 0, cx = 1, cy = 1;
    if (index < 0 || !GetExpandedSize(*mapping, index, request.m_SystemHash, request.m_Type, width, height, cx, cy))
        return false;
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    // Reset first, so that a reused request does not keep the source of an earlier type.
    request.m_SourceTexture = nullptr;
    // The output texture is looked up by radiositySystemHash, unlike the system data, which goes
    // by the input hash. A null result does not fail here; the fill reports it as
    // kRuntimeTextureNoSource.
    if (manager != nullptr && (request.m_Type == 3 || request.m_Type == 4))
        request.m_SourceTexture = manager->GetSystemOutputTexture(mapping->m_Systems[size_t(index)].radiositySystemHash,
                                                                  request.m_Type == 3 ? 0 : 1);
    // A previous result is destroyed here, and a failed build leaves the request with null.
    request.SetResult(BuildSystemTexture(width, height, request.m_Type));
    return request.GetResult() != nullptr;
}

// Collects the pixels in a buffer of the expanded size, then writes them to the request's texture.
// The hash and type should be those used for CreateRuntimeTexture, so that the buffer and the
// texture agree in size.
int32_t FillRuntimeTexture8Bit(RuntimeTextureRequest& request, const Hash128& systemHash, GITextureType type)
{
    const EnlightenSceneMapping* mapping = GetCurrentMapping();
    int32_t width = 0, height = 0;
    if (!GetRuntimeTextureSize(systemHash, type, width, height))
        return kRuntimeTextureNoSize;
    const int32_t index = mapping != nullptr ? FindSystemIndex(*mapping, systemHash) : -1;
    if (index < 0)
        return kRuntimeTextureNotInMapping;
    int32_t fullWidth = 0, fullHeight = 0, cx = 1, cy = 1;
    GetExpandedSize(*mapping, index, systemHash, type, fullWidth, fullHeight, cx, cy);
    std::vector<ColorRGBA32> buffer(size_t(fullWidth) * size_t(fullHeight));
    if (type != 3 && type != 4)
    {
        if (cx * cy > 1)
        {
            // One scratch buffer serves all chunks, so each is read at the size of the first
            // system.
            std::vector<ColorRGBA32> chunk(size_t(width) * size_t(height));
            for (int32_t c = 0; c < cx * cy; ++c)
            {
                // Chunks occupy consecutive systems from index on; running off the end of the list
                // counts as missing data.
                const size_t chunkIndex = size_t(index + c);
                if (chunkIndex >= mapping->m_Systems.size())
                    return kRuntimeTextureDataMissing;
                const EnlightenSystemInformation& system = mapping->m_Systems[chunkIndex];
                if (!FillRuntimeTexturePixels(system.inputSystemHash, type, chunk.data(), width * height))
                    return kRuntimeTextureDataMissing;
                Vector4f st{1, 1, 0, 0};
                if (system.rendererIndex < mapping->m_Renderers.size())
                    st = mapping->m_Renderers[system.rendererIndex].dynamicLightmapSTInSystem;
                // Offset divided by scale gives the chunk's cell, and adding 0.5 before floor
                // rounds it to the nearest. With scale 0.25 and offset 0.49, 1.96 becomes column 2
                // where plain truncation would give 1.
                const int32_t column = st.x != 0 ? int32_t(std::floor(st.z / st.x + 0.5f)) : 0;
                const int32_t row = st.y != 0 ? int32_t(std::floor(st.w / st.y + 0.5f)) : 0;
                // This check keeps the row copies below inside the buffer.
                if (column < 0 || row < 0 || column >= cx || row >= cy)
                    return kRuntimeTextureDataMissing;
                // Copies row by row, since a chunk row is shorter than a row of the whole texture.
                // With 32 x 32 chunks and cx = 4, column 2 of row 1 starts at 32 * 128 + 64 =
                // 4160.
                for (int32_t y = 0; y < height; ++y)
                    std::memcpy(static_cast<void*>(&buffer[size_t(row * height + y) * size_t(fullWidth) + size_t(column * width)]),
                                &chunk[size_t(y) * size_t(width)], size_t(width) * 4);
            }
        }
        else if (!FillRuntimeTexturePixels(systemHash, type, buffer.data(), width * height))
            return kRuntimeTextureDataMissing;
    }
    else
    {
        if (request.m_SourceTexture == nullptr)
            return kRuntimeTextureNoSource;
        const EnlightenSystemInformation& system = mapping->m_Systems[size_t(index)];
        // The atlas is read as one rectangle of the expanded size from the system's offset, so
        // terrain chunks need no assembly here.
        if (!request.m_SourceTexture->GetPixels32InRect(system.atlasOffsetX, system.atlasOffsetY, fullWidth, fullHeight, 0,
                                                        buffer.data(), 0))
            return kRuntimeTextureNoSource;
    }
    Texture2D* texture = request.GetResult();
    if (texture == nullptr)
        return kRuntimeTextureNoTexture;
    texture->SetPixels32(0, buffer.data(), int64_t(buffer.size()));
    return kRuntimeTextureFilled;
}

// Keeps values unclamped, so brightness above 1 survives, unlike in the 8-bit route. It serves
// types 2 and 3; others end as kRuntimeTextureDataMissing.
int32_t FillRuntimeTextureFloat(RuntimeTextureRequest& request, const Hash128& systemHash, GITextureType type)
{
    const EnlightenSceneMapping* mapping = GetCurrentMapping();
    int32_t width = 0, height = 0;
    if (!GetRuntimeTextureSize(systemHash, type, width, height))
        return kRuntimeTextureNoSize;
    const int32_t index = mapping != nullptr ? FindSystemIndex(*mapping, systemHash) : -1;
    if (index < 0)
        return kRuntimeTextureNotInMapping;
    std::vector<ColorRGBAf> buffer(size_t(width) * size_t(height));
    if (type == 3)
    {
        if (request.m_SourceTexture == nullptr)
            return kRuntimeTextureNoSource;
        const EnlightenSystemInformation& system = mapping->m_Systems[size_t(index)];
        if (!request.m_SourceTexture->GetPixelsInRect(system.atlasOffsetX, system.atlasOffsetY, width, height, 0, buffer.data(), 0))
            return kRuntimeTextureNoSource;
    }
    else if (type == 2)
    {
        RadiosityData* data = FindDataOfSystem(systemHash);
        if (data == nullptr || data->m_SystemCore == nullptr || data->m_EmissiveTextureData == nullptr)
            return kRuntimeTextureDataMissing;
        const uint16_t* halves = reinterpret_cast<const uint16_t*>(data->m_EmissiveTextureData);
        // Four half floats make up one texel, hence the step of 4: texel 2 reads halves 8 to 11.
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = ColorRGBAf(HalfToFloat(halves[i * 4]), HalfToFloat(halves[i * 4 + 1]), HalfToFloat(halves[i * 4 + 2]),
                                   HalfToFloat(halves[i * 4 + 3]));
    }
    else
        return kRuntimeTextureDataMissing;
    Texture2D* texture = request.GetResult();
    if (texture == nullptr)
        return kRuntimeTextureNoTexture;
    texture->SetPixels(0, 0, width, height, int64_t(buffer.size()), buffer.data(), 0, 0);
    return kRuntimeTextureFilled;
}

int32_t FillRuntimeTexture(RuntimeTextureRequest& request, const Hash128& systemHash, GITextureType type)
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    // The manager's own setting wins when there is one; the device format is just the fallback.
    const bool rgb9e5 = manager != nullptr ? manager->IsRGB9e5Output() : GetRealtimeGIOutputFormat(0) == 22;
    // Types other than 2 and 3 take the 8-bit route even with RGB9e5 output.
    if ((type == 2 || type == 3) && rgb9e5)
        return FillRuntimeTextureFloat(request, systemHash, type);
    return FillRuntimeTexture8Bit(request, systemHash, type);
}

// On success the caller owns the returned texture. If filling fails, the zeroed texture stays with
// the request until a later SetResult replaces it.
Texture2D* CreateAndFillRuntimeTexture(RuntimeTextureRequest& request)
{
    if (!CreateRuntimeTexture(request))
        return nullptr;
    if (FillRuntimeTexture(request, request.m_SystemHash, request.m_Type) != kRuntimeTextureFilled)
        return nullptr;
    // The upload made while building held zeros, so the filled pixels need a second one before the
    // texture is handed over.
    request.GetResult()->UploadToGPU();
    return request.TakeResult();
}
