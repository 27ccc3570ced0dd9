// The text base's measuring pass: how wide and how tall the text wants to
// be at a size and a width limit. It walks the code points with the same
// per-element rules as the layout but keeps only the two sizes; no line,
// word or page records and no vertices are written. Its re-runs (auto-fit
// steps, a soft hyphen chosen as the break) are the turns of one loop.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "managed/engine/Debug.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/LineBreakRules.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        namespace Chars = UI::UnicodeChars;
        namespace Breaks = LineBreakRules;
        using Math = MTX_TextMath;

        constexpr float kUnsetLineHeight = MTX_TextBase::LargeNegativeFloat;
        // More passes than this give the auto-fit search up.
        constexpr int32_t kMeasurePassLimit = 21;

        bool InSet(const mrt::Ref<LineBreakSets::CharacterSet>& set, int32_t c) { return set && set->ContainsKey(c); }

        // Rounded up to the next hundredth (an exact value gains 0.01).
        float Hundredths(float value) { return std::trunc(value * 100.0f + 1.0f) / 100.0f; }

        struct MeasureRequest
        {
            bool fixedSize = true;
            float fontSize = 0.0f;
            float widthLimit = 0.0f;
            float heightLimit = 0.0f;
        };

        // One run of the pass. Run answers the result, or nothing when the
        // request was changed for another run.
        class MeasureRun
        {
        public:
            MeasureRun(MTX_TextBase& text, MeasureRequest& request) : t(text), q(request) {}
            std::optional<Vector2> Run();

        private:
            // The shrink step: a narrower width, else a smaller size.
            std::optional<Vector2> Shrink();
            // The pass limit, else the snapped size for the next run.
            std::optional<Vector2> NextSize(float size);
            bool LineDropDelta(float& delta) const
            {
                if (t.lineNumber <= 0 || Math::NearlyEqual(t.maxLineAscent, t.lineStartAscent) || t.lineHeight != kUnsetLineHeight)
                    return false;
                delta = t.maxLineAscent - t.lineStartAscent;
                return true;
            }
            void RecordBreak(int32_t i)
            {
                t.SaveWrapState(lastBreakState, i, t.charCount);
                beforeFirstBreak = false;
                t.wrapAnywhere = false;
            }
            void BreakOpportunity(int32_t c, int32_t i);
            // The prepared code after the current element; 0 past the records.
            uint32_t NextPreparedCode() const
            {
                const size_t next = static_cast<size_t>(t.charCount) + 1;
                return next < t.layoutInfo->characters.size() ? t.layoutInfo->characters[next].code : 0u;
            }

            MTX_TextBase& t;
            MeasureRequest& q;
            float lineWidthSum = 0.0f;
            float widestLine = 0.0f;
            float textHeight = 0.0f;
            float lastRightEdge = 0.0f;
            WordWrapState lineStartState;
            WordWrapState lastBreakState;
            int32_t lastBreakIndex = 0;
            bool breakAtLast = false;
            bool beforeFirstBreak = true;
            mrt::Ref<LineBreakSets> breakSets;
            bool breakSetsRead = false;
        };

        std::optional<Vector2> MeasureRun::NextSize(float size)
        {
            if (t.autoFitPasses >= kMeasurePassLimit)
                return Vector2(lineWidthSum, textHeight);
            q.fontSize = std::trunc(size * 20.0f + 0.5f) / 20.0f;
            q.fixedSize = false;
            return std::nullopt;
        }

        std::optional<Vector2> MeasureRun::Shrink()
        {
            // The layout's squeeze step, so both searches agree.
            if (t.StepWidthSqueeze())
            {
                t.autoFitPasses = 0;
                return std::nullopt;
            }
            t.autoFitUpper = q.fontSize;
            return NextSize(std::max(q.fontSize - std::max((q.fontSize - t.autoFitLower) * 0.5f, 0.05f), t.autoFitMin));
        }

        void MeasureRun::BreakOpportunity(int32_t c, int32_t i)
        {
            if (Breaks::IsBreaking(c) && !t.noBreak && !Breaks::IsNoBreakCharacter(c))
            {
                RecordBreak(i);
                return;
            }
            if (Breaks::IsIdeographic(c) && !t.noBreak)
            {
                if (!breakSetsRead)
                {
                    breakSets = MTX_SettingsData::get_LineBreakSets();
                    breakSetsRead = true;
                }
                const bool hasNext = t.charCount < t.totalCharacterCount - 1;
                if (beforeFirstBreak || breakAtLast)
                    RecordBreak(i);
                else if (breakSets && InSet(breakSets->noBreakAfter, c))
                    beforeFirstBreak = false;
                else if (hasNext && breakSets && InSet(breakSets->noBreakBefore, NextPreparedCode()))
                    beforeFirstBreak = false;
                else if (hasNext)
                    RecordBreak(i);
                else
                    beforeFirstBreak = false;
                return;
            }
            if (beforeFirstBreak || t.wrapAnywhere || breakAtLast)
                t.SaveWrapState(lastBreakState, i, t.charCount);
        }

        std::optional<Vector2> MeasureRun::Run()
        {
            // ---- set-up ----
            if (!Object::op_Implicit(t.fontAsset) || !t.fontAsset->glyphDictionary)
            {
                Debug::LogWarning(mrt::String::Concat(mrt::Str("The text cannot be measured without a font asset and its glyphs; instance id: "),
                                                      mrt::Str(std::to_string(t.GetInstanceID()).c_str())),
                                  mrt::RefTo<Object>(&t));
                return Vector2(0.0f, 0.0f);
            }
            if (!t.codePoints || t.codePoints->Length() == 0 || (*t.codePoints)[0] == 0)
                return Vector2(0.0f, 0.0f);
            mrt::Array<int32_t>& cps = *t.codePoints;
            const std::vector<MTX_CharacterInfo>& prepared = t.layoutInfo->characters;

            t.activeFont = t.fontAsset;
            t.activeMaterial = t.sharedMaterial;
            t.activeMaterialIndex = 0;
            t.materialRefStack.SetDefault(MaterialReference(0, t.fontAsset, nullptr, t.sharedMaterial, t.materialPadding));
            if (static_cast<int32_t>(t.layoutCharacters.size()) < t.totalCharacterCount)
                t.layoutCharacters.resize(static_cast<size_t>(t.totalCharacterCount > 1024 ? t.totalCharacterCount + 256
                                                                                           : Mathf::NextPowerOfTwo(t.totalCharacterCount)));
            const float projection = t.flatProjection ? 1.0f : 0.1f;
            const MTX_FaceMetrics& baseFace = *t.fontAsset->faceMetrics;
            const float baseFontScale = q.fontSize / baseFace.designSize * baseFace.metricScale * projection;
            t.fontScale = baseFontScale;
            t.fontScaleFactor = 1.0f;
            t.activeFontSize = q.fontSize;
            t.sizeStack.SetDefault(q.fontSize);
            t.activeStyleBits = t.styleBits;
            t.activeAlignment = t.alignment;
            t.alignmentStack.SetDefault(t.alignment);
            t.baselineShift = 0.0f;
            t.baselineStack.Clear();
            t.lineDrop = 0.0f;
            t.lineHeight = kUnsetLineHeight;
            const float faceLineGap = baseFace.lineAdvance - (baseFace.ascent - baseFace.descent);
            t.activeLetterGap = t.monoAdvance = 0.0f;
            t.cursorX = 0.0f;
            t.lineIndent = t.tagIndent = 0.0f;
            t.indentStack.SetDefault(0.0f);
            t.noParseActive = false;
            t.charCount = t.lineFirstChar = 0;
            t.maxLineAscent = MTX_TextBase::LargeNegativeFloat;
            t.maxLineDescent = MTX_TextBase::LargePositiveFloat;
            t.lineNumber = 0;
            t.marginLeftAbs = t.marginRightAbs = 0.0f;
            t.layoutWidthLimit = -1.0f;
            t.isSizePass = true;
            t.maxAscent = t.maxDescent = 0.0f;
            t.SaveWrapState(lineStartState, 0, 0);
            ++t.autoFitPasses;
            const float available = q.widthLimit + 0.0001f;

            // ---- per element ----
            const int32_t length = cps.Length();
            const int32_t records = static_cast<int32_t>(std::min(prepared.size(), t.layoutCharacters.size()));
            for (int32_t i = 0; i < length && cps[i] != 0; ++i)
            {
                if (t.charCount >= records)
                    break;
                int32_t c = cps[i];
                const MTX_CharacterInfo& pre = prepared[static_cast<size_t>(t.charCount)];
                t.TakePreparedElement(pre);
                const int32_t rememberedMaterial = t.activeMaterialIndex;
                if (t.SkipTag(c, i))
                    continue;

                const bool isSprite = t.activeElementKind == 1;
                const float smallCaps = isSprite ? 1.0f : t.ApplyCaseStyles(c);

                MTX_CharacterInfo& r = t.layoutCharacters[static_cast<size_t>(t.charCount)];
                float elementScale = 0.0f;
                if (!isSprite)
                {
                    t.activeElement = pre.textElement;
                    if (!t.activeElement)
                        continue;
                    t.activeMaterialIndex = pre.materialSlot;
                    const MTX_FaceMetrics& face = *t.activeFont->faceMetrics;
                    t.fontScale = smallCaps * t.activeFontSize / face.designSize * face.metricScale * projection;
                    r.elementKind = TextElementKind::Glyph;
                    elementScale = t.fontScale * t.fontScaleFactor * t.activeElement->scale;
                }
                else
                {
                    t.activeSpriteSheet = pre.spriteSheet;
                    t.activeSpriteIndex = pre.spriteNumber;
                    mrt::Ref<MTX_SpriteRecord> sprite = (*t.activeSpriteSheet->spriteRecords)[t.activeSpriteIndex];
                    if (!sprite)
                        continue;
                    t.activeElement = sprite;
                    if (c == '<')
                        c = 0xE000 + t.activeSpriteIndex;
                    t.activeFont = t.fontAsset;
                    const float scale = t.activeFontSize / baseFace.designSize * baseFace.metricScale * projection;
                    r.elementKind = TextElementKind::Sprite;
                    r.glyphScale = scale;
                    t.activeMaterialIndex = rememberedMaterial;
                    elementScale = scale * baseFace.ascent / sprite->height * sprite->scale;
                }
                const MTX_ElementRecord& g = *t.activeElement;
                const MTX_FaceMetrics& face = *t.activeFont->faceMetrics;
                r.code = Breaks::Unit(c);
                const float advanceScale = c == Breaks::kSoftHyphen ? 0.0f : elementScale;

                // Only the advance of a pair's adjustment counts here.
                float pairAdvance = 0.0f;
                if (t.pairAdjust && t.activeFont->pairDictionary)
                {
                    mrt::Ref<GlyphPairRecord> pair;
                    if (t.charCount < t.totalCharacterCount - 1 &&
                        t.activeFont->pairDictionary->TryGetValue(GlyphPairKey(static_cast<uint32_t>(c), NextPreparedCode()).key, pair))
                        pairAdvance += pair->get_firstAdjustment().advanceX;
                    if (t.charCount > 0 &&
                        t.activeFont->pairDictionary->TryGetValue(
                            GlyphPairKey(t.layoutCharacters[static_cast<size_t>(t.charCount) - 1].code, static_cast<uint32_t>(c)).key, pair))
                        pairAdvance += pair->get_secondAdjustment().advanceX;
                }

                float centring = 0.0f;
                if (t.monoAdvance != 0.0f)
                {
                    centring = t.monoAdvance * 0.5f - advanceScale * (g.width * 0.5f + g.bearingX);
                    t.cursorX += centring;
                }
                const float boldFactor = !isSprite && !pre.usesAlternateFace && ((t.activeStyleBits | t.styleBits) & StyleBold) != 0
                                             ? 1.0f + t.activeFont->boldAdvancePercent * 0.01f
                                             : 1.0f;
                r.baselineY = t.baselineShift - t.lineDrop;

                const float k = isSprite ? r.glyphScale : advanceScale / smallCaps;
                float ascender = face.ascent * k + t.baselineShift;
                const float descender = face.descent * k + t.baselineShift;
                r.ascent = ascender - t.lineDrop;
                r.descent = descender - t.lineDrop;
                t.maxLineAscent = std::max(t.maxLineAscent, ascender);
                t.maxLineDescent = std::min(t.maxLineDescent, descender);
                if ((t.activeStyleBits & (StyleSuperscript | StyleSubscript)) != 0)
                {
                    const float lineAscent = t.maxLineAscent;
                    t.maxLineAscent = std::max(t.maxLineAscent, (ascender - t.baselineShift) / face.scriptSizeFactor);
                    t.maxLineDescent = std::min(t.maxLineDescent, (descender - t.baselineShift) / face.scriptSizeFactor);
                    ascender = lineAscent;
                }
                if (t.lineNumber == 0)
                    t.maxAscent = std::max(t.maxAscent, ascender);

                // Width test of a visible element.
                const bool isTab = c == 9;
                if (isTab || isSprite || !Breaks::IsWhiteOrZeroWidth(c))
                {
                    float width = available - t.marginLeftAbs;
                    width = t.layoutWidthLimit != -1.0f ? std::min(width - t.marginRightAbs, t.layoutWidthLimit) : width - t.marginRightAbs;
                    lastRightEdge = t.cursorX + elementScale * g.advance * (1.0f - t.widthSqueeze);
                    const float limit = (t.activeAlignment & (AlignJustified | AlignJustifiedAllLines)) != 0 ? width * 1.05f : width;
                    if (lastRightEdge > limit)
                    {
                        if (t.wrap && t.charCount != t.lineFirstChar)
                        {
                            if (lastBreakState.breakIndex == lastBreakIndex || beforeFirstBreak)
                            {
                                if (!q.fixedSize && t.activeFontSize > t.autoFitMin)
                                    return Shrink();
                                if (!t.wrapAnywhere)
                                    t.wrapAnywhere = true;
                                else
                                    breakAtLast = true;
                            }
                            i = t.RestoreWrapState(lastBreakState);
                            if (cps[i] == Breaks::kSoftHyphen)
                            {
                                t.isTruncated = true;
                                cps[i] = '-';
                                q.fixedSize = true;
                                return std::nullopt;
                            }
                            float delta = 0.0f;
                            if (LineDropDelta(delta))
                            {
                                t.lineDrop += delta;
                                lastBreakState.lineOffset = t.lineDrop;
                                lastBreakState.lineStartAscent = t.maxLineAscent;
                            }
                            t.maxDescent = std::min(t.maxDescent, t.maxLineDescent - t.lineDrop);
                            t.lineFirstChar = t.charCount;
                            textHeight = t.maxAscent - t.maxDescent;
                            t.SaveWrapState(lineStartState, i, t.charCount - 1);
                            ++t.lineNumber;
                            if (t.lineHeight != kUnsetLineHeight)
                                t.lineDrop += t.lineHeight + baseFontScale * t.lineGap;
                            else
                            {
                                const MTX_CharacterInfo& first = t.layoutCharacters[static_cast<size_t>(t.charCount)];
                                const float a = first.ascent - first.baselineY;
                                t.lineDrop += a - t.maxLineDescent + baseFontScale * (faceLineGap + t.lineGap + t.lineGapShrink);
                                t.lineStartAscent = a;
                            }
                            lineWidthSum += t.cursorX;
                            t.maxLineAscent = MTX_TextBase::LargeNegativeFloat;
                            t.maxLineDescent = MTX_TextBase::LargePositiveFloat;
                            t.cursorX = t.tagIndent;
                            lastBreakIndex = i;
                            continue;
                        }
                        if (!q.fixedSize && q.fontSize > t.autoFitMin)
                            return Shrink();
                    }
                }

                // Line-drop correction.
                {
                    float delta = 0.0f;
                    if (!t.pageBreakPending && LineDropDelta(delta))
                    {
                        t.lineDrop += delta;
                        t.lineStartAscent = t.maxLineAscent;
                        lastBreakState.lineOffset = t.lineDrop;
                        lastBreakState.lineStartAscent = t.lineStartAscent;
                    }
                }

                // Advance.
                if (isTab)
                {
                    const float tab = advanceScale * face.tabAdvance;
                    const float stop = tab * std::ceil(t.cursorX / tab);
                    t.cursorX = t.cursorX < stop ? stop : t.cursorX + tab;
                }
                else
                {
                    const float a = t.monoAdvance != 0.0f
                                        ? t.monoAdvance - centring + advanceScale * (t.letterGap + t.activeFont->regularAdvanceOffset)
                                        : advanceScale * (pairAdvance + boldFactor * g.advance + t.letterGap + t.activeFont->regularAdvanceOffset);
                    t.cursorX += (1.0f - t.widthSqueeze) * (t.activeLetterGap + a);
                    if (Breaks::IsWhiteOrZeroWidth(c))
                        t.cursorX += advanceScale * t.wordGap;
                    if (c == 13)
                    {
                        lineWidthSum += t.cursorX;
                        widestLine = std::max(widestLine, lineWidthSum);
                        t.cursorX = t.tagIndent;
                        lineWidthSum = 0.0f;
                    }
                }

                // Line end.
                const bool last = t.charCount == t.totalCharacterCount - 1;
                if (c == 10 || last)
                {
                    float delta = 0.0f;
                    if (LineDropDelta(delta))
                        t.lineDrop += delta;
                    t.maxDescent = std::min(t.maxDescent, t.maxLineDescent - t.lineDrop);
                    t.lineFirstChar = t.charCount + 1;
                    if (last)
                        lineWidthSum = std::max(widestLine, lastRightEdge + lineWidthSum);
                    else
                    {
                        widestLine = std::max(widestLine, lastRightEdge + lineWidthSum);
                        lineWidthSum = 0.0f;
                    }
                    textHeight = t.maxAscent - t.maxDescent;
                    if (c == 10)
                    {
                        t.SaveWrapState(lineStartState, i, t.charCount);
                        t.SaveWrapState(lastBreakState, i, t.charCount);
                        ++t.lineNumber;
                        if (t.lineHeight != kUnsetLineHeight)
                            t.lineDrop += t.lineHeight + baseFontScale * (t.lineGap + t.paragraphGap);
                        else
                            t.lineDrop += ascender - t.maxLineDescent +
                                          baseFontScale * (faceLineGap + t.lineGap + t.paragraphGap + t.lineGapShrink);
                        t.maxLineAscent = MTX_TextBase::LargeNegativeFloat;
                        t.maxLineDescent = MTX_TextBase::LargePositiveFloat;
                        t.lineStartAscent = ascender;
                        t.cursorX = t.lineIndent + t.tagIndent;
                        ++t.charCount;
                        continue;
                    }
                }

                if (t.wrap || t.overflow == CutWithEllipsis || t.overflow == CutAtFit)
                    BreakOpportunity(c, i);
                ++t.charCount;
            }

            // ---- end of the pass ----
            if (!q.fixedSize && !t.wrapAnywhere && t.autoFitUpper - t.autoFitLower > 0.051f && q.fontSize < t.autoFitMax)
            {
                t.autoFitLower = q.fontSize;
                return NextSize(std::min(q.fontSize + std::max((t.autoFitUpper - q.fontSize) * 0.5f, 0.05f), t.autoFitMax));
            }
            t.wrapAnywhere = false;
            const Vector4 m = t.margins;
            return Vector2(Hundredths(lineWidthSum + std::max(m.x, 0.0f) + std::max(m.z, 0.0f)),
                           Hundredths(textHeight + std::max(m.y, 0.0f) + std::max(m.w, 0.0f)));
        }
    }

    Vector2 MTX_TextBase::MeasureText(bool fixedSize, float size, float widthLimit, float heightLimit)
    {
        // The size pass ends with every return, the pass limit's and an
        // error's too: a flag left on would keep the next preparation from
        // its material side and the tag parser from recording links.
        struct SizePassEnd
        {
            MTX_TextBase& text;
            ~SizePassEnd() { text.isSizePass = false; }
        } end{*this};
        MeasureRequest request{fixedSize, size, widthLimit, heightLimit};
        for (;;)
        {
            std::optional<Vector2> result = MeasureRun(*this, request).Run();
            if (result)
                return *result;
        }
    }

    // ---- size queries ----

    float MTX_TextBase::get_PreferredWidth()
    {
        if (preferredWidthDirty)
            preferredWidthCache = ComputePreferredWidth().x;
        return preferredWidthCache;
    }

    float MTX_TextBase::get_PreferredHeight()
    {
        if (preferredHeightDirty)
            preferredHeightCache = ComputePreferredHeight();
        return preferredHeightCache;
    }

    float MTX_TextBase::ComputePreferredWidth(Vector2 limits)
    {
        StartSizeSearch();
        return MeasureText(true, MeasuringSize(), limits.x, limits.y).x;
    }

    float MTX_TextBase::ComputePreferredHeight(Vector2 limits)
    {
        StartSizeSearch();
        return MeasureText(true, MeasuringSize(), limits.x, limits.y).y;
    }

    Vector2 MTX_TextBase::MeasurePreferredSize()
    {
        ParseForSizePass();
        const float width = ComputePreferredWidth().x;
        return Vector2(width, ComputePreferredHeight());
    }

    Vector2 MTX_TextBase::MeasurePreferredSize(const mrt::Ref<mrt::String>& value) { return MeasurePreferredSize(value, LargePositiveVector2.x, LargePositiveVector2.y); }

    Vector2 MTX_TextBase::MeasurePreferredSize(const mrt::Ref<mrt::String>& value, float width, float height)
    {
        isSizePass = true;
        CopyInputToCharBuffer(value, codePoints);
        PrepareCharacterArrays(codePoints);
        const Vector2 size = MeasureWithin(width, height);
        // The code points now hold the other string: the next update parses
        // the component's own text again.
        inputDirty = true;
        return size;
    }

    Vector2 MTX_TextBase::MeasureWithin(float width, float height)
    {
        StartSizeSearch();
        const float x = MeasureText(true, MeasuringSize(), width, height).x;
        StartSizeSearch();
        const float y = MeasureText(true, MeasuringSize(), width, height).y;
        return Vector2(x, y);
    }

    // ---- drawn bounds ----

    namespace
    {
        struct Extent
        {
            Vector2 min = MTX_TextBase::LargePositiveVector2;
            Vector2 max = MTX_TextBase::LargeNegativeVector2;
            void Include(float left, const MTX_CharacterInfo& r)
            {
                min = Vector2(std::min(min.x, left), std::min(min.y, r.descent));
                max = Vector2(std::max(max.x, r.nextPenX), std::max(max.y, r.ascent));
            }
            Bounds ToBounds() const
            {
                const Vector2 centre = (min + max) / 2.0f;
                const Vector2 size = max - min;
                return Bounds(Vector3(centre.x, centre.y, 0.0f), Vector3(size.x, size.y, 0.0f));
            }
        };
    }

    Bounds MTX_TextBase::GetCharacterBounds()
    {
        if (!layoutInfo || static_cast<int32_t>(layoutInfo->characters.size()) < layoutInfo->numChars)
            return Bounds();
        Extent e;
        for (int32_t i = 0; i < layoutInfo->numChars; ++i)
        {
            const MTX_CharacterInfo& r = layoutInfo->characters[static_cast<size_t>(i)];
            if (r.shown)
                e.Include(r.bottomLeftCorner.x, r);
        }
        return e.ToBounds();
    }

    Bounds MTX_TextBase::GetCharacterBounds(bool onlyVisible)
    {
        if (!layoutInfo)
            return Bounds();
        Extent e;
        const int32_t n = std::min(layoutInfo->numChars, static_cast<int32_t>(layoutInfo->characters.size()));
        for (int32_t i = 0; i < n; ++i)
        {
            const MTX_CharacterInfo& r = layoutInfo->characters[static_cast<size_t>(i)];
            if (onlyVisible && (i > visibleCharacterCount || r.lineIndex > visibleLineCount))
                break;
            if (onlyVisible && !r.shown)
                continue;
            e.Include(r.penX, r);
        }
        return e.ToBounds();
    }

    Vector2 MTX_TextBase::GetDrawnSize()
    {
        const Vector3 size = GetCharacterBounds().get_size();
        return Vector2(size.x, size.y);
    }

    Vector2 MTX_TextBase::GetDrawnSize(bool onlyVisible)
    {
        const Vector3 size = GetCharacterBounds(onlyVisible).get_size();
        return Vector2(size.x, size.y);
    }
}
