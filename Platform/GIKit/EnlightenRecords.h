#pragma once
// The kit's precomputed records (what the engine's GI data files hold), the
// runtime buffers made from them, and the small records the engine hands over
// with its commands. The fixed parts and the block payloads are this kit's own
// layouts; the engine only moves them, except for the output size.
#include <cstdint>

#include "Platform/GIKit/GeoCore.h"

namespace Enlighten
{
// Headers of the kit's data files: the magic, then the kind's version.
inline constexpr uint32_t kGIDataMagic = 0xAD105174u;
inline constexpr uint32_t kInputWorkspaceVersion = 17;
inline constexpr uint32_t kRadSystemCoreVersion = 37;
inline constexpr uint32_t kClusterAlbedoWorkspaceMaterialDataVersion = 12;
inline constexpr uint32_t kRadProbeSetCoreVersion = 40;

// A piece of variable-length record data, allocated with 16-byte alignment
// through the kit's hooks; null when the length is below 1.
struct DataBlock
{
    void* m_DataStart = nullptr;
    int32_t m_Length = 0;
    uint16_t m_Tag = 0;
    uint16_t m_SolverType = 0;
};

// Frees the block's bytes through the kit's hooks and empties it.
void FreeDataBlock(DataBlock& block);
// Copies length bytes into a new block; false when out of memory.
bool MakeDataBlock(DataBlock& block, const void* bytes, int32_t length, uint16_t tag, uint16_t solverType);

struct InputWorkspace
{
    Geo::GeoGuid m_Id = Geo::GeoGuid::Invalid();
    DataBlock m_Main;      // always present
    DataBlock m_Optional2; // mask bit 2
    DataBlock m_Optional8; // mask bit 8
    DataBlock m_Optional16;// mask bit 16
};

struct ClusterAlbedoWorkspaceMaterialData
{
    Geo::GeoGuid m_Id = Geo::GeoGuid::Invalid();
    DataBlock m_First;
    DataBlock m_Second;
};

// The fixed part: bytes 0-15 the system's GUID, 16 and 20 the output width
// and height (int32), 24 the cluster count (int32), the rest reserved.
struct RadSystemCore
{
    static constexpr int kFixedSize = 48;
    uint8_t m_Fixed[kFixedSize] = {};
    DataBlock m_Main;       // always present
    DataBlock m_Optional8;  // mask bit 8
    DataBlock m_Optional4;  // mask bit 4
    DataBlock m_Optional1;  // mask bit 1

    int32_t GetOutputWidth() const;
    int32_t GetOutputHeight() const;
    void SetOutputSize(int32_t width, int32_t height);
    Geo::GeoGuid GetSystemGuid() const;
    void SetSystemGuid(const Geo::GeoGuid& guid);
};

// The fixed part: bytes 0-15 the probe set's GUID, 16 the probe count (u32),
// the rest reserved. Blocks in file order: mask bits 1, 8, 2, 4, 16.
struct alignas(16) RadProbeSetCore
{
    static constexpr int kFixedSize = 192;
    uint8_t m_Fixed[kFixedSize] = {};
    DataBlock m_Blocks[5];

    uint32_t GetNumProbes() const;
    void SetNumProbes(uint32_t count);
    Geo::GeoGuid GetProbeSetGuid() const;
    void SetProbeSetGuid(const Geo::GeoGuid& guid);
};

// Frees the record's blocks, then the record (null is ignored).
void DestroyInputWorkspace(InputWorkspace* record);
void DestroyRadSystemCore(RadSystemCore* record);
void DestroyClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* record);
void DestroyRadProbeSetCore(RadProbeSetCore* record);

// A system's RGBX texture: width, height and 4-byte texels. It reads itself
// from a stream: int32 width, int32 height, then the texels row by row.
class RGBXTexture
{
public:
    RGBXTexture() = default;
    virtual ~RGBXTexture();
    RGBXTexture(const RGBXTexture&) = delete;
    RGBXTexture& operator=(const RGBXTexture&) = delete;

    // False (and an empty texture) when the data is short or damaged. The
    // mask is accepted for the caller's sake; the texture has no optional part.
    bool Read(Geo::IGeoStream& stream, uint32_t mask);
    bool Write(Geo::IGeoStream& stream) const;
    bool Resize(int32_t width, int32_t height);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint32_t* GetTexels() { return m_Texels; }
    const uint32_t* GetTexels() const { return m_Texels; }

private:
    void Release();
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t* m_Texels = nullptr;
};

// Output kinds of a system.
enum OutputTextureType : int32_t
{
    kOutputIrradiance = 1,
    kOutputDirectional = 2,
};
// The size of a system's output texture of the kind; false without a core.
bool GetTextureSize(const RadSystemCore* core, int32_t outputKind, int32_t& width, int32_t& height);

// Runtime buffers made from the records. Each begins with a header of its own;
// the engine sizes them with the Calc functions, allocates them and has the
// kit initialise them in place.
struct DynamicMaterialWorkspace;
struct AlbedoBuffer;
struct EmissiveBuffer;

// The cluster count a record's main data names (bounded by the block size).
uint32_t GetClusterCount(const InputWorkspace* workspace);
uint32_t GetClusterCount(const ClusterAlbedoWorkspaceMaterialData* materialData);

uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory);
uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);

// The mean albedo (RGBA8 texels) and emission (RGB floats) a system's buffers
// were last filled with; null buffers give false.
bool InitialiseAlbedoBufferFromTexture(AlbedoBuffer* buffer, const uint8_t* rgba8, int32_t width, int32_t height);
bool InitialiseEmissiveBufferFromColour(EmissiveBuffer* buffer, float r, float g, float b);
bool GetAlbedoBufferMean(const AlbedoBuffer* buffer, float rgb[3]);
bool GetEmissiveBufferColour(const EmissiveBuffer* buffer, float rgb[3]);

// Fast emissive changes. A material id is 32 bytes; the material data's
// second block lists the ids of the system's materials, 32 bytes each.
inline constexpr int kMaterialIdSize = 32;
struct MaterialComponentMask
{
    uint32_t m_Bits[4] = {~0u, ~0u, ~0u, ~0u};
};
uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
// Marks the material's emission dynamic; false when the system has no such
// material or a pointer is missing.
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const void* materialId, const MaterialComponentMask& instanceMask,
                                         const MaterialComponentMask& meshMask, void* lookupWorkspace);
// The dynamic emission's linear colour; false unless the material was made dynamic.
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                               const void* materialId, const MaterialComponentMask& instanceMask,
                               const MaterialComponentMask& meshMask, void* lookupWorkspace, const float rgb[3]);
// An emissive texture of RGBA half floats.
struct EmissiveTextureInfo
{
    const void* m_Data = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowPitch = 0;
};
// The buffer's emission = the texture's mean + the dynamic colour.
bool InitialiseEmissiveBufferFromTexture(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const EmissiveTextureInfo& texture, int32_t flags, EmissiveBuffer* buffer);

// The albedo texture as the engine renders it: RGBA8 texels.
struct AlbedoTextureInfo
{
    const void* m_Data = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowPitch = 0;
};
// The buffer's albedo = the texture's mean; false without the workspace,
// the material data or the buffer.
bool InitialiseAlbedoBufferFromTexture(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const AlbedoTextureInfo& texture, int32_t flags, AlbedoBuffer* buffer);
// Bring the buffers up to date with the workspace's dynamic materials before
// they are handed to a system (the buffers already hold their values here).
bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                        AlbedoBuffer* buffer);
bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                          EmissiveBuffer* buffer);

// Debug points of an input workspace: one per cluster, at the positions the
// main block lists after the count (x, y, z, w floats; the origin when the
// block is shorter). The lit colour is the input lighting at the point.
struct InputWorkspaceDebugPoint
{
    float m_Position[4] = {0, 0, 0, 0};
    int32_t m_ClusterIndex = -1;
};
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, int32_t index);
// The input lighting buffer is what the worker copied for the system (RGB).
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, int32_t index,
                                    const void* inputLighting, float litColour[3]);

// Handed to a system with an albedo update: 16 reserved bytes, the buffers,
// 8 reserved bytes and whether the material changed.
struct SystemAlbedoData
{
    uint8_t m_Reserved[16] = {};
    AlbedoBuffer* m_AlbedoBuffer = nullptr;
    EmissiveBuffer* m_EmissiveBuffer = nullptr;
    uint64_t m_Reserved2 = 0;
    bool m_Changed = false;
};

// Asks the worker for a copy of a system's input lighting (RGB floats): the
// system, then where the worker writes the copy's address (null when the
// system is unknown); the poster frees the copy through the kit's hooks.
struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid m_SystemId;
    const void** m_OutBuffer = nullptr;
};

struct Vector4f
{
    float x = 0, y = 0, z = 0, w = 0;
};

// Light records as the engine fills them for a light update.
struct DirectionalLight
{
    Vector4f m_Direction;
    Vector4f m_Colour;
    int32_t m_Reserved = -1;
};
struct PointLight
{
    Vector4f m_Position;
    Vector4f m_Colour;
    int32_t m_Reserved = 0;
    float m_Range = 0;
    const float* m_FalloffTable = nullptr;
};
struct Spotlight
{
    Vector4f m_Position;
    Vector4f m_Direction;
    Vector4f m_Colour;
    int32_t m_Reserved = 0;
    float m_Range = 0;
    float m_SpotAngle = 0;
    float m_InnerSpotAngle = 0;
    const float* m_FalloffTable = nullptr;
};

// Samples of the falloff over the normalised squared distance; the kit's own
// table is flat (sample 15, the one the solver reads, is 1).
inline constexpr int kFalloffTableSize = 16;
const float* GetDefaultFalloffTable();
} // namespace Enlighten
