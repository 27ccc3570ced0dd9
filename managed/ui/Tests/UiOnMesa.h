#pragma once

// The UI test world drawn for real: the OpenGL ES device on a Mesa context
// (EGL surfaceless, software rasteriser) as the engine's device, the build's
// own shaders ("UI/Default" among them), and a frame that runs the behaviours,
// the canvases' update and batching and then draws the overlay canvases (or
// renders a camera) into a render texture that is read back. Every frame is
// written as a PNG under the build tree (VZ_UI_PICTURES_DIR); a comparison
// over its tolerance also writes the expected image and the difference.
// Without EGL or Mesa the tests skip. Link as managed/ui/Tests/Tests.cmake does.

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/UI/CanvasBatchDrawing.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace UiTest
{
    // Pixels as read back: rows bottom-up, RGBA.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgba;
        const unsigned char* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    };

    class UiOnMesa : public UiTestWorld, public BlitTestSupport::MesaEngine
    {
    protected:
        void SetUp() override
        {
            if (!context.Ok())
                GTEST_SKIP() << "no EGL surfaceless context on Mesa: " << context.Error();
            UiTestWorld::SetUp();
            m_Started = true;
            // A default material made by an earlier test holds the shader
            // that test found (the error shader without a mapper).
            ::UI::DestroyDefaultCanvasMaterials();
            StartMesaEngine();
            // Graphics without a texture draw the built-in white one: made
            // on this device (the test engine starts without graphics).
            InitializeBuiltinTextures();
        }
        void TearDown() override
        {
            if (!m_Started)
                return;
            // The canvases' buffers live on the device: they go first. The
            // built-in textures go with the device.
            UiTestWorld::TearDown();
            ::UI::DestroyDefaultCanvasMaterials();
            DestroyBuiltinFont();
            StopMesaEngine();
        }

        // The default resources' built-in font, with its material and glyph
        // texture (null when the data has none).
        ::Object* BuiltinFontObject() const { return DefaultResource(kBuiltinFontLocalID); }

        // A colour render texture with a depth and stencil buffer (masks
        // draw into the stencil); the screen takes its size.
        RenderTexture* NewFrameTarget(int width, int height)
        {
            RenderTexture* t = Keep(CreateObjectOfType<RenderTexture>());
            t->Reset();
            t->SetWidth(width);
            t->SetHeight(height);
            t->SetDepthFormat(2);
            EXPECT_TRUE(t->Create());
            screen.width = width;
            screen.height = height;
            return t;
        }

        // A point-filtered, clamped texture from a texel function (x, y from
        // the bottom-left texel).
        mrt::Ref<VE::Texture2D> NewManagedTexture(int width, int height, const BlitTestSupport::Texels& texel)
        {
            ::Texture2D* native = NewTexture(width, height, texel);
            return mrt::Cast<VE::Texture2D>(ScriptingWrapperForObject(native));
        }

        // The frame pump, the rect transforms and canvases updated and
        // batched, then the overlays drawn into the target cleared to clear.
        Picture DrawOverlayFrame(RenderTexture* target, const ColorRGBAf& clear, float dt = 0.1f)
        {
            UpdateFrame(dt);
            BeginTarget(target, clear);
            ::UI::DrawOverlaysHook(0);
            return ReadFrame(target);
        }

        // The same frame rendered by a camera into its target texture (it
        // clears by its own flags and draws the canvases it sees through
        // their batch renderers), read back.
        Picture DrawCameraFrame(RenderTexture* target, const mrt::Ref<VE::Camera>& camera, float dt = 0.1f)
        {
            UpdateFrame(dt);
            camera->Render();
            return ReadFrame(target);
        }

        // Writes the frame as <name>.png under the build tree and compares
        // it with the expected colours within the tolerance (the worst
        // difference is returned); on a mismatch <name>-expected.png and
        // <name>-diff.png go beside it.
        // Pixels the counts function refuses (edges a filter or a slope may
        // touch) are left out.
        static int CheckFrame(const std::string& name, const Picture& frame, const BlitTestSupport::Texels& expected, int tolerance,
                              const std::function<bool(int x, int y)>& counts = nullptr)
        {
            const std::string path = PicturePath(name);
            GlesPictureSupport::WritePNG(path + ".png", frame.rgba, frame.width, frame.height);
            std::vector<unsigned char> wanted(frame.rgba.size());
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x)
                {
                    unsigned char* e = &wanted[(size_t(y) * frame.width + x) * 4];
                    if (counts && !counts(x, y))
                        std::copy_n(frame.At(x, y), 4, e);
                    else
                        expected(x, y, e);
                }
            const int worst = GlesPictureSupport::CompareImages(path + "-mismatch", frame.rgba, wanted, frame.width, frame.height, tolerance);
            if (worst > tolerance)
                GlesPictureSupport::WritePNG(path + "-expected.png", wanted, frame.width, frame.height);
            return worst;
        }

        // Compares the frame with a reference PNG within the tolerance (the
        // worst difference is returned, 256 when the reference is missing or
        // of another size). With the variable regenerate set in the
        // environment the frame is written as the reference first.
        static int CheckFrameAgainst(const std::string& reference, const char* regenerate, const std::string& name,
                                     const Picture& frame, int tolerance)
        {
            if (std::getenv(regenerate) != nullptr)
                GlesPictureSupport::WritePNG(reference, frame.rgba, frame.width, frame.height);
            Picture wanted;
            if (!ReadPNG(reference, wanted) || wanted.width != frame.width || wanted.height != frame.height)
            {
                GlesPictureSupport::WritePNG(PicturePath(name) + ".png", frame.rgba, frame.width, frame.height);
                return 256;
            }
            return CheckFrame(name, frame, [&](int x, int y, unsigned char* e) { std::copy_n(wanted.At(x, y), 4, e); }, tolerance);
        }

        // A PNG as RGBA rows bottom-up, as frames are read back.
        static bool ReadPNG(const std::string& path, Picture& picture)
        {
            return GlesPictureSupport::ReadPNG(path, picture.width, picture.height, picture.rgba, true);
        }

        static std::string PicturePath(const std::string& name)
        {
            std::filesystem::create_directories(VZ_UI_PICTURES_DIR);
            return std::string(VZ_UI_PICTURES_DIR) + "/" + name;
        }

    private:
        static constexpr int64_t kBuiltinFontMaterialLocalID = 10100;
        static constexpr int64_t kBuiltinFontLocalID = 10102;
        static constexpr int64_t kBuiltinFontTextureLocalID = 10103;

        static ::Object* DefaultResource(int64_t localID)
        {
            const core::string path((std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources").c_str());
            return FindObjectInRegistry(GetPersistentManager().InstanceIDForPathAndLocalID(path, localID));
        }
        // The default resources stay loaded across the tests of a program:
        // the font's texture lives on this test's device, so the font goes
        // with the device and the next test loads it again.
        static void DestroyBuiltinFont()
        {
            for (int64_t id : {kBuiltinFontLocalID, kBuiltinFontMaterialLocalID, kBuiltinFontTextureLocalID})
                if (::Object* object = DefaultResource(id))
                    DestroySingleObject(object);
        }

    protected:
        // One frame: behaviours, then the canvases updated and batched.
        void UpdateFrame(float dt = 0.1f)
        {
            ::UI::UpdateCanvasRectTransformsHook();
            PumpFrame(dt);
            ::UI::UpdateCanvasRectTransformsHook();
            ::UI::UpdateCanvasesHook();
        }
        void BeginTarget(RenderTexture* target, const ColorRGBAf& clear)
        {
            RenderTexture::SetActive(target);
            device->SetViewport(RectInt(0, 0, target->GetDataWidth(), target->GetDataHeight()));
            device->Clear(1 | 2 | 4, clear, 1.0f, 0);  // colour, depth, stencil
        }
        Picture ReadFrame(RenderTexture* target)
        {
            Picture frame;
            frame.width = target->GetDataWidth();
            frame.height = target->GetDataHeight();
            frame.rgba.assign(size_t(frame.width) * frame.height * 4, 0);
            RenderTexture::SetActive(target);
            ImageReference image(frame.width, frame.height, frame.width * 4, 4, frame.rgba.data());
            device->ReadbackImage(&image, 0, 0, frame.width, frame.height, 0, 0);
            return frame;
        }

    private:
        bool m_Started = false;
    };
}
