// The particle renderer's meshes: which of its four slots are usable, the
// instancing choice and each frame's mesh block with its instance buffer.

#include <algorithm>
#include <cstdio>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"

namespace
{
// Turns the four mesh slots into a gap-free list, then turns that list into a block of mesh data
// for the frame's particles. RefreshParticleMeshes fills m_ResolvedMeshes, m_MeshIndices and the
// joint bounds under one packed index, and SetupMeshParticles reads them back by that index, so a
// refresh has to come before a setup. The block holds raw pointers into the meshes and into
// m_MeshIndices; another refresh or a change to a mesh while the block is in use can leave them
// dangling.
Mesh* ResolveParticleMesh(const PPtr<Mesh>& mesh)
{
    if (mesh.GetInstanceID() == 0)
        return nullptr;
    Object* object = PPtrResolve(mesh.GetInstanceID());
    return object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}
} // namespace

// The id is resolved again on each call, so the result can be null even for k within the count,
// once the mesh is gone.
Mesh* ParticleSystemRenderer::GetResolvedMesh(int k) const
{
    return k >= 0 && k < m_ResolvedMeshCount ? ResolveParticleMesh(m_ResolvedMeshes[k]) : nullptr;
}

void ParticleSystemRenderer::RefreshParticleMeshes()
{
    m_MeshesChanged = false;
    // The bounds start inside out, so the first accepted mesh replaces them whole: centre 1 and
    // extent 2 on an axis give -1 to 3.
    const float inf = std::numeric_limits<float>::infinity();
    m_MeshBoundsMin = Vector3f(inf, inf, inf);
    m_MeshBoundsMax = Vector3f(-inf, -inf, -inf);
    int d = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Clearing slot i cannot wipe a packed entry, because d never exceeds i here and entries
        // are written only below d.
        m_ResolvedMeshes[i] = PPtr<Mesh>();
        Mesh* mesh = ResolveParticleMesh(m_Meshes[i]);
        if (mesh == nullptr)
            continue;
        if (!mesh->GetIsReadable() && !mesh->GetKeepVertices())
        {
            char text[512];
            std::snprintf(text, sizeof(text),
                          "No mesh data available for mesh %s on particle system %s. Make sure Read/Write Enabled is set in the importer to work on the particle system renderer",
                          mesh->GetName(), GetName());
            WarningStringWithInstanceID(static_cast<const char*>(text), GetInstanceID());
            // With the slot emptied, the next refresh skips it at the null test and does not
            // repeat the warning. A mesh refused for its sub-mesh count stays in its slot and is
            // reported each time.
            m_Meshes[i] = PPtr<Mesh>();
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            ErrorStringWithInstanceID("Particle system meshes will only work with exactly one (1) sub mesh", GetInstanceID());
            continue;
        }
        // An empty list tells SetupMeshParticles to use the mesh's own indices, so a strip list
        // left from an earlier refresh must not survive.
        m_MeshIndices[d].clear();
        if (mesh->GetSubMesh(0).topology == kMeshTopologyTriangleStrip)
        {
            dynamic_array<uint32_t> strip(kMemTempAlloc);
            mesh->GetIndices(strip, 0, false);
            ConvertTriangleStripToList(strip.data(), strip.size(), m_MeshIndices[d]);
        }
        m_ResolvedMeshes[d] = PPtr<Mesh>(mesh);
        const AABB& bounds = mesh->GetBounds();
        const Vector3f lo = bounds.m_Center - bounds.m_Extent, hi = bounds.m_Center + bounds.m_Extent;
        for (int c = 0; c < 3; ++c)
        {
            m_MeshBoundsMin[c] = std::min(m_MeshBoundsMin[c], lo[c]);
            m_MeshBoundsMax[c] = std::max(m_MeshBoundsMax[c], hi[c]);
        }
        ++d;
    }
    for (int i = d; i < 4; ++i)
        m_MeshIndices[i].clear();
    m_ResolvedMeshCount = d;
    // Without a usable mesh the bounds would still be infinite and inverted.
    if (d == 0)
        m_MeshBoundsMin = m_MeshBoundsMax = Vector3f(0, 0, 0);
}

namespace
{
ParticleSystemRenderer::InstancingDecision s_ParticleInstancingDecision = nullptr;
}

void ParticleSystemRenderer::SetInstancingDecisionForTests(InstancingDecision decision)
{
    s_ParticleInstancingDecision = decision;
}

bool ParticleSystemRenderer::DrawsMeshParticlesInstanced() const
{
    // The instance records live in a compute buffer, which a device without
    // compute buffers cannot make: such a device draws expanded copies.
    if (!GetGraphicsCaps().hasComputeShader)
        return false;
    // Asked after the compute check, so a test's decision cannot turn instancing on where the
    // instance buffer could not be made.
    if (s_ParticleInstancingDecision != nullptr)
        return s_ParticleInstancingDecision(*this);
    if (!m_Settings.m_EnableGPUInstancing || !GetGraphicsCaps().hasInstancing || GetMaterialCount() == 0)
        return false;
    Object* object = PPtrResolve(GetMaterial(0));
    Material* material = object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
    if (kit == nullptr || kit->GetSubShaderCount() == 0)
        return false;
    // Only the first sub-shader is looked at, and one pass with the variant is enough.
    const ShaderKitSubShader& sub = kit->GetSubShader(0);
    for (int32_t p = 0; p < sub.GetPassCount(); ++p)
        if (sub.GetPass(p) != nullptr && sub.GetPass(p)->hasInstancingVariant)
            return true;
    return false;
}

// Returns false only when a 32-bit index format is needed and not supported; the counts are filled
// in even then. The instanced path leaves before any index format is chosen.
bool ParticleSystemRenderer::SetupMeshParticles(ParticleMeshBlock& block, const ParticleGeometrySnapshot& particles, bool instanced,
                                                bool supports32BitIndices, bool output16)
{
    block = ParticleMeshBlock();
    block.supports32BitIndices = supports32BitIndices;
    block.instanced = instanced;
    int n = 0;
    for (; n < m_ResolvedMeshCount; ++n)
    {
        Mesh* mesh = GetResolvedMesh(n);
        // Stops instead of skipping, so block entry n stays the same mesh as packed entry n; later
        // meshes are left out too.
        if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetSubMeshCount() != 1)
            break;
        MeshListEntry& e = block.meshes[n];
        e.vertexData = &mesh->GetVertexData();
        e.mesh = mesh;
        if (!m_MeshIndices[n].empty())
        {
            // The converted list holds 32-bit values, so it counts as 32-bit whatever format the
            // mesh itself has.
            e.indexFormat = 1;
            e.indexCount = std::int32_t(m_MeshIndices[n].size());
            e.indexData = m_MeshIndices[n].data();
        }
        else
        {
            e.indexFormat = mesh->GetIndexFormat() == kMeshIndexFormat32 ? 1 : 0;
            e.indexCount = std::int32_t(mesh->GetSubMesh(0).indexCount);
            e.indexData = mesh->GetSubMeshIndexData(0);
            if (e.indexData == nullptr)
                e.indexCount = 0;
        }
    }
    block.count = n;
    // Nothing to draw counts as success, and an existing instance buffer is left as it is.
    if (n == 0)
        return true;

    if (instanced)
    {
        // Each particle's seed picks its mesh; a single mesh takes them all without the choice.
        for (std::uint32_t i = 0; i < particles.count; ++i)
            ++block.meshes[n == 1 ? 0 : ChooseParticleMesh(n, particles.seed[i])].particleCount;
        const MeshInstanceLayout layout = ComputeMeshInstanceLayout(m_EffectiveStreams);
        // A larger buffer is kept when the particle count drops, but the stride must match
        // exactly, since it sets where each record starts.
        if (m_InstanceBuffer == nullptr || m_InstanceBuffer->GetCount() < particles.count || m_InstanceBuffer->GetStride() != layout.stride)
        {
            if (m_InstanceBuffer != nullptr)
            {
                // Jobs and the render thread may still read the old one.
                GfxDevice& device = GetGfxDevice();
                device.CompleteAllGeometryJobs();
                device.WaitOnCPUFence(device.InsertCPUFence());
                delete m_InstanceBuffer;
            }
            m_InstanceBuffer = new ComputeBuffer(MeshInstanceCapacity(particles.count), std::max<std::uint32_t>(layout.stride, 4u), 0);
        }
        // Read from the buffer, not the layout, because creation raises a stride below 4 to 4.
        block.instanceStride = std::uint32_t(m_InstanceBuffer->GetStride());
        const VertexData& first = *block.meshes[0].vertexData;
        block.firstMeshHasColors = (first.GetChannelMask() & (1u << kVertexChannelColor)) != 0;
        return true;
    }

    // The output indices: the first meshes decide until one asks for 32 bits.
    for (int k = 0; k < n && block.indexFormat == 0; ++k)
    {
        block.indexFormat = block.meshes[k].indexFormat == 1 ? 1 : 0;
        // Tests as if every particle used this mesh: 100 vertices and 655 particles make 65500 and
        // stay 16-bit, 656 make 65600 and switch. A mix of meshes cannot exceed the largest such
        // product, so passing for each mesh covers the total.
        if (supports32BitIndices && std::uint64_t(MeshEntryVertexCount(block.meshes[k])) * particles.count > 0xFFFFu)
            block.indexFormat = 1;
    }
    // Taken before output16 rewrites the format, so asking for 16-bit output cannot hide a
    // refusal.
    const bool refused = block.indexFormat == 1 && !supports32BitIndices;
    if (output16 && !refused)
    {
        // Copied into 16-bit indices: the totals stay within their range.
        block.indexFormat = 0;
        block.supports32BitIndices = false;
    }
    const MeshVertexBudget budget = CountMeshParticleVertices(block, particles);
    block.expandedVertexCount = budget.vertexCount;
    block.expandedIndexCount = budget.indexCount;
    return !refused;
}
