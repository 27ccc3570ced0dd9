// Arbitrary UTF-16 as a text's input: copied into its code points (escapes,
// surrogate pairs, the line-break tag and styles from a small style sheet),
// then every `<` of the result goes through the tag parser and the tag
// table, on a text with a font, settings, a sprite sheet and a layout
// result: no crash, no read or write outside any buffer.
//
// First byte: bit 0 input kind 0 (else 3), bit 1 escapes, bit 2 a layout
// pass (else the size pass), bit 3 page overflow. The rest is the text.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/TextFuzzWorld.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/core/TextHash.h"
#include "testing/ManagedUiProgram.h"

namespace FuzzRichTextTags
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;

    mrt::Ref<TM::MTX_StyleRecord> Style(const char* name, const char* opening, const char* closing)
    {
        mrt::Ref<TM::MTX_StyleRecord> style = mrt::New<TM::MTX_StyleRecord>();
        style->styleName = mrt::Str(name);
        style->openingDefinition = mrt::Str(opening);
        style->closingDefinition = mrt::Str(closing);
        return style;
    }

    // What every input shares. It is built once and never freed, so whatever one input changes on
    // the text is still there for the next unless it is set again.
    struct World
    {
        ProgramResources resources;
        mrt::Ref<TM::MTX_TextBase> text;
        // One reference to each asset made in Start, so they stay alive after its locals are gone.
        std::vector<mrt::Ref<mrt::Object>> kept;
    };

    // Builds the world on the first call and returns the same one afterwards.
    World& Start()
    {
        // Held by a plain pointer and never deleted, so no destructor runs over engine objects at
        // process exit and the memory stays reachable.
        static World* s_World = nullptr;
        if (s_World)
            return *s_World;
        s_World = new World();
        World& w = *s_World;
        TextFuzzWorld::StartProgram(w.resources);

        mrt::Ref<TM::MTX_StyleSheetData> sheet = VE::ScriptableObject::CreateInstance<TM::MTX_StyleSheetData>();
        sheet->styles->Add(Style("b", "<b>", "</b>"));
        // The opening text names its own style: expanding it gives x, then the same tag again, so
        // an expansion without a bound would never end.
        sheet->styles->Add(Style("loop", "x<style=loop>", "</style>"));
        // Opens a second style from inside its own opening text and closes in reverse order, which
        // exercises nesting that does end.
        sheet->styles->Add(Style("nest", "<br><style=b><color=red>", "</color></style>"));
        sheet->RebuildIndex();
        mrt::Ref<TM::MTX_SettingsData> settings = TextFuzzWorld::AddSettings(w.resources);
        settings->defaultStyleSheet = sheet;

        mrt::Ref<TM::MTX_FontAssetData> font = VE::ScriptableObject::CreateInstance<TM::MTX_FontAssetData>();
        font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
        font->faceMetrics->designSize = 10.0f;
        font->faceMetrics->metricScale = 1.0f;
        font->faceMetrics->lineAdvance = 12.0f;
        font->faceMetrics->ascent = 8.0f;
        font->faceMetrics->scriptSizeFactor = 0.5f;
        font->faceMetrics->tabAdvance = 20.0f;
        font->weights = TM::MTX_FontAssetData::WeightArray::New(TM::MTX_FontAssetData::kWeightCount);
        mrt::Ref<TM::MTX_SpriteAssetData> sprites = VE::ScriptableObject::CreateInstance<TM::MTX_SpriteAssetData>();
        for (const char* name : {"a", "b", "c"})
        {
            mrt::Ref<TM::MTX_SpriteRecord> record = mrt::New<TM::MTX_SpriteRecord>();
            record->spriteName = mrt::Str(name);
            // Derived from the name set just above, so the name has to be assigned first.
            record->spriteNameHash = TM::SimpleTextHash(record->spriteName);
            sprites->spriteRecords->Add(record);
        }
        w.kept = {sheet, settings, font, sprites};

        mrt::Ref<VE::RectTransform> rect = NewProgramRect("Text", nullptr, VE::Vector2(200.0f, 50.0f));
        rect->get_gameObject()->AddComponent<VE::CanvasRenderer>();
        w.text = rect->get_gameObject()->AddComponent<TM::MTX_TextBase>();
        w.text->fontAsset = font;
        w.text->spriteSheet = sprites;
        w.text->layoutInfo = mrt::New<TM::TextLayoutInfo>();
        return w;
    }

    // The running state as a pass starts it, so one input cannot leak into the next.
    void StartPass(TM::MTX_TextBase& t)
    {
        // The font, size, colour and alignment come from the text's own fields, which Start or the
        // type's defaults have set.
        t.activeFont = t.fontAsset;
        t.activeFontSize = t.fontSize;
        t.fontScale = 3.6f;
        t.fontScaleFactor = 1.0f;
        t.sizeStack.SetDefault(t.fontSize);
        t.weightStack.SetDefault(400);
        t.colorStack.SetDefault(t.tagColor);
        t.underlineColorStack.SetDefault(t.tagColor);
        t.strikethroughColorStack.SetDefault(t.tagColor);
        t.highlightColorStack.SetDefault(t.tagColor);
        t.alignmentStack.SetDefault(t.alignment);
        t.indentStack.SetDefault(0.0f);
        t.actionStack.SetDefault(0);
        // Reads element 0, so materialRefs must not be empty here.
        t.materialRefStack.SetDefault(t.materialRefs[0]);
        t.gradientPresetStack.SetDefault(nullptr);
        t.baselineStack.Clear();
        t.styleNesting.Clear();
        t.activeStyleBits = 0;
        t.noParseActive = false;
        t.charCount = 0;
        t.layoutInfo->numLinks = 0;
        t.layoutInfo->links.clear();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace TM = VezozEngine::TextMesh;
    FuzzRichTextTags::World& w = FuzzRichTextTags::Start();
    // Without this return, size - 1 would wrap round to a huge length and data[0] would be read
    // past the input.
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    // An odd last byte is dropped: 6 input bytes leave 5 after the mode byte, which make 2 units.
    // A single byte gives an empty text.
    std::u16string input((size - 1) / 2, u'\0');
    // Low byte first, so 3C 00 is `<`. For n units the highest index read is 2n, which is at most
    // size - 1.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));

    TM::MTX_TextBase& t = *w.text;
    t.inputKind = (mode & 1) != 0 ? TM::TextWithEscapes : TM::TextProperty;
    t.escapesEnabled = (mode & 2) != 0;
    t.tagsEnabled = true;
    // Both flags come from bit 2 with opposite sense, so exactly one of them is set.
    t.isParsingTag = (mode & 4) != 0;
    t.isSizePass = (mode & 4) == 0;
    t.overflow = (mode & 8) != 0 ? TM::Paged : TM::RunPast;
    // Has to come before the copy, which already works on this state. Nothing is reset between the
    // copy and the parsing, so what the copy leaves behind reaches the parser.
    FuzzRichTextTags::StartPass(t);
    t.CopyInputToCharBuffer(mrt::String::New(input), t.codePoints);

    // Taken after the copy, and a counted reference, so the loop keeps its array even if
    // t.codePoints is assigned another one.
    const mrt::Ref<mrt::Array<int32_t>> points = t.codePoints;
    for (int32_t i = 0; i < points->Length() && (*points)[i] != 0; ++i)
    {
        // The loop moves on by one even after an accepted tag, so a `<` inside a tag is tried as
        // well: `<a<b>` is parsed from positions 0 and 2.
        if ((*points)[i] != '<')
            continue;
        int32_t end = 0;
        // Only an accepted tag has its end checked. With i = 4 and an array of 10, an end from 5
        // to 9 passes, while 4 or 10 traps.
        if (t.ValidateRichTextTag(points, i + 1, end) && (end <= i || end >= points->Length()))
            __builtin_trap();
        // Counts every `<` tried, accepted or not, so later tags meet a growing character
        // position.
        ++t.charCount;
    }
    return 0;
}
