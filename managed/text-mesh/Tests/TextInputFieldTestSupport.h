#pragma once

// The rich-text input field's test world: the input-field world of the UI
// package (settable platform, clipboard, composition, the scripted
// keyboard, an event system, a canvas) with the text package registered, a
// monospaced label that lays its text out at once, and a builder of the
// field's tree (text area, placeholder, text).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/ChangeNotifications.h"
#include "managed/text-mesh/components/LayoutRecords.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/controls/TextInputField.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"

namespace TextInputFieldTest
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;
    namespace VUI = VezozEngine::UI;
    using Field = TM::MTX_TextInputField;
    using InputFieldTest::HostState;
    using InputFieldTest::kDesktop;
    using InputFieldTest::kPhone;

    // Lays its text out as the generator would for a monospaced face: every
    // character half the size wide (16 at size 32), zero-width line feeds,
    // carriage returns and the field's suffix, one line per line feed, lines
    // of the size's height from the top of its rectangle down (a character's
    // box spans its pen advance and its line), tags skipped while tags are
    // parsed; words are runs of letters and digits.
    class MonoLabel final : public TM::MTX_TextBase
    {
        MRT_CLASS(MonoLabel, TM::MTX_TextBase)
    public:
        int32_t layouts = 0;

        void SetVerticesDirty() override
        {
            MTX_TextBase::SetVerticesDirty();
            LayOut();
        }
        float get_PreferredHeight() override { return layoutInfo ? static_cast<float>(layoutInfo->numLines) * fontSize : 0.0f; }

        void LayOut()
        {
            ++layouts;
            if (!layoutInfo)
                layoutInfo = mrt::New<TM::TextLayoutInfo>();
            TM::TextLayoutInfo& info = *layoutInfo;
            const std::u16string_view source = text ? text->View() : std::u16string_view();
            const float width = fontSize * 0.5f;
            const float top = get_RectTransform()->get_rect().get_yMax();
            const float rectWidth = get_RectTransform()->get_rect().get_width();
            info.characters.clear();
            info.lines.clear();
            info.words.clear();
            int32_t line = 0;
            float pen = 0.0f;
            const auto zeroWidth = [](char16_t c) { return c == u'\n' || c == u'\r' || c == Field::kLabelSuffix; };
            for (size_t i = 0; i < source.size(); ++i)
            {
                if (tagsEnabled && source[i] == u'<')
                {
                    const size_t close = source.find(u'>', i);
                    const size_t open = source.find(u'<', i + 1);
                    if (close != std::u16string_view::npos && (open == std::u16string_view::npos || open > close))
                    {
                        i = close;
                        continue;
                    }
                }
                TM::MTX_CharacterInfo c;
                c.code = source[i];
                c.sourceIndex = static_cast<int32_t>(i);
                c.lineIndex = line;
                c.penX = pen;
                c.nextPenX = pen + (zeroWidth(c.code) ? 0.0f : width);
                c.ascent = top - fontSize * static_cast<float>(line);
                c.descent = c.ascent - fontSize;
                c.baselineY = c.descent + fontSize * 0.25f;
                c.bottomLeftCorner = c.topLeftCorner = VE::Vector3(c.penX, c.descent, 0.0f);
                c.topLeftCorner.y = c.ascent;
                c.topRightCorner = c.bottomRightCorner = VE::Vector3(c.nextPenX, c.ascent, 0.0f);
                c.bottomRightCorner.y = c.descent;
                c.shown = !zeroWidth(c.code) && c.code != u' ' && c.nextPenX <= rectWidth;
                info.characters.push_back(c);
                pen = c.nextPenX;
                if (c.code == u'\n')
                {
                    ++line;
                    pen = 0.0f;
                }
            }
            info.numChars = static_cast<int32_t>(info.characters.size());
            for (int32_t i = 0; i < info.numChars; ++i)
            {
                const TM::MTX_CharacterInfo& c = info.characters[static_cast<size_t>(i)];
                if (c.lineIndex >= static_cast<int32_t>(info.lines.size()))
                {
                    TM::MTX_LineRecord record;
                    record.firstCharIndex = i;
                    record.ascent = c.ascent;
                    record.descent = c.descent;
                    record.baselineY = c.baselineY;
                    info.lines.push_back(record);
                }
                TM::MTX_LineRecord& record = info.lines.back();
                record.lastCharIndex = i;
                record.numChars = i - record.firstCharIndex + 1;
                const bool letter = (c.code >= u'0' && c.code <= u'9') || (c.code >= u'A' && c.code <= u'Z') || (c.code >= u'a' && c.code <= u'z');
                const bool continues = letter && i > 0 && !info.words.empty() && info.words.back().lastCharIndex == i - 1;
                if (continues)
                {
                    info.words.back().lastCharIndex = i;
                    ++info.words.back().numChars;
                }
                else if (letter)
                {
                    TM::MTX_WordInfo word;
                    word.firstCharIndex = word.lastCharIndex = i;
                    word.numChars = 1;
                    info.words.push_back(word);
                }
            }
            info.numLines = static_cast<int32_t>(info.lines.size());
            info.numWords = static_cast<int32_t>(info.words.size());
            TM::MTX_ChangeNotifications::TextRebuilt(mrt::RefTo(this));
        }
    };

    inline void RegisterTextInputFieldTestClasses(mrt::Assembly& a) { a.Register<MonoLabel>("TextInputFieldTest", "MonoLabel"); }

    // A colour as its 8-bit components.
    inline std::string Bytes(VE::Color32 c)
    {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
    }

    // What one field raised, in order.
    struct Raised
    {
        std::vector<std::string> all;
        std::vector<std::string> Of(const std::string& name) const
        {
            std::vector<std::string> found;
            for (const std::string& e : all)
                if (e.rfind(name + " ", 0) == 0)
                    found.push_back(e.substr(name.size() + 1));
            return found;
        }
    };

    class TextInputFieldFixture : public InputFieldTest::InputFieldFixture
    {
    protected:
        void SetUp() override
        {
            TextMeshTest::RegisterClassesOnce();
            InputFieldFixture::SetUp();
            RegisterTestClasses(&RegisterTextInputFieldTestClasses);
            std::vector<core::string>& names = GetMonoManager().GetAssemblyNames();
            if (std::find(names.begin(), names.end(), core::string(TM::kTextMeshAssembly)) == names.end())
            {
                names.push_back(core::string(TM::kTextMeshAssembly));
                GetMonoManager().AwakeAfterLoad(0);
            }
            TM::MTX_SettingsData::ResetForTests();
            TM::MTX_FontAssetData::ResetForTests();
            // Start past the double-click interval of a first press.
            PumpFrame(1.0f);
        }
        void TearDown() override
        {
            for (const mrt::Ref<VE::Object>& o : assets)
                if (VE::Object::op_Implicit(o))
                    VE::Object::DestroyImmediate(o);
            assets.clear();
            InputFieldFixture::TearDown();
            TM::MTX_SettingsData::ResetForTests();
            TM::MTX_FontAssetData::ResetForTests();
        }

        // Printable ASCII, tab and line feed are in the face; other characters are not.
        mrt::Ref<TM::MTX_FontAssetData> MonoFont()
        {
            if (font)
                return font;
            font = VE::ScriptableObject::CreateInstance<TM::MTX_FontAssetData>();
            font->set_name(mrt::Str("Mono"));
            font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            font->faceMetrics->ascent = 24.0f;
            font->faceMetrics->descent = -8.0f;
            font->faceMetrics->designSize = 32.0f;
            for (int32_t code = 32; code < 127; ++code)
            {
                const mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
                glyph->code = code;
                glyph->width = 16.0f;
                glyph->advance = 16.0f;
                font->glyphList->Add(glyph);
            }
            font->BuildGlyphDictionary();
            assets.push_back(font);
            return font;
        }

        // The tree the control factory makes: the field, its text area
        // (the viewport, clipping), and in it the placeholder and the text,
        // each as large as the field; the global size 32, so every
        // character is 16 wide and every line 32 high.
        mrt::Ref<Field> BuildField(float width = 300.0f, float height = 32.0f, Field::ContentKind kind = Field::ContentKind::FreeText,
                                   Field::LineMode line = Field::LineMode::OneLine)
        {
            const mrt::Ref<VE::RectTransform> root = NewRect("Input Field", canvas->get_transform(), width, height);
            const mrt::Ref<VE::RectTransform> area = NewRect("Text Area", root, width, height);
            area->get_gameObject()->AddComponent<VUI::RectMask2D>();
            const mrt::Ref<MonoLabel> hint = NewGraphic<MonoLabel>("Placeholder", area, width, height);
            hint->set_FontAsset(MonoFont());
            hint->set_Text(mrt::Str("Enter text..."));
            viewportOf = area;
            shown = NewGraphic<MonoLabel>("Text", area, width, height);
            shown->set_FontAsset(MonoFont());
            const mrt::Ref<Field> field = root->get_gameObject()->AddComponent<Field>();
            field->set_enabled(false);
            field->set_Viewport(area);
            field->set_Label(shown);
            field->set_Placeholder(hint);
            field->set_LineMode(line);
            shown->set_Wrap(line != Field::LineMode::OneLine);
            field->set_ContentKind(kind);
            field->set_GlobalFontSize(32.0f);
            field->set_enabled(true);
            Record(field);
            return field;
        }

        void Record(const mrt::Ref<Field>& field)
        {
            raised.all.clear();
            Raised* r = &raised;
            using Text1 = VE::Events::VezozEvent<mrt::Ref<mrt::String>>::Callback;
            using Text3 = Field::RangeEventBase::Callback;
            const auto one = [r](const char* name) {
                return Text1::FromCallable([r, name](mrt::Ref<mrt::String> s) { r->all.push_back(std::string(name) + " " + mrt::ToUtf8(s)); });
            };
            const auto three = [r](const char* name) {
                return Text3::FromCallable([r, name](mrt::Ref<mrt::String> s, int32_t a, int32_t f) {
                    r->all.push_back(std::string(name) + " " + mrt::ToUtf8(s) + " " + std::to_string(a) + " " + std::to_string(f));
                });
            };
            field->get_ValueChanged()->AddListener(one("changed"));
            field->get_EditEnded()->AddListener(one("ended"));
            field->get_Submitted()->AddListener(one("submitted"));
            field->get_FocusGained()->AddListener(one("gained"));
            field->get_FocusLost()->AddListener(one("lost"));
            field->get_RangeSelected()->AddListener(three("selected"));
            field->get_RangeReleased()->AddListener(three("released"));
        }

        // Focused as a tap would focus it: requested, then the late update.
        void FocusField(const mrt::Ref<Field>& field)
        {
            field->RequestActivation();
            field->LateUpdate();
            ASSERT_TRUE(field->get_HasFocus());
        }
        // A field with the text, focused, the caret at the end and nothing recorded.
        mrt::Ref<Field> Editing(const char* value, Field::ContentKind kind = Field::ContentKind::FreeText, Field::LineMode line = Field::LineMode::OneLine,
                                float width = 300.0f, float height = 32.0f)
        {
            const mrt::Ref<Field> field = BuildField(width, height, kind, line);
            field->set_Text(mrt::Str(value));
            FocusField(field);
            PlaceCaret(field, field->get_Text()->Length());
            raised.all.clear();
            return field;
        }

        void Deliver(const mrt::Ref<Field>& field) { field->OnUpdateSelected(mrt::New<VUI::BaseEventData>(system)); }
        void Type(const mrt::Ref<Field>& field, std::u16string_view chars)
        {
            for (char16_t c : chars)
                QueueKey(0, c);
            Deliver(field);
        }
        void Press(const mrt::Ref<Field>& field, int32_t keyCode, int32_t modifiers = 0)
        {
            QueueKey(keyCode, 0, modifiers);
            Deliver(field);
        }
        // The caret geometry as the registry's graphic stage builds it.
        void Draw() { VE::Canvas::ForceUpdateCanvases(); }

        // Both text and character indices at the text index, as a caret
        // build leaves them.
        static void PlaceCaret(const mrt::Ref<Field>& field, int32_t textIndex)
        {
            field->set_CaretTextIndex(textIndex);
            field->set_CaretCharIndex(field->CharIndexFromTextIndex(textIndex));
            field->textIndicesStale = false;
            field->MarkCaretDirty();
        }

        // A press at a point of the viewport (the overlay canvas puts world
        // points on the screen as they are).
        mrt::Ref<VUI::PointerEventData> Pointer(VE::Vector2 local)
        {
            const VE::Vector3 world = viewportOf->TransformPoint(VE::Vector3(local.x, local.y, 0.0f));
            const VE::Vector2 at(world.x, world.y);
            const mrt::Ref<VUI::PointerEventData> p = mrt::New<VUI::PointerEventData>(system);
            p->button = VUI::PointerEventData::InputButton::Left;
            p->position = at;
            p->pointerPressRaycast.screenPosition = at;
            return p;
        }

        static std::string TextOf(const mrt::Ref<Field>& field) { return mrt::ToUtf8(field->get_Text()); }
        static std::string LabelOf(const mrt::Ref<Field>& field) { return mrt::ToUtf8(field->get_Label()->get_Text()); }
        static void Select(const mrt::Ref<Field>& field, int32_t anchor, int32_t focus)
        {
            field->set_SelectionAnchorTextIndex(anchor);
            field->set_SelectionFocusTextIndex(focus);
        }

        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<MonoLabel> shown;
        mrt::Ref<VE::RectTransform> viewportOf;
        std::vector<mrt::Ref<VE::Object>> assets;
        Raised raised;
    };

    // The same world for programs without a test runner (fuzz targets,
    // benchmarks): started as the test programs start the engine, set up
    // once and kept for the whole run.
    class ProgramTextInputFieldWorld : public TextInputFieldFixture
    {
    public:
        static ProgramTextInputFieldWorld& Get()
        {
            static ProgramTextInputFieldWorld* s_World = [] {
                ProgramTextInputFieldWorld* world = StartProgramWorld<ProgramTextInputFieldWorld>();
                world->MonoFont();
                return world;
            }();
            return *s_World;
        }
        void TestBody() override {}
        // Ends one input whose field was destroyed: the world lets go of
        // what it keeps of that field (its label and viewport, the events it
        // raised, the messages logged), so the next input starts without it.
        void EndInput()
        {
            shown = nullptr;
            viewportOf = nullptr;
            raised.all.clear();
            log.clear();
        }
        using TextInputFieldFixture::BuildField;
        using TextInputFieldFixture::Deliver;
        using TextInputFieldFixture::DestroyNow;
        using TextInputFieldFixture::Draw;
        using TextInputFieldFixture::PumpFrame;
        using TextInputFieldFixture::QueueKey;
        using TextInputFieldFixture::keyboard;
        // The UI package's own field, in the same world.
        using InputFieldFixture::Focus;
        using InputFieldFixture::NewField;
    };
}
