// 1,000 editor operations (word moves, selections and inserts) on a text of
// 2,000 code units, against a loop that makes the same kind of index moves
// over a plain array of characters.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "managed/engine/IMGUI/TextEditor.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

namespace
{
    namespace VE = VezozEngine;
    constexpr int kOperations = 1000;
    // Both loops also use this length to decide when to go back to the start, even after inserts
    // have made the text longer.
    constexpr size_t kLength = 2000;

    std::u16string SampleText()
    {
        std::u16string text;
        const char16_t* words[] = {u"budget ", u"studio ", u"sequel, ", u"review ", u"\U0001F3AE ", u"launch\n"};
        // Whole words are added until the length is reached, so the text can overshoot. One round
        // of six words is 39 code units, as the emoji takes two. After 51 rounds and two more
        // words the size is 2,003, and the resize cuts off the last three.
        for (size_t i = 0; text.size() < kLength; ++i)
            text += words[i % 6];
        text.resize(kLength);
        return text;
    }

    void StartOnce()
    {
        // The benchmark library may call a benchmark function more than once while it settles the
        // iteration count, so the flag keeps the engine from being started again.
        static bool started = false;
        if (started)
            return;
        started = true;
        EngineStartOptions options;
        AddEngineAssemblies(options);
        StartProgramEngine(options);
    }

    void BM_TextEditorOperations(benchmark::State& state)
    {
        StartOnce();
        const std::u16string text = SampleText();
        using Op = VE::TextEditOp;
        const Op ops[] = {Op::MoveWordRight, Op::MoveWordRight, Op::SelectWordLeft, Op::SelectRight, Op::MoveToStartOfNextWord,
                          Op::MoveWordLeft, Op::SelectToStartOfNextWord, Op::MoveRight};
        for (auto _ : state)
        {
            // A new editor for each iteration keeps the inserted characters from piling up.
            // Creating it and setting its text is part of the measured time.
            mrt::Ref<VE::TextEditor> editor = mrt::New<VE::TextEditor>();
            editor->set_text(mrt::Str(std::u16string_view(text)));
            for (int i = 0; i < kOperations; ++i)
            {
                // Each tenth step inserts and drops the operation whose turn it was: step 9 skips
                // entry 1, step 19 entry 3. That makes 100 inserts in 1,000 steps.
                if (i % 10 == 9)
                    editor->InsertCharacter(u'x');
                else
                    editor->PerformOperation(ops[i % 8]);
                // Going back to the start at 1,980 keeps the moves from standing still at the end
                // of the text. This extra operation is not counted in kOperations.
                if (editor->get_cursorIndex() >= (int32_t)kLength - 20)
                    editor->PerformOperation(Op::MoveTextStart);
            }
            benchmark::DoNotOptimize(editor->get_cursorIndex());
        }
    }

    // The same walk over a plain array: to the next space, one back, one on.
    void BM_PlainIndexMoves(benchmark::State& state)
    {
        std::u16string text = SampleText();
        for (auto _ : state)
        {
            std::u16string buffer = text;
            size_t cursor = 0;
            for (int i = 0; i < kOperations; ++i)
            {
                // The increment below follows each branch. From 0, an even step stops at the space
                // at 6 and ends on 7; the odd step after it goes back to 6 and ends on 7 again.
                if (i % 10 == 9)
                    buffer.insert(cursor, 1, u'x');
                else if (i % 2 == 0)
                    while (cursor < buffer.size() && buffer[cursor] != u' ')
                        ++cursor;
                else
                    cursor = cursor > 0 ? cursor - 1 : 0;
                ++cursor;
                // The scan can stop at the buffer's end and the increment then passes it. The
                // reset catches this, so a later insert never gets a position beyond the size, for
                // which std::u16string would throw.
                if (cursor >= kLength - 20)
                    cursor = 0;
            }
            benchmark::DoNotOptimize(cursor);
        }
    }

    BENCHMARK(BM_TextEditorOperations)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainIndexMoves)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double ours = reporter.Seconds("BM_TextEditorOperations");
        // The measured time covers one iteration of 1,000 steps, so 0.0005 s prints as 500 ns.
        // Without a positive time the line is left out.
        if (ours > 0)
            std::printf("TextEditor: %.0f ns per operation\n", ours * 1e9 / kOperations);
        reporter.PrintRatio("BM_TextEditorOperations", "BM_PlainIndexMoves", "(1,000 operations on 2,000 code units)");
    });
}
