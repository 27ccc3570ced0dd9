// The mesh's channel, index, sub-mesh and bounds operations.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexChannelAccess.h"
#include "Runtime/Graphics/TriangleStripUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

// Finds the first vertex's value of a channel inside the interleaved data; vertex i lies i strides
// further. With stream offset 4800, channel offset 12 and stride 24, vertex 2 is at 4860. A
// channel with more components than asked for is accepted, one in another format is not. On null
// the stride is left as it was.
uint8_t* VertexChannelPointer(VertexData& vd, uint32_t channel, uint32_t format, uint32_t minDimension, uint32_t& stride)
{
    const ChannelInfo& c = vd.GetChannel(channel);
    if (vd.GetDataPtr() == nullptr || (vd.GetChannelMask() & (1u << channel)) == 0 || c.format != format ||
        c.GetDimension() < minDimension)
        return nullptr;
    const VertexStream& s = vd.GetStream(c.stream & 3u);
    stride = s.stride;
    return vd.GetDataPtr() + s.offset + c.offset;
}

void ReadVertexChannel(const VertexData& vd, uint32_t channel, uint32_t format, uint32_t dimension, void* out)
{
    if (vd.GetDataPtr() == nullptr || (vd.GetChannelMask() & (1u << channel)) == 0 || vd.GetVertexCount() == 0)
        return;
    // Describes the output buffer as vertex data holding just this channel, tightly packed, so
    // that the general channel copy does the format conversion. The buffer needs room for all
    // vertices and is left untouched when the channel is absent, so callers that need defined
    // values fill it first.
    VertexData tight;
    tight.InitSingleChannel(vd.GetVertexCount(), channel, format, dimension);
    CopyVertexChannels(vd.GetVertexCount(), 1u << channel, vd, vd.GetDataPtr(), tight, static_cast<uint8_t*>(out));
}

namespace
{
// Indexed by channel number for error texts, so the order must follow the channel numbering.
const char* const kChannelNames[kVertexChannelCount] = {
    "vertices", "normals", "tangents", "colors", "uv", "uv2", "uv3", "uv4", "uv5", "uv6", "uv7", "uv8",
    "blend weights", "blend indices"};

const uint32_t kPositionBit = 1u << kVertexChannelPosition;

// A raw copy without conversion: the channel must already have the given format, or nothing is
// written. Setters therefore call AddChannels or SetChannelFormat first. The count is cut to the
// mesh's vertex count so the copy stays inside the data.
void CopyIntoChannel(VertexData& vd, uint32_t channel, uint32_t format, uint32_t dimension, const void* values,
                     uint32_t elementBytes, uint32_t count)
{
    uint32_t stride = 0;
    uint8_t* p = VertexChannelPointer(vd, channel, format, dimension, stride);
    if (p == nullptr)
        return;
    const uint8_t* src = static_cast<const uint8_t*>(values);
    count = std::min(count, vd.GetVertexCount());
    for (uint32_t i = 0; i < count; ++i, p += stride, src += elementBytes)
        std::memcpy(p, src, elementBytes);
}

// Copied bytewise, so the index need not be aligned in the buffer.
uint32_t ReadIndex(const uint8_t* p, bool wide)
{
    if (wide)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void WriteIndex(uint8_t* p, bool wide, uint32_t value)
{
    if (wide)
        std::memcpy(p, &value, 4);
    else
    {
        // Keeps the low 16 bits, so 65537 would turn into 1; SetIndices and SetIndexFormat rule
        // out such values before they write.
        const uint16_t v = uint16_t(value);
        std::memcpy(p, &v, 2);
    }
}

// The indices of the sub-mesh that lie inside the index bytes.
uint32_t StoredIndexCount(const MeshGeometryData& g, const SubMesh& sm)
{
    const uint64_t size = g.indexBuffer.size();
    // Tested first because the subtraction below would wrap for a start past the end. With 100
    // bytes, start 90 and 16-bit indices, a sub-mesh claiming 12 indices has 5.
    if (sm.firstByte >= size)
        return 0;
    const uint64_t available = (size - sm.firstByte) / g.GetIndexSize();
    return uint32_t(std::min<uint64_t>(sm.indexCount, available));
}

AABB BoxToAABB(const MinMaxAABB& box)
{
    return AABB(box.GetCenter(), box.GetExtent());
}
}

// ---------------------------------------------------------------------------
// Layout and formats

VertexStreamsLayout Mesh::GetVertexStreamLayout(uint32_t channelMask) const
{
    // Without blend indices or blend shapes the present layout is kept. Otherwise the channels are
    // spread over separate streams: position, normal and tangent in the first, colour and
    // coordinates next, skin data last.
    if ((channelMask & (1u << kVertexChannelBlendIndices)) == 0 && m_Shapes.channels.empty())
        return m_Geometry->vertexData.GetStreamsLayout();
    VertexStreamsLayout layout;
    // The mask covers bits 3 to 11, the colour and the eight coordinate sets. When none is present
    // the skin data moves up to stream 1, leaving no empty stream between.
    const bool attributes = (channelMask & 0x0FF8u) != 0;
    const uint32_t attributeStream = attributes ? 1 : 0;
    const uint32_t skinStream = attributes ? 2 : 1;
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const uint32_t stream = i <= kVertexChannelTangent ? 0 : i <= kVertexChannelTexCoord7 ? attributeStream : skinStream;
        // The stream goes in the high four bits and the channel in the low four: channel 13 in
        // stream 2 gives 0x2D.
        layout.channels[i] = uint8_t(stream << 4 | i);
    }
    return layout;
}

// Turns the wanted channel mask into channels to add and to remove. From current 0111 to wanted
// 1001, bit 3 is added and bits 1 and 2 are removed. Extra channels are passed on even if already
// present, so that they can take the given format.
void Mesh::ResizeVertexData(uint32_t vertexCount, uint32_t channelMask, uint32_t extraChannels,
                            const VertexChannelFormats& formats, const VertexStreamsLayout& layout)
{
    const VertexData& vd = m_Geometry->vertexData;
    const uint32_t current = vd.GetChannelMask();
    // Leaves before unsharing, so a call that changes nothing does not split off the geometry.
    if (vertexCount == vd.GetVertexCount() && channelMask == current && extraChannels == 0)
        return;
    UnshareGeometry();
    // Goes through m_Geometry again because the reference taken above may still point at the
    // geometry that was shared.
    m_Geometry->vertexData.Resize(vertexCount, extraChannels | (channelMask & ~current), current & ~channelMask, layout, formats);
    m_DirtyFlags |= kMeshDirtyVertices;
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channelMask)
{
    ResizeVertexData(vertexCount, channelMask, 0, kDefaultChannelFormats, GetVertexStreamLayout(channelMask));
}

void Mesh::ResizeVerticesWithFormats(uint32_t vertexCount, uint32_t channelMask, uint32_t extraChannels,
                                     const VertexChannelFormats& formats)
{
    ResizeVertexData(vertexCount, channelMask, extraChannels, formats, GetVertexStreamLayout(channelMask));
}

// Adds channels in their default formats at the present vertex count. Like SetChannelFormat and
// RemoveChannels it sets no dirty flag and sends no message; that is left to the caller.
void Mesh::AddChannels(uint32_t mask)
{
    UnshareGeometry();
    VertexData& vd = m_Geometry->vertexData;
    vd.Resize(vd.GetVertexCount(), mask, 0, GetVertexStreamLayout(vd.GetChannelMask() | mask), kDefaultChannelFormats);
}

void Mesh::SetChannelFormat(uint32_t channel, uint32_t format, uint32_t dimension)
{
    UnshareGeometry();
    VertexData& vd = m_Geometry->vertexData;
    // Just the named channel's entry is filled in, as no other channel is in the mask handed to
    // Resize.
    VertexChannelFormats formats{};
    formats.channels[channel].format = uint8_t(format);
    formats.channels[channel].dimension = uint8_t(dimension);
    vd.Resize(vd.GetVertexCount(), 1u << channel, 0, GetVertexStreamLayout(vd.GetChannelMask() | (1u << channel)), formats);
}

void Mesh::RemoveChannels(uint32_t mask)
{
    UnshareGeometry();
    VertexData& vd = m_Geometry->vertexData;
    // The layout is chosen from the channels that remain, since dropping the blend indices can
    // change which layout applies.
    vd.Resize(vd.GetVertexCount(), 0, mask, GetVertexStreamLayout(vd.GetChannelMask() & ~mask), kDefaultChannelFormats);
}

// ---------------------------------------------------------------------------
// Readers

void Mesh::GetPositions(Vector3f* out) const
{
    // The output needs room for one position per vertex and keeps its old contents when the mesh
    // has no vertex bytes.
    ReadVertexChannel(m_Geometry->vertexData, kVertexChannelPosition, kVertexFormatFloat32, 3, out);
}

void Mesh::GetUVs(uint32_t set, float* out, uint32_t dimension) const
{
    // A set or width out of range returns silently with the output unchanged. The width may differ
    // from the stored one, as the read converts.
    if (set > 7 || dimension < 1 || dimension > 4)
        return;
    ReadVertexChannel(m_Geometry->vertexData, kVertexChannelTexCoord0 + set, kVertexFormatFloat32, dimension, out);
}

void Mesh::GetColors32(uint8_t* out) const
{
    VertexData& vd = m_Geometry->vertexData;
    uint32_t stride = 0;
    // Colours already stored as four bytes are copied directly; other formats, such as the floats
    // stored by SetColors, take the converting read below.
    if (const uint8_t* p = VertexChannelPointer(vd, kVertexChannelColor, kVertexFormatColorUNorm8, 4, stride))
    {
        for (uint32_t i = 0; i < vd.GetVertexCount(); ++i, p += stride)
            std::memcpy(out + 4 * i, p, 4);
        return;
    }
    ReadVertexChannel(vd, kVertexChannelColor, kVertexFormatColorUNorm8, 4, out);
}

void Mesh::GetColors(float* out) const
{
    VertexData& vd = m_Geometry->vertexData;
    uint32_t stride = 0;
    // Byte colours are scaled here, 255 to 1.0 and 51 to 0.2; anything else goes through the
    // converting read.
    if (const uint8_t* p = VertexChannelPointer(vd, kVertexChannelColor, kVertexFormatColorUNorm8, 4, stride))
    {
        for (uint32_t i = 0; i < vd.GetVertexCount(); ++i, p += stride)
            for (uint32_t k = 0; k < 4; ++k)
                out[4 * i + k] = float(p[k]) / 255.0f;
        return;
    }
    ReadVertexChannel(vd, kVertexChannelColor, kVertexFormatFloat32, 4, out);
}

// ---------------------------------------------------------------------------
// Setters

bool Mesh::RefuseChannelSize(uint32_t channel, const void* values, uint32_t count) const
{
    // Returns true to refuse. Null or zero is let through because the setters treat it as a
    // request to remove the channel.
    if (values == nullptr || count == 0 || count == GetVertexCount())
        return false;
    ErrorStringWithInstanceID(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                                           "Mesh.vertices array.",
                                           kChannelNames[channel]),
                              GetInstanceID());
    return true;
}

void Mesh::FinishChannelRemoval(uint32_t channel)
{
    RemoveChannels(1u << channel);
    // Coordinate sets report through SetChannelsDirty, the same way SetUVs ends; the other
    // channels mark the vertices and notify directly.
    if (channel >= kVertexChannelTexCoord0 && channel <= kVertexChannelTexCoord7)
        SetChannelsDirty(1u << channel, false);
    else
    {
        m_DirtyFlags |= kMeshDirtyVertices;
        NotifyUsers(kMsgOnDidModifyMesh);
    }
}

// Sets the vertex count that the other channel setters must match, so it has to be called before
// them when the count changes.
bool Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (positions == nullptr)
        count = 0;
    const uint32_t oldCount = GetVertexCount();
    // Shrinking below a vertex that is still indexed would leave triangles pointing past the data.
    // Refused before anything is changed; callers that shrink a mesh clear or replace the indices
    // first.
    if (count < oldCount && !AreIndicesBelow(count))
    {
        ErrorStringWithInstanceID("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                  "referenced by the triangles array.",
                                  GetInstanceID());
        return false;
    }
    UnshareGeometry();
    const uint32_t mask = GetAvailableChannels() | kPositionBit;
    if (count != oldCount)
    {
        ResizeVertexData(count, mask, 0, kDefaultChannelFormats, GetVertexStreamLayout(mask));
        const uint32_t others = GetAvailableChannels() & ~kPositionBit;
        // Growing from 100 to 120 vertices gives the last 20 default values in the other channels.
        // A mesh that had no vertices skips this step.
        if (count > oldCount && oldCount != 0 && others != 0)
            m_Geometry->vertexData.SetChannelsToDefault(oldCount, count - oldCount, others);
    }
    VertexData& vd = m_Geometry->vertexData;
    uint32_t stride = 0;
    // The position channel may be missing or stored in another format, and the raw copy below
    // would then write nothing.
    if ((vd.GetChannelMask() & kPositionBit) == 0 ||
        VertexChannelPointer(vd, kVertexChannelPosition, kVertexFormatFloat32, 3, stride) == nullptr)
        AddChannels(kPositionBit);
    CopyIntoChannel(m_Geometry->vertexData, kVertexChannelPosition, kVertexFormatFloat32, 3, positions, 12, count);
    m_DirtyFlags |= kMeshDirtyVertices;
    // The collision data and the cached bone bounds were derived from the old positions.
    m_CollisionMesh.MarkForRebake();
    m_CachedBonesBounds.clear_dealloc();
    NotifyUsers(kMsgOnDidModifyMesh);
    // Bounds are recomputed here just for a changed count. After moving vertices at the same count
    // the caller has to do it.
    if (count != oldCount)
        RecalculateBounds();
    return true;
}

// Null or an empty array removes the channel, and a count that differs from the vertex count is
// refused; the tangent, coordinate and colour setters follow the same pattern.
bool Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    UnshareGeometry();
    if (normals == nullptr || count == 0)
    {
        FinishChannelRemoval(kVertexChannelNormal);
        return true;
    }
    if (RefuseChannelSize(kVertexChannelNormal, normals, count))
        return false;
    // Done even if the mesh has normals already, to ask for the default format before the raw
    // copy.
    AddChannels(1u << kVertexChannelNormal);
    CopyIntoChannel(m_Geometry->vertexData, kVertexChannelNormal, kVertexFormatFloat32, 3, normals, 12, count);
    m_DirtyFlags |= kMeshDirtyVertices;
    NotifyUsers(kMsgOnDidModifyMesh);
    return true;
}

bool Mesh::SetTangents(const float* tangents, uint32_t count)
{
    UnshareGeometry();
    if (tangents == nullptr || count == 0)
    {
        FinishChannelRemoval(kVertexChannelTangent);
        return true;
    }
    if (RefuseChannelSize(kVertexChannelTangent, tangents, count))
        return false;
    AddChannels(1u << kVertexChannelTangent);
    // Four floats per vertex, hence 16 bytes per element.
    CopyIntoChannel(m_Geometry->vertexData, kVertexChannelTangent, kVertexFormatFloat32, 4, tangents, 16, count);
    m_DirtyFlags |= kMeshDirtyVertices;
    NotifyUsers(kMsgOnDidModifyMesh);
    return true;
}

bool Mesh::SetUVs(uint32_t set, const float* values, uint32_t dimension, uint32_t count)
{
    if (set > 7 || dimension < 1 || dimension > 4)
        return false;
    const uint32_t channel = kVertexChannelTexCoord0 + set;
    UnshareGeometry();
    if (values == nullptr || count == 0)
    {
        FinishChannelRemoval(channel);
        return true;
    }
    if (RefuseChannelSize(channel, values, count))
        return false;
    // The width is the caller's choice, so the channel is set to exactly that format instead of
    // the default. Two components make 8 bytes per vertex in the copy below.
    SetChannelFormat(channel, kVertexFormatFloat32, dimension);
    CopyIntoChannel(m_Geometry->vertexData, channel, kVertexFormatFloat32, dimension, values, 4 * dimension, count);
    SetChannelsDirty(1u << channel, false);
    return true;
}

bool Mesh::SetColors32(const uint8_t* colors, uint32_t count)
{
    UnshareGeometry();
    if (colors == nullptr || count == 0)
    {
        FinishChannelRemoval(kVertexChannelColor);
        return true;
    }
    if (RefuseChannelSize(kVertexChannelColor, colors, count))
        return false;
    // Asks for the default colour format; the copy below writes only if that leaves four
    // normalized bytes per colour.
    AddChannels(1u << kVertexChannelColor);
    CopyIntoChannel(m_Geometry->vertexData, kVertexChannelColor, kVertexFormatColorUNorm8, 4, colors, 4, count);
    m_DirtyFlags |= kMeshDirtyVertices;
    NotifyUsers(kMsgOnDidModifyMesh);
    return true;
}

bool Mesh::SetColors(const float* colors, uint32_t count)
{
    UnshareGeometry();
    if (colors == nullptr || count == 0)
    {
        FinishChannelRemoval(kVertexChannelColor);
        return true;
    }
    if (RefuseChannelSize(kVertexChannelColor, colors, count))
        return false;
    // Stores the colours as full floats, so values outside 0 to 1 survive, at 16 bytes per vertex
    // instead of 4.
    SetChannelFormat(kVertexChannelColor, kVertexFormatFloat32, 4);
    CopyIntoChannel(m_Geometry->vertexData, kVertexChannelColor, kVertexFormatFloat32, 4, colors, 16, count);
    m_DirtyFlags |= kMeshDirtyVertices;
    NotifyUsers(kMsgOnDidModifyMesh);
    return true;
}

// ---------------------------------------------------------------------------
// Indices

const uint8_t* Mesh::GetSubMeshIndexData(uint32_t subMesh) const
{
    // The sub-mesh number is not checked here and must be below the sub-mesh count. The pointer
    // holds until the index bytes are next resized or replaced.
    const SubMesh& sm = m_Geometry->subMeshes[subMesh];
    if (sm.firstByte >= m_Geometry->indexBuffer.size())
        return nullptr;
    return m_Geometry->indexBuffer.data() + sm.firstByte;
}

void Mesh::GetIndices(dynamic_array<uint32_t>& out, uint32_t subMesh, bool applyBaseVertex) const
{
    // Cleared before the check, so a failed call leaves an empty list and not the previous
    // contents.
    out.clear();
    if (!CheckSubMeshIndex(subMesh))
    {
        ErrorStringWithInstanceID("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const MeshGeometryData& g = *m_Geometry;
    const SubMesh& sm = g.subMeshes[subMesh];
    const uint32_t n = StoredIndexCount(g, sm);
    const bool wide = g.indexFormat == kMeshIndexFormat32;
    // The sum is held in 32 bits even for 16-bit meshes: index 65000 with base vertex 1000 gives
    // 66000.
    const uint32_t add = applyBaseVertex ? sm.baseVertex : 0;
    if (n == 0)
        return;
    out.resize_uninitialized(n);
    const uint8_t* p = g.indexBuffer.data() + sm.firstByte;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = ReadIndex(p + i * g.GetIndexSize(), wide) + add;
}

namespace
{
// Appends the sub-mesh's triangles; false for lines and points.
bool AppendSubMeshTriangles(const Mesh& mesh, uint32_t subMesh, bool applyBaseVertex, dynamic_array<uint32_t>& out)
{
    const SubMesh& sm = mesh.GetSubMesh(subMesh);
    // Relies on the topology numbering, in which triangles, strips and quads come before lines.
    if (sm.topology >= kMeshTopologyLines)
    {
        ErrorStringWithInstanceID("Failed getting triangles. Submesh topology is lines or points.", mesh.GetInstanceID());
        return false;
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(indices, subMesh, false);
    const size_t start = out.size();
    const uint32_t n = uint32_t(indices.size());
    if (sm.topology == kMeshTopologyTriangles)
        out.insert(out.end(), indices.data(), indices.data() + n);
    else if (sm.topology == kMeshTopologyQuads)
    {
        // Splits a quad 0 1 2 3 into 0 1 2 and 0 2 3, keeping its winding. A remainder of fewer
        // than four indices is dropped.
        for (uint32_t q = 0; q + 3 < n; q += 4)
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                out.push_back(indices[q + k]);
    }
    else
        AppendStripTriangles32(indices.data(), n, out);
    // Starts at the first index appended here: earlier ones in the list belong to other sub-meshes
    // and have their own base vertex applied.
    if (applyBaseVertex && sm.baseVertex != 0)
        for (size_t i = start; i < out.size(); ++i)
            out[i] += sm.baseVertex;
    return true;
}
}

void Mesh::GetTriangles(dynamic_array<uint32_t>& out, uint32_t subMesh, bool applyBaseVertex) const
{
    out.clear();
    if (!CheckSubMeshIndex(subMesh))
    {
        ErrorStringWithInstanceID("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    AppendSubMeshTriangles(*this, subMesh, applyBaseVertex, out);
}

void Mesh::GetAllTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    // The base vertex is applied so that triangles of all sub-meshes share one vertex numbering. A
    // sub-mesh of lines or points logs an error and is left out, and the walk goes on.
    for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
        AppendSubMeshTriangles(*this, i, true, out);
}

// Replaces one sub-mesh's indices inside the shared index buffer. All refusals come before the
// first change to the buffer, so a failed call leaves the old indices in place.
bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t flags,
                      uint32_t baseVertex)
{
    UnshareGeometry();
    const bool onlyResize = (flags & kMeshIndicesOnlyResize) != 0;
    const bool source16 = (flags & kMeshIndicesSource16) != 0;
    // With the resize flag no source is read, so a null pointer is allowed there.
    if (indices == nullptr && count != 0 && !onlyResize)
    {
        ErrorStringWithInstanceID("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (!CheckSubMeshIndex(subMesh))
    {
        ErrorStringWithInstanceID("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorStringWithInstanceID("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                                  GetInstanceID());
        return false;
    }
    // The width of the source comes from the flag and is independent of the mesh's own index
    // width.
    auto sourceIndex = [&](uint32_t i) -> uint32_t {
        return source16 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
    };
    const uint32_t vertexCount = GetVertexCount();
    if (!onlyResize && (flags & kMeshIndicesDontCheckRange) == 0)
        for (uint32_t i = 0; i < count; ++i)
            if (uint64_t(sourceIndex(i)) + baseVertex >= vertexCount)
            {
                ErrorStringWithInstanceID(FormatString("Failed setting triangles. Some indices are referencing out of bounds "
                                                       "vertices. IndexCount: %d, VertexCount: %d",
                                                       int(count), int(vertexCount)),
                                          GetInstanceID());
                return false;
            }
    MeshGeometryData& g = *m_Geometry;
    const bool wide = g.indexFormat == kMeshIndexFormat32;
    // A 16-bit mesh cannot hold wider indices; keeping their low bits would
    // draw other vertices than asked for.
    if (!onlyResize && !source16 && !wide)
        for (uint32_t i = 0; i < count; ++i)
            if (sourceIndex(i) > 0xFFFFu)
            {
                ErrorStringWithInstanceID(FormatString("Failed setting triangles. Index %u does not fit the mesh's 16-bit "
                                                       "index format.",
                                                       sourceIndex(i)),
                                          GetInstanceID());
                return false;
            }

    const uint32_t indexSize = g.GetIndexSize();
    SubMesh& sm = g.subMeshes[subMesh];
    // Start and old length are clamped to the bytes that exist, which keeps the erase and insert
    // below inside the buffer.
    const size_t first = std::min<size_t>(sm.firstByte, g.indexBuffer.size());
    const size_t oldBytes = std::min<size_t>(size_t(sm.indexCount) * indexSize, g.indexBuffer.size() - first);
    const size_t newBytes = size_t(count) * indexSize;
    // Resizes the sub-mesh's section in place so later sub-meshes keep their bytes. With 16-bit
    // indices at byte 12, going from 6 to 9 indices inserts 6 zero bytes at byte 24.
    if (newBytes < oldBytes)
        g.indexBuffer.erase(g.indexBuffer.data() + first + newBytes, g.indexBuffer.data() + first + oldBytes);
    else if (newBytes > oldBytes)
    {
        dynamic_array<uint8_t> zeros(newBytes - oldBytes, uint8_t(0), kMemTempAlloc);
        g.indexBuffer.insert(g.indexBuffer.data() + first + oldBytes, zeros.data(), zeros.data() + zeros.size());
    }
    sm.firstByte = uint32_t(first);
    sm.indexCount = count;
    sm.topology = topology;
    // Later sections have moved, so each start is rebuilt from the end of the one before; in that
    // example the next one starts at byte 30. This needs the sub-meshes to lie in the buffer in
    // their own order.
    for (uint32_t i = subMesh + 1; i < GetSubMeshCount(); ++i)
        g.subMeshes[i].firstByte = g.subMeshes[i - 1].firstByte + g.subMeshes[i - 1].indexCount * indexSize;

    if (!onlyResize)
        for (uint32_t i = 0; i < count; ++i)
            WriteIndex(g.indexBuffer.data() + first + size_t(i) * indexSize, wide, sourceIndex(i));

    // For indices covering the whole mesh the vertex range and box are taken from the mesh, which
    // saves scanning the indices.
    if ((flags & kMeshIndicesWholeMesh) != 0)
    {
        SubMesh& whole = g.subMeshes[0];
        whole.baseVertex = baseVertex;
        whole.firstVertex = 0;
        whole.vertexCount = vertexCount;
        whole.localAABB = m_LocalAABB;
    }
    else
    {
        sm.baseVertex = baseVertex;
        // Runs after the indices are written, because it reads them back to find the lowest and
        // highest vertex. The bounds follow from the same indices.
        UpdateSubMeshVertexRange(subMesh);
        if ((flags & kMeshIndicesDontRecalculateBounds) == 0)
            RecalculateSubMeshBounds(subMesh);
    }
    m_CollisionMesh.MarkForRebake();
    m_DirtyFlags |= kMeshDirtyIndices;
    m_CachedBonesBounds.clear_dealloc();
    NotifyUsers(kMsgOnDidModifyMesh);
    return true;
}

bool Mesh::SetIndexFormat(int32_t format)
{
    if (format == m_Geometry->indexFormat)
        return true;
    if (format != kMeshIndexFormat16 && format != kMeshIndexFormat32)
    {
        ErrorStringWithInstanceID(FormatString("Failed setting the index format. %d is not an index format.", int(format)),
                                  GetInstanceID());
        return false;
    }
    // The indices and sub-meshes stay; only their width changes. A narrower
    // index would draw other vertices than stored, so that change is refused
    // before anything is touched.
    const MeshGeometryData& source = *m_Geometry;
    const bool fromWide = source.indexFormat == kMeshIndexFormat32;
    const uint32_t fromSize = source.GetIndexSize();
    const size_t count = source.indexBuffer.size() / fromSize;
    // Narrowing checks all stored indices, without their base vertex: 65535 still fits, 65536 is
    // refused.
    if (fromWide)
        for (size_t i = 0; i < count; ++i)
            if (const uint32_t index = ReadIndex(source.indexBuffer.data() + i * fromSize, true); index > 0xFFFFu)
            {
                ErrorStringWithInstanceID(FormatString("Failed setting the index format. Index %u does not fit the 16-bit "
                                                       "index format; the mesh keeps 32-bit indices.",
                                                       index),
                                          GetInstanceID());
                return false;
            }
    // Comes after the refusals, so a failed change does not split off shared geometry.
    UnshareGeometry();
    MeshGeometryData& g = *m_Geometry;
    const uint32_t toSize = fromWide ? 2u : 4u;
    // Uses the old buffer's memory label because the two are swapped afterwards and this one
    // becomes the mesh's.
    dynamic_array<uint8_t> converted(count * toSize, uint8_t(0), g.indexBuffer.get_memory_label());
    for (size_t i = 0; i < count; ++i)
        WriteIndex(converted.data() + i * toSize, !fromWide, ReadIndex(g.indexBuffer.data() + i * fromSize, fromWide));
    g.indexBuffer.swap(converted);
    for (SubMesh& sm : g.subMeshes)
    {
        // Converts a byte position by way of the index number: byte 12 of 16-bit data is index 6,
        // which is byte 24 at 32 bits.
        sm.firstByte = uint32_t(uint64_t(sm.firstByte / fromSize) * toSize);
        // The converted range refers to indices of the old width and is emptied.
        sm.convertedFirstByte = 0;
        sm.convertedIndexCount = 0;
    }
    g.indexFormat = format;
    m_DirtyFlags |= kMeshDirtyIndices;
    NotifyUsers(kMsgOnDidModifyMesh);
    return true;
}

// Resizes the raw index bytes alone, filling new ones with zero. Sub-mesh records and dirty flags
// are not touched, so the caller has to bring them in line.
void Mesh::SetIndexCount(uint32_t count)
{
    const size_t bytes = size_t(count) * m_Geometry->GetIndexSize();
    if (bytes == m_Geometry->indexBuffer.size())
        return;
    UnshareGeometry();
    m_Geometry->indexBuffer.resize_initialized(bytes, 0);
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    UnshareGeometry();
    MeshGeometryData& g = *m_Geometry;
    if (count == 0)
    {
        g.indexBuffer.clear_dealloc();
        g.subMeshes.clear_dealloc();
        return;
    }
    if (count < g.subMeshes.size())
    {
        // Cuts the buffer where the first removed sub-mesh begins. With starts 0, 12 and 30, going
        // down to two leaves 30 bytes. It relies on the sub-meshes being stored in order.
        g.indexBuffer.resize_uninitialized(std::min<size_t>(g.subMeshes[count].firstByte, g.indexBuffer.size()));
        g.subMeshes.resize_uninitialized(count);
        return;
    }
    if (count > g.subMeshes.size())
    {
        // New sub-meshes are empty and start at the end of the buffer, the place where SetIndices
        // then inserts their bytes.
        SubMesh fresh;
        fresh.firstByte = uint32_t(g.indexBuffer.size());
        g.subMeshes.resize_initialized(count, fresh);
        if (recalculateBounds)
            RecalculateBounds();
    }
}

void Mesh::UpdateSubMeshVertexRange(uint32_t subMesh)
{
    UnshareGeometry();
    SubMesh& sm = m_Geometry->subMeshes[subMesh];
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    GetIndices(indices, subMesh, false);
    // An empty sub-mesh also loses its base vertex, including one that SetIndices has just stored.
    if (indices.empty())
    {
        sm.baseVertex = sm.firstVertex = sm.vertexCount = 0;
        return;
    }
    uint32_t lo = indices[0], hi = indices[0];
    for (uint32_t v : indices)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The range is in stored index values, without the base vertex: indices 4, 7 and 5 give first
    // 4 and count 4, with the unused 6 included.
    sm.firstVertex = lo;
    sm.vertexCount = hi - lo + 1;
}

bool Mesh::AreIndicesBelow(uint32_t vertexCount) const
{
    const MeshGeometryData& g = *m_Geometry;
    // A mesh without indices refers to no vertex, so even a vertex count of zero passes.
    if (g.indexBuffer.empty())
        return true;
    const bool wide = g.indexFormat == kMeshIndexFormat32;
    for (const SubMesh& sm : g.subMeshes)
    {
        const uint32_t n = StoredIndexCount(g, sm);
        const uint8_t* p = g.indexBuffer.data() + sm.firstByte;
        // The base vertex counts, added in 64 bits so that the sum cannot wrap below the limit.
        for (uint32_t i = 0; i < n; ++i)
            if (uint64_t(ReadIndex(p + i * g.GetIndexSize(), wide)) + sm.baseVertex >= vertexCount)
                return false;
    }
    return true;
}

bool Mesh::AreSubMeshesSound() const
{
    const MeshGeometryData& g = *m_Geometry;
    // Tested first, since the index size used in the checks below depends on the format.
    if (g.indexFormat != kMeshIndexFormat16 && g.indexFormat != kMeshIndexFormat32)
        return false;
    for (const SubMesh& sm : g.subMeshes)
    {
        if (sm.topology < kMeshTopologyTriangles || sm.topology > kMeshTopologyPoints)
            return false;
        // The end is computed in 64 bits, so a huge index count cannot wrap and appear to fit.
        if (uint64_t(sm.firstByte) + uint64_t(sm.indexCount) * g.GetIndexSize() > g.indexBuffer.size())
            return false;
    }
    // Meshes whose bytes live elsewhere (streamed or freed) have none to check.
    if (g.vertexData.GetDataPtr() == nullptr && g.vertexData.GetVertexCount() == 0 && g.indexBuffer.empty())
        return true;
    return AreIndicesBelow(g.vertexData.GetVertexCount()) || g.indexBuffer.empty();
}

uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    for (const SubMesh& sm : m_Geometry->subMeshes)
    {
        // Uses the recorded index count and not the bytes present, so it also works when the index
        // bytes are not in memory.
        const uint32_t n = sm.indexCount;
        switch (sm.topology)
        {
        case kMeshTopologyTriangles: total += n / 3; break;
        // A strip of 5 indices makes 3 triangles. Fewer than 2 must be caught, as the unsigned
        // subtraction would wrap; the line strip guards against zero for the same reason.
        case kMeshTopologyTriangleStrip: total += n < 2 ? 0 : n - 2; break;
        // Quads count as the two triangles they are split into, so 8 indices give 4.
        case kMeshTopologyQuads: total += 2 * (n / 4); break;
        case kMeshTopologyLines: total += n / 2; break;
        case kMeshTopologyLineStrip: total += n == 0 ? 0 : n - 1; break;
        case kMeshTopologyPoints: total += n; break;
        default: break;
        }
    }
    return total;
}

MeshDrawRange Mesh::GetSubMeshDrawRange(uint32_t subMesh, bool replaceStrips) const
{
    const SubMesh& sm = m_Geometry->subMeshes[subMesh];
    MeshDrawRange range;
    range.topology = sm.topology;
    range.firstByte = sm.firstByte;
    range.indexCount = sm.indexCount;
    range.baseVertex = sm.baseVertex;
    range.firstVertex = sm.firstVertex;
    range.vertexCount = sm.vertexCount;
    // The converted triangle list stands in for quads when strips are not being replaced, and for
    // strips when they are. Base vertex and vertex range stay the sub-mesh's own. After
    // SetIndexFormat the converted count is 0, so the range is empty until it is filled again.
    if ((!replaceStrips && sm.topology == kMeshTopologyQuads) || (replaceStrips && sm.topology == kMeshTopologyTriangleStrip))
    {
        range.topology = kMeshTopologyTriangles;
        range.firstByte = sm.convertedFirstByte;
        range.indexCount = sm.convertedIndexCount;
    }
    return range;
}

void Mesh::SwapIndexBytes()
{
    UnshareGeometry();
    dynamic_array<uint8_t>& bytes = m_Geometry->indexBuffer;
    const uint32_t size = m_Geometry->GetIndexSize();
    // Reverses the bytes within each index to change its byte order: 12 34 becomes 34 12. A second
    // call restores the data, and an incomplete index at the end is left alone.
    for (size_t i = 0; i + size <= bytes.size(); i += size)
        std::reverse(bytes.data() + i, bytes.data() + i + size);
}

// ---------------------------------------------------------------------------
// Bounds and normals

void Mesh::ComputeBounds()
{
    UnshareGeometry();
    MinMaxAABB box;
    const uint32_t n = GetVertexCount();
    // Without its vertex bytes (freed after upload, or streamed) a mesh has
    // nothing to compute bounds from and keeps the ones it has.
    if (n != 0 && GetVertexData().GetDataPtr() == nullptr)
        return;
    if (n != 0)
    {
        dynamic_array<Vector3f> positions(n, Vector3f(0, 0, 0), kMemTempAlloc);
        GetPositions(positions.data());
        for (const Vector3f& p : positions)
            box.Encapsulate(p);
        // Blend shape vertices hold offsets, so they are added to the base position. This widens
        // the box to take in each offset at full weight by itself; indices past the vertex count
        // are ignored.
        for (const BlendShapeVertex& v : m_Shapes.vertices)
            if (v.index < n)
                box.Encapsulate(positions[v.index] + v.vertex);
        m_LocalAABB = BoxToAABB(box);
    }
    else
        m_LocalAABB = AABB::zero();
    // Sends no message itself, so RecalculateBounds can notify once after all the boxes are done.
    for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
        ComputeSubMeshBounds(i);
}

void Mesh::ComputeSubMeshBounds(uint32_t subMesh)
{
    UnshareGeometry();
    SubMesh& sm = m_Geometry->subMeshes[subMesh];
    if (sm.indexCount == 0)
    {
        sm.localAABB = AABB::zero();
        return;
    }
    const uint32_t n = GetVertexCount();
    // Without vertex bytes the old box is kept, as in ComputeBounds.
    if (GetVertexData().GetDataPtr() == nullptr)
        return;
    dynamic_array<Vector3f> positions(n, Vector3f(0, 0, 0), kMemTempAlloc);
    GetPositions(positions.data());
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // The base vertex is applied because the values index the whole position array.
    GetIndices(indices, subMesh, true);
    MinMaxAABB box;
    for (uint32_t v : indices)
        if (v < n)
            box.Encapsulate(positions[v]);
    sm.localAABB = BoxToAABB(box);
}

void Mesh::RecalculateBounds()
{
    ComputeBounds();
    NotifyBoundsChanged();
}

void Mesh::RecalculateSubMeshBounds(uint32_t subMesh)
{
    ComputeSubMeshBounds(subMesh);
    NotifyBoundsChanged();
}

// Replaces the mesh's box alone; the boxes of the sub-meshes stay as they are.
void Mesh::SetBounds(const AABB& box)
{
    m_LocalAABB = box;
    NotifyBoundsChanged();
}

void Mesh::RecalculateNormals()
{
    UnshareGeometry();
    // With no vertex bytes the count becomes 0 and the work is skipped, but the mesh is still
    // marked dirty and its users notified.
    const uint32_t n = GetVertexData().GetDataPtr() != nullptr ? GetVertexCount() : 0;
    if (n != 0)
    {
        // Makes room for the normals before the raw copy at the end, which writes nothing if the
        // channel is missing.
        AddChannels(kPositionBit | (1u << kVertexChannelNormal));
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        GetAllTriangles(triangles);
        dynamic_array<Vector3f> positions(n, Vector3f(0, 0, 0), kMemTempAlloc);
        GetPositions(positions.data());
        dynamic_array<Vector3f> normals(n, Vector3f(0, 0, 0), kMemTempAlloc);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            if (i0 >= n || i1 >= n || i2 >= n)
                continue;
            // Left unnormalized on purpose of weighting: the cross product's length is twice the
            // triangle's area, so large faces count for more at a shared vertex. Vertices that are
            // duplicated along a seam get separate normals.
            const Vector3f face = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
            normals[i0] += face;
            normals[i1] += face;
            normals[i2] += face;
        }
        for (Vector3f& v : normals)
        {
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            // A vertex used by no triangle, or whose faces cancel out, keeps a zero normal instead
            // of being divided by zero.
            if (length > 0.0f)
                v = v / length;
        }
        CopyIntoChannel(m_Geometry->vertexData, kVertexChannelNormal, kVertexFormatFloat32, 3, normals.data(), 12, n);
    }
    m_DirtyFlags |= kMeshDirtyVertices;
    NotifyUsers(kMsgOnDidModifyMesh);
}

float Mesh::GetMeshMetric(int32_t uvSet) const
{
    // Metrics exist for the first two coordinate sets; any other number logs an error and gives a
    // neutral 1.
    if (uvSet == 0 || uvSet == 1)
        return m_MeshMetrics[uvSet];
    ErrorStringWithInstanceID(FormatString("Invalid uvSetIndex %d for GetMeshMetric on %s", int(uvSet), GetName()),
                              GetInstanceID());
    return 1.0f;
}
