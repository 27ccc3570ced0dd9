// Typing 1,000 characters in place into a single-line input field 300 units
// wide: each keystroke validates the character, inserts it, lays the label
// out and scrolls the window to the caret. Against inserting the same
// characters into a std::u16string and summing the same character widths
// back from the caret for the window. Prints ns per keystroke and the ratio.
// The font is DejaVu Sans Mono at size 16.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"

namespace
{
    constexpr int kKeys = 1000;
    constexpr float kWidth = 300.0f;

    struct Typing
    {
        mrt::Ref<VezozEngine::UI::InputField> field;
        std::u16string keys;
        // The laid-out width of each character of the typed text.
        std::vector<float> widths;
    };

    Typing& Setup()
    {
        static Typing* s_Typing = [] {
            InputFieldTest::ProgramInputFieldWorld& world = InputFieldTest::ProgramInputFieldWorld::Get();
            InputFieldTest::HostState().platform = InputFieldTest::kDesktop;
            Typing* t = new Typing();
            for (int i = 0; i < kKeys; ++i)
                t->keys.push_back(static_cast<char16_t>(u'a' + i % 26));
            t->field = world.NewField(kWidth, 30.0f);
            // Without the test world's recording listeners.
            t->field->set_onValueChanged(mrt::New<VezozEngine::UI::InputField::OnChangeEvent>());
            t->field->set_onEndEdit(mrt::New<VezozEngine::UI::InputField::SubmitEvent>());
            world.Focus(t->field);
            t->field->set_text(mrt::String::New(t->keys));
            t->field->MoveTextEnd(false);
            const mrt::Ref<mrt::List<VezozEngine::UICharInfo>> chars = t->field->get_cachedInputTextGenerator()->get_characters();
            for (int i = 0; i < kKeys && i < chars->Count(); ++i)
                t->widths.push_back((*chars)[i].charWidth);
            return t;
        }();
        return *s_Typing;
    }

    void BM_InputFieldTyping(benchmark::State& state)
    {
        Typing& t = Setup();
        for (auto _ : state)
        {
            state.PauseTiming();
            t.field->set_text(mrt::String::Empty());
            state.ResumeTiming();
            for (char16_t c : t.keys)
            {
                t.field->Append(c);
                t.field->ForceLabelUpdate();
            }
            benchmark::DoNotOptimize(t.field->get_drawStart());
        }
        state.SetItemsProcessed(state.iterations() * kKeys);
    }
    BENCHMARK(BM_InputFieldTyping)->Unit(benchmark::kMillisecond);

    void BM_StringInsertAndWindow(benchmark::State& state)
    {
        Typing& t = Setup();
        for (auto _ : state)
        {
            std::u16string text;
            int drawStart = 0;
            for (size_t k = 0; k < t.keys.size(); ++k)
            {
                text.insert(text.size(), 1, t.keys[k]);
                float width = 0.0f;
                int start = static_cast<int>(text.size());
                for (int i = start - 1; i >= 0 && width + t.widths[static_cast<size_t>(i)] <= kWidth; --i)
                {
                    width += t.widths[static_cast<size_t>(i)];
                    start = i;
                }
                drawStart = start;
            }
            benchmark::DoNotOptimize(drawStart);
            benchmark::DoNotOptimize(text.data());
        }
        state.SetItemsProcessed(state.iterations() * kKeys);
    }
    BENCHMARK(BM_StringInsertAndWindow)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    Setup();
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double ours = reporter.Seconds("BM_InputFieldTyping");
        const double reference = reporter.Seconds("BM_StringInsertAndWindow");
        if (ours > 0 && reference > 0)
            std::printf("ns per keystroke: field %.1f, string and widths %.1f\n", ours * 1e9 / kKeys, reference * 1e9 / kKeys);
        reporter.PrintRatio("BM_InputFieldTyping", "BM_StringInsertAndWindow", "typing into the field / string insert and window");
    });
}
