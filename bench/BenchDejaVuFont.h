#pragma once

// The dynamic font of the benchmarks that measure text: DejaVu Sans, as the
// default font ships it, read from the system's fonts into a font object of
// the given size, on a recording device that hands out texture ids (no
// system font lookups). Null when the file is not installed.

#include <fstream>
#include <iterator>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"

namespace BenchFonts
{
    inline const char* const kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    class BenchFontDevice : public RecordingGfxDevice
    {
    public:
        BenchFontDevice() { recording = false; }
        TextureID AllocateTextureID() override { return TextureID(++m_Next); }

    private:
        uint32_t m_Next = 0;
    };

    // The font data stays in `bytes`, which outlives the font.
    inline TextRendering::Font* MakeDejaVuSans(std::vector<char>& bytes, int32_t size)
    {
        static BenchFontDevice device;
        SetGfxDevice(&device);
        GetGraphicsCaps().maxTextureSize = 4096;
        static FakeSystemFontSource none;
        SetSystemFontSource(&none);
        std::ifstream in(kDejaVuSansFile, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.empty())
            return nullptr;
        TextRendering::Font* font = CreateObjectOfType<TextRendering::Font>(kMemFont);
        font->Reset();
        font->SetName("Bench");
        TextRendering::FontImpl& impl = font->GetImpl();
        impl.m_ConvertCase = -2;
        impl.m_FontNames.push_back(core::string("DejaVu Sans", kMemFont));
        impl.m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
        font->m_FontSize = size;
        Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
        texture->Reset();
        font->m_Texture = texture;
        font->AwakeAfterLoad(2);
        return font;
    }
}
