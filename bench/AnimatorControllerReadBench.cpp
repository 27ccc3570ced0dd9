// Reading an animator controller: a binary read of a controller of 8 layers
// over 8 machines of 25 states (200 states, each with two conditioned
// transitions and a one-dimensional blend tree over two clips), into a fresh
// controller each time, against a memcpy of the blob its constant lays out
// as. Both print microseconds per read; the ratio is read time over copy time.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/ConstantStorage.h"
#include "Runtime/serialize/MemoryCache.h"
#include "bench/BenchMain.h"

namespace
{
constexpr uint32_t kLayers = 8;
constexpr uint32_t kStatesPerMachine = 25;
// Two leaves for each of the 200 states make 400 clips. BuildConstant hands out this many clip ids
// and Fixture stores as many clip references, so the two have to agree.
constexpr uint32_t kClips = 2 * kLayers * kStatesPerMachine;

// Takes zero or more records from the chained allocator at the alignment the stored constant
// needs. Callers do not free them one by one, so the allocator must outlive all use of the
// records.
template<class T>
T* New(rivorid::memory::ChainedAllocator& allocator, uint32_t count = 1)
{
    return constant_storage::NewRecords<T>(&allocator, count, constant_storage::kTargetAlignment<T>);
}
// Builds an array in two levels: first a block of count pointer slots, then one separate record
// for each slot. Afterwards every element can be dereferenced, which BuildConstant relies on when
// it fills them in.
template<class T>
void Pointers(rivorid::memory::ChainedAllocator& allocator, BlobArray<OffsetPtr<T>>& array, uint32_t count)
{
    OffsetPtr<T>* slots = New<OffsetPtr<T>>(allocator, count);
    for (uint32_t i = 0; i < count; ++i)
        slots[i].Set(New<T>(allocator));
    array.Assign(slots, count);
}

// Fills the tree from the top down, since each level's records have to exist before their fields
// are set. The result lives in the allocator passed in.
ControllerConstant& BuildConstant(rivorid::memory::ChainedAllocator& a)
{
    ControllerConstant& constant = *New<ControllerConstant>(a);
    Pointers(a, constant.m_LayerArray, kLayers);
    Pointers(a, constant.m_StateMachineArray, kLayers);
    uint32_t clip = 0;
    for (uint32_t m = 0; m < kLayers; ++m)
    {
        // Layer m runs machine m, so no machine is shared between layers.
        constant.m_LayerArray[m]->m_StateMachineIndex = m;
        constant.m_LayerArray[m]->m_DefaultWeight = 1;
        StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        machine.m_SynchronizedLayerCount = 1;
        Pointers(a, machine.m_StateConstantArray, kStatesPerMachine);
        for (uint32_t s = 0; s < kStatesPerMachine; ++s)
        {
            StateConstant& state = *machine.m_StateConstantArray[s];
            // Ids stay distinct over all machines because a machine has fewer than 1000 states:
            // state 7 of machine 3 gets 3007.
            state.m_NameID = 1000 * m + s;
            Pointers(a, state.m_TransitionConstantArray, 2);
            for (uint32_t t = 0; t < 2; ++t)
            {
                TransitionConstant& transition = *state.m_TransitionConstantArray[t];
                // The two transitions lead to the next state and the one after it, wrapping inside
                // the machine: state 24 goes to 0 and 1. With 25 states none leads back to its own
                // state.
                transition.m_DestinationState = (s + 1 + t) % kStatesPerMachine;
                transition.m_TransitionDuration = 0.25f;
                Pointers(a, transition.m_ConditionConstantArray, 1);
                transition.m_ConditionConstantArray[0]->m_ConditionMode = kConditionGreater;
                transition.m_ConditionConstantArray[0]->m_EventThreshold = 0.1f * (float)t;
            }
            // Index 0 refers to the single blend tree assigned just below.
            int32_t* index = New<int32_t>(a);
            *index = 0;
            state.m_BlendTreeConstantIndexArray.Assign(index, 1);
            Pointers(a, state.m_BlendTreeConstantArray, 1);
            BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[0];
            Pointers(a, tree.m_NodeArray, 3);
            // Child indices are positions in the node array: node 0 is the root, nodes 1 and 2 are
            // its leaves.
            uint32_t* children = New<uint32_t>(a, 2);
            children[0] = 1;
            children[1] = 2;
            BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
            // The same 7 opens the record of the controller's one float value further down; change
            // both together.
            root.m_BlendEventID = 7;
            root.m_ChildIndices.Assign(children, 2);
            root.m_Blend1dData.Set(New<Blend1dDataConstant>(a));
            // One threshold for each child, in the order of the child indices.
            float* thresholds = New<float>(a, 2);
            thresholds[0] = 0;
            thresholds[1] = 1;
            root.m_Blend1dData->m_ChildThresholdArray.Assign(thresholds, 2);
            for (uint32_t leaf = 1; leaf < 3; ++leaf)
            {
                // Clip ids run on across states and machines, so state s of machine m gets 2 * (25
                // * m + s) and the id after it. The first state of machine 1 has clips 50 and 51,
                // and the last id is 399.
                tree.m_NodeArray[leaf]->m_ClipID = clip++;
                tree.m_NodeArray[leaf]->m_Duration = 1;
            }
        }
    }
    constant.m_Values.Set(New<ValueArrayConstant>(a));
    ValueConstant* speed = New<ValueConstant>(a);
    *speed = ValueConstant{7, kValueFloat, 0};
    constant.m_Values->m_ValueArray.Assign(speed, 1);
    // The defaults hold one float, matching the one float value declared above.
    constant.m_DefaultValues.Set(New<ValueArray>(a));
    float* value = New<float>(a);
    *value = 0;
    constant.m_DefaultValues->m_FloatValues.Assign(value, 1);
    return constant;
}

// The controller's stored form around the constant.
struct StoredController
{
    core::string m_Name{"Crowd"};
    uint32_t m_ControllerSize = 0;
    // Not owned here. It has to be set before Transfer, which dereferences it without a check.
    ControllerConstant* constant = nullptr;
    SerializedMap<uint32_t, core::string> m_TOS;
    dynamic_array<AnimationClipPPtr> m_AnimationClips;
    SerializedMap<BehaviourStateKey, StateRange> ranges;
    dynamic_array<uint32_t> indices;
    dynamic_array<StateMachineBehaviourPPtr> m_StateMachineBehaviours;
    bool m_MultiThreadedStateMachine = true;

    static const char* GetTypeString() { return "AnimatorController"; }
    // What this writes is read back into an AnimatorController, so the order and types of the
    // fields must match what that class reads.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_ControllerSize);
        // Passed with an explicit name and dereferenced, because the member is a pointer and is
        // named differently from the stored field.
        transfer.Transfer(*constant, "m_Controller");
        TRANSFER(m_TOS);
        TRANSFER(m_AnimationClips);
        TRANSFER(ranges);
        TRANSFER(indices);
        TRANSFER(m_StateMachineBehaviours);
        TRANSFER(m_MultiThreadedStateMachine);
        transfer.Align();
    }
};

struct Fixture
{
    dynamic_array<uint8_t> stream;
    dynamic_array<uint8_t> blob;
    Fixture()
    {
        // Holds every record stored.constant points to, so it has to live until the writer has
        // finished.
        rivorid::memory::ChainedAllocator allocator(64 * 1024, kMemAnimation);
        StoredController stored;
        stored.constant = &BuildConstant(allocator);
        // The blob is written first because its size goes into m_ControllerSize, which Transfer
        // emits ahead of the constant. The same bytes later serve as the source of the memcpy
        // benchmark.
        BlobWriteVisitor measure(blob);
        measure.Write(*stored.constant);
        stored.m_ControllerSize = (uint32_t)blob.size();
        for (uint32_t i = 0; i < kClips; ++i)
            stored.m_AnimationClips.push_back(AnimationClipPPtr(0));
        MemoryCacheWriter sink(stream);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        writer.Transfer(stored, "Base");
        // The stream counts as complete only after End, as the cached writer may still be holding
        // data before it.
        writer.GetCachedWriter().End();
    }
};

// Built on the first call and shared by both benchmarks, which call it ahead of their timed loops.
// The fixture is deliberately kept on the heap without a delete, so it has no destructor to run at
// exit.
const Fixture& Data()
{
    static const Fixture* s_Fixture = new Fixture();
    return *s_Fixture;
}

void BM_AnimatorControllerBinaryRead(benchmark::State& state)
{
    const dynamic_array<uint8_t>& data = Data().stream;
    for (auto _ : state)
    {
        // Creating and destroying the controller falls inside the timed loop, so both are part of
        // the read time.
        AnimatorController* controller = CreateObjectOfType<AnimatorController>(kMemAnimation);
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        reader.Transfer(*controller, "Base");
        reader.End();
        // A read that went wrong early could look fast, so each pass checks that a constant exists
        // and has all 8 machines.
        if (controller->GetControllerConstant() == nullptr ||
            controller->GetControllerConstant()->m_StateMachineArray.size() != kLayers)
            state.SkipWithError("the controller did not read back");
        benchmark::DoNotOptimize(controller->GetControllerConstant());
        DestroySingleObject(controller);
    }
}

void BM_MemcpyOfTheBlob(benchmark::State& state)
{
    const dynamic_array<uint8_t>& blob = Data().blob;
    // Allocated and touched before the loop, so only the copy itself is timed.
    std::vector<uint8_t> copy(blob.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), blob.data(), blob.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_AnimatorControllerBinaryRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOfTheBlob)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_AnimatorControllerBinaryRead", "BM_MemcpyOfTheBlob",
                            "(controller of 8 layers and 200 states, read against a memcpy of its blob)");
    });
}
