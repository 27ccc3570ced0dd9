// Arbitrary bytes as a stored mesh that a particle shape emits from: the
// first byte picks the reader (bit 0 the type tree, bit 1 with it the other
// byte order), bits 2 and 3 the placement (vertex, edge, triangle), bits 4
// and 5 the spawn mode, bit 6 one sub-mesh alone, bit 7 a 2 x 2 texture
// tint. Damaged sub-meshes, topologies and indices must take the invalid
// mesh path or emit inside the geometry, never read outside its buffers.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
bool Quiet(int, const char*, va_list)
{
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size == 0)
        return 0;
    Mesh* mesh = CreateObjectOfType<Mesh>();
    ReadStoredObject(*mesh, data, size);
    mesh->GetStreamData() = StreamingInfo();
    mesh->FinishLoad();
    mesh->SetIsReadable(true);

    ShapeModule shape;
    shape.type = kShapeMesh;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    shape.placementMode = (data[0] >> 2) % 3;
    shape.m_MeshSpawn.mode = (data[0] >> 4) & 3;
    shape.m_MeshSpawn.spread = 0.25f;
    shape.meshSpawnPhase[0] = 0.7f;
    shape.meshSpawnPhase[1] = 0.2f;
    shape.m_UseMeshMaterialIndex = (data[0] & 0x40) != 0;
    shape.m_MeshMaterialIndex = size > 1 ? data[1] % 4 : 0;
    shape.m_MeshNormalOffset = 0.1f;
    shape.alignToDirection = true;
    Texture2D* texture = nullptr;
    if ((data[0] & 0x80) != 0)
    {
        texture = CreateObjectOfType<Texture2D>(kMemTexture);
        const ColorRGBA32 texels[4] = {ColorRGBA32(255, 128, 0, 255), ColorRGBA32(0, 0, 0, 0),
                                       ColorRGBA32(9, 200, 30, 127), ColorRGBA32(255, 255, 255, 128)};
        if (texture->InitTexture(2, 2, 4, 0, 1, 1))
            texture->SetPixels32(0, texels, 4);
        shape.m_Texture = PPtr<Texture2D>(texture);
        shape.m_TextureClipThreshold = 0.5f;
        shape.m_TextureBilinearFiltering = (size > 2 && (data[2] & 1) != 0);
    }

    ParticleStorage particles(kMemTempAlloc);
    particles.SetSize(12);
    particles.Enable3DRotation();
    particles.EnsureAxis();
    ShapeEmission emission;
    emission.particles = &particles;
    emission.count = 11;
    emission.n = 11;
    emission.step = 0.1f;
    emission.setAxis = true;
    for (int pass = 0; pass < 2; ++pass)
    {
        shape.PrepareMeshSource(nullptr, Matrix4x4f::identity);
        shape.GenerateParticles(emission);
        shape.ReleaseMeshSource();
    }
    shape.CheckConsistency();
    Vector3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
    const float distances[2] = {0.0f, 1.0f};
    shape.CalculateBounds(lo, hi, Vector3f(1.0f, 1.0f, 1.0f), distances);
    DestroySingleObject(mesh);
    if (texture != nullptr)
        DestroySingleObject(texture);
    return 0;
}
