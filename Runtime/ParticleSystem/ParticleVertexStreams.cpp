/*
 * A list of stream ids is turned into a vertex layout and then into vertex bytes, in three steps
 * that walk or rely on the same list. WalkParticleVertexLayout gives the stride and the size of
 * the per-particle block. WritePackedParticleStreams fills one such block per particle and notes
 * in the slot table where each stream lies. WriteQuadVertices adds the values that depend on the
 * quad or corner and copies the block behind each corner's own channels. Block size, slots and
 * list must come from the same layout, since offsets follow from list order alone.
 */
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"

namespace
{
// Components of ids 0 to 44 (colour: four bytes in one word).
constexpr std::uint8_t kComponents[kParticleStreamMaxIds] = {
    3, 3, 4, 4,             // position, normal, tangent, colour
    2, 2, 2, 2,             // the four UV sets
    1, 1, 3, 1, 1, 2, 3,    // frame blend, frame number, centre, corner, size 1-3
    1, 3, 1, 3, 3, 1,       // rotation 1 and 3, spin 1 and 3, velocity, speed
    1, 1,                   // age fraction, inverse lifetime
    1, 2, 3, 4, 1, 2, 3, 4, // fixed and age randoms
    1, 2, 3, 4, 1, 2, 3, 4, // custom data A and B
    1, 2, 3, 1, 2, 3,       // accumulated and current noise
};

// Truncation goes towards zero, so the sign is kept: 2.75 gives 0.75 and -1.25 gives -0.25.
float Fraction(float x) { return x - std::trunc(x); }

// The limit is on the squared length, so vectors up to about 1e-15 long take the fallback instead
// of a division by nearly zero.
Vector3f NormalizedOr(const Vector3f& v, const Vector3f& fallback)
{
    const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    if (sq <= 1e-30f)
        return fallback;
    const float inv = 1.0f / std::sqrt(sq);
    return Vector3f(v.x * inv, v.y * inv, v.z * inv);
}


// Bytewise copy, so the target needs no float alignment. Callers pass the address of a vector's x
// and rely on y and z following it directly.
void PutFloats(std::uint8_t* at, const float* values, int n) { std::memcpy(at, values, size_t(n) * 4); }
} // namespace

// The end marker 45 and everything above it have 0 components, so the table is not read past its
// end.
int GetParticleStreamComponents(std::uint32_t id)
{
    return id < std::uint32_t(kParticleStreamMaxIds) ? kComponents[id] : 0;
}

// Rotation3, for example, takes 12 bytes. A 0 here makes WritePackedParticleStreams both skip the
// stream's values and leave its offset where it is.
int GetParticleStreamBlockBytes(std::uint32_t id, bool instancedMesh)
{
    if (id <= kParticleStreamColor32 || id >= std::uint32_t(kParticleStreamMaxIds))
        return 0;
    if (instancedMesh && id <= kParticleStreamTexCoordD)
        return 0;
    return 4 * kComponents[id];
}

// The longest int makes a text of 54 characters, which fits the buffer with its terminator.
void ReportUnexpectedParticleStream(std::uint32_t id)
{
    char text[64];
    std::snprintf(text, sizeof(text), "Unexpected Particle System vertex stream (%d)", int(id));
    ErrorString(static_cast<const char*>(text));
}

// Ids 0 to 3 use the vertex channel of the same number; the others are packed into texture
// coordinate channels. With custom streams, position, colour, TexCoordA, Center3 and Size1 pack 2
// + 3 + 1 = 6 floats: one channel of four and one of two. That gives 24 packed bytes and, with 12
// for position and 4 for colour, a stride of 40.
void WalkParticleVertexLayout(const std::uint8_t* list, bool customStreams, bool instancedMesh, std::uint32_t extraBytes,
                              ParticleVertexLayoutResult& out)
{
    out = ParticleVertexLayoutResult();
    std::uint32_t stride = 0;
    // The extra bytes count in both packedBytes and stride but open no channel of their own.
    std::uint32_t packed = extraBytes;
    std::uint32_t open = 0;
    std::uint32_t next = 0;
    // Finishes the next texture coordinate channel. The index stops at the eighth, so any further
    // call rewrites that one instead of leaving the range.
    auto close = [&](std::uint32_t components) {
        const std::uint32_t channel = kVertexChannelTexCoord0 + std::min<std::uint32_t>(next, 7);
        out.formats.channels[channel].format = kVertexFormatFloat32;
        out.formats.channels[channel].dimension = std::uint8_t(components);
        out.channelMask |= 1u << channel;
        ++next;
    };
    for (int k = 0; k < kParticleStreamMaxIds && list[k] != kParticleStreamEnd; ++k)
    {
        const std::uint32_t id = list[k];
        // An unknown id adds no bytes. WritePackedParticleStreams skips it in the same way, which
        // keeps the offsets of both walks equal.
        if (id > kParticleStreamEnd)
        {
            ReportUnexpectedParticleStream(id);
            continue;
        }
        // Both noise flags are set ahead of the instanced skip below, so they also hold for
        // streams that take no room in the vertex.
        if (id >= kParticleStreamNoiseTotal1 && id <= kParticleStreamNoiseTotal3)
            out.accumulatedNoise = true;
        if (id >= kParticleStreamNoiseNow1)
            out.currentNoise = true;
        if (id <= kParticleStreamColor32)
        {
            const std::uint32_t channel = id;
            out.formats.channels[channel].format = id == kParticleStreamColor32 ? kVertexFormatColorUNorm8 : kVertexFormatFloat32;
            out.formats.channels[channel].dimension = std::uint8_t(id == kParticleStreamPosition3 || id == kParticleStreamNormal3 ? 3 : 4);
            out.channelMask |= 1u << channel;
            // Colour has four components but only one byte for each, so it adds 4 bytes and not
            // 16.
            stride += id == kParticleStreamColor32 ? 4 : 4u * kComponents[id];
            continue;
        }
        if (instancedMesh && id >= kParticleStreamFrameBlend1)
            continue; // carried in the instance data
        packed += 4u * kComponents[id];
        if (id <= kParticleStreamTexCoordD)
            ++out.uvSetCount;
        // Floats are packed without gaps, so a stream may straddle two channels: with 2 floats
        // open, a stream of 3 closes a channel of four and leaves 1 open.
        if (customStreams)
        {
            open += kComponents[id];
            while (open >= 4)
            {
                close(4);
                open -= 4;
            }
        }
        else
        {
            // One whole channel each: two floats, four for the second.
            close(next == 1 ? 4 : 2);
        }
    }
    // Only custom streams leave a remainder; the last channel is then as narrow as what is left.
    if (open > 0)
        close(open);
    // Up to 45 entries of at most 16 bytes make 720 bytes, so 16 bits leave ample room for the
    // extra bytes.
    out.packedBytes = std::uint16_t(packed);
    out.stride = std::uint16_t(stride + packed);
}

// All 46 bytes are hashed, including those behind the end marker. Lists with the same streams hash
// alike only if these trailing bytes match too, so they must be set.
std::uint32_t HashParticleStreamList(const std::uint8_t* list)
{
    return XXH32(list, kParticleStreamListBytes, kParticleLayoutHashSeed);
}

// Goes stream by stream and, within each, particle by particle, stepping packedBytes between
// particles. The block needs room for the padded count, and the snapshot's arrays must be readable
// that far.
void WritePackedParticleStreams(const std::uint8_t* list, std::uint8_t* block, std::uint32_t packedBytes, bool rotation3D,
                                float frameCount, const ParticleGeometrySnapshot& p, const float* frames, StreamSlotTable& slots,
                                bool instancedMesh)
{
    // WriteQuadVertices takes a null slot to mean not listed, so entries from an earlier list have
    // to go.
    std::memset(slots.slots, 0, sizeof(slots.slots));
    std::uint32_t offset = 0;
    const std::uint32_t n = p.padded;
    for (int k = 0; k < kParticleStreamMaxIds && list[k] != kParticleStreamEnd; ++k)
    {
        const std::uint32_t id = list[k];
        if (id > kParticleStreamEnd)
        {
            ReportUnexpectedParticleStream(id);
            continue;
        }
        const int bytes = GetParticleStreamBlockBytes(id, instancedMesh);
        // For corner streams the pointer only marks the id as listed. An id listed twice takes
        // room twice, and its slot keeps the later place.
        slots.slots[id] = id <= kParticleStreamColor32 ? block : block + offset;
        for (std::uint32_t i = 0; i < n && bytes != 0; ++i)
        {
            std::uint8_t* at = block + size_t(i) * packedBytes + offset;
            float v[4] = {0, 0, 0, 0};
            const int c = kComponents[id];
            const std::uint32_t seed = p.seed[i];
            switch (id)
            {
                // The frame number keeps its fraction and the blend is that fraction alone: 0.3 of
                // 16 frames gives number 4.8 and blend 0.8. Without a frame array both are 0.
                case kParticleStreamFrameBlend1:
                    v[0] = frames != nullptr ? Fraction(frames[i] * frameCount) : 0.0f;
                    break;
                case kParticleStreamFrameNumber1:
                    v[0] = frames != nullptr ? frames[i] * frameCount : 0.0f;
                    break;
                case kParticleStreamSize1:
                case kParticleStreamSize2:
                case kParticleStreamSize3:
                    for (int j = 0; j < c; ++j)
                        v[j] = p.size[j][i];
                    break;
                case kParticleStreamRotation1:
                    v[0] = p.rotation[2][i];
                    break;
                // The first two axes are read only with 3D rotation; otherwise they are written as
                // 0 and only the third comes from the particle.
                case kParticleStreamRotation3:
                    v[0] = rotation3D ? p.rotation[0][i] : 0.0f;
                    v[1] = rotation3D ? p.rotation[1][i] : 0.0f;
                    v[2] = p.rotation[2][i];
                    break;
                case kParticleStreamSpin1:
                    v[0] = p.angularVelocity ? p.spin[2][i] : 0.0f;
                    break;
                case kParticleStreamSpin3:
                    if (p.angularVelocity)
                    {
                        v[0] = rotation3D ? p.spin[0][i] : 0.0f;
                        v[1] = rotation3D ? p.spin[1][i] : 0.0f;
                        v[2] = p.spin[2][i];
                    }
                    break;
                case kParticleStreamAgeFraction1:
                    // Age is kept as a percentage, so 25 becomes 0.25.
                    v[0] = p.agePercent[i] * 0.01f;
                    break;
                case kParticleStreamInverseLifetime1:
                    v[0] = p.inverseLifetime[i];
                    break;
                // The remaining ids are told apart by range. Fixed randoms depend only on the
                // seed, so they hold still for the particle's whole life, and the wider variants
                // begin with the same values as the narrower ones.
                default:
                    if (id >= kParticleStreamFixedRandom1 && id <= kParticleStreamFixedRandom4)
                        for (int j = 0; j < c; ++j)
                            v[j] = HashRandom01(seed + kParticleStreamRandomSalt + std::uint32_t(j));
                    else if (id >= kParticleStreamAgeRandom1 && id <= kParticleStreamAgeRandom4)
                    {
                        // Age goes into the hash input, so these values change as the particle
                        // ages: 12.5 percent adds 1,250,000. At 100 percent the product is
                        // 10,000,000, well within 32 bits.
                        const std::uint32_t t = std::uint32_t(std::int32_t(p.agePercent[i] * 100000.0f));
                        for (int j = 0; j < c; ++j)
                            v[j] = HashRandom01(seed + t + kParticleStreamRandomSalt + std::uint32_t(j));
                    }
                    else if (id >= kParticleStreamCustomA1 && id <= kParticleStreamCustomB4)
                    {
                        // Ids 31 to 34 read the first custom stream and 35 to 38 the second; a
                        // stream the snapshot does not carry is written as zeros.
                        const int stream = id >= kParticleStreamCustomB1 ? 1 : 0;
                        if (p.customData[stream])
                            for (int j = 0; j < c; ++j)
                                v[j] = p.custom[stream][j][i];
                    }
                    else if (id >= kParticleStreamNoiseTotal1)
                    {
                        const int which = id >= kParticleStreamNoiseNow1 ? 1 : 0;
                        if (which == 0 ? p.noiseTotal : p.noiseNow)
                            for (int j = 0; j < c; ++j)
                                v[j] = p.noise[which][j][i];
                    }
                    else if (id >= kParticleStreamTexCoordC && id <= kParticleStreamTexCoordD)
                        ; // quads leave the unused UV sets zero
                    else
                        continue; // the vertex writer's (UVs, centre, corner, velocity, speed)
                    break;
            }
            PutFloats(at, v, c);
        }
        // Advances for streams left to the vertex writer too, which reserves their place in the
        // block.
        offset += std::uint32_t(bytes);
    }
}

// Appends four vertices at out. With custom streams it also writes into the particle's block, so
// the blocks and slots must have been filled by WritePackedParticleStreams before.
std::uint8_t* WriteQuadVertices(std::uint8_t* out, const QuadParticle& q, float bend, bool customStreams, const StreamSlotTable& slots,
                                std::uint8_t* block, std::uint32_t packedBytes, const Vector3f& worldVelocity)
{
    const bool wantNormals = !customStreams || slots.slots[kParticleStreamNormal3] != nullptr;
    Vector3f normals[4];
    if (wantNormals)
    {
        // Each corner's normal is a mix of the face normal and an axis pointing outwards. A bend
        // of 0 gives all four the face normal; a bend of 1 gives a, b, -a and -b. Values in
        // between are not renormalised: with perpendicular axes, 0.5 gives a length of about 0.71.
        const Vector3f a = NormalizedOr(q.axisA, Vector3f(1, 0, 0));
        const Vector3f b = NormalizedOr(q.axisB, Vector3f(0, 1, 0));
        const Vector3f c = Cross(a, b);
        const Vector3f n(c.x * (1.0f - bend), c.y * (1.0f - bend), c.z * (1.0f - bend));
        normals[0] = Vector3f(n.x + bend * a.x, n.y + bend * a.y, n.z + bend * a.z);
        normals[1] = Vector3f(n.x + bend * b.x, n.y + bend * b.y, n.z + bend * b.z);
        normals[2] = Vector3f(n.x - bend * a.x, n.y - bend * a.y, n.z - bend * a.z);
        normals[3] = Vector3f(n.x - bend * b.x, n.y - bend * b.y, n.z - bend * b.z);
    }
    if (!customStreams)
    {
        for (int j = 0; j < 4; ++j)
        {
            // uvMap chooses which of the four texture coordinates corner j gets, so a quad can be
            // flipped or turned without moving its corners.
            const QuadUV& uv = q.current[q.uvMap[j]];
            const float words[6] = {q.corners[j].x, q.corners[j].y, q.corners[j].z, normals[j].x, normals[j].y, normals[j].z};
            std::memcpy(out, words, 24);
            std::memcpy(out + 24, &q.color, 4);
            std::memcpy(out + 28, &uv.u, 4);
            std::memcpy(out + 32, &uv.v, 4);
            out += 36;
        }
        return out;
    }
    std::uint8_t* own = block + size_t(q.index) * packedBytes;
    // Slots point into particle 0's block, so the particle's own place is a fixed distance on:
    // index 3 with 20 packed bytes lies 60 bytes further.
    const std::ptrdiff_t base = std::ptrdiff_t(size_t(q.index) * packedBytes);
    auto slot = [&](std::uint32_t id) -> std::uint8_t* {
        return slots.slots[id] != nullptr ? slots.slots[id] + base : nullptr;
    };
    // Centre, velocity and speed are the same for all four corners, so they are written once,
    // ahead of the corner loop.
    if (std::uint8_t* at = slot(kParticleStreamCenter3))
        PutFloats(at, &q.centre.x, 3);
    if (std::uint8_t* at = slot(kParticleStreamVelocity3))
        PutFloats(at, &worldVelocity.x, 3);
    if (std::uint8_t* at = slot(kParticleStreamSpeed1))
    {
        const float speed =
            std::sqrt(worldVelocity.x * worldVelocity.x + worldVelocity.y * worldVelocity.y + worldVelocity.z * worldVelocity.z);
        PutFloats(at, &speed, 1);
    }
    for (int j = 0; j < 4; ++j)
    {
        PutFloats(out, &q.corners[j].x, 3);
        out += 12;
        // The corner's own channels go out in the fixed order position, normal, tangent, colour,
        // whatever their order in the list.
        if (slots.slots[kParticleStreamNormal3] != nullptr)
        {
            PutFloats(out, &normals[j].x, 3);
            out += 12;
        }
        if (slots.slots[kParticleStreamTangent4] != nullptr)
        {
            const float t[4] = {q.tangent.x, q.tangent.y, q.tangent.z, q.tangentSign};
            PutFloats(out, t, 4);
            out += 16;
        }
        if (slots.slots[kParticleStreamColor32] != nullptr)
        {
            std::memcpy(out, &q.color, 4);
            out += 4;
        }
        // Texture coordinates and corner index differ per corner, so they are overwritten in the
        // shared block before each copy. The copy has to come last, and afterwards the block still
        // holds the values of corner 3.
        if (packedBytes != 0)
        {
            if (std::uint8_t* at = slot(kParticleStreamTexCoordA))
                PutFloats(at, &q.current[q.uvMap[j]].u, 2);
            if (std::uint8_t* at = slot(kParticleStreamTexCoordB))
                PutFloats(at, &q.next[q.uvMap[j]].u, 2);
            if (std::uint8_t* at = slot(kParticleStreamCornerIndex1))
            {
                const float corner = float(j);
                PutFloats(at, &corner, 1);
            }
            std::memcpy(out, own, packedBytes);
            out += packedBytes;
        }
    }
    return out;
}
