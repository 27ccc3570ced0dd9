// The text base's measuring pass: how wide and how tall the text wants to
// be at a size and a width limit. It walks the code points through the
// per-element steps it shares with the layout (ElementSteps.h) but keeps
// only the two sizes; no line, word or page records and no vertices are
// written. Its re-runs (auto-fit
// steps, a soft hyphen chosen as the break) are the turns of one loop.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "managed/engine/Debug.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/ElementSteps.h"
#include "managed/text-mesh/components/LineBreakRules.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        namespace Chars = UI::UnicodeChars;
        namespace Breaks = LineBreakRules;
        namespace Steps = ElementSteps;
        using Math = MTX_TextMath;

        constexpr float kUnsetLineHeight = MTX_TextBase::LargeNegativeFloat;
        // More passes than this give the auto-fit search up.
        constexpr int32_t kMeasurePassLimit = 21;

        // Rounded up to the next hundredth (an exact value gains 0.01).
        float Hundredths(float value) { return std::trunc(value * 100.0f + 1.0f) / 100.0f; }

        // What one run hands to the next. NextSize and the soft-hyphen restart rewrite it, and
        // MeasureText keeps it alive across the turns of its loop.
        struct MeasureRequest
        {
            // While true, neither Shrink nor the growth step in EndRun is reached, so the text is
            // measured at exactly fontSize.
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
            // Holds references only. MeasureText makes a new object for each run, so the sums and
            // break states below start fresh, while whatever must outlast a run lives in the text
            // or the request.
            MeasureRun(MTX_TextBase& text, MeasureRequest& request) : t(text), q(request) {}
            std::optional<Vector2> Run();

        private:
            // What a step leaves to the pass: the next step, the next code
            // point, or the end of the run with `result`.
            enum class Flow
            {
                // Next goes on within the same code point. Skip leaves it to the loop's own ++i,
                // so a step that moved i back resumes at the code point after the restored one.
                // Stop makes Run return `result`.
                Next,
                Skip,
                Stop,
            };

            // The run's set-up; false where the run ends there.
            bool StartRun();
            Flow MeasureElement(int32_t& i);
            // The width test of a visible element; a wrap starts the next line.
            Flow FitWidth(const Steps::Element& e, int32_t& i);
            void Advance(const Steps::Element& e, const GlyphAdjustment& adjust, float centring, bool isTab);
            Flow EndLine(float ascender, int32_t c, int32_t i);
            std::optional<Vector2> EndRun();
            // The shrink step: a narrower width, else a smaller size.
            std::optional<Vector2> Shrink();
            // The pass limit, else the snapped size for the next run.
            std::optional<Vector2> NextSize(float size);
            // An empty value is not a failure: it ends this run and asks MeasureText for another
            // one.
            Flow StopWith(std::optional<Vector2> value)
            {
                result = value;
                return Flow::Stop;
            }
            // How far the current line must move down because an element taller than the line's
            // start ascent joined it: ascents of 14 against 10 give 4. The first line has no line
            // above to clear, and a line height that has been set takes the place of this
            // correction.
            bool LineDropDelta(float& delta) const
            {
                if (t.lineNumber <= 0 || Math::NearlyEqual(t.maxLineAscent, t.lineStartAscent) || t.lineHeight != kUnsetLineHeight)
                    return false;
                delta = t.maxLineAscent - t.lineStartAscent;
                return true;
            }

            MTX_TextBase& t;
            MeasureRequest& q;
            std::optional<Vector2> result;
            // `projection` and `baseFontScale` are fixed for the run; `available` is the width
            // limit with its tolerance.
            float projection = 1.0f, baseFontScale = 0.0f, faceLineGap = 0.0f, available = 0.0f;
            // Upper bound for charCount, valid for both record arrays.
            int32_t records = 0;
            WordWrapState lineStartState;
            WordWrapState lastBreakState;
            Steps::LineBreaks breaks;
            // Code point index of the last wrap. Meeting the same index again means that going
            // back to the break gained nothing.
            int32_t lastBreakIndex = 0;
            // lineWidthSum adds up the wrapped lines of the current paragraph and widestLine keeps
            // the widest finished one, so the width reported is that of the unwrapped paragraph.
            // lastRightEdge moves only with width-tested elements, which keeps trailing spaces out
            // of it.
            float lineWidthSum = 0.0f, widestLine = 0.0f, textHeight = 0.0f, lastRightEdge = 0.0f;
        };

        // At the pass limit the sums gathered so far become the answer, without margins or
        // rounding. Otherwise the size is snapped to the nearest 0.05: 12.37 becomes 12.35 and
        // 12.38 becomes 12.4.
        std::optional<Vector2> MeasureRun::NextSize(float size)
        {
            if (t.autoFitPasses >= kMeasurePassLimit)
                return Vector2(lineWidthSum, textHeight);
            q.fontSize = std::trunc(size * 20.0f + 0.5f) / 20.0f;
            q.fixedSize = false;
            return std::nullopt;
        }

        // Callers check fixedSize first, so this runs only during a size search. A successful
        // squeeze step keeps the font size and resets the pass count, giving the narrower width a
        // full set of passes.
        std::optional<Vector2> MeasureRun::Shrink()
        {
            // The layout's squeeze step, so both searches agree.
            if (t.StepWidthSqueeze())
            {
                t.autoFitPasses = 0;
                return std::nullopt;
            }
            // The size that did not fit becomes the upper bound, and the next try lies halfway to
            // the lower one: 20 with a lower bound of 10 gives 15. The step is at least 0.05, so
            // the search keeps moving, and the result never drops below autoFitMin.
            t.autoFitUpper = q.fontSize;
            return NextSize(std::max(q.fontSize - std::max((q.fontSize - t.autoFitLower) * 0.5f, 0.05f), t.autoFitMin));
        }

        // Puts every piece of text state the walk reads back to its start, since an earlier run
        // may have stopped in the middle of a line, a tag or another font. Where it returns false,
        // `result` is already a zero size, so MeasureText ends instead of looping.
        bool MeasureRun::StartRun()
        {
            if (!Object::op_Implicit(t.fontAsset) || !t.fontAsset->glyphDictionary)
            {
                Debug::LogWarning(mrt::String::Concat(mrt::Str("The text cannot be measured without a font asset and its glyphs; instance id: "),
                                                      mrt::Str(std::to_string(t.GetInstanceID()).c_str())),
                                  mrt::RefTo<Object>(&t));
                result = Vector2(0.0f, 0.0f);
                return false;
            }
            // A zero code point ends the text, so one in first place means an empty text.
            if (!t.codePoints || t.codePoints->Length() == 0 || (*t.codePoints)[0] == 0)
            {
                result = Vector2(0.0f, 0.0f);
                return false;
            }
            t.activeFont = t.fontAsset;
            t.activeMaterial = t.sharedMaterial;
            t.activeMaterialIndex = 0;
            t.materialRefStack.SetDefault(MaterialReference(0, t.fontAsset, nullptr, t.sharedMaterial, t.materialPadding));
            // Grows the pass's own records and never shrinks them: 300 characters reserve 512, and
            // 1500 reserve 1756.
            if (static_cast<int32_t>(t.layoutCharacters.size()) < t.totalCharacterCount)
                t.layoutCharacters.resize(static_cast<size_t>(t.totalCharacterCount > 1024 ? t.totalCharacterCount + 256
                                                                                           : Mathf::NextPowerOfTwo(t.totalCharacterCount)));
            projection = t.flatProjection ? 1.0f : 0.1f;
            const MTX_FaceMetrics& baseFace = *t.fontAsset->faceMetrics;
            // Design units to text units. With a design size of 90 and a metric scale of 1, size
            // 36 gives 0.4 in the flat projection and 0.04 otherwise.
            baseFontScale = q.fontSize / baseFace.designSize * baseFace.metricScale * projection;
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
            // LineDropDelta compares against this exact value to tell whether a line height has
            // been set.
            t.lineHeight = kUnsetLineHeight;
            // The part of the line advance that ascent and descent do not fill: an advance of 110
            // with ascent 80 and descent -20 leaves 10.
            faceLineGap = baseFace.lineAdvance - (baseFace.ascent - baseFace.descent);
            t.activeLetterGap = t.monoAdvance = 0.0f;
            t.cursorX = 0.0f;
            t.lineIndent = t.tagIndent = 0.0f;
            t.indentStack.SetDefault(0.0f);
            t.noParseActive = false;
            t.charCount = t.lineFirstChar = 0;
            // Opposite extremes, so that the first element measured replaces both.
            t.maxLineAscent = MTX_TextBase::LargeNegativeFloat;
            t.maxLineDescent = MTX_TextBase::LargePositiveFloat;
            t.lineNumber = 0;
            t.marginLeftAbs = t.marginRightAbs = 0.0f;
            t.layoutWidthLimit = -1.0f;
            // Raised again by each run; MeasureText drops it on the way out.
            t.isSizePass = true;
            t.maxAscent = t.maxDescent = 0.0f;
            // Must follow the resets above, as it saves the state they leave.
            t.SaveWrapState(lineStartState, 0, 0);
            ++t.autoFitPasses;
            // The small surplus keeps a line that matches the limit from wrapping over a rounding
            // difference.
            available = q.widthLimit + 0.0001f;
            // MeasureElement indexes the prepared records and the pass's own with the same
            // charCount and does no check itself, so the shorter array sets the limit.
            records = static_cast<int32_t>(std::min(t.layoutInfo->characters.size(), t.layoutCharacters.size()));
            return true;
        }

        std::optional<Vector2> MeasureRun::Run()
        {
            if (!StartRun())
                return result;
            mrt::Array<int32_t>& cps = *t.codePoints;
            const int32_t length = cps.Length();
            for (int32_t i = 0; i < length && cps[i] != 0; ++i)
            {
                if (t.charCount >= records)
                    break;
                // i goes by reference because a tag can move it forward and a wrap moves it back.
                if (MeasureElement(i) == Flow::Stop)
                    return result;
            }
            return EndRun();
        }

        // Reached when the walk ends without a stop, so the current size counts as fitting.
        std::optional<Vector2> MeasureRun::EndRun()
        {
            // The size becomes the lower bound and the next try lies halfway to the upper one: 20
            // with an upper bound of 40 gives 30. The search ends once the bounds are within
            // 0.051, just over the 0.05 snap. A run that had to break inside words does not grow
            // either.
            if (!q.fixedSize && !t.wrapAnywhere && t.autoFitUpper - t.autoFitLower > 0.051f && q.fontSize < t.autoFitMax)
            {
                t.autoFitLower = q.fontSize;
                return NextSize(std::min(q.fontSize + std::max((t.autoFitUpper - q.fontSize) * 0.5f, 0.05f), t.autoFitMax));
            }
            // Cleared here so that the next measurement starts by keeping words whole.
            t.wrapAnywhere = false;
            // Negative margins count as zero. A text 100 wide with left 4 and right -3 gives 104,
            // which Hundredths turns into 104.01.
            const Vector4 m = t.margins;
            return Vector2(Hundredths(lineWidthSum + std::max(m.x, 0.0f) + std::max(m.z, 0.0f)),
                           Hundredths(textHeight + std::max(m.y, 0.0f) + std::max(m.w, 0.0f)));
        }

        // Handles one code point: tag, choice of glyph or sprite, vertical extent, width test,
        // advance, line end, break offer. The order matters: the width test needs the cursor still
        // in front of the element, the break offer needs it behind.
        MeasureRun::Flow MeasureRun::MeasureElement(int32_t& i)
        {
            int32_t c = (*t.codePoints)[i];
            // `pre` is the prepared record and is only read; `r` below is this pass's own record,
            // so measuring leaves the layout's records alone.
            const MTX_CharacterInfo& pre = t.layoutInfo->characters[static_cast<size_t>(t.charCount)];
            t.TakePreparedElement(pre);
            // Taken before SkipTag, so ChooseElement gets the material index as it stood before
            // any tag was looked at.
            const int32_t rememberedMaterial = t.activeMaterialIndex;
            // charCount stays as it is, so a tag takes up no record.
            if (t.SkipTag(c, i))
                return Flow::Skip;
            MTX_CharacterInfo& r = t.layoutCharacters[static_cast<size_t>(t.charCount)];
            Steps::Element e;
            if (!Steps::ChooseElement(t, Steps::ElementPass::Measure, pre, r, rememberedMaterial, projection, c, e))
                return Flow::Skip;
            // From here on the code is the one ChooseElement settled on, which may differ from the
            // code point read.
            c = e.code;
            const MTX_ElementRecord& g = *e.glyph;
            // Only the advance of a pair's adjustment counts here.
            const GlyphAdjustment adjust = Steps::PairAdjustment(t, c, t.layoutCharacters);
            float centring = 0.0f;
            if (t.monoAdvance != 0.0f)
            {
                // Centres the glyph in its fixed cell. For a cell of 10, scale 1, width 6 and
                // bearing 1 the shift is 5 - 4 = 1; Advance takes the same 1 off again, so the
                // cell still adds 10 in total.
                centring = t.monoAdvance * 0.5f - e.advanceScale * (g.width * 0.5f + g.bearingX);
                t.cursorX += centring;
            }
            r.baselineY = t.baselineShift - t.lineDrop;
            const Steps::VerticalExtent v = Steps::MeasureVertical(t, Steps::ElementPass::Measure, e, r);

            const bool isTab = c == 9;
            // Spaces and zero-width characters skip the test, so they may hang over the edge
            // without causing a wrap. Tabs and sprites are tested.
            if (isTab || e.isSprite || !Breaks::IsWhiteOrZeroWidth(c))
            {
                const Flow fit = FitWidth(e, i);
                if (fit != Flow::Next)
                    return fit;
            }

            // Line-drop correction.
            float delta = 0.0f;
            if (!t.pageBreakPending && LineDropDelta(delta))
            {
                // Runs after the width test, when the element is known to stay on this line.
                // Raising lineStartAscent to the new ascent keeps the same difference from being
                // added twice, and copying both values into the saved break keeps a later return
                // to it from losing the shift.
                t.lineDrop += delta;
                t.lineStartAscent = t.maxLineAscent;
                lastBreakState.lineOffset = t.lineDrop;
                lastBreakState.lineStartAscent = t.lineStartAscent;
            }
            Advance(e, adjust, centring, isTab);
            // Skip means a line feed: EndLine has then already counted the character, and the
            // increment below must not run again.
            if ((c == 10 || t.charCount == t.totalCharacterCount - 1) && EndLine(v.ascender, c, i) == Flow::Skip)
                return Flow::Skip;
            // Break positions are gathered only in the modes named here, which may have to go back
            // to one.
            if (t.wrap || t.overflow == CutWithEllipsis || t.overflow == CutAtFit)
                breaks.Offer(t, lastBreakState, c, i, t.noBreak);
            ++t.charCount;
            return Flow::Next;
        }

        // Tests the element's right edge. When it does not fit, the choices are, in order: shrink
        // if a size search is on, break at the last saved position, or let the element stick out.
        MeasureRun::Flow MeasureRun::FitWidth(const Steps::Element& e, int32_t& i)
        {
            const float width = Steps::LineWidth(t, available);
            // The squeeze narrows the advance: cursor 90, scaled advance 12 and squeeze 0.1 give
            // an edge at 100.8.
            lastRightEdge = t.cursorX + e.elementScale * e.glyph->advance * (1.0f - t.widthSqueeze);
            if (lastRightEdge <= Steps::BreakLimit(t, width))
                return Flow::Next;
            // Without wrapping, or with the line's first element, there is nothing to carry to a
            // new line. The size shrinks if it may; otherwise the element stays and overhangs.
            if (!t.wrap || t.charCount == t.lineFirstChar)
                return !q.fixedSize && q.fontSize > t.autoFitMin ? StopWith(Shrink()) : Flow::Next;
            // No new break has turned up since the last wrap, so a single word is wider than the
            // line. A smaller size is tried first, then breaking inside words, and if that is
            // already on, breaking at the last possible place.
            if (lastBreakState.breakIndex == lastBreakIndex || breaks.beforeFirstBreak)
            {
                if (!q.fixedSize && t.activeFontSize > t.autoFitMin)
                    return StopWith(Shrink());
                if (!t.wrapAnywhere)
                    t.wrapAnywhere = true;
                else
                    breaks.breakAtLast = true;
            }
            mrt::Array<int32_t>& cps = *t.codePoints;
            // Takes the text state back to the break and i with it; everything below works on the
            // line as it stood there.
            i = t.RestoreWrapState(lastBreakState);
            // A soft hyphen chosen as the break becomes a real one, whose width must count. It is
            // written into the text's code points, so the next run meets it as an ordinary
            // character, and the size is held from then on.
            if (cps[i] == Breaks::kSoftHyphen)
            {
                t.isTruncated = true;
                cps[i] = '-';
                q.fixedSize = true;
                return StopWith(std::nullopt);
            }
            float delta = 0.0f;
            if (LineDropDelta(delta))
            {
                t.lineDrop += delta;
                lastBreakState.lineOffset = t.lineDrop;
                lastBreakState.lineStartAscent = t.maxLineAscent;
            }
            // Vertical positions fall as lineDrop grows: a line descent of -4 at a drop of 20 puts
            // the bottom at -24, and with a top at 16 the height is 40.
            t.maxDescent = std::min(t.maxDescent, t.maxLineDescent - t.lineDrop);
            t.lineFirstChar = t.charCount;
            textHeight = t.maxAscent - t.maxDescent;
            t.SaveWrapState(lineStartState, i, t.charCount - 1);
            ++t.lineNumber;
            // Must come before StartWrappedLine, while the cursor still marks the end of the
            // finished line.
            lineWidthSum += t.cursorX;
            Steps::StartWrappedLine(t, t.layoutCharacters[static_cast<size_t>(t.charCount)], baseFontScale, faceLineGap);
            // Remembered for the no-progress check above.
            lastBreakIndex = i;
            return Flow::Skip;
        }

        // Moves the cursor past the element. Tabs jump to the next tab stop and take no letter
        // gap, pair adjustment or squeeze.
        void MeasureRun::Advance(const Steps::Element& e, const GlyphAdjustment& adjust, float centring, bool isTab)
        {
            const float advanceScale = e.advanceScale;
            if (isTab)
            {
                t.cursorX = Steps::TabStop(t.cursorX, advanceScale * e.face->tabAdvance);
                return;
            }
            // Bold widens the advance only for glyphs drawn from a regular face; sprites and
            // records with an alternate face keep theirs. A boldAdvancePercent of 7 gives 1.07.
            const float boldFactor = !e.isSprite && !t.layoutInfo->characters[static_cast<size_t>(t.charCount)].usesAlternateFace &&
                                             ((t.activeStyleBits | t.styleBits) & StyleBold) != 0
                                         ? 1.0f + t.activeFont->boldAdvancePercent * 0.01f
                                         : 1.0f;
            const float pairAdvance = adjust.advanceX;
            // A fixed cell replaces the glyph's advance along with its pair adjustment and bold
            // factor. The squeeze then applies to the whole sum, activeLetterGap included, but not
            // to the word gap added afterwards.
            const float a = t.monoAdvance != 0.0f
                                ? t.monoAdvance - centring + advanceScale * (t.letterGap + t.activeFont->regularAdvanceOffset)
                                : advanceScale * (pairAdvance + boldFactor * e.glyph->advance + t.letterGap + t.activeFont->regularAdvanceOffset);
            t.cursorX += (1.0f - t.widthSqueeze) * (t.activeLetterGap + a);
            if (Breaks::IsWhiteOrZeroWidth(e.code))
                t.cursorX += advanceScale * t.wordGap;
            // A carriage return closes the current width and goes back to the tag indent, while
            // line number and height stay unchanged.
            if (e.code == 13)
            {
                lineWidthSum += t.cursorX;
                widestLine = std::max(widestLine, lineWidthSum);
                t.cursorX = t.tagIndent;
                lineWidthSum = 0.0f;
            }
        }

        // Closes a line at a line feed or at the last character. For a line feed it also opens the
        // next line and answers Skip.
        MeasureRun::Flow MeasureRun::EndLine(float ascender, int32_t c, int32_t i)
        {
            const bool last = t.charCount == t.totalCharacterCount - 1;
            float delta = 0.0f;
            if (LineDropDelta(delta))
                t.lineDrop += delta;
            t.maxDescent = std::min(t.maxDescent, t.maxLineDescent - t.lineDrop);
            t.lineFirstChar = t.charCount + 1;
            // The last line folds everything into lineWidthSum, which EndRun reads: an earlier
            // paragraph of 120, then wrapped lines of 80 and 50, give max(120, 130) = 130.
            if (last)
                lineWidthSum = std::max(widestLine, lastRightEdge + lineWidthSum);
            else
            {
                widestLine = std::max(widestLine, lastRightEdge + lineWidthSum);
                lineWidthSum = 0.0f;
            }
            textHeight = t.maxAscent - t.maxDescent;
            if (c != 10)
                return Flow::Next;
            t.SaveWrapState(lineStartState, i, t.charCount);
            // The saved break moves to the line feed as well, so a wrap on the new line cannot go
            // back into the finished one.
            t.SaveWrapState(lastBreakState, i, t.charCount);
            ++t.lineNumber;
            Steps::StartParagraphLine(t, ascender, baseFontScale, faceLineGap);
            // Counted here because the caller returns before its own increment.
            ++t.charCount;
            return Flow::Skip;
        }
    }

    // Repeats whole runs until one gives a size. Fixed-size requests run again only for a soft
    // hyphen, and each such run turns one into a hyphen, so the loop ends.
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
        // Measures only while the dirty flag is up; otherwise the cached width is returned.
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

    // StartSizeSearch comes before each measurement because the pass count lives in the text and
    // every run raises it. The size is passed as fixed, so the limits can cause wraps but no
    // change of size.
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
        // Measured in a statement of its own: both measurements rewrite the same text state, and
        // C++ leaves the order of constructor arguments open.
        const float width = ComputePreferredWidth().x;
        return Vector2(width, ComputePreferredHeight());
    }

    // The very large limits leave line feeds as practically the only line ends.
    Vector2 MTX_TextBase::MeasurePreferredSize(const mrt::Ref<mrt::String>& value) { return MeasurePreferredSize(value, LargePositiveVector2.x, LargePositiveVector2.y); }

    Vector2 MTX_TextBase::MeasurePreferredSize(const mrt::Ref<mrt::String>& value, float width, float height)
    {
        // Raised before the preparation, which then leaves out its material side; MeasureText
        // lowers it again.
        isSizePass = true;
        CopyInputToCharBuffer(value, codePoints);
        PrepareCharacterArrays(codePoints);
        const Vector2 size = MeasureWithin(width, height);
        // The code points now hold the other string: the next update parses
        // the component's own text again.
        inputDirty = true;
        return size;
    }

    // Runs two complete measurements under the same limits, taking the width from the first and
    // the height from the second.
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
        // Starts inverted, with min very large and max very small, so the first record included
        // sets all four edges.
        struct Extent
        {
            Vector2 min = MTX_TextBase::LargePositiveVector2;
            Vector2 max = MTX_TextBase::LargeNegativeVector2;
            // The caller supplies the left edge, since one overload uses the quad's corner and the
            // other the pen position. The right edge is the next pen position for both.
            void Include(float left, const MTX_CharacterInfo& r)
            {
                min = Vector2(std::min(min.x, left), std::min(min.y, r.descent));
                max = Vector2(std::max(max.x, r.nextPenX), std::max(max.y, r.ascent));
            }
            Bounds ToBounds() const
            {
                // A min of (0, -4) and a max of (30, 12) give centre (15, 4) and size (30, 16).
                const Vector2 centre = (min + max) / 2.0f;
                const Vector2 size = max - min;
                return Bounds(Vector3(centre.x, centre.y, 0.0f), Vector3(size.x, size.y, 0.0f));
            }
        };
    }

    Bounds MTX_TextBase::GetCharacterBounds()
    {
        // Unlike the overload below, which clamps the count, this one answers empty bounds when
        // there are fewer records than numChars.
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
            // Records follow text order, so the walk can stop at the first one past either limit.
            if (onlyVisible && (i > visibleCharacterCount || r.lineIndex > visibleLineCount))
                break;
            // With onlyVisible false, records that are not shown widen the bounds too.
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
