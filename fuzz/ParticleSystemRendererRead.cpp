// Reads arbitrary bytes as a stored particle system renderer (the first byte
// picks: bit 0 the type tree, bit 1 the other byte order), then runs what
// loading and the first frame do with it: the consistency check, awake, the
// vertex layout and one render node, and the quad kernel over a few
// particles with the settings read. A damaged stream list or size limit
// must never write past a vertex or a list.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
void RunKernel(const ParticleSystemRenderer& renderer)
{
    ParticleStorage* storage = ParticleStorage::Create(kMemParticles);
    storage->SetSize(5);
    for (int c = 0; c < ParticleStorage::kFloatChannelCount; ++c)
        if (storage->IsPresent(ParticleStorage::FloatChannel(c)))
            for (int i = 0; i < 5; ++i)
                storage->Get(ParticleStorage::FloatChannel(c))[i] = float(i) * 0.5f;
    for (int i = 0; i < 5; ++i)
    {
        storage->Get(ParticleStorage::kColor)[i] = 0xFFFFFFFFu;
        storage->Get(ParticleStorage::kRandomSeed)[i] = std::uint32_t(i);
    }
    ParticleGeometryJob job;
    job.settings = renderer.GetSettings();
    std::memcpy(job.streams, renderer.GetEffectiveStreams(), kParticleStreamListBytes);
    job.stride = renderer.GetLayout().stride;
    job.packedBytes = renderer.GetLayout().packedBytes;
    job.params.worldToCamera = job.params.cameraToWorld = job.params.particleToWorld = Matrix4x4f::identity;
    job.params.systemScale = Vector3f(1, 1, 1);
    job.params.maxSizeConstant = 10.0f;
    job.params.flags = 1u | (1u << 10) | (1u << 19) | kParticleGeometryFlip;
    job.particles = CreateParticleGeometrySnapshot(*storage);
    job.particles->pendingUsers = 1;
    // Room for exactly the vertices the layout asks for.
    std::vector<std::uint8_t> vertices(size_t(job.stride) * 4 * job.particles->padded);
    GenerateParticleGeometry(job, vertices.data());
    ReleaseGeometryJobInputs(job);
    ParticleStorage::Release(storage, kMemParticles);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    ParticleSystemRenderer* renderer = CreateObjectOfType<ParticleSystemRenderer>();
    ReadStoredObject(*renderer, data, size);
    renderer->CheckConsistency();
    renderer->AwakeAfterLoad(0);
    renderer->ComputeParticleVertexLayout(true);
    FillAndReleaseRenderNode(*renderer);
    RunKernel(*renderer);
    DestroySingleObject(renderer);
    return 0;
}
