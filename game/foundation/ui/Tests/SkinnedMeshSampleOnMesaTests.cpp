#include <gtest/gtest.h>

#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "game/foundation/core/SmallRecords.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/ui/Tests/UiOnMesa.h"

namespace SkinnedMeshSampleOnMesaTestsFile
{
    using namespace UiTest;

    // The skinned-mesh sample seen by an orthographic camera: at rest an
    // upright rectangle two units wide and five tall; one second into its
    // clip the lower bone has swayed three units aside while the upper edge
    // stays, so the quad is sheared. Both frames are written for a look.
    class SkinnedSampleOnMesa : public UiOnMesa
    {
    protected:
        // Columns of lit pixels in a row.
        static std::pair<int, int> LitSpan(const Picture& frame, int y)
        {
            int first = -1, last = -1;
            for (int x = 0; x < frame.width; ++x)
                if (frame.At(x, y)[0] > 128)
                {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            return {first, last};
        }
    };

    TEST_F(SkinnedSampleOnMesa, TheLowerBoneShearsTheQuadInItsFirstSecond)
    {
        RenderTexture* target = NewFrameTarget(64, 64);
        mrt::Ref<VE::Camera> camera = NewGameObject("Camera")->AddComponent<VE::Camera>();
        camera->set_clearFlags(VE::CameraClearFlags::SolidColor);
        camera->set_backgroundColor(VE::Color(0, 0, 0, 1));
        camera->set_orthographic(true);
        camera->set_orthographicSize(4.0f);
        camera->get_transform()->set_position(VE::Vector3(1.5f, 2.5f, -10.0f));
        camera->set_targetTexture(mrt::Cast<VE::RenderTexture>(ScriptingWrapperForObject(target)));
        camera->set_enabled(false);

        mrt::Ref<VE::GameObject> sample = NewGameObject("Sample");
        sample->AddComponent<Game::SkinnedMeshSample>();
        const Picture rest = DrawCameraFrame(target, camera, 0.0f);
        GlesPictureSupport::WritePNG(PicturePath("skinned-sample-rest") + ".png", rest.rgba, rest.width, rest.height);
        Picture swayed = rest;
        for (int i = 0; i < 10; ++i)
        {
            UpdateFrame(0.1f);
            GetLegacyAnimationManager()->Update();
        }
        const mrt::Ref<VE::Transform> lower = sample->get_transform()->Find(mrt::Str(Game::SkinnedMeshSample::kLowerBoneName));
        ASSERT_TRUE(lower);
        EXPECT_NEAR(lower->get_localPosition().x, 3.0f, 1e-4f);
        // The player loop's skinning step, between the animation and the
        // rendering.
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        swayed = DrawCameraFrame(target, camera, 0.0f);
        GlesPictureSupport::WritePNG(PicturePath("skinned-sample-swayed") + ".png", swayed.rgba, swayed.width, swayed.height);

        // 8 pixels a unit; the quad spans y 0..5 (rows 12..52 of the frame).
        const auto restBottom = LitSpan(rest, 14), restTop = LitSpan(rest, 50);
        const auto swayedBottom = LitSpan(swayed, 14), swayedTop = LitSpan(swayed, 50);
        ASSERT_GE(restBottom.first, 0) << "the quad is drawn";
        EXPECT_NEAR(restBottom.first, restTop.first, 1) << "upright at rest";
        EXPECT_NEAR(swayedBottom.first - restBottom.first, 22, 3) << "the lower edge moved about three units";
        EXPECT_NEAR(swayedTop.first, restTop.first, 3) << "the upper edge stayed";
    }
}
