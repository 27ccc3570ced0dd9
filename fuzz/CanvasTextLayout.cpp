// A canvas text laid out from arbitrary bytes: a header of 16 bytes gives its
// settings (wrapping, auto-size and its bounds, right to left, rich text,
// pair adjustment, quad order, upload, overflow mode, alignment, font size,
// rectangle, first shown character, shown-character limit, texture mapping
// modes, page, squeeze limit, letter gap), the rest is the UTF-16 text, rich
// text tags included. The regeneration ends (restarts are bounded), reads
// nothing outside its buffers and leaves every element with finite corners.
//
// Byte 0 flags: bit 0 wrap, bit 1 auto-size, bit 2 right to left, bit 3 rich
// text, bit 4 pair adjustment, bit 5 reversed quads, bit 6 no upload, bit 7
// descender limited to the shown text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/TextMeshFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzTextComponents;
    World& w = Start();
    if (size < 16)
        return 0;
    const uint8_t* h = data;
    const mrt::Ref<TM::MTX_CanvasText> text = AddAsleep<TM::MTX_CanvasText>("Canvas Text", w.canvas);
    const mrt::Ref<VE::GameObject> go = text->get_gameObject();
    go->SetActive(true);

    text->wrap = (h[0] & 1) != 0;
    text->autoFit = (h[0] & 2) != 0;
    text->rightToLeft = (h[0] & 4) != 0;
    text->tagsEnabled = (h[0] & 8) != 0;
    text->pairAdjust = (h[0] & 16) != 0;
    text->quadOrder = (h[0] & 32) != 0 ? 1 : 0;
    text->meshUpdateMode = (h[0] & 64) != 0 ? 0 : 255;
    text->limitDescender = (h[0] & 128) != 0;
    text->overflow = h[1] % 9;
    text->alignment = h[2] | (h[3] << 8);
    text->fontSize = text->baseFontSize = h[4] * 0.5f;
    text->autoFitMin = h[5] * 0.5f;
    text->autoFitMax = h[6] * 0.5f;
    text->get_RectTransform()->set_sizeDelta(VE::Vector2(h[7] * 2.0f, h[8] * 2.0f));
    text->firstShownCharacter = h[9] % 16;
    text->visibleCharacterCount = h[10] == 255 ? 99999 : h[10];
    text->uvModeHorizontal = h[11] & 3;
    text->uvModeVertical = (h[11] >> 2) & 3;
    text->shownPage = h[12] % 4;
    text->widthSqueezeLimit = static_cast<float>(h[13] % 51);
    text->letterGap = (static_cast<int8_t>(h[14])) * 0.25f;
    text->wrapBalance = h[15] / 255.0f;

    std::u16string s;
    for (size_t i = 16; i + 1 < size; i += 2)
        s.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    text->set_Text(mrt::String::New(s));
    text->UpdateMarginRect();
    text->RebuildNow();

    const TM::TextLayoutInfo& info = *text->layoutInfo;
    if (info.numChars > static_cast<int32_t>(info.characters.size()))
        std::abort();
    for (int32_t i = 0; i < info.numChars; ++i)
    {
        const TM::MTX_CharacterInfo& r = info.characters[static_cast<size_t>(i)];
        for (const VE::Vector3& corner : {r.bottomLeftCorner, r.topRightCorner})
            if (!std::isfinite(corner.x) || !std::isfinite(corner.y))
                std::abort();
    }
    DestroyText(text);
    return 0;
}
