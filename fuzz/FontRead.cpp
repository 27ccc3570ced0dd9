// Arbitrary bytes as a stored Font, through the binary read or the read
// under the class's own type tree, or as the font file of a dynamic font;
// the font is then awaked (so FreeType opens whatever font bytes it holds)
// and asked for a few characters. A damaged record or font file ends in a
// logged refusal or a font without glyphs, never in a read outside the bytes.
//
// First byte: bit 0 type-tree read, bit 1 make the font dynamic after the
// read, bit 2 the rest is the font file itself.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Modules/TextRendering/Font.h"
#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    class FuzzFontDevice : public RecordingGfxDevice
    {
    public:
        FuzzFontDevice() { recording = false; }
        TextureID AllocateTextureID() override { return TextureID(++m_Next); }

    private:
        uint32_t m_Next = 0;
    };

    void ReadThroughTree(Object& object, const dynamic_array<uint8_t>& bytes)
    {
        static TypeTree* tree = nullptr;
        if (tree == nullptr)
        {
            tree = new TypeTree();
            GenerateTypeTree(object, *tree);
        }
        MemoryCacheReader source(bytes);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree->Root(), 0, bytes.size(), 0);
        reader.BeginTransfer("Base", "Font", nullptr, kAcceptAnyType);
        object.TransferTypeTreeRead(reader);
        reader.EndTransfer();
        reader.End();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    static FuzzFontDevice* device = nullptr;
    static FakeSystemFontSource* machine = nullptr;
    if (device == nullptr)
    {
        device = new FuzzFontDevice();
        SetGfxDevice(device);
        // A small cap: the font texture grows and overflows as it would at
        // 4096, without clearing 16 MiB of texels for every input that asks for it.
        GetGraphicsCaps().maxTextureSize = 512;
        // The machine's own fonts stay out of the run.
        machine = new FakeSystemFontSource();
        SetSystemFontSource(machine);
    }
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);

    TextRendering::Font* font = CreateObjectOfType<TextRendering::Font>(kMemFont);
    font->Reset();
    TextRendering::FontImpl& impl = font->GetImpl();
    if ((mode & 4) != 0)
    {
        impl.m_ConvertCase = -2;
        impl.m_FontNames.push_back(core::string("Fuzzed", kMemFont));
        impl.m_FontData.assign(reinterpret_cast<const char*>(bytes.begin()), reinterpret_cast<const char*>(bytes.end()));
        font->m_FontSize = 16 + (mode >> 4);
    }
    else if ((mode & 1) != 0)
        ReadThroughTree(*font, bytes);
    else
        ReadObjectFromBuffer(*font, bytes, kIgnoreObjectLinks);
    if ((mode & 2) != 0)
        impl.m_ConvertCase = -2;
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    texture->Reset();
    font->m_Texture = texture;
    font->AwakeAfterLoad(2);

    static const uint16_t text[] = {'A', 'g', ' ', 0x2014, 0xE9, '1'};
    impl.RequestCharacters(text, 6, 0, 0, nullptr, 1.0f);
    impl.RequestCharacters(text, 3, 0, 3, nullptr, 1.0f);
    font->HasCharacter('A');
    impl.CharacterIndexAtOffset(text, 6, 0, 0, 10.0f);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(*font, again);
    DestroySingleObject(font);
    DestroySingleObject(texture);
    return 0;
}
