/*
 * Holds the steps a text's character loop takes for one character or one new line: choosing the
 * element and its scale, pair adjustment, vertical extent, line width and the places where a line
 * may wrap. Nearly all running state lives in the text object, so the order of calls matters.
 * ChooseElement sets the active font and fills the Element that MeasureVertical reads. The two
 * line starters use up the finished line's descent before they reset it.
 */
#include "managed/text-mesh/components/ElementSteps.h"

#include <algorithm>
#include <cmath>

#include "managed/text-mesh/components/LineBreakRules.h"

namespace VezozEngine::TextMesh::ElementSteps
{
    namespace Breaks = LineBreakRules;

    // False means the glyph or sprite record is missing; code, glyph and face of e are then not
    // filled in, though parts of t may already have changed.
    bool ChooseElement(MTX_TextBase& t, ElementPass pass, const MTX_CharacterInfo& prepared, MTX_CharacterInfo& out,
                       int32_t rememberedMaterial, float projection, int32_t c, Element& e)
    {
        const bool layout = pass == ElementPass::Layout;
        const MTX_FaceMetrics& baseFace = *t.fontAsset->faceMetrics;
        e.isSprite = t.activeElementKind == 1;
        e.smallCaps = e.isSprite ? 1.0f : t.ApplyCaseStyles(c);
        if (!e.isSprite)
        {
            t.activeElement = prepared.textElement;
            if (!t.activeElement)
                return false;
            // Only the layout pass takes over the prepared font and material; otherwise the scale
            // below comes from the face of the font already active.
            if (layout)
            {
                t.activeFont = prepared.font;
                t.activeMaterial = prepared.renderMaterial;
            }
            t.activeMaterialIndex = prepared.materialSlot;
            const MTX_FaceMetrics& face = *t.activeFont->faceMetrics;
            // With small capitals at 0.8, size 36, design size 90 and both other factors 1, this
            // gives 0.8 * 36 / 90 = 0.32.
            t.fontScale = e.smallCaps * t.activeFontSize / face.designSize * face.metricScale * projection;
            e.elementScale = t.fontScale * t.fontScaleFactor * t.activeElement->scale;
            out.elementKind = TextElementKind::Glyph;
            if (layout)
                out.glyphScale = e.elementScale;
        }
        else
        {
            t.activeSpriteSheet = prepared.spriteSheet;
            t.activeSpriteIndex = prepared.spriteNumber;
            mrt::Ref<MTX_SpriteRecord> sprite = (*t.activeSpriteSheet->spriteRecords)[t.activeSpriteIndex];
            if (!sprite)
                return false;
            t.activeElement = sprite;
            // A sprite standing at a '<' is recorded under a private-use code, index 5 as 0xE005.
            // With other codes the sprite keeps the character's code and, in layout, is drawn
            // white.
            if (c == '<')
                c = 0xE000 + t.activeSpriteIndex;
            else if (layout)
                t.activeSpriteColor = MTX_TextBase::WhiteColor32;
            t.activeFont = t.fontAsset;
            const float scale = t.activeFontSize / baseFace.designSize * baseFace.metricScale * projection;
            out.elementKind = TextElementKind::Sprite;
            out.glyphScale = scale;
            // The slot has to be recorded before the remembered material index is put back below.
            if (layout)
            {
                out.spriteSheet = t.activeSpriteSheet;
                out.font = t.activeFont;
                out.materialSlot = t.activeMaterialIndex;
            }
            t.activeMaterialIndex = rememberedMaterial;
            // Brings the sprite's height to the base font's ascent: scale 0.4, ascent 75 and
            // height 60 give 0.5, and 60 * 0.5 equals 0.4 * 75. The sprite's own scale then
            // multiplies that.
            e.elementScale = scale * baseFace.ascent / sprite->height * sprite->scale;
        }
        e.code = c;
        e.glyph = t.activeElement.Get();
        e.face = t.activeFont->faceMetrics.Get();
        out.code = Breaks::Unit(c);
        // A soft hyphen has no advance scale, so MeasureVertical gives it no height beyond the
        // baseline shift; elementScale keeps its real size.
        e.advanceScale = c == Breaks::kSoftHyphen ? 0.0f : e.elementScale;
        return true;
    }

    // A character can belong to two pairs. In AVA, the V takes the first adjustment of V-A plus
    // the second of A-V. The following code comes from the prepared records, as it isn't written
    // yet; the preceding one comes from the written records.
    GlyphAdjustment PairAdjustment(const MTX_TextBase& t, int32_t c, const std::vector<MTX_CharacterInfo>& written)
    {
        GlyphAdjustment adjust;
        if (!t.pairAdjust || !t.activeFont->pairDictionary)
            return adjust;
        mrt::Ref<GlyphPairRecord> pair;
        const std::vector<MTX_CharacterInfo>& prepared = t.layoutInfo->characters;
        const size_t next = static_cast<size_t>(t.charCount) + 1;
        if (t.charCount < t.totalCharacterCount - 1)
        {
            const uint32_t nextCode = next < prepared.size() ? prepared[next].code : 0u;
            if (t.activeFont->pairDictionary->TryGetValue(GlyphPairKey(static_cast<uint32_t>(c), nextCode).key, pair))
                adjust = pair->get_firstAdjustment();
        }
        if (t.charCount >= 1)
        {
            const uint32_t previous = written[static_cast<size_t>(t.charCount) - 1].code;
            if (t.activeFont->pairDictionary->TryGetValue(GlyphPairKey(previous, static_cast<uint32_t>(c)).key, pair))
                adjust = adjust + pair->get_secondAdjustment();
        }
        return adjust;
    }

    VerticalExtent MeasureVertical(MTX_TextBase& t, ElementPass pass, const Element& e, MTX_CharacterInfo& r)
    {
        const MTX_FaceMetrics& face = *e.face;
        // Dividing by the small-capital factor restores the full size, 0.32 / 0.8 = 0.4, so small
        // capitals don't make a line lower. Sprites use the font scale in glyphScale, not their
        // own element scale.
        const float k = e.isSprite ? r.glyphScale : e.advanceScale / e.smallCaps;
        VerticalExtent v{face.ascent * k + t.baselineShift, face.descent * k + t.baselineShift};
        // The record is stored with the line drop taken off, while v and the line's extremes stay
        // relative to the current line.
        r.ascent = v.ascender - t.lineDrop;
        r.descent = v.descender - t.lineDrop;
        t.maxLineAscent = std::max(t.maxLineAscent, v.ascender);
        t.maxLineDescent = std::min(t.maxLineDescent, v.descender);
        // The line also makes room for the character at full size and unshifted: ascender 25,
        // shift 10 and factor 0.5 give 30. The returned extent is the line's before this widening,
        // so it must be saved first.
        if ((t.activeStyleBits & (StyleSuperscript | StyleSubscript)) != 0)
        {
            const VerticalExtent line{t.maxLineAscent, t.maxLineDescent};
            t.maxLineAscent = std::max(t.maxLineAscent, (v.ascender - t.baselineShift) / face.scriptSizeFactor);
            t.maxLineDescent = std::min(t.maxLineDescent, (v.descender - t.baselineShift) / face.scriptSizeFactor);
            v = line;
        }
        // Measuring tracks the top of the first line only; layout also does so while a page break
        // is pending, and adds the capital height.
        if (pass == ElementPass::Measure)
        {
            if (t.lineNumber == 0)
                t.maxAscent = std::max(t.maxAscent, v.ascender);
        }
        else if (t.lineNumber == 0 || t.pageBreakPending)
        {
            t.maxAscent = std::max(t.maxAscent, v.ascender);
            t.maxCapHeight = std::max(t.maxCapHeight, e.advanceScale * face.capitalHeight / e.smallCaps);
        }
        return v;
    }

    // A limit of exactly -1 means none. Margin width 500 with margins 10 and 20 leaves 470, which
    // a limit of 300 cuts to 300.
    float LineWidth(const MTX_TextBase& t, float marginWidth)
    {
        const float width = marginWidth - t.marginLeftAbs;
        return t.layoutWidthLimit != -1.0f ? std::min(width - t.marginRightAbs, t.layoutWidthLimit) : width - t.marginRightAbs;
    }

    float BreakLimit(const MTX_TextBase& t, float lineWidth)
    {
        // Justified lines may run 5 percent over before they break: 400 becomes 420.
        return (t.activeAlignment & (AlignJustified | AlignJustifiedAllLines)) != 0 ? lineWidth * 1.05f : lineWidth;
    }

    void StartWrappedLine(MTX_TextBase& t, const MTX_CharacterInfo& first, float baseScale, float faceLineGap)
    {
        if (t.lineHeight != MTX_TextBase::LargeNegativeFloat)
            t.lineDrop += t.lineHeight + baseScale * t.lineGap;
        else
        {
            // Without a fixed line height, the drop is the new line's ascent minus the old line's
            // descent, plus gaps. Descents lie below zero, so 30 and -8 give 38. With a fixed
            // height, lineStartAscent keeps its former value.
            const float a = first.ascent - first.baselineY;
            t.lineDrop += a - t.maxLineDescent + baseScale * (faceLineGap + t.lineGap + t.lineGapShrink);
            t.lineStartAscent = a;
        }
        // These extremes make the next character's max and min win, so they may be set only after
        // the descent was used above.
        t.maxLineAscent = MTX_TextBase::LargeNegativeFloat;
        t.maxLineDescent = MTX_TextBase::LargePositiveFloat;
        t.cursorX = t.tagIndent;
    }

    void StartParagraphLine(MTX_TextBase& t, float ascender, float baseScale, float faceLineGap)
    {
        // Differs from a wrapped line in adding the paragraph gap, setting lineStartAscent in both
        // cases and starting at the line indent as well.
        if (t.lineHeight != MTX_TextBase::LargeNegativeFloat)
            t.lineDrop += t.lineHeight + baseScale * (t.lineGap + t.paragraphGap);
        else
            t.lineDrop += ascender - t.maxLineDescent + baseScale * (faceLineGap + t.lineGap + t.paragraphGap + t.lineGapShrink);
        t.lineStartAscent = ascender;
        t.maxLineAscent = MTX_TextBase::LargeNegativeFloat;
        t.maxLineDescent = MTX_TextBase::LargePositiveFloat;
        t.cursorX = t.lineIndent + t.tagIndent;
    }

    float TabStop(float cursorX, float tab)
    {
        // With tabs of 10, a cursor at 25 goes to 30. One already at 30 gets 30 from the rounding
        // and so moves on to 40. The tab is a divisor and must be above 0.
        const float stop = tab * std::ceil(cursorX / tab);
        return stop > cursorX ? stop : cursorX + tab;
    }

    // Once a regular break is known, both flags are cleared, which ends the saving at every
    // character in the last step of Offer.
    void LineBreaks::Record(MTX_TextBase& t, WordWrapState& state, int32_t i)
    {
        t.SaveWrapState(state, i, t.charCount);
        beforeFirstBreak = false;
        t.wrapAnywhere = false;
    }

    void LineBreaks::Offer(MTX_TextBase& t, WordWrapState& state, int32_t c, int32_t i, bool noBreakHolds)
    {
        if (Breaks::IsBreaking(c) && !noBreakHolds && !Breaks::IsNoBreakCharacter(c))
        {
            Record(t, state, i);
            return;
        }
        if (Breaks::IsIdeographic(c) && !t.noBreak)
        {
            // The sets are fetched once per object, at the first ideograph; a separate flag is
            // kept because the result itself may be null.
            if (!setsRead)
            {
                sets = MTX_SettingsData::get_LineBreakSets();
                setsRead = true;
            }
            auto inSet = [&](const mrt::Ref<LineBreakSets::CharacterSet>& set, int32_t code) { return set && set->ContainsKey(code); };
            const bool hasNext = t.charCount < t.totalCharacterCount - 1;
            const size_t next = static_cast<size_t>(t.charCount) + 1;
            const std::vector<MTX_CharacterInfo>& prepared = t.layoutInfo->characters;
            // Before the first break, or with breakAtLast, the sets are overridden. Otherwise a
            // break needs a following character, a c that may end a line and a next one that may
            // start it.
            if (beforeFirstBreak || breakAtLast)
                Record(t, state, i);
            else if (sets && inSet(sets->noBreakAfter, c))
                beforeFirstBreak = false;
            else if (hasNext && sets && inSet(sets->noBreakBefore, next < prepared.size() ? static_cast<int32_t>(prepared[next].code) : 0))
                beforeFirstBreak = false;
            else if (hasNext)
                Record(t, state, i);
            else
                beforeFirstBreak = false;
            return;
        }
        // Saves without clearing the flags, so each later character overwrites the state until a
        // regular break is recorded.
        if (beforeFirstBreak || t.wrapAnywhere || breakAtLast)
            t.SaveWrapState(state, i, t.charCount);
    }
}
