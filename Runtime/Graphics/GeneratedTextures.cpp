/*
 * Fills small textures pixel by pixel on the CPU, uploads them and publishes their ids as the
 * device's shader defaults. InitializeBuiltinTextures drives it all: it builds each texture
 * through a per-pixel callback or a byte fill, fills the per-dimension environments, records
 * instance ids and finally binds everything by property name. The callbacks take no user data, so
 * the format choices, the random state and the dither bytes are file-level state that must be set
 * before the texture using them is made. Getters read the current device's set, and a texture that
 * could not be made stays null and yields an empty id.
 */
#include "Runtime/Graphics/GeneratedTextures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/Graphics/CubemapArrayTexture.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderValueResolution.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Random.h"

namespace
{
enum
{
    kFormatAlpha8 = 1,
    kFormatRGBA32 = 4,
    kFormatR16 = 9,
    kFormatRHalf = 15,
    kFormatRGBAHalf = 17,
    kFormatR8 = 63,
    kHideFlagsBuiltin = 125,
    kHideFlagsBuiltinDefaults = 61,
    // Dimensions index the per-dimension arrays directly, so valid values are 0 to 6.
    kDimensionCount = 7,
};

const float kPi = 3.14159265358979f;

SheetTextureValue EmptyTexEnv(int32_t dimension, int32_t flag)
{
    return SheetTextureValue{0, dimension, kTexDimAny, 0, flag, -1, -1, -1, -1};
}

// Plain pointers without ownership: overwriting a set forgets its textures without destroying
// them. Destruction is left to BuiltinTextures.
struct BuiltinSet
{
    BuiltinSet() { ClearTexEnvs(); }
    void ClearTexEnvs()
    {
        for (int32_t d = 0; d < kDimensionCount; ++d)
        {
            texEnvs[d] = EmptyTexEnv(d, 0);
            defaultIds[d] = TextureID();
        }
        flaggedTexEnv = EmptyTexEnv(2, 1);
    }

    Texture2D* normalMap = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* linearGrey = nullptr;
    Texture2D* grayscaleRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Cubemap* blackCube = nullptr;
    Texture2D* default2D = nullptr;
    Texture3D* default3D = nullptr;
    Texture2DArray* default2DArray = nullptr;
    CubemapArray* defaultCubeArray = nullptr;
    Cubemap* defaultCube = nullptr;
    Texture2D* ditherMask2D = nullptr;
    Texture3D* ditherMask3D = nullptr;
    Texture2D* nhxRoughness = nullptr;
    TextureID defaultIds[kDimensionCount];
    SheetTextureValue texEnvs[kDimensionCount];
    SheetTextureValue flaggedTexEnv;
};

// The order here ties each texture to its slot in BuiltinTextures::ids. A texture left out of this
// list would be neither destroyed with the set nor found by name, so a new field needs an entry
// here and a larger array size at each use. Entries may be null.
std::array<Texture*, 19> AllOf(const BuiltinSet& b)
{
    return {b.normalMap,     b.white,          b.black,      b.randomRotation, b.red,
            b.grey,          b.linearGrey,     b.grayscaleRamp, b.halo,       b.attenuation,
            b.blackCube,     b.default2D,      b.default3D,  b.default2DArray, b.defaultCubeArray,
            b.defaultCube,   b.ditherMask2D,   b.ditherMask3D, b.nhxRoughness};
}

// The built-ins of one device, a part of its render context: made for the
// device current at initialisation and destroyed when that device ends, so
// a later device never binds textures uploaded to an earlier one.
struct BuiltinTextures : RenderContextPart
{
    static constexpr RenderContextEndOrder kEndOrder = RenderContextEndOrder::kBuiltinResources;
    BuiltinSet set;
    // The instance ids the textures were made with: a texture destroyed
    // elsewhere in the meantime is not destroyed again.
    std::array<InstanceID, 19> ids{};

    BuiltinTextures() = default;
    BuiltinTextures(const BuiltinTextures&) = delete;
    BuiltinTextures& operator=(const BuiltinTextures&) = delete;
    ~BuiltinTextures() override;
    // Must run after the last texture is made: the destructor compares these ids with the
    // registry, and a texture added later would have no matching id and be left alive.
    void RememberIds()
    {
        const std::array<Texture*, 19> made = AllOf(set);
        for (size_t i = 0; i < made.size(); ++i)
            ids[i] = made[i] != nullptr ? made[i]->GetInstanceID() : InstanceID();
    }
};

// Null both when there is no device and when the device has no set yet.
BuiltinTextures* CurrentBuiltins()
{
    GfxDevice* device = GetGfxDevicePtr();
    return device != nullptr ? device->GetRenderContext().Find<BuiltinTextures>() : nullptr;
}

// The current device's built-ins, or an empty set (nothing made, empty
// environments) when it has none.
const BuiltinSet& CurrentSet()
{
    // A static object, because callers receive references into the set, and these must stay valid
    // even when no device exists.
    static const BuiltinSet s_None;
    const BuiltinTextures* builtins = CurrentBuiltins();
    return builtins != nullptr ? builtins->set : s_None;
}

// The random rotations come from a generator of their own, started from
// seed 0 with each creation so the texture is the same on every run.
RandomState s_RotationRandom = RandomStateFromSeed(0);

uint8_t To8(float v)
{
    // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The clamp keeps
    // the cast within a byte.
    return (uint8_t)(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

template<uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void SolidPixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    p[0] = R;
    p[1] = G;
    p[2] = B;
    p[3] = A;
}

void RandomRotationPixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    const uint32_t r = RandomNext(s_RotationRandom);
    // The low 23 bits divided by 2^23 give a fraction from 0 up to but not including 1, which is
    // then scaled to a full turn.
    const float angle = (float)(r & 0x7FFFFFu) * (1.0f / 8388608.0f) * 2.0f * kPi;
    const float c = std::cos(angle), s = std::sin(angle);
    // The four bytes hold a 2 x 2 rotation matrix (cos, -sin, sin, cos) with -1..1 mapped to
    // 0..255. An angle of 0 gives 255, 128, 128, 255.
    p[0] = p[3] = To8(c / 2.0f + 0.5f);
    p[1] = To8(0.5f - s / 2.0f);
    p[2] = To8(s / 2.0f + 0.5f);
}

void GrayscaleRampPixel(uint8_t* p, int32_t x, int32_t, int32_t, int32_t)
{
    // The ramp is 256 texels wide, so x fits a byte exactly and column 200 stores 200 in every
    // channel.
    p[0] = p[1] = p[2] = p[3] = (uint8_t)x;
}

void HaloPixel(uint8_t* p, int32_t x, int32_t y, int32_t, int32_t)
{
    // The half-texel shift measures from texel centres, so columns 31 and 32 lie equally far from
    // the middle. The squared distance is capped at 1: the corners, at about 1.94, become 0 while
    // the four middle texels reach 255.
    const float dx = ((float)x - 32.0f + 0.5f) / 32.0f, dy = ((float)y - 32.0f + 0.5f) / 32.0f;
    *p = (uint8_t)((1.0f - std::min(dx * dx + dy * dy, 1.0f)) * 255.0f + 0.5f);
}

// Falls off as 1 / (1 + 25t) and, from t = 0.64, is also faded linearly towards zero at t = 1.
// Column 512 has t = 0.5 and gives 1 / 13.5, about 0.074; column 768 has t = 0.75, so 1 / 19.75 is
// multiplied by about 0.694 and gives about 0.035.
float AttenuationCurve(int32_t x)
{
    // The last texel is exactly zero. With the clamped wrap mode, lookups beyond the range read
    // this texel and so get no light.
    if (x == 1023)
        return 0.0f;
    const float t = (float)x / 1024.0f;
    if (t > 1.0f)
        return 0.0f;
    float f = 1.0f / (1.0f + 25.0f * t);
    if (t >= 0.64f)
        f *= 1.0f - (t - 0.64f) / 0.36f;
    return f;
}

// Tells AttenuationPixel how many bytes to write. It must equal the format the texture is created
// with, because the fill loop steps by that format's pixel size.
int32_t s_AttenuationFormat = kFormatAlpha8;

void StoreHalf(uint8_t* p, float v)
{
    const uint16_t h = FloatToHalf(v);
    std::memcpy(p, &h, 2);
}

void AttenuationPixel(uint8_t* p, int32_t x, int32_t, int32_t, int32_t)
{
    const float f = AttenuationCurve(x);
    switch (s_AttenuationFormat)
    {
        case kFormatR16:
        {
            const uint16_t v = (uint16_t)(f * 65535.0f + 0.5f);
            std::memcpy(p, &v, 2);
            break;
        }
        case kFormatRHalf: StoreHalf(p, f); break;
        case kFormatRGBAHalf:
            for (int32_t c = 0; c < 4; ++c)
                StoreHalf(p + 2 * c, f);
            break;
        // Alpha8 and R8 both store one byte per texel, so they share this branch.
        default: *p = (uint8_t)(f * 255.0f + 0.5f); break;
    }
}

bool HasR16()
{
    return GetGraphicsCaps().IsFormatSupported(GetGraphicsFormat(kFormatR16, false), 0, 0);
}

// Computes a normalised Blinn-Phong highlight, scaled down to fit 0..1, for one texel. Columns
// hold the fourth power of the cosine, which the fourth root undoes, and rows hold roughness.
// Column 0 gives 0 for every row, because the exponent is positive.
float NHxRoughnessValue(int32_t x, int32_t y)
{
    const float n = std::pow((float)x / 255.0f, 0.25f);
    // Dividing by 63.5 rather than 63 keeps the roughness below 1 in the last row, where it is
    // about 0.992.
    const float r = (float)y / 63.5f;
    // The argument stays between 0.03 and 0.998, so the logarithm is always negative and the
    // division on the next line never meets zero. Squaring then makes the exponent positive: about
    // 1.1 in the roughest row and about three million in row 0.
    float p = std::log2((1.0f - r) * 0.968f + 0.03f);
    p = (10.0f / p) * (10.0f / p) * 0.25f;
    float v = std::pow(n, p) * (p + 2.0f) / (2.0f * kPi) / 445.72195f;
    v = std::clamp(v, 0.0f, 1.0f);
    // Applies the sRGB encoding curve, which leaves 0 and 1 unchanged, so those two are skipped.
    if (v > 0.0f && v < 1.0f)
        v = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    // Fades the peak column for the smoothest rows. Only rows 0 to 3 qualify: row 0 is multiplied
    // by 0 and row 3, with r about 0.047, by about 0.94.
    if (x == 255 && r <= 0.05f)
        v *= r / 0.05f;
    return v;
}

// Must be set before the roughness texture is filled and agree with its format: two bytes per
// texel when true, one when false.
bool s_NHxRoughnessIsR16 = false;

void NHxRoughnessPixel(uint8_t* p, int32_t x, int32_t y, int32_t, int32_t)
{
    const float v = NHxRoughnessValue(x, y);
    if (s_NHxRoughnessIsR16)
    {
        const uint16_t s = (uint16_t)(v * 65535.0f + 0.5f);
        std::memcpy(p, &s, 2);
    }
    else
        *p = (uint8_t)(v * 255.0f + 0.5f);
}

// Sixteen layers of 4 x 4 thresholds, stacked.
uint8_t s_DitherBytes[256];

// Layer i below 8 lights exactly i texels, those whose threshold is less than i, and layer 15 - i
// is its inverse with 16 - i lit. Layer 0 is therefore empty, layer 1 has one texel, layer 14 has
// fifteen and layer 15 is full. The entries of 9 are never below i, so they light up only in the
// upper half.
void BuildDitherBytes()
{
    static const int32_t kTable[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 16; ++j)
        {
            s_DitherBytes[16 * i + j] = kTable[j] < i ? 255 : 0;
            s_DitherBytes[16 * (15 - i) + j] = kTable[j] >= i ? 255 : 0;
        }
}

// Reads the layers as one 4 x 64 strip, so the layer is y / 4. Texel x = 2, y = 9 reads byte 38,
// which is row 1, column 2 of layer 2. BuildDitherBytes must have run first.
void DitherPixel(uint8_t* p, int32_t x, int32_t y, int32_t, int32_t)
{
    *p = s_DitherBytes[y * 4 + x];
}

void ClampWrap(Texture& texture)
{
    GLTextureSettings& s = texture.GetSettings();
    s.m_WrapU = s.m_WrapV = s.m_WrapW = 1;
    texture.ApplySettings();
}

// Sets only the object's properties; the caller still has to create the storage with InitTexture,
// fill it and apply it.
template<class T>
T* NewBuiltin(const char* name, uint32_t hideFlags, int32_t colorSpace)
{
    T* texture = CreateObjectOfType<T>(kMemTexture);
    texture->SetHideFlags(hideFlags);
    texture->SetStoredColorSpaceNoApply(colorSpace);
    texture->SetName(name);
    texture->GetSettings().m_Aniso = 0;
    return texture;
}

// Writes whole four-byte pixels only, so a size of 10 fills 8 bytes and leaves the last 2 alone.
void FillTexel(uint8_t* data, uint64_t size, const uint8_t pixel[4])
{
    for (uint64_t i = 0; i + 4 <= size; i += 4)
        std::memcpy(data + i, pixel, 4);
}

const uint8_t kDefaultGrey[4] = {128, 128, 128, 128};
const uint8_t kClear[4] = {0, 0, 0, 0};

Texture3D* MakeDefault3D()
{
    Texture3D* texture = NewBuiltin<Texture3D>("VezozDefault3D", kHideFlagsBuiltinDefaults, 1);
    if (!texture->InitTexture(1, 1, 1, kFormatRGBA32, false))
    {
        // On failure the half-made object is destroyed here, since nothing else refers to it. The
        // null result leaves this dimension's default empty.
        DestroySingleObject(texture);
        return nullptr;
    }
    FillTexel(texture->GetPixelData(), texture->GetDataSize(), kDefaultGrey);
    texture->Apply(false);
    return texture;
}

Texture2DArray* MakeDefault2DArray()
{
    Texture2DArray* texture = NewBuiltin<Texture2DArray>("VezozDefault2DArray", kHideFlagsBuiltinDefaults, 1);
    if (!texture->InitTexture(1, 1, 1, kFormatRGBA32, false))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    FillTexel(texture->GetPixelData(), texture->GetDataSize(), kDefaultGrey);
    texture->Apply(false);
    return texture;
}

CubemapArray* MakeDefaultCubeArray()
{
    CubemapArray* texture = NewBuiltin<CubemapArray>("VezozDefaultCubeArray", kHideFlagsBuiltinDefaults, 1);
    if (!texture->InitTexture(1, 1, 1, kFormatRGBA32, false))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    FillTexel(texture->GetPixelData(), texture->GetDataSize(), kDefaultGrey);
    texture->Apply(false);
    return texture;
}

Texture3D* MakeDitherMask3D()
{
    Texture3D* texture = NewBuiltin<Texture3D>("VezozDitherMask3D", kHideFlagsBuiltinDefaults, 0);
    if (!texture->InitTexture(4, 4, 16, kFormatAlpha8, false))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->GetSettings().m_FilterMode = 0;
    // 4 x 4 x 16 texels of one byte each match the 256 dither bytes exactly, so a change to the
    // size or format here must also change the table.
    std::memcpy(texture->GetPixelData(), s_DitherBytes, sizeof(s_DitherBytes));
    texture->Apply(false);
    return texture;
}

TextureID IdOf(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}

// Keeps three records in step: the id the getter returns, the environment for property sheets and
// the default id held outside the set. A null texture stores the empty id in all of them.
void SetTexEnv(BuiltinSet& b, int32_t dimension, const Texture* texture)
{
    b.defaultIds[dimension] = IdOf(texture);
    b.texEnvs[dimension].textureId = (int32_t)IdOf(texture).m_ID;
    SetDefaultTextureId(dimension, (int32_t)IdOf(texture).m_ID);
}

void BindBuiltin(GfxDevice& device, const char* property, const Texture* texture)
{
    int32_t index = -1;
    // Names that are not built-in texture parameters are skipped silently, and the range check
    // guards the array write below.
    if (!FindBuiltinTextureParam(property, &index) || index < 0 || index >= kShaderTexEnvCount)
        return;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.isDirty = 1;
    // Only the first two integers of the entry, the texture id and the dimension, are overwritten;
    // the rest of the entry keeps its values. A null texture is written with dimension 0.
    int32_t head[2] = {(int32_t)IdOf(texture).m_ID, texture != nullptr ? texture->GetDimension() : 0};
    std::memcpy(&values.textures[index], head, sizeof(head));
}

// Several properties share one texture, and both spellings of grey are bound. Textures that were
// not made are still bound, with an empty id, so that no id from before remains in the slot.
void BindAll(GfxDevice& device, const BuiltinSet& b)
{
    const struct
    {
        const char* property;
        const Texture* texture;
    } kBindings[] = {
        {"white", b.white},
        {"black", b.black},
        {"red", b.red},
        {"gray", b.grey},
        {"grey", b.grey},
        {"linearGray", b.linearGrey},
        {"linearGrey", b.linearGrey},
        {"grayscaleRamp", b.grayscaleRamp},
        {"greyscaleRamp", b.grayscaleRamp},
        {"bump", b.normalMap},
        {"blackCube", b.blackCube},
        {"lightmap", b.black},
        {"vezoz_Lightmap", b.black},
        {"vezoz_LightmapInd", b.black},
        {"vezoz_ShadowMask", b.white},
        {"vezoz_DynamicLightmap", b.black},
        {"vezoz_DynamicDirectionality", b.black},
        {"vezoz_DynamicNormal", b.black},
        {"_DitherMaskLOD", b.ditherMask3D},
        {"_DitherMaskLOD2D", b.ditherMask2D},
        {"vezoz_RandomRotation16", b.randomRotation},
        {"vezoz_NHxRoughness", b.nhxRoughness},
        {"vezoz_SpecCube0", b.blackCube},
    };
    for (const auto& binding : kBindings)
        BindBuiltin(device, binding.property, binding.texture);
}

// These ids are stored outside the set, so they have to be cleared when its textures go; otherwise
// they would still name destroyed textures.
void ForgetDefaultTextureIds()
{
    for (int32_t d = 0; d < kDimensionCount; ++d)
        SetDefaultTextureId(d, 0);
    SetMultisampledDefaultTextureId(0);
}

BuiltinTextures::~BuiltinTextures()
{
    const std::array<Texture*, 19> made = AllOf(set);
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i] != nullptr && FindObjectInRegistry(ids[i]) == made[i])
            DestroySingleObject(made[i]);
    ForgetDefaultTextureIds();
}
}

// Zero or a negative value means no preference and picks R16 when the device supports it,
// otherwise R8. A supported choice such as 15 is returned unchanged, while 5 logs the warning and
// yields Alpha8.
int32_t ChooseAttenuationFormat(int32_t preferredFormat)
{
    if (preferredFormat <= 0)
        return HasR16() ? kFormatR16 : kFormatR8;
    switch (preferredFormat)
    {
        case kFormatAlpha8:
        case kFormatR8:
        case kFormatR16:
        case kFormatRHalf:
        case kFormatRGBAHalf: return preferredFormat;
        default:
            WarningString(FormatString("TextureFormat %d is not supported as attenuation texture, falling back to Alpha8",
                                       preferredFormat));
            return kFormatAlpha8;
    }
}

namespace
{
// The dither mask differs from the other 2D built-ins in its hide flags and
// point filter, both set before its single upload.
Texture2D* MakeTexture2D(const char* name, int32_t width, int32_t height, int32_t format, BuiltinPixelFunction pixel,
                         int32_t colorSpace, bool mips, uint32_t hideFlags, bool pointFilter)
{
    Texture2D* texture = CreateTexture2DFromCode(4, kMemTexture); // awake mode 4: made from code
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(hideFlags);
    if (!texture->InitTexture(width, height, format, mips ? (uint32_t)kTextureCreateMipChain : 0u, 1, -1))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetStoredColorSpaceNoApply(colorSpace);
    texture->SetName(name);
    texture->GetSettings().m_Aniso = 0;
    if (pointFilter)
        texture->GetSettings().m_FilterMode = 0;
    ImageReference image;
    if (pixel != nullptr && texture->GetWriteImage(&image, 0, 0))
    {
        const int32_t step = GetBytesFromTextureFormat(format);
        for (int32_t y = 0; y < height; ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            for (int32_t x = 0; x < width; ++x)
                pixel(row + (intptr_t)x * step, x, y, width, height);
        }
    }
    if (mips || pointFilter)
        texture->RebuildMipMapsAndUpload();
    else
        texture->UpdateAndUpload();
    return texture;
}
}

Texture2D* MakeBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format, BuiltinPixelFunction pixel,
                                int32_t colorSpace, bool mips)
{
    return MakeTexture2D(name, width, height, format, pixel, colorSpace, mips, kHideFlagsBuiltin, false);
}

Cubemap* MakeBuiltinCubemap(const char* name, const uint8_t pixel[4])
{
    Cubemap* cube = CreateObjectOfType<Cubemap>(kMemTexture);
    if (!cube->InitTexture(1, 1, kFormatRGBA32, 0, 6, 1))
    {
        DestroySingleObject(cube);
        return nullptr;
    }
    cube->SetStoredColorSpaceNoApply(1);
    cube->SetHideFlags(kHideFlagsBuiltinDefaults);
    cube->SetName(name);
    cube->GetSettings().m_Aniso = 0;
    for (int32_t face = 0; face < 6; ++face)
    {
        ImageReference image;
        if (cube->GetWriteImage(&image, face, 0))
            image.ClearImage(ColorRGBA32(pixel[0], pixel[1], pixel[2], pixel[3]), 3);
    }
    cube->UploadToGPU();
    ClampWrap(*cube);
    return cube;
}

void InitializeBuiltinTextures()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr || device->GetRenderContext().Find<BuiltinTextures>() != nullptr)
        return;
    BuiltinTextures& builtins = device->GetRenderContext().Get<BuiltinTextures>();
    BuiltinSet& b = builtins.set;
    const GraphicsCaps& caps = GetGraphicsCaps();
    s_RotationRandom = RandomStateFromSeed(0);

    b.normalMap = MakeBuiltinTexture2D("VezozNormalMap", 4, 4, kFormatRGBA32, &SolidPixel<127, 127, 255, 255>, 0, false);
    b.white = MakeBuiltinTexture2D("VezozWhite", 4, 4, kFormatRGBA32, &SolidPixel<255, 255, 255, 255>, 1, false);
    b.black = MakeBuiltinTexture2D("VezozBlack", 4, 4, kFormatRGBA32, &SolidPixel<0, 0, 0, 0>, 1, false);
    b.randomRotation = MakeBuiltinTexture2D("VezozRandomRotation", 16, 16, kFormatRGBA32, &RandomRotationPixel, 0, false);
    b.red = MakeBuiltinTexture2D("VezozRed", 4, 4, kFormatRGBA32, &SolidPixel<255, 0, 0, 0>, 1, true);
    b.grey = MakeBuiltinTexture2D("VezozGrey", 4, 4, kFormatRGBA32, &SolidPixel<127, 127, 127, 127>, 1, false);
    b.linearGrey = MakeBuiltinTexture2D("VezozLinearGrey", 4, 4, kFormatRGBA32, &SolidPixel<127, 127, 127, 127>, 0, false);
    b.grayscaleRamp = MakeBuiltinTexture2D("VezozGrayscaleRamp", 256, 2, kFormatRGBA32, &GrayscaleRampPixel, 0, false);
    if (b.grayscaleRamp != nullptr)
        ClampWrap(*b.grayscaleRamp);
    b.halo = MakeBuiltinTexture2D("VezozHalo", 64, 64, kFormatAlpha8, &HaloPixel, 0, false);
    if (b.halo != nullptr)
        ClampWrap(*b.halo);
    // No device names a preferred attenuation format: the single-channel choice.
    s_AttenuationFormat = ChooseAttenuationFormat(0);
    b.attenuation = MakeBuiltinTexture2D("VezozAttenuation", 1024, 1, s_AttenuationFormat, &AttenuationPixel, 0, false);
    if (b.attenuation != nullptr)
        ClampWrap(*b.attenuation);
    b.blackCube = MakeBuiltinCubemap("VezozBlackCube", kClear);
    b.default2D = MakeBuiltinTexture2D("VezozDefault2D", 16, 16, kFormatRGBA32, &SolidPixel<128, 128, 128, 128>, 1, false);
    b.default3D = caps.has3DTexture ? MakeDefault3D() : nullptr;
    b.default2DArray = caps.has2DArrayTexture ? MakeDefault2DArray() : nullptr;
    b.defaultCubeArray = caps.hasCubeArrayTexture ? MakeDefaultCubeArray() : nullptr;
    b.defaultCube = MakeBuiltinCubemap("VezozDefaultCube", kDefaultGrey);

    b.ClearTexEnvs();
    SetTexEnv(b, 0, nullptr);
    SetTexEnv(b, 1, nullptr);
    SetTexEnv(b, 2, b.default2D);
    SetTexEnv(b, 3, b.default3D);
    SetTexEnv(b, 4, b.defaultCube);
    SetTexEnv(b, 5, b.default2DArray);
    SetTexEnv(b, 6, b.defaultCubeArray);
    b.flaggedTexEnv.textureId = (int32_t)IdOf(b.default2D).m_ID;
    SetMultisampledDefaultTextureId(b.flaggedTexEnv.textureId);

    BuildDitherBytes();
    b.ditherMask2D =
        MakeTexture2D("VezozDitherMask2D", 4, 64, kFormatAlpha8, &DitherPixel, 0, false, kHideFlagsBuiltinDefaults, true);
    b.ditherMask3D = caps.has3DTexture ? MakeDitherMask3D() : nullptr;

    s_NHxRoughnessIsR16 = HasR16();
    b.nhxRoughness = MakeBuiltinTexture2D("VezozNHxRoughness", 256, 64, s_NHxRoughnessIsR16 ? kFormatR16 : kFormatR8,
                                          &NHxRoughnessPixel, 0, false);
    if (b.nhxRoughness != nullptr)
        ClampWrap(*b.nhxRoughness);

    // Later lookups of dimension 1 answer the 2D default; its environment stays empty.
    b.defaultIds[1] = IdOf(b.default2D);
    builtins.RememberIds();
    BindAll(*device, b);
}

void DestroyBuiltinTextures()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->GetRenderContext().Drop<BuiltinTextures>();
}

void ReleaseBuiltinTextures()
{
    // The textures are left to whoever destroys every object next.
    if (BuiltinTextures* builtins = CurrentBuiltins())
    {
        builtins->set = BuiltinSet();
        GetGfxDevice().GetRenderContext().Drop<BuiltinTextures>();
    }
}

bool AreBuiltinTexturesInitialized()
{
    return CurrentBuiltins() != nullptr;
}

Texture2D* GetWhiteTexture() { return CurrentSet().white; }
Texture2D* GetBlackTexture() { return CurrentSet().black; }
Texture2D* GetAttenuationTexture() { return CurrentSet().attenuation; }
Texture2D* GetHaloTexture() { return CurrentSet().halo; }
Cubemap* GetBlackCubeTexture() { return CurrentSet().blackCube; }
TextureID GetBlackTextureID() { return IdOf(CurrentSet().black); }
TextureID GetBlackCubeTextureID() { return IdOf(CurrentSet().blackCube); }

TextureID GetDefaultTextureIDForDimension(int32_t dimension)
{
    if (dimension < 0 || dimension >= kDimensionCount)
        return TextureID();
    return CurrentSet().defaultIds[dimension];
}

const SheetTextureValue& GetDefaultTexEnv(int32_t dimension, bool flag)
{
    if (flag)
        return CurrentSet().flaggedTexEnv;
    return CurrentSet().texEnvs[std::clamp(dimension, 0, kDimensionCount - 1)];
}

Texture* GetBuiltinTextureByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (Texture* texture : AllOf(CurrentSet()))
        if (texture != nullptr && std::strcmp(texture->GetName(), name) == 0)
            return texture;
    return nullptr;
}
