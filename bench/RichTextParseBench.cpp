// Parsing the markup of a 10,000-character text with a tag every 20
// characters: the code-point copy (escapes, pairs, tag literals) and the tag
// scan at every `<` (names and values hashed into the attribute records),
// against a plain copy of the same code units into an int array. Prints the
// time per character of both and the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "managed/text-mesh/components/CodePoints.h"
#include "managed/text-mesh/components/RichTextTags.h"

namespace
{
    namespace TM = VezozEngine::TextMesh;

    constexpr int kLength = 10000;
    // Longer than the longest tag, which has 15 characters, so each tag is followed by at least 5
    // characters of words. 10,000 / 20 gives 500 segments, and each of the ten tags appears 50
    // times.
    constexpr int kTagEvery = 20;

    // Answers every lookup with no style, so the copy can run without a style sheet. The text
    // contains no style tags.
    mrt::Ref<TM::MTX_StyleRecord> NoStyle(int32_t) { return nullptr; }

    const std::u16string& Text()
    {
        static const std::u16string s_Text = [] {
            const char16_t* tags[] = {u"<b>", u"</b>", u"<color=#FF0000>", u"</color>", u"<size=120%>", u"</size>", u"<i>", u"</i>",
                                      u"<link=\"id\">", u"</link>"};
            const std::u16string words = u"the quick brown fox jumps over the lazy dog ";
            std::u16string text;
            // Runs on across the segments, so the words continue behind each tag instead of
            // starting over with "the".
            size_t w = 0;
            for (int k = 0; static_cast<int>(text.size()) < kLength; ++k)
            {
                std::u16string segment = tags[k % 10];
                // Pads the tag to exactly 20 code units: "<b>" gets 17 characters of words.
                while (segment.size() < kTagEvery)
                    segment.push_back(words[w++ % words.size()]);
                text += segment;
            }
            // Cuts nothing with the present numbers, as 500 segments of 20 already make 10,000. It
            // keeps the length exact if kLength stops being a multiple of kTagEvery.
            text.resize(kLength);
            return text;
        }();
        return s_Text;
    }

    void BM_RichTextParse(benchmark::State& state)
    {
        const mrt::Ref<mrt::String> text = mrt::String::New(Text());
        // Has to hold the 10,000 code points and a terminator; 16384 leaves room to spare.
        mrt::Ref<mrt::Array<int32_t>> points = mrt::Array<int32_t>::New(16384);
        TM::TagStack<int32_t> styles = TM::TagStack<int32_t>::WithLength(16);
        TM::MTX_TagBuffers buffers;
        int64_t accepted = 0;
        for (auto _ : state)
        {
            // A new copy object per iteration starts its count of written points afresh, while the
            // array and the style stack are reused.
            TM::MTX_CodePointCopy copy(points, styles, &NoStyle);
            copy.CopyString(text.Get(), 0, true, true);
            const int32_t* codes = points->begin();
            const int32_t n = copy.Written();
            TM::MTX_TagScan scan = buffers.View();
            for (int32_t i = 0; i < n; ++i)
            {
                if (codes[i] != '<')
                    continue;
                int32_t end = 0;
                // The scan starts behind the `<`. If it is not rejected, i jumps to end and the
                // loop goes on at end + 1, so the characters of the tag are not searched again. A
                // rejected `<` counts as plain text and the search continues with the next
                // character.
                if (scan.Scan(codes, n + 1, i + 1, end) != TM::MTX_TagScan::ScanResult::Rejected)
                {
                    // Adding up a result of the scan, and handing the sum to DoNotOptimize, keeps
                    // the compiler from dropping the work.
                    accepted += scan.tagAttributes[0].nameHash != 0;
                    i = end;
                }
            }
            benchmark::DoNotOptimize(accepted);
        }
        state.SetItemsProcessed(state.iterations() * kLength);
    }
    BENCHMARK(BM_RichTextParse)->Unit(benchmark::kMicrosecond);

    void BM_PlainCodeUnitCopy(benchmark::State& state)
    {
        const std::u16string& text = Text();
        std::vector<int32_t> points(16384);
        for (auto _ : state)
        {
            for (size_t i = 0; i < text.size(); ++i)
                points[i] = static_cast<int32_t>(text[i]);
            // Closes the copy with a zero at index 10,000, well inside the 16384 entries.
            points[text.size()] = 0;
            benchmark::DoNotOptimize(points.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kLength);
    }
    BENCHMARK(BM_PlainCodeUnitCopy)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double ours = reporter.Seconds("BM_RichTextParse");
        const double reference = reporter.Seconds("BM_PlainCodeUnitCopy");
        // Converts the seconds of one iteration to nanoseconds per character: 25 microseconds for
        // 10,000 characters print as 2.50. Both times must be positive, or the line is left out.
        if (ours > 0 && reference > 0)
            std::printf("ns per character: parse %.2f, plain copy %.2f\n", ours * 1e9 / kLength, reference * 1e9 / kLength);
        reporter.PrintRatio("BM_RichTextParse", "BM_PlainCodeUnitCopy", "markup parse / plain copy of the code units");
    });
}
