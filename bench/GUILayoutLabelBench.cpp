// A debug overlay's frame of automatic layout: a Layout and a Repaint pass
// of 200 GUILayout.Labels in one vertical group, against a loop making the
// same 200 CalcSize calls and summing the heights. The labels measure with
// DejaVu Sans, as the default font ships it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "bench/BenchDejaVuFont.h"
#include "bench/BenchMain.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

namespace
{
    namespace VE = VezozEngine;
    constexpr int kLabels = 200;

    // The player's default skin comes from its data, which this program has
    // none of: a fresh skin stands in, so that no pass logs its absence.
    mrt::Ref<VE::GUISkin> s_Skin;
    // Reads s_Skin at the time of the call, so it can be registered before the skin exists. It
    // returns the same skin whatever the argument.
    mrt::Ref<mrt::Object> StandInSkin(int32_t) { return s_Skin; }

    // Called from main and from both benchmarks; the flag lets only the first call do the work.
    // The engine has to be started before any managed object here, the skin included, is created.
    void StartOnce()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        EngineStartOptions options;
        AddEngineAssemblies(options);
        StartProgramEngine(options);
        // The benchmark sets the type on Event::get_current(), so an event must be current before
        // the first pass.
        VE::Event::Internal_MakeMasterEventCurrent(0);
        mrt::RegisterInternalCall("VezozEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", &StandInSkin);
        // The skin's font, and so every style's, has real glyphs; without
        // the font file both sides measure padding only.
        s_Skin = VE::ScriptableObject::CreateInstance<VE::GUISkin>();
        // Static, so that the font file's bytes outlive this function along with the font made
        // from them.
        static std::vector<char> bytes;
        if (TextRendering::Font* font = BenchFonts::MakeDejaVuSans(bytes, 14))
        {
            mrt::Ref<VE::Font> wrapper = mrt::New<VE::Font>();
            // Ties the managed Font to the native one. This comes before the skin receives the
            // wrapper, so the skin never holds an unconnected font.
            ConnectScriptingWrapperToObject(ScriptingObjectPtr(wrapper.Get()), font);
            s_Skin->set_font(wrapper);
        }
        // Enabled and made current only after the font is set, so both steps see the skin with its
        // final font.
        s_Skin->OnEnable();
        s_Skin->MakeCurrent();
    }

    std::vector<mrt::Ref<mrt::String>> Texts()
    {
        std::vector<mrt::Ref<mrt::String>> texts;
        // Each text differs by its number, from "Studio 0: budget review" to "Studio 199: budget
        // review". Both benchmarks build the same list, so they measure equal strings.
        for (int i = 0; i < kLabels; ++i)
            texts.push_back(mrt::Str("Studio " + std::to_string(i) + ": budget review"));
        return texts;
    }

    void BM_LayoutAndRepaint200Labels(benchmark::State& state)
    {
        StartOnce();
        const std::vector<mrt::Ref<mrt::String>> texts = Texts();
        mrt::Ref<VE::GUIStyle> style = mrt::New<VE::GUIStyle>();
        // Zeroed for each call of this function and used by both passes of every frame, so control
        // entries carry over from Layout to Repaint and on to the next frame.
        alignas(16) static unsigned char block[64];
        std::memset(block, 0, sizeof(block));
        GUIState& gui = GetGUIState(0);
        for (auto _ : state)
        {
            // Layout has to come first: it gathers the labels' sizes and places them, and Repaint
            // then fetches those rectangles in the same order. Both passes must therefore make the
            // same sequence of group and label calls.
            for (VE::EventType type : {VE::EventType::Layout, VE::EventType::Repaint})
            {
                VE::Event::get_current()->set_type(type);
                // Begin and end calls nest: clip state, control list, GUIUtility, vertical group,
                // then the reverse on the way out. The depth is set by hand, to 1 before BeginGUI
                // and back to 0 once everything is closed.
                gui.m_CanvasGUIState.m_GUIClipState.Begin(gui.GetEvent());
                gui.BeginOnGUI(reinterpret_cast<IDList*>(block));
                gui.m_OnGUIDepth = 1;
                VE::GUIUtility::BeginGUI(0, 9200, 1);
                VE::GUILayout::BeginVertical();
                for (const mrt::Ref<mrt::String>& text : texts)
                    VE::GUILayout::Label(text, style, nullptr);
                VE::GUILayout::EndVertical();
                // Set again so that EndGUI sees this pass's type, whatever the calls in between
                // did to the event.
                VE::Event::get_current()->set_type(type);
                VE::GUIUtility::EndGUI(1);
                gui.EndOnGUI();
                gui.m_CanvasGUIState.m_GUIClipState.End(gui.GetEvent());
                gui.m_OnGUIDepth = 0;
            }
        }
        IDList::ReleaseStorage(block);
        // An item is one label per frame, so 200 per iteration, although each label is processed
        // twice, once in each pass.
        state.SetItemsProcessed(state.iterations() * kLabels);
    }

    void BM_PlainCalcSize200(benchmark::State& state)
    {
        StartOnce();
        const std::vector<mrt::Ref<mrt::String>> texts = Texts();
        mrt::Ref<VE::GUIStyle> style = mrt::New<VE::GUIStyle>();
        // The contents are built before the loop, so this side times CalcSize and the sum alone,
        // while the layout side is handed plain strings.
        std::vector<mrt::Ref<VE::GUIContent>> contents;
        for (const mrt::Ref<mrt::String>& text : texts)
            contents.push_back(mrt::New<VE::GUIContent>(text));
        for (auto _ : state)
        {
            float total = 0.0f;
            for (const mrt::Ref<VE::GUIContent>& content : contents)
                total += style->CalcSize(content).y;
            benchmark::DoNotOptimize(total);
        }
        state.SetItemsProcessed(state.iterations() * kLabels);
    }

    BENCHMARK(BM_LayoutAndRepaint200Labels)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainCalcSize200)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Starting the engine here keeps its cost out of the first benchmark's time; the calls inside
    // the benchmarks then return at once.
    StartOnce();
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double ours = reporter.Seconds("BM_LayoutAndRepaint200Labels");
        const double plain = reporter.Seconds("BM_PlainCalcSize200");
        // Seconds are per iteration, which is one whole frame or one round of 200 CalcSize calls,
        // so 0.0005 prints as 500.0 us. The line is left out unless both times are positive.
        if (ours > 0 && plain > 0)
            std::printf("200 layout labels: %.1f us per frame, 200 CalcSize calls: %.1f us\n", ours * 1e6, plain * 1e6);
        reporter.PrintRatio("BM_LayoutAndRepaint200Labels", "BM_PlainCalcSize200", "(200 labels, Layout plus Repaint)");
    });
}
