// One director stage of 200 playing thread-safe graphs of 20 nodes each: the
// manager evaluates them in jobs on the job system's workers while the main
// thread waits, against the same walks run one after another on the main
// thread; prints microseconds per stage of both and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Jobs/JobQueue.h"
#include "bench/BenchMain.h"

namespace
{
    // The ratio label in main spells out 200 and 20 as plain text, so a change to either count has
    // to be made there too.
    constexpr int kGraphs = 200;
    constexpr int kNodesPerGraph = 20;
    constexpr double kDelta = 1.0 / 60.0;

    // The smallest concrete output: it adds no stage callbacks and ignores topology changes, so it
    // puts no work of its own on top of the walk.
    class Output final : public PlayableOutput
    {
    public:
        explicit Output(PlayableGraph* graph) : PlayableOutput(0, graph) {}
        int32_t GetAcceptedPlayableType() const override { return 0; }
        void GetStageCallbacks(dynamic_array<StageCallbackEntry>&) override {}
        void OnTopologyChanged() override {}
    };

    // The graphs, playing and registered with the manager for stage 2.
    std::vector<PlayableGraph*> MakeGraphs()
    {
        std::vector<PlayableGraph*> graphs;
        for (int g = 0; g < kGraphs; ++g)
        {
            PlayableGraph* graph = PlayableGraph::Create("bench");
            graph->SetTimeUpdateMode(kGraphTimeGameTime);
            std::vector<Playable*> nodes;
            for (int i = 0; i < kNodesPerGraph; ++i)
            {
                // Nodes and outputs are built in place in kMemDirector memory and handed to the
                // graph. Nothing here deletes them; teardown goes through the graph alone.
                Playable* node = new (AllocateWithLabel(sizeof(Playable), kMemDirector, 16)) Playable(0);
                graph->AddPlayable(node);
                nodes.push_back(node);
                // Links a tree with up to three children per node: nodes 1 to 3 go to node 0, 4 to
                // 6 to node 1, and node 19 to node 6. Node 0 must be left out, since (0 - 1) / 3
                // truncates to 0 and would connect it to itself.
                if (i > 0)
                    Playable::Connect(node, nodes[size_t((i - 1) / 3)], -1, -1);
            }
            Output* output = new (AllocateWithLabel(sizeof(Output), kMemDirector, 16)) Output(graph);
            graph->AddOutput(output);
            output->SetSourcePlayable(nodes[0]);
            graph->Play();
            graphs.push_back(graph);
        }
        // Runs once after the loop, when each graph has its nodes, its output and its Play call.
        GetDirectorManager().ProcessGraphCommands();
        return graphs;
    }

    void DestroyGraphs(std::vector<PlayableGraph*>& graphs)
    {
        for (PlayableGraph* graph : graphs)
            PlayableGraph::DestroyNow(graph);
        // The graphs are already gone here, so the commands still queued are taken and dropped,
        // and the registrations are then rebuilt without them. The caller's vector keeps its dead
        // pointers and must not be used afterwards.
        GetDirectorPools().TakeCommands();
        GetDirectorManager().RebuildStageRegistrations();
    }

    void BM_DirectorStageInJobs(benchmark::State& state)
    {
        std::vector<PlayableGraph*> graphs = MakeGraphs();
        DirectorManager& manager = GetDirectorManager();
        for (auto _ : state)
        {
            manager.SampleTime(float(kDelta), float(kDelta), 1.0f);
            manager.PrepareStage(2);
            manager.ProcessStage(2);
        }
        // Read before DestroyGraphs, which rebuilds the registrations. A figure under 200 shows
        // that some graphs missed the thread-safe list.
        state.counters["threadSafeGraphs"] = double(manager.GetRegistrations(2, true).size());
        DestroyGraphs(graphs);
    }
    // Wall time, because CPU time of the main thread would leave out the work done on the workers.
    BENCHMARK(BM_DirectorStageInJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();

    // The reference: the same evaluations, one graph after another on the main thread.
    void BM_DirectorStageOnMainThread(benchmark::State& state)
    {
        std::vector<PlayableGraph*> graphs = MakeGraphs();
        uint64_t frame = 0;
        for (auto _ : state)
        {
            // Raised before the walk, so no two iterations give the graphs the same frame number.
            ++frame;
            for (PlayableGraph* graph : graphs)
            {
                graph->SetFrameCounter(frame);
                graph->EvaluateOutputs(kEvaluationUpdate, 0, 0, false, kDelta);
            }
        }
        DestroyGraphs(graphs);
    }
    BENCHMARK(BM_DirectorStageOnMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_DirectorStageInJobs", "BM_DirectorStageOnMainThread"})
        {
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.1f us per stage\n", name, seconds * 1e6);
        }
        // The queue is tested first, so without one the line reports 0 workers.
        std::printf("job system workers: %d\n", GetJobQueue() != nullptr ? JobQueue::GetWorkerThreadCount() : 0);
        reporter.PrintRatio("BM_DirectorStageInJobs", "BM_DirectorStageOnMainThread", " (200 graphs of 20 nodes)");
    });
}
