// Runs arbitrary bytes as a command buffer's stream on a recording device,
// with a buffer whose lists name a material, a mesh draw entry, a render
// texture and a property sheet. The executor must never read past the
// stream, must stop at an unknown kind or a cut payload, and must leave the
// device state it saved and no temporary render texture behind.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    class FuzzCommandDevice : public RecordingGfxDevice
    {
    public:
        FuzzCommandDevice() { recording = false; }
        TextureID AllocateTextureID() override { return TextureID(++m_Next); }
        bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
        bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }

    private:
        uint32_t m_Next = 0;
    };

    struct Fixture
    {
        RenderingCommandBuffer* buffer = nullptr;
        RenderNodeQueue queue{kMemTempAlloc};

        Fixture()
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 4096;
            caps.npotSupport = 2;
            for (uint32_t& usage : caps.formatUsage)
                usage |= 0xFFFFu;
            buffer = RenderingCommandBuffer::Create(kMemDefault, "Fuzz");
            Shader* shader = CreateObjectOfType<Shader>(kMemShader);
            Material* material = Material::CreateMaterial(shader, 0);
            buffer->GetMaterials().push_back(material->GetInstanceID());
            Mesh* mesh = CreateObjectOfType<Mesh>();
            const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            const uint32_t indices[3] = {0, 1, 2};
            mesh->SetVertices(positions, 3);
            mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, 0, 0);
            RenderCommandDrawEntry entry;
            entry.mesh = mesh->GetInstanceID();
            buffer->GetDrawEntries().push_back(entry);
            RenderTexture* target = CreateObjectOfType<RenderTexture>();
            target->Reset();
            target->SetWidth(32);
            target->SetHeight(32);
            buffer->GetRenderTextures().push_back(target->GetInstanceID());
            buffer->GetTextures().push_back(target->GetInstanceID());
            ShaderPropertySheet* sheet =
                new (AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, 16)) ShaderPropertySheet(kMemShader);
            buffer->AddPropertySheet(sheet);
            sheet->Release();
        }
    };

    void Check(bool condition)
    {
        if (!condition)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    static FuzzCommandDevice device;
    GfxDevice* previous = SetGfxDevice(&device);
    static Fixture fixture;
    ClearLogMessageOnceSet();

    // The stream gets exactly the input's bytes, so reading past it is
    // reading past the allocation (which the sanitizers catch).
    dynamic_array<uint8_t>& stream = fixture.buffer->GetStream();
    stream.clear_dealloc();
    stream.resize_uninitialized(size, true);
    if (size != 0)
        std::memcpy(stream.data(), data, size);

    device.SetGlobalDepthBias(0.5f, 1.5f);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const Matrix4x4f world = device.GetWorldMatrix();
    const bool scissor = device.IsScissorEnabled();
    GlobalShaderState context;
    ExecuteCommandBuffer(*fixture.buffer, context, &fixture.queue, false, nullptr, kCommandBufferGraphicsQueue, nullptr);

    float bias = 0, slope = 0;
    device.GetGlobalDepthBias(bias, slope);
    Check(bias == 0.5f && slope == 1.5f);
    Check(std::memcmp(&device.GetWorldMatrix(), &world, sizeof(world)) == 0);
    Check(device.IsScissorEnabled() == scissor);
    Check(GetRenderBufferManager().textures.GetLentCount() == 0);
    fixture.queue.Cleanup(true);
    // The pooled temporaries and the messages logged once go with the input,
    // so that the next starts as this one did and nothing of it piles up.
    GetRenderBufferManager().Cleanup();
    ClearLogMessageOnceSet();
    SetGfxDevice(previous);
    return 0;
}
