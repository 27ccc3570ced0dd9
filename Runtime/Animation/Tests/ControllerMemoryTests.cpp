/*
 * Checks how a controller's runtime memory, workspace and input are built from its constant,
 * copied into one movable block and freed again. Each is sized by the constant's layers, state
 * machines and parameters, and the memory's values start from the constant's defaults. A counting
 * allocator runs through these tests: once everything is destroyed, no block may still be held.
 * Field renames used in reading serialized data are checked as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Tests/CountingAllocator.h"
#include "Runtime/Animation/kernels/StateMachineStep.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"
#include "Runtime/Animation/memory/ControllerMemory.h"
#include "Runtime/serialize/TypeConversions.h"

// Named, not anonymous: the test program may be built as one unit.
namespace controller_memory_tests
{
using animation_test_support::CountingAllocator;
using animation_test_support::MakeIn;

// Two layers over two machines (0 and 3 synchronized layers); parameters a
// float (default 2.5), a bool, a trigger and an int (default 7).
struct Controller
{
    // The constant at the end refers to the members before it, so the whole object has to outlive
    // whatever reads the constant.
    LayerConstant layers[2];
    OffsetPtr<LayerConstant> layerPointers[2];
    StateMachineConstant machines[2];
    OffsetPtr<StateMachineConstant> machinePointers[2];
    ValueConstant entries[4];
    ValueArrayConstant values;
    float defaultFloats[1] = {2.5f};
    int32_t defaultInts[1] = {7};
    // Bools and triggers share one array: slot 0 is the bool and slot 1 the trigger.
    bool defaultBools[2] = {true, false};
    ValueArray defaults;
    ControllerConstant constant;

    // Without parameters m_Values and m_DefaultValues stay null; layers and machines are set up
    // either way.
    explicit Controller(bool withParameters = true)
    {
        layers[0].m_DefaultWeight = 0;
        layers[1].m_DefaultWeight = 0.75f;
        machines[1].m_SynchronizedLayerCount = 3;
        for (int i = 0; i < 2; ++i)
        {
            layerPointers[i].Set(&layers[i]);
            machinePointers[i].Set(&machines[i]);
        }
        constant.m_LayerArray.Assign(layerPointers, 2);
        constant.m_StateMachineArray.Assign(machinePointers, 2);
        if (!withParameters)
            return;
        const uint32_t types[4] = {kValueFloat, kValueBool, kValueTrigger, kValueInt};
        // Each index counts within the array of the value's type. The trigger gets 1 because the
        // bool already holds slot 0 of the array they share, while the float and the int are the
        // first of theirs.
        const uint32_t index[4] = {0, 0, 1, 0};
        for (int i = 0; i < 4; ++i)
        {
            entries[i].m_ID = 100 + i;
            entries[i].m_Type = types[i];
            entries[i].m_Index = index[i];
        }
        values.m_ValueArray.Assign(entries, 4);
        defaults.m_FloatValues.Assign(defaultFloats, 1);
        defaults.m_IntValues.Assign(defaultInts, 1);
        defaults.m_BoolValues.Assign(defaultBools, 2);
        constant.m_Values.Set(&values);
        constant.m_DefaultValues.Set(&defaults);
    }
};

TEST(ControllerMemory, StartsFromTheConstant)
{
    CountingAllocator allocator;
    Controller controller;
    ControllerMemory* memory = CreateControllerMemory(controller.constant, allocator);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_LayerCount, 2u);
    EXPECT_EQ(memory->m_LayerWeights.Get()[0], 0.0f) << "a layer of default weight 0 starts at 0";
    EXPECT_EQ(memory->m_LayerWeights.Get()[1], 0.75f);
    EXPECT_EQ(memory->m_FirstEval, 0u);
    const ValueArray& v = *memory->m_Values;
    // The four entries split by type into one float, one int and two bools.
    ASSERT_EQ(v.m_FloatValues.size(), 1u);
    EXPECT_EQ(v.m_FloatValues[0], 2.5f);
    EXPECT_EQ(v.m_IntValues[0], 7);
    ASSERT_EQ(v.m_BoolValues.size(), 2u);
    EXPECT_TRUE(v.m_BoolValues[0]);
    ASSERT_EQ(memory->m_StateMachineCount, 2u);
    // A machine without synchronized layers gets no weight array at all, so the count has to be
    // checked before the array is read.
    EXPECT_TRUE(memory->GetStateMachine(0)->m_SynchronizedLayerAutoWeightArray.IsNull());
    EXPECT_EQ(memory->GetStateMachine(1)->m_SynchronizedLayerCount, 3u);
    // Index 2 is the last of the three weights; they start at zero.
    EXPECT_EQ(memory->GetStateMachine(1)->m_SynchronizedLayerAutoWeightArray.Get()[2], 0.0f);

    ControllerWorkspace* workspace = CreateControllerWorkspace(controller.constant, allocator);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->m_TriggerCount, 2u) << "one consumed flag per bool and trigger";
    EXPECT_NE(workspace->m_ConsumedTriggers, nullptr);
    EXPECT_EQ(workspace->m_ScratchCount, 3u);
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);

    // The input: speed 1, the two words zero, a cleared jump request per
    // layer; a constant without layers gets none.
    ControllerInput* input = CreateControllerInput(controller.constant, allocator);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->m_Speed, 1.0f);
    // The OR is zero only if both words are.
    EXPECT_EQ(input->m_Reserved[0] | input->m_Reserved[1], 0u);
    ASSERT_EQ(input->m_LayerCount, 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const StateJumpRequest& r = input->m_JumpRequests[i];
        EXPECT_EQ(r.stateID, 0u);
        EXPECT_EQ(r.normalizedTime + r.timeOffset + r.transitionDuration + r.transitionTime, 0.0f);
        EXPECT_FALSE(r.fixedDuration);
    }
    DestroyControllerInput(input, allocator);
    // The temporary constant is gone after this statement, so the input must not depend on it
    // later.
    ControllerInput* bare = CreateControllerInput(ControllerConstant(), allocator);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->m_JumpRequests, nullptr);
    DestroyControllerInput(bare, allocator);
    // Destroying null is allowed and must not disturb the count.
    DestroyControllerInput(nullptr, allocator);
    EXPECT_EQ(allocator.live, 0);
}

TEST(ControllerMemory, WithoutParametersEverythingIsEmpty)
{
    CountingAllocator allocator;
    Controller controller(false);
    ControllerMemory* memory = CreateControllerMemory(controller.constant, allocator);
    ASSERT_NE(memory, nullptr);
    // The value array exists even without parameters, so readers need no null check; only its
    // typed arrays are empty. The sizes are unsigned, so a sum of zero means each of them is zero.
    const ValueArray& v = *memory->m_Values;
    EXPECT_EQ(v.m_PositionValues.size() + v.m_QuaternionValues.size() + v.m_ScaleValues.size() +
                  v.m_FloatValues.size() + v.m_IntValues.size() + v.m_BoolValues.size(),
              0u);
    ControllerWorkspace* workspace = CreateControllerWorkspace(controller.constant, allocator);
    EXPECT_EQ(workspace->m_TriggerCount, 0u);
    EXPECT_EQ(workspace->m_ConsumedTriggers, nullptr);
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);

    // With neither layers nor machines the memory is still created, but both of its arrays are
    // null.
    ControllerConstant empty;
    ControllerMemory* bare = CreateControllerMemory(empty, allocator);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->m_StateMachineMemory.IsNull());
    EXPECT_TRUE(bare->m_LayerWeights.IsNull());
    DestroyControllerMemory(bare, allocator);
    EXPECT_EQ(allocator.live, 0);
}

TEST(ControllerMemory, BlobCopyIsSelfRelative)
{
    CountingAllocator allocator;
    Controller controller;
    ControllerMemory* memory = CreateControllerMemory(controller.constant, allocator);
    // These fields are moved away from their starting values, so the checks further down tell
    // copied data from a freshly initialized record.
    memory->m_FirstEval = 1;
    memory->m_Reserved = true;
    memory->GetStateMachine(1)->m_SynchronizedLayerAutoWeightArray.Get()[1] = 0.5f;
    memory->GetStateMachine(1)->m_TransitionIndex = -4;
    memory->GetStateMachine(1)->m_RebindStates = true;
    memory->m_Values->m_FloatValues[0] = 9;

    uint64_t size = 0;
    void* blob = SerializeControllerMemoryBlob(*memory, allocator, size);
    ASSERT_NE(blob, nullptr);
    // The block begins on a 16-byte boundary, and the copy below is placed on one as well.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blob) % 16, 0u);
    // Moved whole to another address, with the original gone.
    std::vector<uint8_t> moved(size + 16);
    // Rounds up to the next multiple of 16: an address ending in 5 moves on by 11, and one already
    // aligned by 0. The 16 spare bytes cover the largest step of 15.
    uint8_t* at = moved.data() + (16 - reinterpret_cast<uintptr_t>(moved.data()) % 16) % 16;
    std::memcpy(at, blob, size);
    // A single call frees the whole blob. With the source memory gone too, nothing in the copy may
    // still lead back to either of them.
    allocator.Deallocate(blob);
    DestroyControllerMemory(memory, allocator);
    EXPECT_EQ(allocator.live, 0);

    const ControllerMemory& copy = *reinterpret_cast<const ControllerMemory*>(at);
    // Tells whether an address lies within the moved bytes. A pointer that had kept its old
    // absolute address would fail here even if the value behind it still looked right.
    const auto inside = [&](const void* p) {
        return static_cast<const uint8_t*>(p) >= at && static_cast<const uint8_t*>(p) < at + size;
    };
    EXPECT_EQ(copy.m_FirstEval, 1u);
    EXPECT_TRUE(copy.m_Reserved);
    ASSERT_EQ(copy.m_StateMachineCount, 2u);
    EXPECT_TRUE(copy.GetStateMachine(0)->m_SynchronizedLayerAutoWeightArray.IsNull())
        << "0 synchronized layers store a 0 offset";
    const StateMachineMemory& machine = *copy.GetStateMachine(1);
    ASSERT_TRUE(inside(&machine));
    EXPECT_EQ(machine.m_SynchronizedLayerAutoWeightArray.Get()[1], 0.5f);
    EXPECT_TRUE(inside(machine.m_SynchronizedLayerAutoWeightArray.Get()));
    // Negative indices must survive the copy with their sign.
    EXPECT_EQ(machine.m_TransitionIndex, -4);
    EXPECT_TRUE(machine.m_RebindStates);
    EXPECT_EQ(copy.m_LayerWeights.Get()[1], 0.75f);
    const ValueArray& v = *copy.m_Values;
    ASSERT_TRUE(inside(&v));
    EXPECT_EQ(v.m_FloatValues[0], 9.0f);
    EXPECT_EQ(v.m_IntValues[0], 7);
    EXPECT_TRUE(v.m_BoolValues[0]);
    // The last bool is tested by address, so the array has to lie inside the block up to its end.
    EXPECT_TRUE(inside(v.m_BoolValues.data() + 1));
    // An empty array is stored as null, not as a pointer to where its data would have been.
    EXPECT_TRUE(v.m_PositionValues.m_Data.IsNull());
}

TEST(ControllerMemory, OlderFieldNamesReadIntoTheirSuccessors)
{
    // The renames have to be registered before they can be looked up.
    RegisterEngineFieldRenames();
    // Each row is a type followed by two names of one of its fields; the constants in these tests
    // use m_LayerArray, the first of its pair.
    const char* renames[][3] = {
        {"ControllerConstant", "m_LayerCount", "m_HumanLayerCount"},
        {"ControllerConstant", "m_LayerArray", "m_HumanLayerArray"},
        {"LayerConstant", "m_StateMachineSynchronizedLayerIndex", "m_StateMachineMotionSetIndex"},
        {"AvatarConstant", "m_AvatarSkeleton", "m_Skeleton"},
        {"AvatarConstant", "m_AvatarSkeletonPose", "m_SkeletonPose"},
    };
    for (const auto& r : renames)
        EXPECT_TRUE(IsRenamedField(r[0], r[1], r[2])) << r[0] << "." << r[2];
}
} // namespace controller_memory_tests

namespace controller_memory_tests
{
TEST(ControllerMemory, SingleStateConstantIsFreedWhole)
{
    CountingAllocator allocator;
    // Each record and each pointer array gets a block of its own, twelve through MakeIn. Any block
    // the destroy misses therefore leaves the live count above zero.
    ControllerConstant* constant = MakeIn<ControllerConstant>(allocator);
    OffsetPtr<LayerConstant>* layers = MakeIn<OffsetPtr<LayerConstant>>(allocator);
    layers[0].Set(MakeIn<LayerConstant>(allocator));
    constant->m_LayerArray.Assign(layers, 1);
    OffsetPtr<StateMachineConstant>* machines = MakeIn<OffsetPtr<StateMachineConstant>>(allocator);
    StateMachineConstant* machine = MakeIn<StateMachineConstant>(allocator);
    machines[0].Set(machine);
    constant->m_StateMachineArray.Assign(machines, 1);
    OffsetPtr<StateConstant>* states = MakeIn<OffsetPtr<StateConstant>>(allocator);
    StateConstant* state = MakeIn<StateConstant>(allocator);
    states[0].Set(state);
    machine->m_StateConstantArray.Assign(states, 1);
    OffsetPtr<BlendTreeConstant>* trees = MakeIn<OffsetPtr<BlendTreeConstant>>(allocator);
    BlendTreeConstant* tree = MakeIn<BlendTreeConstant>(allocator);
    trees[0].Set(tree);
    state->m_BlendTreeConstantArray.Assign(trees, 1);
    // MakeIn value-initializes, so this index is 0 and names the only tree.
    int32_t* index = MakeIn<int32_t>(allocator);
    state->m_BlendTreeConstantIndexArray.Assign(index, 1);
    OffsetPtr<BlendTreeNodeConstant>* nodes = MakeIn<OffsetPtr<BlendTreeNodeConstant>>(allocator);
    nodes[0].Set(MakeIn<BlendTreeNodeConstant>(allocator));
    nodes[0]->m_ClipID = 0;
    tree->m_NodeArray.Assign(nodes, 1);
    ValueArrayConstant* values = CreateUniformValueConstant(kValueFloat, 2, allocator);
    constant->m_Values.Set(values);
    // The default values are built from the descriptions, and both must go with the constant.
    constant->m_DefaultValues.Set(CreateValueArray(values, allocator));

    // One call has to follow the whole chain: layers, machines, states, blend trees with their
    // nodes and index arrays, and the two value records.
    DestroySingleStateControllerConstant(constant, allocator);
    DestroySingleStateControllerConstant(nullptr, allocator);
    EXPECT_EQ(allocator.live, 0);
}
} // namespace controller_memory_tests
