// Typing 1,000 characters in place into a one-line rich-text input field
// 300 units wide: each keystroke goes through the filter, is inserted, the
// label is rebuilt (laid out monospaced, 16 units a character) and the
// caret is built, which keeps it in view. Against the UI package's input
// field with the same session (append, label update, caret build). Prints
// ns per keystroke and the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchMain.h"
#include "managed/text-mesh/Tests/TextInputFieldTestSupport.h"

namespace
{
    constexpr int kKeys = 1000;
    constexpr float kWidth = 300.0f;
    using Field = VezozEngine::TextMesh::MTX_TextInputField;
    using UiField = VezozEngine::UI::InputField;

    // The two fields and the keystrokes that both benchmarks share. Each benchmark changes only
    // its own field and empties it before an iteration.
    struct Typing
    {
        mrt::Ref<Field> field;
        mrt::Ref<UiField> uiField;
        std::u16string keys;
    };

    Typing& Setup()
    {
        // The lambda runs on the first call only. Later calls get the same object, which stays
        // until the process ends, so the references to the fields are held throughout.
        static Typing* s_Typing = [] {
            TextInputFieldTest::ProgramTextInputFieldWorld& world = TextInputFieldTest::ProgramTextInputFieldWorld::Get();
            TextInputFieldTest::HostState().platform = TextInputFieldTest::kDesktop;
            Typing* t = new Typing();
            // Cycles through the alphabet: key 25 is z, key 26 is a again and the last, key 999,
            // is l. With letters only, the keys suit the content kinds chosen for the two fields
            // below.
            for (int i = 0; i < kKeys; ++i)
                t->keys.push_back(static_cast<char16_t>(u'a' + i % 26));
            t->field = world.BuildField(kWidth, 32.0f, Field::ContentKind::LettersDigits);
            // Without the test world's recording listeners.
            t->field->set_ValueChanged(mrt::New<Field::ChangeEvent>());
            // LateUpdate is called by hand after the request, as nothing else in this set-up runs
            // it before the typing starts.
            t->field->RequestActivation();
            t->field->LateUpdate();
            t->uiField = world.NewField(kWidth, 30.0f, UiField::ContentType::Alphanumeric);
            // Fresh event objects here too, so that neither field calls listeners during the
            // typing that the other lacks.
            t->uiField->set_onValueChanged(mrt::New<UiField::OnChangeEvent>());
            t->uiField->set_onEndEdit(mrt::New<UiField::SubmitEvent>());
            world.Focus(t->uiField);
            return t;
        }();
        return *s_Typing;
    }

    void BM_TextInputFieldTyping(benchmark::State& state)
    {
        Typing& t = Setup();
        for (auto _ : state)
        {
            // Emptying the field is kept off the clock. Without it each iteration would start with
            // the text of the one before, and the cost of a keystroke would depend on the
            // iteration count.
            state.PauseTiming();
            t.field->set_Text(mrt::String::Empty());
            state.ResumeTiming();
            for (char16_t c : t.keys)
            {
                // The three calls make up one keystroke and their order matters: the label is
                // rebuilt from the text with the new character, and the caret is then built on
                // that label. At 16 units a character no more than 18 fit into 300 units, so
                // nearly all keystrokes meet a text wider than the field.
                t.field->AppendChar(c);
                t.field->ForceRefreshLabel();
                t.field->UpdateCaretGeometry();
            }
            benchmark::DoNotOptimize(t.field->get_CaretTextIndex());
        }
        // Counts keystrokes, not sessions, so the reported rate is in characters per second.
        state.SetItemsProcessed(state.iterations() * kKeys);
    }
    BENCHMARK(BM_TextInputFieldTyping)->Unit(benchmark::kMillisecond);

    void BM_UiInputFieldTyping(benchmark::State& state)
    {
        Typing& t = Setup();
        for (auto _ : state)
        {
            state.PauseTiming();
            t.uiField->set_text(mrt::String::Empty());
            state.ResumeTiming();
            for (char16_t c : t.keys)
            {
                t.uiField->Append(c);
                t.uiField->ForceLabelUpdate();
                // The rebuild for this canvas stage is the caret build of the session, the
                // counterpart of UpdateCaretGeometry above. It follows the label update for the
                // same reason.
                t.uiField->Rebuild(VezozEngine::UI::CanvasUpdate::LatePreRender);
            }
            benchmark::DoNotOptimize(t.uiField->get_drawStart());
        }
        state.SetItemsProcessed(state.iterations() * kKeys);
    }
    BENCHMARK(BM_UiInputFieldTyping)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // Builds the world and both fields before the first benchmark is entered; the calls inside the
    // benchmarks then only fetch them.
    Setup();
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double ours = reporter.Seconds("BM_TextInputFieldTyping");
        const double reference = reporter.Seconds("BM_UiInputFieldTyping");
        // Both times are needed for this line. Each is for a session of 1,000 keystrokes, so 0.002
        // s prints as 2000.0 ns.
        if (ours > 0 && reference > 0)
            std::printf("ns per keystroke: rich-text field %.1f, UI field %.1f\n", ours * 1e9 / kKeys, reference * 1e9 / kKeys);
        reporter.PrintRatio("BM_TextInputFieldTyping", "BM_UiInputFieldTyping", "typing into the rich-text field / the UI field");
    });
}
