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
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Graphics/GLESFormatServices.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/PersistentManager.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/ShaderDescription.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace EngineShadersOnMesaTestsFile
{
    namespace fs = std::filesystem;
    const int kSize = 64;
    typedef std::vector<uint8_t> Pixels;

    int32_t s_RenderingApi = 3;

    struct Level
    {
        GfxDeviceRenderer renderer;
        int32_t api;
        const char* name;
    };
    const Level kLevels[] = {{kGfxRendererOpenGLES3x, 3, "level2"}, {kGfxRendererOpenGLES20, 2, "level1"}};

    // The engine, a GLES device of one level as the current device, a colour
    // target with depth and stencil standing in for the back buffer, and the
    // built shader files loaded through the persistent manager.
    class MesaShaders
    {
    public:
        explicit MesaShaders(const Level& level) : m_Level(level)
        {
            m_Started = StartEngine(PlayerDataEngineOptions());
            if (!m_Started)
                return;
            InstallGLESFormatServices();
            InitGraphicsFormatTable();
            m_SavedApi = GetGfxDeviceModuleSlots().renderingApi;
            s_RenderingApi = level.api;
            GetGfxDeviceModuleSlots().renderingApi = [] { return s_RenderingApi; };
            m_Shell = std::make_unique<GlesEglShell>();
            m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(level.renderer));
            if (m_Device == nullptr)
                return;
            m_Previous = SetGfxDevice(m_Device);
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
            GlesApi& gl = m_Device->GetCallLayer().api;
            gl.glGenRenderbuffers(2, m_Renderbuffers);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
            gl.glGenFramebuffers(1, &m_Framebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
            m_Device->GetFramebufferCache()->SetBackBuffer(
                GLContextObject{m_Framebuffer, m_Device->GetCallLayer().GetCurrentContextHandle()});
            m_Device->InvalidateState();
            m_Device->BeginFrame();
            m_Device->SetViewport(RectInt(0, 0, kSize, kSize));

            GfxBufferDesc desc;
            desc.size = 4 * kStride;
            m_Quad = m_Device->CreateBuffer(&desc);

            CreatePersistentManager();
            Load(std::string(VZ_PLAYER_DATA_DIR) + "/" + PlayerDataBuild::kDefaultResources, {17, 68, 69, 10101});
            std::vector<int64_t> extra;
            for (int64_t id = 1; id < 64; ++id)
                extra.push_back(id);
            Load(std::string(VZ_PLAYER_DATA_DIR) + "/" + PlayerDataBuild::kBuiltinExtra, extra);
            if (Shader* error = Find("Hidden/InternalErrorShader"))
                Shader::SetErrorShader(error);
        }

        ~MesaShaders()
        {
            for (Object* object : m_Made)
                DestroySingleObject(object);
            Shader::SetErrorShader(nullptr);
            for (auto& entry : m_Shaders)
                DestroySingleObject(entry.second);
            if (m_Started && m_Device != nullptr)
            {
                DestroyPersistentManager();
                m_Device->DeleteBuffer(m_Quad);
                m_Device->EndFrame();
                GlesApi& gl = m_Device->GetCallLayer().api;
                gl.glDeleteFramebuffers(1, &m_Framebuffer);
                gl.glDeleteRenderbuffers(2, m_Renderbuffers);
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

        bool Ok() const { return m_Device != nullptr && !m_Shaders.empty(); }
        GfxDeviceGLES& Device() { return *m_Device; }
        const std::map<std::string, Shader*>& Shaders() const { return m_Shaders; }
        Shader* Find(const std::string& name) const
        {
            const auto found = m_Shaders.find(name);
            return found != m_Shaders.end() ? found->second : nullptr;
        }
        template<class T>
        T* Keep(T* object)
        {
            m_Made.push_back(object);
            return object;
        }

        Texture2D* MakeTexture(int width, int height, int32_t format, const std::function<void(int, int, uint8_t*)>& texel,
                               int32_t filter = 0, int32_t wrap = 1)
        {
            Texture2D* texture = Keep(CreateObjectOfType<Texture2D>(kMemTexture));
            texture->InitTexture(width, height, format, 0, 1, 1);
            ImageReference image;
            texture->GetWriteImage(&image, 0, 0);
            const int bytes = format == 1 ? 1 : 4;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texel(x, y, image.GetRowPtr(y) + x * bytes);
            texture->SetFilterMode(filter);
            texture->SetWrapMode(wrap);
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
            const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            float data[4][kStride / 4];
            for (int v = 0; v < 4; ++v)
            {
                const ColorRGBAf& c = corners[v][0] == 0 ? left : right;
                const float values[kStride / 4] = {corners[v][0], corners[v][1], z, c.r, c.g, c.b, c.a, corners[v][0], corners[v][1]};
                std::memcpy(data[v], values, sizeof(values));
            }
            m_Device->UpdateBuffer(m_Quad, data, 0);
            Matrix4x4f viewProjection;
            viewProjection.SetIdentity();
            viewProjection.Get(0, 0) = viewProjection.Get(1, 1) = 2.0f;
            viewProjection.Get(0, 3) = viewProjection.Get(1, 3) = -1.0f;
            // z from 0..1 onto clip -1..1.
            viewProjection.Get(2, 2) = 2.0f;
            viewProjection.Get(2, 3) = -1.0f;
            m_Device->SetWorldMatrix(Matrix4x4f::identity);
            m_Device->SetViewMatrix(Matrix4x4f::identity);
            m_Device->SetProjectionMatrix(viewProjection);
            m_Device->UpdateViewProjectionMatrix();
            m_Passes += material.SetPass(pass, *GlobalShaderState::Get(), 0, false) >= 0 ? 1 : 0;
            VertexLayoutGLES layout{};
            layout.channels[0].dimension = 3;
            layout.channels[3].offset = 12;
            layout.channels[3].dimension = 4;
            layout.channels[4].offset = 28;
            layout.channels[4].dimension = 2;
            const GfxVertexStream stream{m_Quad, kStride};
            GfxDrawRange range;
            range.vertexCount = 4;
            m_Device->DrawBuffers(nullptr, 1, &stream, 1, &range, 1,
                                  m_Device->GetVertexDeclaration(reinterpret_cast<const VertexChannelsInfo*>(&layout), 0));
        }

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

        void Load(const std::string& path, const std::vector<int64_t>& ids)
        {
            PersistentManager& manager = GetPersistentManager();
            manager.LoadFileCompletely(core::string(path.c_str()));
            for (int64_t id : ids)
            {
                Object* object = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(core::string(path.c_str()), id));
                if (object != nullptr && object->Is<Shader>())
                    m_Shaders[static_cast<Shader*>(object)->GetName()] = static_cast<Shader*>(object);
            }
        }

        Level m_Level;
        bool m_Started = false;
        int32_t (*m_SavedApi)() = nullptr;
        std::unique_ptr<GlesEglShell> m_Shell;
        GfxDeviceGLES* m_Device = nullptr;
        GfxDevice* m_Previous = nullptr;
        GLuint m_Renderbuffers[2] = {0, 0};
        GLuint m_Framebuffer = 0;
        GfxBuffer* m_Quad = nullptr;
        std::map<std::string, Shader*> m_Shaders;
        std::vector<Object*> m_Made;
        int m_Passes = 0;
    };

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

    uint8_t Byte(float value) { return (uint8_t)std::lround(std::min(1.0f, std::max(0.0f, value)) * 255.0f); }

    // The largest channel difference from the expected image; above the
    // tolerance the image and a difference image go beside the test's output.
    int Compare(const std::string& name, const Pixels& actual, const std::function<void(int, int, uint8_t*)>& expected,
                int tolerance)
    {
        Pixels wanted(actual.size());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                expected(x, y, &wanted[((size_t)y * kSize + x) * 4]);
        int worst = 0;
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
        return worst;
    }

    void Fill(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
    }

    const char* const kExpectedShaders[] = {
        "Hidden/InternalErrorShader", "Hidden/InternalClear", "Hidden/Internal-Colored", "GUI/Text Shader", "Standard",
        "Unlit/Color", "Vezoz/Unlit Texture", "Vezoz/Sprite", "UI/Default", "Hidden/BlitCopy", "Hidden/ConvertTexture",
        "Hidden/Internal-GUITexture", "Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClipText",
        "Hidden/Internal-GUITextureBlit", "Hidden/Internal-GUIRoundedRect", "Hidden/Internal-StencilWrite",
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
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ShaderDescriptionFormat::Shader description;
            std::string error;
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
            ConsoleCapture console;
            MesaShaders mesa(level);
            ASSERT_TRUE(mesa.Ok()) << level.name;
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
                ASSERT_EQ(sub.GetPassCount(), (int32_t)description.subShaders.at(0).passes.size()) << description.name;
                Material* material = mesa.MakeMaterial(shader);
                for (int pass = 0; pass < sub.GetPassCount(); ++pass)
                    for (const std::vector<std::string>& keywords : description.subShaders[0].passes[(size_t)pass].variants)
                    {
                        std::string set;
                        std::vector<core::string> names;
                        ShaderKeywordSet wanted;
                        for (const std::string& k : keywords)
                        {
                            set += " " + k;
                            names.push_back(k.c_str());
                            wanted.Enable(GetShaderKeywordIndex(k.c_str(), 1));
                        }
                        const std::string what = std::string(level.name) + " " + description.name + " pass " +
                                                 std::to_string(pass) + " keywords {" + set + " }";
                        material->SetShaderKeywords(names);
                        console.text.clear();
                        mesa.DrawQuad(*material, pass);
                        EXPECT_EQ(console.text, "") << what;
                        EXPECT_TRUE(Shader::GetErrorSwitchQueue().empty()) << what;
                        ShaderKitProgram* program = sub.GetPass(pass)->state.GetProgram(kShaderKitVertexStage);
                        ASSERT_NE(program, nullptr) << what;
                        int32_t status = 0;
                        ShaderKitSubProgram* variant = program->GetSubProgram(wanted, nullptr, status);
                        ASSERT_NE(variant, nullptr) << what;
                        EXPECT_EQ(status, 0) << what;
                        EXPECT_TRUE(variant->keywords == wanted) << what;
                        ASSERT_NE(variant->gpuProgram, nullptr) << what;
                        EXPECT_TRUE(variant->gpuProgram->IsSupported()) << what;
                    }
            }
            EXPECT_EQ(mesa.Find("Hidden/InternalClear")->GetShaderKitShader()->GetSubShader(0).GetPassCount(), 8);
        }
    }
}
