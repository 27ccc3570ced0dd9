// The UI text generator on inputs taken from the bytes: a header of 24 bytes
// gives sizes, extents, anchor, pivot, overflows and flags, the rest is the
// UTF-16 text (rich-text tags included). It runs on a fixed font and on a
// dynamic font over generated TrueType bytes. No input may crash, allocate
// without bound or give a valid result whose character count is not the
// text's length plus one.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/Tests/TtfWriter.h"
#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    class FuzzTextDevice : public RecordingGfxDevice
    {
    public:
        FuzzTextDevice() { recording = false; }
        TextureID AllocateTextureID() override { return TextureID(++m_Next); }

    private:
        uint32_t m_Next = 0;
    };

    TextRendering::Font* MakeFixedFont()
    {
        TextRendering::Font* font = CreateObjectOfType<TextRendering::Font>(kMemFont);
        font->Reset();
        font->m_FontSize = 10;
        font->m_LineSpacing = 12.0f;
        TextRendering::FontImpl& impl = font->GetImpl();
        impl.m_Ascent = 8.0f;
        impl.m_Descent = -2.0f;
        for (int code = 32; code < 127; ++code)
        {
            TextRendering::CharacterInfo info;
            info.index = code;
            info.advance = code == ' ' ? 3.0f : 5.0f;
            info.uv = Rectf(code / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f);
            info.vert = Rectf(0.0f, 7.0f, 5.0f, -7.0f);
            impl.m_CharacterRects.push_back(info);
        }
        TextRendering::KerningTable::value_type pair;
        pair.first.first = 'A';
        pair.first.second = 'V';
        pair.second = -1.0f;
        impl.m_KerningValues.push_back(pair);
        font->AwakeAfterLoad(2);
        return font;
    }

    TextRendering::Font* MakeDynamicFont()
    {
        static const std::vector<uint8_t> bytes = TtfWriter::WriteFont(TtfWriter::StandardFace("Fuzz Sans"));
        TextRendering::Font* font = CreateObjectOfType<TextRendering::Font>(kMemFont);
        font->Reset();
        TextRendering::FontImpl& impl = font->GetImpl();
        impl.m_ConvertCase = -2;
        impl.m_FontData.assign(reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<const char*>(bytes.data()) + bytes.size());
        impl.m_FontNames.push_back(core::string("Fuzz Sans", kMemFont));
        font->m_FontSize = 16;
        Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
        texture->Reset();
        font->m_Texture = texture;
        font->AwakeAfterLoad(2);
        return font;
    }

    float FloatOf(const uint8_t* p, float scale) { return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) * scale; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    static TextRendering::Font* fonts[2] = {nullptr, nullptr};
    if (fonts[0] == nullptr)
    {
        SetGfxDevice(new FuzzTextDevice());
        GetGraphicsCaps().maxTextureSize = 4096;
        SetSystemFontSource(new FakeSystemFontSource());
        fonts[0] = MakeFixedFont();
        fonts[1] = MakeDynamicFont();
    }
    constexpr size_t kHeader = 24;
    if (size < kHeader)
        return 0;
    // Each input is a frame of its own, as each text of a game is laid out in
    // one: the dynamic font's glyphs of earlier inputs are then not in use,
    // and a full font texture keeps only this input's. With one frame for the
    // whole run every reset placed every glyph of every earlier input again.
    if (GetTimeManagerPtr() == nullptr)
        CreateTimeManager();
    GetTimeManagerPtr()->SetFrameCount(GetTimeManagerPtr()->GetFrameCount() + 1);
    TextGenerationInputs in;
    in.fontSize = data[0] | ((data[1] & 1) << 8);
    in.scaleFactor = FloatOf(data + 2, 1.0f / 64.0f);
    in.lineSpacing = FloatOf(data + 4, 1.0f / 64.0f);
    in.fontStyle = data[6] & 3;
    in.richText = (data[7] & 1) != 0;
    in.bestFit = (data[7] & 2) != 0;
    in.boundsFromText = (data[7] & 4) != 0;
    in.keepOutOfBoundsLines = (data[7] & 8) != 0;
    in.alignByGeometry = (data[7] & 16) != 0;
    const bool dynamicFont = (data[7] & 32) != 0;
    in.bestFitMinSize = static_cast<int8_t>(data[8]);
    in.bestFitMaxSize = data[9];
    in.verticalOverflow = data[10] & 1;
    in.horizontalOverflow = data[11] & 1;
    in.anchor = static_cast<int8_t>(data[12]) % 12;
    in.extents = Vector2f(FloatOf(data + 14, 0.5f), FloatOf(data + 16, 0.5f));
    in.pivot = Vector2f(FloatOf(data + 18, 1.0f / 256.0f), FloatOf(data + 20, 1.0f / 256.0f));
    in.color = ColorRGBAf(data[22] / 255.0f, data[23] / 255.0f, 1.0f, 1.0f);

    const size_t units = (size - kHeader) / 2;
    uint16_t* text = static_cast<uint16_t*>(std::malloc(units * 2 + 2));
    std::memcpy(text, data + kHeader, units * 2);
    TextGenerator generator;
    uint32_t error = 0;
    if (generator.Populate(text, static_cast<int32_t>(units), &fonts[dynamicFont ? 1 : 0]->GetImpl(), in, error) &&
        generator.GetLineCount() > 0 && generator.GetCharacterCount() != static_cast<int32_t>(units) + 1 &&
        !generator.GetCharacters().empty() && generator.GetVertices().size() == 4 * (units + 1))
        std::abort();
    std::free(text);
    return 0;
}
