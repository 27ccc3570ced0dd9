// One layout rebuild of a vertical group of 500 children, each with a layout
// element, against a plain loop that computes the same 500 positions and
// sizes from the same numbers in arrays. Prints the time per child and the
// ratio.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchMain.h"
#include "managed/ui/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "managed/ui/Layout/LayoutElement.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "testing/ManagedUiProgram.h"

namespace
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;

    constexpr int kChildren = 500;
    constexpr float kSpacing = 2.0f;
    constexpr float kPadding = 4.0f;
    constexpr float kWidth = 400.0f;
    // Taller than the rows' preferred total, so that a surplus is left for the flexible rows. With
    // spacing and padding the minimum heights add up to 7,500 and the preferred ones to 18,491,
    // which leaves 11,509 to share out.
    constexpr float kHeight = 30000.0f;

    // The moduli 7, 11 and 3 differ, so rows combine their minimum, preferred and flexible heights
    // in varied ways. Both benchmarks take their numbers from these functions, and a change here
    // reaches both.
    float MinHeight(int i) { return 10.0f + static_cast<float>(i % 7); }
    float PreferredHeight(int i) { return 30.0f + static_cast<float>(i % 11); }
    float FlexibleHeight(int i) { return i % 3 == 0 ? 1.0f : 0.0f; }
    float PreferredWidth(int i) { return 100.0f + static_cast<float>(i % 13); }

    // Builds the list on the first call and returns the same root afterwards. The managed UI
    // program has to be started before the first rect is created, which is why the start sits
    // inside the initializer.
    mrt::Ref<VE::RectTransform> Scene()
    {
        static mrt::Ref<VE::RectTransform> s_Root = [] {
            StartManagedUiProgram();
            mrt::Ref<VE::RectTransform> root = NewProgramRect("List", nullptr, VE::Vector2(kWidth, kHeight));
            mrt::Ref<VUI::VerticalLayoutGroup> group = root->get_gameObject()->AddComponent<VUI::VerticalLayoutGroup>();
            mrt::Ref<VE::RectOffset> padding = mrt::New<VE::RectOffset>();
            // Runs the four setters through member pointers with one value, so all sides match the
            // single kPadding the plain loop uses.
            for (auto set : {&VE::RectOffset::set_left, &VE::RectOffset::set_right, &VE::RectOffset::set_top, &VE::RectOffset::set_bottom})
                (padding.Get()->*set)(static_cast<int32_t>(kPadding));
            group->set_padding(padding);
            group->set_spacing(kSpacing);
            // With height expansion off, only rows that ask for flexible height share the surplus.
            // The plain loop relies on this when it sums flexH as it stands.
            group->set_childForceExpandHeight(false);
            for (int i = 0; i < kChildren; ++i)
            {
                mrt::Ref<VE::RectTransform> child = NewProgramRect("Row", root, VE::Vector2(10.0f, 10.0f));
                mrt::Ref<VUI::LayoutElement> element = child->get_gameObject()->AddComponent<VUI::LayoutElement>();
                element->set_minHeight(MinHeight(i));
                element->set_preferredHeight(PreferredHeight(i));
                element->set_flexibleHeight(FlexibleHeight(i));
                element->set_preferredWidth(PreferredWidth(i));
            }
            return root;
        }();
        return s_Root;
    }

    void PerChild(benchmark::State& state)
    {
        // The rate counter multiplies 500 by the iterations and divides by the elapsed time; the
        // inversion turns that into seconds per child. An iteration of 1 ms thus reports 2
        // microseconds.
        state.counters["per_child"] =
            benchmark::Counter(static_cast<double>(kChildren), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    void LayoutRebuildOfAVerticalGroup(benchmark::State& state)
    {
        const mrt::Ref<VE::RectTransform> root = Scene();
        for (auto _ : state)
            VUI::LayoutRebuilder::ForceRebuildLayoutImmediate(root);
        PerChild(state);
    }

    // The same sizes and places from plain arrays: across the line each
    // child fills the inner width, along it min, preferred and flexible
    // heights share the length.
    void PlainLoopOfTheSamePlaces(benchmark::State& state)
    {
        std::vector<float> minH(kChildren), prefH(kChildren), flexH(kChildren);
        for (int i = 0; i < kChildren; ++i)
        {
            minH[i] = MinHeight(i);
            prefH[i] = PreferredHeight(i);
            flexH[i] = FlexibleHeight(i);
        }
        std::vector<float> x(kChildren), width(kChildren), y(kChildren), height(kChildren);
        for (auto _ : state)
        {
            // Across: force expand makes every child flexible, so each fills
            // the inner width (within its min, 0, and the full width).
            const float inner = kWidth - 2.0f * kPadding;
            for (int i = 0; i < kChildren; ++i)
            {
                // With the present constants the inner width is 400 - 8 = 392, so neither bound
                // applies.
                width[i] = inner < 0.0f ? 0.0f : (inner > kWidth ? kWidth : inner);
                x[i] = kPadding;
            }
            float totalMin = 2.0f * kPadding, totalPreferred = 2.0f * kPadding, totalFlexible = 0.0f;
            for (int i = 0; i < kChildren; ++i)
            {
                totalMin += minH[i] + kSpacing;
                totalPreferred += (prefH[i] > minH[i] ? prefH[i] : minH[i]) + kSpacing;
                totalFlexible += flexH[i];
            }
            // The loop added a gap after every child, but 500 children have only 499 gaps between
            // them. Taking the last one off is right only while there is at least one child.
            totalMin -= kSpacing;
            totalPreferred -= kSpacing;
            float factor = 0.0f;
            // Equal totals would make the division below 0 / 0 or infinite; the factor then stays
            // 0, which changes nothing because no row has room between its minimum and preferred
            // height.
            if (totalMin != totalPreferred)
            {
                factor = (kHeight - totalMin) / (totalPreferred - totalMin);
                // Here (30000 - 7500) / (18491 - 7500) is about 2.05 and is cut to 1, so every row
                // reaches its preferred height before the surplus is shared.
                factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
            }
            // 167 of the 500 rows have flexible height 1, so each of them gains 11,509 / 167,
            // about 68.9.
            const float multiplier = kHeight > totalPreferred && totalFlexible > 0.0f ? (kHeight - totalPreferred) / totalFlexible : 0.0f;
            float position = kPadding;
            for (int i = 0; i < kChildren; ++i)
            {
                const float preferred = prefH[i] > minH[i] ? prefH[i] : minH[i];
                // Row 0 becomes 10 + 20 * 1 + 68.9 = 98.9 high, while row 1 has no flexible share
                // and stays at 31.
                height[i] = minH[i] + (preferred - minH[i]) * factor + flexH[i] * multiplier;
                y[i] = position;
                position += height[i] + kSpacing;
            }
            benchmark::DoNotOptimize(x.data());
            benchmark::DoNotOptimize(width.data());
            benchmark::DoNotOptimize(y.data());
            benchmark::DoNotOptimize(height.data());
            benchmark::ClobberMemory();
        }
        PerChild(state);
    }
}

BENCHMARK(LayoutRebuildOfAVerticalGroup)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoopOfTheSamePlaces)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) { r.PrintRatio("LayoutRebuildOfAVerticalGroup", "PlainLoopOfTheSamePlaces"); });
}
