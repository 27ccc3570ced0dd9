#include <gtest/gtest.h>

#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Tests/UiOnMesa.h"

namespace AnimationOnMesaTestsFile
{
    using namespace UiTest;

    const ColorRGBAf kClear(0.0f, 0.0f, 0.0f, 1.0f);

    // The lit pixels of a frame.
    int LitPixels(const Picture& frame)
    {
        int lit = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                lit += frame.At(x, y)[0] > 128 ? 1 : 0;
        return lit;
    }

    class AnimationOnMesa : public UiOnMesa
    {
    protected:
        static void WritePicture(const std::string& name, const Picture& frame)
        {
            GlesPictureSupport::WritePNG(PicturePath(name) + ".png", frame.rgba, frame.width, frame.height);
        }
        // One frame with the legacy animation's step between the behaviours
        // and the drawing, as the player loop runs them.
        Picture AnimatedFrame(RenderTexture* target, float dt)
        {
            UpdateFrame(dt);
            GetLegacyAnimationManager()->Update();
            return DrawOverlayFrame(target, kClear, 0.0f);
        }
    };

    // A white 40-unit square centred on the canvas, on a legacy pop clip made
    // at run time (scale 0.2 -> 1.1 over 0.12 s, 1 from 0.2 s): small early in
    // the pop, its full size once settled. Both frames are written for a look.
    TEST_F(AnimationOnMesa, APopClipGrowsTheImageOnTheCanvas)
    {
        RenderTexture* target = NewFrameTarget(64, 64);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<VUI::Image> image = NewGraphic<VUI::Image>("Bubble", canvas->get_transform(), 40, 40);
        mrt::Cast<VE::RectTransform>(image->get_transform())->set_anchoredPosition(VE::Vector2(32, 32));
        mrt::Cast<VE::RectTransform>(image->get_transform())->set_pivot(VE::Vector2(0.5f, 0.5f));

        mrt::Ref<VE::AnimationClip> pop = VE::AnimationClip::New();
        pop->set_legacy(true);
        pop->set_name(mrt::Str("Pop"));
        const mrt::Ref<mrt::Type> transform = mrt::TypeOf<VE::Transform>::Get()->GetTypeObject();
        for (const char* axis : {"localScale.x", "localScale.y"})
            pop->SetCurve(mrt::Str(""), transform, mrt::Str(axis),
                          mrt::New<VE::AnimationCurve>(mrt::Array<VE::Keyframe>::From(
                              {VE::Keyframe(0.0f, 0.2f), VE::Keyframe(0.12f, 1.1f), VE::Keyframe(0.2f, 1.0f), VE::Keyframe(0.8f, 1.0f)})));
        mrt::Ref<VE::Animation> animation = image->get_gameObject()->AddComponent<VE::Animation>();
        animation->AddClip(pop, mrt::Str("Pop"));
        ASSERT_TRUE(animation->Play(mrt::Str("Pop")));

        const Picture early = AnimatedFrame(target, 0.03f);
        WritePicture("animation-pop-early", early);
        Picture settled = early;
        for (int i = 0; i < 10; ++i)
            settled = AnimatedFrame(target, 0.05f);
        WritePicture("animation-pop-settled", settled);
        const int full = 40 * 40;
        EXPECT_LT(LitPixels(early), full / 2) << "early in the pop the square is well below its size";
        EXPECT_NEAR(LitPixels(settled), full, 80) << "settled at its full size";
    }
}
