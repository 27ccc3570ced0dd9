#pragma once

// Where a shader parameter's value comes from: the material's sheet, then
// the global sheet, then the device's built-in values (addressed directly by
// built-in ids); the per-frame time vectors; and the multisampling check of
// a texture bind.

#include <cstdint>

struct BuiltinShaderParamValues;
class ShaderPropertySheet;
struct SheetTextureValue;

enum ShaderValueSource : int32_t
{
    kShaderValueFromMaterial = 0,
    kShaderValueFromGlobal = 1,
    kShaderValueFromBuiltin = 2,
    kShaderValueNoName = 3,
    kShaderValueNotFound = 4,
};

// A texture value here exposes the first six fields of a sheet texture value
// (id, dimension, expected dimension, usage, multisampled, default name); a
// device built-in texture entry is exactly those six.
struct ShaderValueRef
{
    const void* value;
    int32_t index;
    int32_t count;
    int32_t source;
};

struct ShaderTextureBinding
{
    int32_t bindIndex;
    int32_t samplerIndex;
    int32_t multisampled;
    int32_t textureId;
};

// The forms that read the current device's built-in values.
ShaderValueRef ResolveFloatValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name);
ShaderValueRef ResolveVectorValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name);
ShaderValueRef ResolveMatrixValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name);
// Buffers have no built-in values.
ShaderValueRef ResolveBufferValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name);
ShaderValueRef ResolveTextureValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name,
                                   int32_t dimension, bool multisampled);

// The same over a given built-in store.
ShaderValueRef ResolveFloatValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* material,
                                 const ShaderPropertySheet* global, int32_t name);
ShaderValueRef ResolveVectorValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* material,
                                  const ShaderPropertySheet* global, int32_t name);
ShaderValueRef ResolveMatrixValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* material,
                                  const ShaderPropertySheet* global, int32_t name);
ShaderValueRef ResolveTextureValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global, int32_t name, int32_t dimension, bool multisampled);

// The device's built-in texture entry of a built-in texture id when it holds
// a texture of the dimension (1 accepts any); null otherwise.
const void* FindBuiltinTexture(const BuiltinShaderParamValues& builtins, int32_t builtinId, int32_t dimension);
// A sheet's texture value of the dimension, else its default built-in
// texture when that matches; null when the name is not in the sheet.
const void* FindSheetTextureValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet& sheet,
                                  int32_t name, int32_t dimension);

// The default texture of each dimension, which the texture module fills at
// start-up; ids are 0 until then.
void SetDefaultTextureId(int32_t dimension, int32_t textureId);
void SetMultisampledDefaultTextureId(int32_t textureId);
const SheetTextureValue& GetDefaultTextureValue(int32_t dimension, bool multisampled);

// A negative time takes the time manager's current time.
void SetShaderTimeParams(float time);
void SetShaderTimeParams(BuiltinShaderParamValues& builtins, float time, float deltaTime, float smoothDeltaTime);

// Fills the binding; a texture whose multisampling differs from the
// sampler's is reported and replaced by the default of its dimension.
void CheckTextureMultisampling(const void* textureValue, int32_t bindIndex, int32_t samplerIndex, bool samplerMultisampled,
                               ShaderTextureBinding& binding);
