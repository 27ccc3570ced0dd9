/*
 * Converts per-instance shader properties from property sheets and draw values into the
 * constant-buffer blocks of one batch. FillInstancesFromArrays builds an ArrayFill and hands it to
 * WalkInstancedProperties, which steps through the layout, joins contiguous built-ins into groups
 * and calls back for what can be served. The callback gathers one property's values as floats in
 * m_Values, then WriteValues converts them to the property's type and stride in the block.
 * m_Values is reused from property to property, so each must be written before the next is
 * gathered.
 */
#include "Runtime/GfxDevice/InstancingFill.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The common shapes copy with a size the compiler knows.
template<uint32_t N>
void CopyFloats(uint8_t* destination, uint32_t stride, const float* source, uint32_t sourceStride, uint32_t count)
{
    // The destination stride counts bytes, the source stride counts floats.
    for (uint32_t i = 0; i < count; ++i, destination += stride, source += sourceStride)
        std::memcpy(destination, source, N * sizeof(float));
}
}

// Lists the component counts that have a write path. 32 stands for two matrices taken as one
// group, which is accepted for floats alone.
bool IsInstancedShapeServed(uint8_t dataType, uint32_t components)
{
    switch (dataType)
    {
        case kInstancedFloat:
        case kInstancedHalf:
            switch (components)
            {
                case 1: case 2: case 3: case 4: case 6: case 8: case 12: case 16: return true;
                case 32: return dataType == kInstancedFloat;
                default: return false;
            }
        case kInstancedInteger: return components >= 1 && components <= 4;
        default: return false;
    }
}

void WriteInstancedValues(const InstancedProperty& property, uint8_t* block, uint32_t firstElement, const float* source,
                          uint32_t sourceStride, uint32_t count)
{
    // firstElement counts elements of the block, not instances of the whole draw.
    uint8_t* destination = block + property.offset + size_t(firstElement) * property.stride;
    const uint32_t components = property.components;
    switch (property.DataType())
    {
        case kInstancedFloat:
            switch (components)
            {
                case 1: CopyFloats<1>(destination, property.stride, source, sourceStride, count); break;
                case 2: CopyFloats<2>(destination, property.stride, source, sourceStride, count); break;
                case 3: CopyFloats<3>(destination, property.stride, source, sourceStride, count); break;
                case 4: CopyFloats<4>(destination, property.stride, source, sourceStride, count); break;
                case 16: CopyFloats<16>(destination, property.stride, source, sourceStride, count); break;
                default:
                    for (uint32_t i = 0; i < count; ++i, destination += property.stride, source += sourceStride)
                        std::memcpy(destination, source, components * sizeof(float));
                    break;
            }
            break;
        case kInstancedHalf:
        {
            // The table must be built before it is fetched and used.
            BuildFloatToHalfTable();
            const uint32_t* table = GetFloatToHalfTable();
            for (uint32_t i = 0; i < count; ++i, destination += property.stride, source += sourceStride)
                for (uint32_t c = 0; c < components; ++c)
                {
                    const uint16_t half = FloatToHalf(table, source[c]);
                    // Halves are packed two bytes apart, so a half vector of 4 takes 8 bytes of
                    // its element.
                    std::memcpy(destination + 2 * c, &half, sizeof(half));
                }
            break;
        }
        case kInstancedInteger:
            for (uint32_t i = 0; i < count; ++i, destination += property.stride, source += sourceStride)
                for (uint32_t c = 0; c < components; ++c)
                {
                    // Out-of-range values have no integer; they saturate
                    // rather than being undefined.
                    const float value = source[c];
                    // As a float, 2147483647 rounds to 2147483648, so the >= test catches the
                    // first value that does not fit; the largest float that reaches the cast is
                    // 2147483520. The cast drops the fraction, so -1.7 becomes -1.
                    const int32_t integer = std::isnan(value)            ? 0
                                            : value >= 2147483647.0f    ? 2147483647
                                            : value <= -2147483648.0f   ? int32_t(-2147483647 - 1)
                                                                        : int32_t(value);
                    std::memcpy(destination + 4 * c, &integer, sizeof(integer));
                }
            break;
        default: break;
    }
}

void ComputeInstancedLODFade(float fade, float out[2])
{
    const float magnitude = std::fabs(fade);
    out[0] = magnitude;
    out[1] = std::fmin(std::floor(magnitude * 16.0f), 15.0f) / 16.0f;
}

namespace
{
void WarnAbout(const char* format, const char* name)
{
    char message[512];
    // Longer messages are cut to fit the buffer, and a null name prints as empty.
    std::snprintf(message, sizeof(message), format, name != nullptr ? name : "");
    WarningString(static_cast<const char*>(message));
}
}

void WarnInstancedTypeNotSupported(const char* name)
{
    WarnAbout("Instancing: Ignore property '%s' because the data type is not supported. Values are undefined.", name);
}

void WarnInstancedPropertyUnhandled(const char* name)
{
    WarnAbout("Instancing: Unhandled property '%s'. Values are undefined.", name);
}

// Any shape that is neither scalar nor vector is looked up as a matrix.
int32_t InstancedSheetType(const InstancedProperty& property)
{
    return property.Shape() == kInstancedScalar ? kShaderPropFloat : property.Shape() == kInstancedVector ? kShaderPropVector : kShaderPropMatrix;
}

uint32_t InstancedSheetFloats(int32_t sheetType) { return sheetType == kShaderPropFloat ? 1u : sheetType == kShaderPropVector ? 4u : 16u; }

// Reserves one value slot per instance of the batch, reused for each property. first is the
// batch's position in the caller's arrays, while slots and block elements count from 0.
InstancedFillBatch::InstancedFillBatch(const InstancingLayout& layout, uint8_t* const* blocks, uint32_t first, uint32_t count,
                                       const ShaderPropertySheet* material)
    : m_Layout(layout), m_Blocks(blocks), m_First(first), m_Count(count), m_Material(material), m_Values(count, kMemTempJobAlloc)
{
}

void InstancedFillBatch::WriteValues(const InstancedProperty& property)
{
    // Slots lie 16 floats apart whatever the property's size. Taking slot 0 needs a count above 0,
    // which FillInstancesFromArrays ensures.
    WriteInstancedValues(property, m_Blocks[property.buffer], 0, m_Values[0].v, 16, m_Count);
}

// Returns the value's offset in the sheet's data, or -1 when the sheet is null or has no such
// property of that type. On -1 the count is left untouched, so callers set their own default
// first.
int32_t FindInstancedSheetValue(const ShaderPropertySheet* sheet, int32_t name, int32_t sheetType, int32_t* count)
{
    const int32_t index = sheet != nullptr ? sheet->FindPropertyOfType(name, sheetType) : -1;
    if (index < 0)
        return -1;
    const uint32_t desc = sheet->GetDescriptor(index);
    // A descriptor count of 0 is reported as 1 element.
    if (count != nullptr)
        *count = std::max(ShaderPropertySheet::DescCount(desc), 1);
    return ShaderPropertySheet::DescOffset(desc);
}

// Visits the properties in layout order and either writes or warns for each one or each group.
// hasRule is asked about built-ins alone; other properties need just a served shape.
void WalkInstancedProperties(const InstancingLayout& layout, uint32_t groupExclusionMask, InstancedRuleFunc* hasRule,
                             InstancedWriteFunc* write, void* context)
{
    const dynamic_array<InstancedProperty>& properties = layout.properties;
    for (size_t i = 0; i < properties.size();)
    {
        const InstancedProperty& p = properties[i];
        const uint32_t builtin = p.builtin;
        size_t members = 1;
        uint32_t components = p.components;
        bool group = false;
        // The test for a built-in comes first because builtin is used as a shift count and table
        // index after it.
        if (builtin != kInstancingNotBuiltin && ((layout.contiguousGroupMask >> builtin) & 1u) != 0 &&
            ((groupExclusionMask >> builtin) & 1u) == 0 && GetInstancingBuiltin(int32_t(builtin)).groupSize >= 2)
        {
            group = true;
            // The group is cut short where the property list ends, so the members read below
            // exist.
            members = std::min<size_t>(size_t(GetInstancingBuiltin(int32_t(builtin)).groupSize), properties.size() - i);
            components = 0;
            // Two float matrices of 16 components become one case of 32. The data type is taken
            // from the first member.
            for (size_t m = 0; m < members; ++m)
                components += properties[i + m].components;
        }
        // Half matrices merged reach a case without a rule rather than none.
        const bool halfMatrices = p.DataType() == kInstancedHalf && components == 32;
        const char* name = FastPropertyName::GetName(p.name);
        if (!IsInstancedShapeServed(p.DataType(), components) && !halfMatrices)
            WarnInstancedTypeNotSupported(name);
        else if (builtin != kInstancingNotBuiltin && !hasRule(p.DataType(), components, builtin, group))
            WarnInstancedPropertyUnhandled(name);
        else
            write(context, i, members);
        // A group that was refused is skipped whole; its members are not tried one by one.
        i += members;
    }
}

namespace
{

// A caller array found in its sheet: its first element and element count.
struct SheetArray
{
    int32_t offset = -1;
    int32_t count = 0;
};

SheetArray FindArray(const ShaderPropertySheet* sheet, int32_t name, int32_t type)
{
    SheetArray found;
    found.offset = FindInstancedSheetValue(sheet, name, type, &found.count);
    return found;
}

// Takes the values of a batch from the caller's sheet, the explicit draw values, the material or a
// default, in an order that depends on the built-in.
class ArrayFill : public InstancedFillBatch
{
public:
    ArrayFill(const InstancingLayout& layout, uint8_t* const* blocks, uint32_t first, uint32_t count, const ShaderPropertySheet* material,
              const InstancingDrawValues& values)
        : InstancedFillBatch(layout, blocks, first, count, material), m_DrawValues(values)
    {
    }

    // 32 components are served for one case, the float group led by the object-to-world matrix;
    // half matrices therefore end in the unhandled warning.
    static bool HasRule(uint8_t dataType, uint32_t components, uint32_t builtin, bool group)
    {
        return components != 32 || (dataType == kInstancedFloat && group && builtin == kBuiltinObjectToWorld);
    }
    static void Write(void* context, size_t first, size_t members)
    {
        ArrayFill& fill = *static_cast<ArrayFill*>(context);
        // Members of a group are still written one at a time, each at its own offset and stride.
        for (size_t m = 0; m < members; ++m)
            fill.WriteProperty(fill.m_Layout.properties[first + m], members > 1);
    }

private:
    // Instances from..count-1 take the material's value, else the default.
    void FillDefault(const InstancedProperty& p, uint32_t from)
    {
        const int32_t type = InstancedSheetType(p);
        const SheetArray fallback = FindArray(m_Material, p.name, type);
        // Probe occlusion defaults to 1 in all channels, other properties to 0.
        const float defaultValue = p.builtin == kBuiltinProbeOcclusion ? 1.0f : 0.0f;
        for (uint32_t k = from; k < m_Count; ++k)
        {
            float* out = m_Values[k].v;
            std::fill(out, out + 16, defaultValue);
            // An offset of 0 or more also proves that m_Material is not null, since a null sheet
            // is never found.
            if (fallback.offset >= 0)
                std::memcpy(out, m_Material->GetValueData() + fallback.offset, InstancedSheetFloats(type) * 4);
        }
    }
    void Fill(const Vector4f& value)
    {
        for (uint32_t k = 0; k < m_Count; ++k)
        {
            std::memset(m_Values[k].v, 0, sizeof(InstancedValue));
            std::memcpy(m_Values[k].v, &value, sizeof(value));
        }
    }
    // Copies the sheet's array elements of the batch; returns how many
    // instances it covered.
    uint32_t CopyArray(const SheetArray& array, int32_t type)
    {
        const uint32_t floats = InstancedSheetFloats(type);
        const uint32_t end = std::min<uint32_t>(m_First + m_Count, uint32_t(array.count));
        uint32_t k = 0;
        for (uint32_t source = m_First; source < end; ++source, ++k)
        {
            // Cleared first, so a scalar or vector leaves no floats of the previous property
            // behind it.
            std::memset(m_Values[k].v, 0, sizeof(InstancedValue));
            std::memcpy(m_Values[k].v, m_DrawValues.sheet->GetValueData() + array.offset + size_t(source) * floats * 4, floats * 4);
        }
        return k;
    }

    // Picks the source for one property. Explicit coefficients and occlusion win when their bit in
    // given is set, float matrices come from the caller's object-to-world array, and the rest use
    // an array under the property's own name. Half matrices take that last path.
    void WriteProperty(const InstancedProperty& p, bool group)
    {
        const uint32_t b = p.builtin;
        const bool coefficient = b >= kBuiltinFirstCoefficient && b <= kBuiltinLastCoefficient;
        // Says which bit of given covers this coefficient: 1 for those read from shA, 2 for those
        // read from shB. It has meaning only when coefficient is true.
        const uint8_t half = b < kBuiltinSecondCoefficientHalf ? 1u : 2u;
        bool fromValues = false;
        if (coefficient && (m_DrawValues.given & half) != 0)
        {
            Fill(b < kBuiltinSecondCoefficientHalf ? m_DrawValues.shA[b - kBuiltinFirstCoefficient] : m_DrawValues.shB[b - kBuiltinSecondCoefficientHalf]);
            fromValues = true;
        }
        else if (b == kBuiltinProbeOcclusion && (m_DrawValues.given & 4u) != 0)
            Fill(m_DrawValues.occlusion);
        else if ((b == kBuiltinObjectToWorld || b == kBuiltinWorldToObject) && p.DataType() == kInstancedFloat)
        {
            // Both matrices start from the object-to-world array, so the inverse needs no array
            // from the caller.
            const SheetArray matrices = FindArray(m_DrawValues.sheet, GetInstancingBuiltin(kBuiltinObjectToWorld).arrayName, kShaderPropMatrix);
            const uint32_t covered = matrices.offset >= 0 ? CopyArray(matrices, kShaderPropMatrix) : 0;
            if (b == kBuiltinWorldToObject)
                for (uint32_t k = 0; k < covered; ++k)
                {
                    Matrix4x4f matrix, inverse;
                    std::memcpy(matrix.m_Data, m_Values[k].v, 64);
                    InvertMatrix4x4Affine(matrix, inverse);
                    std::memcpy(m_Values[k].v, inverse.m_Data, 64);
                }
            // In a group, instances past the caller's array get zero matrices; alone, a matrix
            // falls back to the material and then the default.
            if (group)
                for (uint32_t k = covered; k < m_Count; ++k)
                    std::memset(m_Values[k].v, 0, sizeof(InstancedValue));
            else
                FillDefault(p, covered);
        }
        else
        {
            const SheetArray own = FindArray(m_DrawValues.sheet, p.name, InstancedSheetType(p));
            FillDefault(p, own.offset >= 0 ? CopyArray(own, InstancedSheetType(p)) : 0);
        }
        // Must come after the vectors are gathered and before they are written. Coefficients given
        // as explicit draw values keep their own w.
        if (b == kBuiltinLastCoefficient && !fromValues)
            ReplaceOcclusionChannel();
        WriteValues(p);
    }

    // The baked occlusion of the caller's channel travels in the w of the
    // last coefficient vector.
    void ReplaceOcclusionChannel()
    {
        const int32_t channel = m_DrawValues.occlusionChannel;
        if (channel < 0 || channel > 3)
            return;
        // Looked up by the built-in's source name, as the array belongs to the caller's sheet.
        const SheetArray occlusion = FindArray(m_DrawValues.sheet, GetInstancingBuiltin(kBuiltinProbeOcclusion).sourceName, kShaderPropVector);
        if (occlusion.offset < 0)
            return;
        // Instances past the end of the occlusion array keep the w they already have.
        const uint32_t end = std::min<uint32_t>(m_First + m_Count, uint32_t(occlusion.count));
        // Each source vector is 16 bytes: channel 2 of instance 5 lies at 5 * 16 + 2 * 4 = 88
        // bytes into the array.
        for (uint32_t source = m_First, k = 0; source < end; ++source, ++k)
            std::memcpy(&m_Values[k].v[3], m_DrawValues.sheet->GetValueData() + occlusion.offset + size_t(source) * 16 + size_t(channel) * 4, 4);
    }

    // Held by reference, so the caller's values must outlive the fill.
    const InstancingDrawValues& m_DrawValues;
};
}

// Runs the whole fill before it returns; blocks must hold a writable block for each buffer the
// layout's properties name.
void FillInstancesFromArrays(const InstancingLayout& layout, uint8_t* const* blocks, uint32_t first, uint32_t count,
                             const ShaderPropertySheet* material, const InstancingDrawValues& values)
{
    // An empty batch has no slot 0 for WriteValues to point at.
    if (count == 0)
        return;
    ArrayFill fill(layout, blocks, first, count, material, values);
    WalkInstancedProperties(layout, values.groupExclusionMask, &ArrayFill::HasRule, &ArrayFill::Write, &fill);
}
