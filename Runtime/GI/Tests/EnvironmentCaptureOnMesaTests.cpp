// The environment capture of a skybox on the real device (OpenGL ES on Mesa,
// EGL surfaceless): a six-sided sky of six flat colours rendered into the
// eight-texel cube the realtime GI lights its systems from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/GI/Enlighten/EnvironmentCapture.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace EnvironmentCaptureOnMesaTestsFile
{
using namespace BlitTestSupport;

class EnvironmentCaptureOnMesa : public ::testing::Test, public MesaEngine
{
protected:
    void SetUp() override
    {
        StartMesaEngine();
        if (HasFatalFailure())
            return;
        previous = GetManagerFromSlotOrNull(kRenderSettingsSlot);
        settings = CreateObjectOfType<RenderSettings>(kMemManager);
        SetManagerInSlot(kRenderSettingsSlot, settings);
        settings->m_AmbientMode = 0;
        settings->m_AmbientIntensity = 1.0f;
        sky = NewMaterial("Skybox/6 Sided");
        ASSERT_NE(sky, nullptr);
        // Each face a flat colour of its own: face n's texture has n + 1 in red.
        const char* names[6] = {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex"};
        for (int face = 0; face < 6; ++face)
        {
            const int red = 40 * (face + 1);
            Texture2D* texture = NewTexture(4, 4, [red](int, int, unsigned char* p) { Fill(p, red, 0, 0, 255); });
            sky->SetTexture(GetPropertyNameId(names[face]), texture->GetInstanceID());
        }
        settings->m_SkyboxMaterial = PPtr<MaterialReferenceType>(sky->GetInstanceID());
    }
    void TearDown() override
    {
        if (settings != nullptr)
        {
            SetManagerInSlot(kRenderSettingsSlot, previous);
            DestroySingleObject(settings);
        }
        StopMesaEngine();
    }

    // The red of a capture face, back in bytes of the texture it shows.
    static int FaceRed(const std::vector<float>& cube, int face)
    {
        const float linear = cube[size_t(face) * 64 * 4 + (3 * 8 + 4) * 4];
        return int(std::lround(LinearToGammaSpace(linear) * 255.0f));
    }

    Object* previous = nullptr;
    RenderSettings* settings = nullptr;
    Material* sky = nullptr;
};

namespace
{
bool GammaColorSpace(int* colorSpace)
{
    *colorSpace = 0;
    return true;
}
} // namespace

TEST_F(EnvironmentCaptureOnMesa, EachCaptureFaceShowsItsCubeFaceOfASixSidedSky)
{
    // In gamma colour space the read-back texels are gamma values, made linear.
    SetActiveColorSpaceQuery(&GammaColorSpace);
    std::vector<float> cube(8 * 8 * 24, -1.0f);
    const bool captured = ProcessSkybox(8, cube.data());
    SetActiveColorSpaceQuery(nullptr);
    ASSERT_TRUE(captured);
    // Capture face i draws cube face 2, 3, 4, 5, 0, 1.
    const int shown[6] = {2, 3, 4, 5, 0, 1};
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_NEAR(FaceRed(cube, face), 40 * (shown[face] + 1), 1) << "capture face " << face;
        EXPECT_EQ(cube[size_t(face) * 256 + 1], 0.0f);
        EXPECT_EQ(cube[size_t(face) * 256 + 3], 1.0f);
    }
}

TEST_F(EnvironmentCaptureOnMesa, ASunWithoutItsTransformHierarchyStopsTheCapture)
{
    Light* sun = Keep(CreateObjectOfType<Light>());
    settings->m_Sun = PPtr<Light>(sun->GetInstanceID());
    const RectInt viewport = device->GetViewport();
    const bool frame = device->GetInsideFrameFlag();
    gitest::LogRecorder log;
    std::vector<float> cube(8 * 8 * 24, -1.0f);
    EXPECT_FALSE(ProcessSkybox(8, cube.data()));
    EXPECT_EQ(log.Count("Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox."), 1);
    EXPECT_EQ(cube[0], -1.0f) << "nothing written";
    EXPECT_EQ(device->GetViewport().width, viewport.width) << "the render state restored";
    EXPECT_EQ(device->GetInsideFrameFlag(), frame);
}
}
