#pragma once

// The per-element rules the layout and the measuring pass both run: which
// glyph or sprite an element draws and at what scale, its pair adjustment,
// its ascender and descender, the width a line has, the drop to the next
// line and the break opportunities. Where the two passes differ, a step is
// told which one it serves: the layout takes each element's own font and
// material and fills every field of its record; the measuring pass keeps
// the active font of the element's material slot and only what its two
// sizes need.

#include <cstdint>
#include <vector>

#include "managed/text-mesh/assets/GlyphPairTable.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh::ElementSteps
{
    enum class ElementPass
    {
        Layout,
        Measure,
    };

    // An element once chosen.
    struct Element
    {
        // A sprite written as a tag takes a private-use code.
        int32_t code = 0;
        bool isSprite = false;
        float smallCaps = 1.0f;
        float elementScale = 0.0f;
        // The element's scale, 0 for a soft hyphen (it takes no room).
        float advanceScale = 0.0f;
        const MTX_ElementRecord* glyph = nullptr;
        const MTX_FaceMetrics* face = nullptr;
    };

    // The element of the prepared record at the current character into
    // `out`; false where the glyph or the sprite is missing.
    bool ChooseElement(MTX_TextBase& t, ElementPass pass, const MTX_CharacterInfo& prepared, MTX_CharacterInfo& out,
                       int32_t rememberedMaterial, float projection, int32_t c, Element& e);

    // The pair adjustments of the current element with the prepared next
    // code and the previous code written to `written`.
    GlyphAdjustment PairAdjustment(const MTX_TextBase& t, int32_t c, const std::vector<MTX_CharacterInfo>& written);

    struct VerticalExtent
    {
        float ascender = 0.0f;
        float descender = 0.0f;
    };
    // The element's ascender and descender into its record and the line's
    // extremes; a script counts toward the line at its full size.
    VerticalExtent MeasureVertical(MTX_TextBase& t, ElementPass pass, const Element& e, MTX_CharacterInfo& r);

    // The width the current line has at the margins and the width tag.
    float LineWidth(const MTX_TextBase& t, float marginWidth);
    // How far an element may reach before the line breaks: a justified
    // line may run 5% over.
    float BreakLimit(const MTX_TextBase& t, float lineWidth);

    // The next line after a wrap, its drop taken from the first element
    // that moves down to it.
    void StartWrappedLine(MTX_TextBase& t, const MTX_CharacterInfo& first, float baseScale, float faceLineGap);
    // The next line after a line feed, the paragraph gap added.
    void StartParagraphLine(MTX_TextBase& t, float ascender, float baseScale, float faceLineGap);

    // The next tab stop from the pen, a full tab on from a stop.
    float TabStop(float cursorX, float tab);

    // Where a line may break: the wrap state is saved at each opportunity.
    class LineBreaks
    {
    public:
        // `noBreakHolds` is whether an open no-break tag holds the plain
        // break characters.
        void Offer(MTX_TextBase& t, WordWrapState& state, int32_t c, int32_t i, bool noBreakHolds);

        bool beforeFirstBreak = true;
        bool breakAtLast = false;

    private:
        void Record(MTX_TextBase& t, WordWrapState& state, int32_t i);

        // Read at the first ideograph: other texts never need the sets.
        mrt::Ref<LineBreakSets> sets;
        bool setsRead = false;
    };
}
