#pragma once

// The typed writing of per-instance values into a batch's constant-buffer
// blocks, and the built-in values computed per instance. Element k of a
// property lies at block + offset + k x stride; floats are stored as they
// are, halves rounded to nearest with ties away from zero, integers
// truncated toward zero.

#include <cstdint>

#include "Runtime/GfxDevice/ShaderInstancing.h"
#include "Runtime/Math/Vector4.h"

class ShaderPropertySheet;

// The built-in per-instance values by number.
enum InstancingBuiltinIndex : uint32_t
{
    kBuiltinRenderingLayer = 0,
    kBuiltinLODFade = 1,
    kBuiltinSpriteFlip = 2,
    kBuiltinSpriteColor = 3,
    kBuiltinFirstCoefficient = 4,
    kBuiltinSecondCoefficientHalf = 7,
    kBuiltinLastCoefficient = 10,
    kBuiltinProbeOcclusion = 11,
    kBuiltinFirstLightmapST = 12,
    kBuiltinObjectToWorld = 14,
    kBuiltinWorldToObject = 15,
};

// One instance's value of any served shape: at most a matrix.
struct InstancedValue
{
    float v[16];
};

// What both fills share for one batch: the layout, the blocks, the source
// instances and the material; values holds one value per instance of the
// property being written.
class InstancedFillBatch
{
public:
    InstancedFillBatch(const InstancingLayout& layout, uint8_t* const* blocks, uint32_t first, uint32_t count,
                       const ShaderPropertySheet* material);

protected:
    // Writes values[0 .. count - 1] as the property's elements.
    void WriteValues(const InstancedProperty& property);

    const InstancingLayout& m_Layout;
    uint8_t* const* m_Blocks;
    uint32_t m_First;
    uint32_t m_Count;
    const ShaderPropertySheet* m_Material;
    dynamic_array<InstancedValue> m_Values;
};

// Where a sheet keeps a name's value (or array) in a sheet group, -1 when it
// has none; count receives the array's element count.
int32_t FindInstancedSheetValue(const ShaderPropertySheet* sheet, int32_t name, int32_t sheetType, int32_t* count = nullptr);

// The property-sheet group of a property's shape, and the floats one value
// of that group holds.
int32_t InstancedSheetType(const InstancedProperty& property);
uint32_t InstancedSheetFloats(int32_t sheetType);

// Whether the fill has a case for a data type and component count: float and
// half 1, 2, 3, 4, 6, 8, 12, 16 (float 32 for the two matrices as one
// group), integer 1 to 4.
bool IsInstancedShapeServed(uint8_t dataType, uint32_t components);

// Writes count instances from element firstElement on; instance i reads
// property.components floats at source + i x sourceStride (in floats).
void WriteInstancedValues(const InstancedProperty& property, uint8_t* block, uint32_t firstElement, const float* source,
                          uint32_t sourceStride, uint32_t count);

// "vezoz_LODFade": x the fade's magnitude, y that magnitude in sixteenths,
// at most 15/16.
void ComputeInstancedLODFade(float fade, float out[2]);

// The two warnings of the fill; the name is the property's.
void WarnInstancedTypeNotSupported(const char* name);
void WarnInstancedPropertyUnhandled(const char* name);

// The walk both fills share: each property in layout order, a built-in
// group merged into one when the layout found it contiguous and the source
// does not exclude it. hasRule answers whether the routine serves a built-in
// (or merged group) of that type and component count; write receives the
// first property index and the member count of each served property. The
// others log the unsupported-type or the unhandled-property warning.
typedef bool InstancedRuleFunc(uint8_t dataType, uint32_t components, uint32_t builtin, bool group);
typedef void InstancedWriteFunc(void* context, size_t firstProperty, size_t members);
void WalkInstancedProperties(const InstancingLayout& layout, uint32_t groupExclusionMask, InstancedRuleFunc* hasRule,
                             InstancedWriteFunc* write, void* context);

// The per-draw input of the explicit mesh path and of the default fill.
struct InstancingDrawValues
{
    uint32_t groupExclusionMask = 0x1004;
    // The caller's per-instance arrays (may be null).
    const ShaderPropertySheet* sheet = nullptr;
    Vector4f shA[3] = {};
    Vector4f shB[4] = {};
    Vector4f occlusion = Vector4f(0, 0, 0, 0);
    // -1 when the occlusion value is given, else the caller's channel.
    int32_t occlusionChannel = -1;
    // Bit 0 the first three coefficients given, bit 1 the other four, bit 2
    // the occlusion.
    uint8_t given = 0;
};

// Writes source instances first .. first + count - 1 into elements 0 ..
// count - 1 of the blocks from the caller's arrays, the draw values and the
// material's values.
void FillInstancesFromArrays(const InstancingLayout& layout, uint8_t* const* blocks, uint32_t first, uint32_t count,
                             const ShaderPropertySheet* material, const InstancingDrawValues& values);
