#pragma once

// The light mathematics the render loops and the realtime GI share: the
// falloff curve, the per-light shader record, the set-up of one light's
// built-in shader values and keywords before its pass, the falloff table
// handed to the realtime GI and the classification of a light's baking state.

#include <atomic>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class LightSharedData;
struct GlobalShaderState;
class GfxDevice;
struct SheetTextureSource;

// Filled from a light's settings whenever they or its transform change.
struct LightShaderRecord
{
    Vector4f positionOrDirection{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4f spotDirection{1.0f, 0.0f, 0.0f, 0.0f};
    Vector4f color{0.0f, 0.0f, 0.0f, 0.0f};
    float range = 0.0f;
    float attenuationFactor = 0.0f;
    float spotAngle = -1.0f;
    int32_t type = 0;
};

// Built-in light keyword bits of the pass context.
enum LightKeyword : int32_t
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
};

// 1 / (1 + 25 x) of the squared normalised distance, faded linearly to 0
// between 0.64 and 1.
float LightFalloff(float squaredDistance);
// Per lane: 1 / (25 / range^2 * d^2 + 1).
void ComputeLightAttenuation4(const float squaredDistances[4], const float ranges[4], float out[4]);
// The sort offset by a light entry's render mode (0..2).
float GetLightTypeOffset(int32_t index);

// 2 for area lights; else 2 for baked, 1 for mixed subtractive, 0 otherwise.
int32_t GetLightBakeClass(const LightSharedData& light);
bool ShouldExcludeLightmappedCasters(const LightSharedData& light, bool defaultValue);

// Rewrites the record from the light's settings, final colour and cached
// matrices.
void ComputeLightShaderRecord(const LightSharedData& light, LightShaderRecord& record);

// One light's built-in values before its pass: position, matrix, keywords,
// colour and the light texture.
void SetupLightShaderValues(const LightSharedData& light, GlobalShaderState& context, GfxDevice& device,
                            const SheetTextureSource* cookie, const SheetTextureSource* defaultSpotCookie,
                            const SheetTextureSource* attenuation, float intensityFactor);
// Leaves the output untouched for a directional light without a cookie and
// for area and unknown types.
void SetupLightMatrix(const LightSharedData& light, Matrix4x4f& out);
void SetupLightKeywords(const LightSharedData& light, GlobalShaderState& context);
void SetupLightColorAndTexture(const LightSharedData& light, GlobalShaderState& context, GfxDevice& device,
                               const SheetTextureSource* cookie, const SheetTextureSource* defaultSpotCookie,
                               const SheetTextureSource* attenuation, float intensityFactor);

struct Rectf;
// The scissor of a light's pass from its per-eye rectangles (fractions of
// the viewport): both eyes joined under single-pass stereo, else the
// current eye's (eye 0 without the eye flag).
void SetLightScissorRect(const Rectf eyeRects[2], bool eyeFlag, const Rectf& viewport, bool offsetByOrigin,
                         int32_t stereoWidth, GfxDevice& device);
// Re-applies the rectangle when the scissor stays on, else switches it off.
struct RectInt;
void ClearLightScissorRect(bool enabled, const RectInt& rect, GfxDevice& device);

// The shared 16-sample falloff table the realtime GI kit reads.
class VezozInputLightFalloffTable
{
public:
    static constexpr int kSampleCount = 16;
    VezozInputLightFalloffTable();
    // The realtime GI's own samples; the count starts at 0 and its maker
    // takes the first reference.
    explicit VezozInputLightFalloffTable(const float (&samples)[kSampleCount]);
    virtual ~VezozInputLightFalloffTable();

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // The drop below one frees the buffer and the holder.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    const float* GetSamples() const { return m_Samples; }

private:
    std::atomic<int32_t> m_RefCount;
    float* m_Samples;
};

// The last member of every light record: a counted reference to the realtime
// GI's falloff table, while there is a realtime GI.
struct GIFalloffRecord
{
    uint8_t reserved[16] = {};
    VezozInputLightFalloffTable* table = nullptr;
};

// With a realtime GI module in its slot, the record holds that module's
// table; otherwise it stays as it is.
void AttachGIFalloffTable(GIFalloffRecord& record);
void DestroyGIFalloffRecord(GIFalloffRecord& record);
void ReleaseFalloffTableReference(VezozInputLightFalloffTable*& holder);
const float* GetGIFalloffTableData(const GIFalloffRecord& record);
