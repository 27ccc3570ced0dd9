#pragma once

// The property sheet: the flat, typed block of shader values that every
// drawing path hands to the device. Properties are grouped by type (floats,
// vectors, matrices, textures, buffers); their values live in one byte
// buffer in order of creation, so a sheet copies, hashes and flattens as a
// few blocks. Offsets never move once given.
//
// Section index: value records; the sheet (construction, lookup, adding,
// values, textures, transport); the global shader state.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/DynamicArray.h"

enum ShaderPropertyType : int32_t
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
    kShaderPropTypeCount = 5,
};

// Descriptor word: value offset, element count, gamma and auxiliary flags.
enum : uint32_t
{
    kSheetDescOffsetMask = 0x000FFFFFu,
    kSheetDescCountShift = 20,
    kSheetDescCountMask = 0x3FFu,
    kSheetDescGamma = 0x40000000u,
    kSheetDescAuxiliary = 0x80000000u,
    kSheetMaxArraySize = 1023,
};

// Setter flags.
enum : uint32_t
{
    kSheetFlagGamma = 1,
    kSheetFlagNoLookup = 2,
};

// Texture dimensions as sheets and shaders name them.
enum SheetTextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDimAny = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
};

// "NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray", else "Invalid".
const char* GetTextureDimensionName(int32_t dimension);

uint32_t GetShaderPropertyValueSize(int32_t type);

// The 36-byte value of a texture property.
struct SheetTextureValue
{
    int32_t textureId;
    int32_t dimension;
    int32_t expectedDimension;
    int32_t usageValue;
    int32_t multisampled;
    int32_t defaultNameId;
    // Indices of the texture's vectors relative to the vector range, -1 until made.
    int32_t scaleOffsetIndex;
    int32_t texelSizeIndex;
    int32_t hdrIndex;
};
static_assert(sizeof(SheetTextureValue) == 36, "texture values are 36 bytes");

// The name record of every texture setter: -1 in a derived name means the
// setter forms it from the texture name and its suffix.
struct ShaderTexturePropertyName
{
    int32_t name = -1;
    int32_t scaleOffsetName = -1;
    int32_t texelSizeName = -1;
    int32_t hdrName = -1;

    ShaderTexturePropertyName() = default;
    explicit ShaderTexturePropertyName(int32_t textureName) : name(textureName) {}
};

struct SheetTextureBinding
{
    int32_t textureId;
    int32_t dimension;
    int32_t usageValue;
    uint8_t multisampled;
    Vector4f texelSize;
    Vector4f hdr;
};

// What a texture object tells the sheet when it is assigned (the texture
// fills it).
struct SheetTextureSource
{
    int32_t textureId = 0;
    int32_t samplingTextureId = 0;
    int32_t dimension = kTexDim2D;
    int32_t usageValue = 0;
    bool bindsMultisampled = false;
    bool hasNoSampleableStorage = false;
    float texelWidth = 1.0f;
    float texelHeight = 1.0f;
    int32_t gpuWidth = 1;
    int32_t gpuHeight = 1;
    int32_t dataWidth = 1;
    int32_t dataHeight = 1;
    int32_t usageMode = 0;
    int32_t colorSpace = 0;
};

// The part of a shader's property declaration a texture property takes.
struct SheetTextureDeclaration
{
    int32_t dimension = kTexDimAny;
    int32_t defaultNameId = -1;
};

class ShaderPropertySheet
{
public:
    explicit ShaderPropertySheet(MemLabelId label = kMemShader);
    ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& other);
    ShaderPropertySheet(const ShaderPropertySheet&) = delete;
    ShaderPropertySheet& operator=(const ShaderPropertySheet&) = delete;
    virtual ~ShaderPropertySheet();
    virtual int32_t Query() const { return 0; }

    // Shared ownership; the last release destroys the sheet with its label.
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    void CopyFrom(const ShaderPropertySheet& other);
    void Clear(bool keepMemory);
    void ReserveProperties(size_t count);
    void ReserveValueBytes(size_t bytes);

    // Lookups answer -1 when absent; each searches its own type range.
    int32_t FindPropertyOfType(int32_t name, int32_t type) const;
    int32_t FindFloatIndex(int32_t name) const { return FindPropertyOfType(name, kShaderPropFloat); }
    int32_t FindVectorIndex(int32_t name) const { return FindPropertyOfType(name, kShaderPropVector); }
    int32_t FindTextureIndex(int32_t name) const { return FindPropertyOfType(name, kShaderPropTexture); }
    int32_t FindFloatOffset(int32_t name) const { return OffsetOf(FindPropertyOfType(name, kShaderPropFloat)); }
    int32_t FindVectorOffset(int32_t name) const { return OffsetOf(FindPropertyOfType(name, kShaderPropVector)); }
    int32_t FindMatrixOffset(int32_t name) const { return OffsetOf(FindPropertyOfType(name, kShaderPropMatrix)); }
    int32_t FindProperty(int32_t name) const { return OffsetOf(FindPropertyOfType(name, kShaderPropTexture)); }
    int32_t FindBufferOffset(int32_t name) const { return OffsetOf(FindPropertyOfType(name, kShaderPropBuffer)); }
    bool HasProperty(int32_t name) const;

    // -1 (with a logged error, the sheet unchanged) when the value would lie
    // beyond what a descriptor's offset can address.
    int32_t AddProperty(int32_t name, int32_t type, int32_t count);
    int32_t FindOrAddProperty(int32_t name, int32_t type, int32_t count, uint32_t flags);
    int32_t FindOrAddTextureProperty(const ShaderTexturePropertyName& name);
    int32_t AddTextureProperty(const ShaderTexturePropertyName& name, const SheetTextureDeclaration* declaration);

    void SetFloat(int32_t name, uint32_t flags, float value);
    void SetVector(int32_t name, const Vector4f& value, uint32_t flags);
    void SetVectorComponent(int32_t name, int32_t component, const Vector4f& defaultValue, uint32_t flags, float value);
    void SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags);
    void SetInt(int32_t name, int32_t value, uint32_t flags);
    int32_t SetArrayProperty(int32_t name, int32_t type, const void* data, int32_t count);
    void CopyVectorProperty(const ShaderPropertySheet& other, int32_t otherIndex);
    void CopyTextureProperty(const ShaderTexturePropertyName& name, const ShaderPropertySheet& other);

    float GetFloat(int32_t index) const;
    Vector4f GetVector(int32_t index) const;

    void SetTexture(const ShaderTexturePropertyName& name, const SheetTextureSource* texture);
    void SetTextureWithId(const ShaderTexturePropertyName& name, const SheetTextureSource* texture, int32_t id);
    void SetTextureAt(int32_t valueOffset, const ShaderTexturePropertyName& name, const SheetTextureSource* texture,
                      bool plain, int32_t idOverride);
    void SetTextureWithDimension(int32_t name, int32_t textureId, int32_t dimension, int32_t usageValue);
    void SetTextureIdWithSize(const ShaderTexturePropertyName& name, int32_t textureId, int32_t width, int32_t height,
                              float texelX, float texelY);
    void SetTextureFromBinding(const ShaderTexturePropertyName& name, const SheetTextureBinding* binding);
    void SetTextureEntry(int32_t name, const SheetTextureValue& value);
    void SetTextureWithScaleOffset(const ShaderTexturePropertyName& name, const SheetTextureSource* texture,
                                   const float scale[2], const float offset[2], bool plain = true);
    void SetTextureScaleOffset(const ShaderTexturePropertyName& name, const float scale[2], const float offset[2]);
    void SetScaleOffsetComponent(const ShaderTexturePropertyName& name, int32_t component, float value);
    static void AssignTexture(SheetTextureValue& value, int32_t textureId, int32_t dimension, int32_t usageValue,
                              int32_t multisampled, int32_t nameForMessages);
    void SetScaleOffsetVector(int32_t valueOffset, const ShaderTexturePropertyName& name, const Vector4f& value);
    void SetTexelSizeVector(int32_t valueOffset, const ShaderTexturePropertyName& name, const Vector4f& value);
    void SetHDRDecodeVector(int32_t valueOffset, const ShaderTexturePropertyName& name, const Vector4f& value);
    int32_t AddAuxiliaryVector(int32_t textureName, int32_t cachedName, const char* suffix);
    void ClearTextureReferences(int32_t textureId);

    void ComputeHash();
    size_t GetFlattenedSize() const;
    void Flatten(uint8_t* destination) const;
    // Points the sheet into a flat block it does not own; the block must
    // outlive the sheet's use of it.
    void InitFromFlattened(const uint8_t* block, size_t totalSize);

    // Raw access for the device and the pending list.
    int32_t GetPropertyCount() const { return m_TypeStart[kShaderPropTypeCount]; }
    int32_t GetTypeStart(int32_t type) const { return m_TypeStart[type]; }
    int32_t GetTypeCount(int32_t type) const { return m_TypeStart[type + 1] - m_TypeStart[type]; }
    int32_t GetName(int32_t index) const { return m_Names[(size_t)index]; }
    uint32_t GetDescriptor(int32_t index) const { return m_Descs[(size_t)index]; }
    static int32_t DescOffset(uint32_t desc) { return (int32_t)(desc & kSheetDescOffsetMask); }
    static int32_t DescCount(uint32_t desc) { return (int32_t)((desc >> kSheetDescCountShift) & kSheetDescCountMask); }
    const uint8_t* GetValueData() const { return m_Values.data(); }
    uint8_t* GetValueData() { return m_Values.data(); }
    size_t GetValueByteCount() const { return m_Values.size(); }
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    uint8_t GetFlagByte() const { return m_FlagByte; }
    const SheetTextureValue& GetTextureValue(int32_t valueOffset) const
    {
        return *reinterpret_cast<const SheetTextureValue*>(m_Values.data() + valueOffset);
    }
    SheetTextureValue& GetTextureValue(int32_t valueOffset)
    {
        return *reinterpret_cast<SheetTextureValue*>(m_Values.data() + valueOffset);
    }

protected:
    int32_t OffsetOf(int32_t index) const { return index < 0 ? -1 : DescOffset(m_Descs[(size_t)index]); }
    // Appends count * size bytes for a value; -1 when the offset would not fit.
    int32_t AppendValueBytes(int32_t name, int32_t type, int32_t count);
    void StoreVector(int32_t index, Vector4f value);
    int32_t TextureVectorIndex(int32_t valueOffset, const ShaderTexturePropertyName& name, int32_t which);

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
    int32_t m_TypeStart[kShaderPropTypeCount + 1];
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descs;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_Hash;
    uint32_t m_LayoutHash;
    uint8_t m_FlagByte;

    friend class PendingPropertySheet;
};

// The seven spherical-harmonics constants ("vezoz_SHAr" .. "vezoz_SHC") of a
// renderer that provides its own: the default set, with every one the sheet
// holds as a vector taken over unchanged. A null sheet gives the default set.
void ReadSHFromPropertySheet(Vector4f out[7], const ShaderPropertySheet* sheet);

// The values set for all shaders, and the record shape of every pass
// context: an integer, the keyword set, the sheet and the stencil flag.
struct GlobalShaderState
{
    int32_t value = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties{kMemShader};
    uint8_t bindsStencilState = 1;

    static GlobalShaderState* Create();
    static void Destroy();
    static GlobalShaderState* Get();
    void CopyFrom(const GlobalShaderState& other);
};
