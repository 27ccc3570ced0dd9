// Arbitrary bytes as an animator controller's stored data; a controller that
// reads clean gets its evaluation memory, workspace and contiguous copy, and
// every blend tree of every state is weighed over parameters set from the
// bytes. Requests above 64 MB are refused, as a machine without the memory
// would, and every creation must then give back what it made. Weighing may
// list no more leaves than the tree holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/kernels/BlendTreeWeights.h"
#include "Runtime/Animation/memory/ControllerMemory.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "testing/ProgramEngine.h"

namespace
{
// Reads the input into a controller and, if that yields a constant, runs it through memory
// creation, a blob copy and blend tree weighing. Those steps allocate through one counting
// allocator, which can refuse a request, so each result is tested for null before use. The input
// bytes serve twice, as the stored controller and as its float parameters. Evaluation ends by
// destroying what it created and aborts if the count of live blocks is not zero.
class BoundedAllocator : public RuntimeBaseAllocator
{
public:
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        // The limit itself passes: 67108864 bytes are allocated, one more gives null. A refusal
        // leaves the live count alone, since no Deallocate will follow it.
        if (size > (64u << 20))
            return nullptr;
        ++m_Live;
        return m_Heap.Allocate(size, alignment);
    }
    void Deallocate(void* p) override
    {
        // Counts every call without looking at the pointer, so the balance holds only if callers
        // pass just what Allocate gave them.
        --m_Live;
        m_Heap.Deallocate(p);
    }
    int64_t Live() const { return m_Live; }

private:
    rivorid::memory::HeapAllocator m_Heap{kMemAnimation};
    int64_t m_Live = 0;
};

void Evaluate(const ControllerConstant& constant, uint32_t clipCount, const dynamic_array<uint8_t>& bytes)
{
    BoundedAllocator allocator;
    ControllerMemory* memory = CreateControllerMemory(constant, allocator);
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, allocator);
    if (memory != nullptr)
    {
        ValueArray& values = *memory->m_Values;
        for (uint32_t i = 0; i < values.m_FloatValues.size(); ++i)
        {
            // The bytes repeat when there are more parameters than input, and the empty test
            // avoids a remainder by zero. Read as signed and divided by 32, they give -4 to
            // 3.96875: byte 200 becomes -56, then -1.75.
            int8_t b = bytes.empty() ? 0 : (int8_t)bytes[i % bytes.size()];
            values.m_FloatValues[i] = (float)b / 32.0f;
        }
        uint64_t size = 0;
        void* blob = SerializeControllerMemoryBlob(*memory, allocator, size);
        if (blob != nullptr)
        {
            const ControllerMemory& copy = *static_cast<const ControllerMemory*>(blob);
            if (copy.m_LayerCount != memory->m_LayerCount || copy.m_StateMachineCount != memory->m_StateMachineCount)
                std::abort();
            // The blob goes back as a single block, and copy points into it, so the comparison has
            // to come first.
            allocator.Deallocate(blob);
        }
        // Points into memory, which must therefore outlive the loops below.
        const BlendTreeInput input{constant.m_Values.Get(), memory->m_Values.Get()};
        for (const OffsetPtr<StateMachineConstant>& machine : constant.m_StateMachineArray)
            for (const OffsetPtr<StateConstant>& state : machine->m_StateConstantArray)
                for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
                {
                    const uint32_t leaves = CountBlendTreeLeaves(*tree);
                    BlendTreeOutput* output = CreateBlendTreeOutput(leaves, allocator);
                    BlendTreeWorkspace* scratch = CreateBlendTreeWorkspace(tree->m_NodeArray.size(), allocator);
                    // Either one may have been refused; the tree is then not weighed, but both
                    // still go to their destroy calls.
                    if (output != nullptr && scratch != nullptr)
                    {
                        WeighBlendTree(*tree, input, *output, *scratch, BlendTreeClipTable{nullptr, clipCount});
                        // A negative clip index is accepted. With clipCount 3, -1 and 2 pass and 3
                        // aborts.
                        for (uint32_t s = 0; s < output->slotCount; ++s)
                            if (output->leaves[s].clipIndex >= 0 && (uint32_t)output->leaves[s].clipIndex >= clipCount)
                                std::abort();
                    }
                    DestroyBlendTreeWorkspace(scratch, allocator);
                    DestroyBlendTreeOutput(output, allocator);
                }
    }
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);
    // Has to follow every destroy call, or blocks still in use would count as leaks.
    if (allocator.Live() != 0)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    dynamic_array<uint8_t> bytes;
    bytes.assign(data, data + size);
    AnimatorController* controller = CreateObjectOfType<AnimatorController>(kMemAnimation);
    ReadObjectFromBuffer(*controller, bytes);
    if (const ControllerConstant* constant = controller->GetControllerConstant())
        Evaluate(*constant, (uint32_t)controller->GetAnimationClips().size(), bytes);
    // The constant was obtained from the controller, so the controller is destroyed only after
    // Evaluate returns.
    DestroySingleObject(controller);
    return 0;
}
