// Reads damaged bytes as a serialized volume, 2D array or cube array texture,
// through the plain binary read or the type-tree read, then rebuilds its mips
// and uploads what was read to a recording device. A record whose sizes
// disagree with its bytes is refused with an error and keeps no pixels;
// nothing reads past the buffers it has.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/CubemapArrayTexture.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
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
        if (selector & 4)
            ReadValueWithTypeTree(*texture, T::GetClassStringStatic(), CurrentTree<T>(), bytes, 0);
        else
            ReadObjectFromBuffer(*texture, bytes, 0);
        texture->Apply((selector & 8) != 0);
        Image copy(4, 4, 4);
        texture->ExtractImage(&copy, 0, false, 0);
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
    // The first byte picks the class (bits 0..1), the read path (bit 2) and
    // a mip rebuild (bit 3); the rest is the stored record.
    const uint8_t selector = data[0];
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.npotSupport = 2;
    caps.maxTextureSize = 16384;
    caps.maxTextureArraySlices = 2048;
    caps.has3DTexture = caps.has2DArrayTexture = caps.hasCubeArrayTexture = true;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    switch (selector & 3)
    {
        case 0: ReadAndUpload<Texture3D>(bytes, selector); break;
        case 1: ReadAndUpload<Texture2DArray>(bytes, selector); break;
        default: ReadAndUpload<CubemapArray>(bytes, selector); break;
    }
    return 0;
}
