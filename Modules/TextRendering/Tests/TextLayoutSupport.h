#pragma once

// A fixed font built in code so that every laid-out position is exact:
// size 10, ascent 8, descent -2, line spacing 12; ASCII glyphs 7 units tall
// standing on the baseline with known advances; a small kerning table.

#include <string>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextLayout.h"

class TextLayoutTest : public FontTest
{
protected:
    // Advances: space 3, 'i' 2 (its quad one unit in from the pen), 'm' 6, 'W' 9, every other printable glyph 5.
    static float AdvanceOf(int code)
    {
        switch (code)
        {
            case ' ': return 3.0f;
            case 'i': return 2.0f;
            case 'm': return 6.0f;
            case 'W': return 9.0f;
            default: return 5.0f;
        }
    }
    TextRendering::Font* MakeLayoutFont(int32_t fontSize = 10, bool flippedF = false)
    {
        TextRendering::Font* font = NewFont("Layout Rectangles");
        font->m_FontSize = fontSize;
        font->m_LineSpacing = 12.0f;
        TextRendering::FontImpl& impl = font->GetImpl();
        impl.m_Ascent = 8.0f;
        impl.m_Descent = -2.0f;
        for (int code = 32; code < 127; ++code)
        {
            TextRendering::CharacterInfo info;
            info.index = code;
            info.advance = AdvanceOf(code);
            info.uv = Rectf(static_cast<float>(code) / 128.0f, 0.5f, 1.0f / 128.0f, 0.25f);
            if (code == ' ')
                info.vert = Rectf();
            else if (code == 'i')
                info.vert = Rectf(1.0f, 7.0f, 1.0f, -7.0f);
            else
                info.vert = Rectf(0.0f, 7.0f, info.advance, -7.0f);
            info.flipped = flippedF && code == 'F';
            impl.m_CharacterRects.push_back(info);
        }
        impl.m_KerningValues.push_back(MakeKerning('A', 'V', -1.0f));
        impl.m_KerningValues.push_back(MakeKerning('T', 'o', -2.0f));
        font->AwakeAfterLoad(2);
        return font;
    }
    static SerializedPair<SerializedPair<uint16_t, uint16_t>, float> MakeKerning(uint16_t a, uint16_t b, float k)
    {
        SerializedPair<SerializedPair<uint16_t, uint16_t>, float> entry;
        entry.first.first = a;
        entry.first.second = b;
        entry.second = k;
        return entry;
    }
};
