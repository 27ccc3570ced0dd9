/*
 * Turns a light's settings into what rendering and the realtime GI consume.
 * ComputeLightShaderRecord condenses settings, final colour and cached matrices into a record;
 * before a light's pass, SetupLightShaderValues publishes position, matrix, keywords, colour and
 * texture, taking the colour from that record, which must therefore be computed first. The scissor
 * functions limit the pass to the light's screen area. The falloff table samples the same curve as
 * LightFalloff and is shared through counted references held by the light records.
 */
#include "Runtime/Camera/Light/LightFalloff.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// The input is squared distance divided by squared range. At 0.25 the result is 1 / 7.25, about
// 0.138. At 0.82 the base value 1 / 21.5 is halved by the fade, giving about 0.023.
float LightFalloff(float squaredDistance)
{
    float value = 1.0f / (1.0f + 25.0f * squaredDistance);
    if (squaredDistance >= 0.64000005f)
    {
        // Beyond the range the linear fade would turn negative, so the result is cut to zero.
        if (squaredDistance > 1.0f)
            return 0.0f;
        // The factor is 1 at 0.64 and 0 at 1, so the curve has no jump at either end of the fade.
        value *= 1.0f + (squaredDistance - 0.64000005f) / -0.35999995f;
    }
    return value;
}

// Has no fade to zero, unlike LightFalloff: at the full range a lane still gives 1 / 26. With
// range 10 and squared distance 4 it gives 1 / (0.25 * 4 + 1) = 0.5. Ranges must not be zero; zero
// range with zero distance yields NaN.
void ComputeLightAttenuation4(const float squaredDistances[4], const float ranges[4], float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 1.0f / (25.0f / (ranges[i] * ranges[i]) * squaredDistances[i] + 1.0f);
}

float GetLightTypeOffset(int32_t index)
{
    // Index 1 sorts 1000 up and index 2 sorts 1000 down; an index outside the table gets 0, the
    // same as index 0.
    static const float kOffsets[3] = {0.0f, 1000.0f, -1000.0f};
    return index >= 0 && index < 3 ? kOffsets[index] : 0.0f;
}

namespace
{
    struct EffectiveBakeMode
    {
        int32_t bakeType;
        int32_t mixedMode;
    };
    EffectiveBakeMode GetEffectiveBakeMode(const LightSharedData& light)
    {
        const LightBakingOutput& output = light.m_BakingOutput;
        // Until the light is marked as baked, its stored bake type is replaced by 4, which matches
        // none of the types tested below. The mixed mode is passed through either way.
        return {output.isBaked ? output.lightmapBakeMode.lightmapBakeType : 4, output.lightmapBakeMode.mixedLightingMode};
    }
}

int32_t GetLightBakeClass(const LightSharedData& light)
{
    // Area lights are settled before the baking output is looked at, so they are class 2 even when
    // not marked as baked.
    if (light.m_Type == kLightRectangle || light.m_Type == kLightDisc)
        return 2;
    const EffectiveBakeMode mode = GetEffectiveBakeMode(light);
    if (mode.bakeType == 2)
        return 2;
    if (mode.bakeType == 1 && mode.mixedMode == 1)
        return 1;
    return 0;
}

// The tests run in order of precedence. A non-zero bake class always excludes, and a light without
// an occlusion mask channel then never does. Only a class 0 light with a channel reaches the
// caster mode, where 1 and 2 force the answer and other values take the caller's default.
bool ShouldExcludeLightmappedCasters(const LightSharedData& light, bool defaultValue)
{
    if (GetLightBakeClass(light) != 0)
        return true;
    if (light.m_BakingOutput.occlusionMaskChannel == -1)
        return false;
    const EffectiveBakeMode mode = GetEffectiveBakeMode(light);
    if (mode.bakeType == 1 && mode.mixedMode == 1)
        return true;
    switch (light.m_LightShadowCasterMode)
    {
        case 1: return true;
        case 2: return false;
        default: return defaultValue;
    }
}

// Type, colour and range are written for every light. Position, direction, attenuation and spot
// angle are written only for spot, directional and point lights; for other types they keep their
// earlier values. The cached matrices and final colour must be current before the call.
void ComputeLightShaderRecord(const LightSharedData& light, LightShaderRecord& record)
{
    record.type = light.m_Type;
    const float range = light.GetLightRange();
    if (light.m_Type > kLightDisc || light.m_Type < 0)
        ErrorStringWithInstanceID("Unsupported light type", light.m_OwnerID);
    else if (light.m_Type <= kLightPoint)
    {
        const Vector3f position = light.m_LocalToWorld.GetPosition();
        const Vector3f forward = light.m_LocalToWorld.GetAxisZ();
        // The same factor as in ComputeLightAttenuation4: range 10 gives 0.25, to be multiplied by
        // the squared distance.
        const float attenuation = 25.0f / (range * range);
        switch (light.m_Type)
        {
            case kLightSpot:
                record.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
                record.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
                record.attenuationFactor = attenuation;
                record.spotAngle = light.m_SpotAngle;
                break;
            case kLightDirectional:
                // A w of 0 marks a direction, where the other types store a position with w 1. The
                // forward axis is stored as it is here, while SetupLightShaderValues publishes it
                // negated.
                record.positionOrDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
                record.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
                record.attenuationFactor = 0.0f;
                // Lights without a cone carry -1 as their spot angle.
                record.spotAngle = -1.0f;
                break;
            default:
                record.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
                record.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
                record.attenuationFactor = attenuation;
                record.spotAngle = -1.0f;
                break;
        }
    }
    // The final colour is linear, so colour space 0 needs it converted to gamma. Alpha is never
    // converted.
    const ColorRGBAf& color = light.m_FinalColor;
    if (GetActiveColorSpace() == 0)
        record.color = Vector4f(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b),
                                color.a);
    else
        record.color = Vector4f(color.r, color.g, color.b, color.a);
    record.range = range;
}

void SetupLightMatrix(const LightSharedData& light, Matrix4x4f& out)
{
    const Matrix4x4f& worldToLocal = light.m_WorldToLocal;
    const float range = light.GetLightRange();
    switch (light.m_Type)
    {
        case kLightPoint:
        {
            // Divides light space by the range, so the squared length of the result is the input
            // LightFalloff expects: 5 units away with range 10 gives 0.5, squared 0.25.
            Matrix4x4f scale;
            scale.SetScale(Vector3f(1.0f / range, 1.0f / range, 1.0f / range));
            out = scale * worldToLocal;
            break;
        }
        case kLightDirectional:
        {
            if (!light.m_HasCookie)
                return;
            // Maps the cookie's extent to 0..1 with the light's axis at the centre. With cookie
            // size 10, local x of -5 gives 0 and 5 gives 1. Depth is flattened to 0.
            Matrix4x4f translate, scale;
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            scale.SetScale(Vector3f(1.0f / light.m_CookieSize, 1.0f / light.m_CookieSize, 0.0f));
            out = translate * scale * worldToLocal;
            break;
        }
        case kLightSpot:
        {
            Matrix4x4f projection, scale;
            // Makes w grow with depth, so that x / w and y / w run from -0.5 to 0.5 across the
            // cone. For a 30 degree spot the term is 2 / 3.732 = 0.536; at full range the cone's
            // edge sits at 0.268, and 0.268 / 0.536 = 0.5.
            projection.Get(3, 2) = 2.0f / light.m_CotanHalfSpotAngle;
            projection.Get(3, 3) = 0.0f;
            scale.SetScale(Vector3f(1.0f / range, 1.0f / range, 1.0f / range));
            out = projection * scale * worldToLocal;
            break;
        }
        default:
            return;
    }
}

void SetupLightKeywords(const LightSharedData& light, GlobalShaderState& context)
{
    // The keywords outlive a pass, so the previous light's bit has to go first. The loop relies on
    // the enum values being contiguous from spot to point cookie.
    for (int32_t bit = kLightKeywordSpot; bit <= kLightKeywordPointCookie; ++bit)
        context.keywords.Disable(bit);
    // At most one bit ends up set. Spot lights have a single keyword with or without a cookie,
    // because they get a default cookie texture instead; area lights leave all bits off.
    switch (light.m_Type)
    {
        case kLightSpot: context.keywords.Enable(kLightKeywordSpot); break;
        case kLightDirectional:
            context.keywords.Enable(light.m_HasCookie ? kLightKeywordDirectionalCookie : kLightKeywordDirectional);
            break;
        case kLightPoint:
            context.keywords.Enable(light.m_HasCookie ? kLightKeywordPointCookie : kLightKeywordPoint);
            break;
        default: break;
    }
}

void SetupLightColorAndTexture(const LightSharedData& light, GlobalShaderState& context, GfxDevice& device,
                               const SheetTextureSource* cookie, const SheetTextureSource* defaultSpotCookie,
                               const SheetTextureSource* attenuation, float intensityFactor)
{
    const Vector4f& c = light.m_ShaderRecord.color;
    // The factor scales alpha along with the colour channels.
    SetBuiltinVector(device, "_LightColor0",
                     Vector4f(c.x * intensityFactor, c.y * intensityFactor, c.z * intensityFactor, c.w * intensityFactor));
    const SheetTextureSource* texture = nullptr;
    switch (light.m_Type)
    {
        case kLightPoint: texture = light.m_HasCookie ? cookie : attenuation; break;
        case kLightDirectional: texture = light.m_HasCookie ? cookie : nullptr; break;
        case kLightSpot: texture = light.m_HasCookie ? cookie : defaultSpotCookie; break;
        default: break;
    }
    // A null choice, as for a directional light without a cookie, leaves the property as the
    // previous light set it.
    if (texture != nullptr)
        context.properties.SetTexture(ShaderTexturePropertyName(GetPropertyNameId("_LightTexture0")), texture);
}

void SetupLightShaderValues(const LightSharedData& light, GlobalShaderState& context, GfxDevice& device,
                            const SheetTextureSource* cookie, const SheetTextureSource* defaultSpotCookie,
                            const SheetTextureSource* attenuation, float intensityFactor)
{
    if (light.m_Type == kLightDirectional)
    {
        const Vector3f forward = light.m_LocalToWorld.GetAxisZ();
        // Negated, so the vector points from the surface towards the light; w 0 tells shaders it
        // is a direction.
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
    }
    else
    {
        const Vector3f position = light.m_LocalToWorld.GetPosition();
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(position.x, position.y, position.z, 1.0f));
    }
    // The matrix is written in place. If the device offers none, only this step is skipped.
    if (Matrix4x4f* worldToLight = GetBuiltinMatrix(device, "vezoz_WorldToLight"))
        SetupLightMatrix(light, *worldToLight);
    SetupLightKeywords(light, context);
    SetupLightColorAndTexture(light, context, device, cookie, defaultSpotCookie, attenuation, intensityFactor);
}

void SetLightScissorRect(const Rectf eyeRects[2], bool eyeFlag, const Rectf& viewport, bool offsetByOrigin,
                         int32_t stereoWidth, GfxDevice& device)
{
    RectInt pixels[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        // Fractions become pixels: x 0.25 and width 0.5 of an 800 wide viewport give 200 and 400.
        Rectf r(eyeRects[eye].x * viewport.width, eyeRects[eye].y * viewport.height, eyeRects[eye].width * viewport.width,
                eyeRects[eye].height * viewport.height);
        if (offsetByOrigin)
        {
            r.x += viewport.x;
            r.y += viewport.y;
        }
        pixels[eye] = RoundRectToPixels(r);
    }
    const int32_t stereoMode = device.GetRenderState().singlePassStereo;
    if (stereoMode != kSinglePassStereoOff)
    {
        bool any = false;
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (const RectInt& r : pixels)
        {
            // An eye that sees nothing of the light is left out, since its corner would otherwise
            // stretch the union. If both are empty, the joined rectangle stays at zero size.
            if (r.width < 1 || r.height < 1)
                continue;
            x0 = any ? std::min(x0, r.x) : r.x;
            y0 = any ? std::min(y0, r.y) : r.y;
            // The union is kept as edges, not sizes: x 10 width 20 and x 40 width 10 span 10 to
            // 50, so the width becomes 40.
            x1 = any ? std::max(x1, r.x + r.width) : r.x + r.width;
            y1 = any ? std::max(y1, r.y + r.height) : r.y + r.height;
            any = true;
        }
        RectInt joined(x0, y0, x1 - x0, y1 - y0);
        if (stereoMode == kSinglePassStereoSideBySide)
            joined.x += std::max(1, stereoWidth) / 2;
        const RectInt rects[2] = {joined, joined};
        device.GetStereo().SetStereoScissorRects(rects);
        return;
    }
    const int32_t current = device.GetStereo().GetCurrentEye();
    // Any eye index other than 0 or 1 falls back to eye 0, which keeps the array access in bounds.
    const int32_t eye = eyeFlag && (current == 0 || current == 1) ? current : 0;
    device.SetScissorRect(pixels[eye]);
}

void ClearLightScissorRect(bool enabled, const RectInt& rect, GfxDevice& device)
{
    if (enabled)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}

// ---------------------------------------------------------------------------
// The realtime GI's falloff table

VezozInputLightFalloffTable::VezozInputLightFalloffTable() : m_RefCount(1)
{
    m_Samples = static_cast<float*>(AllocateWithLabel(kSampleCount * sizeof(float), kMemGI));
    // The samples are evenly spaced in squared distance, not distance: sample 0 is 1, sample 5 is
    // taken at 1/3 and gives about 0.107, and sample 15 is 0.
    for (int i = 0; i < kSampleCount; ++i)
        m_Samples[i] = LightFalloff((float)i / (float)(kSampleCount - 1));
}

VezozInputLightFalloffTable::VezozInputLightFalloffTable(const float (&samples)[kSampleCount]) : m_RefCount(0)
{
    m_Samples = static_cast<float*>(AllocateWithLabel(kSampleCount * sizeof(float), kMemGI));
    for (int i = 0; i < kSampleCount; ++i)
        m_Samples[i] = samples[i];
}

VezozInputLightFalloffTable::~VezozInputLightFalloffTable()
{
    if (m_Samples != nullptr)
        FreeWithLabel(m_Samples, kMemGI);
}

void VezozInputLightFalloffTable::Release()
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference. The
    // acquire-release order makes other holders' earlier writes visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete this;
}

void AttachGIFalloffTable(GIFalloffRecord& record)
{
    IRealtimeGI* gi = GetIRealtimeGI();
    if (gi == nullptr)
        return;
    VezozInputLightFalloffTable* table = gi->GetInputLightFalloffTable();
    // Already holding this table: returning here keeps the count at one reference per record.
    if (table == record.table)
        return;
    // The record's reference to the new table is taken before the old one is dropped. If the
    // module has no table, the record ends up with null.
    if (table != nullptr)
        table->Retain();
    ReleaseFalloffTableReference(record.table);
    record.table = table;
}

void ReleaseFalloffTableReference(VezozInputLightFalloffTable*& holder)
{
    if (holder != nullptr)
        holder->Release();
    // Cleared through the reference, so a second call on the same holder does not drop the count
    // again.
    holder = nullptr;
}

// Whichever table the attach step leaves in the record, its reference is dropped straight after,
// so the record ends with null and holds no count.
void DestroyGIFalloffRecord(GIFalloffRecord& record)
{
    AttachGIFalloffTable(record);
    ReleaseFalloffTableReference(record.table);
}

// The pointer is borrowed: it stays valid only while the record, or another holder, keeps its
// reference to the table.
const float* GetGIFalloffTableData(const GIFalloffRecord& record)
{
    return record.table != nullptr ? record.table->GetSamples() : nullptr;
}
