// Loads arbitrary bytes into a texture as a script's LoadImage does: the
// first byte picks the texture's starting shape (none, a same-sized ARGB32
// texture with mips, RGBA32 of another size) and whether it is marked
// unreadable; the rest goes to the JPEG and PNG paths. Every input ends as
// an image or the 8 x 8 placeholder, and nothing reads past the bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "testing/ProgramEngine.h"

namespace
{
    class FuzzImageDevice : public RecordingGfxDevice
    {
    public:
        FuzzImageDevice() { recording = false; }
        TextureID AllocateTextureID() override { return TextureID(++m_Next); }

    private:
        uint32_t m_Next = 0;
    };
    bool Quiet(int, const char*, va_list) { return false; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    static FuzzImageDevice device;
    SetGfxDevice(&device);
    SetLogOutputHook(&Quiet);
    GetGraphicsCaps().maxTextureSize = 16384;
    const uint8_t selector = size > 0 ? data[0] : 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (size > 1)
    {
        bytes.resize_uninitialized(size - 1);
        std::memcpy(bytes.data(), data + 1, size - 1);
    }
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    if ((selector & 3) == 1)
        texture->InitTexture(16, 16, 5, kTextureCreateMipChain, 1, -1);
    else if ((selector & 3) == 2)
        texture->InitTexture(3, 5, 4, 0, 1, 1);
    LoadImage(*texture, bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0, (selector & 4) != 0);
    // What was loaded encodes again.
    if ((selector & 8) && texture->IsReadable())
    {
        dynamic_array<uint8_t> png(kMemTempAlloc);
        EncodeTexture2D(*texture, png, kTextureEncodePNG, 0);
    }
    DestroySingleObject(texture);
    SetLogOutputHook(nullptr);
    return 0;
}
