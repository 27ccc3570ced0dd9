/*
 * Packs a mesh's vertex channels, bone weights and indices into bit vectors, and rebuilds the mesh
 * from them. Compress and Decompress mirror each other: the layout of texture coordinates, the
 * sign bits and the run of bone weights are conventions both must keep, and a change to one needs
 * the same change in the other. Decompress first runs IsSound, which builds on IsConsistent, and
 * then checks the indices, all before it writes to the mesh. Transfer moves the packed vectors to
 * and from storage.
 */
#include "Runtime/Graphics/Mesh/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// Indexed by compression level. From level 1 to level 3 the bit count falls in each column, so a
// higher level gives up precision for size.
const MeshCompressionSettings kMeshCompressionSettings[4] = {
    {-1, -1, -1, -1}, {20, 10, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};

// Gives the address of the channel's value for vertex 0; adding the stride leads to the next
// vertex. The mask keeps the stream index in 0 to 3. The result is null when the vertex data has
// no block, though the stride is still set.
uint8_t* ChannelAt(VertexData& vd, uint32_t channel, uint32_t& stride)
{
    const ChannelInfo& c = vd.GetChannel(channel);
    const VertexStream& s = vd.GetStream(c.stream & 3u);
    stride = s.stride;
    return vd.GetDataPtr() == nullptr ? nullptr : vd.GetDataPtr() + s.offset + c.offset;
}

// The texture-coordinate channels and dimensions the stored streams name.
struct UVLayout
{
    uint32_t dimension[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Summed in 64 bits because the vertex count comes from stored data: a 32-bit product could
    // wrap and slip past the size check in IsSound.
    uint64_t totalItems(uint32_t n) const
    {
        uint64_t total = 0;
        for (uint32_t d : dimension)
            total += uint64_t(n) * d;
        return total;
    }
};

UVLayout UVLayoutOf(const CompressedMesh& m, uint32_t n)
{
    UVLayout layout;
    if (m.m_UVInfo != 0)
    {
        // Each channel has four bits: bit 2 says it is present and the low two bits hold its
        // dimension minus one. For example, 0x65 gives channel 0 (5) two components and channel 1
        // (6) three.
        for (uint32_t k = 0; k < 8; ++k)
        {
            const uint32_t bits = (m.m_UVInfo >> (4 * k)) & 15u;
            if (bits & 4u)
                layout.dimension[k] = (bits & 3u) + 1;
        }
    }
    else if (m.m_UV.m_NumItems != 0)
    {
        // Without layout bits the item count decides, and each set has two components. With 100
        // vertices, 400 items mean two sets, and any other count that is not zero means one.
        layout.dimension[0] = 2;
        if (n != 0 && m.m_UV.m_NumItems == n * 4)
            layout.dimension[1] = 2;
    }
    return layout;
}
}

MeshCompressionSettings GetMeshCompressionSettings(uint32_t level)
{
    // A level of 4 or more falls back to the settings of level 0.
    return kMeshCompressionSettings[level < 4 ? level : 0];
}

// ---------------------------------------------------------------------------
// The mesh codec

void CompressedMesh::Compress(Mesh& mesh, const MeshCompressionSettings& settings)
{
    const VertexData& vd = mesh.GetVertexData();
    const uint32_t n = vd.GetVertexCount();
    const uint32_t mask = vd.GetChannelMask();

    dynamic_array<Vector3f> positions(n, Vector3f(0, 0, 0), kMemTempAlloc);
    mesh.GetPositions(positions.data());
    m_Vertices.Pack(reinterpret_cast<const float*>(positions.data()), 3, 12, n, settings.positionBits, false);

    // The index buffer is held as bytes, so its size is divided by the index width to get the
    // number of indices.
    const MeshGeometryData& g = mesh.GetGeometry();
    if (g.indexFormat == kMeshIndexFormat16)
        m_Triangles.Pack(reinterpret_cast<const uint16_t*>(g.indexBuffer.data()), uint32_t(g.indexBuffer.size() / 2));
    else if (g.indexFormat == kMeshIndexFormat32)
        m_Triangles.Pack(reinterpret_cast<const uint32_t*>(g.indexBuffer.data()), uint32_t(g.indexBuffer.size() / 4));
    else
        ErrorString(FormatString("Unknown mesh index format %i\n", int(g.indexFormat)));

    m_UVInfo = 0;
    dynamic_array<float> uvs(kMemTempAlloc);
    for (uint32_t k = 0; k < 8; ++k)
    {
        if ((mask & (1u << (kVertexChannelTexCoord0 + k))) == 0)
            continue;
        // The clamp to 1 to 4 keeps the dimension minus one within the two bits that UVLayoutOf
        // reads.
        const uint32_t dim = std::max(1u, std::min(4u, vd.GetChannel(kVertexChannelTexCoord0 + k).GetDimension()));
        m_UVInfo |= (4u | (dim - 1)) << (4 * k);
        // Each channel's values follow those of the channel before it in one array. No offsets are
        // stored; Decompress finds each start again from the dimensions and the vertex count.
        const size_t start = uvs.size();
        uvs.resize_initialized(start + size_t(n) * dim, 0.0f);
        mesh.GetUVs(k, uvs.data() + start, dim);
    }
    // All sets are packed together as one chunk, so they share one value range, and a set with
    // large coordinates coarsens the others.
    m_UV.Pack(uvs.data(), uint32_t(uvs.size()), 0, uvs.empty() ? 0 : 1, settings.uvBits, true);

    if (mask & (1u << kVertexChannelNormal))
    {
        dynamic_array<Vector3f> normals(n, Vector3f(0, 0, 0), kMemTempAlloc);
        VertexData tight;
        tight.InitSingleChannel(n, kVertexChannelNormal, kVertexFormatFloat32, 3);
        CopyVertexChannels(n, 1u << kVertexChannelNormal, vd, vd.GetDataPtr(), tight, reinterpret_cast<uint8_t*>(normals.data()));
        // Only x and y are packed, with the 12-byte stride stepping over z. Decompress works z out
        // from unit length and takes its sign from the vector below, so a normal of another length
        // does not come back as it was.
        m_Normals.Pack(reinterpret_cast<const float*>(normals.data()), 2, 12, n, settings.normalBits, false);
        dynamic_array<uint32_t> signs(n, 0u, kMemTempAlloc);
        for (uint32_t i = 0; i < n; ++i)
            signs[i] = normals[i].z > 0.0f ? 1 : 0;
        m_NormalSigns.Pack(signs.data(), n);
    }
    if (mask & (1u << kVertexChannelTangent))
    {
        dynamic_array<float> tangents(size_t(n) * 4, 0.0f, kMemTempAlloc);
        VertexData tight;
        tight.InitSingleChannel(n, kVertexChannelTangent, kVertexFormatFloat32, 4);
        CopyVertexChannels(n, 1u << kVertexChannelTangent, vd, vd.GetDataPtr(), tight, reinterpret_cast<uint8_t*>(tangents.data()));
        m_Tangents.Pack(tangents.data(), 2, 16, n, settings.normalBits, false);
        dynamic_array<uint32_t> signs(size_t(n) * 2, 0u, kMemTempAlloc);
        // Two signs per vertex, z first and then w. Just the sign of w survives: it comes back as
        // 1 or -1.
        for (uint32_t i = 0; i < n; ++i)
        {
            signs[2 * i] = tangents[4 * i + 2] > 0.0f ? 1 : 0;
            signs[2 * i + 1] = tangents[4 * i + 3] > 0.0f ? 1 : 0;
        }
        m_TangentSigns.Pack(signs.data(), 2 * n);
    }
    if (mask & (1u << kVertexChannelColor))
    {
        dynamic_array<float> colors(size_t(n) * 4, 0.0f, kMemTempAlloc);
        mesh.GetColors(colors.data());
        m_FloatColors.Pack(colors.data(), 4, 16, n, settings.colorBits, false);
    }
    if (mesh.HasBoneWeights())
    {
        dynamic_array<BoneWeights4> weights(n, BoneWeights4(), kMemTempAlloc);
        mesh.GetBoneWeights(weights.data());
        dynamic_array<uint32_t> stored(kMemTempAlloc), bones(kMemTempAlloc);
        // Weights are stored in steps of 1/31, at most three per vertex, and a vertex ends once
        // its total reaches 31. Weights 0.5, 0.5, 0, 0 become 15 and 15, and the last is raised to
        // 16 to close the total. Weights 0.4, 0.3, 0.2, 0.1 become 12, 9 and 6; the fourth is not
        // stored but read back as 31 - 27 = 4.
        for (const BoneWeights4& w : weights)
        {
            // Finds the last weight in use, so zeros before it are still stored and keep their
            // positions. When all four are zero it stays 0, and the vertex ends up with full
            // weight on its first bone.
            uint32_t last = 0;
            for (uint32_t j = 0; j < 4; ++j)
                if (w.weight[j] != 0.0f)
                    last = j;
            uint32_t total = 0;
            uint32_t j = 0;
            for (; j <= last && j < 3 && total <= 30; ++j)
            {
                const uint32_t v = uint32_t(std::max(0.0f, w.weight[j]) * 31.0f);
                stored.push_back(v);
                bones.push_back(uint32_t(w.boneIndex[j]));
                total += v;
            }
            // The fourth influence adds just its bone index, since its weight follows from the
            // other three. If those already reach 31 it is dropped altogether.
            if (last == 3 && total <= 30)
                bones.push_back(uint32_t(w.boneIndex[3]));
            else if (last <= 2 && total <= 30)
                stored.back() += 31 - total;
        }
        m_Weights.Pack(stored.data(), uint32_t(stored.size()));
        m_BoneIndices.Pack(bones.data(), uint32_t(bones.size()));
    }
}

// Checks the item counts against the vertex count. An optional channel is either empty or
// complete, and normals and tangents also need their sign vectors in full.
bool CompressedMesh::IsConsistent() const
{
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    const uint32_t n = m_Vertices.m_NumItems / 3;
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        return false;
    if (m_FloatColors.m_NumItems != 0 && m_FloatColors.m_NumItems != 4 * n)
        return false;
    return true;
}

// Adds to the count checks the soundness of each packed vector and the limits the decoding loops
// depend on. It does not look at index values; Decompress does that after unpacking them.
bool CompressedMesh::IsSound() const
{
    if (!IsConsistent())
        return false;
    for (const PackedBitVectorFloat* v : {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors})
        if (!v->IsSound())
            return false;
    for (const PackedBitVectorInt* v : {&m_NormalSigns, &m_TangentSigns, &m_Weights, &m_BoneIndices, &m_Triangles})
        if (!v->IsSound())
            return false;
    const uint32_t n = m_Vertices.m_NumItems / 3;
    // At most three stored weights and four bone indices per vertex.
    if (uint64_t(m_Weights.m_NumItems) > uint64_t(n) * 3 || uint64_t(m_BoneIndices.m_NumItems) > uint64_t(n) * 4)
        return false;
    // Decoding takes one bone index for each stored weight, plus one more for each implied fourth
    // weight.
    if (m_Weights.m_NumItems != 0 && m_BoneIndices.m_NumItems < m_Weights.m_NumItems)
        return false;
    return UVLayoutOf(*this, n).totalItems(n) <= m_UV.m_NumItems;
}

void CompressedMesh::Decompress(Mesh& mesh) const
{
    const uint32_t n = m_Vertices.m_NumItems / 3;
    const MeshGeometryData& current = mesh.GetGeometry();
    // The packed data does not record the index width, so the mesh must have its index format set
    // before this call.
    const int32_t indexFormat = current.indexFormat;
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    bool triangleCheck = IsSound();
    if (triangleCheck && (indexFormat == kMeshIndexFormat16 || indexFormat == kMeshIndexFormat32))
    {
        triangles.resize_uninitialized(m_Triangles.m_NumItems);
        m_Triangles.Unpack(triangles.data());
        // An index equal to the vertex count is already out of range. The test comes before the
        // mesh is opened for writing, so corrupt data leaves the mesh as it was.
        for (uint32_t index : triangles)
            if (index >= n)
            {
                triangleCheck = false;
                break;
            }
    }
    if (!triangleCheck)
    {
        ErrorString("Corrupt compressed mesh");
        return;
    }

    MeshGeometryData& g = mesh.GetGeometryForWriting();
    if (indexFormat == kMeshIndexFormat32)
    {
        g.indexBuffer.resize_uninitialized(size_t(triangles.size()) * 4);
        // A mesh without triangles has no buffers to copy between.
        if (!triangles.empty())
            std::memcpy(g.indexBuffer.data(), triangles.data(), triangles.size() * 4);
    }
    else if (indexFormat == kMeshIndexFormat16)
    {
        g.indexBuffer.resize_uninitialized(size_t(triangles.size()) * 2);
        for (size_t i = 0; i < triangles.size(); ++i)
        {
            const uint16_t v = uint16_t(triangles[i]);
            std::memcpy(g.indexBuffer.data() + 2 * i, &v, 2);
        }
    }
    else
        ErrorString(FormatString("Unknown mesh index format %i\n", int(indexFormat)));

    VertexChannelFormats formats = kDefaultChannelFormats;
    uint32_t mask = 0;
    if (m_Vertices.m_NumItems != 0)
        mask |= 1u << kVertexChannelPosition;
    if (m_Normals.m_NumItems != 0)
        mask |= 1u << kVertexChannelNormal;
    const UVLayout uv = UVLayoutOf(*this, n);
    for (uint32_t k = 0; k < 8; ++k)
        if (uv.dimension[k] != 0)
        {
            mask |= 1u << (kVertexChannelTexCoord0 + k);
            formats.channels[kVertexChannelTexCoord0 + k] = {kVertexFormatFloat32, uint8_t(uv.dimension[k])};
        }
    if (m_Tangents.m_NumItems != 0)
        mask |= 1u << kVertexChannelTangent;
    bool floatColors = false;
    if (m_FloatColors.m_NumItems != 0)
    {
        mask |= 1u << kVertexChannelColor;
        // Start plus range is the largest stored value. Colours that leave 0 to 1 would be clipped
        // in bytes, so the channel becomes four floats; a start of 0 with a range of 2 does this,
        // for instance.
        floatColors = m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f;
        if (floatColors)
            formats.channels[kVertexChannelColor] = {kVertexFormatFloat32, 4};
    }
    if (m_Weights.m_NumItems != 0)
        mask |= (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);

    VertexData& vd = g.vertexData;
    vd.Resize(n, mask, vd.GetChannelMask() & ~mask, mesh.GetVertexStreamLayout(mask), formats);
    // A missing block is acceptable only with no vertices. Otherwise the loops below would write
    // through the null that ChannelAt returns.
    if (vd.GetDataPtr() == nullptr && n != 0)
        return;

    uint32_t stride = 0;
    if (mask & (1u << kVertexChannelPosition))
    {
        uint8_t* p = ChannelAt(vd, kVertexChannelPosition, stride);
        m_Vertices.Unpack(reinterpret_cast<float*>(p), 3, stride);
    }
    {
        // Counts floats, not vertices, and must advance in the order Compress appended the
        // channels. With 100 vertices and dimensions 2 and 3, the second set starts at 200 and
        // ends at 500.
        uint32_t start = 0;
        for (uint32_t k = 0; k < 8; ++k)
        {
            if (uv.dimension[k] == 0)
                continue;
            uint8_t* p = ChannelAt(vd, kVertexChannelTexCoord0 + k, stride);
            m_UV.Unpack(reinterpret_cast<float*>(p), uv.dimension[k], stride, start, int32_t(n));
            start += n * uv.dimension[k];
        }
    }
    // Rebuilds a unit vector from x, y and the sign of z: 0.6 and 0 give a z of 0.8. Quantising
    // can push x and y just outside the unit circle, where the root would be of a negative number.
    // Then z is 0 and the pair is scaled back: 0.8 and 0.62 become about 0.79 and 0.61.
    auto decodeUnit = [](float x, float y, bool positive, float* out) {
        const float zz = 1.0f - x * x - y * y;
        float z;
        if (zz >= 0.0f)
            z = std::sqrt(zz);
        else
        {
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
            z = 0.0f;
        }
        if (!positive)
            z = -z;
        out[0] = x;
        out[1] = y;
        out[2] = z;
    };
    if (m_Normals.m_NumItems != 0)
    {
        dynamic_array<float> xy(size_t(n) * 2, 0.0f, kMemTempAlloc);
        dynamic_array<uint32_t> signs(n, 0u, kMemTempAlloc);
        m_Normals.Unpack(xy.data(), 2, 8);
        m_NormalSigns.Unpack(signs.data());
        uint8_t* p = ChannelAt(vd, kVertexChannelNormal, stride);
        for (uint32_t i = 0; i < n; ++i, p += stride)
        {
            float out[3];
            decodeUnit(xy[2 * i], xy[2 * i + 1], signs[i] != 0, out);
            std::memcpy(p, out, 12);
        }
    }
    if (m_Tangents.m_NumItems != 0)
    {
        dynamic_array<float> xy(size_t(n) * 2, 0.0f, kMemTempAlloc);
        dynamic_array<uint32_t> signs(size_t(n) * 2, 0u, kMemTempAlloc);
        m_Tangents.Unpack(xy.data(), 2, 8);
        m_TangentSigns.Unpack(signs.data());
        uint8_t* p = ChannelAt(vd, kVertexChannelTangent, stride);
        for (uint32_t i = 0; i < n; ++i, p += stride)
        {
            float out[4];
            decodeUnit(xy[2 * i], xy[2 * i + 1], signs[2 * i] != 0, out);
            out[3] = signs[2 * i + 1] != 0 ? 1.0f : -1.0f;
            std::memcpy(p, out, 16);
        }
    }
    if (m_FloatColors.m_NumItems != 0)
    {
        dynamic_array<float> colors(size_t(n) * 4, 0.0f, kMemTempAlloc);
        m_FloatColors.Unpack(colors.data(), 4, 16);
        uint8_t* p = ChannelAt(vd, kVertexChannelColor, stride);
        for (uint32_t i = 0; i < n; ++i, p += stride)
        {
            // This must match the channel format chosen above: 16 bytes of floats or four bytes.
            // Bytes are clamped and rounded to nearest, so 0.5 becomes 128.
            if (floatColors)
                std::memcpy(p, colors.data() + 4 * i, 16);
            else
                for (uint32_t k = 0; k < 4; ++k)
                    p[k] = uint8_t(std::min(1.0f, std::max(0.0f, colors[4 * i + k])) * 255.0f + 0.5f);
        }
    }
    if (m_Weights.m_NumItems != 0)
    {
        dynamic_array<uint32_t> weights(m_Weights.m_NumItems, 0u, kMemTempAlloc);
        dynamic_array<uint32_t> bones(m_BoneIndices.m_NumItems, 0u, kMemTempAlloc);
        m_Weights.Unpack(weights.data());
        m_BoneIndices.Unpack(bones.data());
        dynamic_array<BoneWeights4> records(n, BoneWeights4(), kMemTempAlloc);
        // The weights carry no vertex boundaries, so these counters recover them: a vertex ends
        // when its total reaches 31 or after three stored weights. The bone position is kept apart
        // from the weight position because an implied fourth weight uses a bone index but no
        // stored weight.
        uint32_t vertex = 0, component = 0, total = 0, bone = 0;
        for (uint32_t w = 0; w < weights.size() && vertex < n; ++w)
        {
            BoneWeights4& r = records[vertex];
            r.weight[component] = float(weights[w]) / 31.0f;
            // The earlier checks do not count the indices that implied fourth weights use, so the
            // list can run out; bone 0 is used then.
            r.boneIndex[component] = bone < bones.size() ? int32_t(bones[bone]) : 0;
            ++bone;
            total += weights[w];
            ++component;
            if (total >= 31)
            {
                for (; component < 4; ++component)
                {
                    r.weight[component] = 0.0f;
                    r.boneIndex[component] = 0;
                }
            }
            else if (component == 3)
            {
                // The total is below 31 here, so the implied weight is at least 1/31.
                r.weight[3] = float(31 - total) / 31.0f;
                r.boneIndex[3] = bone < bones.size() ? int32_t(bones[bone]) : 0;
                ++bone;
                component = 4;
            }
            if (component == 4)
            {
                ++vertex;
                component = 0;
                total = 0;
            }
        }
        // Vertices that the stored weights do not reach keep the default record.
        mesh.SetBoneWeightsInternal(records.data(), n);
    }
}

// ---------------------------------------------------------------------------
// Transfers

template<class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields, so moving one changes the
    // format.
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_FloatColors, "m_FloatColors");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_UVInfo, "m_UVInfo");
}

// The template's body is visible only in this source file, so each visitor that other code uses
// with it must be instantiated here, or linking fails.
#define VZ_INSTANTIATE(Visitor)                                  \
    template void CompressedMesh::Transfer(Visitor&);
VZ_INSTANTIATE(BinaryReadVisitor)
VZ_INSTANTIATE(BinaryWriteVisitor)
VZ_INSTANTIATE(TypeTreeBuildVisitor)
VZ_INSTANTIATE(TypeTreeReadVisitor)
VZ_INSTANTIATE(PPtrRemapVisitor)
#undef VZ_INSTANTIATE
