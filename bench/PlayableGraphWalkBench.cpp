// One frame's walk of a playable graph of 1,000 nodes (a balanced tree of
// mixes, three inputs each) against the plain recursive loop over the same
// tree in a std::vector that multiplies speeds and weights and advances each
// node's time; prints the nanoseconds per node of both and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kNodes = 1000;
    constexpr int kFanOut = 3;
    constexpr double kDelta = 1.0 / 60.0;

    // Speeds cycle through 0.5, 0.75 and 1, weights through 1, 1/2 and 1/3. Both trees are filled
    // from these two functions, so node 4 has speed 0.75 and weight 1/2 in each.
    float SpeedOf(int i) { return 0.5f + float(i % 3) * 0.25f; }
    float WeightOf(int i) { return 1.0f / float(1 + i % kFanOut); }

    class Output final : public PlayableOutput
    {
    public:
        explicit Output(PlayableGraph* graph) : PlayableOutput(0, graph) {}
        int32_t GetAcceptedPlayableType() const override { return 0; }
        void GetStageCallbacks(dynamic_array<StageCallbackEntry>&) override {}
        void OnTopologyChanged() override {}
    };

    void BM_PlayableGraphWalk(benchmark::State& state)
    {
        PlayableGraph* graph = PlayableGraph::Create("bench");
        std::vector<Playable*> nodes;
        for (int i = 0; i < kNodes; ++i)
        {
            Playable* node = new (AllocateWithLabel(sizeof(Playable), kMemDirector, 16)) Playable(0);
            node->SetSpeed(SpeedOf(i));
            graph->AddPlayable(node);
            nodes.push_back(node);
            if (i > 0)
            {
                // Nodes 1 to 3 hang under node 0, nodes 4 to 6 under node 1. The parent index is
                // always below i, so the parent already exists.
                Playable* parent = nodes[size_t((i - 1) / kFanOut)];
                Playable::Connect(node, parent, -1, -1);
                // Connect is given no explicit port, so the weight goes to the parent's last
                // input, taken to be the one just connected.
                parent->SetInputWeight(parent->GetInputCount() - 1, WeightOf(i));
            }
        }
        Output* output = new (AllocateWithLabel(sizeof(Output), kMemDirector, 16)) Output(graph);
        graph->AddOutput(output);
        // Node 0 is the root, so the whole tree hangs below the output's source.
        output->SetSourcePlayable(nodes[0]);
        uint64_t frame = 0;
        for (auto _ : state)
        {
            graph->SetFrameCounter(++frame);
            graph->EvaluateOutputs(kEvaluationUpdate, 0, 48000, false, kDelta);
        }
        benchmark::DoNotOptimize(nodes.back()->GetTime());
        state.SetItemsProcessed(state.iterations() * kNodes);
        PlayableGraph::DestroyNow(graph);
        GetDirectorPools().TakeCommands();
    }
    BENCHMARK(BM_PlayableGraphWalk)->Unit(benchmark::kMicrosecond);

    // What a user would write instead: the tree in a vector, children by index.
    struct PlainNode
    {
        double time = 0;
        float speed = 1;
        float weight = 1;
        float effectiveWeight = 0;
        int firstChild = 0;
        int childCount = 0;
    };

    // Visits a node before its children and hands them the accumulated products. Node 0 has speed
    // 0.5 and node 1 has 0.75, so node 1 advances by 0.375 of the delta, 0.00625 s per pass. The
    // recursion is seven levels deep for 1,000 nodes. The tree must not be resized during the
    // walk, since n refers into it.
    void WalkPlain(std::vector<PlainNode>& tree, int index, float speed, float weight, double delta)
    {
        PlainNode& n = tree[size_t(index)];
        const float s = speed * n.speed;
        const float w = weight * n.weight;
        n.time += delta * s;
        n.effectiveWeight = w;
        for (int c = 0; c < n.childCount; ++c)
            WalkPlain(tree, n.firstChild + c, s, w, delta);
    }

    void BM_PlainTreeLoop(benchmark::State& state)
    {
        std::vector<PlainNode> tree(kNodes);
        for (int i = 0; i < kNodes; ++i)
        {
            tree[size_t(i)].speed = SpeedOf(i);
            // The root is nobody's input, so its weight of 1 leaves the products unchanged.
            tree[size_t(i)].weight = i > 0 ? WeightOf(i) : 1.0f;
            // Inverse of the parent formula (i - 1) / 3 used for the graph, so both trees have the
            // same shape.
            const int first = i * kFanOut + 1;
            tree[size_t(i)].firstChild = first;
            // Clamps the children to the end of the vector. Node 332 starts at 997 and gets all
            // three; node 333 would start at 1000 and is a leaf.
            tree[size_t(i)].childCount = first >= kNodes ? 0 : (first + kFanOut <= kNodes ? kFanOut : kNodes - first);
        }
        for (auto _ : state)
        {
            WalkPlain(tree, 0, 1.0f, 1.0f, kDelta);
            // Keeps the compiler from dropping or merging the stores of successive passes;
            // effectiveWeight, for one, is never read.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(tree.back().time);
        state.SetItemsProcessed(state.iterations() * kNodes);
    }
    BENCHMARK(BM_PlainTreeLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_PlayableGraphWalk", "BM_PlainTreeLoop"})
        {
            // The time is for one whole walk, hence the division by kNodes: 5 us per walk prints
            // as 5.0 ns per node.
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.1f ns per node\n", name, seconds * 1e9 / kNodes);
        }
        reporter.PrintRatio("BM_PlayableGraphWalk", "BM_PlainTreeLoop", " (1,000 nodes, three inputs each)");
    });
}
