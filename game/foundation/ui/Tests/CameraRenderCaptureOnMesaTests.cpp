/*
 * Renders a scene through the capture component and compares the pixels left in its source and
 * output targets with expected pictures. The fixture registers a small holder class, through which
 * the capture gets its camera. The first test fills in all the references on an inactive host,
 * activates it, steps one frame and reads both targets back, then switches the capture on again
 * for a second picture. The second test leaves the holder out and expects the null reference error
 * from a direct call.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/UI/Canvas.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Tests/UiOnMesa.h"

namespace CameraRenderCaptureOnMesaTestsFile
{
    using namespace UiTest;
    using BlitTestSupport::Fill;
    using Game::CameraRenderCapture;

    // Stands in for a real holder: it returns whatever camera the test stored in the field, and a
    // null reference until one is stored.
    class TestCameraHolder final : public Game::CameraHolderBase
    {
        MRT_CLASS(TestCameraHolder, Game::CameraHolderBase)
    public:
        mrt::Ref<VE::Camera> camera;
        mrt::Ref<VE::Camera> get_Camera() override { return camera; }
    };

    void RegisterCaptureTestClasses(mrt::Assembly& a) { a.Register<TestCameraHolder>("GameTests", "TestCameraHolder"); }

    // Half-open on both axes: with left 16 and width 32, x from 16 to 47 is inside and x = 48 is
    // not.
    bool Inside(int x, int y, int left, int bottom, int width, int height)
    {
        return x >= left && x < left + width && y >= bottom && y < bottom + height;
    }

    // A camera that clears to blue and sees a camera canvas with a red
    // square in its middle; the capture renders it into the source and
    // through a tinting material (the UI shader at half red) into the output.
    class CaptureOnMesa : public UiOnMesa
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses(&RegisterCaptureTestClasses);
            UiOnMesa::SetUp();
        }
        // The fixture creates targets as engine objects while the capture's fields hold script
        // references, so the wrapper is fetched and cast here.
        mrt::Ref<VE::RenderTexture> Managed(RenderTexture* texture)
        {
            return mrt::Cast<VE::RenderTexture>(ScriptingWrapperForObject(texture));
        }
    };

    TEST_F(CaptureOnMesa, RendersTheCameraOnceIntoTheSourceAndThroughTheMaterialIntoTheOutput)
    {
        RenderTexture* source = NewFrameTarget(64, 64);
        RenderTexture* output = NewTarget(64, 64);
        mrt::Ref<VE::Camera> camera = NewGameObject("Office Camera")->AddComponent<VE::Camera>();
        camera->set_clearFlags(VE::CameraClearFlags::SolidColor);
        camera->set_backgroundColor(VE::Color(0, 0, 1, 1));
        // The camera is switched off, so the picture found later has to come from the capture's
        // own render and not from the camera's regular turn in a frame.
        camera->set_enabled(false);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceCamera);
        NativeOf<::UI::Canvas>(canvas)->SetCamera(NativeOf<::Camera>(camera));
        mrt::Ref<VUI::Image> square = NewGraphic<VUI::Image>("Square", canvas->get_transform(), 32, 32);
        square->set_color(VE::Color(1, 0, 0, 1));
        // The offset centres the square: 32 by 32 pixels in a 64 by 64 target cover 16 to 47 on
        // both axes, the range the expected pictures use.
        mrt::Cast<VE::RectTransform>(square->get_transform())->set_anchoredPosition(VE::Vector2(16, 16));

        mrt::Ref<VE::GameObject> host = NewGameObject("Capture");
        // The host stays inactive until the fields are filled, so no frame runs the capture half
        // set up.
        host->SetActive(false);
        mrt::Ref<TestCameraHolder> holder = host->AddComponent<TestCameraHolder>();
        holder->camera = camera;
        mrt::Ref<CameraRenderCapture> capture = host->AddComponent<CameraRenderCapture>();
        capture->cameraHolder = holder;
        capture->source = Managed(source);
        capture->output = Managed(output);
        capture->material = mrt::Cast<VE::Material>(ScriptingWrapperForObject(NewMaterial("UI/Default")));
        // Only red is halved: 255 * 0.5 = 127.5, expected as 128 with a tolerance of 1. Blue and
        // green have factor 1 and pass unchanged.
        capture->material->SetColor(mrt::Str("_Color"), VE::Color(0.5f, 1, 1, 1));
        // Green appears in neither of the first two expected pictures, so an output the capture
        // never wrote would fail the comparison.
        ClearTarget(output, ColorRGBAf(0, 1, 0, 1));
        // The canvas batched once before the capture's frame.
        UpdateFrame();
        host->SetActive(true);
        UpdateFrame();
        EXPECT_FALSE(capture->get_enabled()) << "one capture, then off";
        EXPECT_FALSE(camera->get_targetTexture()) << "the camera's target is given back";

        // The square's edges may fall either way on the rasteriser.
        auto counts = [](int x, int y) {
            auto edge = [](int p) { return p == 15 || p == 16 || p == 47 || p == 48; };
            return !edge(x) && !edge(y);
        };
        auto picture = [](unsigned char red) {
            return [red](int x, int y, unsigned char* e) {
                if (Inside(x, y, 16, 16, 32, 32))
                    Fill(e, red, 0, 0, 255);
                else
                    Fill(e, 0, 0, 255, 255);
            };
        };
        EXPECT_LE(CheckFrame("capture-source", ReadFrame(source), picture(255), 0, counts), 0);
        EXPECT_LE(CheckFrame("capture-output", ReadFrame(output), picture(128), 1, counts), 1);

        // Switched on again, it captures once more: the square turned green
        // (green is not tinted).
        square->set_color(VE::Color(0, 1, 0, 1));
        // A frame with the capture still off comes first, as before the first capture, so the
        // canvas is batched with the new colour by then.
        UpdateFrame();
        capture->set_active(true);
        EXPECT_TRUE(capture->get_active());
        UpdateFrame();
        EXPECT_FALSE(capture->get_enabled());
        EXPECT_LE(CheckFrame("capture-output-again", ReadFrame(output),
                             [](int x, int y, unsigned char* e) {
                                 // Green keeps its full 255 because its tint factor is 1. An
                                 // output left over from the first capture would still show red
                                 // here.
                                 if (Inside(x, y, 16, 16, 32, 32))
                                     Fill(e, 0, 255, 0, 255);
                                 else
                                     Fill(e, 0, 0, 255, 255);
                             },
                             1, counts),
                  1);
    }

    TEST_F(CaptureOnMesa, WithoutAHolderTheCaptureFailsWithTheNullReferenceError)
    {
        mrt::Ref<VE::GameObject> host = NewGameObject("Capture");
        host->SetActive(false);
        mrt::Ref<CameraRenderCapture> capture = host->AddComponent<CameraRenderCapture>();
        // Only the output is set. Update is called by hand on the inactive host, so the exception
        // reaches the assertion directly instead of being raised inside a frame.
        capture->output = Managed(NewTarget(64, 64));
        EXPECT_THROW(capture->Update(), mrt::Thrown<mrt::NullReferenceException>);
    }
}
