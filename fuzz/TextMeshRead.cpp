// Arbitrary bytes as a stored TextMesh, through the binary read or the read
// under the class's own type tree; the component is then laid out into its
// mesh with a small fixed font. A damaged record ends in a logged refusal or
// a mesh of what was read, never in a read outside the bytes.
//
// First byte: bit 0 type-tree read.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Modules/TextRendering/CachedTextGenerator.h"
#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    // Glyphs for the printable ASCII range: 5 units wide, 7 tall.
    TextRendering::Font* MakeFixedFont()
    {
        TextRendering::Font* font = CreateObjectOfType<TextRendering::Font>(kMemFont);
        font->Reset();
        font->m_FontSize = 10;
        font->m_LineSpacing = 12.0f;
        TextRendering::FontImpl& impl = font->GetImpl();
        impl.m_Ascent = 8.0f;
        impl.m_Descent = -2.0f;
        impl.m_PixelScale = 1.0f;
        for (int code = 32; code < 127; ++code)
        {
            TextRendering::CharacterInfo info;
            info.index = code;
            info.advance = code == ' ' ? 3.0f : 5.0f;
            info.uv = Rectf(code / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f);
            info.vert = Rectf(0.0f, 7.0f, 5.0f, -7.0f);
            impl.m_CharacterRects.push_back(info);
        }
        font->AwakeAfterLoad(2);
        return font;
    }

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
        reader.BeginTransfer("Base", "TextMesh", nullptr, kAcceptAnyType);
        object.TransferTypeTreeRead(reader);
        reader.EndTransfer();
        reader.End();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    static RecordingGfxDevice* device = nullptr;
    static TextRendering::Font* font = nullptr;
    if (device == nullptr)
    {
        device = new RecordingGfxDevice();
        device->recording = false;
        SetGfxDevice(device);
        font = MakeFixedFont();
    }
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);

    TextRenderingPrivate::TextMesh* text = CreateObjectOfType<TextRenderingPrivate::TextMesh>();
    text->Reset();
    if ((data[0] & 1) != 0)
        ReadThroughTree(*text, bytes);
    else
        ReadObjectFromBuffer(*text, bytes, kIgnoreObjectLinks);
    // Whatever font the bytes named, the layout runs on the fixed one.
    text->m_Font = font;
    text->ApplyToMesh();
    text->GetMesh()->AreSubMeshesSound();
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(*text, again);
    DestroySingleObject(text);
    ClearTextGenerators();
    return 0;
}
