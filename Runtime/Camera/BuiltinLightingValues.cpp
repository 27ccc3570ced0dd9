/*
 * Turns a built-in name into a slot number, checks it against the size of its array and then reads
 * or writes the device's value block. The setters and GetBuiltinMatrix raise isDirty;
 * GetBuiltinVector leaves it alone.
 */
#include "Runtime/Camera/BuiltinLightingValues.h"

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    int32_t number = -1;
    if (!FindBuiltinVectorParam(name, &number) || number < 0 || number >= kShaderVecCount)
        return;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.vectors[number] = value;
    values.isDirty = 1;
}

void SetBuiltinTexture(GfxDevice& device, const char* name, int32_t textureId, int32_t dimension)
{
    int32_t number = -1;
    if (!FindBuiltinTextureParam(name, &number) || number < 0 || number >= kShaderTexEnvCount)
        return;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The slot's head is the id, then the dimension.
    const int32_t head[2] = {textureId, dimension};
    // Only the first eight bytes of the slot are replaced; the rest keeps its values.
    std::memcpy(&values.textures[number], head, sizeof(head));
    values.isDirty = 1;
}

Matrix4x4f* GetBuiltinMatrix(GfxDevice& device, const char* name)
{
    int32_t number = -1;
    if (!FindBuiltinMatrixParam(name, &number) || number < 0 || number >= kShaderMatCount)
        return nullptr;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Raised before the caller has written anything, because the write happens later through the
    // returned pointer.
    values.isDirty = 1;
    return &values.matrices[number];
}

Vector4f GetBuiltinVector(const GfxDevice& device, const char* name)
{
    int32_t number = -1;
    if (!FindBuiltinVectorParam(name, &number) || number < 0 || number >= kShaderVecCount)
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // The number is known to be inside the array here.
    return device.GetBuiltinParamValues().vectors[number];
}
