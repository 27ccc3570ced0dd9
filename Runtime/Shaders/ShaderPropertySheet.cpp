/*
 * Keeps shader properties in parallel name and descriptor arrays grouped by type, with descriptors
 * pointing into one block of value bytes. Setters find or append a property, convert gamma-flagged
 * values when linear color space is active, and write raw bytes at its offset. Adding a property
 * shifts the indexes of later ones but leaves value offsets alone, so the texture code passes
 * offsets around. Setters do not refresh the hashes: ComputeHash has to run after the last change
 * and before Flatten if the written hashes are to match. A single global state object holds a
 * sheet too.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>
#include <new>
#include <xxhash.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/TextureDecodeValues.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Flattened blocks carry hashes made from this seed, so changing it makes stored hashes
    // disagree with newly computed ones.
    const uint32_t kSheetHashSeed = 0x8f37154b;
    // x and y are the scale, z and w the offset, so this is the identity transform.
    const Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
    const Vector4f kDefaultTexelSize(1.0f, 1.0f, 1.0f, 1.0f);

    bool IsLinearSpace() { return GetActiveColorSpace() == 1; }

    // Leaves w alone, as SetVectorComponent does for component 3 and GetVector does on the way
    // back.
    Vector4f VectorToLinear(Vector4f v)
    {
        v.x = GammaToLinearSpace(v.x);
        v.y = GammaToLinearSpace(v.y);
        v.z = GammaToLinearSpace(v.z);
        return v;
    }

    // New value bytes arrive uninitialized, so a texture value needs this before anything reads
    // it. The -1 indexes matter most: TextureVectorIndex takes any index of 0 or more as a vector
    // that already exists.
    int32_t SetupTextureValue(ShaderPropertySheet& sheet, int32_t valueOffset)
    {
        SheetTextureValue& value = sheet.GetTextureValue(valueOffset);
        value = SheetTextureValue{0, 0, kTexDimAny, 0, 0, -1, -1, -1, -1};
        return valueOffset;
    }

    // These index kAuxSuffix and also the two local arrays in TextureVectorIndex, so all of them
    // must keep the same order.
    enum { kAuxScaleOffset = 0, kAuxTexelSize = 1, kAuxHDR = 2 };
    const char* const kAuxSuffix[3] = {"_ST", "_TexelSize", "_HDR"};

    // Null until Create runs and null again once Destroy starts.
    GlobalShaderState* s_GlobalState = nullptr;
}

const char* GetTextureDimensionName(int32_t dimension)
{
    // Indexed directly by dimension, so the order must follow the dimension values, with an entry
    // for every one up to kTexDimCubeArray.
    static const char* const kNames[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};
    if (dimension < 0 || dimension > kTexDimCubeArray)
        return "Invalid";
    return kNames[dimension];
}

// Gives the bytes of one element; callers multiply by the array count. An unknown type yields 0.
uint32_t GetShaderPropertyValueSize(int32_t type)
{
    switch (type)
    {
        case kShaderPropFloat: return 4;
        case kShaderPropVector: return 16;
        case kShaderPropMatrix: return 64;
        case kShaderPropTexture: return (uint32_t)sizeof(SheetTextureValue);
        case kShaderPropBuffer: return 4;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Construction and copying

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : m_Label(label), m_RefCount(1), m_TypeStart{0, 0, 0, 0, 0, 0}, m_Names(label), m_Descs(label), m_Values(label),
      m_Hash(0), m_LayoutHash(0), m_FlagByte(1)
{
}

// The initializer list leaves m_TypeStart unset, so the CopyFrom call is what makes the table
// valid. The new sheet starts with its own reference count of 1 and its own label.
ShaderPropertySheet::ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& other)
    : m_Label(label), m_RefCount(1), m_Names(label), m_Descs(label), m_Values(label), m_Hash(0), m_LayoutHash(0),
      m_FlagByte(1)
{
    CopyFrom(other);
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

// The last reference destroys the object in place and frees its memory, so this suits only sheets
// whose memory was allocated under m_Label. A sheet held as a member, such as the one in
// GlobalShaderState, must not have its count brought to zero.
void ShaderPropertySheet::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this caller held the last
    // reference. The acquire-release order makes writes by other releasing threads visible before
    // destruction.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Copied out first because m_Label no longer exists once the destructor has run.
        MemLabelId label = m_Label;
        this->~ShaderPropertySheet();
        FreeWithLabel(this, label);
    }
}

// Replaces the whole content, hashes and flag byte included, but keeps this sheet's label and
// reference count.
void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    // Assigning an array from its own range would read elements while they are being replaced.
    if (this == &other)
        return;
    m_Names.assign(other.m_Names.begin(), other.m_Names.end());
    m_Descs.assign(other.m_Descs.begin(), other.m_Descs.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    std::memcpy(m_TypeStart, other.m_TypeStart, sizeof(m_TypeStart));
    m_Hash = other.m_Hash;
    m_LayoutHash = other.m_LayoutHash;
    m_FlagByte = other.m_FlagByte;
}

// Empties the sheet but leaves m_FlagByte as it was. Indexes and value offsets obtained earlier
// are invalid afterwards.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_TypeStart, 0, sizeof(m_TypeStart));
    m_Hash = 0;
    m_LayoutHash = 0;
    // Arrays set up by InitFromFlattened point into a foreign block. Keeping that memory would let
    // later additions write into the block, so a view is always dropped, even when keepMemory is
    // true.
    if (keepMemory && m_Values.owns_data())
    {
        m_Names.clear();
        m_Descs.clear();
        m_Values.clear();
    }
    else
    {
        m_Names.clear_dealloc();
        m_Descs.clear_dealloc();
        m_Values.clear_dealloc();
    }
}

// Sizes the two per-property arrays only; value bytes are reserved separately because their number
// depends on types and array counts.
void ShaderPropertySheet::ReserveProperties(size_t count)
{
    m_Names.reserve(count);
    m_Descs.reserve(count);
}

void ShaderPropertySheet::ReserveValueBytes(size_t bytes) { m_Values.reserve(bytes); }

// ---------------------------------------------------------------------------
// Lookup

int32_t ShaderPropertySheet::FindPropertyOfType(int32_t name, int32_t type) const
{
    if (type < 0 || type >= kShaderPropTypeCount)
        return -1;
    // m_TypeStart[type] and m_TypeStart[type + 1] bound the group, and equal bounds mean it is
    // empty. The same name may exist under another type without being found here.
    for (int32_t i = m_TypeStart[type]; i < m_TypeStart[type + 1]; ++i)
    {
        if (m_Names[(size_t)i] == name)
            return i;
    }
    return -1;
}

// Searches all types at once: the last entry of m_TypeStart is the total property count.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int32_t i = 0; i < m_TypeStart[kShaderPropTypeCount]; ++i)
    {
        if (m_Names[(size_t)i] == name)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Adding

int32_t ShaderPropertySheet::AppendValueBytes(int32_t name, int32_t type, int32_t count)
{
    // Values are appended in order of creation, not by type, so an existing offset stays valid
    // until the sheet is cleared or its content is replaced.
    size_t offset = m_Values.size();
    // Only the start of a value has to fit the mask, since its length comes from the count and
    // type.
    if (offset > kSheetDescOffsetMask)
    {
        // A descriptor addresses 20 bits of value bytes; a later value would
        // alias an earlier property.
        ErrorString(FormatString("Shader property '%s' does not fit: the sheet already holds %u bytes of values (at most %u)",
                                 FastPropertyName::GetName(name), (unsigned)offset, (unsigned)kSheetDescOffsetMask + 1));
        return -1;
    }
    size_t bytes = (size_t)count * GetShaderPropertyValueSize(type);
    // The new bytes hold garbage until the caller writes them.
    m_Values.resize_uninitialized(offset + bytes, true);
    return (int32_t)offset;
}

// Returns the index of the new property, or -1. It does not look for an existing entry, and the
// value bytes are left for the caller to fill. Indexes of properties in later type groups go up by
// one, so an index held across this call may point at a different property.
int32_t ShaderPropertySheet::AddProperty(int32_t name, int32_t type, int32_t count)
{
    if (type < 0 || type >= kShaderPropTypeCount)
        return -1;
    // Done before the tables are touched, so a failure leaves the sheet as it was.
    int32_t offset = AppendValueBytes(name, type, count);
    if (offset < 0)
        return -1;
    // The new entry goes at the end of its group. With starts {0, 2, 3, 3, 4, 4}, adding type 1
    // inserts at index 3 and gives {0, 2, 4, 4, 5, 5}. Positions relative to the start of a group
    // therefore never change.
    int32_t index = m_TypeStart[type + 1];
    for (int32_t t = type + 1; t <= kShaderPropTypeCount; ++t)
        m_TypeStart[t] += 1;
    uint32_t desc = (uint32_t)offset | (((uint32_t)count & kSheetDescCountMask) << kSheetDescCountShift);
    // Both arrays get the entry at the same index, because a name and its descriptor are matched
    // by position alone.
    m_Names.insert(m_Names.begin() + index, name);
    m_Descs.insert(m_Descs.begin() + index, desc);
    return index;
}

int32_t ShaderPropertySheet::FindOrAddProperty(int32_t name, int32_t type, int32_t count, uint32_t flags)
{
    // With kSheetFlagNoLookup the caller vouches that the name is absent. If it is present, a
    // second entry is added, and lookups by type keep returning the first.
    if ((flags & kSheetFlagNoLookup) == 0)
    {
        int32_t index = FindPropertyOfType(name, type);
        if (index >= 0)
            return index;
    }
    return AddProperty(name, type, count);
}

// Returns a value offset rather than a property index, or -1 when nothing could be added.
int32_t ShaderPropertySheet::FindOrAddTextureProperty(const ShaderTexturePropertyName& name)
{
    int32_t offset = FindProperty(name.name);
    if (offset >= 0)
        return offset;
    return AddTextureProperty(name, nullptr);
}

// Adds the texture value and then its scale-offset, texel-size and HDR vectors. Those additions
// can move the texture's property index, which is why the value offset is returned.
int32_t ShaderPropertySheet::AddTextureProperty(const ShaderTexturePropertyName& name, const SheetTextureDeclaration* declaration)
{
    int32_t index = AddProperty(name.name, kShaderPropTexture, 1);
    if (index < 0)
        return -1;
    int32_t offset = SetupTextureValue(*this, OffsetOf(index));
    if (declaration != nullptr)
    {
        // This reference must not be used after the vector setters below, since adding a vector
        // may reallocate the value bytes.
        SheetTextureValue& value = GetTextureValue(offset);
        value.expectedDimension = declaration->dimension;
        value.defaultNameId = declaration->defaultNameId;
    }
    // If a vector does not fit, its setter skips the write and the link stays -1; the texture
    // property itself is still returned.
    SetScaleOffsetVector(offset, name, kDefaultScaleOffset);
    SetTexelSizeVector(offset, name, kDefaultTexelSize);
    SetHDRDecodeVector(offset, name, GetTextureDecodeValues(0, false));
    return offset;
}

// ---------------------------------------------------------------------------
// Values

void ShaderPropertySheet::SetFloat(int32_t name, uint32_t flags, float value)
{
    int32_t index = FindOrAddProperty(name, kShaderPropFloat, 1, flags);
    if (index < 0)
        return;
    // The gamma mark sticks to the property, so later calls without the flag convert their values
    // as well.
    if (flags & kSheetFlagGamma)
        m_Descs[(size_t)index] |= kSheetDescGamma;
    if ((m_Descs[(size_t)index] & kSheetDescGamma) && IsLinearSpace())
        value = GammaToLinearSpace(value);
    std::memcpy(m_Values.data() + OffsetOf(index), &value, sizeof(value));
}

// Writes the bytes as given, with no color conversion. The texture vectors use it directly because
// they hold scales, sizes and decode factors, not colors.
void ShaderPropertySheet::StoreVector(int32_t index, Vector4f value)
{
    std::memcpy(m_Values.data() + OffsetOf(index), &value, sizeof(value));
}

void ShaderPropertySheet::SetVector(int32_t name, const Vector4f& value, uint32_t flags)
{
    int32_t index = FindOrAddProperty(name, kShaderPropVector, 1, flags);
    if (index < 0)
        return;
    if (flags & kSheetFlagGamma)
        m_Descs[(size_t)index] |= kSheetDescGamma;
    Vector4f stored = value;
    if ((m_Descs[(size_t)index] & kSheetDescGamma) && IsLinearSpace())
        stored = VectorToLinear(stored);
    StoreVector(index, stored);
}

// Changes one component and keeps the other three, taken from the stored vector or, for a new
// property, from defaultValue. A component outside 0 to 3 is ignored.
void ShaderPropertySheet::SetVectorComponent(int32_t name, int32_t component, const Vector4f& defaultValue, uint32_t flags,
                                             float value)
{
    if (component < 0 || component > 3)
        return;
    bool linear = IsLinearSpace();
    int32_t existing = FindPropertyOfType(name, kShaderPropVector);
    Vector4f start;
    // Stored bytes are already in their final color space, so they are taken without conversion;
    // only a default may need it.
    if (existing >= 0)
        std::memcpy(&start, m_Values.data() + OffsetOf(existing), sizeof(start));
    else
    {
        start = defaultValue;
        if ((flags & kSheetFlagGamma) && component != 3 && linear)
            start = VectorToLinear(start);
    }
    int32_t index = existing >= 0 ? existing : FindOrAddProperty(name, kShaderPropVector, 1, flags);
    if (index < 0)
        return;
    if (flags & kSheetFlagGamma)
        m_Descs[(size_t)index] |= kSheetDescGamma;
    // Component 3 is never converted, and the other components depend on the descriptor's mark, so
    // a property marked earlier converts even without the flag.
    if (component != 3 && (m_Descs[(size_t)index] & kSheetDescGamma) && linear)
        value = GammaToLinearSpace(value);
    start[component] = value;
    StoreVector(index, start);
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags)
{
    int32_t index = FindOrAddProperty(name, kShaderPropMatrix, 1, flags);
    if (index < 0)
        return;
    // The copy below and GetShaderPropertyValueSize both rely on this size.
    static_assert(sizeof(Matrix4x4f) == 64, "matrices are 64 bytes");
    std::memcpy(m_Values.data() + OffsetOf(index), &value, sizeof(Matrix4x4f));
}

// The integer is filed under kShaderPropBuffer, so a lookup has to ask for that type.
void ShaderPropertySheet::SetInt(int32_t name, int32_t value, uint32_t flags)
{
    int32_t index = FindOrAddProperty(name, kShaderPropBuffer, 1, flags);
    if (index < 0)
        return;
    std::memcpy(m_Values.data() + OffsetOf(index), &value, sizeof(value));
}

// Returns the property index, or -1 for an empty array or a failed addition. An array's size is
// fixed when it is first set, because its bytes may be followed directly by another property's
// value.
int32_t ShaderPropertySheet::SetArrayProperty(int32_t name, int32_t type, const void* data, int32_t count)
{
    if (count <= 0)
        return -1;
    if (count > (int32_t)kSheetMaxArraySize)
    {
        WarningString(FormatString("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
                                   FastPropertyName::GetName(name), count, (int)kSheetMaxArraySize));
        count = kSheetMaxArraySize;
    }
    int32_t index = FindPropertyOfType(name, type);
    if (index >= 0)
    {
        // With 10 stored elements, a count of 12 is cut to 10, while a count of 4 overwrites the
        // first four, leaves the other six untouched and keeps the stored count at 10.
        int32_t existing = DescCount(m_Descs[(size_t)index]);
        if (count > existing)
        {
            WarningString(FormatString("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                                       FastPropertyName::GetName(name), count, existing));
            count = existing;
        }
    }
    else
    {
        index = AddProperty(name, type, count);
        if (index < 0)
            return -1;
    }
    size_t bytes = (size_t)count * GetShaderPropertyValueSize(type);
    uint8_t* destination = m_Values.data() + OffsetOf(index);
    // Null data zeroes the elements, which also serves to reserve an array of a given size.
    if (data != nullptr)
        std::memcpy(destination, data, bytes);
    else
        std::memset(destination, 0, bytes);
    return index;
}

void ShaderPropertySheet::CopyVectorProperty(const ShaderPropertySheet& other, int32_t otherIndex)
{
    int32_t name = other.m_Names[(size_t)otherIndex];
    uint32_t otherDesc = other.m_Descs[(size_t)otherIndex];
    Vector4f value;
    std::memcpy(&value, other.m_Values.data() + DescOffset(otherDesc), sizeof(value));
    // The bytes are in stored form already. Passing no flags and merging the gamma mark only
    // afterwards keeps a newly added vector from being converted a second time.
    SetVector(name, value, 0);
    int32_t index = FindPropertyOfType(name, kShaderPropVector);
    if (index >= 0)
        m_Descs[(size_t)index] |= otherDesc & (kSheetDescGamma | kSheetDescAuxiliary);
}

// Does nothing when the other sheet lacks the texture; otherwise the texture is added here if
// needed and its linked vectors are copied too.
void ShaderPropertySheet::CopyTextureProperty(const ShaderTexturePropertyName& name, const ShaderPropertySheet& other)
{
    int32_t otherOffset = other.FindProperty(name.name);
    if (otherOffset < 0)
        return;
    int32_t offset = FindOrAddTextureProperty(name);
    if (offset < 0)
        return;
    const SheetTextureValue source = other.GetTextureValue(otherOffset);
    SheetTextureValue& value = GetTextureValue(offset);
    value.textureId = source.textureId;
    value.dimension = source.dimension;
    value.expectedDimension = source.expectedDimension;
    value.usageValue = source.usageValue;
    value.multisampled = source.multisampled;
    value.defaultNameId = source.defaultNameId;
    // The source indexes count within the other sheet's vector group and mean nothing here. At -1,
    // the next TextureVectorIndex call finds the vectors by name and links them again.
    value.scaleOffsetIndex = value.texelSizeIndex = value.hdrIndex = -1;
    const int32_t fields[3] = {source.scaleOffsetIndex, source.texelSizeIndex, source.hdrIndex};
    for (int32_t field : fields)
    {
        // A link is relative to the vector group, so the group's start in the other sheet is added
        // to get a property index.
        if (field != -1)
            CopyVectorProperty(other, other.m_TypeStart[kShaderPropVector] + field);
    }
}

// Undoes the conversion made by SetFloat, so the caller gets back about what was set as long as
// the active color space has not changed in between. The index must be current, as additions can
// shift it.
float ShaderPropertySheet::GetFloat(int32_t index) const
{
    float value;
    std::memcpy(&value, m_Values.data() + OffsetOf(index), sizeof(value));
    if ((m_Descs[(size_t)index] & kSheetDescGamma) && IsLinearSpace())
        value = LinearToGammaSpace(value);
    return value;
}

Vector4f ShaderPropertySheet::GetVector(int32_t index) const
{
    Vector4f value;
    std::memcpy(&value, m_Values.data() + OffsetOf(index), sizeof(value));
    // Mirrors SetVector: x, y and z go back to gamma space and w is returned as stored.
    if ((m_Descs[(size_t)index] & kSheetDescGamma) && IsLinearSpace())
    {
        value.x = LinearToGammaSpace(value.x);
        value.y = LinearToGammaSpace(value.y);
        value.z = LinearToGammaSpace(value.z);
    }
    return value;
}

// ---------------------------------------------------------------------------
// Textures

void ShaderPropertySheet::AssignTexture(SheetTextureValue& value, int32_t textureId, int32_t dimension, int32_t usageValue,
                                        int32_t multisampled, int32_t nameForMessages)
{
    value.textureId = textureId;
    value.dimension = dimension;
    // A mismatch is only reported; the texture is assigned all the same. Clearing with id 0 and
    // dimension 0 never reports, whatever dimension is expected.
    if ((textureId != 0 || dimension != 0) && value.expectedDimension != kTexDimAny && value.expectedDimension != dimension)
    {
        ErrorString(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                 GetTextureDimensionName(dimension), GetTextureDimensionName(value.expectedDimension),
                                 FastPropertyName::GetName(nameForMessages)));
    }
    value.usageValue = usageValue;
    // Any input other than 1 is stored as 0, so equal states have equal bytes for hashing.
    value.multisampled = multisampled == 1 ? 1 : 0;
}

// Finds or adds a companion vector, marks it as auxiliary and returns its position within the
// vector group, or -1.
int32_t ShaderPropertySheet::AddAuxiliaryVector(int32_t textureName, int32_t cachedName, const char* suffix)
{
    int32_t name = cachedName;
    // A cached name of -1 means no id is known yet, so the name is built from the texture's:
    // "_MainTex" with "_ST" gives "_MainTex_ST".
    if (name == -1)
    {
        core::string full(FastPropertyName::GetName(textureName));
        full += suffix;
        FastPropertyName::Init(name, full.c_str());
    }
    int32_t index = FindOrAddProperty(name, kShaderPropVector, 1, 0);
    if (index < 0)
        return -1;
    m_Descs[(size_t)index] |= kSheetDescAuxiliary;
    // Relative to the group start, because additions to earlier type groups move the whole vector
    // group while positions inside it stay put.
    return index - m_TypeStart[kShaderPropVector];
}

// Turns a texture's link into a property index, creating the vector on first use. The valueOffset
// must belong to a texture value that has been initialized.
int32_t ShaderPropertySheet::TextureVectorIndex(int32_t valueOffset, const ShaderTexturePropertyName& name, int32_t which)
{
    int32_t SheetTextureValue::* const fields[3] = {&SheetTextureValue::scaleOffsetIndex, &SheetTextureValue::texelSizeIndex,
                                                     &SheetTextureValue::hdrIndex};
    const int32_t cached[3] = {name.scaleOffsetName, name.texelSizeName, name.hdrName};
    int32_t field = GetTextureValue(valueOffset).*fields[which];
    if (field < 0)
    {
        field = AddAuxiliaryVector(name.name, cached[which], kAuxSuffix[which]);
        if (field < 0)
            return -1;
        // Adding the vector may have moved the value bytes: look again.
        GetTextureValue(valueOffset).*fields[which] = field;
    }
    // The group start is read here, at the time of use, so the result is correct now but goes
    // stale with later additions.
    return m_TypeStart[kShaderPropVector] + field;
}

void ShaderPropertySheet::SetScaleOffsetVector(int32_t valueOffset, const ShaderTexturePropertyName& name, const Vector4f& value)
{
    int32_t index = TextureVectorIndex(valueOffset, name, kAuxScaleOffset);
    if (index >= 0)
        StoreVector(index, value);
}

void ShaderPropertySheet::SetTexelSizeVector(int32_t valueOffset, const ShaderTexturePropertyName& name, const Vector4f& value)
{
    int32_t index = TextureVectorIndex(valueOffset, name, kAuxTexelSize);
    if (index >= 0)
        StoreVector(index, value);
}

void ShaderPropertySheet::SetHDRDecodeVector(int32_t valueOffset, const ShaderTexturePropertyName& name, const Vector4f& value)
{
    int32_t index = TextureVectorIndex(valueOffset, name, kAuxHDR);
    if (index >= 0)
        StoreVector(index, value);
}

// Assigns the texture, then updates the texel-size and HDR vectors. Scale and offset stay as they
// are, so swapping textures keeps the tiling. A negative offset, from a failed addition, is
// ignored.
void ShaderPropertySheet::SetTextureAt(int32_t valueOffset, const ShaderTexturePropertyName& name,
                                       const SheetTextureSource* texture, bool plain, int32_t idOverride)
{
    if (valueOffset < 0)
        return;
    // A texture without sampleable storage is treated like null: id 0 with default companion
    // vectors, so no size from an earlier texture lingers.
    if (texture == nullptr || texture->hasNoSampleableStorage)
    {
        AssignTexture(GetTextureValue(valueOffset), 0, 0, 0, 0, name.name);
        SetTexelSizeVector(valueOffset, name, kDefaultTexelSize);
        SetHDRDecodeVector(valueOffset, name, GetTextureDecodeValues(0, false));
        return;
    }
    int32_t id = idOverride != 0 ? idOverride : texture->textureId;
    if (!plain)
        id = texture->samplingTextureId;
    // GetTextureValue is called afresh instead of keeping a reference, since the vector setters
    // below may reallocate the value bytes.
    AssignTexture(GetTextureValue(valueOffset), id, texture->dimension, texture->usageValue,
                  texture->bindsMultisampled ? 1 : 0, name.name);
    float width = (float)(plain ? texture->gpuWidth : texture->dataWidth);
    float height = (float)(plain ? texture->gpuHeight : texture->dataHeight);
    // x and y hold the size of a texel, z and w the width and height.
    SetTexelSizeVector(valueOffset, name, Vector4f(texture->texelWidth, texture->texelHeight, width, height));
    // Linear decode values need both an active linear color space and a texture whose colorSpace
    // is 1.
    bool linear = IsLinearSpace() && texture->colorSpace == 1;
    SetHDRDecodeVector(valueOffset, name, GetTextureDecodeValues(texture->usageMode, linear));
}

void ShaderPropertySheet::SetTexture(const ShaderTexturePropertyName& name, const SheetTextureSource* texture)
{
    SetTextureAt(FindOrAddTextureProperty(name), name, texture, true, 0);
}

void ShaderPropertySheet::SetTextureWithId(const ShaderTexturePropertyName& name, const SheetTextureSource* texture, int32_t id)
{
    SetTextureAt(FindOrAddTextureProperty(name), name, texture, false, id);
}

// Takes a bare name id, so no companion vectors are created or updated here. A new value keeps its
// links at -1 until a call that goes through TextureVectorIndex needs them.
void ShaderPropertySheet::SetTextureWithDimension(int32_t name, int32_t textureId, int32_t dimension, int32_t usageValue)
{
    int32_t offset = FindProperty(name);
    if (offset < 0)
    {
        int32_t index = AddProperty(name, kShaderPropTexture, 1);
        if (index < 0)
            return;
        offset = SetupTextureValue(*this, OffsetOf(index));
    }
    AssignTexture(GetTextureValue(offset), textureId, dimension, usageValue, 0, name);
}

// For a texture known only by id: it is taken as 2D and not multisampled, and the caller supplies
// the sizes. Id 0 clears the texture and restores the default texel size.
void ShaderPropertySheet::SetTextureIdWithSize(const ShaderTexturePropertyName& name, int32_t textureId, int32_t width,
                                               int32_t height, float texelX, float texelY)
{
    int32_t offset = FindOrAddTextureProperty(name);
    if (offset < 0)
        return;
    if (textureId != 0)
    {
        AssignTexture(GetTextureValue(offset), textureId, kTexDim2D, 0, 0, name.name);
        SetTexelSizeVector(offset, name, Vector4f(texelX, texelY, (float)width, (float)height));
    }
    else
    {
        AssignTexture(GetTextureValue(offset), 0, 0, 0, 0, name.name);
        SetTexelSizeVector(offset, name, kDefaultTexelSize);
    }
    SetHDRDecodeVector(offset, name, GetTextureDecodeValues(0, false));
}

void ShaderPropertySheet::SetTextureFromBinding(const ShaderTexturePropertyName& name, const SheetTextureBinding* binding)
{
    int32_t offset = FindOrAddTextureProperty(name);
    if (offset < 0)
        return;
    // A null binding and one with id 0 both clear the texture, ignoring whatever else the binding
    // holds.
    if (binding != nullptr && binding->textureId != 0)
    {
        AssignTexture(GetTextureValue(offset), binding->textureId, binding->dimension, binding->usageValue,
                      binding->multisampled, name.name);
        SetTexelSizeVector(offset, name, binding->texelSize);
        SetHDRDecodeVector(offset, name, binding->hdr);
        return;
    }
    AssignTexture(GetTextureValue(offset), 0, 0, 0, 0, name.name);
    SetTexelSizeVector(offset, name, kDefaultTexelSize);
    SetHDRDecodeVector(offset, name, GetTextureDecodeValues(0, false));
}

// Overwrites the entire value, including the vector links, so those must be -1 or positions in
// this sheet's own vector group.
void ShaderPropertySheet::SetTextureEntry(int32_t name, const SheetTextureValue& value)
{
    int32_t offset = FindProperty(name);
    if (offset < 0)
    {
        int32_t index = AddProperty(name, kShaderPropTexture, 1);
        if (index < 0)
            return;
        // No SetupTextureValue is needed, because every field is overwritten below.
        offset = OffsetOf(index);
    }
    GetTextureValue(offset) = value;
}

void ShaderPropertySheet::SetTextureWithScaleOffset(const ShaderTexturePropertyName& name, const SheetTextureSource* texture,
                                                    const float scale[2], const float offset[2], bool plain)
{
    if (plain)
        SetTexture(name, texture);
    else
        SetTextureWithId(name, texture, 0);
    SetTextureScaleOffset(name, scale, offset);
}

// Stores scale and offset as one vector, adding the texture property when it is missing.
void ShaderPropertySheet::SetTextureScaleOffset(const ShaderTexturePropertyName& name, const float scale[2], const float offset[2])
{
    float sx = scale[0], sy = scale[1], ox = offset[0], oy = offset[1];
    // Snaps only when both components are close: (1.0000005, 1) becomes exactly (1, 1), but
    // (1.0000005, 2) is kept. Near-identity values thus store the same bytes as the default and
    // hash alike.
    if (std::fabs(sx - 1.0f) <= 1e-6f && std::fabs(sy - 1.0f) <= 1e-6f)
        sx = sy = 1.0f;
    if (std::fabs(ox) <= 1e-6f && std::fabs(oy) <= 1e-6f)
        ox = oy = 0.0f;
    int32_t valueOffset = FindOrAddTextureProperty(name);
    if (valueOffset >= 0)
        SetScaleOffsetVector(valueOffset, name, Vector4f(sx, sy, ox, oy));
}

// Components 0 and 1 are the scale, 2 and 3 the offset. The other three come from the linked
// vector, or from the identity when there is no link.
void ShaderPropertySheet::SetScaleOffsetComponent(const ShaderTexturePropertyName& name, int32_t component, float value)
{
    if (component < 0 || component > 3)
        return;
    Vector4f current = kDefaultScaleOffset;
    int32_t valueOffset = FindProperty(name.name);
    if (valueOffset >= 0)
    {
        int32_t field = GetTextureValue(valueOffset).scaleOffsetIndex;
        if (field >= 0)
            std::memcpy(&current, m_Values.data() + OffsetOf(m_TypeStart[kShaderPropVector] + field), sizeof(current));
    }
    current[component] = value;
    const float scale[2] = {current.x, current.y};
    const float offset[2] = {current.z, current.w};
    // Goes through the full setter, so snapping applies to the combined result.
    SetTextureScaleOffset(name, scale, offset);
}

// Zeroes just the id in every matching texture property; dimension and companion vectors keep
// their values.
void ShaderPropertySheet::ClearTextureReferences(int32_t textureId)
{
    for (int32_t i = m_TypeStart[kShaderPropTexture]; i < m_TypeStart[kShaderPropTexture + 1]; ++i)
    {
        SheetTextureValue& value = GetTextureValue(OffsetOf(i));
        if (value.textureId == textureId)
            value.textureId = 0;
    }
}

// ---------------------------------------------------------------------------
// Hashing and transport

void ShaderPropertySheet::ComputeHash()
{
    size_t count = (size_t)m_TypeStart[kShaderPropTypeCount];
    if (count == 0)
    {
        // An empty sheet hashes to 0 without passing empty arrays to the hash function.
        m_Hash = m_LayoutHash = 0;
        return;
    }
    m_LayoutHash = XXH32(m_Names.data(), count * 4, kSheetHashSeed);
    // Each hash seeds the next. The layout hash covers names and descriptors, so it stays equal
    // when only values differ, while m_Hash covers layout and values together.
    m_LayoutHash = XXH32(m_Descs.data(), count * 4, m_LayoutHash);
    m_Hash = XXH32(m_Values.data(), m_Values.size(), m_LayoutHash);
}

size_t ShaderPropertySheet::GetFlattenedSize() const
{
    // 32 is 24 bytes of type starts plus two 4-byte hashes, and each property adds a 4-byte name
    // and a 4-byte descriptor. One float and two vectors give 32 + 24 + 36 = 92.
    return 32 + 8 * (size_t)m_TypeStart[kShaderPropTypeCount] + m_Values.size();
}

// Writes type starts, names, descriptors, value bytes, m_Hash and m_LayoutHash, in that order and
// without padding. The destination must hold GetFlattenedSize bytes, and InitFromFlattened depends
// on this exact layout.
void ShaderPropertySheet::Flatten(uint8_t* destination) const
{
    size_t count = (size_t)m_TypeStart[kShaderPropTypeCount];
    std::memcpy(destination, m_TypeStart, 24);
    destination += 24;
    if (count != 0)
    {
        std::memcpy(destination, m_Names.data(), 4 * count);
        std::memcpy(destination + 4 * count, m_Descs.data(), 4 * count);
    }
    destination += 8 * count;
    if (!m_Values.empty())
        std::memcpy(destination, m_Values.data(), m_Values.size());
    destination += m_Values.size();
    std::memcpy(destination, &m_Hash, 4);
    std::memcpy(destination + 4, &m_LayoutHash, 4);
}

// The sheet reads from the block instead of copying it, so the block must outlive that use.
// totalSize must be the exact flattened size, because the value length and the position of the
// hashes are worked out from it.
void ShaderPropertySheet::InitFromFlattened(const uint8_t* block, size_t totalSize)
{
    // Everything is reset first, so a rejected block leaves an empty sheet.
    m_Names.clear_dealloc();
    m_Descs.clear_dealloc();
    m_Values.clear_dealloc();
    std::memset(m_TypeStart, 0, sizeof(m_TypeStart));
    m_Hash = m_LayoutHash = 0;
    if (totalSize < 32)
        return;
    int32_t starts[kShaderPropTypeCount + 1];
    std::memcpy(starts, block, 24);
    // A negative total counts as 0 for the size test, and the ascending check below then rejects
    // it, since the starts begin at 0.
    size_t count = starts[kShaderPropTypeCount] < 0 ? 0 : (size_t)starts[kShaderPropTypeCount];
    if (starts[0] != 0 || 32 + 8 * count > totalSize)
        return;
    for (int t = 0; t < kShaderPropTypeCount; ++t)
    {
        // Descending starts would give a group a negative size, so the table is checked in full
        // before it is installed.
        if (starts[t] > starts[t + 1])
            return;
    }
    std::memcpy(m_TypeStart, starts, sizeof(starts));
    // A view: the arrays point into the block and free nothing.
    uint8_t* base = const_cast<uint8_t*>(block);
    m_Names.assign_external(reinterpret_cast<int32_t*>(base + 24), count, count);
    m_Descs.assign_external(reinterpret_cast<uint32_t*>(base + 24 + 4 * count), count, count);
    // What remains after the fixed parts is values: 92 bytes with 3 properties leave 92 - 32 - 24
    // = 36.
    size_t valueBytes = totalSize - 32 - 8 * count;
    m_Values.assign_external(base + 24 + 8 * count, valueBytes, valueBytes);
    std::memcpy(&m_Hash, block + totalSize - 8, 4);
    std::memcpy(&m_LayoutHash, block + totalSize - 4, 4);
}

// ---------------------------------------------------------------------------
// The global shader state

GlobalShaderState* GlobalShaderState::Create()
{
    // Later calls return the existing object, so Create can be repeated.
    if (s_GlobalState == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(GlobalShaderState), kMemShader, alignof(GlobalShaderState));
        s_GlobalState = new (memory) GlobalShaderState();
    }
    return s_GlobalState;
}

void GlobalShaderState::Destroy()
{
    GlobalShaderState* state = s_GlobalState;
    // Cleared before the destructor runs, so Get already returns null during teardown.
    s_GlobalState = nullptr;
    if (state == nullptr)
        return;
    // The object was built with placement new, so it is destroyed by hand and freed under the
    // label it was allocated with.
    state->~GlobalShaderState();
    FreeWithLabel(state, kMemShader);
}

GlobalShaderState* GlobalShaderState::Get() { return s_GlobalState; }

void GlobalShaderState::CopyFrom(const GlobalShaderState& other)
{
    value = other.value;
    keywords = other.keywords;
    properties.CopyFrom(other.properties);
    bindsStencilState = other.bindsStencilState;
}

// Fills out, which must have room for seven vectors. Constants that the sheet does not hold keep
// their defaults, and a null sheet gives defaults throughout.
void ReadSHFromPropertySheet(Vector4f out[7], const ShaderPropertySheet* sheet)
{
    std::memcpy(out, kDefaultSHShaderConstants, sizeof(Vector4f) * kSHShaderConstantCount);
    if (sheet == nullptr)
        return;
    // Built-in vector parameters 68 .. 74 are the seven constants, in order.
    constexpr int32_t kBuiltinVector = 0x40000000;
    constexpr int32_t kFirstSHParameter = 68;
    const int32_t first = sheet->GetTypeStart(kShaderPropVector);
    const int32_t end = first + sheet->GetTypeCount(kShaderPropVector);
    for (int32_t i = first; i < end; ++i)
    {
        // Maps a name id to its place in the output: 0x40000046 is parameter 70, which gives slot
        // 2. Other names fall outside the range and are skipped.
        const int32_t slot = sheet->GetName(i) - (kBuiltinVector | kFirstSHParameter);
        if (slot < 0 || slot >= kSHShaderConstantCount)
            continue;
        const int32_t offset = ShaderPropertySheet::DescOffset(sheet->GetDescriptor(i));
        // Copies the stored bytes directly, without the gamma conversion that GetVector may apply.
        std::memcpy(&out[slot], sheet->GetValueData() + offset, sizeof(Vector4f));
    }
}
