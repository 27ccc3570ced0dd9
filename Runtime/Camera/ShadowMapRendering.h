#pragma once

// Drawing a light's shadow casters into its map: chunks of about 128 caster
// nodes, one 64-bit sort key per caster subset, the batch breaks between
// consecutive casters, and the cascade values shaders read.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class LightSharedData;
class RenderTexture;
class ShadowMapJobHeader;
struct GlobalShaderState;
struct RenderNode;
struct ShadowCasterEntry;
struct ShadowCasterNodeRange;

inline constexpr int32_t kShadowCasterNodesPerChunk = 128;

struct ShadowCasterSortRecord
{
    uint64_t key;
    int32_t nodeIndex;
    int32_t entryIndex;
};
static_assert(sizeof(ShadowCasterSortRecord) == 16, "16 bytes per sort record");

// Casters per chunk for `casterCount` caster ranges: at most `deviceLimit`
// chunks of about 128, the last one taking the remainder. Returns the chunk
// count (at most `capacity` written).
int32_t PlanShadowCasterChunks(int32_t casterCount, int32_t deviceLimit, int32_t* outCounts, int32_t capacity);

// The key of one caster subset (two-sided casters sort last, then by
// material, batching and subset or depth).
uint64_t BuildShadowCasterSortKey(const RenderNode& node, const ShadowCasterEntry& entry, const Matrix4x4f& viewProjection);
// Appends one record per entry of the range; returns the new count.
int32_t BuildShadowCasterSortKeys(const ShadowCasterNodeRange& range, const RenderNode* nodes,
                                  const ShadowCasterEntry* entries, const Matrix4x4f& viewProjection,
                                  ShadowCasterSortRecord* out, int32_t count);
// Ascending by key (unsigned); equal keys keep no guaranteed order.
void SortShadowCasters(ShadowCasterSortRecord* records, int32_t count);
// The batch break between two consecutive upper keys (bits 39-63): 9 the
// sidedness, 10 the material, 5 bit 39 alone, 1 the two bits between; 0 none.
int32_t ShadowCasterKeyBreak(uint64_t previous, uint64_t key);

// "vezoz_WorldToShadow1..3", the split distances, spheres, radii, cascade
// scales and SHADOWS_SINGLE_CASCADE.
void SetCascadeShaderGlobals(GfxDevice& device, const Matrix4x4f worldToShadow[4], int32_t cascadeCount,
                             const float splitDistances[5], const Vector4f splitSpheres[4], GlobalShaderState& context);

// Draws the light's casters into a temporary "Shadowmap" texture, cascade
// by cascade, face by face or once; null when no texture could be made.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& job, GlobalShaderState& context, uint32_t targetFlags);
// One chunk of one cascade or face: the ranges whose visibility has the
// split's bit, sorted and batched.
void DrawShadowCasters(int32_t split, const ShadowMapJobHeader& job, GlobalShaderState& context,
                       const ShadowCasterNodeRange* ranges, const uint8_t* visibility, int32_t rangeCount,
                       const Matrix4x4f& viewProjection);

// Light command-buffer event masks.
int32_t GetShadowMapLightEventMask(int32_t lightType);

// The light command-buffer events around its shadow map.
enum LightEvent : int32_t
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap = 1,
    kLightEventBeforeScreenspaceMask = 2,
    kLightEventAfterScreenspaceMask = 3,
    kLightEventBeforeShadowMapPass = 4,
    kLightEventAfterShadowMapPass = 5,
};
// Runs the light's command buffers of one event for the passes of the mask
// (-1 all); installed by the command buffers, none until then.
using LightEventCommandBufferExecutor = void (*)(const LightSharedData& light, int32_t event, int32_t passMask,
                                                 GlobalShaderState& context);
void SetLightEventCommandBufferExecutor(LightEventCommandBufferExecutor executor);
void ExecuteLightCommandBuffers(const LightSharedData* light, int32_t event, int32_t passMask, GlobalShaderState& context);
// "vezoz_LightShadowBias" of a directional cascade.
Vector4f CalculateCascadeShadowBias(float bias, float normalBias, const Matrix4x4f& projection, float texelSizeX,
                                    float texelSizeY, bool softScreenSpace);
