// Reads damaged bytes as a serialized 2D or cube texture, through the plain
// binary read or the type-tree read of the current layout, and uploads what
// was read to a recording device. A record whose sizes disagree with its
// bytes is refused with an error and keeps no pixels; nothing reads past
// the buffers it has.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    class FuzzTextureDevice : public RecordingGfxDevice
    {
    public:
        FuzzTextureDevice() { recording = false; }
        TextureID AllocateTextureID() override { return TextureID(++m_Next); }

    private:
        uint32_t m_Next = 0;
    };

    template<class T>
    const TypeTree& CurrentTree()
    {
        static TypeTree tree;
        static bool built = false;
        if (!built)
        {
            T* sample = CreateObjectOfType<T>(kMemTexture);
            GenerateTypeTree(*sample, tree);
            DestroySingleObject(sample);
            built = true;
        }
        return tree;
    }

    template<class T>
    void ReadAndUpload(const dynamic_array<uint8_t>& bytes, uint8_t selector)
    {
        T* texture = CreateObjectOfType<T>(kMemTexture);
        const uint32_t flags = (selector & 8) ? (uint32_t)kStoredByteOrderSwapped : 0u;
        if (selector & 2)
            ReadValueWithTypeTree(*texture, T::GetClassStringStatic(), CurrentTree<T>(), bytes, flags);
        else
            ReadObjectFromBuffer(*texture, bytes, flags);
        texture->UploadToGPU();
        if (selector & 16)
            texture->RebuildMipMaps();
        DestroySingleObject(texture);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    static FuzzTextureDevice device;
    SetGfxDevice(&device);
    if (size == 0)
        return 0;
    // The first byte picks the class (bit 0), the read path (bit 1), the
    // device's NPOT support (bit 2), the stored byte order (bit 3) and a mip
    // rebuild (bit 4); the rest is the stored record.
    const uint8_t selector = data[0];
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.npotSupport = (selector & 4) ? 0 : 2;
    caps.maxTextureSize = 16384;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    if (selector & 1)
        ReadAndUpload<Cubemap>(bytes, selector);
    else
        ReadAndUpload<Texture2D>(bytes, selector);
    return 0;
}
