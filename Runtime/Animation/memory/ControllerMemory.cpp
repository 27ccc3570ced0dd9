/*
 * Allocates the blocks a controller runs with, sized from its constant: the persistent memory, the
 * input and the workspace. Each creator attaches its pieces to a record as it goes, so a failure
 * part-way can be unwound, and the matching destroy function frees the pieces before the record
 * that points to them. Controller memory can also be packed into one contiguous block, by running
 * the same placement code twice, first to measure and then to write. The last function takes apart
 * a constant that holds a single machine with a single state.
 */
#include "Runtime/Animation/memory/ControllerMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/kernels/BlendTreeWeights.h"
#include "Runtime/Animation/kernels/StateMachineStep.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"

namespace
{
// The alignment must be a power of two, since the mask clears the low bits. 13 at alignment 8
// gives (13 + 7) & ~7 = 16, and 16 stays 16.
uint64_t AlignBlockUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Null stands for both a count of 0 and a failed allocation, so callers have to look at the count
// to tell them apart. No constructor runs; zero bytes must be a usable value of T.
template<class T>
T* NewZeroed(RuntimeBaseAllocator& allocator, uint64_t count, uint64_t alignment)
{
    if (count == 0)
        return nullptr;
    void* p = allocator.Allocate(sizeof(T) * count, alignment);
    if (p != nullptr)
        std::memset(p, 0, sizeof(T) * count);
    return static_cast<T*>(p);
}

// Places the regions of the copy one after the other. The measuring pass
// only adds up their aligned sizes; the writing pass carves them from the
// block it measured, so both walk the memory in the same order.
class BlobPlacer
{
public:
    // Without a block the placer only measures.
    explicit BlobPlacer(void* block = nullptr, uint64_t size = 0) : m_Place(block, size), m_Writing(block != nullptr) {}

    // Returns null for the whole measuring pass, so callers must make the same requests in both
    // passes and guard just the writes.
    void* Reserve(uint64_t size, uint64_t alignment)
    {
        // Records and pointer arrays take whole 8-byte steps.
        if (alignment >= 8)
            size = AlignBlockUp(size, 8);
        // With 20 bytes used, a request for 12 at alignment 16 starts at 32 and leaves the size at
        // 44. The gap is counted because the writing pass needs it too.
        m_Size = AlignBlockUp(m_Size, alignment) + size;
        if (!m_Writing)
            return nullptr;
        void* p = m_Place.Allocate(size, alignment);
        // Pointer slots of absent state machines are never written later, so this clearing is what
        // leaves them zero.
        std::memset(p, 0, size);
        return p;
    }
    bool Writing() const { return m_Writing; }
    uint64_t Size() const { return m_Size; }

private:
    // Constructed on a null block while measuring and not used then, as Reserve returns before
    // reaching it.
    rivorid::memory::InPlaceAllocator m_Place;
    bool m_Writing;
    uint64_t m_Size = 0;
};

// Copies bytes, so T must not hold pointers that depend on their own position. Null comes back for
// an empty or absent source and during measuring, though measuring still counts the space.
template<class T>
T* CopyArray(BlobPlacer& placer, const T* source, uint32_t count, uint64_t alignment)
{
    if (count == 0 || source == nullptr)
        return nullptr;
    T* copy = static_cast<T*>(placer.Reserve(sizeof(T) * (uint64_t)count, alignment));
    if (copy != nullptr)
        std::memcpy(static_cast<void*>(copy), source, sizeof(T) * (uint64_t)count);
    return copy;
}

// The destination is null while measuring. The space is reserved either way, and only the header
// update is skipped.
template<class T>
void CopyBlobArray(BlobPlacer& placer, const BlobArray<T>& from, BlobArray<T>* to, uint64_t alignment)
{
    T* copy = CopyArray(placer, from.data(), from.size(), alignment);
    if (to != nullptr)
        to->Assign(copy, from.size());
}

// Runs once per pass and has to reserve the same regions in the same order each time. Every
// Reserve therefore depends on the source memory alone, while each write is guarded by a null
// test. The record is reserved first, so the start of the block is the ControllerMemory itself.
void PlaceControllerMemory(BlobPlacer& placer, const ControllerMemory& memory)
{
    ControllerMemory* record = static_cast<ControllerMemory*>(placer.Reserve(sizeof(ControllerMemory), 8));
    if (record != nullptr)
    {
        // Built fresh rather than copied bytewise, so its pointers do not carry over the source's;
        // each is set once its target has a place in the block.
        new (record) ControllerMemory();
        record->m_StateMachineCount = memory.m_StateMachineCount;
        record->m_LayerCount = memory.m_LayerCount;
        record->m_FirstEval = memory.m_FirstEval;
        record->m_Reserved = memory.m_Reserved;
    }

    // A source without a pointer array has no machines to visit, whatever its count says.
    const uint32_t machines = memory.m_StateMachineMemory.IsNull() ? 0 : memory.m_StateMachineCount;
    OffsetPtr<StateMachineMemory>* pointers = nullptr;
    if (machines != 0)
    {
        pointers = static_cast<OffsetPtr<StateMachineMemory>*>(placer.Reserve(8ull * machines, 8));
        if (record != nullptr)
            record->m_StateMachineMemory.Set(pointers);
    }
    for (uint32_t i = 0; i < machines; ++i)
    {
        // An absent machine takes no space and keeps its cleared slot, so the other machines stay
        // at their own index.
        const StateMachineMemory* source = memory.GetStateMachine(i);
        if (source == nullptr)
            continue;
        StateMachineMemory* machine = static_cast<StateMachineMemory*>(placer.Reserve(sizeof(StateMachineMemory), 8));
        if (machine != nullptr)
        {
            // The plain fields as they stand; the one offset pointer is set
            // afresh below.
            std::memcpy(static_cast<void*>(machine), source, sizeof(StateMachineMemory));
            machine->m_SynchronizedLayerAutoWeightArray.Set(nullptr);
            new (pointers + i) OffsetPtr<StateMachineMemory>();
            pointers[i].Set(machine);
        }
        // Reserved outside the guard above so that measuring counts these floats too. They
        // directly follow their machine, before the next one is placed.
        float* weights = CopyArray(placer, source->m_SynchronizedLayerAutoWeightArray.Get(),
                                   source->m_SynchronizedLayerCount, 4);
        if (machine != nullptr)
            machine->m_SynchronizedLayerAutoWeightArray.Set(weights);
    }

    float* layerWeights = CopyArray(placer, memory.m_LayerWeights.Get(), memory.m_LayerCount, 4);
    if (record != nullptr)
        record->m_LayerWeights.Set(layerWeights);

    if (const ValueArray* values = memory.m_Values.Get())
    {
        // A copy exists only in the writing pass, where the record exists as well, so the record
        // needs no test of its own below.
        ValueArray* copy = static_cast<ValueArray*>(placer.Reserve(sizeof(ValueArray), 8));
        if (copy != nullptr)
        {
            new (copy) ValueArray();
            record->m_Values.Set(copy);
        }
        // The three vector arrays need 16-byte alignment, the largest used here and the one the
        // block is allocated with. Offsets counted from 0 while measuring are therefore aligned in
        // the real block too.
        CopyBlobArray(placer, values->m_PositionValues, copy ? &copy->m_PositionValues : nullptr, 16);
        CopyBlobArray(placer, values->m_QuaternionValues, copy ? &copy->m_QuaternionValues : nullptr, 16);
        CopyBlobArray(placer, values->m_ScaleValues, copy ? &copy->m_ScaleValues : nullptr, 16);
        CopyBlobArray(placer, values->m_FloatValues, copy ? &copy->m_FloatValues : nullptr, 4);
        CopyBlobArray(placer, values->m_IntValues, copy ? &copy->m_IntValues : nullptr, 4);
        CopyBlobArray(placer, values->m_BoolValues, copy ? &copy->m_BoolValues : nullptr, 1);
    }
}

// The most clip leaves of any blend tree a machine's states play.
uint32_t LargestLeafCount(const StateMachineConstant& machine)
{
    // Stays 0 for a machine whose states play no tree; null states and null trees are passed over.
    uint32_t largest = 0;
    for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
    {
        if (state.IsNull())
            continue;
        for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
            if (!tree.IsNull())
                largest = std::max(largest, CountBlendTreeLeaves(*tree));
    }
    return largest;
}
} // namespace

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, RuntimeBaseAllocator& allocator)
{
    void* p = allocator.Allocate(sizeof(StateMachineMemory), 8);
    if (p == nullptr)
        return nullptr;
    StateMachineMemory* memory = new (p) StateMachineMemory();
    memory->m_SynchronizedLayerCount = constant.m_SynchronizedLayerCount;
    if (constant.m_SynchronizedLayerCount != 0)
    {
        // The count is known to be non-zero here, so null can only mean the allocation failed.
        float* weights = NewZeroed<float>(allocator, constant.m_SynchronizedLayerCount, 4);
        if (weights == nullptr)
        {
            // Only the record exists at this point, so it is freed directly.
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_SynchronizedLayerAutoWeightArray.Set(weights);
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The weights go first because their pointer lives in the record.
    if (float* weights = memory->m_SynchronizedLayerAutoWeightArray.Get())
        allocator.Deallocate(weights);
    allocator.Deallocate(memory);
}

// Allocates the record, the machine pointers, the layer weights, the values and then each machine.
// After the first failure the remaining steps are skipped, and the partly built memory goes
// through the ordinary destroy function.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    void* p = allocator.Allocate(sizeof(ControllerMemory), 8);
    if (p == nullptr)
        return nullptr;
    ControllerMemory* memory = new (p) ControllerMemory();
    const uint32_t machines = constant.m_StateMachineArray.size();
    const uint32_t layers = constant.m_LayerArray.size();
    // Set before anything else is allocated, because the destroy function relies on the machine
    // count to walk the pointer array.
    memory->m_StateMachineCount = machines;
    memory->m_LayerCount = layers;

    bool failed = false;
    if (machines != 0)
    {
        // Zeroed slots matter for unwinding: if the third of five machines fails, the last two
        // slots are still zero when the destroy function visits them.
        OffsetPtr<StateMachineMemory>* pointers = NewZeroed<OffsetPtr<StateMachineMemory>>(allocator, machines, 8);
        failed |= pointers == nullptr;
        memory->m_StateMachineMemory.Set(pointers);
    }
    if (layers != 0 && !failed)
    {
        float* weights = NewZeroed<float>(allocator, layers, 4);
        failed |= weights == nullptr;
        memory->m_LayerWeights.Set(weights);
    }
    if (!failed)
    {
        ValueArray* values = CreateValueArray(constant.m_Values.Get(), allocator);
        failed |= values == nullptr;
        memory->m_Values.Set(values);
        // The new array already holds its neutral starting values; the controller's own defaults
        // then replace them slot by slot.
        if (values != nullptr && !constant.m_DefaultValues.IsNull())
            CopyValueArray(*constant.m_DefaultValues, *values);
    }
    // A null layer gets weight 0. The failure test in the condition also keeps the loop away from
    // a weight array that was not allocated.
    for (uint32_t i = 0; i < layers && !failed; ++i)
        memory->m_LayerWeights.Get()[i] = constant.m_LayerArray[i].IsNull() ? 0.0f : constant.m_LayerArray[i]->m_DefaultWeight;
    for (uint32_t i = 0; i < machines && !failed; ++i)
    {
        // The slot stays zero, so memory index and constant index keep matching.
        if (constant.m_StateMachineArray[i].IsNull())
            continue;
        StateMachineMemory* machine = CreateStateMachineMemory(*constant.m_StateMachineArray[i], allocator);
        failed |= machine == nullptr;
        memory->m_StateMachineMemory.Get()[i].Set(machine);
    }
    if (failed)
    {
        // Every piece was attached to the record as soon as it was made, so this one call gives
        // all of them back.
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Expects each piece to be its own allocation, as the creator makes them. A memory packed into one
// block must not be passed here, since its parts lie inside that block.
void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    if (OffsetPtr<StateMachineMemory>* pointers = memory->m_StateMachineMemory.Get())
    {
        // The machines are freed before the array, which holds the only pointers to them.
        for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
            DestroyStateMachineMemory(pointers[i].Get(), allocator);
        allocator.Deallocate(pointers);
    }
    DestroyValueArray(memory->m_Values.Get(), allocator);
    if (float* weights = memory->m_LayerWeights.Get())
        allocator.Deallocate(weights);
    allocator.Deallocate(memory);
}

// Returns one block holding the record and everything it points to, to be freed as a whole with a
// single call. The size is an output: the byte count on success, 0 with a null result.
void* SerializeControllerMemoryBlob(const ControllerMemory& memory, RuntimeBaseAllocator& allocator, uint64_t& size)
{
    BlobPlacer measure;
    PlaceControllerMemory(measure, memory);
    // Taken from a full dry run, so it includes the alignment gaps and the block is exactly as
    // large as the second pass needs.
    size = measure.Size();
    void* block = allocator.Allocate(size, 16);
    if (block == nullptr)
    {
        size = 0;
        return nullptr;
    }
    BlobPlacer write(block, size);
    PlaceControllerMemory(write, memory);
    return block;
}

// Makes one jump request per layer. A controller without layers gets an input with a null array
// and the count it was constructed with.
ControllerInput* CreateControllerInput(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    void* p = allocator.Allocate(sizeof(ControllerInput), 8);
    if (p == nullptr)
        return nullptr;
    ControllerInput* input = new (p) ControllerInput();
    const uint32_t layers = constant.m_LayerArray.size();
    if (layers != 0)
    {
        void* requests = allocator.Allocate(sizeof(StateJumpRequest) * layers, alignof(StateJumpRequest));
        if (requests == nullptr)
        {
            allocator.Deallocate(input);
            return nullptr;
        }
        input->m_JumpRequests = static_cast<StateJumpRequest*>(requests);
        // The storage comes raw from the allocator, so each request is constructed in place before
        // anything can read it.
        for (uint32_t i = 0; i < layers; ++i)
            new (&input->m_JumpRequests[i]) StateJumpRequest();
        // Set last, once the array exists and every request in it is constructed.
        input->m_LayerCount = layers;
    }
    return input;
}

void DestroyControllerInput(ControllerInput* input, RuntimeBaseAllocator& allocator)
{
    if (input == nullptr)
        return;
    if (input->m_JumpRequests != nullptr)
        allocator.Deallocate(input->m_JumpRequests);
    allocator.Deallocate(input);
}

// Works out every capacity from the constant up front: blend-tree leaves per machine, one scratch
// array, and one consumed flag per bool or trigger.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    void* p = allocator.Allocate(sizeof(ControllerWorkspace), 8);
    if (p == nullptr)
        return nullptr;
    ControllerWorkspace* workspace = new (p) ControllerWorkspace();
    const uint32_t machines = constant.m_StateMachineArray.size();
    uint32_t scratch = 0;
    // The scratch array fits the largest machine, not the sum of them: synchronized layer counts
    // of 1, 3 and 2 give 3 entries.
    for (const OffsetPtr<StateMachineConstant>& machine : constant.m_StateMachineArray)
        if (!machine.IsNull())
            scratch = std::max(scratch, machine->m_SynchronizedLayerCount);
    uint32_t triggers = 0;
    // Bools and triggers are counted together because they share the bool slots of the value
    // array. Values of types float, bool, trigger, int, trigger give 3.
    if (const ValueArrayConstant* values = constant.m_Values.Get())
        for (const ValueConstant& v : values->m_ValueArray)
            triggers += v.m_Type == kValueBool || v.m_Type == kValueTrigger;

    workspace->m_StateMachineCount = machines;
    // The three arrays are requested without stopping at a failure; a single test afterwards
    // covers them all.
    workspace->m_MachineLeafCapacity = NewZeroed<uint32_t>(allocator, machines, 4);
    workspace->m_ScratchCount = scratch;
    workspace->m_Scratch = NewZeroed<int32_t>(allocator, scratch, 4);
    workspace->m_TriggerCount = triggers;
    workspace->m_ConsumedTriggers = NewZeroed<bool>(allocator, triggers, 1);
    // A null array is a failure only when its count is non-zero, as a count of 0 also yields null.
    if ((machines != 0 && workspace->m_MachineLeafCapacity == nullptr) || (scratch != 0 && workspace->m_Scratch == nullptr) ||
        (triggers != 0 && workspace->m_ConsumedTriggers == nullptr))
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    // A null machine keeps the capacity of 0 that the zeroed array gave it.
    for (uint32_t i = 0; i < machines; ++i)
        if (!constant.m_StateMachineArray[i].IsNull())
            workspace->m_MachineLeafCapacity[i] = LargestLeafCount(*constant.m_StateMachineArray[i]);
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Any of the three may be null, either because its count was 0 or because creation failed
    // part-way.
    for (void* p : {static_cast<void*>(workspace->m_MachineLeafCapacity), static_cast<void*>(workspace->m_Scratch),
                    static_cast<void*>(workspace->m_ConsumedTriggers)})
        if (p != nullptr)
            allocator.Deallocate(p);
    allocator.Deallocate(workspace);
}

namespace
{
// Frees the array's storage only. Records its elements point to have to be freed beforehand, while
// the pointers can still be read.
template<class T>
void FreeStorage(BlobArray<T>& array, RuntimeBaseAllocator& allocator)
{
    if (!array.empty())
        allocator.Deallocate(array.data());
}
} // namespace

// Frees a constant with at most one layer, one machine, one state and one blend tree, each in its
// own allocation. Only element 0 of those arrays is followed, so records behind further elements
// would not be freed.
void DestroySingleStateControllerConstant(ControllerConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    // Every level may be empty or null, which yields null here and skips the matching part below.
    StateMachineConstant* machine = constant->m_StateMachineArray.empty() ? nullptr : constant->m_StateMachineArray[0].Get();
    StateConstant* state = machine == nullptr || machine->m_StateConstantArray.empty() ? nullptr
                                                                                       : machine->m_StateConstantArray[0].Get();
    if (state != nullptr)
    {
        // Works from the inside out: the tree, then the arrays that belong to the state, then the
        // state, because each pointer is read from the record that is freed after it.
        if (!state->m_BlendTreeConstantArray.empty())
            DestroyBlendTreeConstant(state->m_BlendTreeConstantArray[0].Get(), allocator);
        FreeStorage(state->m_BlendTreeConstantArray, allocator);
        FreeStorage(state->m_BlendTreeConstantIndexArray, allocator);
        FreeStorage(state->m_TransitionConstantArray, allocator);
        allocator.Deallocate(state);
    }
    if (machine != nullptr)
    {
        FreeStorage(machine->m_StateConstantArray, allocator);
        FreeStorage(machine->m_AnyStateTransitionConstantArray, allocator);
        FreeStorage(machine->m_SelectorStateConstantArray, allocator);
        allocator.Deallocate(machine);
    }
    if (!constant->m_LayerArray.empty() && !constant->m_LayerArray[0].IsNull())
        allocator.Deallocate(constant->m_LayerArray[0].Get());
    DestroyValueArray(constant->m_DefaultValues.Get(), allocator);
    DestroyValueConstant(constant->m_Values.Get(), allocator);
    // These two arrays held the pointers to the layer and the machine, so they go only after both
    // records are freed, and the constant itself goes last.
    FreeStorage(constant->m_LayerArray, allocator);
    FreeStorage(constant->m_StateMachineArray, allocator);
    allocator.Deallocate(constant);
}
