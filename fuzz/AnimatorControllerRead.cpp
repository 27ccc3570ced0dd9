// Arbitrary bytes as an animator controller's stored data, read into a fresh
// controller by the stream's order and by the controller's type tree. Counts
// beyond the bytes left fail the read before anything is allocated for them;
// a controller whose read failed is marked corrupt and hands out no
// constant; one that reads clean is walked as an evaluator walks it, every
// index used to reach into its array, and laid out as a blob.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
// Volatile, so the compiler has to carry out every load that feeds the sum. Without it the indexed
// reads below could be optimised away, and a bad index would go unnoticed.
volatile uint64_t s_Sink = 0;

void Touch(uint64_t value) { s_Sink = s_Sink + value; }
// Copies the bits instead of converting the value: the floats come from arbitrary bytes, and
// converting a NaN or an out-of-range float to an integer is undefined.
void TouchFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Touch((uint64_t)bits);
}

// Goes through the nodes by array position and never follows child links downward, so each node is
// visited once and the walk ends even if the links form a cycle.
void WalkTree(const BlendTreeConstant& tree, uint32_t clipCount)
{
    const uint32_t nodeCount = tree.m_NodeArray.size();
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        if (node.IsLeaf())
        {
            // A leaf's clip must lie in the controller's clip list: with 3 clips, 0 to 2 pass and
            // 3 aborts. With no clips, any leaf aborts.
            if (node.m_ClipID >= clipCount)
                std::abort();
            continue;
        }
        // Held in 64 bits because it is squared below: 70000 children give 4,900,000,000 pairs,
        // which would wrap in 32 bits.
        const uint64_t children = node.m_ChildIndices.size();
        for (uint64_t c = 0; c < children; ++c)
            Touch((uint64_t)tree.m_NodeArray[node.m_ChildIndices[c]]->m_ClipID);
        // With no children, the children - 1 used below would wrap to a huge index.
        if (children == 0)
            continue;
        // The blend type decides which data block is followed. Only the last element of each array
        // is read, since an array that reaches that far also holds the lower ones.
        if (node.m_BlendType == kBlendTreeSimple1D)
            TouchFloat(node.m_Blend1dData->m_ChildThresholdArray[children - 1]);
        else if (node.m_BlendType == kBlendTreeDirect)
            Touch((uint64_t)node.m_BlendDirectData->m_ChildBlendEventIDArray[children - 1]);
        else if (node.m_BlendType <= kBlendTreeFreeformCartesian2D)
        {
            const Blend2dDataConstant& data = *node.m_Blend2dData;
            TouchFloat(data.m_ChildPositionArray[children - 1].x);
            if (node.m_BlendType != kBlendTreeSimpleDirectional2D)
            {
                // The pair arrays hold one element for every ordered pair of children: 3 children
                // make 9, so index 8 is read.
                TouchFloat(data.m_ChildPairVectorArray[children * children - 1].y);
                TouchFloat(data.m_ChildPairAvgMagInvArray[children * children - 1]);
                Touch((uint64_t)data.m_ChildNeighborListArray[children - 1].m_NeighborArray.size());
            }
        }
    }
}

void Use(AnimatorController& controller, bool failed)
{
    ControllerConstant* constant = controller.GetControllerConstant();
    // A failed read must show both signs, the corrupt mark and a null constant. A null constant
    // after a read without errors is accepted, and the walk just ends.
    if (failed && (!controller.IsControllerDataCorrupt() || constant != nullptr))
        std::abort();
    if (constant == nullptr)
        return;
    const uint32_t clipCount = (uint32_t)controller.GetAnimationClips().size();
    for (const OffsetPtr<LayerConstant>& layer : constant->m_LayerArray)
    {
        // Layers may name the same machine, which is then walked once for each of them.
        const StateMachineConstant& machine = *constant->m_StateMachineArray[layer->m_StateMachineIndex];
        if (layer->m_StateMachineSynchronizedLayerIndex >= machine.m_SynchronizedLayerCount)
            std::abort();
        if (!machine.m_StateConstantArray.empty())
            Touch((uint64_t)machine.m_StateConstantArray[machine.m_DefaultState]->m_NameID);
        for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
        {
            for (const OffsetPtr<TransitionConstant>& transition : state->m_TransitionConstantArray)
            {
                for (const OffsetPtr<ConditionConstant>& condition : transition->m_ConditionConstantArray)
                    Touch((uint64_t)condition->m_ConditionMode);
                // One number covers three cases: a selector, no destination, or a plain state
                // index. The state array is indexed only after the other two are ruled out.
                const uint32_t destination = transition->m_DestinationState;
                if (IsSelectorDestination(destination))
                    Touch((uint64_t)machine.m_SelectorStateConstantArray[SelectorIndexOfDestination(destination)]->m_FullPathID);
                else if (destination != kNoDestination)
                    Touch((uint64_t)machine.m_StateConstantArray[destination]->m_NameID);
            }
            // A state may list at most one tree per synchronized layer: with a count of 2, three
            // entries abort and one is fine. A negative entry stands for no tree and is skipped
            // below.
            if (state->m_BlendTreeConstantIndexArray.size() > machine.m_SynchronizedLayerCount)
                std::abort();
            for (int32_t tree : state->m_BlendTreeConstantIndexArray)
                if (tree >= 0)
                    WalkTree(*state->m_BlendTreeConstantArray[tree], clipCount);
        }
    }
    // The value list may be absent. The defaults are followed without a null test, so a constant
    // that lists a float value has to bring them too.
    if (const ValueArrayConstant* values = constant->m_Values.Get())
        for (const ValueConstant& value : values->m_ValueArray)
            if (value.m_Type == kValueFloat)
                TouchFloat(constant->m_DefaultValues->m_FloatValues[value.m_Index]);
    // Two look-ups in a row: a range selects a run of the index list, and each index there selects
    // a behaviour. Start 4 with count 3 reads list places 4, 5 and 6.
    const StateMachineBehaviourVectorDescription& description = controller.GetStateMachineBehaviourDescription();
    for (const StateMachineBehaviourRange& range : description.m_StateMachineBehaviourRanges)
        for (uint32_t i = 0; i < range.second.m_Count; ++i)
            Touch((uint64_t)controller.GetStateMachineBehaviours()[description.m_StateMachineBehaviourIndices[range.second.m_StartIndex + i]].GetInstanceID());
    // The blob is thrown away; what counts is that the write completes and the writer's sizes
    // agree.
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.Write(*constant);
    if (!writer.SizesAgree())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    {
        AnimatorController* controller = CreateObjectOfType<AnimatorController>(kMemAnimation);
        MemoryCacheReader source(bytes);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, bytes.size());
        reader.Transfer(*controller, "Base");
        // Running past the end counts as a failure just as a reported error does, so Use then
        // insists on the corrupt mark.
        const bool failed = reader.HasError() || reader.ReadPastEnd();
        reader.End();
        Use(*controller, failed);
        // Destroyed only after Use, which works through pointers into the controller's own
        // constant.
        DestroySingleObject(controller);
    }
    {
        AnimatorController* controller = CreateObjectOfType<AnimatorController>(kMemAnimation);
        TypeTree tree;
        // The tree is made from the controller about to be filled, so it describes the class's
        // present layout and only the data is arbitrary.
        GenerateTypeTree(*controller, tree);
        MemoryCacheReader source(bytes);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        reader.TransferRoot(*controller, "AnimatorController");
        const bool failed = reader.HasError();
        reader.End();
        Use(*controller, failed);
        DestroySingleObject(controller);
    }
    return 0;
}
