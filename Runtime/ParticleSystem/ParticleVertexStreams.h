#pragma once

// What a particle vertex carries: the stream ids a renderer lists, their
// sizes, the layout walk that turns a list into a stride and channel formats,
// the per-particle blocks of the streams that belong to the particle rather
// than to a corner, and the writer of a group's four quads.

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Vector3.h"

// Ids 0 to 44; 45 ends a list, which therefore holds at most 45 ids.
enum ParticleSystemVertexStream : std::uint8_t
{
    kParticleStreamPosition3 = 0,
    kParticleStreamNormal3 = 1,
    kParticleStreamTangent4 = 2,
    kParticleStreamColor32 = 3,
    kParticleStreamTexCoordA = 4,
    kParticleStreamTexCoordB = 5,
    kParticleStreamTexCoordC = 6,
    kParticleStreamTexCoordD = 7,
    kParticleStreamFrameBlend1 = 8,
    kParticleStreamFrameNumber1 = 9,
    kParticleStreamCenter3 = 10,
    kParticleStreamCornerIndex1 = 11,
    kParticleStreamSize1 = 12,
    kParticleStreamSize2 = 13,
    kParticleStreamSize3 = 14,
    kParticleStreamRotation1 = 15,
    kParticleStreamRotation3 = 16,
    kParticleStreamSpin1 = 17,
    kParticleStreamSpin3 = 18,
    kParticleStreamVelocity3 = 19,
    kParticleStreamSpeed1 = 20,
    kParticleStreamAgeFraction1 = 21,
    kParticleStreamInverseLifetime1 = 22,
    kParticleStreamFixedRandom1 = 23,
    kParticleStreamFixedRandom4 = 26,
    kParticleStreamAgeRandom1 = 27,
    kParticleStreamAgeRandom4 = 30,
    kParticleStreamCustomA1 = 31,
    kParticleStreamCustomB1 = 35,
    kParticleStreamCustomB4 = 38,
    kParticleStreamNoiseTotal1 = 39,
    kParticleStreamNoiseTotal3 = 41,
    kParticleStreamNoiseNow1 = 42,
    kParticleStreamNoiseNow3 = 44,
    kParticleStreamEnd = 45,
};

inline constexpr int kParticleStreamListBytes = 46;
inline constexpr int kParticleStreamMaxIds = 45;
inline constexpr std::uint32_t kParticleLayoutHashSeed = 0x8F37154Bu;

// Components of an id (0 to 44); ids 0 to 3 are the corner's own channels.
int GetParticleStreamComponents(std::uint32_t id);
// Bytes an id takes in the per-particle block (0 for the corner streams).
int GetParticleStreamBlockBytes(std::uint32_t id, bool instancedMesh);

// "Unexpected Particle System vertex stream (%d)", as an error.
void ReportUnexpectedParticleStream(std::uint32_t id);

// What the layout walk gives.
struct ParticleVertexLayoutResult
{
    std::uint16_t stride = 0;
    std::uint16_t packedBytes = 0;
    std::uint16_t uvSetCount = 0;
    bool accumulatedNoise = false;
    bool currentNoise = false;
    std::uint32_t channelMask = 0;
    VertexChannelFormats formats;
};

// Walks a 45-terminated list (at most 45 entries). extraBytes start the
// stride (8 when a mesh has two or more UV sets).
void WalkParticleVertexLayout(const std::uint8_t* list, bool customStreams, bool instancedMesh, std::uint32_t extraBytes,
                              ParticleVertexLayoutResult& out);
// The layout's identity: XXH32 of the 46 list bytes with the layout seed.
std::uint32_t HashParticleStreamList(const std::uint8_t* list);

// A fixed value in [0, 1] from a 32-bit input.
inline float HashRandom01(std::uint32_t x)
{
    const std::uint32_t w = x * 0x6AB51B9Du + 0x714ACB3Fu;
    const std::uint32_t s = x ^ (x << 11);
    const std::uint32_t r = ((w ^ s ^ (s >> 8)) & 0x7FFFFFu) ^ (w >> 19);
    union
    {
        std::uint32_t u;
        float f;
    } step{0x34000001u};
    return float(r) * step.f;
}
inline constexpr std::uint32_t kParticleStreamRandomSalt = 0x3FB09A55u;

struct ParticleGeometrySnapshot;

// 45 slots, one per id: into particle 0's block (null: not listed); the
// corner streams point at the block's base.
struct StreamSlotTable
{
    std::uint8_t* slots[kParticleStreamMaxIds];
};

// Fills one block of packedBytes per particle (count raised to a multiple
// of 4 particles) in list order; values the vertex writer owns are left.
// frames: the scratch frame array (null: none). Instanced mesh particles
// keep no UV sets in their blocks.
void WritePackedParticleStreams(const std::uint8_t* list, std::uint8_t* block, std::uint32_t packedBytes, bool rotation3D,
                                float frameCount, const ParticleGeometrySnapshot& particles, const float* frames, StreamSlotTable& slots,
                                bool instancedMesh = false);

// One corner's texture coordinates.
struct QuadUV
{
    float u, v;
};

// One particle's four corners, ready for the writer.
struct QuadParticle
{
    std::uint32_t index;
    Vector3f centre;
    Vector3f corners[4];
    Vector3f axisA;
    Vector3f axisB;
    Vector3f tangent;
    float tangentSign;
    std::uint32_t color;
    QuadUV current[4];
    QuadUV next[4];
    std::uint8_t uvMap[4];
};

// Writes one particle's four vertices in the default layout (position,
// normal, colour, UV: 36 bytes) or the listed one; returns the cursor past
// them. Velocity3 and Speed1 come from worldVelocity.
std::uint8_t* WriteQuadVertices(std::uint8_t* out, const QuadParticle& q, float bendFactor, bool customStreams,
                                const StreamSlotTable& slots, std::uint8_t* block, std::uint32_t packedBytes,
                                const Vector3f& worldVelocity);
