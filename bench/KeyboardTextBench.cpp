// The on-screen keyboard's change rule (the limit and the emoji test of the
// replacement) on a 1,000-character text, against a plain std::string
// replace of the same range, in ns per change; the ratio is printed at the
// end.

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <string>

#include "Classes/UI/KeyboardText.h"

namespace
{
    const size_t kLength = 1000;
    const size_t kLocation = 400;
    const size_t kRange = 10;

    std::u16string Text()
    {
        std::u16string text;
        for (size_t i = 0; i < kLength; ++i)
            text.push_back((char16_t)(u'a' + i % 26));
        return text;
    }

    void BM_KeyboardChangeRule(benchmark::State& state)
    {
        const std::u16string original = Text();
        const std::u16string replacement = u"replaced\u00E9!";
        std::u16string text = original;
        for (auto _ : state)
        {
            // Within the limit: the rule allows it and the input applies it.
            if (KeyboardShouldChangeText(text, kLocation, kRange, replacement, 2000))
                text.replace(kLocation, kRange, replacement);
            benchmark::DoNotOptimize(text.data());
            text.resize(kLength);
        }
    }

    void BM_ReferenceStringReplace(benchmark::State& state)
    {
        const std::string replacement = "replaced\xC3\xA9!";
        std::string text(kLength, 'a');
        for (auto _ : state)
        {
            text.replace(kLocation, kRange, replacement);
            benchmark::DoNotOptimize(text.data());
            text.resize(kLength);
        }
    }

    BENCHMARK(BM_KeyboardChangeRule);
    BENCHMARK(BM_ReferenceStringReplace);
}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_KeyboardChangeRule", "BM_ReferenceStringReplace", "(per change of a 1,000-character text)");
    });
}
