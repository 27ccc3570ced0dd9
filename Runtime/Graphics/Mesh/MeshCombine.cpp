/*
 * Copies one sub-mesh from each of several source meshes into a single destination mesh,
 * optionally moved by a matrix per instance. CombineMeshes drops instances it cannot use and
 * settles the index width, then runs the vertex pass and after it the index pass. That order
 * matters: the vertex pass clears the destination, and the setters it calls give it its new vertex
 * count. Both passes walk the same instance list and size each instance with VertexRange, so the
 * running vertex offset of one matches the other. Bounds and the device vertex format are brought
 * up to date last.
 */
#include "Runtime/Graphics/Mesh/MeshCombine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexChannelAccess.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    const uint32_t kTexCoordCount = 8;

    // The comparison is exact because it looks for the untouched default of CombineInstance; a
    // scale of 1.00001 still goes through the remapping.
    bool IsIdentityScaleOffset(const Vector4f& v) { return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f; }

    // A null mesh counts as having no channels, which lets SourceOf pass additionalStreams without
    // testing it.
    bool HasChannel(const Mesh* mesh, uint32_t channel)
    {
        return mesh != nullptr && (mesh->GetAvailableChannels() & (1u << channel)) != 0;
    }

    // The mesh that supplies a channel: the additional streams when they have it.
    const Mesh* SourceOf(const CombineInstance& instance, uint32_t channel)
    {
        // The fallback is returned even when that mesh lacks the channel too, so callers still
        // need HasChannel on the result.
        return HasChannel(instance.additionalStreams, channel) ? instance.additionalStreams : instance.mesh;
    }

    // An absent channel gives 0, so taking the maximum over the instances ignores meshes without
    // it.
    uint32_t Dimension(const Mesh* mesh, uint32_t channel)
    {
        return HasChannel(mesh, channel) ? mesh->GetVertexData().GetChannel(channel).GetDimension() : 0;
    }

    // The typed view of a source channel; null when its format differs.
    const uint8_t* SourceChannel(const Mesh& mesh, uint32_t channel, uint32_t format, uint32_t dimension, uint32_t& stride)
    {
        // The cast is there because VertexChannelPointer takes a mutable VertexData; the result is
        // const again, and nothing is written through it. The stride is set only when the result
        // is not null.
        return VertexChannelPointer(const_cast<VertexData&>(mesh.GetVertexData()), channel, format, dimension, stride);
    }

    // 0 no scale, 1 uniform (scale in out), 2 non-uniform; tolerance 0.00001.
    int ClassifyScale(const Matrix3x3f& m, float& uniformScale)
    {
        // Compares the lengths of the three axes stored as consecutive triples. Scales (1,1,1)
        // give 0, (2,2,2) give 1 with uniformScale 2, and (1,2,1) give 2. For result 2
        // uniformScale is just the first length and must not be used. Lengths lose the sign, so a
        // mirrored unit matrix also gives 0.
        const float eps = 0.00001f;
        float lengths[3];
        for (int c = 0; c < 3; ++c)
            lengths[c] = std::sqrt(m.m_Data[3 * c] * m.m_Data[3 * c] + m.m_Data[3 * c + 1] * m.m_Data[3 * c + 1] +
                                   m.m_Data[3 * c + 2] * m.m_Data[3 * c + 2]);
        uniformScale = lengths[0];
        if (std::fabs(lengths[0] - lengths[1]) > eps || std::fabs(lengths[0] - lengths[2]) > eps)
            return 2;
        return std::fabs(lengths[0] - 1.0f) > eps ? 1 : 0;
    }

    // The sign of the triple product tells the handedness. For identity, X cross Y is (0,0,1) and
    // the dot with Z is 1; with X negated it is -1, so mirrored. Two negated axes cancel out.
    bool IsMirrored(const Matrix4x4f& m) { return Dot(m.GetAxisZ(), Cross(m.GetAxisX(), m.GetAxisY())) < 0.0f; }

    // The run of source vertices an instance contributes, counted from the start of its mesh.
    struct Range
    {
        uint32_t first;
        uint32_t count;
    };
    // Clamps the sub-mesh's vertex run to the mesh. With 100 vertices, first 90 and count 20 give
    // {90, 10}; first 120 gives {100, 0}, so the subtraction cannot wrap. The mesh and sub-mesh
    // index must have been validated before.
    Range VertexRange(const CombineInstance& instance)
    {
        const SubMesh& sm = instance.mesh->GetSubMesh(uint32_t(instance.subMeshIndex));
        const uint32_t total = instance.mesh->GetVertexCount();
        const uint32_t first = std::min(sm.firstVertex, total);
        return {first, std::min(sm.vertexCount, total - first)};
    }
}

bool IsValidCombineInstance(const CombineInstance& instance)
{
    if (instance.mesh == nullptr || instance.mesh->GetVertexCount() == 0)
        return false;
    if (instance.subMeshIndex < 0 || uint32_t(instance.subMeshIndex) >= instance.mesh->GetSubMeshCount())
        return false;
    // The additional streams are read with the same vertex numbers as the mesh, so a different
    // vertex count would pair up the wrong vertices.
    return instance.additionalStreams == nullptr || instance.additionalStreams->GetVertexCount() == instance.mesh->GetVertexCount();
}

void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& destination, bool mergeSubMeshes, bool useMatrices)
{
    if (!destination.CanAccessFromScript())
    {
        ErrorString(FormatString("Cannot combine into mesh that does not allow access: %s", destination.GetName()));
        return;
    }
    dynamic_array<CombineInstance> valid(kMemTempAlloc);
    valid.reserve(count);
    // A destination that already uses 32-bit indices keeps them, even if the result would fit 16
    // bits.
    bool wide = destination.GetIndexFormat() == kMeshIndexFormat32;
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            WarningString(FormatString("Combine mesh instance %zu is null.", i));
            continue;
        }
        // The vertex pass clears the destination, which would erase this source before it is read.
        // The whole call ends here rather than skipping the instance; nothing has been written to
        // the destination yet.
        if (mesh == &destination)
        {
            ErrorString(FormatString("Cannot combine into a mesh that is also in the CombineInstances input: %s", destination.GetName()));
            return;
        }
        if (instance.subMeshIndex < 0 || uint32_t(instance.subMeshIndex) >= mesh->GetSubMeshCount())
        {
            WarningString(FormatString("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName()));
            continue;
        }
        if (!mesh->CanAccessFromScript())
        {
            WarningString(FormatString("Cannot combine mesh that does not allow access: %s", mesh->GetName()));
            continue;
        }
        // An empty mesh adds nothing and is skipped without a warning.
        if (mesh->GetVertexCount() == 0)
            continue;
        // The tests above already cover the other conditions, so what can still fail here is
        // additional streams with a different vertex count.
        if (!IsValidCombineInstance(instance))
        {
            WarningString(FormatString("Cannot combine mesh: %s", mesh->GetName()));
            continue;
        }
        valid.push_back(instance);
        wide = wide || mesh->GetIndexFormat() == kMeshIndexFormat32;
    }
    // Beyond 65535 vertices 16-bit indices cannot reach them all.
    uint64_t total = 0;
    // Summed in 64 bits so that many large instances cannot wrap back under the limit. A total of
    // 65535 stays with 16-bit indices, 65536 switches to 32.
    for (const CombineInstance& instance : valid)
        total += VertexRange(instance).count;
    if (total > 65535)
        wide = true;
    const int32_t format = wide ? kMeshIndexFormat32 : kMeshIndexFormat16;
    // A 32-bit destination has set wide from the start, so this branch widens and never narrows.
    if (destination.GetIndexFormat() != format)
    {
        // The combined indices replace the old ones: none of those is kept
        // to be converted.
        destination.SetSubMeshCount(0, false);
        destination.SetIndexFormat(format);
        destination.SetSubMeshCount(1, false);
    }
    // Taken as a string of its own before the vertex pass clears the destination and sets the same
    // name again.
    const core::string name = destination.GetName();
    CombineMeshVertices(valid.data(), valid.size(), name.c_str(), destination, useMatrices);
    CombineMeshIndices(valid.data(), valid.size(), destination, mergeSubMeshes);
    // Comes after both passes because the mesh box needs the new positions and the sub-mesh boxes
    // need the new indices as well.
    destination.RecalculateBounds();
    destination.FormatVertexDataForDevice();
}

// Works in two walks over the instances: the first finds the vertex total, the union of channels
// and their widths, the second fills temporary arrays of that total. The setters are called at the
// end with full arrays, as they refuse a count that differs from the vertex count. Instances must
// already be valid, since VertexRange does not check them.
void CombineMeshVertices(const CombineInstance* instances, size_t count, const char* name, Mesh& destination, bool useMatrices)
{
    uint32_t total = 0;
    uint32_t mask = 1u << kVertexChannelPosition;
    uint32_t uvDimensions[kTexCoordCount] = {};
    uint32_t bindPoseTotal = 0;
    bool skin = false;
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        total += VertexRange(instance).count;
        uint32_t channels = instance.mesh->GetAvailableChannels();
        if (instance.additionalStreams != nullptr)
            channels |= instance.additionalStreams->GetAvailableChannels();
        for (uint32_t k = 0; k < kTexCoordCount; ++k)
        {
            const uint32_t channel = kVertexChannelTexCoord0 + k;
            uvDimensions[k] = std::max(uvDimensions[k], Dimension(SourceOf(instance, channel), channel));
        }
        // An instance with a first coordinate set but no lightmap set of its own still needs one
        // if its scale and offset change anything. The second walk fills it from a lower set and
        // then remaps it: with (0.5, 0.5, 0.5, 0), coordinate (1, 1) becomes (1.0, 0.5).
        const uint32_t uv0 = 1u << kVertexChannelTexCoord0;
        const uint32_t uv0Dimension = Dimension(SourceOf(instance, kVertexChannelTexCoord0), kVertexChannelTexCoord0);
        for (uint32_t k : {1u, 2u})
        {
            const Vector4f& so = k == 1 ? instance.lightmapScaleOffset : instance.realtimeLightmapScaleOffset;
            if ((channels & uv0) != 0 && (channels & (uv0 << k)) == 0 && !IsIdentityScaleOffset(so))
            {
                channels |= uv0 << k;
                uvDimensions[k] = std::max(uvDimensions[k], uv0Dimension);
            }
        }
        mask |= channels;
        // One source with both bone indices and bind poses makes the whole result skinned.
        if (instance.mesh->GetGeometry().HasBoneIndices() && !instance.mesh->GetBindPoses().empty())
            skin = true;
        bindPoseTotal += uint32_t(instance.mesh->GetBindPoses().size());
    }
    // Present coordinate channels never have fewer components than a lower one.
    uint32_t previous = 0;
    for (uint32_t k = 0; k < kTexCoordCount; ++k)
        if ((mask & (1u << (kVertexChannelTexCoord0 + k))) != 0)
        {
            // A higher set may be filled from a lower one, and this keeps the copy from losing
            // components. Widths 3 for the first set and 2 for the third become 3 and 3; absent
            // sets in between do not reset the running width.
            uvDimensions[k] = std::min(4u, std::max(uvDimensions[k], previous));
            previous = uvDimensions[k];
        }

    destination.Clear(true);
    destination.SetName(name);
    // Without instances the destination stays cleared, with its name set.
    if (count == 0)
        return;

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.resize_initialized(total, Vector3f(0, 0, 0));
    const bool normals = (mask & (1u << kVertexChannelNormal)) != 0;
    const bool tangents = (mask & (1u << kVertexChannelTangent)) != 0;
    const bool colors = (mask & (1u << kVertexChannelColor)) != 0;
    dynamic_array<Vector3f> normalOut(kMemTempAlloc);
    dynamic_array<float> tangentOut(kMemTempAlloc);
    dynamic_array<uint8_t> colorOut(kMemTempAlloc);
    dynamic_array<float> uvOut[kTexCoordCount] = {dynamic_array<float>(kMemTempAlloc), dynamic_array<float>(kMemTempAlloc),
                                                  dynamic_array<float>(kMemTempAlloc), dynamic_array<float>(kMemTempAlloc),
                                                  dynamic_array<float>(kMemTempAlloc), dynamic_array<float>(kMemTempAlloc),
                                                  dynamic_array<float>(kMemTempAlloc), dynamic_array<float>(kMemTempAlloc)};
    if (normals)
        normalOut.resize_initialized(total, Vector3f(0, 0, 0));
    if (tangents)
        tangentOut.resize_initialized(size_t(total) * 4, 0.0f);
    if (colors)
        colorOut.resize_initialized(size_t(total) * 4, 0);
    // A set outside the mask keeps an empty array, and emptiness is the later test for whether to
    // fill and store it.
    for (uint32_t k = 0; k < kTexCoordCount; ++k)
        if ((mask & (1u << (kVertexChannelTexCoord0 + k))) != 0)
            uvOut[k].resize_initialized(size_t(total) * uvDimensions[k], 0.0f);
    dynamic_array<BoneWeights4> weights(kMemTempAlloc);
    dynamic_array<Matrix4x4f> poses(kMemTempAlloc);
    dynamic_array<uint32_t> hashes(kMemTempAlloc);
    if (skin)
        weights.resize_initialized(total, BoneWeights4());

    // Running totals of vertices and bind poses already written; they re-base the next instance's
    // data.
    uint32_t offset = 0, poseOffset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        const Range range = VertexRange(instance);
        const Matrix4x4f& m = instance.transform;
        const Matrix3x3f m3(m);
        uint32_t stride = 0;

        const Mesh& positionSource = *SourceOf(instance, kVertexChannelPosition);
        // Positions are taken as stored 32-bit floats without conversion; in another format the
        // pointer is null and the zeros from the resize remain.
        if (const uint8_t* p = SourceChannel(positionSource, kVertexChannelPosition, kVertexFormatFloat32, 3, stride))
            for (uint32_t v = 0; v < range.count; ++v)
            {
                Vector3f position;
                std::memcpy(&position, p + size_t(range.first + v) * stride, 12);
                positions[offset + v] = useMatrices ? m.MultiplyPoint3(position) : position;
            }

        float scale = 1.0f;
        const int kind = ClassifyScale(m3, scale);
        if (normals)
        {
            // Under non-uniform scale a normal moved by the plain matrix would no longer be
            // perpendicular to its surface, so that case uses the inverse transpose. Rotation and
            // uniform scale keep the angle, and there dividing by the scale is enough to restore
            // the length.
            Matrix3x3f inverseTranspose = m3;
            inverseTranspose.InvertTranspose();
            const Mesh* source = SourceOf(instance, kVertexChannelNormal);
            const uint8_t* p = HasChannel(source, kVertexChannelNormal)
                                   ? SourceChannel(*source, kVertexChannelNormal, kVertexFormatFloat32, 3, stride)
                                   : nullptr;
            for (uint32_t v = 0; v < range.count; ++v)
            {
                // An instance without normals gets an up vector, which is turned by the matrix
                // like a stored normal.
                Vector3f n(0, 1, 0);
                if (HasChannel(source, kVertexChannelNormal))
                {
                    if (p == nullptr)
                        continue;
                    std::memcpy(&n, p + size_t(range.first + v) * stride, 12);
                }
                if (useMatrices)
                {
                    if (kind == 2)
                        n = NormalizeRobust(inverseTranspose.MultiplyVector3(n), 0.00001f);
                    else if (kind == 1)
                        n = m3.MultiplyVector3(n) * (1.0f / scale);
                    else
                        n = m3.MultiplyVector3(n);
                }
                normalOut[offset + v] = n;
            }
        }
        if (tangents)
        {
            const Mesh* source = SourceOf(instance, kVertexChannelTangent);
            const uint8_t* p = HasChannel(source, kVertexChannelTangent)
                                   ? SourceChannel(*source, kVertexChannelTangent, kVertexFormatFloat32, 4, stride)
                                   : nullptr;
            for (uint32_t v = 0; v < range.count; ++v)
            {
                // The default tangent for instances without any. Tangents run along the surface,
                // so they use the matrix itself and not its inverse transpose; the fourth
                // component is carried over unchanged.
                float t[4] = {1, 0, 0, 1};
                if (HasChannel(source, kVertexChannelTangent))
                {
                    if (p == nullptr)
                        continue;
                    std::memcpy(t, p + size_t(range.first + v) * stride, 16);
                }
                if (useMatrices)
                {
                    Vector3f xyz = m3.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
                    if (kind == 1)
                        xyz = xyz * (1.0f / scale);
                    else if (kind == 2)
                        xyz = NormalizeRobust(xyz, 0.00001f);
                    t[0] = xyz.x, t[1] = xyz.y, t[2] = xyz.z;
                }
                std::memcpy(&tangentOut[size_t(offset + v) * 4], t, 16);
            }
        }
        for (uint32_t k = 0; k < kTexCoordCount; ++k)
        {
            if (uvOut[k].empty())
                continue;
            const uint32_t dim = uvDimensions[k];
            // The nearest coordinate set at or below k that the source has.
            int32_t from = -1;
            const Mesh* source = nullptr;
            for (int32_t j = int32_t(k); j >= 0 && from < 0; --j)
            {
                const Mesh* s = SourceOf(instance, kVertexChannelTexCoord0 + uint32_t(j));
                if (HasChannel(s, kVertexChannelTexCoord0 + uint32_t(j)))
                    from = j, source = s;
            }
            // No set at or below this one exists, so the instance's part stays zero.
            if (from < 0)
                continue;
            // Components the source lacks stay zero in the output: a two-component source in a
            // four-component set fills the first two. GetUVs writes values for the whole source
            // mesh, hence the full-size buffer, of which just the range is copied.
            const uint32_t sourceDim = std::min(Dimension(source, kVertexChannelTexCoord0 + uint32_t(from)), dim);
            dynamic_array<float> read(kMemTempAlloc);
            read.resize_initialized(size_t(source->GetVertexCount()) * sourceDim, 0.0f);
            source->GetUVs(uint32_t(from), read.data(), sourceDim);
            for (uint32_t v = 0; v < range.count; ++v)
                for (uint32_t c = 0; c < sourceDim; ++c)
                    uvOut[k][size_t(offset + v) * dim + c] = read[size_t(range.first + v) * sourceDim + c];
            // The remap applies to sets 1 and 2 whether the coordinates are the instance's own or
            // borrowed from a lower set. It needs two components, as it writes both uv[0] and
            // uv[1].
            const Vector4f* so = k == 1 ? &instance.lightmapScaleOffset : k == 2 ? &instance.realtimeLightmapScaleOffset : nullptr;
            if (so != nullptr && dim > 1 && !IsIdentityScaleOffset(*so))
                for (uint32_t v = 0; v < range.count; ++v)
                {
                    float* uv = &uvOut[k][size_t(offset + v) * dim];
                    uv[0] = so->z + so->x * uv[0];
                    uv[1] = so->w + so->y * uv[1];
                }
        }
        if (colors)
        {
            const Mesh* source = SourceOf(instance, kVertexChannelColor);
            if (HasChannel(source, kVertexChannelColor))
            {
                dynamic_array<uint8_t> read(kMemTempAlloc);
                read.resize_initialized(size_t(source->GetVertexCount()) * 4, 0);
                source->GetColors32(read.data());
                std::memcpy(&colorOut[size_t(offset) * 4], &read[size_t(range.first) * 4], size_t(range.count) * 4);
            }
            else
                std::memset(&colorOut[size_t(offset) * 4], 0xFF, size_t(range.count) * 4);
        }
        if (skin)
        {
            const Mesh& mesh = *instance.mesh;
            if (mesh.GetGeometry().HasBoneIndices())
            {
                dynamic_array<BoneWeights4> read(kMemTempAlloc);
                read.resize_initialized(mesh.GetVertexCount(), BoneWeights4());
                mesh.GetBoneWeights(read.data());
                for (uint32_t v = 0; v < range.count; ++v)
                {
                    BoneWeights4 w = read[range.first + v];
                    // Bone numbers refer to the mesh's own bind poses, which are appended to a
                    // shared list. After a first mesh with 20 poses, bone 3 of the second becomes
                    // 23.
                    for (int32_t& index : w.boneIndex)
                        index += int32_t(poseOffset);
                    weights[offset + v] = w;
                }
            }
            const dynamic_array<Matrix4x4f>& own = mesh.GetBindPoses();
            poses.insert(poses.end(), own.begin(), own.end());
            const dynamic_array<uint32_t>& ownHashes = mesh.GetBoneNameHashes();
            // The hashes must stay parallel to the bind poses, so a mesh whose hash count does not
            // match contributes zeros, one per pose.
            if (ownHashes.size() == own.size())
                hashes.insert(hashes.end(), ownHashes.begin(), ownHashes.end());
            else
                hashes.resize_initialized(hashes.size() + own.size(), 0u);
            poseOffset += uint32_t(own.size());
        }
        offset += range.count;
    }

    // Positions go first because this call sets the vertex count that the other setters compare
    // their own count with.
    destination.SetVertices(positions.data(), total);
    if (normals)
        destination.SetNormals(normalOut.data(), total);
    if (tangents)
        destination.SetTangents(tangentOut.data(), total);
    for (uint32_t k = 0; k < kTexCoordCount; ++k)
        if (!uvOut[k].empty())
            destination.SetUVs(k, uvOut[k].data(), uvDimensions[k], total);
    if (colors)
        destination.SetColors32(colorOut.data(), total);
    if (skin)
    {
        destination.SetBoneWeights(weights.data(), total);
        destination.SetBindPoses(poses.data(), bindPoseTotal);
        destination.SetBoneNameHashes(hashes.data(), uint32_t(hashes.size()));
        // The result has room for one root bone, and the first instance supplies it.
        destination.SetRootBoneNameHash(instances[0].mesh->GetRootBoneNameHash());
    }
}

void CombineMeshIndices(const CombineInstance* instances, size_t count, Mesh& destination, bool mergeSubMeshes)
{
    dynamic_array<uint32_t> merged(kMemTempAlloc);
    dynamic_array<uint32_t> list(kMemTempAlloc);
    // The indices are computed here, so SetIndices skips its range check. It still refuses an
    // index above 65535 in a 16-bit mesh, which is why CombineMeshes picks the width beforehand.
    const uint32_t flags = kMeshIndicesDontCheckRange;
    // SetIndices refuses a sub-mesh that does not exist, so they are all created up front; an
    // empty input still leaves one.
    if (!mergeSubMeshes)
        destination.SetSubMeshCount(uint32_t(std::max<size_t>(count, 1)), false);
    uint32_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        const Range range = VertexRange(instance);
        instance.mesh->GetIndices(list, uint32_t(instance.subMeshIndex), false);
        const uint32_t base = instance.mesh->GetSubMesh(uint32_t(instance.subMeshIndex)).baseVertex;
        // Moves an index from the source's vertex numbers to the destination's. With base 0, a
        // range starting at 100 and 40 vertices already written, index 105 becomes 45. The base
        // vertex is folded in here, so SetIndices gets 0 for it.
        for (uint32_t& index : list)
            index = index + base + offset - range.first;
        // A mirroring transform turns every triangle over.
        if (IsMirrored(instance.transform))
            std::reverse(list.begin(), list.end());
        if (mergeSubMeshes)
            merged.insert(merged.end(), list.begin(), list.end());
        else
            destination.SetIndices(list.data(), uint32_t(list.size()), uint32_t(i), kMeshTopologyTriangles, flags, 0);
        offset += range.count;
    }
    if (mergeSubMeshes)
    {
        // Brings the destination to a single sub-mesh, whatever it held, before the joined list is
        // stored in it.
        destination.SetSubMeshCount(1, false);
        destination.SetIndices(merged.data(), uint32_t(merged.size()), 0, kMeshTopologyTriangles, flags, 0);
        destination.RecalculateSubMeshBounds(0);
        destination.NotifyUsers(kMsgOnDidModifyMeshBounds);
    }
}
