// The engine's shaders as the build writes them, on the OpenGL ES device over
// Mesa's software rasteriser at level 2 (GLSL ES 3.00) and level 1 (GLSL ES
// 1.00): every pass of every variant compiles and links, and each shader
// draws a full-target quad through Material::SetPass into a 64 x 64 target
// with the values the test computes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Platform/AppShell/PngImage.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Graphics/GLESFormatServices.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/LoadedFileObjects.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/ShaderDescription.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace EngineShadersOnMesaTestsFile
{
    namespace fs = std::filesystem;
    // The expected images lean on this value: texel values such as x * 4 reach 252 at most and so
    // fit a byte, and 64 divides evenly into the 4-texel checkers, the 16-pixel sprites and the
    // two halves. Another size needs the expectations worked out again.
    const int kSize = 64;
    typedef std::vector<uint8_t> Pixels;

    // The device slot holds a plain function pointer, so the lambda stored there can't capture the
    // level and reads it from this variable instead. Each MesaShaders constructor sets it before
    // the device is created.
    int32_t s_RenderingApi = 3;

    // One device to test: the renderer asked of the device factory, the number the renderingApi
    // slot reports while that device lives, and the name that tells failures and image files
    // apart.
    struct Level
    {
        GfxDeviceRenderer renderer;
        int32_t api;
        const char* name;
    };
    // The order matters to the sprite tests, which take element 0 and so run on the GLSL ES 3.00
    // device only.
    const Level kLevels[] = {{kGfxRendererOpenGLES3x, 3, "level2"}, {kGfxRendererOpenGLES20, 2, "level1"}};

    // The engine, a GLES device of one level as the current device, a colour
    // target with depth and stencil as its render targets, and the
    // built shader files loaded through the persistent manager.
    class MesaShaders
    {
    public:
        // Either early return leaves m_Device null, so Ok() is false, and the tests assert Ok()
        // before they touch anything else. The destructor copes with both half-built states
        // through m_Started and m_Device.
        explicit MesaShaders(const Level& level) : m_Level(level)
        {
            m_Started = StartEngine(PlayerDataEngineOptions());
            if (!m_Started)
                return;
            InstallGLESFormatServices();
            InitGraphicsFormatTable();
            // Kept before the slot is overwritten, so the destructor can put the earlier function
            // back and no later test sees this fixture's level.
            m_SavedApi = GetGfxDeviceModuleSlots().renderingApi;
            s_RenderingApi = level.api;
            GetGfxDeviceModuleSlots().renderingApi = [] { return s_RenderingApi; };
            // The shell comes before the device and is reset after the device is deleted, so the
            // device's whole life lies within the shell's.
            m_Shell = std::make_unique<GlesEglShell>();
            m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(level.renderer));
            if (m_Device == nullptr)
                return;
            m_Previous = SetGfxDevice(m_Device);
            // Created only when none exists. Submit and SpriteScene::Begin dereference
            // GlobalShaderState::Get() without a check, so it must be there before the first draw.
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
            // Colour RGBA8 with depth 24 and stencil 8, made and set as the
            // device's render targets.
            RenderSurfaceDesc desc;
            desc.width = desc.height = kSize;
            desc.format = 8;
            m_Color = m_Device->CreateRenderColorSurface(m_Device->AllocateTextureID(), &desc);
            desc.format = 2;
            m_Depth = m_Device->CreateRenderDepthSurface(TextureID(), &desc);
            RenderTargetSetup setup;
            setup.color[0] = m_Color;
            setup.colorCount = 1;
            setup.depth = m_Depth;
            setup.flags = 0x10;
            m_Device->SetRenderTargets(&setup);
            m_Device->InvalidateState();
            // Opens one frame that spans the whole life of the fixture. The matching EndFrame is
            // in the destructor, ahead of the destruction of the surfaces.
            m_Device->BeginFrame();
            m_Device->SetViewport(RectInt(0, 0, kSize, kSize));

            GfxBufferDesc vertices;
            // Room for one quad of 4 x 36 = 144 bytes. DrawQuad rewrites this one buffer before
            // each draw instead of making a new one.
            vertices.size = 4 * kStride;
            m_Quad = m_Device->CreateBuffer(&vertices);

            CreatePersistentManager();
            Load(std::string(VZ_PLAYER_DATA_DIR) + "/" + PlayerDataBuild::kDefaultResources, {17, 68, 69, 10101});
            std::vector<int64_t> extra;
            // The ids are probed rather than listed: Load passes over an id that has no object or
            // names something other than a shader, so the range may be wider than what the file
            // holds. A shader at id 64 or above would be missed here.
            for (int64_t id = 1; id < 64; ++id)
                extra.push_back(id);
            Load(std::string(VZ_PLAYER_DATA_DIR) + "/" + PlayerDataBuild::kBuiltinExtra, extra);
            // Set after both loads, since the shader may come from either file. The test of an
            // unsupported shader relies on it for its magenta, and the compile test uses it to
            // recognise the one shader it excuses from IsSupported().
            if (Shader* error = Find("Hidden/InternalErrorShader"))
                Shader::SetErrorShader(error);
        }

        // Tears down in dependency order. Objects made by the tests go first, as materials refer
        // to loaded shaders; then the error shader pointer and the name map are emptied, so
        // neither is left pointing at shaders that DestroyAll removes. The persistent manager and
        // the device outlive these objects, and the engine stops last.
        ~MesaShaders()
        {
            for (Object* object : m_Made)
                DestroySingleObject(object);
            Shader::SetErrorShader(nullptr);
            m_Shaders.clear();
            LoadedFileObjects::DestroyAll(m_Loaded);
            // The manager, the buffers and the surfaces were made only once a device existed, so
            // with a failed start or no device there is nothing of theirs to release.
            if (m_Started && m_Device != nullptr)
            {
                DestroyPersistentManager();
                m_Device->DeleteBuffer(m_Quad);
                // Stays null unless DrawTextQuad ran, as that buffer is made on first use.
                if (m_TextQuad != nullptr)
                    m_Device->DeleteBuffer(m_TextQuad);
                m_Device->EndFrame();
                m_Device->DestroyRenderSurface(m_Color);
                m_Device->DestroyRenderSurface(m_Depth);
                SetGfxDevice(m_Previous);
                DeleteGfxDevice(m_Device);
            }
            m_Shell.reset();
            if (m_Started)
            {
                GetGfxDeviceModuleSlots().renderingApi = m_SavedApi;
                StopEngine();
            }
        }

        // The shader map is part of the check, so a run whose data files yield no shader stops at
        // the assertion instead of passing over empty loops. A single missing shader isn't noticed
        // here; Find returns null for it.
        bool Ok() const { return m_Device != nullptr && !m_Shaders.empty(); }
        GfxDeviceGLES& Device() { return *m_Device; }
        const std::map<std::string, Shader*>& Shaders() const { return m_Shaders; }
        Shader* Find(const std::string& name) const
        {
            const auto found = m_Shaders.find(name);
            return found != m_Shaders.end() ? found->second : nullptr;
        }
        // Hands ownership to the fixture, which destroys the object in its destructor. An object
        // passed here must not be destroyed elsewhere or kept twice, and it must not be used after
        // the fixture is gone.
        template<class T>
        T* Keep(T* object)
        {
            m_Made.push_back(object);
            return object;
        }

        // Fills a texture by calling texel once for each texel with a pointer to its bytes. Row 0
        // is the row at v = 0, which a full quad puts in row 0 of Read(), so the same function can
        // serve as source and as expected image. The fixture owns the result.
        Texture2D* MakeTexture(int width, int height, int32_t format, const std::function<void(int, int, uint8_t*)>& texel,
                               int32_t filter = 0, int32_t wrap = 1)
        {
            Texture2D* texture = Keep(CreateObjectOfType<Texture2D>(kMemTexture));
            texture->InitTexture(width, height, format, 0, 1, 1);
            ImageReference image;
            texture->GetWriteImage(&image, 0, 0);
            // Format 1 has one byte per texel and anything else is taken to have four, so other
            // texel sizes must not be passed. A callback for format 1 may write t[0] only, as t[1]
            // already belongs to the next texel.
            const int bytes = format == 1 ? 1 : 4;
            // The row address is asked for anew on each row, so the loop doesn't assume that rows
            // lie packed one after the other.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texel(x, y, image.GetRowPtr(y) + x * bytes);
            texture->SetFilterMode(filter);
            texture->SetWrapMode(wrap);
            // The texels were written through the image reference; this comes after them and after
            // the filter and wrap settings, so that the draw samples the finished texture.
            texture->Apply(false, false);
            return texture;
        }

        Material* MakeMaterial(Shader* shader)
        {
            return Keep(Material::CreateMaterial(shader, 0));
        }

        void Clear(uint32_t flags, const ColorRGBAf& color, float depth = 1.0f, uint32_t stencil = 0)
        {
            m_Device->Clear(flags, color, depth, stencil);
        }

        // The unit square over the whole target at depth z (0 near, 1 far,
        // through the identity matrices), colours left and right, uvs 0 to 1.
        void DrawQuad(Material& material, int pass, const ColorRGBAf& left = ColorRGBAf(1, 1, 1, 1),
                      const ColorRGBAf& right = ColorRGBAf(1, 1, 1, 1), float z = 0.0f)
        {
            // Clockwise, the engine's front faces.
            const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
            float data[4][kStride / 4];
            for (int v = 0; v < 4; ++v)
            {
                // The colour depends on the corner's x alone, so it is constant down a column and
                // interpolates from left to right. Left at their defaults, both sides are white
                // and leave the shader's own colour unchanged.
                const ColorRGBAf& c = corners[v][0] == 0 ? left : right;
                // Nine floats, 36 bytes: position at 0, colour at 12, uv at 28. This order must
                // agree with the channel offsets in Submit and with kStride. The uv repeats the
                // corner, so texture and target line up without a flip.
                const float values[kStride / 4] = {corners[v][0], corners[v][1], z, c.r, c.g, c.b, c.a, corners[v][0], corners[v][1]};
                std::memcpy(data[v], values, sizeof(values));
            }
            m_Device->UpdateBuffer(m_Quad, data, 0);
            Submit(material, pass, m_Quad, kStride, false);
        }

        // A white quad from (x0, y0) to (x1, y1) of the unit square, texture
        // coordinates u0, v0 to u1, v1 and a second coordinate (0, scale):
        // the distance-field text's vertices.
        void DrawTextQuad(Material& material, const float (&rect)[4], const float (&uv)[4], float scale)
        {
            // Made on the first call, since only the text test draws with a second coordinate. The
            // destructor releases it.
            if (m_TextQuad == nullptr)
            {
                GfxBufferDesc desc;
                desc.size = 4 * kTextStride;
                m_TextQuad = m_Device->CreateBuffer(&desc);
            }
            const int corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
            float data[4][kTextStride / 4];
            for (int v = 0; v < 4; ++v)
            {
                const int cx = corners[v][0], cy = corners[v][1];
                // rect and uv are both {x0, y0, x1, y1}: cx * 2 picks element 0 or 2 and 1 + cy *
                // 2 picks 1 or 3, so corner (1, 0) takes rect[2] and rect[1]. The eleven floats
                // are the nine of DrawQuad plus the second coordinate at byte 36, which makes
                // kTextStride 44.
                const float values[kTextStride / 4] = {rect[cx * 2], rect[1 + cy * 2], 0, 1, 1, 1, 1, uv[cx * 2], uv[1 + cy * 2], 0, scale};
                std::memcpy(data[v], values, sizeof(values));
            }
            m_Device->UpdateBuffer(m_TextQuad, data, 0);
            Submit(material, 0, m_TextQuad, kTextStride, true);
        }

        // Returns tightly packed RGBA with the bottom row first, so pixel (x, y) starts at byte (y
        // * 64 + x) * 4 and y grows upwards. The expectation functions use the same y; only
        // WritePng turns the rows over.
        Pixels Read()
        {
            Pixels pixels((size_t)kSize * kSize * 4, 0);
            ImageReference image(kSize, kSize, kSize * 4, 4, pixels.data());
            m_Device->ReadbackImage(&image, 0, 0, kSize, kSize, 0, 0);
            return pixels;
        }

        int SetPasses() const { return m_Passes; }
        const char* Name() const { return m_Level.name; }

    private:
        static constexpr int kStride = 36;
        static constexpr int kTextStride = 44;

        // Draws the four vertices of the buffer (position, colour, uv and,
        // with a second uv, that one too) through the identity matrices.
        void Submit(Material& material, int pass, GfxBuffer* buffer, int stride, bool secondUV)
        {
            Matrix4x4f viewProjection;
            viewProjection.SetIdentity();
            // Scale 2 and offset -1 take the unit square to clip space: x = 0 goes to -1, 1 to 1,
            // and 0.25 to -0.5, which is pixel 16 of 64. z passes through unchanged, and under
            // OpenGL ES's default depth range it is stored as (z + 1) / 2, so z = 0 gives depth
            // 0.5 and z = -0.5 gives 0.25.
            viewProjection.Get(0, 0) = viewProjection.Get(1, 1) = 2.0f;
            viewProjection.Get(0, 3) = viewProjection.Get(1, 3) = -1.0f;
            m_Device->SetWorldMatrix(Matrix4x4f::identity);
            m_Device->SetViewMatrix(Matrix4x4f::identity);
            m_Device->SetProjectionMatrix(viewProjection);
            m_Device->UpdateViewProjectionMatrix();
            // The camera's matrices first: the pass takes the view-projection from them.
            m_Passes += material.SetPass(pass, *GlobalShaderState::Get(), 0, false) >= 0 ? 1 : 0;
            // Zero-initialised, so channels that aren't named below keep dimension 0. The offsets
            // follow from the float counts: 3 floats of position end at 12, 4 of colour at 28 and
            // 2 of uv at 36, where the second uv begins.
            VertexLayoutGLES layout{};
            layout.channels[0].dimension = 3;
            layout.channels[3].offset = 12;
            layout.channels[3].dimension = 4;
            layout.channels[4].offset = 28;
            layout.channels[4].dimension = 2;
            if (secondUV)
            {
                layout.channels[5].offset = 36;
                layout.channels[5].dimension = 2;
            }
            const GfxVertexStream stream{buffer, (uint32_t)stride};
            GfxDrawRange range;
            range.topology = 1;
            range.vertexCount = 4;
            // GetVertexDeclaration is declared for the general channel type, while the layout is
            // the GLES device's own struct, hence the cast. It fits only because m_Device is a
            // GfxDeviceGLES; the layout must not be handed to a device of another kind.
            m_Device->DrawBuffers(nullptr, 1, &stream, 1, &range, 1,
                                  m_Device->GetVertexDeclaration(reinterpret_cast<const VertexChannelsInfo*>(&layout), 0));
        }

        // Reads the whole file first, adding what it made to m_Loaded for the teardown, and then
        // picks out the shaders among the given ids. The map is keyed by shader name, so a second
        // shader of the same name would replace the first and the count would fall short of the
        // descriptions.
        void Load(const std::string& path, const std::vector<int64_t>& ids)
        {
            PersistentManager& manager = GetPersistentManager();
            LoadedFileObjects::LoadFileCompletely(path, m_Loaded);
            for (int64_t id : ids)
            {
                Object* object = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(core::string(path.c_str()), id));
                // The type check guards the cast: the probed ids can belong to objects of other
                // classes.
                if (object != nullptr && object->Is<Shader>())
                    m_Shaders[static_cast<Shader*>(object)->GetName()] = static_cast<Shader*>(object);
            }
        }

        Level m_Level;
        // Tells the destructor whether the engine ran and whether m_SavedApi was filled; without
        // it a failed start would write a null function into the slot.
        bool m_Started = false;
        int32_t (*m_SavedApi)() = nullptr;
        std::unique_ptr<GlesEglShell> m_Shell;
        GfxDeviceGLES* m_Device = nullptr;
        GfxDevice* m_Previous = nullptr;
        RenderSurfaceBase* m_Color = nullptr;
        RenderSurfaceBase* m_Depth = nullptr;
        GfxBuffer* m_Quad = nullptr;
        GfxBuffer* m_TextQuad = nullptr;
        // Borrowed pointers. The shaders are destroyed through m_Loaded, so the map is cleared
        // before that happens.
        std::map<std::string, Shader*> m_Shaders;
        // Everything the complete reads made, shaders included.
        std::vector<InstanceID> m_Loaded;
        // What the tests made through Keep, destroyed before the loaded objects.
        std::vector<Object*> m_Made;
        int m_Passes = 0;
    };

    // Takes exactly 64 x 64 RGBA pixels. If encoding fails no file is written, and the test's
    // verdict doesn't depend on it.
    void WritePng(const std::string& path, const Pixels& rgba)
    {
        appshell::Image image;
        image.width = image.height = kSize;
        // Read back bottom-up; images run top-down.
        for (int row = kSize - 1; row >= 0; --row)
            image.rgba.insert(image.rgba.end(), rgba.begin() + (size_t)row * kSize * 4, rgba.begin() + (size_t)(row + 1) * kSize * 4);
        std::vector<uint8_t> bytes;
        if (appshell::EncodePngImage(image, bytes))
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }

    // Clamps to 0..1 and rounds to the nearest byte, halves upwards: 0.5 gives 127.5 and so 128,
    // 0.2 gives 51. The expectations are computed with this so that they round as an 8-bit target
    // is expected to.
    uint8_t Byte(float value) { return (uint8_t)std::lround(std::min(1.0f, std::max(0.0f, value)) * 255.0f); }

    // The largest channel difference from the expected image; above the
    // tolerance the image and a difference image go beside the test's output.
    int Compare(const std::string& name, const Pixels& actual, const std::function<void(int, int, uint8_t*)>& expected,
                int tolerance)
    {
        // The expected image is built whole before comparing, so the callback may be written as a
        // plain function of the pixel, with y growing upwards as in Read().
        Pixels wanted(actual.size());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                expected(x, y, &wanted[((size_t)y * kSize + x) * 4]);
        int worst = 0;
        // Starts at 255 so that alpha, which the loop below leaves alone, stays opaque and the
        // picture can be seen. A difference in alpha still counts towards the result. Colour
        // differences are scaled by 16: 3 shows as 48, and 16 or more saturates at 255.
        Pixels diff(actual.size(), 255);
        for (size_t i = 0; i < actual.size(); ++i)
        {
            const int d = std::abs((int)actual[i] - (int)wanted[i]);
            worst = std::max(worst, d);
            if (i % 4 != 3)
                diff[i] = (uint8_t)std::min(255, d * 16);
        }
        if (worst > tolerance)
        {
            WritePng(name + ".png", actual);
            WritePng(name + "-diff.png", diff);
        }
        // The tolerance above decides only whether images are written; passing or failing is up to
        // the caller, which has to compare the returned value with the same limit.
        return worst;
    }

    void Fill(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
    }

    // The least the source tree must describe. Names beyond these are allowed: "Text/Distance
    // Field", which the glyph test draws with, isn't among them. The loaded shaders are counted
    // against the descriptions, not against this list.
    const char* const kExpectedShaders[] = {
        "Hidden/InternalErrorShader", "Hidden/InternalClear", "Hidden/Internal-Colored", "GUI/Text Shader", "Standard",
        "Unlit/Color", "Vezoz/Unlit Texture", "Vezoz/Sprite", "UI/Default", "UI/DefaultETC1", "Hidden/BlitCopy",
        "Hidden/ConvertTexture",
        "Hidden/BlitCopyDepth", "Hidden/BlitToDepth", "Hidden/BlitToDepth_MSAA",
        "Hidden/Internal-GUITexture", "Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClipText",
        "Hidden/Internal-GUITextureBlit", "Hidden/Internal-GUIRoundedRect", "Hidden/Internal-StencilWrite",
        "Skybox/6 Sided", "Skybox/Procedural", "Vezoz/Unlit Transparent Color", "Vezoz/Forward Lambert",
    };

    // The shader descriptions of the source tree, as the build read them.
    std::vector<ShaderDescriptionFormat::Shader> Descriptions()
    {
        std::vector<ShaderDescriptionFormat::Shader> out;
        const fs::path folder = fs::path(VZ_GAME_CONTENT_DIR).parent_path() / "shaders";
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".shader")
                files.push_back(entry.path());
        // A directory iterator gives entries in no particular order; sorting keeps the order of
        // shaders, and so of the failures, the same from run to run.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ShaderDescriptionFormat::Shader description;
            std::string error;
            // An expectation rather than an assertion, so one file that fails to parse is reported
            // and the remaining files are still read. Its description is added all the same.
            EXPECT_TRUE(ShaderDescriptionFormat::Parse(text, file.filename().string(), description, error)) << error;
            out.push_back(description);
        }
        return out;
    }

    TEST(EngineShadersOnMesa, EveryPassOfEveryVariantCompilesAndLinksAtBothLevels)
    {
        const std::vector<ShaderDescriptionFormat::Shader> descriptions = Descriptions();
        for (const char* name : kExpectedShaders)
            EXPECT_TRUE(std::any_of(descriptions.begin(), descriptions.end(), [&](const auto& d) { return d.name == name; })) << name;
        for (const Level& level : kLevels)
        {
            // Declared before the fixture, so that it already listens while the shaders load and
            // what was printed then can be shown if a shader turns out unsupported.
            ConsoleCapture console;
            MesaShaders mesa(level);
            ASSERT_TRUE(mesa.Ok()) << level.name;
            // Together with the lookup by name in the loop below, equal counts mean that the build
            // added no shader without a description and dropped none that has one.
            EXPECT_EQ(mesa.Shaders().size(), descriptions.size()) << level.name;
            for (const ShaderDescriptionFormat::Shader& description : descriptions)
            {
                Shader* shader = mesa.Find(description.name);
                ASSERT_NE(shader, nullptr) << level.name << " " << description.name;
                // The error shader lends its form to the others: it is "unsupported" by definition.
                if (shader != Shader::GetErrorShaderIfLoaded())
                {
                    ASSERT_TRUE(shader->IsSupported()) << level.name << " " << description.name << "\n" << console.text;
                }
                ASSERT_NE(shader->GetShaderKitShader(), nullptr) << description.name;
                const ShaderKitSubShader& sub = shader->GetShaderKitShader()->GetSubShader(0);
                // Deferred passes (each shader's last) are left out where the device
                // has no deferred shading.
                const auto& passes = description.subShaders.at(0).passes;
                const auto kept = std::count_if(passes.begin(), passes.end(), [](const auto& p) {
                    return GetGraphicsCaps().hasDeferredShading ||
                           std::none_of(p.tags.begin(), p.tags.end(), [](const auto& tag) {
                               return tag.first == "LightMode" && (tag.second == "Deferred" || tag.second == "DEFERRED");
                           });
                });
                // The loop below uses one index for both the built passes and the described ones.
                // That works because the left-out passes stand at the end: dropping them shortens
                // the built list without shifting the passes before them.
                ASSERT_EQ(sub.GetPassCount(), (int32_t)kept) << description.name;
                Material* material = mesa.MakeMaterial(shader);
                for (int pass = 0; pass < sub.GetPassCount(); ++pass)
                    for (const std::vector<std::string>& keywords : description.subShaders[0].passes[(size_t)pass].variants)
                    {
                        std::string set;
                        std::vector<core::string> names;
                        ShaderKeywordSet wanted;
                        // Builds the variant's keyword set in three forms: text for messages,
                        // names for the material, and indices in wanted to compare with the chosen
                        // variant. All three stay empty for the variant without keywords.
                        for (const std::string& k : keywords)
                        {
                            set += " " + k;
                            names.push_back(k.c_str());
                            wanted.Enable(GetShaderKeywordIndex(k.c_str(), 1));
                        }
                        const std::string what = std::string(level.name) + " " + description.name + " pass " +
                                                 std::to_string(pass) + " keywords {" + set + " }";
                        material->SetShaderKeywords(names);
                        // Emptied before the draw, so what the next check finds was printed by
                        // this variant and not by loading or by an earlier one.
                        console.text.clear();
                        // The draw comes before the look into the program, so that the variant
                        // examined below has been through SetPass. The quiet console and the empty
                        // error switch queue matter as much as the draw itself, which would not
                        // otherwise reveal that another shader had stood in.
                        mesa.DrawQuad(*material, pass);
                        EXPECT_EQ(console.text, "") << what;
                        EXPECT_TRUE(Shader::GetErrorSwitchQueue().empty()) << what;
                        ShaderKitProgram* program = sub.GetPass(pass)->state.GetProgram(kShaderKitVertexStage);
                        ASSERT_NE(program, nullptr) << what;
                        int32_t status = 0;
                        ShaderKitSubProgram* variant = program->GetSubProgram(wanted, nullptr, status);
                        ASSERT_NE(variant, nullptr) << what;
                        EXPECT_EQ(status, 0) << what;
                        // The lookup can return a variant and still not the one asked for, so the
                        // keywords are compared too. Otherwise a variant missing from the build
                        // could hide behind a near match and the test would check another one
                        // twice.
                        EXPECT_TRUE(variant->keywords == wanted) << what;
                        ASSERT_NE(variant->gpuProgram, nullptr) << what;
                        EXPECT_TRUE(variant->gpuProgram->IsSupported()) << what;
                    }
            }
            // One pass for each combination of the three clear flags, 0 to 7. The drawing test
            // indexes the passes with the flags directly.
            EXPECT_EQ(mesa.Find("Hidden/InternalClear")->GetShaderKitShader()->GetSubShader(0).GetPassCount(), 8);
        }
    }

    typedef std::function<void(int, int, uint8_t*)> Texels;

    // "GUI/Text Shader" with _Color green over a 2 x 1 glyph texture of
    // coverage 0 and 255, over a known clear colour; the largest difference.
    int DrawText(MesaShaders& mesa, Texture2D& glyph, const std::string& name)
    {
        // The caller keeps the glyph texture; the material goes to the fixture. The caller has to
        // compare the result with 0, the tolerance used here for writing images.
        Material* m = mesa.MakeMaterial(mesa.Find("GUI/Text Shader"));
        m->SetTexture(GetPropertyNameId("_MainTex"), glyph.GetInstanceID());
        m->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0, 1, 0, 1));
        // Flags 7 take in colour, depth and stencil, so nothing from an earlier draw remains. The
        // colour reads back as 51, 102, 153, because 0.2, 0.4 and 0.6 times 255 are whole numbers,
        // which allows a tolerance of 0.
        mesa.Clear(7, ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
        mesa.DrawQuad(*m, 0);
        return Compare(name, mesa.Read(),
                       [](int x, int, uint8_t* e) {
                           if (x < kSize / 2)
                               Fill(e, 51, 102, 153, 255);
                           else
                               Fill(e, 0, 255, 0, 255);
                       },
                       0);
    }

    // A shader whose only subshader has no program this device runs: it
    // draws with the error shader.
    Shader* UnsupportedShader()
    {
        // The parsed form is put together by hand, as no built file holds such a shader, and is
        // moved into the shader before AwakeFromLoad, which works from it.
        auto serialized = std::make_unique<SerializedShader>();
        serialized->m_Name = "Test/NoSupportedSubshader";
        SerializedPass pass;
        // Bits 1 and 2, in step with the two stages the loop fills. A stage added to one must be
        // added to the other.
        pass.m_ProgramMask = (1u << 1) | (1u << 2);
        for (int stage = 1; stage <= 2; ++stage)
        {
            SerializedSubProgram sub;
            sub.m_GpuProgramType = 23;
            sub.m_Code.push_back('x');
            pass.m_Programs[stage].m_SubPrograms.push_back(sub);
        }
        serialized->m_SubShaders.resize(1);
        serialized->m_SubShaders[0].m_Passes.push_back(pass);
        serialized->m_DisableNoSubshadersMessage = true;
        Shader* shader = CreateObjectOfType<Shader>(kMemShader);
        shader->SetParsedForm(std::move(serialized));
        shader->AwakeFromLoad();
        return shader;
    }

    // Each block makes its own material and clears colour, depth and stencil before it draws, so
    // the blocks don't depend on one another's order. The white texture is shared by those that
    // need a neutral one.
    TEST(EngineShadersOnMesa, EachShaderDrawsWhatItsDescriptionSays)
    {
        const ColorRGBAf black(0, 0, 0, 1);
        const ColorRGBAf blue(0, 0, 1, 1);
        for (const Level& level : kLevels)
        {
            MesaShaders mesa(level);
            ASSERT_TRUE(mesa.Ok()) << level.name;
            const std::string prefix = std::string("EngineShader_") + level.name + "_";
            const int32_t color = GetPropertyNameId("_Color");
            const int32_t mainTex = GetPropertyNameId("_MainTex");
            Texture2D* white = mesa.MakeTexture(4, 4, 4, [](int, int, uint8_t* t) { Fill(t, 255, 255, 255, 255); });

            // One flat colour, exactly.
            {
                Material* m = mesa.MakeMaterial(mesa.Find("Unlit/Color"));
                m->SetColor(color, ColorRGBAf(1, 0.5f, 0, 1));
                mesa.Clear(7, black);
                mesa.DrawQuad(*m, 0);
                // The green of 0.5 is 127.5 in bytes and is expected as 128. Zero and one are
                // exact, so no tolerance is given.
                EXPECT_EQ(Compare(prefix + "UnlitColor", mesa.Read(), [](int, int, uint8_t* e) { Fill(e, 255, 128, 0, 255); }, 0), 0)
                    << level.name;
            }

            // A 4 x 4 checker with point filtering: each texel covers 16 x 16
            // texels of the target, 8 x 8 with the texture repeated twice.
            {
                const uint8_t colours[2][4] = {{200, 30, 60, 255}, {20, 180, 240, 255}};
                // The last argument overrides the default wrap of 1, so that coordinates beyond 1
                // repeat the checker in the second round.
                Texture2D* checker = mesa.MakeTexture(4, 4, 4, [&](int x, int y, uint8_t* t) { std::memcpy(t, colours[(x + y) & 1], 4); },
                                                      0, 0);
                Material* m = mesa.MakeMaterial(mesa.Find("Vezoz/Unlit Texture"));
                m->SetTexture(mainTex, checker->GetInstanceID());
                for (int repeat : {1, 2})
                {
                    m->SetTextureScaleOffset(mainTex, Vector2f((float)repeat, (float)repeat), Vector2f(0, 0));
                    mesa.Clear(7, black);
                    mesa.DrawQuad(*m, 0);
                    // 64 / 4 = 16 pixels per texel, or 8 with two repeats. The expectation needs
                    // no modulo 4, since the checker's period of 2 divides the texture's width:
                    // pixel 40 at repeat 2 is block 5, which wraps to texel 1, and both are odd.
                    const int block = kSize / (4 * repeat);
                    EXPECT_EQ(Compare(prefix + "UnlitTexture" + std::to_string(repeat), mesa.Read(),
                                      [&](int x, int y, uint8_t* e) { std::memcpy(e, colours[(x / block + y / block) & 1], 4); }, 0),
                              0)
                        << level.name << " repeat " << repeat;
                }
            }

            // A sprite texel of alpha 128 over blue, blended one / one minus
            // source alpha after the premultiplication.
            {
                const uint8_t texel[4] = {255, 64, 0, 128};
                Texture2D* sprite = mesa.MakeTexture(4, 4, 4, [&](int, int, uint8_t* t) { std::memcpy(t, texel, 4); });
                Material* m = mesa.MakeMaterial(mesa.Find("Vezoz/Sprite"));
                m->SetTexture(mainTex, sprite->GetInstanceID());
                mesa.Clear(7, blue);
                mesa.DrawQuad(*m, 0);
                const float a = texel[3] / 255.0f;
                uint8_t expected[4];
                const float dst[4] = {0, 0, 1, 1};
                for (int c = 0; c < 4; ++c)
                {
                    // Colour is multiplied by alpha and alpha itself is not. With a = 128 / 255
                    // the result is red 128, green 64 x 0.502 = 32, blue 255 x 0.498 = 127 and
                    // alpha 255. The tolerance of 1 leaves room for the device's rounding.
                    const float src = c < 3 ? texel[c] / 255.0f * a : a;
                    expected[c] = Byte(src * 1.0f + dst[c] * (1.0f - a));
                }
                EXPECT_LE(Compare(prefix + "Sprite", mesa.Read(), [&](int, int, uint8_t* e) { std::memcpy(e, expected, 4); }, 1), 1)
                    << level.name;
            }

            // A flat colour of alpha 0.5 over blue, blended source alpha /
            // one minus source alpha in every channel.
            {
                const float source[4] = {1.0f, 0.25f, 0.0f, 0.5f};
                Material* m = mesa.MakeMaterial(mesa.Find("Vezoz/Unlit Transparent Color"));
                m->SetColor(color, ColorRGBAf(source[0], source[1], source[2], source[3]));
                mesa.Clear(7, blue);
                mesa.DrawQuad(*m, 0);
                const float dst[4] = {0, 0, 1, 1};
                uint8_t expected[4];
                // Alpha goes through the same factors as colour: 0.5 x 0.5 + 1 x 0.5 = 0.75, which
                // is 191, where the premultiplied sprite above ends at 255. The other channels
                // come to 128, 32 and 128.
                for (int c = 0; c < 4; ++c)
                    expected[c] = Byte(source[c] * source[3] + dst[c] * (1.0f - source[3]));
                EXPECT_LE(Compare(prefix + "UnlitTransparent", mesa.Read(), [&](int, int, uint8_t* e) { std::memcpy(e, expected, 4); }, 1), 1)
                    << level.name;
            }

            // UI graphics: the vertex colours interpolate across the quad.
            {
                Material* m = mesa.MakeMaterial(mesa.Find("UI/Default"));
                m->SetTexture(mainTex, white->GetInstanceID());
                mesa.Clear(7, black);
                mesa.DrawQuad(*m, 0, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
                EXPECT_LE(Compare(prefix + "UIDefault", mesa.Read(),
                                  [](int x, int, uint8_t* e) {
                                      // Colours are interpolated at the pixel's centre, hence the
                                      // half: column 0 has t = 0.0078 and expects red 253 and blue
                                      // 2, not 255 and 0.
                                      const float t = (x + 0.5f) / kSize;
                                      Fill(e, Byte(1.0f - t), 0, Byte(t), 255);
                                  },
                                  1),
                          1)
                    << level.name;
            }

            // A copy, texel for texel.
            {
                // Red and green together differ for every texel, so a shift, a flip or a swap of
                // axes in the copy shows up somewhere. The same function fills the texture and
                // gives the expected image.
                const Texels source = [](int x, int y, uint8_t* t) { Fill(t, (uint8_t)(x * 4), (uint8_t)(y * 4), (uint8_t)((x ^ y) * 4), 255); };
                Texture2D* texture = mesa.MakeTexture(kSize, kSize, 4, source);
                Material* m = mesa.MakeMaterial(mesa.Find("Hidden/BlitCopy"));
                m->SetTexture(mainTex, texture->GetInstanceID());
                mesa.Clear(7, black);
                mesa.DrawQuad(*m, 0);
                EXPECT_EQ(Compare(prefix + "BlitCopy", mesa.Read(), source, 0), 0) << level.name;
            }

            // A depth texture's depth (its first channel) into every channel.
            {
                // Green holds the row and red the column, so a shader that read the wrong channel
                // would give a picture changing along y. The clear to blue shows a channel that
                // was left unwritten.
                const Texels source = [](int x, int y, uint8_t* t) { Fill(t, (uint8_t)(x * 4), (uint8_t)(y * 4), 0, 255); };
                Texture2D* texture = mesa.MakeTexture(kSize, kSize, 4, source);
                Material* m = mesa.MakeMaterial(mesa.Find("Hidden/BlitCopyDepth"));
                m->SetTexture(mainTex, texture->GetInstanceID());
                mesa.Clear(7, blue);
                mesa.DrawQuad(*m, 0);
                EXPECT_EQ(Compare(prefix + "BlitCopyDepth", mesa.Read(),
                                  [](int x, int, uint8_t* e) { Fill(e, (uint8_t)(x * 4), (uint8_t)(x * 4), (uint8_t)(x * 4), (uint8_t)(x * 4)); }, 0),
                          0)
                    << level.name;
            }

            // Depth blits write the texture's first channel as depth and no
            // colour: depths 0.25 left and 0.75 right, then a green probe at
            // depth 0.5 with depth test "less" shows on the right only.
            for (const char* name : {"Hidden/BlitToDepth", "Hidden/BlitToDepth_MSAA"})
            {
                // 64 / 255 is 0.251 and 191 / 255 is 0.749, one on each side of the probe's depth
                // and far enough from it that depth precision doesn't matter.
                Texture2D* depths = mesa.MakeTexture(2, 1, 4, [](int x, int, uint8_t* t) { Fill(t, x == 0 ? 64 : 191, 0, 0, 255); });
                Material* m = mesa.MakeMaterial(mesa.Find(name));
                m->SetTexture(mainTex, depths->GetInstanceID());
                Material* probe = mesa.MakeMaterial(mesa.Find("Hidden/Internal-Colored"));
                probe->SetFloat(GetPropertyNameId("_ZTest"), 2.0f);
                probe->SetFloat(GetPropertyNameId("_ZWrite"), 0.0f);
                probe->SetFloat(GetPropertyNameId("_SrcBlend"), 1.0f);
                probe->SetFloat(GetPropertyNameId("_DstBlend"), 0.0f);
                // The clear depth of 1 is the farthest, so a probe that showed on the left would
                // mean that the blit hadn't stored its depth there.
                mesa.Clear(7, blue, 1.0f);
                mesa.DrawQuad(*m, 0);
                // Checked before the probe is drawn, as the probe itself writes colour and would
                // cover a stray write on the right half.
                EXPECT_EQ(Compare(prefix + "BlitToDepthColour", mesa.Read(), [](int, int, uint8_t* e) { Fill(e, 0, 0, 255, 255); }, 0), 0)
                    << level.name << " " << name << ": no colour is written";
                const ColorRGBAf green(0, 1, 0, 1);
                // z = 0 is depth 0.5: it fails against 0.251 on the left, where the blue stays,
                // and passes against 0.749 on the right.
                mesa.DrawQuad(*probe, 0, green, green, 0.0f);
                EXPECT_EQ(Compare(prefix + "BlitToDepth", mesa.Read(),
                                  [](int x, int, uint8_t* e) {
                                      if (x < kSize / 2)
                                          Fill(e, 0, 0, 255, 255);
                                      else
                                          Fill(e, 0, 255, 0, 255);
                                  },
                                  0),
                          0)
                    << level.name << " " << name;
            }

            // Text: green where the glyph covers, the clear colour where it does not.
            // The glyph's coverage sits in the alpha of an RGBA texture here; the
            // Alpha8 glyph texture is the case below.
            {
                // Both texels are white and differ in alpha only, so a shader that took its
                // coverage from a colour channel would fill the left half too.
                Texture2D* glyph = mesa.MakeTexture(2, 1, 4, [](int x, int, uint8_t* t) { Fill(t, 255, 255, 255, x == 0 ? 0 : 255); });
                EXPECT_EQ(DrawText(mesa, *glyph, prefix + "Font"), 0) << level.name;
            }

            // Clear pass n changes exactly the buffers of clear flags n: the
            // colour read back; the depth seen by a probe drawn at the pass's
            // depth with depth test "equal" (the cleared depth differs); the
            // stencil seen by a probe that passes where the stencil is 0.
            {
                Material* clear = mesa.MakeMaterial(mesa.Find("Hidden/InternalClear"));
                Material* depthProbe = mesa.MakeMaterial(mesa.Find("Hidden/Internal-Colored"));
                depthProbe->SetFloat(GetPropertyNameId("_ZTest"), 3.0f);
                depthProbe->SetFloat(GetPropertyNameId("_ZWrite"), 0.0f);
                depthProbe->SetFloat(GetPropertyNameId("_SrcBlend"), 1.0f);
                depthProbe->SetFloat(GetPropertyNameId("_DstBlend"), 0.0f);
                Material* stencilProbe = mesa.MakeMaterial(mesa.Find("UI/Default"));
                stencilProbe->SetTexture(mainTex, white->GetInstanceID());
                stencilProbe->SetFloat(GetPropertyNameId("_StencilCompare"), 3.0f);
                stencilProbe->SetFloat(GetPropertyNameId("_StencilRef"), 0.0f);
                const ColorRGBAf cleared(0.2f, 0.4f, 0.6f, 1), drawn(1, 0, 0, 1), probe(0, 1, 0, 1);
                for (int n = 0; n < 8; ++n)
                {
                    const std::string name = prefix + "Clear" + std::to_string(n);
                    // The start values are chosen to differ from what the pass writes: depth 0.5
                    // against the 0.25 of a quad at z = -0.5, and stencil 7 against 0. A probe can
                    // therefore tell a written buffer from an untouched one.
                    mesa.Clear(7, cleared, 0.5f, 7);
                    mesa.DrawQuad(*clear, n, drawn, drawn, -0.5f);
                    EXPECT_EQ(Compare(name + "_colour", mesa.Read(),
                                      [&](int, int, uint8_t* e) {
                                          if (n & 1)
                                              Fill(e, 255, 0, 0, 255);
                                          else
                                              Fill(e, 51, 102, 153, 255);
                                      },
                                      0),
                              0)
                        << level.name << " pass " << n;
                    // The scene is cleared and drawn again for each buffer, because the colour
                    // check and the probes leave their own marks. For n = 5, colour and stencil,
                    // the depth probe must stay hidden and the stencil probe must show.
                    for (int buffer : {2, 4})
                    {
                        mesa.Clear(7, cleared, 0.5f, 7);
                        mesa.DrawQuad(*clear, n, drawn, drawn, -0.5f);
                        if (buffer == 2)
                            mesa.DrawQuad(*depthProbe, 0, probe, probe, -0.5f);
                        else
                            mesa.DrawQuad(*stencilProbe, 0, probe, probe, 0.0f);
                        // Each probe passes where the pass wrote its buffer.
                        const bool probeShows = (n & buffer) != 0;
                        const Pixels pixels = mesa.Read();
                        // One pixel at the centre will do, as both quads cover the whole target.
                        // Green 255 with red 0 fits neither the clear colour (51, 102, 153) nor
                        // the red of the pass, so it can only be the probe.
                        const uint8_t* p = &pixels[((size_t)(kSize / 2) * kSize + kSize / 2) * 4];
                        EXPECT_EQ(p[1] == 255 && p[0] == 0, probeShows)
                            << level.name << " pass " << n << (buffer == 2 ? " depth" : " stencil") << " " << (int)p[0] << ","
                            << (int)p[1] << "," << (int)p[2];
                    }
                }
            }

            // No subshader this device runs: the error shader's magenta.
            {
                // Handed to the fixture at once, so it is destroyed with the other objects. The
                // material below is a normal one; the switch to the error shader happens when its
                // pass is set.
                Shader* unsupported = mesa.Keep(UnsupportedShader());
                EXPECT_FALSE(unsupported->IsSupported());
                Material* m = mesa.MakeMaterial(unsupported);
                mesa.Clear(7, black);
                mesa.DrawQuad(*m, 0);
                EXPECT_EQ(Compare(prefix + "ErrorShader", mesa.Read(), [](int, int, uint8_t* e) { Fill(e, 255, 0, 255, 255); }, 0), 0)
                    << level.name;
            }
        }
    }

    // The glyph texture as the font system makes it, Alpha8: its coverage is
    // the texel's alpha.
    TEST(EngineShadersOnMesa, TextOverAnAlpha8Glyph)
    {
        for (const Level& level : kLevels)
        {
            MesaShaders mesa(level);
            ASSERT_TRUE(mesa.Ok()) << level.name;
            // One byte per texel: the callback writes the coverage alone, 0 on the left and 255 on
            // the right, and the expected image is the same as for the RGBA glyph.
            Texture2D* glyph = mesa.MakeTexture(2, 1, 1, [](int x, int, uint8_t* t) { t[0] = x == 0 ? 0 : 255; });
            EXPECT_EQ(DrawText(mesa, *glyph, std::string("EngineShader_") + level.name + "_FontAlpha8"), 0) << level.name;
        }
    }

    // Sprite renderers drawn through their node callbacks: 1 unit is the
    // whole 64-pixel target, so a 16-pixel texture at 64 pixels per unit
    // covers 16 pixels. Texels are point-filtered; the pixels on a shape's
    // edge are not compared.
    namespace
    {
        // Holds the game objects, sprites and render nodes of one picture. The order of use is
        // MakeSprite and Add, the renderer's settings, Fill, then a clear of the target, Begin,
        // and DrawOne or a batched draw. It borrows the fixture, so it has to be declared after it
        // and go first.
        struct SpriteScene
        {
            explicit SpriteScene(MesaShaders& m) : mesa(m) {}
            ~SpriteScene()
            {
                // The nodes were filled from the renderers, so the queue is cleaned up while those
                // still exist. The game objects go next and the sprites they show last; textures
                // and materials belong to the fixture.
                queue.Cleanup(false);
                for (GameObject* go : objects)
                    DestroyObjectHighLevel(go, true);
                for (Object* o : assets)
                    DestroySingleObject(o);
            }
            Sprite* MakeSprite(Texture2D* texture, const Vector4f& border = Vector4f(0, 0, 0, 0))
            {
                // The rectangle is the whole texture and the pivot is (0, 0), so a sprite's lower
                // left corner lies at its position. At 64 pixels per unit a 16-pixel texture is
                // 0.25 units wide, which the projection turns back into 16 pixels.
                Sprite* s = Sprite::Create(texture, Rectf(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight())),
                                           Vector2f(0, 0), 64.0f, 0, 0, border, false);
                assets.push_back(s);
                return s;
            }
            // The scene owns the game object and with it the renderer, so the returned pointer is
            // good until the scene is destroyed. Flip, draw mode and size are for the caller to
            // set before Fill.
            SpriteRenderer* Add(Sprite* sprite, const Vector3f& position, Material& material)
            {
                GameObject* go = CreateGameObject("sprite", true, 0, "Transform", nullptr);
                objects.push_back(go);
                AddComponent(*go, SpriteRenderer::GetTypeStatic(), nullptr, nullptr);
                go->QueryTransform()->SetPosition(position);
                SpriteRenderer* r = static_cast<SpriteRenderer*>(go->QueryComponentByType(SpriteRenderer::GetTypeStatic()));
                r->SetMaterialCount(1);
                r->SetMaterial(material.GetInstanceID(), 0);
                r->SetSprite(sprite->GetInstanceID());
                return r;
            }
            // Records the renderer as a node and returns its index, the form that DrawOne and the
            // batch records use. 0xFFFFFFFF is the refusal, reported here because a missing node
            // would otherwise only show as a missing sprite.
            uint32_t Fill(SpriteRenderer& r)
            {
                RenderNode& node = queue.AddExtraNode();
                RenderNodeArgs args;
                args.scratch = &scratch;
                const Matrix4x4f world = r.GetLocalToWorldMatrix();
                EXPECT_NE(r.AddAsRenderNode(&node, args), 0xFFFFFFFFu);
                // Written after AddAsRenderNode, so this matrix is the one that stands when
                // DrawOne reads it.
                node.rendererData.localToWorld = world;
                return uint32_t(&node - queue.GetNodes());
            }
            // The same projection as the fixture's own quads. The matrices come before SetPass,
            // for the reason given in Submit, and the material stays set for the draws that
            // follow, so one Begin serves a whole picture of one material.
            void Begin(Material& material)
            {
                Matrix4x4f viewProjection;
                viewProjection.SetIdentity();
                viewProjection.Get(0, 0) = viewProjection.Get(1, 1) = 2.0f;
                viewProjection.Get(0, 3) = viewProjection.Get(1, 3) = -1.0f;
                GfxDevice& device = mesa.Device();
                device.SetWorldMatrix(Matrix4x4f::identity);
                device.SetViewMatrix(Matrix4x4f::identity);
                device.SetProjectionMatrix(viewProjection);
                device.UpdateViewProjectionMatrix();
                EXPECT_GE(material.SetPass(0, *GlobalShaderState::Get(), 0, false), 0);
            }
            void DrawOne(uint32_t index)
            {
                // The fixture left the identity as world matrix, so the node's own matrix has to
                // be set before its callback, or the sprite would be drawn at the origin.
                mesa.Device().SetWorldMatrixAndType(queue.GetNodes()[index].rendererData.localToWorld, 0);
                queue.GetNodes()[index].drawCallback(queue, index, 0x19, 0);
            }
            MesaShaders& mesa;
            RenderNodeQueue queue{kMemTempAlloc};
            // The declaration order counts from here: the linear allocator refers to the pool and
            // the scratch to the linear allocator, so they must be built in this order and go in
            // the reverse one.
            PageAllocator pool{"SpriteMesaNodes", kMemTempJobAlloc};
            LinearPageAllocator linear{pool};
            RenderNodeScratch scratch{nullptr, 0, 0, &linear};
            std::vector<GameObject*> objects;
            std::vector<Object*> assets;
        };

        // The largest difference from the expected colours over pixels that
        // lie on no edge of the expected image.
        int CompareInside(const std::string& name, const Pixels& actual, const std::function<void(int, int, uint8_t*)>& expected)
        {
            Pixels wanted(actual.size());
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    expected(x, y, &wanted[((size_t)y * kSize + x) * 4]);
            auto at = [&](int x, int y) {
                // Clamped, so a pixel on the target's border is compared with itself in place of a
                // neighbour outside, and the border doesn't count as an edge.
                return &wanted[((size_t)std::clamp(y, 0, kSize - 1) * kSize + (size_t)std::clamp(x, 0, kSize - 1)) * 4];
            };
            int worst = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    bool edge = false;
                    // A pixel is left out if any of the eight around it expects another colour.
                    // With red up to x = 23 and green from 24 on, columns 23 and 24 are skipped
                    // while 22 and 25 are compared.
                    for (int dy = -1; dy <= 1 && !edge; ++dy)
                        for (int dx = -1; dx <= 1 && !edge; ++dx)
                            edge = std::memcmp(at(x + dx, y + dy), at(x, y), 4) != 0;
                    if (edge)
                        continue;
                    for (int c = 0; c < 4; ++c)
                        worst = std::max(worst, std::abs(int(actual[((size_t)y * kSize + x) * 4 + c]) - int(*(at(x, y) + c))));
                }
            // Images are written above a difference of 1, the same limit the callers put on the
            // returned value.
            if (worst > 1)
                WritePng(name + ".png", actual);
            return worst;
        }
    }

    TEST(EngineShadersOnMesa, SpritesDrawAtTheirPixelRectangles)
    {
        MesaShaders mesa(kLevels[0]);
        ASSERT_TRUE(mesa.Ok());
        Material* material = mesa.MakeMaterial(mesa.Find("Vezoz/Sprite"));
        // Left half red, right half green.
        Texture2D* halves = mesa.MakeTexture(16, 16, 4, [](int x, int, uint8_t* t) {
            if (x < 8)
                Fill(t, 255, 0, 0, 255);
            else
                Fill(t, 0, 255, 0, 255);
        });
        const ColorRGBAf black(0, 0, 0, 1);
        auto colourOf = [](uint8_t* e, bool red) {
            if (red)
                Fill(e, 255, 0, 0, 255);
            else
                Fill(e, 0, 255, 0, 255);
        };
        {
            // Simple at (16, 16) and flipped with its right edge at 48.
            SpriteScene scene(mesa);
            Sprite* sprite = scene.MakeSprite(halves);
            const uint32_t simple = scene.Fill(*scene.Add(sprite, Vector3f(0.25f, 0.25f, 0), *material));
            // Flipping mirrors about the pivot at the left edge, so the sprite reaches from 0.75
            // (pixel 48) leftwards to 32, next to the simple one. Its red half is then on the
            // right, from x = 40.
            SpriteRenderer* flipped = scene.Add(sprite, Vector3f(0.75f, 0.25f, 0), *material);
            flipped->SetFlipX(true);
            const uint32_t mirrored = scene.Fill(*flipped);
            mesa.Clear(7, black);
            scene.Begin(*material);
            scene.DrawOne(simple);
            scene.DrawOne(mirrored);
            EXPECT_LE(CompareInside("Sprite_SimpleAndFlipped", mesa.Read(),
                                    [&](int x, int y, uint8_t* e) {
                                        Fill(e, 0, 0, 0, 255);
                                        if (y >= 16 && y < 32 && x >= 16 && x < 32)
                                            colourOf(e, x < 24);
                                        if (y >= 16 && y < 32 && x >= 32 && x < 48)
                                            colourOf(e, x >= 40);
                                    }),
                      1);
        }
        {
            // Sliced to 32 x 16 pixels with 4-pixel left and right borders:
            // the red half stretches over the left 16, the green over the right.
            SpriteScene scene(mesa);
            // The middle 8 texels, 4 red and 4 green, stretch over 32 - 8 = 24 pixels, 12 of each.
            // With the 4-pixel borders that makes 16 red and 16 green, so the colour changes at 8
            // + 16 = 24.
            Sprite* sprite = scene.MakeSprite(halves, Vector4f(4, 0, 4, 0));
            SpriteRenderer* sliced = scene.Add(sprite, Vector3f(0.125f, 0.5f, 0), *material);
            sliced->SetDrawMode(kSpriteDrawModeSliced);
            sliced->SetSize(Vector2f(0.5f, 0.25f));
            const uint32_t s = scene.Fill(*sliced);
            // Tiled: 48 x 16 pixels of the 16-pixel cell, three copies.
            Sprite* cell = scene.MakeSprite(halves);
            SpriteRenderer* tiled = scene.Add(cell, Vector3f(0.125f, 0.0625f, 0), *material);
            tiled->SetDrawMode(kSpriteDrawModeTiled);
            // 0.75 units are 48 pixels, three whole cells, so no copy is cut off. From the left
            // edge at 8 the colours repeat every 16 pixels, red first.
            tiled->SetSize(Vector2f(0.75f, 0.25f));
            const uint32_t t = scene.Fill(*tiled);
            mesa.Clear(7, black);
            scene.Begin(*material);
            scene.DrawOne(s);
            scene.DrawOne(t);
            EXPECT_LE(CompareInside("Sprite_SlicedAndTiled", mesa.Read(),
                                    [&](int x, int y, uint8_t* e) {
                                        Fill(e, 0, 0, 0, 255);
                                        if (y >= 32 && y < 48 && x >= 8 && x < 40)
                                            colourOf(e, x < 24);
                                        if (y >= 4 && y < 20 && x >= 8 && x < 56)
                                            colourOf(e, (x - 8) % 16 < 8);
                                    }),
                      1);
        }
        {
            // 200 sprites of 3 x 3 pixels on a 4-pixel grid, batched into one draw.
            Texture2D* red = mesa.MakeTexture(3, 3, 4, [](int, int, uint8_t* t) { Fill(t, 255, 0, 0, 255); });
            SpriteScene scene(mesa);
            Sprite* dot = scene.MakeSprite(red);
            std::vector<BatchRecord> records;
            for (int i = 0; i < 200; ++i)
            {
                // Sixteen to a row: sprite 37 is column 5 of row 2 and has its corner at pixel
                // (20, 8). The 200 sprites fill twelve rows and half of a thirteenth.
                const int gx = i % 16, gy = i / 16;
                const uint32_t index = scene.Fill(*scene.Add(dot, Vector3f(float(gx * 4) / 64.0f, float(gy * 4) / 64.0f, 0), *material));
                records.push_back(BatchRecord{{index, 0, 0, 0}});
            }
            mesa.Clear(7, black);
            scene.Begin(*material);
            // The device's count runs on, so the difference across the draw is what this batch
            // added.
            const int32_t before = mesa.Device().GetFrameStats().dynamicBatches;
            uint8_t flags[4] = {1, 0, 1, 0};
            RenderNodeBatch batch;
            // The batch points at the vector's storage and at the flags, so both must stay alive
            // and the vector must not grow until the draw is over.
            batch.records = records.data();
            batch.count = uint32_t(records.size());
            batch.flags = flags;
            DrawSpriteNodesBatched(scene.queue, batch, 0x19);
            EXPECT_EQ(mesa.Device().GetFrameStats().dynamicBatches - before, 1) << "one draw";
            EXPECT_LE(CompareInside("Sprite_Batched", mesa.Read(),
                                    [&](int x, int y, uint8_t* e) {
                                        // The grid worked backwards: pixel (21, 9) is row 2,
                                        // column 5, and so sprite 37. Within the filled rows
                                        // CompareInside compares a dot's middle pixel only, as the
                                        // other pixels of its 4 x 4 cell touch another colour.
                                        const bool in = (y / 4) * 16 + x / 4 < 200 && x % 4 < 3 && y % 4 < 3;
                                        if (in)
                                            Fill(e, 255, 0, 0, 255);
                                        else
                                            Fill(e, 0, 0, 0, 255);
                                    }),
                      1);
        }
    }

    // Sprites of one material but two textures, drawn as one list in the
    // order red, red, green, red, as the render loop hands over sprites that
    // differ only in their renderers' sheets: every sprite shows its own
    // texture (a run drawn with its first sprite's sheet showed the green
    // sprite in red), in three runs.
    TEST(EngineShadersOnMesa, BatchedSpritesEachSampleTheirOwnTexture)
    {
        MesaShaders mesa(kLevels[0]);
        ASSERT_TRUE(mesa.Ok());
        Material* material = mesa.MakeMaterial(mesa.Find("Vezoz/Sprite"));
        Texture2D* red = mesa.MakeTexture(8, 8, 4, [](int, int, uint8_t* t) { Fill(t, 255, 0, 0, 255); });
        Texture2D* green = mesa.MakeTexture(8, 8, 4, [](int, int, uint8_t* t) { Fill(t, 0, 255, 0, 255); });
        SpriteScene scene(mesa);
        Sprite* sprites[2] = {scene.MakeSprite(red), scene.MakeSprite(green)};
        // The third sprite breaks the run of red and the fourth can't join the first two without
        // passing over it, so the runs are sprites 0 and 1, sprite 2, and sprite 3.
        const int order[4] = {0, 0, 1, 0};
        std::vector<BatchRecord> records;
        for (int i = 0; i < 4; ++i)
        {
            // Eight pixels wide with a start every 12: pixels 4, 16, 28 and 40, from row 16 to row
            // 23. The gaps of four leave black between the sprites to compare.
            const uint32_t index = scene.Fill(*scene.Add(sprites[order[i]], Vector3f(float(4 + 12 * i) / 64.0f, 0.25f, 0), *material));
            records.push_back(BatchRecord{{index, 0, 0, 0}});
        }
        mesa.Clear(7, ColorRGBAf(0, 0, 0, 1));
        scene.Begin(*material);
        const int32_t before = mesa.Device().GetFrameStats().dynamicBatches;
        uint8_t flags[4] = {1, 0, 1, 0};
        RenderNodeBatch batch;
        batch.records = records.data();
        batch.count = uint32_t(records.size());
        batch.flags = flags;
        DrawSpriteNodesBatched(scene.queue, batch, 0x19);
        EXPECT_EQ(mesa.Device().GetFrameStats().dynamicBatches - before, 3) << "a run ends where the texture changes";
        EXPECT_LE(CompareInside("Sprite_BatchedTextures", mesa.Read(),
                                [&](int x, int y, uint8_t* e) {
                                    Fill(e, 0, 0, 0, 255);
                                    const int i = (x - 4) / 12;
                                    // Integer division rounds towards zero, so x = 0 to 3 also
                                    // gives i = 0 and needs the test x >= 4. At the right edge i
                                    // reaches 4, so i < 4 must hold before order[i] is read.
                                    if (y >= 16 && y < 24 && x >= 4 && i < 4 && (x - 4) % 12 < 8)
                                    {
                                        if (order[i] == 0)
                                            Fill(e, 255, 0, 0, 255);
                                        else
                                            Fill(e, 0, 255, 0, 255);
                                    }
                                }),
                  1);
    }

    // The text package's default font as the build wrote it, read from the
    // global assets with the build's MonoManager in its slot (made first,
    // gone last).
    class BuiltTextFont
    {
    public:
        // Record runs the reading and collects what it created, so the destructor can remove
        // exactly those objects. The body runs after the member initialisers, so the nulls given
        // to atlas and material further down don't wipe what Read stores.
        BuiltTextFont() { LoadedFileObjects::Record([this] { Read(); }, m_Loaded); }
        ~BuiltTextFont()
        {
            // The managed reference is dropped before the objects behind it are destroyed; atlas
            // and material are plain pointers and mustn't be used after that.
            font = nullptr;
            LoadedFileObjects::DestroyAll(m_Loaded);
        }

    private:
        void Read()
        {
            const core::string path((std::string(VZ_PLAYER_DATA_DIR) + "/" + PlayerDataBuild::kGlobalAssets).c_str());
            // Walks the file's ids upwards until the font is found or an id has no object. It
            // relies on the ids running without a gap up to the font; if the search fails, font
            // stays empty and the test asserts on it.
            for (int64_t id = 2; !font; ++id)
            {
                Object* object = PPtr<Object>(GetPersistentManager().InstanceIDForPathAndLocalID(path, id)).Resolve();
                if (object == nullptr)
                    break;
                if (object->Is<MonoBehaviour>() && std::string(object->GetName()) == "DejaVu Sans SDF")
                    font = mrt::As<VezozEngine::TextMesh::MTX_FontAssetData>(
                        mrt::Ref<mrt::Object>(static_cast<MonoBehaviour*>(object)->GetInstance()));
            }
            if (font)
            {
                // The font's fields are script-side wrappers, so each is turned into an instance
                // id and then into the native object that the test reads and draws with.
                atlas = PPtr<Texture2D>(GetInstanceIDFromScriptingWrapper(font->atlasTexture.Get())).ResolveChecked();
                material = PPtr<Material>(GetInstanceIDFromScriptingWrapper(font->material.Get())).ResolveChecked();
            }
        }
        // Declared ahead of the other members, so it is in place when Read needs the scripting
        // classes and is still there while the destructor removes the font.
        PlayerDataMonoManager m_Scripting;
        std::vector<InstanceID> m_Loaded;

    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_FontAssetData> font;
        Texture2D* atlas = nullptr;
        Material* material = nullptr;
    };

    // Two glyphs of the built atlas, drawn through "Text/Distance Field" with
    // the values of the font's material at 0.9 pixels per atlas texel. Where
    // the atlas's distance (sampled on the CPU) lies a texel or more inside
    // the outline the face is white, a texel or more outside nothing is
    // drawn; the anti-aliased band between is not compared.
    TEST(EngineShadersOnMesa, GlyphsOfTheBuiltTextAtlasDrawTheirOutlines)
    {
        for (const Level& level : kLevels)
        {
            MesaShaders mesa(level);
            ASSERT_TRUE(mesa.Ok()) << level.name;
            // Needs the persistent manager that the fixture created, so it comes after the fixture
            // and is destroyed before it.
            BuiltTextFont built;
            ASSERT_TRUE(built.font) << level.name;
            ASSERT_NE(built.atlas, nullptr);
            ASSERT_NE(built.material, nullptr);
            Material* material = mesa.MakeMaterial(mesa.Find("Text/Distance Field"));
            // The material's numbers are copied onto a material of the shader found by the
            // fixture, so the glyphs are drawn with the font's own settings. The atlas isn't a
            // float and is set separately below.
            for (const auto& [id, value] : built.material->GetSavedProperties().m_Floats)
                material->SetFloat(id, value);
            material->SetTexture(GetPropertyNameId("_MainTex"), built.atlas->GetInstanceID());
            const float spread = material->GetFloat(GetPropertyNameId("_DistanceSpread"));
            // The CPU side turns alpha into texels with this value, so a change in the build's
            // spread is reported here by name and not just as wrong pixels.
            EXPECT_EQ(spread, 6.0f);

            const float scale = 0.9f;
            const float atlasWidth = (float)built.atlas->GetDataWidth(), atlasHeight = (float)built.atlas->GetDataHeight();
            struct Placed
            {
                mrt::Ref<VezozEngine::TextMesh::MTX_GlyphRecord> glyph;
                float x0, y0;
            };
            std::vector<Placed> placed;
            // atlasY is the glyph's top row counted down; the texture's rows run up.
            auto BottomRow = [&](const Placed& p) { return atlasHeight - p.glyph->atlasY - p.glyph->height; };
            for (int32_t code : {int32_t('A'), int32_t('g')})
            {
                Placed p;
                ASSERT_TRUE(built.font->get_GlyphDictionary()->TryGetValue(code, p.glyph)) << code;
                // A glyph has to fit its half of the target, 32 pixels or about 35 texels at 0.9,
                // or the two quads would overlap and the distance lookup below could no longer
                // assign a pixel to one glyph.
                ASSERT_LE(p.glyph->width * scale, kSize / 2.0f);
                // Centres each glyph in its half: 20 texels take 18 pixels, so x0 is 7 for the
                // first glyph and 39 for the second.
                p.x0 = (placed.empty() ? 0.0f : kSize / 2.0f) + (kSize / 2.0f - p.glyph->width * scale) / 2.0f;
                p.y0 = (kSize - p.glyph->height * scale) / 2.0f;
                placed.push_back(p);
            }
            // Transparent black, so a pixel nothing was drawn to reads 0 in all four channels,
            // alpha included, which is what the comparison wants outside the outline.
            mesa.Clear(7, ColorRGBAf(0, 0, 0, 0));
            for (const Placed& p : placed)
            {
                const struct
                {
                    float x, y, w, h;
                } g{p.glyph->atlasX, BottomRow(p), p.glyph->width, p.glyph->height};
                // Pixels divided by 64 give the unit square that Submit projects, and texels
                // divided by the atlas size give uvs. Both boxes start at the bottom left, so the
                // glyph stands upright. The scale goes along as the second coordinate.
                const float rect[4] = {p.x0 / kSize, p.y0 / kSize, (p.x0 + g.w * scale) / kSize, (p.y0 + g.h * scale) / kSize};
                const float uv[4] = {g.x / atlasWidth, g.y / atlasHeight, (g.x + g.w) / atlasWidth, (g.y + g.h) / atlasHeight};
                mesa.DrawTextQuad(*material, rect, uv, scale);
            }
            const Pixels pixels = mesa.Read();

            int face = 0, clear = 0, wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    // The farthest distance outside every quad; else the distance in texels at the pixel's centre.
                    float distance = -spread;
                    bool nearEdge = false;
                    for (const Placed& p : placed)
                    {
                        // The placement undone: the pixel's centre, measured from the glyph's
                        // corner, in texels. With x0 = 7, pixel 16 lies 9.5 / 0.9 = 10.6 texels
                        // into the glyph.
                        const float ax = (x + 0.5f - p.x0) / scale, ay = (y + 0.5f - p.y0) / scale;
                        // More than a texel outside, the pixel belongs to the other glyph or to
                        // none, and the distance keeps its outside value.
                        if (ax < -1.0f || ay < -1.0f || ax > p.glyph->width + 1.0f || ay > p.glyph->height + 1.0f)
                            continue;
                        // Within a texel of the box's border the quad's own edge decides what is
                        // drawn, not the outline alone, so such pixels are left out.
                        nearEdge = ax < 1.0f || ay < 1.0f || ax > p.glyph->width - 1.0f || ay > p.glyph->height - 1.0f;
                        // The CPU's bilinear reads place texel i at i, the device's at i + 0.5.
                        const float alpha = built.atlas
                                                ->GetPixelBilinear(0, (p.glyph->atlasX + ax - 0.5f) / atlasWidth,
                                                                   (BottomRow(p) + ay - 0.5f) / atlasHeight)
                                                .a;
                        // Alpha 0.5 is the outline, and 0 and 1 lie a full spread away: with 6
                        // texels, 0.75 is 3 texels inside and 0.25 is 3 outside.
                        distance = (alpha - 0.5f) * 2.0f * spread;
                    }
                    if (nearEdge || std::fabs(distance) < 1.0f)
                        continue;
                    const uint8_t* pixel = &pixels[((size_t)y * kSize + x) * 4];
                    const uint8_t want = distance > 0.0f ? 255 : 0;
                    (distance > 0.0f ? face : clear) += 1;
                    bool ok = true;
                    // The same value is wanted in all four channels: opaque white on the face,
                    // untouched black outside.
                    for (int c = 0; c < 4; ++c)
                        ok &= std::abs((int)pixel[c] - (int)want) <= 1;
                    wrong += ok ? 0 : 1;
                }
            if (wrong > 0)
                WritePng(std::string("TextAtlas_") + level.name + ".png", pixels);
            EXPECT_EQ(wrong, 0) << level.name;
            // These minimums keep the check from passing on nothing. If the distances put too many
            // of the 4096 pixels in the skipped band, wrong would be 0 with next to nothing
            // compared.
            EXPECT_GT(face, 100) << level.name << ": the glyphs' strokes are drawn";
            EXPECT_GT(clear, 1000) << level.name;
        }
    }
}
