// The stored form of a mesh (type version 9) and the upgrades of older ones.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/SerializeTraits.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// Moves a mesh and its parts through one Transfer template per stored type, so the order of the
// calls is the stored layout and all five visitors share it. Mesh::Transfer drives the rest:
// sub-meshes, shapes and bone data go first, then the geometry, either raw or as a CompressedMesh,
// then the bounds, metrics and stream reference. Upgrades of older data run only in the type tree
// reader, which knows the stored version. After a read the result is checked as a whole, and a
// mesh whose ranges do not hold is emptied.
IMPLEMENT_OBJECT_SERIALIZE(Mesh)

namespace
{
// The version and byte-order questions are asked of this visitor alone. Behind if constexpr they
// are not even compiled for the others, which take the data in the current layout.
template<class T> inline constexpr bool kIsTypeTreeReader = std::is_same_v<T, TypeTreeReadVisitor>;

// Version 5 and older kept one array per channel.
template<class T>
void CopyOldChannel(VertexData& vd, uint32_t channel, const dynamic_array<T>& values)
{
    // The vertex block must have its final layout before this runs, because offset and stride are
    // taken from it. An empty array leaves its channel as it is.
    if (values.empty() || vd.GetDataPtr() == nullptr)
        return;
    const ChannelInfo& c = vd.GetChannel(channel);
    const VertexStream& s = vd.GetStream(c.stream & 3u);
    uint8_t* p = vd.GetDataPtr() + s.offset + c.offset;
    // Only the vertices that both sides have are copied: with 100 vertices and 80 stored normals,
    // 80 are written and the last 20 keep what the block held.
    const uint32_t n = std::min<uint32_t>(uint32_t(values.size()), vd.GetVertexCount());
    // Taking the smaller size keeps the copy from reading past the stored element and from running
    // over into the next channel of the vertex.
    const uint32_t bytes = std::min<uint32_t>(sizeof(T), c.GetSize());
    for (uint32_t i = 0; i < n; ++i, p += s.stride)
        std::memcpy(p, &values[i], bytes);
}
}

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    if constexpr (kIsTypeTreeReader<TransferFunction>)
    {
        // Version 1 had a strip flag instead of a topology. The topology changes only if the flag
        // was really found: 1 becomes a triangle strip, 0 a triangle list.
        if (transfer.IsVersionAtMost(1))
        {
            uint32_t isTriStrip = 0;
            if (transfer.Transfer(isTriStrip, "isTriStrip"))
                topology = isTriStrip != 0 ? kMeshTopologyTriangleStrip : kMeshTopologyTriangles;
        }
    }
    transfer.Transfer(baseVertex, "baseVertex");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
}

template<class TransferFunction>
void BoneWeights4::Transfer(TransferFunction& transfer)
{
    // Each weight and index is a field of its own with the brackets as part of its name, not an
    // element of an array. The names belong to the stored form, so changing one would lose the
    // match with existing data.
    static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
    static const char* const kIndices[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(weight[i], kWeights[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(boneIndex[i], kIndices[i]);
}

template<class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex");
    transfer.Transfer(normal, "normal");
    transfer.Transfer(tangent, "tangent");
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    // Pads after the two flags, so that the next shape in the array starts on an aligned position.
    transfer.Align();
}

template<class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    // The name has any length, so padding is needed before the hash that follows it.
    transfer.Align();
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template<class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "vertices");
    transfer.Align();
    transfer.Transfer(shapes, "shapes");
    transfer.Align();
    transfer.Transfer(channels, "channels");
    transfer.Align();
    transfer.Transfer(fullWeights, "fullWeights");
    transfer.Align();
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(9);
    // Must come before g is bound, since it may put another block into m_Geometry. Render nodes
    // hold counted references to the geometry, and reading into a shared block would change it
    // under them.
    UnshareGeometry();
    MeshGeometryData& g = *m_Geometry;

    transfer.Transfer(g.subMeshes, "m_SubMeshes");
    transfer.Align();
    transfer.Transfer(m_Shapes, "m_Shapes");
    transfer.Transfer(g.bindPoses, "m_BindPose");
    transfer.Align();
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes");
    transfer.Align();
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash");
    // The compression level has to be transferred ahead of the geometry, because the choice
    // between the raw and the compressed branch below depends on it.
    transfer.Transfer(m_MeshCompression, "m_MeshCompression");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_KeepVertices, "m_KeepVertices");
    transfer.Transfer(m_KeepIndices, "m_KeepIndices");
    transfer.Align();

    // A visitor that carries kIgnoreObjectLinks takes the raw branch even for a mesh with a
    // compression level, so that its geometry passes through uncompressed.
    const bool compressed = m_MeshCompression != 0 && (transfer.GetFlags() & kIgnoreObjectLinks) == 0;
    // Both stay false for every visitor but the type tree reader, so the old fields are not part
    // of what the others see.
    bool oldVersion8 = false, oldVersion5 = false;
    if constexpr (kIsTypeTreeReader<TransferFunction>)
    {
        oldVersion8 = transfer.IsVersionAtMost(8);
        oldVersion5 = transfer.IsVersionAtMost(5);
    }
    transfer.Transfer(g.indexFormat, "m_IndexFormat");
    if (compressed)
    {
        // The raw fields keep their place in the layout of a compressed mesh too. Empty
        // temporaries stand in for them, and the real indices and vertices travel in
        // m_CompressedMesh further down.
        dynamic_array<uint8_t> noIndices(kMemTempAlloc);
        transfer.Transfer(noIndices, "m_IndexBuffer");
        transfer.Align();
        if (oldVersion8)
        {
            // Read into a temporary and dropped: in this branch the skin is not taken from the raw
            // field.
            dynamic_array<BoneWeights4> skin(kMemTempAlloc);
            transfer.Transfer(skin, "m_Skin");
        }
        VertexData noVertices(kMemTempAlloc);
        transfer.Transfer(noVertices, "m_VertexData");
    }
    else
    {
        const bool hasIndices = transfer.Transfer(g.indexBuffer, "m_IndexBuffer");
        transfer.Align();
        // The indices are stored as plain bytes, so the visitor cannot swap them by itself. The
        // index format was transferred before them, and the swap is done only when the buffer was
        // really read; otherwise indices already in memory would be reversed.
        if constexpr (kIsTypeTreeReader<TransferFunction>)
            if (hasIndices && transfer.SwapsBytes())
                SwapIndexBytes();
        // Held back until the vertices are in, because its size is checked against the vertex
        // count, which is not known before that.
        dynamic_array<BoneWeights4> skin(kMemTempAlloc);
        if (oldVersion8)
            transfer.Transfer(skin, "m_Skin");
        if (oldVersion5)
        {
            dynamic_array<Vector3f> vertices(kMemTempAlloc), normals(kMemTempAlloc);
            dynamic_array<Vector2f> uv(kMemTempAlloc), uv1(kMemTempAlloc);
            dynamic_array<Vector4f> tangents(kMemTempAlloc);
            dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
            transfer.Transfer(vertices, "m_Vertices");
            transfer.Transfer(uv, "m_UV");
            transfer.Transfer(uv1, "m_UV1");
            transfer.Transfer(tangents, "m_Tangents");
            transfer.Transfer(normals, "m_Normals");
            transfer.Transfer(colors, "m_Colors");
            // One bit for each array that holds anything, so a channel without stored data takes
            // no room in the vertex.
            uint32_t mask = 0;
            if (!vertices.empty())
                mask |= 1u << kVertexChannelPosition;
            if (!normals.empty())
                mask |= 1u << kVertexChannelNormal;
            if (!tangents.empty())
                mask |= 1u << kVertexChannelTangent;
            if (!uv.empty())
                mask |= 1u << kVertexChannelTexCoord0;
            if (!uv1.empty())
                mask |= 1u << (kVertexChannelTexCoord0 + 1);
            if (!colors.empty())
                mask |= 1u << kVertexChannelColor;
            VertexData& vd = g.vertexData;
            // The positions decide the vertex count; the other arrays are cut to it or fill only a
            // part.
            const uint32_t count = uint32_t(vertices.size());
            // Resize is given the channels to add and those to drop. With a present mask of 0011
            // and a wanted mask of 0101 it adds 0100 and drops 0010. A block that already matches
            // in count and channels is kept and simply overwritten.
            if (vd.GetVertexCount() != count || vd.GetChannelMask() != mask)
                vd.Resize(count, mask & ~vd.GetChannelMask(), vd.GetChannelMask() & ~mask, GetVertexStreamLayout(mask),
                          kDefaultChannelFormats);
            CopyOldChannel(vd, kVertexChannelPosition, vertices);
            CopyOldChannel(vd, kVertexChannelNormal, normals);
            CopyOldChannel(vd, kVertexChannelTexCoord0, uv);
            CopyOldChannel(vd, kVertexChannelTexCoord0 + 1, uv1);
            CopyOldChannel(vd, kVertexChannelTangent, tangents);
            CopyOldChannel(vd, kVertexChannelColor, colors);
        }
        else
        {
            // The vertex block swaps its own bytes, and only after it was really read, for the
            // same reason as the indices.
            const bool hasVertices = transfer.Transfer(g.vertexData, "m_VertexData");
            if constexpr (kIsTypeTreeReader<TransferFunction>)
                if (hasVertices && transfer.SwapsBytes())
                    g.vertexData.SwapEndianness();
            (void)hasVertices;
        }
        if (oldVersion8)
        {
            // Old weights are taken over only with exactly one record per vertex. Any other size
            // is reported and the mesh goes on without them, while an empty array is normal and
            // passes silently.
            if (!skin.empty() && skin.size() == GetVertexCount())
                SetBoneWeightsInternal(skin.data(), uint32_t(skin.size()));
            else if (!skin.empty())
                ErrorStringWithInstanceID("Serialized bone weights have unexpected size", GetInstanceID());
        }
        (void)hasIndices;
    }
    transfer.Align();

    // Transferred for uncompressed meshes as well, then with nothing in it, so that the layout
    // does not depend on the compression level.
    CompressedMesh compressedMesh;
    // When writing, the data must be packed before the transfer below; when reading, it is
    // unpacked after it.
    if (transfer.IsWriting() && compressed)
        compressedMesh.Compress(*this, GetMeshCompressionSettings(m_MeshCompression));
    const bool hasCompressed = transfer.Transfer(compressedMesh, "m_CompressedMesh");
    if (transfer.IsReading() && compressed && hasCompressed)
    {
        // A stored format beyond the two known ones falls back to 16 bits before Decompress fills
        // the index buffer.
        if (kIsTypeTreeReader<TransferFunction> && g.indexFormat > kMeshIndexFormat32)
            g.indexFormat = kMeshIndexFormat16;
        compressedMesh.Decompress(*this);
    }

    transfer.Transfer(m_LocalAABB, "m_LocalAABB");
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");
    // Baked physics meshes need the physics module, which this build leaves
    // out: they are read and dropped, and always written empty.
    dynamic_array<uint8_t> bakedConvex(kMemTempAlloc), bakedTriangles(kMemTempAlloc);
    transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh");
    transfer.Align();
    transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh");
    transfer.Align();
    transfer.Transfer(m_MeshMetrics[0], "m_MeshMetrics[0]");
    transfer.Transfer(m_MeshMetrics[1], "m_MeshMetrics[1]");
    transfer.Align();
    transfer.TransferResourceImage("m_StreamData", m_StreamData);

    // Done last, when sub-meshes, indices and vertices have all arrived from whichever branch,
    // since the check compares them with each other.
    if (transfer.IsReading() && !AreSubMeshesSound())
    {
        // Sub-mesh ranges and indices steer every later read of the index
        // and vertex bytes: damaged ones leave an empty mesh.
        ErrorStringWithInstanceID(FormatString("Mesh '%s' has sub-meshes or indices outside its index or vertex data; the "
                                               "mesh is cleared.",
                                               GetName()),
                                  GetInstanceID());
        // The emptied mesh must not keep a format other than the two known ones, so it is set back
        // to 16 bits first.
        if (g.indexFormat != kMeshIndexFormat16 && g.indexFormat != kMeshIndexFormat32)
            g.indexFormat = kMeshIndexFormat16;
        Clear(false);
        // Without this the emptied mesh would still carry the stream reference it was stored with.
        m_StreamData = StreamingInfo();
    }
}

// The templates are defined in this source file, so each visitor needs its instantiation here. A
// new visitor has to be added to the list, or its calls fail to link; a new stored type needs a
// line in the macro.
#define VZ_INSTANTIATE(Visitor)                                   \
    template void SubMesh::Transfer(Visitor&);                    \
    template void BoneWeights4::Transfer(Visitor&);               \
    template void BlendShapeVertex::Transfer(Visitor&);           \
    template void MeshBlendShape::Transfer(Visitor&);             \
    template void MeshBlendShapeChannel::Transfer(Visitor&);      \
    template void BlendShapeData::Transfer(Visitor&);             \
    template void Mesh::Transfer(Visitor&);
VZ_INSTANTIATE(BinaryReadVisitor)
VZ_INSTANTIATE(BinaryWriteVisitor)
VZ_INSTANTIATE(TypeTreeBuildVisitor)
VZ_INSTANTIATE(TypeTreeReadVisitor)
VZ_INSTANTIATE(PPtrRemapVisitor)
#undef VZ_INSTANTIATE
