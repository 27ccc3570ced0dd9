/*
 * Manages the memory and contents of the lighting records: data blocks, system and probe set
 * cores, textures and the albedo, emissive and material buffers. A caller asks a Calc function for
 * a size, provides that much memory and passes it to the matching Create function, which writes a
 * tagged header at its start. Later calls check that tag before they touch a buffer, so a null
 * pointer or a buffer of another kind makes them return false. The fill functions reduce their
 * input to one colour per buffer, kept in the header, and a dynamic material's colour is added
 * when an emissive buffer is filled from a texture.
 */
#include "Platform/GIKit/EnlightenRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Enlighten
{
namespace
{
// Cluster counts are bounded so that a damaged count cannot size a huge buffer.
constexpr uint32_t kMaxClusters = 1u << 20;

// Copied rather than cast, since the bytes need not be aligned for an int32_t.
int32_t LoadInt32(const uint8_t* bytes)
{
    int32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}
void StoreInt32(uint8_t* bytes, int32_t value) { std::memcpy(bytes, &value, 4); }

// The count is the first four bytes of the block. A block that is null or shorter than that has 0
// clusters, and a larger count than the limit is cut to 1048576.
uint32_t ClusterCountOf(const DataBlock& block)
{
    if (block.m_DataStart == nullptr || block.m_Length < 4)
        return 0;
    uint32_t count;
    std::memcpy(&count, block.m_DataStart, 4);
    return std::min(count, kMaxClusters);
}

// Rounds up to a multiple of 16: 52 + 15 = 67, and clearing the low four bits gives 64, while 32
// stays 32. The sum is made in 64 bits so that it cannot wrap before the cast.
uint32_t RoundUp16(uint64_t size) { return uint32_t((size + 15) & ~uint64_t(15)); }

// One tag per kind of buffer, so HeaderOf can tell them apart behind their untyped memory.
constexpr uint32_t kAlbedoTag = 0x41424c44u;
constexpr uint32_t kEmissiveTag = 0x454d4953u;
constexpr uint32_t kMaterialTag = 0x444d5753u;

// Sits at the very start of each buffer, so a buffer pointer and its header pointer are the same
// address. Only the first three colour values are written after creation; the fourth stays 0.
struct BufferHeader
{
    uint32_t tag;
    uint32_t clusterCount;
    // 0 from creation until an initialise call succeeds. A material's colour can be set, and is
    // used, only once this is 1.
    uint32_t filled;
    uint32_t reserved;
    float colour[4];
};
static_assert(sizeof(BufferHeader) == 32, "buffer headers are 32 bytes");

// The memory belongs to the caller and must hold at least size bytes, which is the result of the
// matching Calc function. Everything is zeroed first, so a buffer that was never filled reads as
// black.
BufferHeader* InitialiseBuffer(void* memory, uint32_t tag, uint32_t clusters, uint32_t size)
{
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, size);
    BufferHeader* header = static_cast<BufferHeader*>(memory);
    header->tag = tag;
    header->clusterCount = clusters;
    return header;
}

// Reads the tag through the pointer, so a non-null buffer must have at least a header's worth of
// readable bytes.
const BufferHeader* HeaderOf(const void* buffer, uint32_t tag)
{
    const BufferHeader* header = static_cast<const BufferHeader*>(buffer);
    return header != nullptr && header->tag == tag ? header : nullptr;
}
} // namespace

void FreeDataBlock(DataBlock& block)
{
    GEO_ALIGNED_FREE(block.m_DataStart, "DataBlock");
    // Pointer and length are reset together, so the block reads as empty afterwards; its tag and
    // solver type are kept.
    block.m_DataStart = nullptr;
    block.m_Length = 0;
}

bool MakeDataBlock(DataBlock& block, const void* bytes, int32_t length, uint16_t tag, uint16_t solverType)
{
    // The old contents are replaced without a call to FreeDataBlock, so pass a block that holds no
    // memory.
    block = DataBlock();
    block.m_Tag = tag;
    block.m_SolverType = solverType;
    // An empty block is a success: it keeps its tag and solver type but gets no allocation, and
    // bytes is not read.
    if (length < 1)
        return true;
    block.m_DataStart = GEO_ALIGNED_MALLOC(size_t(length), 16, "DataBlock");
    if (block.m_DataStart == nullptr)
        return false;
    std::memcpy(block.m_DataStart, bytes, size_t(length));
    // Set only once the bytes are in place, so a failed allocation does not leave the requested
    // length behind.
    block.m_Length = length;
    return true;
}

// The fixed part holds the system guid in bytes 0 to 15, the output width at 16 and the height at
// 20. The accessors below share these offsets and have to change together.
int32_t RadSystemCore::GetOutputWidth() const { return LoadInt32(m_Fixed + 16); }
int32_t RadSystemCore::GetOutputHeight() const { return LoadInt32(m_Fixed + 20); }
void RadSystemCore::SetOutputSize(int32_t width, int32_t height)
{
    StoreInt32(m_Fixed + 16, width);
    StoreInt32(m_Fixed + 20, height);
}
Geo::GeoGuid RadSystemCore::GetSystemGuid() const
{
    Geo::GeoGuid guid;
    std::memcpy(&guid, m_Fixed, 16);
    return guid;
}
void RadSystemCore::SetSystemGuid(const Geo::GeoGuid& guid) { std::memcpy(m_Fixed, &guid, 16); }

// Same layout idea as the system core: the guid fills bytes 0 to 15 and the probe count follows at
// 16.
uint32_t RadProbeSetCore::GetNumProbes() const
{
    uint32_t count;
    std::memcpy(&count, m_Fixed + 16, 4);
    return count;
}
void RadProbeSetCore::SetNumProbes(uint32_t count) { std::memcpy(m_Fixed + 16, &count, 4); }
Geo::GeoGuid RadProbeSetCore::GetProbeSetGuid() const
{
    Geo::GeoGuid guid;
    std::memcpy(&guid, m_Fixed, 16);
    return guid;
}
void RadProbeSetCore::SetProbeSetGuid(const Geo::GeoGuid& guid) { std::memcpy(m_Fixed, &guid, 16); }

void DestroyInputWorkspace(InputWorkspace* record)
{
    if (record == nullptr)
        return;
    // The blocks are freed before the record, because the record holds the only pointers used to
    // reach them here.
    for (DataBlock* block : {&record->m_Main, &record->m_Optional2, &record->m_Optional8, &record->m_Optional16})
        FreeDataBlock(*block);
    Geo::GeoDelete(record, "InputWorkspace");
}

void DestroyRadSystemCore(RadSystemCore* record)
{
    if (record == nullptr)
        return;
    for (DataBlock* block : {&record->m_Main, &record->m_Optional8, &record->m_Optional4, &record->m_Optional1})
        FreeDataBlock(*block);
    Geo::GeoDelete(record, "RadSystemCore");
}

void DestroyClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* record)
{
    if (record == nullptr)
        return;
    FreeDataBlock(record->m_First);
    FreeDataBlock(record->m_Second);
    Geo::GeoDelete(record, "ClusterAlbedoWorkspaceMaterialData");
}

void DestroyRadProbeSetCore(RadProbeSetCore* record)
{
    if (record == nullptr)
        return;
    for (DataBlock& block : record->m_Blocks)
        FreeDataBlock(block);
    Geo::GeoDelete(record, "RadProbeSetCore");
}

RGBXTexture::~RGBXTexture() { Release(); }

void RGBXTexture::Release()
{
    GEO_ALIGNED_FREE(m_Texels, "RGBXTexture");
    m_Texels = nullptr;
    // Zeroed with the pointer, so that Write on a released texture stores a 0 by 0 size and no
    // texels.
    m_Width = m_Height = 0;
}

bool RGBXTexture::Resize(int32_t width, int32_t height)
{
    // The old texels go first, so a refused or failed resize leaves an empty texture and not the
    // previous one.
    Release();
    if (width < 0 || height < 0)
        return false;
    const uint64_t count = uint64_t(width) * uint64_t(height);
    // If either side is 0 the result is a success with a size of 0 by 0: asking for 5 by 0 does
    // not keep the 5.
    if (count == 0)
        return true;
    // At most 2^28 texels, which is 1 GiB at four bytes each; 16384 by 16384 is exactly at the
    // limit and passes.
    if (count > (uint64_t(1) << 28))
        return false;
    m_Texels = static_cast<uint32_t*>(GEO_ALIGNED_MALLOC(size_t(count) * 4, 16, "RGBXTexture"));
    if (m_Texels == nullptr)
        return false;
    std::memset(m_Texels, 0, size_t(count) * 4);
    m_Width = width;
    m_Height = height;
    return true;
}

// The stream holds width and height as two 32-bit integers, then four bytes per texel. A size of
// 100 by 100 is accepted only if at least 40000 bytes remain, so a damaged size is refused before
// anything is allocated. Any failure leaves the texture empty.
bool RGBXTexture::Read(Geo::IGeoStream& stream, uint32_t)
{
    int32_t size[2] = {0, 0};
    // The stored size is bounded by the bytes the stream still holds.
    if (stream.Read(size, 4, 2) != 2 || size[0] < 0 || size[1] < 0 ||
        uint64_t(size[0]) * uint64_t(size[1]) > stream.BytesLeft() / 4 || !Resize(size[0], size[1]))
    {
        Release();
        return false;
    }
    const size_t count = size_t(m_Width) * size_t(m_Height);
    if (count != 0 && (stream.Read(m_Texels, 4, count) != count || !stream.IsOk()))
    {
        Release();
        return false;
    }
    return true;
}

bool RGBXTexture::Write(Geo::IGeoStream& stream) const
{
    const int32_t size[2] = {m_Width, m_Height};
    // An empty texture is written as its size alone, which matches what Read expects for a count
    // of 0.
    const size_t count = size_t(m_Width) * size_t(m_Height);
    return stream.Write(size, 4, 2) == 2 && (count == 0 || stream.Write(m_Texels, 4, count) == count);
}

bool GetTextureSize(const RadSystemCore* core, int32_t outputKind, int32_t& width, int32_t& height)
{
    // Set before the checks, so the caller gets 0 by 0 when the call returns false.
    width = height = 0;
    if (core == nullptr || (outputKind != kOutputIrradiance && outputKind != kOutputDirectional))
        return false;
    // A negative stored size is reported as 0.
    width = std::max(core->GetOutputWidth(), 0);
    height = std::max(core->GetOutputHeight(), 0);
    return true;
}

uint32_t GetClusterCount(const InputWorkspace* workspace) { return workspace != nullptr ? ClusterCountOf(workspace->m_Main) : 0; }
uint32_t GetClusterCount(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    return materialData != nullptr ? ClusterCountOf(materialData->m_First) : 0;
}

uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    // 16 bytes per cluster after the 32-byte header: 3 clusters need 32 + 48 = 80. Null material
    // data gives 0, for which the Create function below returns null as well.
    return materialData != nullptr ? RoundUp16(sizeof(BufferHeader) + 16ull * GetClusterCount(materialData)) : 0;
}
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory)
{
    if (materialData == nullptr)
        return nullptr;
    return reinterpret_cast<DynamicMaterialWorkspace*>(
        InitialiseBuffer(memory, kMaterialTag, GetClusterCount(materialData), CalcDynamicMaterialWorkspaceSize(materialData)));
}
uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    // Four bytes per cluster: 5 clusters give 32 + 20 = 52, rounded up to 64.
    return workspace != nullptr ? RoundUp16(sizeof(BufferHeader) + 4ull * GetClusterCount(workspace)) : 0;
}
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    if (workspace == nullptr)
        return nullptr;
    return reinterpret_cast<AlbedoBuffer*>(InitialiseBuffer(memory, kAlbedoTag, GetClusterCount(workspace), CalcAlbedoBufferSize(workspace)));
}
uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    // Eight bytes per cluster: 5 clusters give 32 + 40 = 72, rounded up to 80.
    return workspace != nullptr ? RoundUp16(sizeof(BufferHeader) + 8ull * GetClusterCount(workspace)) : 0;
}
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    if (workspace == nullptr)
        return nullptr;
    return reinterpret_cast<EmissiveBuffer*>(
        InitialiseBuffer(memory, kEmissiveTag, GetClusterCount(workspace), CalcEmissiveBufferSize(workspace)));
}

// Stores the mean of the red, green and blue bytes, scaled to 0..1, and ignores the fourth byte.
// Two texels with red 255 and 0 give a red of 0.5.
bool InitialiseAlbedoBufferFromTexture(AlbedoBuffer* buffer, const uint8_t* rgba8, int32_t width, int32_t height)
{
    BufferHeader* header = const_cast<BufferHeader*>(HeaderOf(buffer, kAlbedoTag));
    // Null texels are accepted only for an image without area, which then gives black instead of a
    // division by zero.
    if (header == nullptr || width < 0 || height < 0 || (rgba8 == nullptr && width * int64_t(height) != 0))
        return false;
    double sum[3] = {0, 0, 0};
    // Widened to 64 bits before multiplying, because the product of two 32-bit sizes may not fit
    // in 32.
    const int64_t count = int64_t(width) * height;
    for (int64_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += rgba8[i * 4 + c] / 255.0;
    for (int c = 0; c < 3; ++c)
        header->colour[c] = count != 0 ? float(sum[c] / double(count)) : 0.0f;
    header->filled = 1;
    return true;
}

bool InitialiseEmissiveBufferFromColour(EmissiveBuffer* buffer, float r, float g, float b)
{
    BufferHeader* header = const_cast<BufferHeader*>(HeaderOf(buffer, kEmissiveTag));
    if (header == nullptr)
        return false;
    // Stored as given, without clamping, so values above 1 are kept.
    header->colour[0] = r;
    header->colour[1] = g;
    header->colour[2] = b;
    header->filled = 1;
    return true;
}

// Does not look at filled: a buffer that was created but not filled gives the zeros written at
// creation. On false, rgb is left untouched.
bool GetAlbedoBufferMean(const AlbedoBuffer* buffer, float rgb[3])
{
    const BufferHeader* header = HeaderOf(buffer, kAlbedoTag);
    if (header == nullptr)
        return false;
    std::memcpy(rgb, header->colour, sizeof(float) * 3);
    return true;
}

bool GetEmissiveBufferColour(const EmissiveBuffer* buffer, float rgb[3])
{
    const BufferHeader* header = HeaderOf(buffer, kEmissiveTag);
    if (header == nullptr)
        return false;
    std::memcpy(rgb, header->colour, sizeof(float) * 3);
    return true;
}

namespace
{
bool FindMaterial(const ClusterAlbedoWorkspaceMaterialData* materialData, const void* materialId)
{
    if (materialData == nullptr || materialId == nullptr || materialData->m_Second.m_DataStart == nullptr)
        return false;
    const uint8_t* ids = static_cast<const uint8_t*>(materialData->m_Second.m_DataStart);
    // The second block is a plain run of ids, kMaterialIdSize bytes each. The division drops an
    // incomplete id at the end, so the compare stays inside the block.
    const int32_t count = materialData->m_Second.m_Length / kMaterialIdSize;
    for (int32_t i = 0; i < count; ++i)
        if (std::memcmp(ids + size_t(i) * kMaterialIdSize, materialId, kMaterialIdSize) == 0)
            return true;
    return false;
}

// Splits the 16 bits into sign, 5 exponent bits and 10 mantissa bits. For 0x3C00 the exponent is
// 15 and the mantissa 0, so the result is 1024 * 2^(15 - 25) = 1.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half >> 15) << 31;
    const int exponent = (half >> 10) & 31;
    const uint32_t mantissa = half & 1023;
    float value;
    // Exponent 0 means zero or a subnormal, which has no implied leading bit: 0x0001 is 2^-24.
    // Other finite values get that bit from the | 1024 below.
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa != 0 ? 0.0f : 65504.0f;  // non-finite texels count as the largest value or nothing
    else
        value = std::ldexp(float(mantissa | 1024), exponent - 25);
    // The sign is applied last, so negative infinity becomes -65504.
    return sign != 0 ? -value : value;
}
} // namespace

uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    // Room for 16 bytes plus the whole id block: a length of 40 gives 56, rounded up to 64. A
    // negative length counts as 0.
    return materialData != nullptr ? RoundUp16(16 + uint64_t(std::max(materialData->m_Second.m_Length, 0))) : 0;
}

bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const void* materialId, const MaterialComponentMask&, const MaterialComponentMask&,
                                         void* lookupWorkspace)
{
    BufferHeader* header = const_cast<BufferHeader*>(HeaderOf(workspace, kMaterialTag));
    // The lookup workspace is only required to be there; nothing is read from it or written to it.
    if (header == nullptr || lookupWorkspace == nullptr || !FindMaterial(materialData, materialId))
        return false;
    // Allows SetMaterialEmissiveColour from here on. The colour itself is not touched, so on a new
    // workspace it is still black.
    header->filled = 1;
    return true;
}

bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                               const void* materialId, const MaterialComponentMask&, const MaterialComponentMask&,
                               void* lookupWorkspace, const float rgb[3])
{
    BufferHeader* header = const_cast<BufferHeader*>(HeaderOf(workspace, kMaterialTag));
    // Fails until InitialiseMaterialEmissiveAsDynamic has succeeded on this workspace, so that
    // call has to come first.
    if (header == nullptr || header->filled == 0 || lookupWorkspace == nullptr || rgb == nullptr || !FindMaterial(materialData, materialId))
        return false;
    // The workspace holds a single colour, so a later call replaces it even when it names another
    // material.
    std::memcpy(header->colour, rgb, sizeof(float) * 3);
    return true;
}

// Texels are four 16-bit floats, 8 bytes each, of which the first three are averaged. Rows are
// found through the row pitch, so padding after a row is skipped; a pitch shorter than a row is
// refused.
bool InitialiseEmissiveBufferFromTexture(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const EmissiveTextureInfo& texture, int32_t, EmissiveBuffer* buffer)
{
    const BufferHeader* material = HeaderOf(workspace, kMaterialTag);
    BufferHeader* out = const_cast<BufferHeader*>(HeaderOf(buffer, kEmissiveTag));
    if (material == nullptr || materialData == nullptr || out == nullptr || texture.m_Width < 0 || texture.m_Height < 0 ||
        (texture.m_Data == nullptr && int64_t(texture.m_Width) * texture.m_Height != 0) || texture.m_RowPitch < texture.m_Width * 8)
        return false;
    double sum[3] = {0, 0, 0};
    for (int32_t y = 0; y < texture.m_Height; ++y)
    {
        const uint8_t* row = static_cast<const uint8_t*>(texture.m_Data) + size_t(y) * size_t(texture.m_RowPitch);
        for (int32_t x = 0; x < texture.m_Width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                uint16_t half;
                // Copied because a row start or pitch need not be aligned for 16-bit reads.
                std::memcpy(&half, row + size_t(x) * 8 + size_t(c) * 2, 2);
                sum[c] += HalfToFloat(half);
            }
    }
    const double count = double(texture.m_Width) * double(texture.m_Height);
    // The material's colour is added on top of the mean: a mean of 0.25 and a material value of
    // 0.5 store 0.75. An empty texture leaves the material's colour alone, or black if none was
    // initialised.
    for (int c = 0; c < 3; ++c)
        out->colour[c] = float(count > 0 ? sum[c] / count : 0.0) + (material->filled != 0 ? material->colour[c] : 0.0f);
    out->filled = 1;
    return true;
}

bool InitialiseAlbedoBufferFromTexture(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const AlbedoTextureInfo& texture, int32_t, AlbedoBuffer* buffer)
{
    if (HeaderOf(workspace, kMaterialTag) == nullptr || materialData == nullptr || texture.m_Width < 0 || texture.m_Height < 0 ||
        texture.m_RowPitch < texture.m_Width * 4)
        return false;
    // Rows without padding already have the layout the other overload reads, so no copy is made.
    if (texture.m_RowPitch == texture.m_Width * 4)
        return InitialiseAlbedoBufferFromTexture(buffer, static_cast<const uint8_t*>(texture.m_Data), texture.m_Width, texture.m_Height);
    // Padding is squeezed out first: at width 3 and pitch 16, 12 bytes of each row are copied and
    // 4 skipped.
    std::vector<uint8_t> packed(size_t(texture.m_Width) * size_t(texture.m_Height) * 4);
    for (int32_t y = 0; y < texture.m_Height; ++y)
        std::memcpy(packed.data() + size_t(y) * size_t(texture.m_Width) * 4,
                    static_cast<const uint8_t*>(texture.m_Data) + size_t(y) * size_t(texture.m_RowPitch), size_t(texture.m_Width) * 4);
    return InitialiseAlbedoBufferFromTexture(buffer, packed.data(), texture.m_Width, texture.m_Height);
}

bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                        AlbedoBuffer* buffer)
{
    // Only checks the arguments. The buffer keeps the colour its last initialise call gave it.
    return HeaderOf(workspace, kMaterialTag) != nullptr && materialData != nullptr && HeaderOf(buffer, kAlbedoTag) != nullptr;
}

bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                          EmissiveBuffer* buffer)
{
    return HeaderOf(workspace, kMaterialTag) != nullptr && materialData != nullptr && HeaderOf(buffer, kEmissiveTag) != nullptr;
}

// The count is limited to 1048576, so it fits the signed result. A null workspace has 0 points.
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace) { return int32_t(GetClusterCount(workspace)); }

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, int32_t index)
{
    // A null workspace has no points, so each index is refused here and the workspace can be read
    // below without a check of its own.
    if (point == nullptr || index < 0 || index >= GetNumberOfPointsInInputWorkspace(workspace))
        return false;
    *point = InputWorkspaceDebugPoint();
    point->m_ClusterIndex = index;
    // Points follow the 4-byte count at 16 bytes each, so index 2 covers bytes 36 to 51. If the
    // block is too short for that, the call still succeeds and the position keeps its default.
    const uint64_t at = 4 + uint64_t(index) * 16;
    if (at + 16 <= uint64_t(workspace->m_Main.m_Length))
        std::memcpy(point->m_Position, static_cast<const uint8_t*>(workspace->m_Main.m_DataStart) + at, 16);
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, int32_t index,
                                    const void* inputLighting, float litColour[3])
{
    if (inputLighting == nullptr || litColour == nullptr || !GetInputWorkspaceDebugPoint(workspace, point, index))
        return false;
    // Takes the first three floats of the lighting for whichever point was asked for, so
    // inputLighting must hold at least 12 bytes.
    std::memcpy(litColour, inputLighting, sizeof(float) * 3);
    return true;
}

const float* GetDefaultFalloffTable()
{
    // Static, so the returned pointer stays valid after the call and the caller must not free it.
    static const float kTable[kFalloffTableSize] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    return kTable;
}
} // namespace Enlighten
