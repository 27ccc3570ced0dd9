// The text base's input to code points, its formatted text, and its small
// lookups and utilities.

#include <algorithm>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/StringBuilder.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/CodePoints.h"
#include "managed/text-mesh/components/FormattedText.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/components/ValueUtil.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        // A range must lie inside its array; checked before anything changes.
        void CheckRange(int32_t arrayLength, int32_t start, int32_t length)
        {
            // The limit is a subtraction so that start plus length can't overflow. With 10
            // elements and a length of 4, starts 0 to 6 pass and 7 throws; a length of 12 makes
            // the limit -2, so no start passes.
            if (start < 0 || start > arrayLength - length)
                mrt::Throw<mrt::ArgumentOutOfRangeException>("start");
        }

        // Compares the exact class name, so a class derived from the mesh text doesn't match and
        // gets the canvas size in ApplyDefaultSettings.
        bool IsExactlyMeshText(const MTX_TextBase& text) { return text.GetClass()->Name() == "MTX_MeshText"; }
    }

    // Refills the buffer from the source that inputKind names. For CodePointsReady neither branch
    // runs: the direct setters have already filled codePoints, and only the character arrays are
    // prepared again.
    void MTX_TextBase::RebuildCodePoints()
    {
        inputDirty = false;
        if (inputKind == TextWithEscapes || inputKind == TextProperty)
            CopyInputToCharBuffer(text, codePoints);
        else if (inputKind == FormatBuffer)
            CopyFormatBufferToCharBuffer(FormatChars(), codePoints);
        PrepareCharacterArrays(codePoints);
    }

    void MTX_TextBase::CopyInputToCharBuffer(const mrt::Ref<mrt::String>& source, mrt::Ref<mrt::Array<int32_t>>& buffer)
    {
        // CopyString is told the current inputKind, so a caller that changes the kind must do so
        // before it calls this.
        MTX_CodePointCopy(buffer, styleHashStack).CopyString(source.Get(), inputKind, escapesEnabled, tagsEnabled);
    }

    void MTX_TextBase::CopyBuilderToCharBuffer(const mrt::Ref<mrt::Text::StringBuilder>& source, mrt::Ref<mrt::Array<int32_t>>& buffer)
    {
        MTX_CodePointCopy(buffer, styleHashStack).CopyBuilder(source.Get(), escapesEnabled);
    }

    void MTX_TextBase::CopyFormatBufferToCharBuffer(const mrt::Ref<mrt::Array<char16_t>>& source, mrt::Ref<mrt::Array<int32_t>>& buffer)
    {
        // formatLength is kept apart from the array, so it is clamped to it: a length of 40 with
        // 32 elements copies 32, and a negative one copies nothing.
        const int32_t length = std::clamp(formatLength, 0, source->Length());
        MTX_CodePointCopy(buffer, styleHashStack).CopyFormatBuffer(source->begin(), length);
    }

    namespace
    {
        // The end of every direct setter: kind 2, P, S and I, then V and L.
        void CodePointsSet(MTX_TextBase& self)
        {
            // With this kind the next RebuildCodePoints leaves the buffer alone instead of copying
            // other text over it. inputDirty is still set, because the character arrays have to be
            // prepared for the new code points.
            self.inputKind = CodePointsReady;
            self.inputDirty = true;
            self.propertiesDirty = true;
            self.sizeDirty = true;
            self.SetVerticesDirty();
            self.SetLayoutDirty();
        }
    }

    void MTX_TextBase::SetTextImmediate(const mrt::Ref<mrt::String>& value, bool unused)
    {
        (void)unused;
        // Set before the copy, since CopyInputToCharBuffer passes inputKind on; leaving it to
        // CodePointsSet would be too late. The text field isn't assigned here, so it can differ
        // from what the buffer holds.
        inputKind = CodePointsReady;
        CopyInputToCharBuffer(value, codePoints);
        CodePointsSet(*this);
    }

    void MTX_TextBase::SetTextFromBuilder(const mrt::Ref<mrt::Text::StringBuilder>& value)
    {
        inputKind = CodePointsReady;
        CopyBuilderToCharBuffer(value, codePoints);
        CodePointsSet(*this);
    }

    void MTX_TextBase::SetTextFromChars(const mrt::Ref<mrt::Array<char16_t>>& value)
    {
        // Null or empty input returns before anything changes: the former code points stay and
        // nothing is marked dirty, so this setter can't clear the text.
        if (!value || value->Length() == 0)
            return;
        MTX_CodePointCopy(codePoints, styleHashStack).CopyChars(value->begin(), 0, value->Length());
        CodePointsSet(*this);
    }

    void MTX_TextBase::SetTextFromCharRange(const mrt::Ref<mrt::Array<char16_t>>& value, int32_t start, int32_t length)
    {
        // A length of zero or less returns quietly even with a bad start; only a positive length
        // reaches the range check and its exception.
        if (!value || value->Length() == 0 || length <= 0)
            return;
        CheckRange(value->Length(), start, length);
        MTX_CodePointCopy(codePoints, styleHashStack).CopyChars(value->begin(), start, length);
        CodePointsSet(*this);
    }

    void MTX_TextBase::SetTextFromCodePoints(const mrt::Ref<mrt::Array<int32_t>>& value, int32_t start, int32_t length)
    {
        if (!value || value->Length() == 0 || length <= 0)
            return;
        // Throws before the copy, so a bad range leaves the code points and the dirty flags as
        // they were.
        CheckRange(value->Length(), start, length);
        MTX_CodePointCopy(codePoints, styleHashStack).CopyCodePoints(value->begin(), start, length);
        CodePointsSet(*this);
    }

    void MTX_TextBase::SetFormattedText(const mrt::Ref<mrt::String>& pattern, float a, float b, float c)
    {
        if (!pattern)
            mrt::Throw<mrt::NullReferenceException>();
        MTX_FormatWriter writer{FormatChars()->begin(), FormatChars()->Length(), roundingAddends->begin()};
        // Only the format buffer is written here; codePoints follow when RebuildCodePoints sees
        // the FormatBuffer kind. formatLength marks how much of the buffer belongs to this text.
        formatLength = writer.Format(pattern->View(), a, b, c);
        inputKind = FormatBuffer;
        inputDirty = true;
        propertiesDirty = true;
        sizeDirty = true;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_TextBase::AppendNumber(int32_t& write, int32_t decimals, float value)
    {
        // The parameter write is both start and result: the writer begins there, a negative value
        // counting as 0, and its final position is handed back so that calls can be chained.
        // formatLength isn't changed.
        MTX_FormatWriter writer{FormatChars()->begin(), FormatChars()->Length(), roundingAddends->begin(), std::max(write, 0)};
        writer.AppendNumber(decimals, value);
        write = writer.write;
    }

    void MTX_TextBase::AppendInteger(int32_t value, int32_t& write)
    {
        MTX_FormatWriter writer{FormatChars()->begin(), FormatChars()->Length(), roundingAddends->begin(), std::max(write, 0)};
        writer.AppendInteger(value);
        write = writer.write;
    }

    // ---- lookups and utilities ----

    void MTX_TextBase::ApplyDefaultSettings()
    {
        // A null text is taken as a component that hasn't been set up yet and gets the defaults
        // from the settings. An empty string isn't null and takes the other branch.
        if (!text)
        {
            if (MTX_SettingsData::get_autoSizeRectOnCreate())
                set_SizeRectToText(true);
            else
            {
                cachedRectTransform = get_RectTransform();
                if (cachedRectTransform)
                    cachedRectTransform->set_sizeDelta(IsExactlyMeshText(*this) ? MTX_SettingsData::get_defaultMeshTextSize()
                                                                                 : MTX_SettingsData::get_defaultCanvasTextSize());
            }
            wrap = MTX_SettingsData::get_defaultWrap();
            pairAdjust = MTX_SettingsData::get_defaultPairAdjust();
            padExtra = MTX_SettingsData::get_defaultPadExtra();
            spriteTint = MTX_SettingsData::get_defaultSpriteTint();
            escapesEnabled = MTX_SettingsData::get_defaultEscapes();
            // The size must be set first because both auto-fit limits are products of it: a size
            // of 36 with ratios of 0.5 and 2 gives 18 and 72.
            fontSize = baseFontSize = MTX_SettingsData::get_defaultFontSize();
            autoFitMin = fontSize * MTX_SettingsData::get_autoFitMinRatio();
            autoFitMax = fontSize * MTX_SettingsData::get_autoFitMaxRatio();
            alignmentMigrated = true;
        }
        else if (!alignmentMigrated)
        {
            // The flag lets the conversion happen once; a second pass would read an already
            // converted value as a legacy one.
            alignmentMigrated = true;
            alignment = ConvertLegacyAlignment(alignment);
        }
    }

    bool MTX_TextBase::CacheSpecialGlyphs(const mrt::Ref<MTX_FontAssetData>& font)
    {
        // Both are cleared first so that the early return doesn't leave glyphs of the previous
        // font behind.
        underscoreGlyph = nullptr;
        ellipsisGlyph = nullptr;
        const mrt::Ref<MTX_FontAssetData::GlyphMap>& glyphs = font->get_GlyphDictionary();
        if (!glyphs)
            return false;
        // The keys are the Unicode values of the underscore (95) and the horizontal ellipsis
        // (8230). The method's result is that of the ellipsis lookup and tells nothing about the
        // underscore.
        glyphs->TryGetValue(95, underscoreGlyph);
        return glyphs->TryGetValue(8230, ellipsisGlyph);
    }

    mrt::Ref<MTX_FontAssetData> MTX_TextBase::FontForWeight(int32_t weightValue)
    {
        const bool italic = ((activeStyleBits | styleBits) & StyleItalic) != 0;
        // Integer division picks the slot, so 400 and 450 both give 4, and values out of range go
        // to the first or last slot. The array's own length is checked as well, since it may be
        // shorter than kWeightCount.
        const int32_t index = std::clamp(weightValue / 100, 0, MTX_FontAssetData::kWeightCount - 1);
        if (!activeFont || !activeFont->weights || index >= activeFont->weights->Length())
            return nullptr;
        const mrt::Ref<MTX_FontWeights>& entry = (*activeFont->weights)[index];
        if (!entry)
            return nullptr;
        // Returned as stored, with no fallback from one typeface to the other, so callers must
        // expect null here too.
        return italic ? entry->slantedTypeface : entry->regularTypeface;
    }

    float MTX_TextBase::PackUnitPair(float x, float y) { return TextMesh::PackUnitPair(x, y); }

    mrt::Ref<mrt::String> MTX_TextBase::GetLaidOutText()
    {
        if (!layoutInfo)
            return mrt::String::New(u"");
        std::u16string out;
        // numChars may exceed the stored records, so the smaller of the two bounds the loop.
        const int32_t n = std::min<int32_t>(layoutInfo->numChars, static_cast<int32_t>(layoutInfo->characters.size()));
        for (int32_t i = 0; i < n; ++i)
            out.push_back(static_cast<char16_t>(layoutInfo->characters[static_cast<size_t>(i)].code));
        return mrt::String::New(out);
    }

    void MTX_TextBase::ReplaceCodeRun(const mrt::Ref<mrt::Array<int32_t>>& codes, int32_t index, int32_t length, int32_t code)
    {
        (*codes)[index] = code;
        for (int32_t i = index + length; i < codes->Length(); ++i)
            if (i - 3 >= 0)
                (*codes)[i - 3] = (*codes)[i];
    }
}
