#pragma once

// An animator controller described in code: one layer, one state machine
// of up to eight states (each playing one clip of the controller's list, or
// none), boolean, trigger and float parameters, transitions from any state
// on a parameter and transitions out of a state at an exit time. The
// constant is built in place and read into a real AnimatorController
// through its stored form, so the controller is the one the player loads:
// the data builder writes the game's controllers with it, and tests and
// benchmarks make theirs.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/constants/BlendTreeConstant.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/constants/StateMachineConstant.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Director/Animation/AnimatorParameters.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"

namespace animator_controllers
{
struct ParameterSpec
{
    std::string name;
    uint32_t type = kValueTrigger; // kValueTrigger, kValueBool or kValueFloat
};

struct StateSpec
{
    std::string name;
    int32_t clip = -1; // index into the controller's clips, -1 for none
    bool loop = false;
};

// From any state (but the destination itself) when the parameter is set
// (a trigger, a true bool) or, with `whenFalse`, when a bool is false. With
// a source, from that state only; with an exit time (its normalised time,
// 1 its clip's end), once the source has played that far, and then the
// parameter may be empty.
struct TransitionSpec
{
    TransitionSpec(std::string parameter, std::string destination, bool whenFalse = false)
        : parameter(std::move(parameter)), destination(std::move(destination)), whenFalse(whenFalse)
    {
    }
    // Out of the source once it has played to the exit time.
    static TransitionSpec AtExit(std::string source, std::string destination, float exitTime = 1.0f)
    {
        TransitionSpec t("", std::move(destination));
        t.source = std::move(source);
        t.exitTime = exitTime;
        return t;
    }

    std::string parameter;
    std::string destination;
    bool whenFalse = false;
    std::string source;
    float exitTime = -1.0f;
};

class ControllerInCode
{
public:
    static constexpr int kMaxStates = 8;
    static constexpr int kMaxParameters = 8;
    static constexpr int kMaxTransitions = 8;

    ControllerInCode(const std::vector<ParameterSpec>& parameters, const std::vector<StateSpec>& states,
                     const std::vector<TransitionSpec>& transitions, const std::vector<InstanceID>& clipIDs)
        : m_ClipIDs(clipIDs)
    {
        const int stateCount = static_cast<int>(states.size());
        const int parameterCount = static_cast<int>(parameters.size());
        const int transitionCount = static_cast<int>(transitions.size());
        if (stateCount < 1 || stateCount > kMaxStates || parameterCount > kMaxParameters || transitionCount > kMaxTransitions)
            return;
        uint32_t bools = 0, floats = 0;
        for (int i = 0; i < parameterCount; ++i)
        {
            const uint32_t type = parameters[i].type;
            m_Values[i] = ValueConstant{StringToHash(parameters[i].name.c_str()), type, type == kValueFloat ? floats++ : bools++};
            m_Names.push_back({m_Values[i].m_ID, parameters[i].name});
        }
        for (int i = 0; i < stateCount; ++i)
        {
            StateConstant& state = m_States[i];
            if (states[i].clip >= 0)
            {
                m_Leaves[i].m_ClipID = static_cast<uint32_t>(states[i].clip);
                // The clip plays at its own length.
                m_Leaves[i].m_Duration = 1.0f;
                m_LeafSlots[i].Set(&m_Leaves[i]);
                m_Trees[i].m_NodeArray.Assign(&m_LeafSlots[i], 1);
                m_TreeSlots[i].Set(&m_Trees[i]);
                state.m_BlendTreeConstantIndexArray.Assign(&m_TreeIndex, 1);
                state.m_BlendTreeConstantArray.Assign(&m_TreeSlots[i], 1);
            }
            state.m_NameID = StringToHash(states[i].name.c_str());
            const std::string path = "Base Layer." + states[i].name;
            state.m_FullPathID = StringToHash(path.c_str());
            state.m_PathID = state.m_FullPathID;
            state.m_Loop = states[i].loop;
            m_StateSlots[i].Set(&state);
            m_Names.push_back({state.m_NameID, states[i].name});
            m_Names.push_back({state.m_FullPathID, path});
        }
        const auto stateIndex = [&](const std::string& name) {
            for (int s = 0; s < stateCount; ++s)
                if (states[s].name == name)
                    return s;
            return -1;
        };
        int anyCount = 0;
        int fromCount[kMaxStates] = {};
        for (int i = 0; i < transitionCount; ++i)
        {
            const TransitionSpec& spec = transitions[i];
            const int destination = stateIndex(spec.destination);
            const int source = spec.source.empty() ? -1 : stateIndex(spec.source);
            // A transition needs a place to go, a named source that exists
            // and something that fires it.
            if (destination < 0 || (!spec.source.empty() && source < 0) || (spec.parameter.empty() && spec.exitTime < 0))
                return;
            TransitionConstant& transition = m_Transitions[i];
            if (!spec.parameter.empty())
            {
                m_Conditions[i].m_ConditionMode = spec.whenFalse ? kConditionIfNot : kConditionIf;
                m_Conditions[i].m_EventID = StringToHash(spec.parameter.c_str());
                m_ConditionSlots[i].Set(&m_Conditions[i]);
                transition.m_ConditionConstantArray.Assign(&m_ConditionSlots[i], 1);
            }
            transition.m_DestinationState = static_cast<uint32_t>(destination);
            transition.m_HasFixedDuration = true;
            transition.m_TransitionDuration = 0;
            transition.m_HasExitTime = spec.exitTime >= 0;
            transition.m_ExitTime = spec.exitTime >= 0 ? spec.exitTime : 0.9f;
            if (source < 0)
                m_TransitionSlots[anyCount++].Set(&transition);
            else
                m_StateTransitionSlots[source][fromCount[source]++].Set(&transition);
        }
        for (int i = 0; i < stateCount; ++i)
            if (fromCount[i] > 0)
                m_States[i].m_TransitionConstantArray.Assign(m_StateTransitionSlots[i], static_cast<uint32_t>(fromCount[i]));
        m_Machine.m_StateConstantArray.Assign(m_StateSlots, static_cast<uint32_t>(stateCount));
        m_Machine.m_AnyStateTransitionConstantArray.Assign(m_TransitionSlots, static_cast<uint32_t>(anyCount));
        m_Machine.m_SynchronizedLayerCount = 1;
        m_MachineSlot.Set(&m_Machine);
        m_Layer.m_DefaultWeight = 1;
        m_LayerSlot.Set(&m_Layer);
        m_ValueArray.m_ValueArray.Assign(m_Values, static_cast<uint32_t>(parameterCount));
        m_Defaults.m_FloatValues.Assign(m_Floats, floats);
        m_Defaults.m_BoolValues.Assign(m_Bools, bools);
        m_Constant.m_LayerArray.Assign(&m_LayerSlot, 1);
        m_Constant.m_StateMachineArray.Assign(&m_MachineSlot, 1);
        m_Constant.m_Values.Set(&m_ValueArray);
        m_Constant.m_DefaultValues.Set(&m_Defaults);
        m_Valid = true;
    }
    ControllerInCode(const ControllerInCode&) = delete;
    ControllerInCode& operator=(const ControllerInCode&) = delete;

    // A new controller asset holding the constant; null when the
    // description does not fit or the read fails. The caller destroys it.
    AnimatorController* Create(const char* name)
    {
        if (!m_Valid)
            return nullptr;
        AnimatorController* controller = CreateObjectOfType<AnimatorController>(kMemAnimation);
        if (!Fill(*controller, name))
        {
            DestroySingleObject(controller);
            return nullptr;
        }
        return controller;
    }

    // Reads the constant into a controller made empty (one the data
    // builder owns); false when the description does not fit or the read
    // fails.
    bool Fill(AnimatorController& controller, const char* name)
    {
        if (!m_Valid)
            return false;
        Stored stored{*this, core::string(name)};
        dynamic_array<uint8_t> data;
        {
            MemoryCacheWriter sink(data);
            BinaryWriteVisitor writer;
            writer.GetCachedWriter().Begin(&sink);
            writer.Transfer(stored, "Base");
            writer.GetCachedWriter().End();
        }
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        reader.Transfer(controller, "Base");
        const bool failed = reader.HasError();
        reader.End();
        if (failed || controller.GetControllerConstant() == nullptr)
            return false;
        controller.SetName(name);
        controller.AwakeAfterLoad(0);
        return true;
    }

private:
    // The stored form of the asset, field by field.
    struct Stored
    {
        ControllerInCode& owner;
        core::string m_Name;
        static const char* GetTypeString() { return "AnimatorController"; }
        struct Description
        {
            static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
            SerializedMap<BehaviourStateKey, StateRange> ranges;
            dynamic_array<uint32_t> indices;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                transfer.Transfer(ranges, "m_StateMachineBehaviourRanges");
                transfer.Transfer(indices, "m_StateMachineBehaviourIndices");
            }
        };
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(5);
            uint32_t m_ControllerSize = 4096;
            SerializedMap<uint32_t, core::string> m_TOS;
            for (const auto& entry : owner.m_Names)
                m_TOS.push_back({entry.first, core::string(entry.second.c_str())});
            dynamic_array<AnimationClipPPtr> m_AnimationClips;
            for (InstanceID id : owner.m_ClipIDs)
                m_AnimationClips.push_back(AnimationClipPPtr(id));
            Description description;
            dynamic_array<StateMachineBehaviourPPtr> m_StateMachineBehaviours;
            bool m_MultiThreadedStateMachine = false;
            TRANSFER(m_Name);
            TRANSFER(m_ControllerSize);
            transfer.Transfer(owner.m_Constant, "m_Controller");
            TRANSFER(m_TOS);
            TRANSFER(m_AnimationClips);
            transfer.Transfer(description, "m_StateMachineBehaviourVectorDescription");
            TRANSFER(m_StateMachineBehaviours);
            TRANSFER(m_MultiThreadedStateMachine);
            transfer.Align();
        }
    };

    bool m_Valid = false;
    std::vector<InstanceID> m_ClipIDs;
    std::vector<std::pair<uint32_t, std::string>> m_Names;
    ConditionConstant m_Conditions[kMaxTransitions];
    OffsetPtr<ConditionConstant> m_ConditionSlots[kMaxTransitions];
    TransitionConstant m_Transitions[kMaxTransitions];
    OffsetPtr<TransitionConstant> m_TransitionSlots[kMaxTransitions];
    OffsetPtr<TransitionConstant> m_StateTransitionSlots[kMaxStates][kMaxTransitions];
    BlendTreeNodeConstant m_Leaves[kMaxStates];
    OffsetPtr<BlendTreeNodeConstant> m_LeafSlots[kMaxStates];
    BlendTreeConstant m_Trees[kMaxStates];
    OffsetPtr<BlendTreeConstant> m_TreeSlots[kMaxStates];
    int32_t m_TreeIndex = 0;
    StateConstant m_States[kMaxStates];
    OffsetPtr<StateConstant> m_StateSlots[kMaxStates];
    StateMachineConstant m_Machine;
    OffsetPtr<StateMachineConstant> m_MachineSlot;
    LayerConstant m_Layer;
    OffsetPtr<LayerConstant> m_LayerSlot;
    ValueConstant m_Values[kMaxParameters];
    ValueArrayConstant m_ValueArray;
    float m_Floats[kMaxParameters] = {};
    bool m_Bools[kMaxParameters] = {};
    ValueArray m_Defaults;
    ControllerConstant m_Constant;
};
} // namespace animator_controllers
