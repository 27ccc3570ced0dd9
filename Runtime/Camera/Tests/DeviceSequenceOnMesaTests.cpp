// Two devices one after the other in one program, as test suites run: the
// second draws what the first drew, from pools, built-in geometry, built-in
// textures and light volume meshes of its own, and nothing the first device
// made outlives it.

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/DeferredLightingSupport.h"
#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/ProceduralDraws.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace DeviceSequenceOnMesaTestsFile
{
using namespace BlitTestSupport;

class DeviceSequenceOnMesa : public ::testing::Test, public MesaEngine
{
protected:
    void TearDown() override { StopMesaEngine(); }

    static void Gradient(int x, int y, unsigned char* t) { Fill(t, x * 4, y * 4, 100, 255); }

    // The gradient drawn into a pooled temporary and copied from it into a
    // target; the temporary goes back to the pool, which keeps it.
    Pixels DrawThroughATemporary(InstanceID& pooled)
    {
        Texture2D* source = NewTexture(kSize, kSize, &Gradient);
        RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
        RenderTexture* temporary = pool.GetTempBufferSimple(kSize, kSize, 0, 0, 0, 0, 1, 0);
        EXPECT_NE(temporary, nullptr);
        if (temporary == nullptr)
            return Pixels();
        RenderTexture* target = NewTarget();
        const Vector2f one(1.0f, 1.0f), zero(0.0f, 0.0f);
        EXPECT_TRUE(BlitWithDefaultMaterial(*GlobalShaderState::Get(), source, temporary, 0, one, zero, kBlitSetRenderTarget));
        EXPECT_TRUE(BlitWithDefaultMaterial(*GlobalShaderState::Get(), temporary, target, 0, one, zero, kBlitSetRenderTarget));
        pooled = temporary->GetInstanceID();
        pool.ReleaseTempBuffer(temporary);
        EXPECT_EQ(pool.GetFreeDescriptionCount(), 1u);
        return Read(target);
    }

    // A material whose texture was never set, blitted without a source: it
    // samples the device's built-in white and draws its colour alone.
    Pixels DrawThroughTheBuiltinWhite()
    {
        RenderTexture* target = NewTarget();
        ClearTarget(target, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        Material* material = NewMaterial("Standard");
        EXPECT_NE(material, nullptr);
        if (material == nullptr)
            return Pixels();
        material->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.2f, 0.6f, 0.4f, 1.0f));
        // Written over what is there: the mesh has no colours of its own.
        material->SetFloat(GetPropertyNameId("_SrcBlend"), 1.0f);
        material->SetFloat(GetPropertyNameId("_DstBlend"), 0.0f);
        EXPECT_TRUE(BlitWithMaterial(*GlobalShaderState::Get(), nullptr, target, 0, *material, 0, kBlitSetRenderTarget,
                                     -1, Vector2f(1, 1), Vector2f(0, 0)));
        return Read(target);
    }
    static void Green(int, int, unsigned char* p) { Fill(p, 51, 153, 102, 255); }

    // The spot lights' pyramid as the deferred lights draw it, under the
    // colour shader with no camera at half size: its base covers the middle
    // half of a white target in the material's colour.
    Pixels DrawTheLightVolume(Mesh& pyramid)
    {
        RenderTexture* target = NewTarget();
        ClearTarget(target, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        Material* material = NewMaterial("Hidden/Internal-Colored");
        if (material == nullptr)
            return Pixels();
        material->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.2f, 0.6f, 0.4f, 1.0f));
        // Written over what is there: the mesh has no colours of its own.
        material->SetFloat(GetPropertyNameId("_SrcBlend"), 1.0f);
        material->SetFloat(GetPropertyNameId("_DstBlend"), 0.0f);
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->UpdateViewProjectionMatrix();
        const int32_t channels = material->SetPass(0, *GlobalShaderState::Get(), 0, false);
        EXPECT_GE(channels, 0);
        Matrix4x4f half;
        half.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
        if (channels >= 0)
            DrawMeshImmediate(uint32_t(channels), pyramid, half, -1);
        return Read(target);
    }
    static void SquareOnWhite(int x, int y, unsigned char* p)
    {
        const bool inside = x >= kSize / 4 && x < kSize * 3 / 4 && y >= kSize / 4 && y < kSize * 3 / 4;
        if (inside)
            Fill(p, 51, 153, 102, 255);
        else
            Fill(p, 255, 255, 255, 255);
    }
};

TEST_F(DeviceSequenceOnMesa, TheSecondDeviceDrawsTheSamePictureWithNothingOfTheFirst)
{
    Pixels pictures[2];
    for (int run = 0; run < 2; ++run)
    {
        StartMesaEngine();
        ASSERT_FALSE(HasFatalFailure());
        RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
        EXPECT_EQ(pool.GetFreeDescriptionCount(), 0u) << "run " << run << ": a pool of this device's own";
        EXPECT_EQ(pool.GetCreatedCount(), 0);
        InstanceID pooled = 0;
        pictures[run] = DrawThroughATemporary(pooled);
        EXPECT_EQ(Compare("DeviceSequence_Run" + std::to_string(run), pictures[run], &Gradient), 0);
        EXPECT_NE(FindObjectInRegistry(pooled), nullptr);
        StopMesaEngine();
        EXPECT_EQ(FindObjectInRegistry(pooled), nullptr) << "run " << run << ": the pooled temporary went with its device";
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(DeviceSequenceOnMesa, EachDeviceSamplesBuiltinTexturesOfItsOwn)
{
    Pixels pictures[2];
    InstanceID whites[2] = {0, 0};
    for (int run = 0; run < 2; ++run)
    {
        StartMesaEngine();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(AreBuiltinTexturesInitialized()) << "run " << run << ": none of an earlier device's";
        InitializeBuiltinTextures();
        ASSERT_NE(GetWhiteTexture(), nullptr);
        whites[run] = GetWhiteTexture()->GetInstanceID();
        pictures[run] = DrawThroughTheBuiltinWhite();
        EXPECT_LE(Compare("DeviceSequence_White" + std::to_string(run), pictures[run], &Green), 1);
        StopMesaEngine();
        EXPECT_EQ(FindObjectInRegistry(whites[run]), nullptr) << "run " << run << ": the white texture went with its device";
    }
    EXPECT_NE(whites[0], whites[1]);
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(DeviceSequenceOnMesa, EachDeviceDrawsLightVolumeMeshesOfItsOwn)
{
    Pixels pictures[2];
    for (int run = 0; run < 2; ++run)
    {
        builtinResourcePath = true;
        StartMesaEngine();
        ASSERT_FALSE(HasFatalFailure());
        Mesh* pyramid = GetLightVolumeMesh(*device, kLightShapePyramid);
        ASSERT_NE(pyramid, nullptr) << "run " << run << ": the built-in resources hold the spot lights' pyramid";
        EXPECT_EQ(GetLightVolumeMesh(*device, kLightShapePyramid), pyramid) << "one mesh for the device";
        EXPECT_NE(GetLightVolumeMesh(*device, kLightShapeIcosphere), nullptr);
        EXPECT_EQ(GetLightVolumeMesh(*device, kLightShapeQuad), nullptr);
        pictures[run] = DrawTheLightVolume(*pyramid);
        EXPECT_EQ(Compare("DeviceSequence_LightVolume" + std::to_string(run), pictures[run], &SquareOnWhite), 0)
            << "run " << run;
        const InstanceID id = pyramid->GetInstanceID();
        EndRenderContextOf(*device);
        EXPECT_EQ(FindObjectInRegistry(id), nullptr) << "run " << run << ": the mesh went with its device";
        StopMesaEngine();
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}
}
