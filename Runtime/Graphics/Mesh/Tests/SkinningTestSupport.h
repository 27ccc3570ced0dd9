/*
 * Builds skinned and blend-shape meshes in one call and supplies the fixtures the skinning tests
 * run them on. A test fills a SkinMeshSpec, turns it into a mesh with NewSkinMesh, adds blend
 * channels to it if needed, and hands it to Keep so that TearDown destroys it. SkinTestDevice
 * gives out pointers into a buffer's own byte vector, so what a job writes can be read back from
 * the buffer. ScopedSkinningCaps changes the global graphics caps and restores them when it leaves
 * scope.
 */
#pragma once

// Skinned meshes for the skinning tests and a device whose buffers map.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

// Maps a buffer's bytes so that geometry jobs write straight into them.
class SkinTestDevice : public MeshTestDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The sum is taken in 64 bits, since a large offset plus size would wrap in 32 and pass
        // the test.
        if (buffer == nullptr || uint64_t(offset) + size > buffer->desc.size)
            return nullptr;
        // Sized to the whole buffer, not the mapped range, so a later map of the same buffer
        // doesn't move the bytes while desc.size stays the same.
        buffer->bytes.resize(buffer->desc.size);
        ++mapped;
        return buffer->bytes.data() + offset;
    }
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
    // Counts successful maps only; a refused one returns before the increment.
    int32_t mapped = 0;
};

// Destroys the meshes a test keeps.
class MeshKeepingTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Mesh* mesh : meshes)
            DestroyMesh(mesh);
    }
    Mesh* Keep(Mesh* mesh)
    {
        meshes.push_back(mesh);
        return mesh;
    }
    std::vector<Mesh*> meshes;
};

using ScopedSkinDevice = ScopedDeviceOf<SkinTestDevice>;

// The device's skinning capabilities for one test; the previous ones come back.
class ScopedSkinningCaps
{
public:
    ScopedSkinningCaps(uint32_t skinningBits, bool computeWritable)
        : m_Bits(GetGraphicsCaps().gpuSkinningCaps), m_ComputeWritable(GetGraphicsCaps().hasComputeWritableVertexBuffers)
    {
        GetGraphicsCaps().gpuSkinningCaps = skinningBits;
        GetGraphicsCaps().hasComputeWritableVertexBuffers = computeWritable;
    }
    ~ScopedSkinningCaps()
    {
        GetGraphicsCaps().gpuSkinningCaps = m_Bits;
        GetGraphicsCaps().hasComputeWritableVertexBuffers = m_ComputeWritable;
    }

private:
    uint32_t m_Bits;
    bool m_ComputeWritable;
};

struct SkinMeshSpec
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    // Four floats per vertex, x, y, z and w, unlike the vectors above.
    std::vector<float> tangents;
    std::vector<BoneWeights4> weights;
    uint32_t bindPoseCount = 0;
    std::vector<uint32_t> indices;
};

inline BoneWeights4 Influence(float w0, int32_t i0, float w1 = 0, int32_t i1 = 0, float w2 = 0, int32_t i2 = 0, float w3 = 0,
                              int32_t i3 = 0)
{
    BoneWeights4 b;
    b.weight[0] = w0, b.weight[1] = w1, b.weight[2] = w2, b.weight[3] = w3;
    b.boneIndex[0] = i0, b.boneIndex[1] = i1, b.boneIndex[2] = i2, b.boneIndex[3] = i3;
    return b;
}

inline Mesh* NewSkinMesh(const SkinMeshSpec& spec)
{
    std::vector<uint32_t> indices = spec.indices;
    // A spec without indices gets one triangle with no area, on vertex 0.
    if (indices.empty())
        indices = {0, 0, 0};
    Mesh* mesh = NewMeshWith(spec.positions, indices);
    if (!spec.normals.empty())
        mesh->SetNormals(spec.normals.data(), uint32_t(spec.normals.size()));
    if (!spec.tangents.empty())
        mesh->SetTangents(spec.tangents.data(), uint32_t(spec.tangents.size() / 4));
    if (!spec.weights.empty())
        mesh->SetBoneWeights(spec.weights.data(), uint32_t(spec.weights.size()));
    std::vector<Matrix4x4f> poses(spec.bindPoseCount);
    if (!poses.empty())
        mesh->SetBindPoses(poses.data(), uint32_t(poses.size()));
    return mesh;
}

// One channel with the given frames: each frame moves every listed vertex
// by the offset (and the normal by the normal offset when given).
struct BlendFrameSpec
{
    float fullWeight;
    std::vector<uint32_t> vertices;
    Vector3f offset;
    bool hasNormals = false;
    Vector3f normalOffset = Vector3f(0, 0, 0);
};

inline void AddBlendChannel(BlendShapeData& data, const std::vector<BlendFrameSpec>& frames)
{
    MeshBlendShapeChannel channel;
    channel.name = "shape";
    // Taken before the loop appends: with two shapes already stored, a channel of three frames
    // gets frameIndex 2 and owns shapes 2 to 4.
    channel.frameIndex = int32_t(data.shapes.size());
    channel.frameCount = int32_t(frames.size());
    for (const BlendFrameSpec& f : frames)
    {
        MeshBlendShape shape;
        // Frames share one vertex array, so each records where its run starts before adding to it.
        shape.firstVertex = uint32_t(data.vertices.size());
        shape.vertexCount = uint32_t(f.vertices.size());
        shape.hasNormals = f.hasNormals;
        for (uint32_t v : f.vertices)
        {
            BlendShapeVertex bv;
            bv.index = v;
            bv.vertex = f.offset;
            bv.normal = f.normalOffset;
            data.vertices.push_back(bv);
        }
        data.shapes.push_back(shape);
        // Pushed together with the shape, which keeps fullWeights and shapes parallel.
        data.fullWeights.push_back(f.fullWeight);
    }
    data.channels.push_back(channel);
}

inline void AddBlendChannel(Mesh& mesh, const std::vector<BlendFrameSpec>& frames)
{
    AddBlendChannel(mesh.GetBlendShapeData(), frames);
}
