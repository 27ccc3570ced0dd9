// Arbitrary UTF-16 measured by a mesh text: its preferred width and height
// (with and without the auto-fit search), the preferred size of the same
// text as another string within a narrow limit, then a layout and its drawn
// bounds. No crash, no read or write outside any buffer, and the size pass
// is over after every measurement (a flag left on would keep the next
// preparation from its material side).
//
// First byte: bit 0 wrap, bit 1 auto-fit, bit 2 positive margins, bit 3
// pair adjustment, bit 4 a width squeeze limit of 5 %, bit 5 a narrow
// rectangle, bit 6 the warning for a character no font has left out (the
// warning is the larger part of such an input's work; half the inputs
// still give it). The rest is the text.

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/TextAsset.h"
#include "fuzz/TextFuzzWorld.h"
#include "managed/engine/Scripting/TextAsset.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/MeshText.h"
#include "testing/ManagedUiProgram.h"

namespace FuzzTextMeasure
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;

    mrt::Ref<VE::TextAsset> BreakText(const char* utf8)
    {
        ::TextAsset* native = CreateObjectOfType<::TextAsset>();
        native->SetScriptString(core::string(utf8, kMemString));
        return mrt::Cast<VE::TextAsset>(ScriptingWrapperForObject(native));
    }

    struct World
    {
        ProgramResources resources;
        mrt::Ref<TM::MTX_SettingsData> settings;
        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<TM::MTX_MeshText> text;
    };

    // The layout's control and break characters and a few ideographs
    // besides ASCII, with a pair that narrows "AV".
    mrt::Ref<TM::MTX_FontAssetData> MakeFont()
    {
        mrt::Ref<TM::MTX_FontAssetData> font = TextFuzzWorld::MakeFont({9, 10, 13, 0xA0, 0xAD, 0x200B, 0x2011, 0x2026, 0x4E00, 0x4E01, 0x4E03});
        TM::GlyphAdjustment narrower;
        narrower.advanceX = -2.0f;
        font->pairDictionary = mrt::New<TM::MTX_FontAssetData::PairMap>();
        font->pairDictionary->Add(TM::GlyphPairKey('A', 'V').key, mrt::New<TM::GlyphPairRecord>(uint32_t('A'), narrower, uint32_t('V'), narrower));
        return font;
    }

    World& Start()
    {
        static World* s_World = nullptr;
        if (s_World)
            return *s_World;
        s_World = new World();
        World& w = *s_World;
        TextFuzzWorld::StartProgram(w.resources);
        w.font = MakeFont();
        w.settings = TextFuzzWorld::AddSettings(w.resources);
        w.settings->defaultFont = w.font;
        // No break after U+4E00, none before U+4E03.
        w.settings->noBreakAfterText = BreakText("\xE4\xB8\x80");
        w.settings->noBreakBeforeText = BreakText("\xE4\xB8\x83");
        const mrt::Ref<VE::RectTransform> rect = NewProgramRect("Measured", nullptr, VE::Vector2(120.0f, 40.0f));
        rect->get_gameObject()->SetActive(false);
        w.text = rect->get_gameObject()->AddComponent<TM::MTX_MeshText>();
        w.text->fontAsset = w.font;
        rect->get_gameObject()->SetActive(true);
        return w;
    }

    void SizePassOver(const TM::MTX_TextBase& t)
    {
        if (t.isSizePass)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzTextMeasure;
    World& w = Start();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    std::u16string value;
    for (size_t i = 1; i + 1 < size; i += 2)
        value.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    w.settings->suppressWarnings = (mode & 64) != 0;
    TM::MTX_MeshText& t = *w.text;
    t.set_Wrap((mode & 1) != 0);
    t.set_AutoFit((mode & 2) != 0);
    t.set_AutoFitMin(4.0f);
    t.set_AutoFitMax(30.0f);
    t.set_Margins((mode & 4) != 0 ? VE::Vector4(1.0f, 2.0f, 3.0f, 4.0f) : VE::Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    t.set_PairAdjust((mode & 8) != 0);
    t.set_WidthSqueezeLimit((mode & 16) != 0 ? 5.0f : 0.0f);
    t.get_RectTransform()->set_sizeDelta(VE::Vector2((mode & 32) != 0 ? 7.0f : 120.0f, 40.0f));
    t.UpdateMarginRect();
    const mrt::Ref<mrt::String> text = mrt::String::New(value);
    t.set_Text(text);

    (void)t.get_PreferredWidth();
    SizePassOver(t);
    (void)t.get_PreferredHeight();
    SizePassOver(t);
    const VE::Vector2 within = t.MeasurePreferredSize(text, 9.0f, 20.0f);
    SizePassOver(t);
    if (std::isnan(within.x) || std::isnan(within.y))
        std::abort();
    t.RebuildNow();
    (void)t.GetCharacterBounds();
    (void)t.GetDrawnSize(true);
    (void)t.GetDrawnSize(false);
    return 0;
}
