// The word-wrap snapshot of a pass's running state and the growth of the
// line records.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    // Copies the running layout state into the caller's snapshot, so that RestoreWrapState can
    // rewind the pass to this point. The break index and character count come from the caller,
    // everything else from the members and layoutInfo. A field added here needs its counterpart in
    // RestoreWrapState, or it keeps its later value after a rewind.
    void MTX_TextBase::SaveWrapState(WordWrapState& state, int32_t breakIndex, int32_t savedCharCount)
    {
        // Tested before the first write, so a throw leaves the snapshot as it was.
        if (!layoutInfo)
            mrt::ThrowNullReference();
        state.breakIndex = breakIndex;
        state.charCount = savedCharCount;
        state.lineVisibleChars = lineVisibleChars;
        state.linkCount = layoutInfo->numLinks;
        state.lineFirstChar = lineFirstChar;
        state.lineFirstVisibleChar = lineFirstVisibleChar;
        state.lineLastVisibleChar = lineLastVisibleChar;
        state.lineNumber = lineNumber;
        state.maxCapHeight = maxCapHeight;
        state.maxAscent = maxAscent;
        state.maxDescent = maxDescent;
        state.maxLineAscent = maxLineAscent;
        state.maxLineDescent = maxLineDescent;
        state.lineStartAscent = lineStartAscent;
        // Several fields have other names in the snapshot: penX holds cursorX, baselineOffset
        // holds baselineShift and lineOffset holds lineDrop.
        state.penX = cursorX;
        state.preferredWidth = preferredWidthCache;
        state.preferredHeight = preferredHeightCache;
        state.styleBits = activeStyleBits;
        state.fontScale = fontScale;
        state.fontScaleMultiplier = fontScaleFactor;
        state.fontSize = activeFontSize;
        state.baselineOffset = baselineShift;
        state.lineOffset = lineDrop;
        state.vertexColor = tagColor;
        state.underlineTint = underlineColor;
        state.strikeTint = strikethroughColor;
        state.markTint = highlightColor;
        state.styleCounters = styleNesting;
        // The snapshot's stack is the receiver in both directions: Save takes from the running
        // stack, Restore writes back to it. Saving the current colour alone would not do, because
        // a closing tag after the rewind has to find the outer values still on the stack.
        state.colorStack.Save(colorStack);
        state.underlineColorStack.Save(underlineColorStack);
        state.strikeColorStack.Save(strikethroughColorStack);
        state.markColorStack.Save(highlightColorStack);
        state.gradientPresetStack.Save(gradientPresetStack);
        state.sizeStack.Save(sizeStack);
        state.indentStack.Save(indentStack);
        state.weightStack.Save(weightStack);
        state.styleStack.Save(styleHashStack);
        state.baselineStack.Save(baselineStack);
        state.actionStack.Save(actionStack);
        state.materialStack.Save(materialRefStack);
        state.alignmentStack.Save(alignmentStack);
        state.spareInt = spareInt;
        // Font, sprite sheet, material and material slot describe one choice and are saved
        // together; restoring only some of them would pair a slot with the wrong material.
        state.font = activeFont;
        state.spriteSheet = activeSpriteSheet;
        state.material = activeMaterial;
        state.materialSlot = activeMaterialIndex;
        state.meshExtents = inkExtents;
        state.noParsing = noParseActive;
        state.noBreak = noBreak;
        // The record of the line in progress is copied too, since its values may change after the
        // save. With a line number outside the records, state.line is left untouched.
        if (lineNumber >= 0 && lineNumber < static_cast<int32_t>(layoutInfo->lines.size()))
            state.line = layoutInfo->lines[static_cast<size_t>(lineNumber)];
    }

    // Writes a snapshot back over the running state and returns its break index, which is not
    // stored in a member here. The snapshot is const, so the same one can be restored more than
    // once.
    int32_t MTX_TextBase::RestoreWrapState(const WordWrapState& state)
    {
        if (!layoutInfo)
            mrt::ThrowNullReference();
        const int32_t breakIndex = state.breakIndex;
        // Resumes one past the saved character: a snapshot taken with 12 continues with 13.
        charCount = state.charCount + 1;
        lineVisibleChars = state.lineVisibleChars;
        // Only the count goes back; link entries added since the save are not erased here.
        layoutInfo->numLinks = state.linkCount;
        lineFirstChar = state.lineFirstChar;
        lineFirstVisibleChar = state.lineFirstVisibleChar;
        lineLastVisibleChar = state.lineLastVisibleChar;
        lineNumber = state.lineNumber;
        maxCapHeight = state.maxCapHeight;
        maxAscent = state.maxAscent;
        maxDescent = state.maxDescent;
        maxLineAscent = state.maxLineAscent;
        maxLineDescent = state.maxLineDescent;
        lineStartAscent = state.lineStartAscent;
        cursorX = state.penX;
        preferredWidthCache = state.preferredWidth;
        preferredHeightCache = state.preferredHeight;
        activeStyleBits = state.styleBits;
        fontScale = state.fontScale;
        fontScaleFactor = state.fontScaleMultiplier;
        activeFontSize = state.fontSize;
        baselineShift = state.baselineOffset;
        lineDrop = state.lineOffset;
        tagColor = state.vertexColor;
        underlineColor = state.underlineTint;
        strikethroughColor = state.strikeTint;
        highlightColor = state.markTint;
        styleNesting = state.styleCounters;
        state.colorStack.Restore(colorStack);
        state.underlineColorStack.Restore(underlineColorStack);
        state.strikeColorStack.Restore(strikethroughColorStack);
        state.markColorStack.Restore(highlightColorStack);
        state.gradientPresetStack.Restore(gradientPresetStack);
        state.sizeStack.Restore(sizeStack);
        state.indentStack.Restore(indentStack);
        state.weightStack.Restore(weightStack);
        state.styleStack.Restore(styleHashStack);
        state.baselineStack.Restore(baselineStack);
        state.actionStack.Restore(actionStack);
        state.materialStack.Restore(materialRefStack);
        state.alignmentStack.Restore(alignmentStack);
        spareInt = state.spareInt;
        activeFont = state.font;
        activeSpriteSheet = state.spriteSheet;
        activeMaterial = state.material;
        activeMaterialIndex = state.materialSlot;
        inkExtents = state.meshExtents;
        noParseActive = state.noParsing;
        noBreak = state.noBreak;
        // This has to follow the assignment of lineNumber above, as the test and the index must
        // use the restored line and not the one the pass had reached.
        if (lineNumber >= 0 && lineNumber < static_cast<int32_t>(layoutInfo->lines.size()))
            layoutInfo->lines[static_cast<size_t>(lineNumber)] = state.line;
        return breakIndex;
    }

    // Replaces the line records with an array whose length depends on count alone, keeping the old
    // records that fit and giving the rest empty bounds.
    void MTX_TextBase::GrowLineRecords(int32_t count)
    {
        if (!layoutInfo)
            mrt::ThrowNullReference();
        // The length is larger than count, so count itself is a valid index afterwards. 10 gives
        // 16 and 1024 gives 2048; from 1025 on it grows by a fixed 256, so 1025 gives 1281.
        const int32_t length = count >= 1025 ? count + 256 : Mathf::NextPowerOfTwo(count + 1);
        std::vector<MTX_LineRecord> grown(static_cast<size_t>(length));
        const std::vector<MTX_LineRecord>& old = layoutInfo->lines;
        for (size_t i = 0; i < grown.size(); ++i)
        {
            if (i < old.size())
            {
                grown[i] = old[i];
                continue;
            }
            // The bounds start inverted, minimum very high and maximum very low, so that the first
            // real measurement replaces them in a min or max comparison. Zeros would wrongly pull
            // the origin into the bounds.
            grown[i].extentMin = LargePositiveVector2;
            grown[i].extentMax = LargeNegativeVector2;
            grown[i].ascent = LargeNegativeFloat;
            grown[i].descent = LargePositiveFloat;
        }
        // The old array goes away here, so references or pointers to earlier line records must not
        // be kept across this call.
        layoutInfo->lines = std::move(grown);
    }
}
