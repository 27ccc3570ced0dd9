/*
 * Exercises the emissive material functions and the debug points on a small hand-built system.
 * Both tests start from SystemRecords. The first creates a material workspace and an emissive
 * buffer in memory the test supplies, sets a colour and adds a texture. The second lights a system
 * through an unthreaded manager, has the input lighting copied out and reads a debug point against
 * that copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/GIKit/EnlightenWorker.h"

using namespace Enlighten;

namespace
{
// A system of two clusters with one material, as its data files hold it.
struct SystemRecords
{
    InputWorkspace workspace;
    ClusterAlbedoWorkspaceMaterialData material;
    uint8_t materialId[kMaterialIdSize];

    SystemRecords()
    {
        // A 4-byte count, then two entries of 16 bytes: 36 in all. The vector starts zeroed, so
        // the first cluster's entry stays zero.
        std::vector<uint8_t> main(4 + 2 * 16);
        const uint32_t clusters = 2;
        std::memcpy(main.data(), &clusters, 4);
        const float second[4] = {1, 2, 3, 1};
        // Offset 20 is the count plus the first entry, so this fills the second cluster.
        std::memcpy(main.data() + 20, second, 16);
        MakeDataBlock(workspace.m_Main, main.data(), int32_t(main.size()), 0, 5);
        MakeDataBlock(material.m_First, &clusters, 4, 0, 5);
        for (int i = 0; i < kMaterialIdSize; ++i)
            materialId[i] = uint8_t(i + 1);
        MakeDataBlock(material.m_Second, materialId, kMaterialIdSize, 0, 5);
    }
    ~SystemRecords()
    {
        FreeDataBlock(workspace.m_Main);
        FreeDataBlock(material.m_First);
        FreeDataBlock(material.m_Second);
    }
};

// Owns one block for a scope. The test must declare it before using what is created in it, and
// such objects are gone once it is freed.
struct Buffer
{
    void* memory;
    explicit Buffer(uint32_t size) : memory(GEO_ALIGNED_MALLOC(size, 16, "test")) {}
    ~Buffer() { GEO_ALIGNED_FREE(memory, "test"); }
};

uint16_t Half(float value)
{
    // Exact for the small powers of two the test uses.
    int exponent = 0;
    // frexp returns m from 0.5 up to 1 with value = m * 2^exponent. A half stores 1.x with a bias
    // of 15, so the fraction is m * 2 - 1 and the stored exponent is exponent + 14. For 1, m is
    // 0.5 and the exponent 1, giving 15 << 10. Zero has no such form and is handled apart.
    const float m = std::frexp(value, &exponent);
    return value == 0 ? 0 : uint16_t(((exponent + 14) << 10) | uint16_t((m * 2 - 1) * 1024));
}
} // namespace

TEST(GIKitMaterials, FastEmissiveColourReachesTheEmissiveBuffer)
{
    SystemRecords system;
    Buffer workspaceMemory(CalcDynamicMaterialWorkspaceSize(&system.material));
    DynamicMaterialWorkspace* workspace = CreateDynamicMaterialWorkspace(&system.material, workspaceMemory.memory);
    Buffer emissiveMemory(CalcEmissiveBufferSize(&system.workspace));
    EmissiveBuffer* emissive = CreateEmissiveBuffer(&system.workspace, emissiveMemory.memory);
    Buffer lookup(CalcMaterialGuidsLookupWorkspaceSize(&system.material));
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(emissive, nullptr);

    const MaterialComponentMask all;
    const float colour[3] = {0.5f, 0.25f, 0};
    uint8_t otherId[kMaterialIdSize] = {};
    EXPECT_FALSE(SetMaterialEmissiveColour(workspace, &system.material, system.materialId, all, all, lookup.memory, colour))
        << "not dynamic yet";
    // An id that the material record doesn't hold is refused, and the colour can be set only after
    // the right one was made dynamic.
    EXPECT_FALSE(InitialiseMaterialEmissiveAsDynamic(workspace, &system.material, otherId, all, all, lookup.memory));
    ASSERT_TRUE(InitialiseMaterialEmissiveAsDynamic(workspace, &system.material, system.materialId, all, all, lookup.memory));
    ASSERT_TRUE(SetMaterialEmissiveColour(workspace, &system.material, system.materialId, all, all, lookup.memory, colour));

    // A 2 x 1 texture of emission 1 and 0 (red): mean 0.5.
    uint16_t texels[2 * 4] = {Half(1), 0, 0, Half(1), 0, 0, 0, Half(1)};
    // Four 16-bit channels make a texel 8 bytes, so a row of two needs the pitch of 16.
    EmissiveTextureInfo texture{texels, 2, 1, 16};
    ASSERT_TRUE(InitialiseEmissiveBufferFromTexture(workspace, &system.material, texture, 1, emissive));
    float rgb[3];
    ASSERT_TRUE(GetEmissiveBufferColour(emissive, rgb));
    // The texture's mean adds to the material's colour: red is 0.5 + 0.5, while green has only the
    // colour's 0.25.
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 0.25f);
    EXPECT_FLOAT_EQ(rgb[2], 0.0f);
    // Half of what a row of two texels takes.
    texture.m_RowPitch = 8;
    EXPECT_FALSE(InitialiseEmissiveBufferFromTexture(workspace, &system.material, texture, 1, emissive)) << "rows overlap";
}

TEST(GIKitMaterials, DebugPointsAreLitByTheCopiedInputLighting)
{
    SystemRecords system;
    EXPECT_EQ(GetNumberOfPointsInInputWorkspace(&system.workspace), 2);
    InputWorkspaceDebugPoint point;
    ASSERT_TRUE(GetInputWorkspaceDebugPoint(&system.workspace, &point, 1));
    // Index 1 is the second cluster, whose third float is 3. Index 2 is one past the last and is
    // refused below.
    EXPECT_EQ(point.m_Position[2], 3.0f);
    EXPECT_FALSE(GetInputWorkspaceDebugPoint(&system.workspace, &point, 2));

    UpdateManagerProperties properties;
    // Without a worker thread the posted commands have taken effect when the call returns, so
    // their results are checked at once.
    properties.m_Threaded = false;
    CpuUpdateManager manager(properties);
    manager.EnqueueAddSystem(manager.AllocateSystem(Geo::GeoGuid{4, 0}, nullptr));
    DirectionalLight light;
    light.m_Colour = Vector4f{0.5f, 0.5f, 0.5f, 1};
    PostCommand<UpdateLightCommandGeneric<DirectionalLight>>(manager.GetWorker(), light, Geo::GeoGuid{9, 0}, uint8_t(1), uint8_t(1), 0, 1);
    manager.Solve();

    const void* copied = nullptr;
    // Carries the address of the pointer, through which the command hands its result back.
    CopyInputLightingBufferInfo info{Geo::GeoGuid{4, 0}, &copied};
    PostCommand<WorkerFunctionParameterCommand<CopyInputLightingBufferInfo>>(manager.GetWorker(), &BaseWorker::CopyInputLighting, info);
    ASSERT_NE(copied, nullptr);
    float lit[3];
    ASSERT_TRUE(GetInputWorkspaceLitDebugPoint(&system.workspace, &point, 0, copied, lit));
    EXPECT_EQ(lit[0], 0.5f);
    // The copy belongs to the caller, who frees it through the kit's hooks.
    GEO_ALIGNED_FREE(const_cast<void*>(copied), "copy");

    // The pointer still holds the freed address here, so the null below shows that the command
    // clears it for an unknown system.
    CopyInputLightingBufferInfo unknown{Geo::GeoGuid{5, 0}, &copied};
    PostCommand<WorkerFunctionParameterCommand<CopyInputLightingBufferInfo>>(manager.GetWorker(), &BaseWorker::CopyInputLighting, unknown);
    EXPECT_EQ(copied, nullptr);
}
