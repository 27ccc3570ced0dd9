// Reads damaged bytes as a serialized render texture, through the plain
// binary read or the type-tree read of the current layout, then runs its
// creation checks and creation on a recording device limited to 4096 and
// activates, releases and destroys it. A description the checks refuse is
// reported and leaves the texture without surfaces.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    class FuzzSurfaceDevice : public RecordingGfxDevice
    {
    public:
        FuzzSurfaceDevice() { recording = false; }
        TextureID AllocateTextureID() override { return TextureID(++m_Next); }
        bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
        bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }

    private:
        uint32_t m_Next = 0;
    };

    const TypeTree& CurrentTree()
    {
        static TypeTree tree;
        static bool built = false;
        if (!built)
        {
            RenderTexture* sample = CreateObjectOfType<RenderTexture>();
            GenerateTypeTree(*sample, tree);
            DestroySingleObject(sample);
            built = true;
        }
        return tree;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    static FuzzSurfaceDevice device;
    GfxDevice* previous = SetGfxDevice(&device);
    if (size == 0)
        return 0;
    // The first byte picks the read path (bit 1), the stored byte order
    // (bit 3) and whether the checks run at creation or are skipped after a
    // separate validation (bit 4); the rest is the stored record.
    const uint8_t selector = data[0];
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 4096;
    caps.npotSupport = 2;
    caps.hasRenderToCubemap = true;
    caps.has3DTexture = true;
    caps.gles.has3DTextures = caps.gles.has2DArrayTextures = caps.gles.hasCubeMapArrays = true;
    caps.gles.hasDepthTextures = caps.gles.hasMSAA = true;
    for (uint32_t& usage : caps.formatUsage)
        usage |= 0xFFFFu;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);

    RenderTexture* texture = CreateObjectOfType<RenderTexture>();
    const uint32_t flags = (selector & 8) ? (uint32_t)kStoredByteOrderSwapped : 0u;
    if (selector & 2)
        ReadValueWithTypeTree(*texture, "RenderTexture", CurrentTree(), bytes, flags);
    else
        ReadObjectFromBuffer(*texture, bytes, flags);
    texture->AwakeAfterLoad(0);
    if (selector & 16)
    {
        RenderTextureDesc desc = texture->GetDesc();
        if (ValidateRenderTextureDesc(desc, texture->GetInstanceID()))
        {
            texture->SetRenderTextureDesc(desc);
            texture->Create(1);
        }
    }
    else
        texture->Create(0);
    RenderTexture::SetActive(texture, 1, -1, 0, 0);
    (void)texture->GetRuntimeMemorySize();
    RenderTexture::SetActive(nullptr);
    texture->Release();
    DestroySingleObject(texture);
    SetGfxDevice(previous);
    return 0;
}
