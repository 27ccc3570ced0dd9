// Emission from the vertices, edges or triangles of a prepared mesh or
// sprite: per group of four the driver chooses a vertex or a fraction of
// the total weight, the sampler reads the geometry there (skinned when the
// source is), and the placement takes the points and normals.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/VertexChannelAccess.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModuleMath.h"
#include "Runtime/ParticleSystem/Modules/ShapeModulePlacement.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

namespace
{

// A stride of 0 marks a channel with one value for all vertices: the readers multiply the vertex
// by the stride and so land on the same bytes each time. The samplers also test color.stride to
// learn whether the mesh supplies colours. The pointers are borrowed from the vertex data or from
// the constants below.
struct Channels
{
    ShapeVertexChannel position, normal, color, uv;
    // Colours as four floats rather than four bytes.
    bool floatColors = false;
};

// Four vertices as read, one lane each.
struct Fetched
{
    ShapeLanes position, normal;
    // Both stay 0 when the caller asked for no texture coordinates.
    float u[4], v[4];
    std::uint32_t color[4];
};

// The copy by bytes asks no alignment of the channel, and widening the vertex to size_t first
// keeps the offset from wrapping at 32 bits.
Vector3f ReadVector3(const ShapeVertexChannel& c, std::uint32_t vertex)
{
    Vector3f out;
    std::memcpy(&out, c.data + size_t(vertex) * c.stride, sizeof(out));
    return out;
}

// Gives a colour packed in four bytes whatever the source format. Floats are limited to 0 … 1 and
// rounded, with the first component in the lowest byte: 0.5 becomes 0.5 * 255 + 0.5 = 128.
std::uint32_t ReadColor(const Channels& c, std::uint32_t vertex)
{
    const std::uint8_t* at = c.color.data + size_t(vertex) * c.color.stride;
    if (!c.floatColors)
    {
        std::uint32_t bytes;
        std::memcpy(&bytes, at, 4);
        return bytes;
    }
    float f[4];
    std::memcpy(f, at, sizeof(f));
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= std::uint32_t(std::clamp(f[i], 0.0f, 1.0f) * 255.0f + 0.5f) << (8 * i);
    return out;
}

// The matrix of one vertex's influences, column-major.
void SkinMatrix(const SkinMeshInfo& skin, std::uint32_t vertex, float out[16])
{
    // The sum starts from zero because add accumulates. An influence whose bone lies outside the
    // pose is left out together with its weight, and the remaining weights are not rescaled.
    std::fill(out, out + 16, 0.0f);
    auto add = [&](std::int32_t bone, float weight) {
        if (bone < 0 || bone >= skin.boneCount)
            return;
        const float* m = skin.cachedPose[bone].GetPtr();
        for (int i = 0; i < 16; ++i)
            out[i] += weight * m[i];
    };
    // With one bone per vertex the influences are bare bone indices, so the weight is 1. The last
    // branch takes four influences for granted; FetchMeshVertices admits only counts of 1, 2 and
    // 4.
    if (skin.bonesPerVertex == 1)
        add(static_cast<const std::int32_t*>(skin.influences)[vertex], 1.0f);
    else if (skin.bonesPerVertex == 2)
    {
        const BoneWeights2& w = static_cast<const BoneWeights2*>(skin.influences)[vertex];
        add(w.boneIndex[0], w.weight[0]);
        add(w.boneIndex[1], w.weight[1]);
    }
    else
    {
        const BoneWeights4& w = static_cast<const BoneWeights4*>(skin.influences)[vertex];
        for (int i = 0; i < 4; ++i)
            add(w.boneIndex[i], w.weight[i]);
    }
}

// Reads the stored vertices first, then applies blend shapes, then the bones. Each stage works on
// the result of the one before, so the order matters. A null skin ends after the plain read.
void FetchMeshVertices(const Channels& c, const std::uint32_t vertices[4], bool readUVs, const SkinMeshInfo* skin,
                       Fetched& out)
{
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f p = ReadVector3(c.position, vertices[i]);
        out.position.x[i] = p.x, out.position.y[i] = p.y, out.position.z[i] = p.z;
    }
    // A missing channel is one constant: read once.
    const bool constantNormal = c.normal.stride == 0;
    const Vector3f n0 = ReadVector3(c.normal, 0);
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f n = constantNormal ? n0 : ReadVector3(c.normal, vertices[i]);
        out.normal.x[i] = n.x, out.normal.y[i] = n.y, out.normal.z[i] = n.z;
    }
    const std::uint32_t color0 = c.color.stride == 0 ? ReadColor(c, 0) : 0u;
    for (int i = 0; i < 4; ++i)
    {
        out.color[i] = c.color.stride == 0 ? color0 : ReadColor(c, vertices[i]);
        // The zeros are never sampled: callers pass readUVs exactly when there are texels, the
        // same test TintAndOffset makes before using the coordinates.
        out.u[i] = out.v[i] = 0.0f;
        if (readUVs)
        {
            float uv[2];
            std::memcpy(uv, c.uv.data + size_t(vertices[i]) * c.uv.stride, sizeof(uv));
            out.u[i] = uv[0];
            out.v[i] = uv[1];
        }
    }
    if (skin == nullptr)
        return;
    if (skin->blendShapeCount > 0)
    {
        // Each ShapeLanes is copied as one run of 12 floats, which relies on its three arrays of
        // four lying together without padding.
        float positions[12], normals[12];
        std::memcpy(positions, &out.position, sizeof(positions));
        std::memcpy(normals, &out.normal, sizeof(normals));
        // Blend shapes alter the vertex before it is posed, so they must come ahead of the bone
        // matrices.
        ApplyBlendShapesToSampledVertices(*skin, vertices, positions, normals);
        std::memcpy(&out.position, positions, sizeof(positions));
        std::memcpy(&out.normal, normals, sizeof(normals));
    }
    // If any of these is missing the vertices keep their unposed place, with blend shapes already
    // applied.
    const bool skinned = skin->boneCount > 0 && skin->influences != nullptr && skin->cachedPose != nullptr &&
                         (skin->bonesPerVertex == 1 || skin->bonesPerVertex == 2 || skin->bonesPerVertex == 4);
    if (!skinned)
        return;
    for (int i = 0; i < 4; ++i)
    {
        float m[16];
        SkinMatrix(*skin, vertices[i], m);
        // Copies are taken first because the stores below overwrite the lanes, while each row
        // still needs all three old components.
        const float px = out.position.x[i], py = out.position.y[i], pz = out.position.z[i];
        const float nx = out.normal.x[i], ny = out.normal.y[i], nz = out.normal.z[i];
        out.position.x[i] = m[0] * px + m[4] * py + m[8] * pz + m[12];
        out.position.y[i] = m[1] * px + m[5] * py + m[9] * pz + m[13];
        out.position.z[i] = m[2] * px + m[6] * py + m[10] * pz + m[14];
        // Normals take the matrix without its translation and are not made unit length here.
        // PlaceGroup normalises them later, but only after the normal offset has been applied.
        out.normal.x[i] = m[0] * nx + m[4] * ny + m[8] * nz;
        out.normal.y[i] = m[1] * nx + m[5] * ny + m[9] * nz;
        out.normal.z[i] = m[2] * nx + m[6] * ny + m[10] * nz;
    }
}

// What every sampler reads and writes for one group.
struct SamplerContext
{
    // The references point at locals of GenerateMeshParticles, some of them made anew for each
    // group, so a context must not outlive its group. The generator is shared with the placement,
    // which makes the order of draws part of the result.
    const Channels& channels;
    const ShapeModule& module;
    ShapeRandom4& random;
    const ShapeTextureSampling& sampling;
    const SkinMeshInfo* skin;
    ShapeLanes& position;
    ShapeLanes& direction;
    std::uint32_t* color;
};

// The texture under each slot's coordinates, then the offset along the
// normal.
void TintAndOffset(const SamplerContext& ctx, const float u[4], const float v[4])
{
    // Without texels the colours stay as the sampler left them.
    if (ctx.sampling.texels != nullptr)
    {
        float s[4], t[4];
        for (int i = 0; i < 4; ++i)
        {
            // Coordinates repeat outside 0 … 1, and the scale keeps an exact 1 at the far edge: it
            // becomes 0.9999, where floor alone would wrap it to 0. A value of 1.25 gives 1.249875
            // and then 0.249875.
            const float x = u[i] * 0.9999f, y = v[i] * 0.9999f;
            s[i] = x - std::floor(x);
            t[i] = y - std::floor(y);
        }
        std::uint32_t texels[4];
        SampleShapeTexture(ctx.sampling, s, t, texels);
        for (int i = 0; i < 4; ++i)
            ctx.color[i] = MultiplyColorBytes(ctx.color[i], texels[i]);
    }
    // The direction is used at the length it has here, so a normal of length 2 moves the point
    // twice the offset. Mixed corner normals may likewise be shorter than 1.
    const float offset = ctx.module.m_MeshNormalOffset;
    for (int i = 0; i < 4; ++i)
    {
        ctx.position.x[i] += ctx.direction.x[i] * offset;
        ctx.position.y[i] += ctx.direction.y[i] * offset;
        ctx.position.z[i] += ctx.direction.z[i] * offset;
    }
}

void TakeVertices(const SamplerContext& ctx, const Fetched& f)
{
    ctx.position = f.position;
    ctx.direction = f.normal;
    for (int i = 0; i < 4; ++i)
        ctx.color[i] = f.color[i];
}

// wk * colour per byte, the three corners added with saturation.
std::uint32_t BlendCornerColors(const std::uint32_t corners[3], const float w[3])
{
    std::uint32_t sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < 3; ++k)
    {
        // The weight becomes a byte, rounded down, and the multiplication repeats it in all four
        // bytes: 0.5 gives 127, or 0x7F7F7F7F.
        const std::uint32_t scale = std::uint32_t(std::clamp(w[k], 0.0f, 1.0f) * 255.0f);
        const std::uint32_t scaled = MultiplyColorBytes(corners[k], scale * 0x01010101u);
        for (int c = 0; c < 4; ++c)
            sum[c] += (scaled >> (8 * c)) & 0xFFu;
    }
    std::uint32_t out = 0;
    // Each sum is limited to 255 before it is packed; a larger one would carry into the next
    // channel.
    for (int c = 0; c < 4; ++c)
        out |= std::min(sum[c], 255u) << (8 * c);
    return out;
}

// The three corners of each slot's record, mixed by the weights.
void MixCorners(const SamplerContext& ctx, const ShapePrimitive* const records[4], const float weights[4][3],
                std::uint32_t tableColors[4])
{
    // One fetch handles the same corner of all four slots, so corner[k] holds corner k and its
    // lane i belongs to slot i.
    Fetched corner[3];
    for (int k = 0; k < 3; ++k)
    {
        std::uint32_t vertices[4];
        for (int i = 0; i < 4; ++i)
            vertices[i] = records[i]->index[k];
        // Blend shapes and bones act on the corners before mixing, so the mixed point lies on the
        // deformed primitive.
        FetchMeshVertices(ctx.channels, vertices, ctx.sampling.texels != nullptr, ctx.skin, corner[k]);
    }
    float u[4], v[4];
    for (int i = 0; i < 4; ++i)
    {
        const float* w = weights[i];
        auto mix = [&](const float* a, const float* b, const float* c) { return w[0] * a[i] + w[1] * b[i] + w[2] * c[i]; };
        ctx.position.x[i] = mix(corner[0].position.x, corner[1].position.x, corner[2].position.x);
        ctx.position.y[i] = mix(corner[0].position.y, corner[1].position.y, corner[2].position.y);
        ctx.position.z[i] = mix(corner[0].position.z, corner[1].position.z, corner[2].position.z);
        ctx.direction.x[i] = mix(corner[0].normal.x, corner[1].normal.x, corner[2].normal.x);
        ctx.direction.y[i] = mix(corner[0].normal.y, corner[1].normal.y, corner[2].normal.y);
        ctx.direction.z[i] = mix(corner[0].normal.z, corner[1].normal.z, corner[2].normal.z);
        u[i] = w[0] * corner[0].u[i] + w[1] * corner[1].u[i] + w[2] * corner[2].u[i];
        v[i] = w[0] * corner[0].v[i] + w[1] * corner[1].v[i] + w[2] * corner[2].v[i];
        // Colours from the mesh take precedence; the sub-mesh colours serve only when the channel
        // is the white constant.
        if (ctx.channels.color.stride != 0)
        {
            const std::uint32_t colors[3] = {corner[0].color[i], corner[1].color[i], corner[2].color[i]};
            ctx.color[i] = BlendCornerColors(colors, w);
        }
        else
            ctx.color[i] = tableColors[i];
    }
    TintAndOffset(ctx, u, v);
}

float Saturate(float x)
{
    return std::min(std::max(x, 0.0f), 1.0f);
}

// A record whose sub-mesh has no entry in the colour list counts as white.
std::uint32_t TableColor(const ShapeModule& m, const ShapePrimitive& record)
{
    return record.subMesh < m.subMeshColors.size() ? m.subMeshColors[record.subMesh] : kShapeWhite;
}

// Chooses a record and then one of its corners, both without regard to the record's weight. A
// vertex shared by several records therefore comes up more often than one used once.
void SampleVerticesRandom(ShapeModule& m, const SamplerContext& ctx)
{
    const size_t count = m.primitiveTable.size();
    const std::uint32_t corners = std::uint32_t(std::max(m.verticesPerPrimitive, 0));
    std::uint32_t r1[4] = {0, 0, 0, 0}, r2[4] = {0, 0, 0, 0};
    if (count > 0)
        ShapeDrawRaw(ctx.random, r1);
    if (corners > 0)
        ShapeDrawRaw(ctx.random, r2);
    std::uint32_t vertices[4];
    const ShapePrimitive* records[4];
    for (int i = 0; i < 4; ++i)
    {
        records[i] = &m.primitiveTable[count > 0 ? r1[i] % count : 0];
        // A record holds three indices, so the corner is capped at 2. With two vertices per
        // primitive the remainder is 0 or 1 and the third index is never chosen.
        const std::uint32_t corner = corners > 0 ? std::min(r2[i] % corners, 2u) : 0u;
        vertices[i] = records[i]->index[corner];
    }
    Fetched f;
    FetchMeshVertices(ctx.channels, vertices, ctx.sampling.texels != nullptr, ctx.skin, f);
    TakeVertices(ctx, f);
    // Replaces the constant white taken by TakeVertices. This has to precede TintAndOffset, which
    // multiplies the texture into the colour found here.
    if (ctx.channels.color.stride == 0)
        for (int i = 0; i < 4; ++i)
            ctx.color[i] = TableColor(m, *records[i]);
    TintAndOffset(ctx, f.u, f.v);
}

// No record is involved, so sub-mesh colours do not apply: without mesh colours the vertices start
// white.
void SampleVerticesSequential(const SamplerContext& ctx, const std::uint32_t vertices[4])
{
    Fetched f;
    FetchMeshVertices(ctx.channels, vertices, ctx.sampling.texels != nullptr, ctx.skin, f);
    TakeVertices(ctx, f);
    TintAndOffset(ctx, f.u, f.v);
}

// Each slot's record for its fraction of the total weight, the place
// within it and the record's sub-mesh colour.
void FindRecords(const ShapeModule& m, const float fractions[4], const ShapePrimitive* records[4], float g[4],
                 std::uint32_t tableColors[4])
{
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t record;
        FindPrimitiveByWeight(m.primitiveTable.data(), m.primitiveTable.size(), m.primitiveLookup.data(),
                              m.primitiveLookup.size(), m.totalWeight, fractions[i], record, g[i]);
        // Points into the module's table, so the table must not change while the group is being
        // sampled.
        records[i] = &m.primitiveTable[record];
        tableColors[i] = TableColor(m, *records[i]);
    }
}

void SampleEdges(const ShapeModule& m, const SamplerContext& ctx, const float fractions[4])
{
    const ShapePrimitive* records[4];
    float g[4], weights[4][3];
    std::uint32_t tableColors[4];
    FindRecords(m, fractions, records, g, tableColors);
    for (int i = 0; i < 4; ++i)
    {
        // A triangle is walked around its perimeter, a third of g per edge.
        const float s = m.verticesPerPrimitive == 3 ? 3.0f * g[i] : g[i];
        // For g = 0.75 on a triangle s is 2.25 and the weights are 0.25, 0 and 0.75: a quarter of
        // the way from corner 2 back to corner 0. They sum to 1 for s from 0 to 3. With s = g the
        // third weight stays 0, though that corner is still fetched and its index must be valid.
        weights[i][0] = Saturate(s - 2.0f) + Saturate(1.0f - s);
        weights[i][1] = Saturate(s) - Saturate(s - 1.0f);
        weights[i][2] = Saturate(s - 1.0f) - Saturate(s - 2.0f);
    }
    MixCorners(ctx, records, weights, tableColors);
}

void SampleTriangles(const ShapeModule& m, const SamplerContext& ctx, const float fractions[4])
{
    const ShapePrimitive* records[4];
    float g[4];
    std::uint32_t tableColors[4];
    FindRecords(m, fractions, records, g, tableColors);
    float a[4], b[4];
    // The fractions have only chosen the records; the point within each comes from these two fresh
    // draws, and g goes unused.
    ShapeDraw(ctx.random, a);
    ShapeDraw(ctx.random, b);
    float weights[4][3];
    for (int i = 0; i < 4; ++i)
    {
        // Folded back into the triangle: a uniform point of it.
        if (a[i] + b[i] > 1.0f)
        {
            a[i] = 1.0f - a[i];
            b[i] = 1.0f - b[i];
        }
        // Draws of 0.7 and 0.6 sum to 1.3 and fold to 0.3 and 0.4, which leaves 0.3 for the third
        // corner. Without the fold the third weight would be negative and the point outside the
        // triangle.
        weights[i][0] = a[i];
        weights[i][1] = b[i];
        weights[i][2] = 1.0f - a[i] - b[i];
    }
    MixCorners(ctx, records, weights, tableColors);
}

// A constant for a missing channel: a step of 0 repeats it.
const float kForward[3] = {0.0f, 0.0f, 1.0f};
const float kNoUV[2] = {0.0f, 0.0f};
// An object of its own so that ReadColor has an address to read four bytes from. It lives as long
// as the program, so a Channels may keep the pointer.
const std::uint32_t kWhiteBytes = kShapeWhite;

// A missing normal, coordinate or colour channel is replaced by a constant. Positions have no
// substitute: their pointer stays null and the caller must test it.
Channels OpenChannels(MeshGeometryData& geometry, const ShapeModule& m)
{
    Channels c;
    VertexData& vd = geometry.vertexData;
    c.position.data = VertexChannelPointer(vd, kVertexChannelPosition, kVertexFormatFloat32, 3, c.position.stride);
    c.normal.data = VertexChannelPointer(vd, kVertexChannelNormal, kVertexFormatFloat32, 3, c.normal.stride);
    if (c.normal.data == nullptr)
        c.normal = ShapeVertexChannel{reinterpret_cast<const std::uint8_t*>(kForward), 0};
    // A texture channel setting outside 0 … 7 uses the nearest valid one, so 9 reads channel 7.
    c.uv.data = VertexChannelPointer(vd, std::uint32_t(kVertexChannelTexCoord0 + std::clamp(m.m_TextureUVChannel, 0, 7)),
                                     kVertexFormatFloat32, 2, c.uv.stride);
    if (c.uv.data == nullptr)
        c.uv = ShapeVertexChannel{reinterpret_cast<const std::uint8_t*>(kNoUV), 0};
    // White is set first and stays unless mesh colours are wanted and one of the formats below is
    // found.
    c.color = ShapeVertexChannel{reinterpret_cast<const std::uint8_t*>(&kWhiteBytes), 0};
    if (m.m_UseMeshColors)
    {
        const ChannelInfo& info = vd.GetChannel(kVertexChannelColor);
        std::uint32_t stride = 0;
        if (info.format == kVertexFormatFloat32)
        {
            if (const std::uint8_t* data = VertexChannelPointer(vd, kVertexChannelColor, kVertexFormatFloat32, 4, stride))
            {
                c.color = ShapeVertexChannel{data, stride};
                // Set only together with the float pointer, since ReadColor would otherwise read
                // 16 bytes per vertex from the four-byte white constant.
                c.floatColors = true;
            }
        }
        else
        {
            const std::uint8_t* data =
                VertexChannelPointer(vd, kVertexChannelColor, kVertexFormatColorUNorm8, 4, stride);
            // Both byte formats hold four bytes per vertex and are read alike, so either will do.
            if (data == nullptr)
                data = VertexChannelPointer(vd, kVertexChannelColor, kVertexFormatUNorm8, 4, stride);
            if (data != nullptr)
                c.color = ShapeVertexChannel{data, stride};
        }
    }
    return c;
}

// The sweep of the mesh spawn phase folded into [0, 1].
float SpawnSweep(const ShapeModule& m, const ShapeEmission& e, size_t index)
{
    // Place of the particle within this call's emission. The last group may ask for slots past the
    // final particle, and the clamp bounds those as well.
    const float t = std::clamp(e.step * (e.offset + float(index - e.first)), 0.0f, 1.0f);
    const float spread = m.m_MeshSpawn.spread;
    float x = m.meshSpawnPhase[0] + t * (m.meshSpawnPhase[1] - m.meshSpawnPhase[0]);
    // Snaps down to a multiple of the spread: with 0.25, 0.6 becomes 0.5.
    if (spread > 0.0f)
        x = spread * std::floor(x / spread);
    if (m.m_MeshSpawn.mode == 1)
    {
        // Looping keeps the fraction and lifts negative ones: 2.3 gives 0.3 and -0.3 gives 0.7.
        x = x - std::trunc(x);
        return x < 0.0f ? x + 1.0f : x;
    }
    // Otherwise the sweep runs forth and back with a period of 2: 1.25 comes back as about 0.75.
    // The small amount subtracted below keeps the turning point at 0.999999, where an exact 1
    // would be folded to 0 by the final floor.
    float y = std::fabs(x - 2.0f * std::trunc(x / 2.0f));
    if (y >= 1.0f)
        y = 2.0f - y - 0.000001f;
    return y - std::floor(y);
}
}

// Finds the record in which the running sum of weights reaches f * totalWeight, and how far into
// it the target lies. With weights 1 and 3 and f = 0.5 the target is 2: the sum passes from 1 to 4
// in record 1, and g is (2 - 1) / 3, about 0.33. The lookup only shortens the walk; without it the
// search starts at record 0.
void FindPrimitiveByWeight(const ShapePrimitive* records, size_t count, const ShapePrimitiveLookup* lookup,
                           size_t lookupCount, float totalWeight, float f, std::uint32_t& record, float& g)
{
    // These stand as the result when there are no records or when neither walk reaches the target.
    record = 0;
    g = 0.0f;
    if (count == 0)
        return;
    const float u = f * totalWeight;
    size_t start = 0;
    float c = 0.0f;
    if (lookupCount > 0)
    {
        // Ties to even: for values from 0 to 2^23 adding 2^23 rounds so.
        const float scaled = f * float(lookupCount);
        const float nearest = scaled < 8388608.0f ? (scaled + 8388608.0f) - 8388608.0f : scaled;
        // Rounding up can give lookupCount itself, as 0.99 * 8 = 7.92 does, so the entry is capped
        // at the last one.
        const size_t entry = nearest > 0.0f ? std::min(size_t(nearest), lookupCount - 1) : 0;
        start = std::min<size_t>(lookup[entry].record, count);
        // Must be the sum of the weights before the starting record, not including it: the forward
        // walk adds that record first and the backward walk subtracts the one before it.
        c = lookup[entry].cumulative;
    }
    // The nearest entry may lie on either side of the target, hence a walk in each direction.
    if (c <= u)
    {
        for (size_t j = start; j < count; ++j)
        {
            c += records[j].weight;
            if (c >= u)
            {
                record = std::uint32_t(j);
                // A record of no weight has only its start.
                g = records[j].weight > 0.0f ? (u - (c - records[j].weight)) / records[j].weight : 0.0f;
                return;
            }
        }
    }
    else
    {
        // The test uses j before lowering it, so the unsigned index stops after record 0 without
        // wrapping.
        for (size_t j = start; j-- > 0;)
        {
            c -= records[j].weight;
            if (c < u)
            {
                record = std::uint32_t(j);
                // Here c already excludes record j, so this equals (u - c) / weight and agrees
                // with the forward walk: u = 2, c = 1 and weight 3 give (2 - 4) / 3 + 1, about
                // 0.33.
                g = records[j].weight > 0.0f ? (u - (c + records[j].weight)) / records[j].weight + 1.0f : 0.0f;
                return;
            }
        }
    }
}

// Works in groups of four: sample points, normals and colours, place them, then multiply in the
// colours. placementMode 0 takes vertices, 1 edges and any other value triangles. preparedMeshData
// must be set before the call.
void ShapeModule::GenerateMeshParticles(const ShapeEmission& e)
{
    MeshGeometryData& geometry = *preparedMeshData;
    const Channels channels = OpenChannels(geometry, *this);
    if (channels.position.data == nullptr)
        return;
    const std::uint32_t vertexCount = geometry.vertexData.GetVertexCount();
    // The sequential modes step through the vertices: none, nothing to do.
    const bool sequential = placementMode == 0 && m_MeshSpawn.mode != 0;
    if (vertexCount == 0 && (sequential || placementMode == 0))
        return;
    // Every record's indices must name vertices of the geometry held now.
    for (const ShapePrimitive& p : primitiveTable)
        if (p.index[0] >= vertexCount || p.index[1] >= vertexCount || p.index[2] >= vertexCount)
            return;

    ParticleStorage& ps = *e.particles;
    const ShapePlacementDetail::PlaceMatrices placing(BuildShapeMatrix(e.emitterScale), e.emitterRotation);
    const ShapeTextureSampling sampling = PrepareTextureSampling();
    // These are the bits PlaceGroup tests for its rotation and axis steps.
    const std::uint32_t flags = (alignToDirection ? 1u : 0u) | (e.setAxis ? 0x100u : 0u);
    std::uint32_t* colors = ps.Get(ParticleStorage::kColor);
    float* ages = ps.Get(ParticleStorage::kAgePercent);
    const float spread = m_MeshSpawn.spread;
    ShapeRandom4 random(shapeRandom);

    // The last group may reach past e.count. All four slots are still sampled, and the bounds are
    // applied where particles are written.
    for (size_t index = e.first; index < e.count; index += 4)
    {
        ShapeLanes p, d;
        std::uint32_t sampled[4];
        const SamplerContext ctx{channels, *this, random, sampling, skinData, p, d, sampled};
        if (placementMode == 0)
        {
            if (!sequential)
                SampleVerticesRandom(*this, ctx);
            else
            {
                std::uint32_t vertices[4];
                // In 64 bits neither 2 * v nor the running position below wraps at the 32-bit
                // limit.
                const std::uint64_t v = vertexCount;
                for (int i = 0; i < 4; ++i)
                {
                    // Counting goes on from emittedCount, so the sequence does not restart at
                    // vertex 0 with each call as long as that count advances.
                    const std::uint64_t at = std::uint64_t(emittedCount) + (index - e.first) + std::uint64_t(i);
                    if (m_MeshSpawn.mode == 1)
                        vertices[i] = std::uint32_t(at % v);
                    else
                    {
                        // Ping-pong: each end vertex twice in a row.
                        const std::uint64_t j = at % (2 * v);
                        // With three vertices the order is 0, 1, 2, 2, 1, 0 and then repeats.
                        vertices[i] = std::uint32_t(j < v ? j : 2 * v - 1 - j);
                    }
                }
                float unused[4];
                // The values are not used, but the draw advances the generator; removing it would
                // change the random numbers PlaceGroup gets afterwards.
                ShapeDraw(random, unused);
                SampleVerticesSequential(ctx, vertices);
            }
        }
        else
        {
            float fractions[4];
            // Only edges follow the sweep. Triangles draw their fractions at random whatever the
            // spawn mode.
            if (placementMode == 1 && m_MeshSpawn.mode != 0)
            {
                for (int i = 0; i < 4; ++i)
                    fractions[i] = SpawnSweep(*this, e, index + size_t(i));
            }
            else
            {
                ShapeDraw(random, fractions);
                if (placementMode == 1 && spread > 0.0f)
                    for (float& f : fractions)
                        f = spread * std::floor(f / spread);
            }
            if (placementMode == 1)
                SampleEdges(*this, ctx, fractions);
            else
                SampleTriangles(*this, ctx, fractions);
        }
        // Needs p and d filled by the sampler and may overwrite them. Positions are added to what
        // the particles hold, while velocities are replaced.
        ShapePlacementDetail::PlaceGroup(random, placing, ps, index, e.count, p, d, randomDirectionAmount,
                                         sphericalDirectionAmount, randomPositionAmount, flags);
        for (int i = 0; i < 4; ++i)
        {
            const size_t at = index + size_t(i);
            if (at >= e.count)
                break;
            // Multiplies into the colour already stored, so the particle's own colour has to be in
            // place before this call.
            colors[at] = MultiplyColorBytes(colors[at], sampled[i]);
            // The top byte is alpha. A particle left fully transparent, by its own colour or the
            // sampled one, is given the discarded age.
            if ((colors[at] >> 24) == 0)
                ages[at] = kShapeDiscardedAge;
        }
    }
}
