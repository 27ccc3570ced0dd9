// Two devices one after the other in one program, as test suites run: the
// second draws what the first drew, from pools and built-in geometry of its
// own, and nothing the first device made outlives it.

#include <gtest/gtest.h>

#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/GfxDevice/RenderContext.h"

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
}
