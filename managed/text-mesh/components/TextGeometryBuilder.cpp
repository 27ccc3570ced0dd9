// The layout operation: set-up, the per-character pass with line breaking,
// overflow, pages and the auto-size search, then alignment, texture
// mapping, vertex placement, words, decorations and the output.

#include "managed/text-mesh/components/TextGeometryBuilder.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "managed/engine/Debug.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/components/ChangeNotifications.h"
#include "managed/text-mesh/components/ElementSteps.h"
#include "managed/text-mesh/components/LineBreakRules.h"
#include "managed/ui/Utility/UnicodeChars.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        namespace Chars = UI::UnicodeChars;
        namespace Steps = ElementSteps;
        using Math = MTX_TextMath;
        using LineBreakRules::IsWhiteOrZeroWidth;
        using LineBreakRules::kSoftHyphen;
        using LineBreakRules::kZeroWidthSpace;
        using LineBreakRules::Unit;

        // Both cut paths write this value into the code point array, so the run that follows meets
        // the ellipsis as an ordinary element of the text.
        constexpr int32_t kEllipsis = 0x2026;
        // Stands for "no explicit line height". It is compared exactly, so it has to be the same
        // constant wherever the height is reset or tested; with another value `LineDropDelta`
        // leaves the line where it is.
        constexpr float kUnsetLineHeight = MTX_TextBase::LargeNegativeFloat;

        // The space, line and paragraph separator categories.
        bool IsSeparator(int32_t c)
        {
            // Line feed, carriage return and tab are not in this set. Callers that want them test
            // 9, 10 or 13 beside it.
            const char16_t u = Unit(c);
            return u == 0x20 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x202F || u == 0x205F || u == 0x3000 ||
                   u == 0x2028 || u == 0x2029;
        }
        // This and the two tests below classify a 16-bit unit in the locale from
        // `UnicodeLocale()`, so the result does not follow the process's current locale.
        bool IsLetterOrDigit(int32_t c) { return iswalnum_l(static_cast<wint_t>(Unit(c)), Chars::UnicodeLocale()) != 0; }
        bool IsPunctuation(int32_t c) { return iswpunct_l(static_cast<wint_t>(Unit(c)), Chars::UnicodeLocale()) != 0; }
        bool IsControl(int32_t c) { return iswcntrl_l(static_cast<wint_t>(Unit(c)), Chars::UnicodeLocale()) != 0; }
        bool IsLineEnd(int32_t c) { return c == 10 || c == 13; }

        // Horizontal part of an alignment; 0 for a value outside the 36.
        int32_t Horizontal(int32_t alignment) { return IsValidAlignment(alignment) ? alignment & 63 : 0; }

        // `needed` is a count, not an index, so callers pass the index plus one. Records are left
        // alone when there are already enough, so the array does not shrink here and may hold more
        // entries than the text uses.
        template <class T> void GrowRecords(std::vector<T>& records, int32_t needed)
        {
            if (static_cast<int32_t>(records.size()) < needed)
                TextLayoutInfo::ResizeArray(records, needed);
        }
    }


    void TextGeometryPolicy::UploadBuffer(const MTX_MeshInfo& buffer, const mrt::Ref<Mesh>& target)
    {
        // The positions go in first, since the bounds at the end are computed from them.
        target->set_vertices(buffer.positions);
        target->set_uv(buffer.texCoords0);
        target->set_uv2(buffer.texCoords1);
        target->set_colors32(buffer.vertexColors);
        target->RecalculateBounds();
    }

    // State of one run over the text. `RunOnce` makes a fresh one, so whatever must outlive a
    // restart, such as the font size, the edited code points or `wrapAnywhere`, has to be kept in
    // the component instead.
    struct TextGeometryBuilder::Pass
    {
        // `RunOnce` reads this only after a step has answered `Flow::Stop`, so each place that
        // stops sets it first.
        Outcome outcome = Outcome::Finished;
        // Fixed for the run.
        float projection = 1.0f, baseScale = 0.0f, scaledLineGap = 0.0f, faceLineGap = 0.0f;
        float marginWidth = 0.0f, marginHeight = 0.0f;
        int32_t recordCount = 0, gradientScaleId = 0, scaleRatioId = 0, shownPage = 0;
        // Lines, breaks and pages.
        bool firstVisibleOnLine = true;
        // First relaxation when a line offers no new break: `LayElement` then offers breaks even
        // inside no-break text. A line feed clears it again.
        bool ignoreNoBreak = false;
        // These three count in different arrays. `lastBreakIndex` and `lastPageBreak` are
        // positions in the code points, while `cutIndex` is a character record and needs that
        // record's `sourceIndex` to be turned into a code point position.
        int32_t lastBreakIndex = 0, cutIndex = 0, lastPageBreak = 0;
        float pageAscent = 0.0f;
        // Follows the text's lowest descent until `descentFrozen` is set, and is then the descent
        // by which the block is aligned when the text is not paged.
        float frozenDescent = 0.0f;
        // Where the run goes back to: the last break offered and the line's
        // start. Saved as the run starts, so they belong to it, not to the
        // text (every text kept them between its builds).
        WordWrapState savedWrapState;
        // Taken where a line starts. `NextPage` goes back to it so that a whole line moves to the
        // new page, not just its overflowing end.
        WordWrapState savedLineState;
        bool descentFrozen = false;
        float lineWidth = 0.0f;
        // Set by `PlaceCorners` for the current element and read by `Advance`, so the two must run
        // in that order for the same element.
        float boldAdvanceFactor = 1.0f;
        Steps::LineBreaks breaks;
    };

    // The element the pass is laying out.
    struct TextGeometryBuilder::Laying
    {
        Steps::Element e;
        GlyphAdjustment adjust;
        Steps::VerticalExtent v;
        MTX_CharacterInfo* r = nullptr;
        int32_t c = 0;
        bool isTab = false, styledGlyph = false;
        int32_t styles = 0;
        // `PlaceCorners` may reduce `padding`, and the reduced value is the one `StoreElement`
        // passes on with the vertices. `centring` is the shift into the middle of a fixed-width
        // cell, which `Advance` takes back.
        float padding = 0.0f, dilationPadding = 0.0f, squeeze = 1.0f, centring = 0.0f;
    };

    // Repeats whole runs until one answers `Finished`. A run that changes the size, the squeeze,
    // the line gap or the code points gives up its records and asks for another, which starts
    // again at the first element with the changed values.
    void TextGeometryBuilder::Build()
    {
        while (RunOnce() == Outcome::Again)
        {
        }
    }

    // Moves the current line down when an element on it is taller than the ascent the line was
    // started with. With a start ascent of 10 and a tallest element of 14, the line drops by 4.
    // The first line, a line with an explicit height and the first line after a page break are not
    // moved. `delta` is not written when the answer is false, so callers set it to zero first.
    bool TextGeometryBuilder::LineDropDelta(float& delta)
    {
        if (t.lineNumber <= 0 || Math::NearlyEqual(t.maxLineAscent, t.lineStartAscent) || t.lineHeight != kUnsetLineHeight ||
            t.pageBreakPending)
            return false;
        delta = t.maxLineAscent - t.lineStartAscent;
        // The elements already on the line were placed with the old drop, so they are shifted by
        // the same amount as `lineDrop` grows. Without this the line would have two baselines.
        t.ShiftLineGeometry(t.lineFirstChar, t.charCount, delta);
        t.lineDrop += delta;
        return true;
    }

    void TextGeometryBuilder::SwitchMasking(bool on)
    {
        // The policy is told only about a change, so repeated calls during a run cost nothing
        // more.
        if (on == policy.MaskingActive())
            return;
        if (on)
            policy.SwitchMaskingOn();
        else
            policy.SwitchMaskingOff();
    }

    // Chooses masking by overflow mode. `pagedToo` is true for overflow in height and false for
    // overflow in width, so a line that is too wide leaves the masking of paged text as it was.
    void TextGeometryBuilder::MaskForOverflow(bool pagedToo)
    {
        switch (t.overflow)
        {
        case RunPastSecond:
        case RunPastFourth:
            SwitchMasking(true);
            break;
        case RunPast:
        case CutWithEllipsis:
        case CutAtFit:
            SwitchMasking(false);
            break;
        case Paged:
            if (pagedToo)
                SwitchMasking(false);
            break;
        default:
            break;
        }
    }

    // Turns the record at `index` into the ellipsis, taken from the base font. Without an ellipsis
    // glyph it logs a warning and leaves the record as it was.
    void TextGeometryBuilder::WriteEllipsisRecord(int32_t index)
    {
        if (!t.ellipsisGlyph)
        {
            Debug::LogWarning(mrt::String::Concat(mrt::String::Concat(mrt::Str("The character U+2026 is not in the font asset ["),
                                                                      t.fontAsset->get_name()),
                                                  mrt::Str("]: the text is cut without an ellipsis.")),
                              mrt::RefTo<Object>(&t));
            return;
        }
        MTX_CharacterInfo& r = t.layoutInfo->characters[static_cast<size_t>(index)];
        // The font, the material and slot 0 must come from the same entry, as the record may have
        // belonged to an element of another font and slot.
        const MaterialReference& base = t.materialRefs[0];
        r.code = static_cast<char16_t>(kEllipsis);
        r.textElement = t.ellipsisGlyph;
        r.font = base.fontAsset;
        r.renderMaterial = base.renderMaterial;
        r.materialSlot = 0;
    }

    // Rounds the size to the nearest twentieth: 17.33 becomes 346.6, then 347 after adding a half
    // and cutting the fraction, which gives 17.35. It also bounds the search, since once the pass
    // count exceeds `kPassLimit` the answer is `Finished` instead of `Again`.
    TextGeometryBuilder::Outcome TextGeometryBuilder::SnapAndLimit()
    {
        t.fontSize = std::trunc(t.fontSize * 20.0f + 0.5f) / 20.0f;
        return policy.BuildPasses() > kPassLimit ? Outcome::Finished : Outcome::Again;
    }

    // The downward half of the size search. The size that failed becomes the upper bound and the
    // next one lies halfway to the lower bound: from 36 with a lower bound of 18, the next size is
    // 27. The step is at least 0.05, so the size still moves when the bounds nearly meet, and it
    // stops at `autoFitMin`.
    TextGeometryBuilder::Outcome TextGeometryBuilder::ShrinkSize()
    {
        t.autoFitUpper = t.fontSize;
        t.fontSize -= std::max((t.fontSize - t.autoFitLower) * 0.5f, 0.05f);
        t.fontSize = std::max(t.fontSize, t.autoFitMin);
        return SnapAndLimit();
    }

    // Narrowing the glyphs is tried before a smaller size. As long as `StepWidthSqueeze` can take
    // another step the size stays the same.
    TextGeometryBuilder::Outcome TextGeometryBuilder::ShrinkWidth()
    {
        if (t.StepWidthSqueeze())
        {
            // The count starts over because the size search has its full number of passes again at
            // the new width.
            policy.BuildPasses() = 0;
            return Outcome::Again;
        }
        return ShrinkSize();
    }

    // Fills the record of the line that ends here. With `byWrap` the line was cut at an earlier
    // break, and `WrapLine` has already corrected the drop and starts the next line itself.
    // Otherwise the current element is the line's last one, and the correction and the move to the
    // next line happen here.
    void TextGeometryBuilder::CompleteLine(Pass& p, bool byWrap, float advanceScale, float padding, bool currentShown)
    {
        TextLayoutInfo& info = *t.layoutInfo;
        if (!byWrap)
        {
            float delta = 0.0f;
            LineDropDelta(delta);
            t.pageBreakPending = false;
        }
        // Heights count upwards from the first baseline, so each further line gives a lower,
        // usually negative value and the minimum is the bottom of the text.
        t.maxDescent = std::min(t.maxDescent, t.maxLineDescent - t.lineDrop);
        if (!p.descentFrozen)
        {
            // With `limitDescender` the value stops following once the visible character or line
            // limit is reached. Lines beyond the limit then no longer affect where the visible
            // part is aligned.
            p.frozenDescent = t.maxDescent;
            if (t.limitDescender && (t.charCount >= t.visibleCharacterCount || t.lineNumber >= t.visibleLineCount))
                p.descentFrozen = true;
        }
        MTX_LineRecord& line = info.lines[static_cast<size_t>(t.lineNumber)];
        const auto& chars = info.characters;
        line.firstCharIndex = t.lineFirstChar;
        // If the line has no visible element the index still points into an earlier line. With a
        // first visible element of 5 and a line starting at 10 it becomes 10, which keeps the
        // record inside its own line.
        t.lineFirstVisibleChar = std::max(t.lineFirstVisibleChar, t.lineFirstChar);
        line.firstVisibleCharIndex = t.lineFirstVisibleChar;
        line.lastCharIndex = t.lineLastChar;
        // This uses the first visible index corrected above, so the last one cannot lie before it.
        t.lineLastVisibleChar = std::max(t.lineLastVisibleChar, t.lineFirstVisibleChar);
        line.lastVisibleCharIndex = t.lineLastVisibleChar;
        // Both ends are included: characters 10 to 14 give 5.
        line.numChars = line.lastCharIndex - line.firstCharIndex + 1;
        line.numVisibleChars = t.lineVisibleChars;
        // Words are counted into the record afresh by each placement.
        line.numWords = 0;
        line.extentMin = Vector2(chars[static_cast<size_t>(t.lineFirstVisibleChar)].bottomLeftCorner.x, t.maxLineDescent - t.lineDrop);
        line.extentMax = Vector2(chars[static_cast<size_t>(t.lineLastVisibleChar)].topRightCorner.x, t.maxLineAscent - t.lineDrop);
        line.textLength = byWrap ? line.extentMax.x : line.extentMax.x - padding * advanceScale;
        line.availableWidth = p.lineWidth;
        // After a wrap, or when the current element is shown, the width ends at the last visible
        // element, so trailing spaces are left out. Otherwise it runs to the line's last
        // character.
        const int32_t e = byWrap || currentShown ? t.lineLastVisibleChar : t.lineLastChar;
        // The pen position includes the spacing added after the element. It is taken off again, or
        // centred and right-aligned lines would sit off by one gap: a pen at 105 with gaps of 2, 1
        // and 2 at scale 1 gives 100.
        line.maxPenAdvance = chars[static_cast<size_t>(e)].nextPenX -
                             advanceScale * (t.letterGap + (t.activeFont ? t.activeFont->regularAdvanceOffset : 0.0f)) - t.activeLetterGap;
        // Baseline, ascent and descent are still relative to the block. The placement loop adds
        // the block offset once the line's elements are placed.
        line.baselineY = -t.lineDrop;
        line.ascent = t.maxLineAscent - t.lineDrop;
        line.descent = t.maxLineDescent - t.lineDrop;
        line.lineAdvance = line.ascent - line.descent + p.scaledLineGap;
        if (!byWrap)
        {
            // Line-end elements normally do not set a justification in `LayElement`. A line that
            // consists of a single element takes it here, so an empty paragraph line has one too.
            if (line.numChars == 1)
                line.justification = t.activeAlignment;
            // The current element belongs to the finished line, so the next one starts behind it.
            // After a wrap the current element is itself the first of the new line, which is why
            // `WrapLine` sets this instead.
            t.lineFirstChar = t.charCount + 1;
            t.lineVisibleChars = 0;
        }
    }

    // Prepares a run and answers false when there is nothing to lay out. A missing font or glyph
    // table only logs a warning, while an empty text also clears the geometry and the preferred
    // sizes and announces the rebuild.
    bool TextGeometryBuilder::StartRun(Pass& p)
    {
        if (!t.fontAsset || !t.fontAsset->glyphDictionary)
        {
            Debug::LogWarning(mrt::String::Concat(mrt::Str("The text has no font asset or its glyphs are missing; instance id: "),
                                                  mrt::Str(std::to_string(t.GetInstanceID()).c_str())),
                              mrt::RefTo<Object>(&t));
            return false;
        }
        if (t.layoutInfo)
            t.layoutInfo->ResetCounts();
        // A zero ends the code points, so a zero in the first place means an empty text whatever
        // the array's length.
        if (!t.codePoints || t.codePoints->Length() == 0 || (*t.codePoints)[0] == 0)
        {
            policy.ClearGeometry(true);
            t.preferredWidthCache = 0.0f;
            t.preferredHeightCache = 0.0f;
            MTX_ChangeNotifications::TextRebuilt(mrt::RefTo<Object>(&t));
            return false;
        }
        TextLayoutInfo& info = *t.layoutInfo;
        p.projection = policy.ProjectionFactor();

        // The state that tags change is put back to the component's own settings, because the
        // previous run may have stopped inside a tag's range.
        t.activeFont = t.fontAsset;
        t.activeMaterial = t.sharedMaterial;
        t.activeMaterialIndex = 0;
        t.materialRefStack.SetDefault(MaterialReference(0, t.fontAsset, nullptr, t.sharedMaterial, t.materialPadding));
        t.activeSpriteSheet = t.spriteSheet;
        if (t.spriteAnimation)
            t.spriteAnimation->HaltAllAnimations();
        const MTX_FaceMetrics& baseFace = *t.fontAsset->faceMetrics;
        // Units from the font's design size to the text's local space. A size of 36 with a design
        // size of 90 and both other factors at 1 gives 0.4.
        p.baseScale = t.fontSize / baseFace.designSize * baseFace.metricScale * p.projection;
        t.fontScale = p.baseScale;
        t.fontScaleFactor = 1.0f;
        t.activeFontSize = t.fontSize;
        t.sizeStack.SetDefault(t.activeFontSize);
        t.activeStyleBits = t.styleBits;
        // The bold style stands for weight 700 and overrides the weight set on the component.
        t.activeWeight = (t.styleBits & StyleBold) != 0 ? 700 : t.weight;
        t.weightStack.SetDefault(t.activeWeight);
        t.styleNesting = MTX_StyleCounts();
        t.activeAlignment = t.alignment;
        t.alignmentStack.SetDefault(t.alignment);
        t.baselineShift = 0.0f;
        t.baselineStack.Clear();
        t.color32 = Color32(t.color);
        t.tagColor = t.underlineColor = t.strikethroughColor = t.color32;
        t.colorStack.SetDefault(t.tagColor);
        t.underlineColorStack.SetDefault(t.tagColor);
        t.strikethroughColorStack.SetDefault(t.tagColor);
        t.highlightColorStack.SetDefault(t.tagColor);
        t.activeGradientPreset = nullptr;
        t.gradientPresetStack.SetDefault(nullptr);
        t.actionStack.Clear();
        t.tagMatrixActive = false;
        t.lineDrop = 0.0f;
        t.lineHeight = kUnsetLineHeight;
        t.activeLetterGap = 0.0f;
        t.monoAdvance = 0.0f;
        t.cursorX = 0.0f;
        t.lineIndent = 0.0f;
        t.tagIndent = 0.0f;
        t.indentStack.SetDefault(0.0f);
        t.noParseActive = false;
        t.charCount = t.lineFirstChar = t.lineFirstVisibleChar = t.lineLastChar = t.lineLastVisibleChar = 0;
        t.lineNumber = t.lineVisibleChars = t.pageNumber = 0;
        // Means no overflow so far. `OverflowHeight` replaces it once, with the first element that
        // does not fit.
        t.overflowStart = -1;
        // The ascent starts far below and the descent far above, and the ink extents start inside
        // out, so the first element measured replaces them through plain maximum and minimum.
        t.maxLineAscent = MTX_TextBase::LargeNegativeFloat;
        t.maxLineDescent = MTX_TextBase::LargePositiveFloat;
        t.maxAscent = t.maxCapHeight = t.maxDescent = 0.0f;
        t.inkExtents = MTX_Extents(MTX_TextBase::LargePositiveVector2, MTX_TextBase::LargeNegativeVector2);
        // The component counts pages from 1. The index is held within the page records present as
        // the run starts: page 3 with two records gives index 1, and with no records it is 0.
        p.shownPage = std::clamp(t.shownPage - 1, 0, std::max(static_cast<int32_t>(info.pages.size()) - 1, 0));
        t.marginLeftAbs = t.marginRightAbs = 0.0f;
        t.layoutWidthLimit = -1.0f;
        // The small surplus keeps text that measures exactly as much as the rectangle from
        // overflowing through rounding.
        p.marginWidth = t.marginRectWidth + 0.0001f;
        p.marginHeight = t.marginRectHeight + 0.0001f;
        info.ResetLineRecords();
        t.pageBreakPending = false;
        t.noBreak = false;
        // Both snapshots are taken after the resets above, so that they hold the run's starting
        // state. The index -1 marks them as having no element, which `FitWidth` checks before it
        // wraps.
        t.SaveWrapState(p.savedWrapState, -1, -1);
        t.SaveWrapState(p.savedLineState, -1, -1);
        // The descent is negative below the baseline, so ascent minus descent is the face's full
        // height. A line advance of 120, an ascent of 90 and a descent of -20 leave a gap of 10,
        // or 4 at a scale of 0.4.
        p.scaledLineGap = p.baseScale * (baseFace.lineAdvance - (baseFace.ascent - baseFace.descent));
        p.faceLineGap = baseFace.lineAdvance - (baseFace.ascent - baseFace.descent);
        // Counted in each run that gets this far. `SnapAndLimit` compares the count with the
        // limit, and the steps that change squeeze or line gap set it back to zero.
        ++policy.BuildPasses();

        p.gradientScaleId = MTX_ShaderProperties::Id(MTX_ShaderProperties::kGradientScale);
        p.scaleRatioId = MTX_ShaderProperties::Id(MTX_ShaderProperties::kScaleRatioA);
        p.recordCount = static_cast<int32_t>(info.characters.size());
        return true;
    }

    TextGeometryBuilder::Outcome TextGeometryBuilder::RunOnce()
    {
        Pass p;
        if (!StartRun(p))
            return Outcome::Finished;
        mrt::Array<int32_t>& cps = *t.codePoints;
        const int32_t length = cps.Length();
        // A zero also ends the text early, which is how the cut paths shorten it. `LayElement` may
        // set `i` back to a saved break or line start, and the loop's increment then continues
        // with the element behind it.
        for (int32_t i = 0; i < length && cps[i] != 0; ++i)
        {
            // Each element is written to the record at `charCount`, so the run ends when there are
            // no records left.
            if (t.charCount >= p.recordCount)
                break;
            if (LayElement(p, i) == Flow::Stop)
                return p.outcome;
        }
        return EndRun(p);
    }

    // Reached when the text went through without a restart, so the current size fits. While the
    // bounds are further apart than 0.051 a larger size is tried, halfway to the upper bound: 27
    // with an upper bound of 36 gives 31.5. A text that had to break inside words is not enlarged.
    TextGeometryBuilder::Outcome TextGeometryBuilder::EndRun(Pass& p)
    {
        if (t.autoFit && !t.wrapAnywhere && t.autoFitUpper - t.autoFitLower > 0.051f && t.fontSize < t.autoFitMax)
        {
            t.autoFitLower = t.fontSize;
            t.fontSize += std::max((t.autoFitUpper - t.fontSize) * 0.5f, 0.05f);
            t.fontSize = std::min(t.fontSize, t.autoFitMax);
            return SnapAndLimit();
        }
        // This flag lasts across the runs of one build, so it is cleared here, where the size is
        // settled.
        t.wrapAnywhere = false;
        // Possible for a text that is not empty, when its code points were all skipped without
        // becoming a character.
        if (t.charCount == 0)
        {
            policy.ClearGeometry(true);
            MTX_ChangeNotifications::TextRebuilt(mrt::RefTo<Object>(&t));
            return Outcome::Finished;
        }
        return PlaceAndOutput(p);
    }

    // Lays out one code point. `Next` means the element is recorded and counted, `Skip` that the
    // step has dealt with `i` and `charCount` itself, and `Stop` that the run ends with
    // `p.outcome`. The order matters: the corners and heights are needed for the fit tests, and
    // those come before the pen moves on.
    TextGeometryBuilder::Flow TextGeometryBuilder::LayElement(Pass& p, int32_t& i)
    {
        TextLayoutInfo& info = *t.layoutInfo;
        int32_t c = (*t.codePoints)[i];
        t.TakePreparedElement(info.characters[static_cast<size_t>(t.charCount)]);
        // Kept from before the tag is read, since `ChooseElement` needs the slot that was active
        // then.
        const int32_t rememberedMaterial = t.activeMaterialIndex;
        if (t.SkipTag(c, i))
            return Flow::Skip;

        MTX_CharacterInfo& r = info.characters[static_cast<size_t>(t.charCount)];
        // Elements before the first shown one, such as those another text already shows, still
        // take up a record. Indices therefore stay those of the whole text, while the pen does not
        // move.
        if (t.charCount < t.firstShownCharacter)
        {
            r.shown = false;
            r.code = static_cast<char16_t>(kZeroWidthSpace);
            ++t.charCount;
            return Flow::Skip;
        }
        Laying e;
        e.r = &r;
        if (!Steps::ChooseElement(t, Steps::ElementPass::Layout, r, r, rememberedMaterial, p.projection, c, e.e))
            return Flow::Skip;
        // Slot 0 uses the padding already held by the component, other slots ask the policy, and a
        // sprite keeps zero.
        if (!e.e.isSprite)
            e.padding = t.activeMaterialIndex != 0 ? policy.ExtraMaterialPadding(t.activeMaterialIndex) : t.materialPadding;
        // The chosen element may stand for another code than the one read, so the tests below must
        // use the chosen one.
        c = e.c = e.e.code;
        r.size = t.activeFontSize;
        r.vertexColor = t.tagColor;
        r.underlineTint = t.underlineColor;
        r.strikeTint = t.strikethroughColor;
        r.markTint = t.highlightColor;
        r.styleBits = t.activeStyleBits;
        r.sourceIndex = i;
        e.adjust = Steps::PairAdjustment(t, c, info.characters);
        PlaceCorners(p, e);
        e.v = Steps::MeasureVertical(t, Steps::ElementPass::Layout, e.e, r);
        // The drop is zero only on the first line of a page, so this collects the height of that
        // line alone.
        if (t.lineDrop == 0.0f)
            p.pageAscent = std::max(p.pageAscent, e.v.ascender);

        // Classification, width test and vertices.
        r.shown = false;
        // A tab is white space but goes through the width test all the same, because it can push
        // the line over its limit. `StoreElement` hides it again.
        e.isTab = c == 9;
        if (e.isTab || e.e.isSprite || !IsWhiteOrZeroWidth(c))
        {
            r.shown = true;
            // The fit is tested before the vertices are stored, so an element that moves to the
            // next line leaves none on this one.
            const Flow fit = FitWidth(p, e, i);
            if (fit != Flow::Next)
                return fit;
            StoreElement(p, e);
        }
        else if (c == 10 || IsSeparator(c))
        {
            // The count is what `AlignLine` divides the free width by in a justified line.
            ++info.lines[static_cast<size_t>(t.lineNumber)].numSpaces;
            ++info.numSpaces;
        }

        // Line-drop correction.
        float delta = 0.0f;
        if (LineDropDelta(delta))
        {
            t.lineStartAscent += delta;
            // The saved break lies on the same line and gets the same correction. Otherwise a
            // later wrap would restore the old drop, although the elements have already moved.
            p.savedWrapState.lineOffset = t.lineDrop;
            p.savedWrapState.lineStartAscent = t.lineStartAscent;
        }
        r.lineIndex = t.lineNumber;
        r.pageIndex = t.pageNumber;
        MTX_LineRecord& line = info.lines[static_cast<size_t>(t.lineNumber)];
        if ((!IsLineEnd(c) && c != kEllipsis) || line.numChars == 1)
            line.justification = t.activeAlignment;

        // Compares the distance from the top of the text to the bottom of this element with the
        // height. An ascent of 30, a descender of -10 and a drop of 40 make 80.
        if (t.maxAscent - (e.v.descender - t.lineDrop) > p.marginHeight)
        {
            const Flow over = OverflowHeight(p, e, i);
            if (over != Flow::Next)
                return over;
        }
        Advance(p, e);
        // Recorded before a carriage return sends the pen back, so the record keeps the advance of
        // the line so far.
        r.nextPenX = t.cursorX;
        if (c == 13)
            t.cursorX = t.tagIndent;
        // The last character closes its line even without a line feed. It then goes on through the
        // steps below, while a line feed has been counted already and skips them.
        if ((c == 10 || t.charCount == t.totalCharacterCount - 1) && EndLine(p, e, i) == Flow::Skip)
            return Flow::Skip;
        if (r.shown)
        {
            // Measured before alignment, in the block's own coordinates. The geometry alignment
            // and the texture mapping over the whole text use these extents.
            t.inkExtents.minimum = Vector2(std::min(t.inkExtents.minimum.x, r.bottomLeftCorner.x),
                                           std::min(t.inkExtents.minimum.y, r.bottomLeftCorner.y));
            t.inkExtents.maximum = Vector2(std::max(t.inkExtents.maximum.x, r.topRightCorner.x),
                                           std::max(t.inkExtents.maximum.y, r.topRightCorner.y));
        }
        if (t.overflow == Paged && c != 13)
            RecordPage(p, e);
        // Break positions are collected only in the modes listed here. The current element is
        // offered after its advance, so a snapshot includes the pen position behind it.
        if (t.wrap || t.overflow == CutWithEllipsis || t.overflow == CutAtFit)
            p.breaks.Offer(t, p.savedWrapState, c, i, t.noBreak && !p.ignoreNoBreak);
        // Comes last, because the steps above use `charCount` as the index of the current element.
        ++t.charCount;
        return Flow::Next;
    }

    // Works out the quad of the element at the pen. Text running right to left moves the pen
    // first, since its quad lies to the left of the old position, and left-to-right text moves it
    // afterwards in `Advance`.
    void TextGeometryBuilder::PlaceCorners(Pass& p, Laying& e)
    {
        MTX_CharacterInfo& r = *e.r;
        const MTX_ElementRecord& g = *e.e.glyph;
        const MTX_FaceMetrics& face = *e.e.face;
        const float s = e.e.advanceScale;
        // The bold treatment is settled first: the right-to-left
        // pre-advance takes the current element's factor, as the
        // left-to-right advance does.
        e.styledGlyph = !e.e.isSprite && !r.usesAlternateFace;
        // Bold and italic count whether they come from a tag or from the component.
        e.styles = t.activeStyleBits | t.styleBits;
        float dilation = t.activeFont->regularDilation;
        p.boldAdvanceFactor = 1.0f;
        if (e.styledGlyph && (e.styles & StyleBold) != 0)
        {
            // Bold thickens the outline and widens the advance: a percentage of 7 gives a factor
            // of 1.07. An element from a font's alternate face is not treated this way.
            dilation = t.activeFont->boldDilation;
            p.boldAdvanceFactor = 1.0f + t.activeFont->boldAdvancePercent * 0.01f;
        }
        e.squeeze = 1.0f - t.widthSqueeze;
        const float squeeze = e.squeeze;
        if (t.rightToLeft)
        {
            // The letter and word spacing is included here, which is why `Advance` later applies
            // only the pair adjustment in this direction.
            t.cursorX -= (t.activeLetterGap + s * (p.boldAdvanceFactor * g.advance + t.letterGap + t.activeFont->regularAdvanceOffset)) * squeeze;
            if (IsWhiteOrZeroWidth(e.c))
                t.cursorX -= s * t.wordGap;
        }
        if (t.monoAdvance != 0.0f)
        {
            // Centres the glyph in its cell. With a cell of 20, a width of 10, a bearing of 1 and
            // a scale of 1 the pen moves by 10 - 6 = 4, and `Advance` adds the remaining 16.
            e.centring = squeeze * (t.monoAdvance * 0.5f - s * (g.width * 0.5f + g.bearingX));
            t.cursorX += e.centring;
        }
        if (t.activeMaterial && t.activeMaterial->HasProperty(p.gradientScaleId))
        {
            const float gradientScale = t.activeMaterial->GetFloat(p.gradientScaleId);
            e.dilationPadding = gradientScale * dilation * 0.25f * t.activeMaterial->GetFloat(p.scaleRatioId);
            // Padding and dilation together may not exceed the gradient scale. With a gradient
            // scale of 10, a dilation of 3 and a padding of 8, the padding becomes 7.
            if (e.padding + e.dilationPadding > gradientScale)
                e.padding = gradientScale - e.dilationPadding;
        }
        const float padding = e.padding;
        const float dilationPadding = e.dilationPadding;
        const GlyphAdjustment& adjust = e.adjust;

        // A managed value starts at zero; z stays 0 for a flat quad.
        Vector3 topLeft(0.0f, 0.0f, 0.0f), bottomLeft = topLeft, topRight = topLeft, bottomRight = topLeft;
        topLeft.x = t.cursorX + squeeze * s * (adjust.offsetX + g.bearingX - padding - dilationPadding);
        topLeft.y = t.baselineShift + s * (face.baselineOffset + g.bearingY + padding + adjust.offsetY) - t.lineDrop;
        // The height grows by the padding alone, while the width below also grows by the dilation
        // on both sides.
        bottomLeft = Vector3(topLeft.x, topLeft.y - s * (g.height + 2.0f * padding), 0.0f);
        topRight = Vector3(bottomLeft.x + squeeze * s * (g.width + 2.0f * padding + 2.0f * dilationPadding), topLeft.y, 0.0f);
        bottomRight = Vector3(topRight.x, bottomLeft.y, 0.0f);
        if (e.styledGlyph && (e.styles & StyleItalic) != 0)
        {
            // The slant is a shear around the baseline, so each edge shifts by its height above
            // it. At 35 percent, with a bearing of 10, a height of 12 and no padding, the top
            // moves right by 3.5 and the bottom left by 0.7.
            const float slant = static_cast<float>(t.activeFont->italicSlantPercent) * 0.01f;
            const float topShift = slant * s * (g.bearingY + padding + dilationPadding);
            const float bottomShift = slant * s * (g.bearingY - g.height - padding - dilationPadding);
            topLeft.x += topShift;
            topRight.x += topShift;
            bottomLeft.x += bottomShift;
            bottomRight.x += bottomShift;
        }
        if (t.tagMatrixActive)
        {
            // The matrix works around the quad's centre, so a rotated or scaled glyph stays in its
            // place on the line.
            const Vector3 centre = (topRight + bottomLeft) / 2.0f;
            topLeft = t.tagMatrix.MultiplyPoint3x4(topLeft - centre) + centre;
            topRight = t.tagMatrix.MultiplyPoint3x4(topRight - centre) + centre;
            bottomLeft = t.tagMatrix.MultiplyPoint3x4(bottomLeft - centre) + centre;
            bottomRight = t.tagMatrix.MultiplyPoint3x4(bottomRight - centre) + centre;
        }
        r.topLeftCorner = topLeft;
        r.bottomLeftCorner = bottomLeft;
        r.topRightCorner = topRight;
        r.bottomRightCorner = bottomRight;
        r.penX = t.cursorX;
        r.baselineY = t.baselineShift - t.lineDrop;
        // Width over height of the final quad, with slant and tag matrix included. The keep-aspect
        // texture mapping reads it.
        r.aspect = (topRight.x - bottomLeft.x) / (topLeft.y - bottomLeft.y);
    }

    // Tests the element against the line width. An overflow is met by wrapping first, then by
    // fitting the size, then by the overflow mode. `Next` also comes back when the element stays
    // on the line although it is too wide.
    TextGeometryBuilder::Flow TextGeometryBuilder::FitWidth(Pass& p, Laying& e, int32_t& i)
    {
        TextLayoutInfo& info = *t.layoutInfo;
        const float width = Steps::LineWidth(t, p.marginWidth);
        // Kept for `CompleteLine`, which stores it as the line's available width.
        p.lineWidth = width;
        info.lines[static_cast<size_t>(t.lineNumber)].leftMargin = t.marginLeftAbs;
        // The pen is negative when running right to left, hence the absolute value. There it has
        // already moved past this element, so the advance is added only in the other direction.
        const float needed = std::fabs(t.cursorX) + (t.rightToLeft ? 0.0f : e.e.glyph->advance) * e.squeeze * e.e.elementScale;
        if (needed <= Steps::BreakLimit(t, width))
            return Flow::Next;
        // The record before this one is the last that fits the width, and so the one an ellipsis
        // may replace.
        p.cutIndex = t.charCount - 1;
        // The initial snapshot (no element saved yet) is no place to break at.
        if (t.wrap && t.charCount != t.lineFirstChar && p.savedWrapState.breakIndex >= 0)
            return WrapLine(p, e, i);
        // Reached only if the line cannot be wrapped. At the smallest size the overflow mode
        // decides.
        if (t.autoFit && t.fontSize > t.autoFitMin)
        {
            p.outcome = ShrinkWidth();
            return Flow::Stop;
        }
        MTX_CharacterInfo& r = *e.r;
        MaskForOverflow(false);
        switch (t.overflow)
        {
        case CutWithEllipsis:
        {
            t.isTruncated = true;
            // There is no earlier element to turn into an ellipsis, so this one is merely hidden.
            if (t.charCount == 0)
            {
                r.shown = false;
                break;
            }
            mrt::Array<int32_t>& cps = *t.codePoints;
            // The element before the overflow becomes the ellipsis and a zero ends the text behind
            // it. If the overflow is at position 8, position 7 holds U+2026 and position 8 the
            // zero. The next run lays out the shortened text.
            cps[i - 1] = kEllipsis;
            cps[i] = 0;
            WriteEllipsisRecord(p.cutIndex);
            t.totalCharacterCount = t.charCount;
            p.outcome = Outcome::Again;
            return Flow::Stop;
        }
        case CutAtFit:
            // The element is hidden but still recorded and advanced, so the indices of the rest of
            // the text stay the same.
            r.shown = false;
            break;
        default:
            break;
        }
        return Flow::Next;
    }

    // Ends the line at the last break offered and goes back there. If that break cannot help, the
    // rules are loosened a step at a time: smaller text, then breaks in no-break text, then breaks
    // anywhere, then a break at the last element.
    TextGeometryBuilder::Flow TextGeometryBuilder::WrapLine(Pass& p, Laying& e, int32_t& i)
    {
        TextLayoutInfo& info = *t.layoutInfo;
        mrt::Array<int32_t>& cps = *t.codePoints;
        // The same break index as at the previous wrap means that no new break has come up since.
        // Going back there unchanged would give the same overflow again without end.
        if (p.savedWrapState.breakIndex == p.lastBreakIndex || p.breaks.beforeFirstBreak)
        {
            if (t.autoFit && t.fontSize > t.autoFitMin)
            {
                p.outcome = ShrinkWidth();
                return Flow::Stop;
            }
            if (!t.wrapAnywhere)
            {
                if (!p.ignoreNoBreak)
                    p.ignoreNoBreak = true;
                else
                    t.wrapAnywhere = true;
            }
            else
                p.breaks.breakAtLast = true;
        }
        // From here on `i`, `charCount` and the pen are those of the saved break, not of the
        // element that overflowed.
        i = t.RestoreWrapState(p.savedWrapState);
        if (cps[i] == kSoftHyphen)
        {
            t.isTruncated = true;
            // A soft hyphen becomes visible once the line breaks at it. Since it then takes up
            // width, the text is laid out again with the hyphen in place.
            cps[i] = '-';
            p.outcome = Outcome::Again;
            return Flow::Stop;
        }
        float delta = 0.0f;
        // Done after going back, so the ascent counts only the elements that stay on this line and
        // not the ones that move to the next.
        if (LineDropDelta(delta))
        {
            p.savedWrapState.lineOffset = t.lineDrop;
            p.savedWrapState.lineStartAscent = t.maxLineAscent;
        }
        t.pageBreakPending = false;
        t.lineLastChar = t.charCount < 2 ? 0 : t.charCount - 1;
        CompleteLine(p, true, e.e.advanceScale, e.padding, true);
        t.lineFirstChar = t.charCount;
        t.lineVisibleChars = 0;
        // Saved before the line number rises, because `NextPage` raises the number itself after
        // going back to this state.
        t.SaveWrapState(p.savedLineState, i, t.charCount - 1);
        ++t.lineNumber;
        // The next element indexes the line records by this number right away, so the array must
        // have grown before.
        if (t.lineNumber >= static_cast<int32_t>(info.lines.size()))
            t.GrowLineRecords(t.lineNumber);
        Steps::StartWrappedLine(t, info.characters[static_cast<size_t>(t.charCount)], p.baseScale, p.faceLineGap);
        p.firstVisibleOnLine = true;
        // Lets the next overflow see whether a newer break has been offered since this one.
        p.lastBreakIndex = i;
        return Flow::Skip;
    }

    // Stores the vertices and updates the line's visible range. `FitWidth` may have hidden the
    // element already, and then it does not count as visible.
    void TextGeometryBuilder::StoreElement(Pass& p, Laying& e)
    {
        TextLayoutInfo& info = *t.layoutInfo;
        MTX_CharacterInfo& r = *e.r;
        if (e.isTab)
        {
            // A tab has no quad and counts as a space, yet it becomes the line's last visible
            // index, so the line's extent reaches over it.
            r.shown = false;
            t.lineLastVisibleChar = t.charCount;
            ++info.lines[static_cast<size_t>(t.lineNumber)].numSpaces;
            ++info.numSpaces;
        }
        else
        {
            const Color32 vertexColor = t.ignoreColorTags ? t.color32 : t.tagColor;
            if (e.e.isSprite)
                t.StoreSpriteVertices(vertexColor);
            else
                t.StoreGlyphVertices(vertexColor, e.padding, e.dilationPadding);
        }
        // A soft hyphen that did not become a line break is stored but left out of the visible
        // range and count.
        if (r.shown && e.c != kSoftHyphen)
        {
            if (p.firstVisibleOnLine)
                t.lineFirstVisibleChar = t.charCount;
            p.firstVisibleOnLine = false;
            ++t.lineVisibleChars;
            t.lineLastVisibleChar = t.charCount;
        }
    }

    // Meets an overflow in height. Automatic sizing first tightens the line gap, then shrinks the
    // text, and only when neither is left does the overflow mode apply.
    TextGeometryBuilder::Flow TextGeometryBuilder::OverflowHeight(Pass& p, Laying& e, int32_t& i)
    {
        TextLayoutInfo& info = *t.layoutInfo;
        mrt::Array<int32_t>& cps = *t.codePoints;
        if (t.autoFit)
        {
            // Each run takes one more unit off the gap until the limit is reached. A single line
            // has no gap to tighten, so at least two are needed.
            if (t.lineGapShrink > t.lineGapShrinkLimit && t.lineNumber >= 1)
            {
                policy.BuildPasses() = 0;
                t.lineGapShrink -= 1.0f;
                p.outcome = Outcome::Again;
                return Flow::Stop;
            }
            if (t.fontSize > t.autoFitMin)
            {
                p.outcome = ShrinkSize();
                return Flow::Stop;
            }
        }
        if (t.overflowStart == -1)
            t.overflowStart = t.charCount;
        MaskForOverflow(true);
        switch (t.overflow)
        {
        case CutWithEllipsis:
        case CutAtFit:
        {
            // With only one line there is no earlier line to cut back to, so the text is cleared
            // instead.
            if (t.lineNumber < 1)
            {
                policy.ClearGeometry(false);
                p.outcome = Outcome::Finished;
                return Flow::Stop;
            }
            // `cutIndex` counts character records and the edit needs a code point position. The
            // two differ as soon as the text contains tags, which take up code points but no
            // records.
            const int32_t source = info.characters[static_cast<size_t>(p.cutIndex)].sourceIndex;
            if (t.overflow == CutWithEllipsis)
            {
                cps[source] = kEllipsis;
                WriteEllipsisRecord(p.cutIndex);
            }
            // The text now ends behind the cut element. A cut record 12 with source position 40
            // puts the zero at 41 and leaves 13 characters for the next run.
            cps[source + 1] = 0;
            t.totalCharacterCount = p.cutIndex + 1;
            t.isTruncated = true;
            p.outcome = Outcome::Again;
            return Flow::Stop;
        }
        case Paged:
            // A line end has no ink of its own, so it may stay at the bottom of the full page.
            return IsLineEnd(e.c) ? Flow::Next : NextPage(p, i);
        case ContinueLinked:
            if (t.linkedText)
            {
                // The other component gets the complete text and the index from which it shows it,
                // so its indices match the ones here. It is rebuilt at once, before this text is
                // cut.
                t.linkedText->set_Text(t.text);
                t.linkedText->set_FirstShownCharacter(t.charCount);
                t.linkedText->RebuildNow();
            }
            if (t.lineNumber >= 1)
            {
                // Ends this text at the overflowing element and lays out what is left. On the
                // first line nothing would remain, so the geometry is cleared instead.
                cps[i] = 0;
                t.totalCharacterCount = t.charCount;
                t.isTruncated = true;
                p.outcome = Outcome::Again;
                return Flow::Stop;
            }
            policy.ClearGeometry(true);
            p.outcome = Outcome::Finished;
            return Flow::Stop;
        default:
            break;
        }
        return Flow::Next;
    }

    // Moves the line that does not fit to the top of a new page by going back to its start and
    // laying it out again there.
    TextGeometryBuilder::Flow TextGeometryBuilder::NextPage(Pass& p, int32_t& i)
    {
        // The very first element is too tall, and a further page would not help.
        if (i == 0)
        {
            policy.ClearGeometry(true);
            p.outcome = Outcome::Finished;
            return Flow::Stop;
        }
        // The same element overflowed after the previous page break too, so its line is taller
        // than a page. The text is ended there, or the pass would open pages without end.
        if (i == p.lastPageBreak)
        {
            (*t.codePoints)[i] = 0;
            t.isTruncated = true;
        }
        const int32_t restart = t.RestoreWrapState(p.savedLineState);
        // Turns off the drop correction until this line is finished, because its ascent would be
        // compared with that of a line on the previous page.
        t.pageBreakPending = true;
        t.cursorX = t.tagIndent;
        // Drop and ascent start again, so the height test measures only the new page.
        t.lineDrop = 0.0f;
        t.maxAscent = 0.0f;
        ++t.lineNumber;
        if (t.lineNumber >= static_cast<int32_t>(t.layoutInfo->lines.size()))
            t.GrowLineRecords(t.lineNumber);
        ++t.pageNumber;
        p.pageAscent = 0.0f;
        // Keeps the overflowing position, so it has to be stored before `i` goes back to the
        // line's start.
        p.lastPageBreak = i;
        i = restart;
        return Flow::Skip;
    }

    // Moves the pen past the element placed by `PlaceCorners`. Word spacing is added for white
    // space without the width squeeze.
    void TextGeometryBuilder::Advance(Pass& p, const Laying& e)
    {
        const float advanceScale = e.e.advanceScale;
        const float squeeze = e.squeeze;
        const MTX_ElementRecord& g = *e.e.glyph;
        if (e.isTab)
            t.cursorX = Steps::TabStop(t.cursorX, advanceScale * e.e.face->tabAdvance);
        else if (t.monoAdvance != 0.0f)
        {
            // Subtracting the centring shift makes the whole step equal to one cell plus spacing,
            // whatever the glyph's width.
            t.cursorX += squeeze * (t.activeLetterGap + t.monoAdvance - e.centring + advanceScale * (t.letterGap + t.activeFont->regularAdvanceOffset));
            if (IsWhiteOrZeroWidth(e.c))
                t.cursorX += advanceScale * t.wordGap;
        }
        else if (t.rightToLeft)
            t.cursorX -= advanceScale * e.adjust.advanceX;
        else
        {
            // A tag matrix that scales horizontally scales the glyph's advance as well, so that a
            // wider glyph gets wider room. Spacing and pair adjustment are not scaled by it.
            const float xScale = t.tagMatrixActive ? t.tagMatrix.m00 : 1.0f;
            t.cursorX += squeeze * (t.activeLetterGap + advanceScale * (e.adjust.advanceX + t.letterGap + p.boldAdvanceFactor * xScale * g.advance +
                                                                        t.activeFont->regularAdvanceOffset));
            if (IsWhiteOrZeroWidth(e.c))
                t.cursorX += advanceScale * t.wordGap;
        }
    }

    // Closes the line at the current element. `Skip` is answered only for a line feed, which is
    // counted here and opens a new line.
    TextGeometryBuilder::Flow TextGeometryBuilder::EndLine(Pass& p, const Laying& e, int32_t i)
    {
        TextLayoutInfo& info = *t.layoutInfo;
        t.lineLastChar = t.charCount;
        CompleteLine(p, false, e.e.advanceScale, e.padding, e.r->shown);
        if (e.c != 10)
            return Flow::Next;
        // Both snapshots move behind the line feed, so that a later wrap or page break cannot go
        // back into the finished paragraph.
        t.SaveWrapState(p.savedLineState, i, t.charCount);
        t.SaveWrapState(p.savedWrapState, i, t.charCount);
        ++t.lineNumber;
        if (t.lineNumber >= static_cast<int32_t>(info.lines.size()))
            t.GrowLineRecords(t.lineNumber);
        Steps::StartParagraphLine(t, e.v.ascender, p.baseScale, p.faceLineGap);
        // The relaxation was needed for a line of the previous paragraph, and the new one respects
        // no-break text again.
        p.ignoreNoBreak = false;
        // The element before the line feed is the one an ellipsis would replace if the next line
        // does not fit in height.
        p.cutIndex = t.charCount - 1;
        ++t.charCount;
        p.firstVisibleOnLine = true;
        return Flow::Skip;
    }

    // Keeps the page's heights and its first and last characters up to date, one element at a
    // time.
    void TextGeometryBuilder::RecordPage(const Pass& p, const Laying& e)
    {
        TextLayoutInfo& info = *t.layoutInfo;
        GrowRecords(info.pages, t.pageNumber + 1);
        MTX_PageRecord& page = info.pages[static_cast<size_t>(t.pageNumber)];
        page.ascent = p.pageAscent;
        page.descent = std::min(page.descent, e.v.descender);
        if (t.pageNumber == 0 && t.charCount == 0)
            page.firstCharIndex = 0;
        else if (t.charCount > 0 && info.characters[static_cast<size_t>(t.charCount) - 1].pageIndex != t.pageNumber)
        {
            // The previous element lies on another page, so a page starts here. If element 49 is
            // on page 0 and element 50 on page 1, the first ends at 49 and the second starts at
            // 50.
            info.pages[static_cast<size_t>(t.pageNumber) - 1].lastCharIndex = t.charCount - 1;
            page.firstCharIndex = t.charCount;
        }
        else if (t.charCount == t.totalCharacterCount - 1)
            page.lastCharIndex = t.charCount;
    }

    namespace
    {
        // The underline run of the placement loop.
        struct UnderlineRun
        {
            bool open = false;
            Vector3 start{0.0f, 0.0f, 0.0f};
            float startScale = 0.0f;
            float largestScale = 0.0f;
            // Starts high, so the first element with ink sets it and lower ones replace it. The
            // line is drawn at the lowest position of its run.
            float baseline = MTX_TextBase::LargePositiveFloat;
            Color32 color = MTX_TextBase::WhiteColor32;
            int32_t lastPage = 0;
        };
        struct StrikeRun
        {
            bool open = false;
            Vector3 start{0.0f, 0.0f, 0.0f};
            float scale = 0.0f;
            float size = 0.0f;
            float baseline = 0.0f;
            Color32 color = MTX_TextBase::WhiteColor32;
        };
        struct HighlightRun
        {
            bool open = false;
            Vector3 boxMin{0.0f, 0.0f, 0.0f};
            Vector3 boxMax{0.0f, 0.0f, 0.0f};
            Color32 color{255, 255, 0, 64};
        };

        // Alpha counts too, so runs that differ only in transparency are drawn separately.
        bool SameColor(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

        // Moves only the drawn vertices. The corners kept for queries are moved by `PlaceElement`,
        // also for elements that are not drawn.
        void Translate(MTX_CharacterInfo& r, Vector3 offset)
        {
            r.vertexTopLeft.position = r.vertexTopLeft.position + offset;
            r.vertexBottomLeft.position = r.vertexBottomLeft.position + offset;
            r.vertexTopRight.position = r.vertexTopRight.position + offset;
            r.vertexBottomRight.position = r.vertexBottomRight.position + offset;
        }

        // The placement loop: each laid-out element moved by its block and
        // line offsets, its second texture coordinates, its vertices
        // filled, and the words, underlines, strikethroughs and highlights
        // it opens or closes.
        class PlacementLoop
        {
        public:
            PlacementLoop(MTX_TextBase& text, TextGeometryPolicy& policy, int32_t shownPage, float frozenDescent)
                : t(text), policy(policy), shownPage(shownPage), frozenDescent(frozenDescent)
            {
            }
            // Answers the last line's index and the number of words.
            void Run(int32_t& lastLineIndex, int32_t& words);

        private:
            // What the decoration steps read of the current element.
            struct Decorated
            {
                MTX_CharacterInfo& r;
                int32_t i;
                int32_t c;
                Vector3 offset;
                bool decorated;
                // Keeps a decoration from opening at an element that cannot carry one, such as
                // trailing space. One that is already open is not affected.
                bool refusesStart;
                int32_t lastVisible;
                int32_t lastOnLine;
            };

            Vector3 BlockOffset() const;
            void AlignLine(int32_t i, int32_t c, const MTX_LineRecord& line, int32_t l);
            void MapSecondUv(MTX_CharacterInfo& r, const MTX_LineRecord& line, int32_t l);
            void PlaceElement(int32_t i, MTX_CharacterInfo& r, int32_t l, Vector3 offset);
            void CountWord(int32_t i, int32_t c, MTX_LineRecord& line);
            void Underline(const Decorated& d);
            void Strike(const Decorated& d);
            void Highlight(const Decorated& d);

            // Declared before the members below, whose initialisers read it: members are
            // initialised in the order of declaration.
            MTX_TextBase& t;
            TextGeometryPolicy& policy;
            const int32_t shownPage;
            const float frozenDescent;
            std::vector<MTX_CharacterInfo>& chars = t.layoutInfo->characters;
            const int32_t count = t.charCount;
            const int32_t totalRecords = static_cast<int32_t>(chars.size());
            const MTX_FaceMetrics& baseFace = *t.fontAsset->faceMetrics;
            bool boxGeometry = false;
            bool strikeAtLastVisible = false;
            int32_t decorationIndex = 0;
            // The signed scale of the glyph mapped last. Sprites do not change it, and underlines
            // and strikethroughs are drawn with it.
            float xScale = 0.0f;
            // Carried from one element to the next, because a justified line adds its steps to it
            // as it goes along.
            Vector3 lineShift{0.0f, 0.0f, 0.0f};
            UnderlineRun underline;
            StrikeRun strike;
            HighlightRun highlight;
            bool inWord = false;
            bool firstSeparator = false;
            int32_t wordStart = 0;
            int32_t wordCount = 0;
            int32_t lastLine = 0;
        };

        // Finds the shift that puts the whole block into the component's rectangle, margins
        // included. The horizontal place within the line is left to `AlignLine`.
        Vector3 PlacementLoop::BlockOffset() const
        {
            const TextLayoutInfo& info = *t.layoutInfo;
            Vector3 blockOffset(0.0f, 0.0f, 0.0f);
            const int32_t horizontalPart = Horizontal(t.alignment);
            // An alignment that is not valid leaves the block at the origin.
            if (horizontalPart == 0)
                return blockOffset;
            const mrt::Ref<mrt::Array<Vector3>> corners = t.GetRectCorners();
            const Vector3 c0 = (*corners)[0];
            const Vector3 c1 = (*corners)[1];
            const Vector3 mid = (c0 + c1) / 2.0f;
            const float left = t.margins.x, top = t.margins.y, bottom = t.margins.w;
            float ascent = t.maxAscent, descent = frozenDescent;
            if (t.overflow == Paged && !info.pages.empty())
            {
                // On paged text the shown page is aligned by its own heights, not by those of the
                // whole text.
                ascent = info.pages[static_cast<size_t>(shownPage)].ascent;
                descent = info.pages[static_cast<size_t>(shownPage)].descent;
            }
            switch (t.alignment - horizontalPart)
            {
            case AlignTop:
                // Puts the first line's ascent at the top margin. With the top edge at 50, an
                // ascent of 30 and a margin of 5 the offset is 15, so the ascent ends up at 45.
                blockOffset = c1 + Vector3(left, -ascent - top, 0.0f);
                break;
            case AlignMiddle:
                // Centres between ascent and descent. An ascent of 30 and a descent of -10 without
                // margins give -10, and the text then reaches from 20 to -20.
                blockOffset = mid + Vector3(left, -0.5f * (top + ascent + descent - bottom), 0.0f);
                break;
            case AlignBottom:
                blockOffset = c0 + Vector3(left, bottom - descent, 0.0f);
                break;
            case AlignBaseline:
                blockOffset = mid + Vector3(left, 0.0f, 0.0f);
                break;
            case AlignGeometryMiddle:
                blockOffset = mid + Vector3(left, -0.5f * (top + t.inkExtents.maximum.y + t.inkExtents.minimum.y - bottom), 0.0f);
                break;
            case AlignCapMiddle:
                blockOffset = mid + Vector3(left, -0.5f * (t.maxCapHeight - top - bottom), 0.0f);
                break;
            default:
                break;
            }
            return blockOffset;
        }

        void PlacementLoop::Run(int32_t& lastLineIndex, int32_t& words)
        {
            TextLayoutInfo& info = *t.layoutInfo;
            info.meshes[0].ZeroPositions(false);
            const Vector3 blockOffset = BlockOffset();
            policy.BeginPlacement();
            boxGeometry = policy.BoxGeometry();
            strikeAtLastVisible = policy.StrikeEndsAtLastVisible();
            // Decorations are written behind the elements of the first material, which take 4
            // vertices each or 8 as boxes. Ten elements put the first decoration at 40 or 80.
            decorationIndex = (boxGeometry ? 8 : 4) * t.materialRefs[0].useCount;
            for (int32_t i = 0; i < count; ++i)
            {
                MTX_CharacterInfo& r = chars[static_cast<size_t>(i)];
                const int32_t c = r.code;
                const int32_t l = r.lineIndex;
                MTX_LineRecord& line = info.lines[static_cast<size_t>(l)];
                AlignLine(i, c, line, l);
                // The line shift is horizontal only, so the vertical offset is the same for all
                // lines. The line records below depend on this.
                const Vector3 offset = blockOffset + lineShift;
                PlaceElement(i, r, l, offset);

                // Line records.
                auto placeLine = [&](MTX_LineRecord& done) {
                    // Runs once per line, when the next line begins or the text ends, as the
                    // extents need the corners of the line's elements to be placed. The current
                    // element's vertical offset also holds for the line before it.
                    done.baselineY += offset.y;
                    done.ascent += offset.y;
                    done.descent += offset.y;
                    done.extentMin = Vector2(chars[static_cast<size_t>(done.firstCharIndex)].bottomLeftCorner.x, done.descent);
                    done.extentMax = Vector2(chars[static_cast<size_t>(done.lastVisibleCharIndex)].topRightCorner.x, done.ascent);
                };
                if (l != lastLine)
                    placeLine(info.lines[static_cast<size_t>(lastLine)]);
                if (i == count - 1)
                    placeLine(line);
                CountWord(i, c, line);

                // Decorations share the bounds of the placement, inclusive.
                const bool decorated = i <= t.visibleCharacterCount && l <= t.visibleLineCount &&
                                       (t.overflow != Paged || r.pageIndex + 1 == t.shownPage);
                const int32_t lastVisible = line.lastVisibleCharIndex;
                const Decorated d{r,
                                  i,
                                  c,
                                  offset,
                                  decorated,
                                  i > lastVisible || !decorated || IsLineEnd(c) || (i == lastVisible && IsSeparator(c)),
                                  lastVisible,
                                  line.lastCharIndex};
                Underline(d);
                Strike(d);
                Highlight(d);
                // Set after all steps of the element, since `AlignLine` compares it with the
                // current line to recognise a line's first element.
                lastLine = l;
            }
            lastLineIndex = lastLine;
            words = wordCount;
        }

        // Sets the horizontal shift of the current element from its line's own justification,
        // which a tag may have made different from the component's.
        void PlacementLoop::AlignLine(int32_t i, int32_t c, const MTX_LineRecord& line, int32_t l)
        {
            const float width = line.availableWidth;
            const float margin = line.leftMargin;
            const float penAdvance = line.maxPenAdvance;
            const int32_t h = Horizontal(line.justification);
            switch (h)
            {
            case AlignLeft:
                // The pen advance is negative when running right to left, so an advance of -80
                // shifts the line by 80 and its left end lands at zero.
                lineShift = Vector3(t.rightToLeft ? -penAdvance : margin, 0.0f, 0.0f);
                break;
            case AlignCenter:
                // Holds in both directions. In a width of 200 without margin, an advance of 80
                // gives 60 and one of -80 gives 140, and both lines then cover 60 to 160 less
                // their free side of 60.
                lineShift = Vector3(margin + width * 0.5f - penAdvance * 0.5f, 0.0f, 0.0f);
                break;
            case AlignRight:
                lineShift = Vector3(t.rightToLeft ? margin + width : margin + width - penAdvance, 0.0f, 0.0f);
                break;
            case AlignCenterOnGeometry:
                lineShift = Vector3(margin + width * 0.5f - (line.extentMin.x + line.extentMax.x) * 0.5f, 0.0f, 0.0f);
                break;
            case AlignJustified:
            case AlignJustifiedAllLines:
            {
                // Elements without width get no step of their own and keep the shift of the
                // element before them.
                if (c == kSoftHyphen || c == kZeroWidthSpace || c == 0x2060)
                    break;
                const int32_t lastCode = chars[static_cast<size_t>(line.lastCharIndex)].code;
                // The last line of a paragraph is recognised by its closing control character, the
                // last line of the text by its number. Neither is spread unless all lines are to
                // be, or the line is too wide.
                const bool spread = penAdvance > width || h == AlignJustifiedAllLines || (!IsControl(lastCode) && l < t.lineNumber);
                const Vector3 home(t.rightToLeft ? margin + width : margin, 0.0f, 0.0f);
                if (!spread)
                    lineShift = home;
                else if (i == 0 || l != lastLine || i == t.firstShownCharacter)
                {
                    // The first element stands at the edge and the following ones add to this
                    // shift. Whether it is a separator is remembered, because the counts below
                    // leave a leading one out.
                    lineShift = home;
                    firstSeparator = IsSeparator(c);
                }
                else
                {
                    // The free width. A width of 200 gives 20 both for an advance of 180 and,
                    // right to left, for one of -180.
                    const float gap = t.rightToLeft ? width + penAdvance : width - penAdvance;
                    // A hidden last character is taken to be a space that closes the line, so one
                    // is taken off. A leading separator is taken off too, as it has not moved the
                    // text.
                    const int32_t spaces = line.numSpaces - 1 + (chars[static_cast<size_t>(line.lastCharIndex)].shown ? 1 : 0) -
                                           (firstSeparator ? 1 : 0);
                    // The ratio is the glyphs' share and the spaces get the rest. With a gap of
                    // 20, a ratio of 0.4, two spaces and four glyph gaps, each space adds 6 and
                    // each glyph 2. Without spaces the glyphs take it all.
                    const float ratio = spaces >= 1 ? t.wrapBalance : 1.0f;
                    float step = 0.0f;
                    bool stepped = true;
                    if (c == 9 || IsSeparator(c))
                        step = gap * (1.0f - ratio) / static_cast<float>(std::max(spaces, 1));
                    else
                    {
                        // A line whose other elements are all separators has
                        // no glyph gap to share: the step is skipped rather
                        // than divided by zero.
                        const int32_t glyphGaps = line.numVisibleChars - 1 + (firstSeparator ? 1 : 0);
                        if (glyphGaps == 0)
                            stepped = false;
                        else
                            step = gap * ratio / static_cast<float>(glyphGaps);
                    }
                    if (stepped)
                        lineShift.x += t.rightToLeft ? -step : step;
                }
                break;
            }
            default:
                break;
            }
        }

        // Computes the texture coordinates that stretch over a character, a line or the whole
        // text, and packs them with the glyph's scale. It reads the vertex positions before
        // `PlaceElement` moves them.
        void PlacementLoop::MapSecondUv(MTX_CharacterInfo& r, const MTX_LineRecord& line, int32_t l)
        {
            const float shift = std::fmod(t.uvLineShift * static_cast<float>(l), 1.0f);
            const Vector3 bl = r.vertexBottomLeft.position;
            const Vector3 tr = r.vertexTopRight.position;
            const Vector2 inkMin = t.inkExtents.minimum, inkMax = t.inkExtents.maximum;
            float uBL = r.vertexBottomLeft.texCoord1.x, uTR = r.vertexTopRight.texCoord1.x;
            float vBL = r.vertexBottomLeft.texCoord1.y, vTR = r.vertexTopRight.texCoord1.y;
            auto perLineU = [&](float x) { return shift + (x - line.extentMin.x) / (line.extentMax.x - line.extentMin.x); };
            // The line shift is added, unlike in the per-line mapping, because positions of
            // different lines are compared here.
            auto wholeU = [&](float x) { return shift + (x + lineShift.x - inkMin.x) / (inkMax.x - inkMin.x); };
            switch (t.uvModeHorizontal)
            {
            case PerCharacter:
                uBL = 0.0f;
                uTR = 1.0f;
                break;
            case PerLine:
                if (t.alignment == AlignMiddle + AlignJustified)
                {
                    uBL = wholeU(bl.x);
                    uTR = wholeU(tr.x);
                }
                else
                {
                    uBL = perLineU(bl.x);
                    uTR = perLineU(tr.x);
                }
                break;
            case WholeText:
                uBL = wholeU(bl.x);
                uTR = wholeU(tr.x);
                break;
            case KeepAspect:
            {
                // The vertical range is needed before the horizontal one can keep the aspect.
                // These two are used only for that, and the vertical coordinates themselves are
                // set in the second switch.
                float vb = vBL, vt = vTR;
                switch (t.uvModeVertical)
                {
                case PerCharacter:
                    vb = 0.0f;
                    vt = 1.0f;
                    break;
                case PerLine:
                    vb = shift + (bl.y - line.extentMin.y) / (line.extentMax.y - line.extentMin.y);
                    vt = shift + (tr.y - line.extentMin.y) / (line.extentMax.y - line.extentMin.y);
                    break;
                case WholeText:
                    vb = shift + (bl.y - inkMin.y) / (inkMax.y - inkMin.y);
                    vt = shift + (tr.y - inkMin.y) / (inkMax.y - inkMin.y);
                    break;
                case KeepAspect:
                    Debug::Log(mrt::Str("Keep-aspect texture mapping is not available in both directions at once."));
                    break;
                default:
                    break;
                }
                const float a = r.aspect;
                // Centres the range. From 0 to 1 vertically with an aspect of 0.5, the rest is
                // 0.25 on each side and the horizontal range becomes 0.25 to 0.75.
                const float half = (1.0f - (vb + vt) * a) * 0.5f;
                uBL = shift + half + vb * a;
                uTR = shift + half + vt * a;
                break;
            }
            default:
                break;
            }
            switch (t.uvModeVertical)
            {
            case PerCharacter:
                vBL = 0.0f;
                vTR = 1.0f;
                break;
            case PerLine:
                vBL = (bl.y - line.descent) / (line.ascent - line.descent);
                vTR = (tr.y - line.descent) / (line.ascent - line.descent);
                break;
            case WholeText:
                vBL = (bl.y - inkMin.y) / (inkMax.y - inkMin.y);
                vTR = (tr.y - inkMin.y) / (inkMax.y - inkMin.y);
                break;
            case KeepAspect:
            {
                const float a = r.aspect;
                // The reverse case uses the horizontal values found above, so this switch must
                // come second. From 0 to 1 horizontally with an aspect of 2 gives 0.25 to 0.75.
                const float half = (1.0f - (uBL + uTR) / a) * 0.5f;
                vBL = half + uBL / a;
                vTR = half + uTR / a;
                break;
            }
            default:
                break;
            }
            xScale = policy.UvScale(r.glyphScale, t.widthSqueeze);
            // The sign marks simulated bold. A glyph from an alternate face keeps the positive
            // scale.
            if ((r.styleBits & StyleBold) != 0 && !r.usesAlternateFace)
                xScale = -xScale;
            // Both corners lose the whole part of the lower one, so their distance is kept: 1.2
            // and 1.6 become 0.2 and 0.6.
            const float iu = std::trunc(uBL);
            const float iv = std::trunc(vBL);
            r.vertexBottomLeft.texCoord1 = Vector2(MTX_TextBase::PackUnitPair(uBL - iu, vBL - iv), xScale);
            r.vertexTopLeft.texCoord1 = Vector2(MTX_TextBase::PackUnitPair(uBL - iu, vTR - iv), xScale);
            r.vertexTopRight.texCoord1 = Vector2(MTX_TextBase::PackUnitPair(uTR - iu, vTR - iv), xScale);
            r.vertexBottomRight.texCoord1 = Vector2(MTX_TextBase::PackUnitPair(uTR - iu, vBL - iv), xScale);
        }

        // Maps, moves and fills one element. The mapping needs the unmoved vertices, and the
        // filling needs the moved ones.
        void PlacementLoop::PlaceElement(int32_t i, MTX_CharacterInfo& r, int32_t l, Vector3 offset)
        {
            // An element hidden by the limits below still has its place in the buffers filled,
            // with the collapsed quad, so its state before them is kept.
            const bool wasShown = r.shown;
            if (r.shown && r.elementKind == TextElementKind::Glyph)
                MapSecondUv(r, t.layoutInfo->lines[static_cast<size_t>(l)], l);

            // Visibility limits.
            const bool visible = i < t.visibleCharacterCount && wordCount < t.visibleWordCount && l < t.visibleLineCount &&
                                 (t.overflow != Paged || r.pageIndex == shownPage);
            if (visible)
                Translate(r, offset);
            else
            {
                // All four corners on one point give a quad without area, which draws nothing but
                // keeps the element's place.
                r.vertexTopLeft.position = r.vertexBottomLeft.position = r.vertexTopRight.position = r.vertexBottomRight.position =
                    Vector3(0.0f, 0.0f, 0.0f);
                r.shown = false;
            }
            if (wasShown)
            {
                if (r.elementKind == TextElementKind::Glyph)
                    t.FillCharacterGeometry(i, 0, boxGeometry);
                else
                    t.FillSpriteQuad(i, 0);
            }
            // Hidden elements are moved as well, because line records and decorations read their
            // corners.
            r.topLeftCorner = r.topLeftCorner + offset;
            r.bottomLeftCorner = r.bottomLeftCorner + offset;
            r.topRightCorner = r.topRightCorner + offset;
            r.bottomRightCorner = r.bottomRightCorner + offset;
            r.penX += offset.x;
            r.nextPenX += offset.x;
            r.ascent += offset.y;
            r.descent += offset.y;
            r.baselineY += offset.y;
        }

        // Follows the words as the loop goes along and writes a record where one ends. `closeAt`
        // is the last character of the word, -2 while there is nothing to close.
        void PlacementLoop::CountWord(int32_t i, int32_t c, MTX_LineRecord& line)
        {
            TextLayoutInfo& info = *t.layoutInfo;
            // Hyphens belong to the word, so a hyphenated compound counts as one.
            const bool wordChar = IsLetterOrDigit(c) || c == '-' || c == kSoftHyphen || c == 0x2010 || c == 0x2011;
            int32_t closeAt = -2;
            if (wordChar)
            {
                if (!inWord)
                    wordStart = i;
                inWord = true;
                if (i == count - 1)
                    closeAt = i;
            }
            else if (!inWord)
            {
                if (i == 0 && !(IsPunctuation(c) && !IsWhiteOrZeroWidth(c) && count > 1))
                {
                    // A text that does not begin with a word gets an empty first record, from 0 to
                    // -1 with no characters. Leading punctuation is the exception, if more text
                    // follows.
                    wordStart = 0;
                    closeAt = -1;
                }
            }
            else
            {
                // An apostrophe between two letters or digits does not end the word. In "don't go"
                // the words are characters 0 to 4 and 6 to 7.
                const bool apostrophe = (c == 0x27 || c == 0x2019) && i > 0 && i < totalRecords - 1 && i < count - 1 &&
                                        IsLetterOrDigit(chars[static_cast<size_t>(i) - 1].code) &&
                                        IsLetterOrDigit(chars[static_cast<size_t>(i) + 1].code);
                if (!apostrophe)
                    closeAt = i == count - 1 && IsLetterOrDigit(c) ? i : i - 1;
            }
            if (closeAt == -2)
                return;
            GrowRecords(info.words, info.numWords + 1);
            MTX_WordInfo& word = info.words[static_cast<size_t>(info.numWords)];
            word.firstCharIndex = wordStart;
            word.lastCharIndex = closeAt;
            word.numChars = closeAt - wordStart + 1;
            word.textComponent = mrt::RefTo<MTX_TextBase>(&t);
            ++info.numWords;
            // `PlaceElement` compares this count with the visible word limit. It rises only when a
            // word is closed, so the elements of one word share the same count.
            ++wordCount;
            ++line.numWords;
            inWord = false;
        }

        // Extends, opens or draws the underline at the current element. One run is drawn as a
        // single line, as thick as its largest glyph asks for and at its lowest position.
        void PlacementLoop::Underline(const Decorated& d)
        {
            const MTX_CharacterInfo& r = d.r;
            const int32_t i = d.i;
            auto draw = [&](int32_t endIndex) {
                const MTX_CharacterInfo& e = chars[static_cast<size_t>(endIndex)];
                t.BuildLineDecoration(decorationIndex, underline.color, underline.start, Vector3(e.topRightCorner.x, underline.baseline, 0.0f),
                                      underline.startScale, e.glyphScale, underline.largestScale, xScale);
                underline.open = false;
                underline.baseline = MTX_TextBase::LargePositiveFloat;
                underline.largestScale = 0.0f;
            };
            if ((r.styleBits & StyleUnderline) == 0)
            {
                // The style ended before this element, so the line ends at the previous one.
                if (underline.open && i > 0)
                    draw(i - 1);
                return;
            }
            if (!IsWhiteOrZeroWidth(d.c))
            {
                underline.largestScale = std::max(underline.largestScale, r.glyphScale);
                // Baselines of two pages cannot be compared, so the lowest position is searched
                // afresh on a new page.
                if (r.pageIndex != underline.lastPage)
                    underline.baseline = MTX_TextBase::LargePositiveFloat;
                // The underline position is negative below the baseline: a baseline of -10, a
                // scale of 0.4 and a position of -10 give -14.
                underline.baseline = std::min(underline.baseline, r.baselineY + underline.largestScale * baseFace.underlinePosition);
                underline.lastPage = r.pageIndex;
            }
            if (!underline.open && !d.refusesStart)
            {
                underline.open = true;
                underline.startScale = r.glyphScale;
                // A run that opens on white space has no largest scale yet and takes this
                // element's.
                if (underline.largestScale == 0.0f)
                    underline.largestScale = r.glyphScale;
                underline.start = Vector3(r.bottomLeftCorner.x, underline.baseline, 0.0f);
                underline.color = r.underlineTint;
            }
            if (!underline.open)
                return;
            if (count == 1)
                draw(i);
            else if (i == d.lastOnLine || i >= d.lastVisible)
                draw(IsWhiteOrZeroWidth(d.c) ? d.lastVisible : i);
            else if (!d.decorated)
                draw(i - 1);
            else if (i == count - 1)
            {
            }
            else if (!SameColor(chars[static_cast<size_t>(i) + 1].underlineTint, underline.color))
                draw(i);
        }

        // Works as the underline does, but also ends a run where size, baseline or font changes,
        // since the line has to cross each glyph at the right height.
        void PlacementLoop::Strike(const Decorated& d)
        {
            const MTX_CharacterInfo& r = d.r;
            const int32_t i = d.i;
            // An element without a font uses the position of the base font.
            const float strikeOffset = r.font ? r.font->faceMetrics->strikePosition : baseFace.strikePosition;
            auto draw = [&](int32_t endIndex) {
                const MTX_CharacterInfo& e = chars[static_cast<size_t>(endIndex)];
                const float y = strikeOffset * strike.scale + e.baselineY;
                t.BuildLineDecoration(decorationIndex, strike.color, strike.start, Vector3(e.topRightCorner.x, y, 0.0f), strike.scale, strike.scale,
                                      strike.scale, xScale);
                strike.open = false;
            };
            if ((r.styleBits & StyleStrikethrough) == 0)
            {
                if (strike.open && i > 0)
                    draw(i - 1);
                return;
            }
            if (!strike.open && !d.refusesStart)
            {
                strike.open = true;
                strike.size = r.size;
                strike.scale = r.glyphScale;
                strike.start = Vector3(r.bottomLeftCorner.x, strikeOffset * strike.scale + r.baselineY, 0.0f);
                strike.color = r.strikeTint;
                strike.baseline = r.baselineY;
            }
            if (!strike.open)
                return;
            if (count == 1)
                draw(i);
            else if (i == d.lastOnLine)
                draw(IsWhiteOrZeroWidth(d.c) ? d.lastVisible : i);
            else
            {
                bool ended = false;
                if (i < count - 1)
                {
                    const MTX_CharacterInfo& next = chars[static_cast<size_t>(i) + 1];
                    // The next element has not been placed yet, while the stored baseline has. The
                    // offset of the current one is added so that both are compared in the same
                    // coordinates.
                    const bool resized = next.size != strike.size || !Math::NearlyEqual(next.baselineY + d.offset.y, strike.baseline);
                    if (resized || next.font.Get() != r.font.Get())
                    {
                        draw(resized && strikeAtLastVisible && i > d.lastVisible ? d.lastVisible : i);
                        ended = true;
                    }
                }
                // An element beyond the limits is not struck through, so the line stops before it,
                // unless it was drawn just above.
                if (!ended && !d.decorated && i > 0)
                    draw(i - 1);
            }
        }

        // Gathers a box around neighbouring elements of one highlight colour and draws it where
        // the colour, the style, the line or the visible part ends.
        void PlacementLoop::Highlight(const Decorated& d)
        {
            const MTX_CharacterInfo& r = d.r;
            auto draw = [&] {
                t.BuildHighlight(decorationIndex, highlight.color, highlight.boxMin, highlight.boxMax);
                highlight.open = false;
            };
            if ((r.styleBits & StyleHighlight) == 0)
            {
                if (highlight.open)
                    draw();
                return;
            }
            if (!highlight.open && !d.refusesStart)
            {
                highlight.open = true;
                // The box starts inside out, so the first element's bounds replace it.
                highlight.boxMin = Vector3(MTX_TextBase::LargePositiveVector2.x, MTX_TextBase::LargePositiveVector2.y, 0.0f);
                highlight.boxMax = Vector3(MTX_TextBase::LargeNegativeVector2.x, MTX_TextBase::LargeNegativeVector2.y, 0.0f);
                highlight.color = r.markTint;
            }
            if (!highlight.open)
                return;
            if (SameColor(r.markTint, highlight.color))
            {
                highlight.boxMin.x = std::min(highlight.boxMin.x, r.bottomLeftCorner.x);
                highlight.boxMin.y = std::min(highlight.boxMin.y, r.descent);
                highlight.boxMax.x = std::max(highlight.boxMax.x, r.topRightCorner.x);
                highlight.boxMax.y = std::max(highlight.boxMax.y, r.ascent);
            }
            else
            {
                // Two colours meet halfway between the elements: a right edge of 100 and a left
                // edge of 104 put the border at 102. The next box begins there, so no strip is
                // left between them.
                highlight.boxMax.x = (highlight.boxMax.x + r.bottomLeftCorner.x) * 0.5f;
                highlight.boxMin.y = std::min(highlight.boxMin.y, r.descent);
                highlight.boxMax.y = std::max(highlight.boxMax.y, r.ascent);
                t.BuildHighlight(decorationIndex, highlight.color, highlight.boxMin, highlight.boxMax);
                highlight.boxMin = highlight.boxMax;
                highlight.boxMax = Vector3(r.topRightCorner.x, r.descent, 0.0f);
                highlight.color = r.markTint;
            }
            if (count == 1 || d.i == d.lastOnLine || d.i >= d.lastVisible || !d.decorated)
                draw();
        }
    }

    // Places the finished layout, fills in the totals and passes the result on. It runs once per
    // build, since it follows only a run that needs no restart.
    TextGeometryBuilder::Outcome TextGeometryBuilder::PlaceAndOutput(Pass& p)
    {
        TextLayoutInfo& info = *t.layoutInfo;
        int32_t lastLine = 0;
        int32_t wordCount = 0;
        PlacementLoop(t, policy, p.shownPage, p.frozenDescent).Run(lastLine, wordCount);

        // Final counts.
        info.numChars = t.charCount;
        info.numSprites = t.spriteCount;
        info.numLines = lastLine + 1;
        // A text without a closed word still reports one.
        info.numWords = wordCount == 0 ? 1 : wordCount;
        info.numPages = t.pageNumber + 1;

        // In any other mode the buffers are filled but not uploaded here. Listeners are told of
        // the rebuild either way.
        if (t.meshUpdateMode == 255)
            policy.Upload();
        MTX_ChangeNotifications::TextRebuilt(mrt::RefTo<Object>(&t));
        return Outcome::Finished;
    }
}
