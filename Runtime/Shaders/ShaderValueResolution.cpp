/*
 * Turns a shader parameter name into a pointer to its value, with a tag for the place it was
 * found. Floats, vectors and matrices share one lookup, in which a built-in id goes straight to
 * the built-in store and never searches a sheet. Buffers and textures have their own lookups,
 * because an entry with a zero handle or the wrong dimension must fall through to the next source.
 * A miss points at a static default, never at null. Results point into the sheets, the store or
 * those statics, so they depend on that storage staying in place. The remaining code writes the
 * time vectors into the store and picks the texture id of a bind.
 */
#include "Runtime/Shaders/ShaderValueResolution.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // The six leading fields of a texture value, as a device built-in entry
    // holds them.
    struct TextureHead
    {
        // The field order is the layout: HeadOf copies raw bytes over these fields.
        int32_t textureId;
        int32_t dimension;
        int32_t expectedDimension;
        int32_t usageValue;
        int32_t multisampled;
        int32_t defaultNameId;
    };
    // Compares sizes only, so a reordering of equally sized fields has to be matched here by hand.
    static_assert(sizeof(TextureHead) == sizeof(BuiltinTextureValue), "a built-in texture entry is a texture value's head");

    // Unresolved results hold the address of these defaults, so they need static storage; a
    // temporary would leave the caller with a dangling pointer.
    const float kUnresolvedFloat = 0.0f;
    const Vector4f kUnresolvedVector(0.0f, 0.0f, 0.0f, 0.0f);
    const Matrix4x4f& IdentityMatrix()
    {
        // Built at the first call, so copying Matrix4x4f::identity does not hang on the order in
        // which source files initialize their statics.
        static const Matrix4x4f identity = Matrix4x4f::identity;
        return identity;
    }
    const int32_t kUnresolvedBuffer = 0;

    // Indexed by the dimension itself, hence one slot more than the highest dimension value.
    SheetTextureValue s_DefaultTextures[kTexDimCubeArray + 1];
    SheetTextureValue s_MultisampledDefault;
    struct DefaultsInit
    {
        DefaultsInit()
        {
            // Slot d names d as its own dimension, so a default read through TextureHead reports
            // the dimension it stands in for. The ids start at 0, meaning no texture yet.
            for (int32_t d = 0; d <= kTexDimCubeArray; ++d)
                s_DefaultTextures[d] = SheetTextureValue{0, d, kTexDimAny, 0, 0, -1, -1, -1, -1};
            s_MultisampledDefault = SheetTextureValue{0, kTexDim2D, kTexDimAny, 0, 1, -1, -1, -1, -1};
        }
    } s_DefaultsInit;

    // Accepts either a sheet value or a built-in entry, since both begin with the same six fields.
    // Copying the bytes avoids reading one type through a pointer to another.
    TextureHead HeadOf(const void* value)
    {
        TextureHead head;
        std::memcpy(&head, value, sizeof(head));
        return head;
    }

    // The wildcard works on one side only: a wanted kTexDimAny accepts whatever is there, but a
    // texture marked kTexDimAny does not satisfy a request for 2D.
    bool DimensionMatches(int32_t have, int32_t want) { return want == kTexDimAny || have == want; }

    // The meaning of index follows source: a sheet's descriptor index, a slot of a built-in table,
    // or -1 for a default.
    ShaderValueRef Found(const void* value, int32_t index, int32_t count, int32_t source)
    {
        return ShaderValueRef{value, index, count, source};
    }

    ShaderValueRef FromSheet(const ShaderPropertySheet& sheet, int32_t index, int32_t source)
    {
        return Found(sheet.GetValueData() + ShaderPropertySheet::DescOffset(sheet.GetDescriptor(index)), index, 1, source);
    }

    // The type narrows the sheet searches only. A built-in id picks its table by the kind encoded
    // in it, so a vector request with a texture id gets the raw texture entry.
    ShaderValueRef ResolveOfType(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* material,
                                 const ShaderPropertySheet* global, int32_t name, int32_t type, const void* defaultValue)
    {
        // Tested before the id is decoded, so that callers can tell "no name" from "not found".
        if (name == -1)
            return Found(defaultValue, -1, 1, kShaderValueNoName);
        if (!FastPropertyName::IsBuiltinId(name))
        {
            int32_t index = material != nullptr ? material->FindPropertyOfType(name, type) : -1;
            if (index >= 0)
                return FromSheet(*material, index, kShaderValueFromMaterial);
            index = global != nullptr ? global->FindPropertyOfType(name, type) : -1;
            if (index >= 0)
                return FromSheet(*global, index, kShaderValueFromGlobal);
            return Found(defaultValue, -1, 1, kShaderValueNotFound);
        }
        int32_t builtin = FastPropertyName::BuiltinIndex(name);
        switch (FastPropertyName::BuiltinKind(name))
        {
            case 1:
                // The count is the array size of the parameter, which tells the caller how many
                // consecutive entries belong to it from this address on.
                if (builtin < kShaderVecCount)
                    return Found(&builtins.vectors[builtin], builtin, (int32_t)GetBuiltinVectorParamArraySize(builtin), kShaderValueFromBuiltin);
                break;
            case 2:
                if (builtin < kShaderMatCount)
                    return Found(&builtins.matrices[builtin], builtin, (int32_t)GetBuiltinMatrixParamArraySize(builtin), kShaderValueFromBuiltin);
                break;
            case 3:
                // The entry is returned even when it holds no texture; FindBuiltinTexture is the
                // lookup that rejects empty entries.
                if (builtin < kShaderTexEnvCount)
                    return Found(&builtins.textures[builtin], builtin, 1, kShaderValueFromBuiltin);
                break;
            default:
                break;
        }
        // Reached by an id of another kind or with an index past the end of its table.
        return Found(defaultValue, -1, 1, kShaderValueNotFound);
    }

    // A sheet's texture of the name: the value itself when its dimension
    // matches, its default built-in texture when that one does; source kept.
    bool TextureFromSheet(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet& sheet, int32_t name,
                          int32_t dimension, int32_t source, ShaderValueRef& result)
    {
        int32_t index = sheet.FindTextureIndex(name);
        if (index < 0)
            return false;
        int32_t offset = ShaderPropertySheet::DescOffset(sheet.GetDescriptor(index));
        const SheetTextureValue& value = sheet.GetTextureValue(offset);
        // Id 0 counts as unset. A cube texture in the sheet asked for as 2D fails here too, and
        // the default named by the same entry is tried next.
        if (value.textureId != 0 && DimensionMatches(value.dimension, dimension))
        {
            result = Found(&value, index, 1, source);
            return true;
        }
        if (FastPropertyName::BuiltinKind(value.defaultNameId) == 3)
        {
            const void* builtin = FindBuiltinTexture(builtins, value.defaultNameId, dimension);
            if (builtin != nullptr)
            {
                // A default reports the built-in source and its slot in the built-in table; the
                // caller's source tag goes only with the sheet's own value.
                result = Found(builtin, FastPropertyName::BuiltinIndex(value.defaultNameId), 1, kShaderValueFromBuiltin);
                return true;
            }
        }
        // The result is left untouched, so the caller can go on to the next sheet with it.
        return false;
    }

    // Asks for the current device at each call, so a built-in result belongs to the device that
    // was current then.
    const BuiltinShaderParamValues& DeviceBuiltins() { return GetGfxDevice().GetBuiltinParamValues(); }
}


// ---------------------------------------------------------------------------
// Resolution

ShaderValueRef ResolveFloatValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* material,
                                 const ShaderPropertySheet* global, int32_t name)
{
    // A float naming a built-in vector reads its x, the first float there.
    return ResolveOfType(builtins, material, global, name, kShaderPropFloat, &kUnresolvedFloat);
}

ShaderValueRef ResolveVectorValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* material,
                                  const ShaderPropertySheet* global, int32_t name)
{
    return ResolveOfType(builtins, material, global, name, kShaderPropVector, &kUnresolvedVector);
}

// A miss gives the identity, which leaves positions as they are, where a zero matrix would
// collapse them.
ShaderValueRef ResolveMatrixValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* material,
                                  const ShaderPropertySheet* global, int32_t name)
{
    return ResolveOfType(builtins, material, global, name, kShaderPropMatrix, &IdentityMatrix());
}

ShaderValueRef ResolveBufferValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name)
{
    if (name == -1)
        return Found(&kUnresolvedBuffer, -1, 1, kShaderValueNoName);
    // The order must match ShaderValueSource: the loop index is handed on as the source, 0 for
    // material and 1 for global.
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (int32_t source = 0; source < 2; ++source)
    {
        const ShaderPropertySheet* sheet = sheets[source];
        if (sheet == nullptr)
            continue;
        int32_t index = sheet->FindPropertyOfType(name, kShaderPropBuffer);
        if (index < 0)
            continue;
        // With handle 0 in the material and 9 in the global sheet, the loop passes over the first
        // and returns 9 with source 1.
        ShaderValueRef ref = FromSheet(*sheet, index, source);
        int32_t handle;
        std::memcpy(&handle, ref.value, sizeof(handle));
        // Only a sheet entry that holds a buffer counts.
        if (handle != 0)
            return ref;
    }
    return Found(&kUnresolvedBuffer, -1, 1, kShaderValueNotFound);
}

ShaderValueRef ResolveTextureValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global, int32_t name, int32_t dimension, bool multisampled)
{
    if (name != -1)
    {
        // A built-in entry that is empty or of another dimension does not end the search here,
        // unlike in ResolveOfType; the sheets are still tried.
        if (FastPropertyName::BuiltinKind(name) == 3)
        {
            const void* builtin = FindBuiltinTexture(builtins, name, dimension);
            if (builtin != nullptr)
                return Found(builtin, FastPropertyName::BuiltinIndex(name), 1, kShaderValueFromBuiltin);
        }
        ShaderValueRef result{};
        // The material's fallback is part of this step, so a matching default texture named by the
        // material wins over a real texture in the global sheet.
        if (material != nullptr && TextureFromSheet(builtins, *material, name, dimension, kShaderValueFromMaterial, result))
            return result;
        if (global != nullptr && TextureFromSheet(builtins, *global, name, dimension, kShaderValueFromGlobal, result))
            return result;
    }
    // Unnamed and unresolved textures both report "not found".
    return Found(&GetDefaultTextureValue(dimension, multisampled), -1, 1, kShaderValueNotFound);
}

ShaderValueRef ResolveFloatValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name)
{
    return ResolveFloatValue(DeviceBuiltins(), material, global, name);
}

ShaderValueRef ResolveVectorValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name)
{
    return ResolveVectorValue(DeviceBuiltins(), material, global, name);
}

ShaderValueRef ResolveMatrixValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name)
{
    return ResolveMatrixValue(DeviceBuiltins(), material, global, name);
}

ShaderValueRef ResolveTextureValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name,
                                   int32_t dimension, bool multisampled)
{
    return ResolveTextureValue(DeviceBuiltins(), material, global, name, dimension, multisampled);
}

const void* FindBuiltinTexture(const BuiltinShaderParamValues& builtins, int32_t builtinId, int32_t dimension)
{
    if (FastPropertyName::BuiltinKind(builtinId) != 3)
        return nullptr;
    int32_t index = FastPropertyName::BuiltinIndex(builtinId);
    if (index >= kShaderTexEnvCount)
        return nullptr;
    const BuiltinTextureValue& entry = builtins.textures[index];
    TextureHead head = HeadOf(&entry);
    if (head.textureId == 0 || !DimensionMatches(head.dimension, dimension))
        return nullptr;
    // This entry has only the six head fields, so callers must not read it as a whole
    // SheetTextureValue.
    return &entry;
}

const void* FindSheetTextureValue(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet& sheet, int32_t name,
                                  int32_t dimension)
{
    ShaderValueRef result{};
    // The source tag is dropped, as only the pointer is returned. It may lead to a sheet value or
    // to a shorter built-in entry, so only the head fields can be relied on.
    if (TextureFromSheet(builtins, sheet, name, dimension, kShaderValueFromMaterial, result))
        return result.value;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Default textures

void SetDefaultTextureId(int32_t dimension, int32_t textureId)
{
    // Dimensions outside the table are ignored.
    if (dimension >= 0 && dimension <= kTexDimCubeArray)
        s_DefaultTextures[dimension].textureId = textureId;
}

void SetMultisampledDefaultTextureId(int32_t textureId) { s_MultisampledDefault.textureId = textureId; }

// Multisampled requests share one 2D default whatever the dimension. The reference is to the live
// slot, so an id set later shows through it.
const SheetTextureValue& GetDefaultTextureValue(int32_t dimension, bool multisampled)
{
    if (multisampled)
        return s_MultisampledDefault;
    // No particular dimension, or one outside the table, falls back to 2D.
    if (dimension < 0 || dimension > kTexDimCubeArray || dimension == kTexDimAny)
        return s_DefaultTextures[kTexDim2D];
    return s_DefaultTextures[dimension];
}

// ---------------------------------------------------------------------------
// Time parameters

namespace
{
    enum
    {
        kVecTime = 75,
        kVecLastTime = 76,
        kVecSinTime = 77,
        kVecCosTime = 78,
        kVecPiTime = 79,
        kVecDeltaTime = 80,
    };

    // Keeps the reciprocals finite and between 5 and 200: a delta of 0 becomes 0.005, whose
    // reciprocal is 200.
    float ClampDelta(float value) { return value > 0.2f ? 0.2f : (value < 0.005f ? 0.005f : value); }
}

void SetShaderTimeParams(BuiltinShaderParamValues& builtins, float t, float dt, float sdt)
{
    const float pi = 3.1415927f;
    // Uses the unclamped delta. With t = 10 and dt = 0.5 the last time is 9.5, while the delta
    // vector below holds 0.2 and 5.
    float last = t - dt;
    builtins.vectors[kVecTime] = Vector4f(t * 0.05f, t, 2.0f * t, 3.0f * t);
    builtins.vectors[kVecLastTime] = Vector4f(last * 0.05f, last, 2.0f * last, 3.0f * last);
    builtins.vectors[kVecSinTime] = Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    builtins.vectors[kVecCosTime] = Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    // Each multiple is wrapped on its own: t = 4 gives about 0.858, 1.717, 2.575 and 0.292.
    builtins.vectors[kVecPiTime] =
        Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi));
    float d = ClampDelta(dt);
    float s = ClampDelta(sdt);
    builtins.vectors[kVecDeltaTime] = Vector4f(d, 1.0f / d, s, 1.0f / s);
    builtins.isDirty = 1;
}

void SetShaderTimeParams(float time)
{
    TimeManager* manager = GetTimeManagerPtr();
    float dt = 0.0f;
    float sdt = 0.0f;
    // Without a manager both deltas stay 0 and are clamped later. A time of 0 or more is used as
    // given, but the deltas still come from the manager.
    if (manager != nullptr)
    {
        if (time < 0.0f)
            time = (float)manager->GetCurTime();
        dt = manager->GetDeltaTime();
        sdt = manager->GetSmoothDeltaTime();
    }
    else if (time < 0.0f)
        time = 0.0f;
    SetShaderTimeParams(GetGfxDevice().GetBuiltinParamValues(), time, dt, sdt);
}

// ---------------------------------------------------------------------------
// Multisampling check

void CheckTextureMultisampling(const void* textureValue, int32_t bindIndex, int32_t samplerIndex, bool samplerMultisampled,
                               ShaderTextureBinding& binding)
{
    TextureHead head = HeadOf(textureValue);
    bool textureMultisampled = head.multisampled != 0;
    binding.bindIndex = bindIndex;
    binding.samplerIndex = samplerIndex;
    if (textureMultisampled != samplerMultisampled)
    {
        if (samplerMultisampled)
            ErrorString("A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid undefined behavior. Please enable the bindMS flag on the texture.");
        else
            ErrorString("A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined behavior. Please use Texture2DMS in the shader.");
        binding.multisampled = textureMultisampled ? 1 : 0;
        // The default is chosen by the dimension of the rejected texture, so the sampler still
        // gets the kind of texture it expects.
        binding.textureId = GetDefaultTextureValue(head.dimension, false).textureId;
        return;
    }
    binding.multisampled = samplerMultisampled ? 1 : 0;
    // Id 0 means no texture, so the default takes its place; that is also 0 until
    // SetDefaultTextureId has filled the slot.
    binding.textureId = head.textureId != 0 ? head.textureId : GetDefaultTextureValue(head.dimension, false).textureId;
}
