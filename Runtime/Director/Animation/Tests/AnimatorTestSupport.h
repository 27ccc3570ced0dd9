/*
 * Gives tests controller data and log output they can reach directly, with no asset on disk.
 * CodeController answers the controller interface from public fields and holds its constant by
 * bare pointer. TwoStateConstant wires that constant together from its own members, so it has to
 * outlive the controller's users. WarningCapture collects log entries in static lists, which are
 * emptied whenever a new capture is made.
 */
#pragma once

// What the animator tests share: a controller whose constant the test
// builds in code (its type is registered by the controller playable's
// tests), a two-state controller constant, and a log capture.

#include <string>
#include <vector>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/constants/StateMachineConstant.h"
#include "Runtime/Animation/constants/BlendTreeConstant.h"
#include "Runtime/Logging/LogSystem.h"

namespace animator_test_support
{
// A controller whose constant the test builds in code.
class CodeController : public RuntimeAnimatorController
{
    DECLARE_RUNTIME_TYPE(CodeController, RuntimeAnimatorController)
public:
    explicit CodeController(MemLabelId label) : RuntimeAnimatorController(label) {}

    // Ignores its argument. It answers null until a test sets the field, and a playable then
    // treats the controller as not valid.
    ControllerConstant* GetControllerConstant(bool) override { return constant; }
    ClipBindingSet* GetClipBindings() override { return nullptr; }
    const AnimationClipVector& GetAnimationClips() const override { return clips; }
    core::string GetStringForID(uint32_t) const override { return core::string(); }
    // Returns the list itself, so a behaviour that changes it while a playable is copying is seen
    // by that playable.
    const StateMachineBehaviourVector& GetStateMachineBehaviours() const override { return behaviours; }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourDescription() const override
    {
        return description;
    }
    bool IsStateMachineMultiThreaded() const override { return false; }
    AnimationClipVector GetAnimationClipsCopy() const override { return clips; }

    // Not owned: the test keeps the constant alive and frees nothing through this pointer.
    ControllerConstant* constant = nullptr;
    AnimationClipVector clips;
    StateMachineBehaviourVector behaviours;
    StateMachineBehaviourVectorDescription description;
};
// Parameters: "Go" a trigger, "Flag" a bool, "Speed" and "Driven" floats,
// "Count" an int.
enum : uint32_t
{
    kGo = 0x601,
    kFlag = 0x602,
    kSpeed = 0x603,
    kCount = 0x604,
    kDriven = 0x605,
    // Not in the value table below, so calls with it end in the unknown-parameter code.
    kAbsent = 0x699,
    kIdle = 0x11,
    kRun = 0x12,
};

// Two layers over one machine of two states, "Idle" (clip 0) and "Run"
// (clip 1); "Go" starts a transition of 0.1 s from Idle to Run. Layer 1 is
// synchronized to layer 0 with weight 0.5.
struct TwoStateConstant
{
    ConditionConstant condition{kConditionIf, kGo, 0, 0};
    OffsetPtr<ConditionConstant> conditionSlots[1];
    TransitionConstant transition;
    OffsetPtr<TransitionConstant> transitionSlots[1];
    BlendTreeNodeConstant leaves[2];
    OffsetPtr<BlendTreeNodeConstant> leafSlots[2][1];
    BlendTreeConstant trees[2];
    OffsetPtr<BlendTreeConstant> treeSlots[2][1];
    // One entry for each layer, both 0: layer 1 plays the same tree as layer 0.
    int32_t treeIndices[2] = {0, 0};
    StateConstant states[2];
    OffsetPtr<StateConstant> stateSlots[2];
    StateMachineConstant machine;
    OffsetPtr<StateMachineConstant> machineSlots[1];
    LayerConstant layers[2];
    OffsetPtr<LayerConstant> layerSlots[2];
    // The last number is the place in the default array of the parameter's kind. kSpeed is
    // floats[0] and kDriven floats[1]; triggers share the bool array, with kGo at bools[0] and
    // kFlag at bools[1]. Tests may replace an ID here before the controller is assigned.
    ValueConstant valueElements[5] = {{kGo, kValueTrigger, 0},
                                      {kFlag, kValueBool, 1},
                                      {kSpeed, kValueFloat, 0},
                                      {kCount, kValueInt, 0},
                                      {kDriven, kValueFloat, 1}};
    ValueArrayConstant values;
    float floats[2] = {1.5f, 0};
    int32_t ints[1] = {3};
    bool bools[2] = {false, false};
    ValueArray defaults;
    ControllerConstant constant;

    TwoStateConstant()
    {
        conditionSlots[0].Set(&condition);
        transition.m_ConditionConstantArray.Assign(conditionSlots, 1);
        transition.m_DestinationState = 1;
        transition.m_TransitionDuration = 0.1f;
        // Makes the 0.1 a time in seconds, so two steps of 0.05 s cover it.
        transition.m_HasFixedDuration = true;
        transitionSlots[0].Set(&transition);
        for (int i = 0; i < 2; ++i)
        {
            // The place in the controller's clip list, which ties Idle to clip 0 and Run to clip
            // 1.
            leaves[i].m_ClipID = static_cast<uint32_t>(i);
            leafSlots[i][0].Set(&leaves[i]);
            trees[i].m_NodeArray.Assign(leafSlots[i], 1);
            treeSlots[i][0].Set(&trees[i]);
            states[i].m_BlendTreeConstantIndexArray.Assign(treeIndices, 2);
            states[i].m_BlendTreeConstantArray.Assign(treeSlots[i], 1);
            states[i].m_Loop = true;
            stateSlots[i].Set(&states[i]);
        }
        states[0].m_NameID = kIdle;
        states[0].m_FullPathID = kIdle + 0x100;
        states[1].m_NameID = kRun;
        states[1].m_FullPathID = kRun + 0x100;
        // Idle alone has a way out, so Run lasts until the controller is set up anew.
        states[0].m_TransitionConstantArray.Assign(transitionSlots, 1);
        machine.m_StateConstantArray.Assign(stateSlots, 2);
        // Counts layer 0 and the layer synchronized to it. Layer 1 takes place 1 in this machine
        // below.
        machine.m_SynchronizedLayerCount = 2;
        machineSlots[0].Set(&machine);
        layers[0].m_DefaultWeight = 1;
        layers[1].m_StateMachineSynchronizedLayerIndex = 1;
        layers[1].m_DefaultWeight = 0.5f;
        layers[1].m_SyncedLayerAffectsTiming = true;
        for (int i = 0; i < 2; ++i)
            layerSlots[i].Set(&layers[i]);
        values.m_ValueArray.Assign(valueElements, 5);
        defaults.m_FloatValues.Assign(floats, 2);
        defaults.m_IntValues.Assign(ints, 1);
        defaults.m_BoolValues.Assign(bools, 2);
        constant.m_LayerArray.Assign(layerSlots, 2);
        constant.m_StateMachineArray.Assign(machineSlots, 1);
        constant.m_Values.Set(&values);
        constant.m_DefaultValues.Set(&defaults);
    }
};

struct WarningCapture
{
    // Entry i of both lists comes from the same log entry. The lists are static, so a second
    // capture also empties what the first one shows.
    static inline std::vector<std::string> s_Messages;
    static inline std::vector<int32_t> s_Contexts;
    static void Capture(void*, const LogEntry& entry, LogType, bool)
    {
        s_Messages.push_back(entry.message);
        s_Contexts.push_back(entry.instanceID);
    }
    WarningCapture()
    {
        s_Messages.clear();
        s_Contexts.clear();
        RegisterLogCallback(&Capture, nullptr);
    }
    ~WarningCapture() { UnregisterLogCallback(&Capture, nullptr); }
};

} // namespace animator_test_support
