#pragma once

// The blit and GUI drawing tests' world: the OpenGL ES device on a Mesa
// context as the engine's device, the engine's shaders as the build writes
// them, found by name through a script mapper of the fixture's own, 64 x 64
// render textures, textures made from a texel function, and readback with
// the computed reference compared (image and difference written as PNG on a
// mismatch, or always with VZ_KEEP_TEST_IMAGES set).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Camera/Tests/LoadedFileObjects.h"

namespace BlitTestSupport
{
    const int kSize = 64;
    typedef std::vector<unsigned char> Pixels;
    typedef std::function<void(int x, int y, unsigned char* rgba)> Texels;

    inline void Fill(unsigned char* out, int r, int g, int b, int a)
    {
        out[0] = (unsigned char)r;
        out[1] = (unsigned char)g;
        out[2] = (unsigned char)b;
        out[3] = (unsigned char)a;
    }

    // The device, shaders and helpers, for fixtures that also have another
    // base: StartMesaEngine in their set-up, StopMesaEngine in their tear-down.
    class MesaEngine
    {
    protected:
        void StartMesaEngine()
        {
            GlesPictureSupport::InstallFormatServices();
            ASSERT_TRUE(context.Ok()) << context.Error();
            savedCaps = GetGraphicsCaps();
            device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
            InitCallLayerGLES(device->GetCallLayer(), caps, 4);
            device->InitOnPreparedLayer(4);
            // As the player's graphics start-up leaves it: the records
            // scripts read follow the detected format usage.
            FillScriptingFormatCaps(caps);
            GetGraphicsCaps() = caps;
            previousDevice = SetGfxDevice(device);
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
            UseVertexFormats();
            device->BeginFrame();

            ownPersistentManager = GetPersistentManagerIfExists() == nullptr;
            if (ownPersistentManager)
                CreatePersistentManager();
            previousMapper = GetManagerFromSlotOrNull(kScriptMapperSlot);
            mapper = CreateObjectOfType<ScriptMapper>();
            SetManagerInSlot(kScriptMapperSlot, mapper);
            Load(DefaultResourcesKey(), {68, 69});
            std::vector<int64_t> extra;
            for (int64_t id = 1; id < 64; ++id)
                extra.push_back(id);
            Load(std::string(VZ_PLAYER_DATA_DIR) + "/Resources/vezoz_builtin_extra", extra);
            mapper->GetShaders().RebuildNameMap();
            if (builtinResourcePath)
                RegisterBuiltinResources();
            ASSERT_NE(mapper->FindShader("Hidden/BlitCopy"), nullptr);
        }

        void StopMesaEngine()
        {
            if (device == nullptr)
                return;
            RenderTexture::SetActive(nullptr);
            CleanupBlitMaterials();
            for (Object* object : made)
                DestroySingleObject(object);
            made.clear();
            for (Material* material : {GetGUITextureMaterial(), GetGUIRoundedRectMaterial()})
                if (material != nullptr)
                    DestroySingleObject(material);
            CleanupGUITextureDrawing();
            // What the device made (its pooled temporaries) goes now, before
            // the objects and the persistent manager they were made beside.
            EndRenderContextOf(*device);
            shaders.clear();
            LoadedFileObjects::DestroyAll(loaded);
            if (builtinResourcePath)
            {
                DestroyAllBuiltinResources();
                GetPersistentManager().SetPathRemap(core::string(kBuiltinDefaultsPath), core::string());
            }
            SetManagerInSlot(kScriptMapperSlot, previousMapper);
            DestroySingleObject(mapper);
            if (ownPersistentManager)
                DestroyPersistentManager();
            device->EndFrame();
            SetGfxDevice(previousDevice);
            DeleteGfxDevice(device);
            device = nullptr;
            SetCurrentCallLayer(nullptr);
            GetGraphicsCaps() = savedCaps;
        }

        // The default resources under the path the player reads them by (the
        // built-in table's), remapped to the build's file, or else under the
        // file's own path. Set before StartMesaEngine.
        bool builtinResourcePath = false;
        static constexpr const char* kBuiltinDefaultsPath = "library/vezoz default resources";
        std::string DefaultResourcesKey()
        {
            const std::string file = std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources";
            if (!builtinResourcePath)
                return file;
            GetPersistentManager().SetPathRemap(core::string(kBuiltinDefaultsPath), core::string(file.c_str()));
            return kBuiltinDefaultsPath;
        }

        template<class T>
        T* Keep(T* object)
        {
            made.push_back(object);
            return object;
        }

        // Square unless a height is given.
        RenderTexture* NewTarget(int size = kSize, int height = 0)
        {
            RenderTexture* t = Keep(CreateObjectOfType<RenderTexture>());
            t->Reset();
            t->SetWidth(size);
            t->SetHeight(height > 0 ? height : size);
            t->SetDepthFormat(0);
            EXPECT_TRUE(t->Create());
            return t;
        }

        Texture2D* NewTexture(int width, int height, const Texels& texel)
        {
            Texture2D* texture = Keep(CreateObjectOfType<Texture2D>(kMemTexture));
            texture->InitTexture(width, height, 4, 0, 1, 1);
            ImageReference image;
            texture->GetWriteImage(&image, 0, 0);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texel(x, y, image.GetRowPtr(y) + x * 4);
            texture->SetFilterMode(0);
            texture->SetWrapMode(1);
            texture->Apply(false, false);
            return texture;
        }

        Material* NewMaterial(const char* shaderName)
        {
            Shader* shader = mapper->FindShader(shaderName);
            EXPECT_NE(shader, nullptr) << shaderName;
            return Keep(Material::CreateMaterial(shader, 0));
        }

        // Clears the texture (null: the back buffer) to a colour.
        void ClearTarget(RenderTexture* target, const ColorRGBAf& color)
        {
            RenderTexture::SetActive(target);
            device->SetViewport(RectInt(0, 0, kSize, kSize));
            device->Clear(1, color, 1.0f, 0);
        }

        // Rows bottom-up; kSize x kSize unless a size is given.
        Pixels Read(RenderTexture* target, int width = kSize, int height = kSize)
        {
            RenderTexture::SetActive(target);
            Pixels pixels((size_t)width * height * 4, 0);
            ImageReference image(width, height, width * 4, 4, pixels.data());
            EXPECT_TRUE(device->ReadbackImage(&image, 0, 0, width, height, 0, 0));
            return pixels;
        }

        // The largest channel difference from the computed reference (rows
        // bottom-up, as read back).
        static int Compare(const std::string& name, const Pixels& actual, const Texels& expected, int tolerance = 1)
        {
            Pixels wanted(actual.size());
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    expected(x, y, &wanted[((size_t)y * kSize + x) * 4]);
            const int worst = GlesPictureSupport::CompareImages(name, actual, wanted, kSize, kSize, tolerance);
            if (std::getenv("VZ_KEEP_TEST_IMAGES") != nullptr)
            {
                GlesPictureSupport::WritePNG(name + "-actual.png", actual, kSize, kSize);
                GlesPictureSupport::WritePNG(name + "-expected.png", wanted, kSize, kSize);
            }
            return worst;
        }

        uint64_t DrawCalls() const { return device->GetFrameStats().drawCalls; }

        GlesTestContext context;
        GraphicsCaps caps;
        GraphicsCaps savedCaps;
        GfxDeviceGLES* device = nullptr;
        GfxDevice* previousDevice = nullptr;
        ScriptMapper* mapper = nullptr;
        std::vector<Object*> made;

    private:
        // The fixed formats' layouts for programs that never start the
        // engine; a device that goes takes its declarations out of them.
        static void UseVertexFormats() { StaticVertexFormat::ResolveAll(); }

        void Load(const std::string& path, const std::vector<int64_t>& ids)
        {
            PersistentManager& manager = GetPersistentManager();
            LoadedFileObjects::LoadFileCompletely(path, loaded);
            for (int64_t id : ids)
            {
                Object* object = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(core::string(path.c_str()), id));
                if (object != nullptr && object->Is<Shader>())
                {
                    Shader* shader = static_cast<Shader*>(object);
                    shaders.push_back(shader);
                    mapper->GetShaders().Add(shader->GetInstanceID(), shader->GetName());
                }
            }
        }

        std::vector<Shader*> shaders;
        std::vector<InstanceID> loaded;
        Object* previousMapper = nullptr;
        bool ownPersistentManager = false;
    };

    class BlitOnMesa : public ::testing::Test, public MesaEngine
    {
    protected:
        void SetUp() override { StartMesaEngine(); }
        void TearDown() override { StopMesaEngine(); }
    };
}
