/*
 * Runs an animator controller inside a playable graph: it turns the controller's constant data
 * into working memory, builds one layer mixer with a state machine mixer per layer, and steps the
 * state machines each frame. Loading comes first, then the sub-graph, then the behaviour copies,
 * as each stage tests what the one before produced. During a frame, PrepareControllerFrame steps
 * the machines and sets layer weights, and the root-motion and animation passes then evaluate the
 * result. Parameters live in the memory's value arrays, which scripts, transitions and animation
 * curves share. Script callbacks may drop that memory in the middle of a step, so validity is
 * tested again after such calls.
 */
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"

#include <algorithm>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Director/Animation/AnimationLayerMixerPlayable.h"
#include "Runtime/Director/Core/PlayableFrameData.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// Returns the largest node count found in one blend tree of the machine, not the sum, since it
// sizes a per-tree record. Trees of 3, 7 and 5 nodes give 7, and a machine without trees gives 0,
// which the caller raises to 1.
uint32_t CountTreeNodes(const StateMachineConstant& machine)
{
    uint32_t most = 0;
    for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
        if (!state.IsNull())
            for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
                if (!tree.IsNull())
                    most = std::max(most, tree->m_NodeArray.size());
    return most;
}

// Motion sets of machine s: every layer over s owns one, by its
// synchronized index.
uint32_t CountMotionSets(const ControllerConstant& constant, uint32_t machine)
{
    // The result is the highest index plus one rather than a count of layers. Layers with indices
    // 0 and 2 give 3 sets; set 1 then has no mixer, and a machine with such a gap is not stepped.
    uint32_t sets = 0;
    for (const OffsetPtr<LayerConstant>& layer : constant.m_LayerArray)
        if (!layer.IsNull() && layer->m_StateMachineIndex == machine)
            sets = std::max(sets, layer->m_StateMachineSynchronizedLayerIndex + 1);
    return sets;
}
} // namespace

namespace
{
// One table serves all playables in the process. An entry may be null, so a method tests the hook
// it needs and falls back to doing nothing or to a neutral result.
StateMachineBehaviourHooks s_BehaviourHooks;
} // namespace

void SetStateMachineBehaviourHooks(const StateMachineBehaviourHooks& hooks)
{
    s_BehaviourHooks = hooks;
}

const StateMachineBehaviourHooks& GetStateMachineBehaviourHooks()
{
    return s_BehaviourHooks;
}

AnimatorControllerPlayable::AnimatorControllerPlayable() = default;

// Unlike Destroy, this does not release the sub-graph. The behaviour copies go first, while the
// hooks can still be handed whole objects, and the bindings go before the controller memory.
AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    DestroyStateMachineBehaviours();
    // The sub-graph belongs to the graph, which destroys it with its nodes.
    DeallocateBindings();
    ReleaseControllerMemory();
}

// The mixer is held by handle and resolved on each call, so a mixer destroyed elsewhere shows up
// as null instead of as a stale pointer. Callers have to test the result.
AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    return static_cast<AnimationLayerMixerPlayable*>(m_LayerMixer.Resolve());
}

// The pointer leads into the machine's record, so it lasts only until the controller memory is
// released. MachineInput rewrites the values before each step.
const float* AnimatorControllerPlayable::GetMotionSetWeights(uint32_t machine) const
{
    return machine < m_Machines.size() ? m_Machines[machine]->motionSetWeights.data() : nullptr;
}

// ---------------------------------------------------------------- controller

void AnimatorControllerPlayable::SetAnimatorController(RuntimeAnimatorController* controller)
{
    // Setting the same controller again changes nothing: state times, parameters and behaviour
    // copies stay as they are.
    if (controller == m_Controller)
        return;
    // The copies were made for the controller that goes.
    DestroyStateMachineBehaviours();
    m_Controller = controller;
    // The order matters. BuildSubGraph needs the constant and the memory made here, and
    // CreateStateMachineBehaviours returns early while the playable is not valid.
    LoadControllerConstant();
    BuildSubGraph();
    CreateStateMachineBehaviours();
    MarkNeedsRebind(*this);
}

// Reloads the same controller from its constant, so state times and parameters start afresh.
// Behaviour copies made earlier survive, because CreateStateMachineBehaviours returns at once
// while m_BehaviourIDs has entries.
void AnimatorControllerPlayable::RebuildController()
{
    LoadControllerConstant();
    BuildSubGraph();
    CreateStateMachineBehaviours();
}

// Fills m_BehaviourIDs with one id per entry of the controller's list, in list order, then builds
// the index table. It returns true when there was nothing to start on or copies already existed,
// and false when a copy's Awake reset the animator or the list was empty.
bool AnimatorControllerPlayable::CreateStateMachineBehaviours()
{
    if (!IsValid() || m_Controller == nullptr || !m_BehaviourIDs.empty())
        return true;
    // A copy's Awake may reset the animator, change the controller's list or
    // destroy the controller: the walk goes over a copy of the list and the
    // controller is looked up again by id after every copy.
    const InstanceID controllerID = m_Controller->GetInstanceID();
    const StateMachineBehaviourVector list = m_Controller->GetStateMachineBehaviours();
    core::string className;
    for (const StateMachineBehaviourPPtr& entry : list)
    {
        Object* behaviour = PPtrResolve(entry.GetInstanceID());
        const core::string name = behaviour != nullptr && s_BehaviourHooks.scriptClassName != nullptr
                                      ? s_BehaviourHooks.scriptClassName(*behaviour)
                                      : core::string();
        if (name.empty())
        {
            // An entry that does not resolve or has no script class keeps its own id. Skipping it
            // would shift later entries, and BehaviourAt looks behaviours up by position.
            m_BehaviourIDs.push_back(entry.GetInstanceID());
            continue;
        }
        className = name;
        if (s_BehaviourHooks.isShared != nullptr && s_BehaviourHooks.isShared(*behaviour))
        {
            // A shared behaviour is used directly instead of being copied, so its state is common
            // to all playables that use it. DestroyStateMachineBehaviours leaves such objects
            // alone.
            m_BehaviourIDs.push_back(entry.GetInstanceID());
            continue;
        }
        Object* copy = s_BehaviourHooks.clone != nullptr ? s_BehaviourHooks.clone(*behaviour) : nullptr;
        const bool script = copy != nullptr && !s_BehaviourHooks.scriptClassName(*copy).empty();
        // A failed or scriptless copy still takes its position, with id 0, so that the following
        // entries keep their places.
        m_BehaviourIDs.push_back(script ? copy->GetInstanceID() : 0);
        // The value 61 marks the object as a copy made here, and DestroyStateMachineBehaviours
        // tests for exactly this value. Changing one place without the other would leak the
        // copies.
        if (copy != nullptr)
            copy->SetHideFlags(61);
        RuntimeAnimatorController* controller =
            static_cast<RuntimeAnimatorController*>(PPtrResolve(controllerID));
        // The fresh lookup is compared with m_Controller before anything is read through
        // m_Controller, which may point to a destroyed object by now. Each of these conditions
        // means the remaining entries of the list no longer belong to the running controller.
        if (!IsValid() || controller == nullptr || controller != m_Controller ||
            controller->GetStateMachineBehaviours().empty())
        {
            // Everything is undone: the copies made so far, the sub-graph and the memory.
            // m_Controller is cleared only if the object is gone; a controller that still exists
            // stays assigned, but without memory.
            DestroyStateMachineBehaviours();
            if (controller == nullptr)
                m_Controller = nullptr;
            ReleaseSubGraph();
            ReleaseControllerMemory();
            ErrorString(FormatString(kResetDuringAwakeError, className.c_str()));
            return false;
        }
    }
    // The (state, layer) ranges sorted for the dispatch's search.
    m_BehaviourIndexTable.clear();
    for (const StateMachineBehaviourRange& range :
         m_Controller->GetStateMachineBehaviourDescription().m_StateMachineBehaviourRanges)
        m_BehaviourIndexTable.push_back(StateMachineBehaviourIndexEntry{
            range.first.m_StateID, range.first.m_LayerIndex, range.second.m_StartIndex, range.second.m_Count});
    // Entries are ordered by state hash and then by layer: (7,1), (3,2), (7,0) becomes (3,2),
    // (7,0), (7,1). The stable sort keeps entries with equal keys in the controller's order.
    std::stable_sort(m_BehaviourIndexTable.begin(), m_BehaviourIndexTable.end(),
                     [](const StateMachineBehaviourIndexEntry& a, const StateMachineBehaviourIndexEntry& b) {
                         return a.hash != b.hash ? a.hash < b.hash : a.layerIndex < b.layerIndex;
                     });
    return !m_BehaviourIDs.empty();
}

// The lookup takes two steps: the index selects an entry of the controller's index list, and that
// entry is a position in m_BehaviourIDs. With the list {2, 0}, index 0 leads to the third
// behaviour. Both steps are range-checked, and an object destroyed meanwhile should be expected as
// null.
Object* AnimatorControllerPlayable::BehaviourAt(uint32_t index) const
{
    if (m_Controller == nullptr)
        return nullptr;
    const dynamic_array<uint32_t>& indices =
        m_Controller->GetStateMachineBehaviourDescription().m_StateMachineBehaviourIndices;
    if (index >= indices.size() || indices[index] >= m_BehaviourIDs.size())
        return nullptr;
    return PPtrResolve(m_BehaviourIDs[indices[index]]);
}

// Counts entries of the index list, not distinct behaviours, so a behaviour listed for two states
// counts twice. The result is the upper bound for the index that BehaviourAt takes, and is 0 until
// the copies exist.
uint32_t AnimatorControllerPlayable::GetBehaviourCount() const
{
    return m_Controller != nullptr && !m_BehaviourIDs.empty()
               ? static_cast<uint32_t>(m_Controller->GetStateMachineBehaviourDescription().m_StateMachineBehaviourIndices.size())
               : 0;
}

// The table is lent, not copied: creating or destroying the behaviours changes it, so the pointer
// must not be kept across those calls.
const StateMachineBehaviourIndexEntry* AnimatorControllerPlayable::GetBehaviourIndexTable(uint32_t& count) const
{
    count = static_cast<uint32_t>(m_BehaviourIndexTable.size());
    return m_BehaviourIndexTable.data();
}

// Without an isEnabled hook no behaviour counts as callable.
bool AnimatorControllerPlayable::IsBehaviourCallable(uint32_t index) const
{
    Object* behaviour = BehaviourAt(index);
    return behaviour != nullptr && s_BehaviourHooks.isEnabled != nullptr && s_BehaviourHooks.isEnabled(*behaviour);
}

// The value -1 stands for no behaviour or no hook, which keeps it apart from a method that takes 0
// parameters.
int32_t AnimatorControllerPlayable::GetMethodParameterCount(uint32_t index, int32_t slot) const
{
    Object* behaviour = BehaviourAt(index);
    if (behaviour == nullptr || s_BehaviourHooks.methodParameterCount == nullptr)
        return -1;
    return s_BehaviourHooks.methodParameterCount(*behaviour, slot);
}

// Returns false without a call when the behaviour or the hook is missing, otherwise what the hook
// returns. The hook runs script code, which may reset this playable, so a caller must not rely on
// pointers into the controller memory afterwards.
bool AnimatorControllerPlayable::InvokeBehaviourMethod(uint32_t index, int32_t slot,
                                                       const StateMachineMessageArguments& arguments,
                                                       bool appendPlayable)
{
    Object* behaviour = BehaviourAt(index);
    if (behaviour == nullptr || s_BehaviourHooks.invoke == nullptr)
        return false;
    return s_BehaviourHooks.invoke(*behaviour, slot, m_Animator, arguments, appendPlayable, GetHandle());
}

void AnimatorControllerPlayable::DestroyStateMachineBehaviours()
{
    m_BehaviourIndexTable.clear();
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    // The ids are moved to a local list before any object is destroyed. A destroy hook that calls
    // back into this playable then finds no behaviours, and the loop does not walk a list that
    // changes under it.
    ids.swap(m_BehaviourIDs);
    for (InstanceID id : ids)
    {
        Object* behaviour = PPtrResolve(id);
        if (behaviour == nullptr || s_BehaviourHooks.destroy == nullptr)
            continue;
        if (s_BehaviourHooks.isShared != nullptr && s_BehaviourHooks.isShared(*behaviour))
            continue;
        // Only copies this playable made (hide flags 61) are destroyed.
        if (behaviour->GetHideFlags() == 61)
            s_BehaviourHooks.destroy(*behaviour);
    }
}

// Replaces only the pointer and asks for a rebind. Memory, sub-graph and behaviour copies stay as
// they are, in contrast to SetAnimatorController.
void AnimatorControllerPlayable::AssignController(RuntimeAnimatorController* controller)
{
    m_Controller = controller;
    MarkNeedsRebind(*this);
}

void AnimatorControllerPlayable::RebindStateClips()
{
    if (!IsValid() || m_Controller == nullptr)
        return;
    // The mixers hold the clip table by address: a table of another size
    // needs a new sub-graph.
    if (m_Controller->GetAnimationClips().size() != m_Clips.size())
    {
        BuildSubGraph();
        MarkNeedsRebind(*this);
        return;
    }
    // With an equal clip count the mixers can stay, so state times and running transitions are
    // kept. Only the table contents and the states now bound to the mixers need renewal.
    ResolveClips();
    for (uint32_t s = 0; s < m_Machines.size(); ++s)
    {
        const StateMachineConstant* machine = m_Constant->m_StateMachineArray[s].Get();
        if (machine == nullptr)
            continue;
        const StateMachineMemory& memory = *m_Memory->GetStateMachine(s);
        MachineRecords& records = *m_Machines[s];
        for (uint32_t m = 0; m < records.mixers.size(); ++m)
        {
            AnimationStateMachineMixerPlayable* mixer = records.mixers[m];
            if (mixer == nullptr)
                continue;
            // Gives the mixer of motion set m the state's own tree for that set. With a tree index
            // array of {0, -1}, set 0 gets tree 0 and set 1 gets null. A missing or out-of-range
            // index also ends as a null tree, while a missing state leaves the slot untouched.
            auto bind = [&](StateSlot slot, uint32_t index) {
                if (index >= machine->m_StateConstantArray.size() || machine->m_StateConstantArray[index].IsNull())
                    return;
                const StateConstant& state = *machine->m_StateConstantArray[index];
                const BlendTreeConstant* tree = nullptr;
                if (m < state.m_BlendTreeConstantIndexArray.size())
                {
                    const int32_t t = state.m_BlendTreeConstantIndexArray[m];
                    if (t >= 0 && static_cast<uint32_t>(t) < state.m_BlendTreeConstantArray.size())
                        tree = state.m_BlendTreeConstantArray[t].Get();
                }
                mixer->BindState(slot, state, tree);
            };
            // The next slot carries a live state only during a transition.
            if (memory.m_TransitionActive)
                bind(kNextStateSlot, memory.m_NextStateIndex);
            // When the frozen pose occupies port 0, a stored pose stands there in place of the
            // current state, so no current state may be bound over it.
            if (mixer->GetFrozenPosePort() != 0)
                bind(kCurrentStateSlot, memory.m_CurrentStateIndex);
        }
    }
    MarkNeedsRebind(*this);
}

void AnimatorControllerPlayable::LoadControllerConstant()
{
    // The constant is borrowed from the controller, while the memory built from it below is owned
    // by this playable.
    ControllerConstant* constant = m_Controller != nullptr ? m_Controller->GetControllerConstant(true) : nullptr;
    if (constant == nullptr)
    {
        if (m_Controller != nullptr)
            WarningStringWithInstanceID(FormatString(kInvalidControllerWarning, m_Controller->GetName()),
                                        m_Controller->GetInstanceID());
        // The records of an earlier constant are not kept: that constant
        // lives in its controller's data, which may be gone now.
        ReleaseSubGraph();
        ReleaseControllerMemory();
        return;
    }
    // The sub-graph is released first, because that step also clears the mixer pointers inside the
    // machine records, which the next call frees.
    ReleaseSubGraph();
    ReleaseControllerMemory();
    // Each allocation is tried only if the one before succeeded, so a failure leaves the later
    // pointers null. ReleaseControllerMemory then frees what was made.
    m_Input = CreateControllerInput(*constant, m_HeapAllocator);
    m_Memory = m_Input != nullptr ? CreateControllerMemory(*constant, m_HeapAllocator) : nullptr;
    m_Workspace = m_Memory != nullptr ? CreateControllerWorkspace(*constant, m_HeapAllocator) : nullptr;
    if (m_Input == nullptr || m_Memory == nullptr || m_Workspace == nullptr)
    {
        ReleaseControllerMemory();
        return;
    }
    // Assigned only once input, memory and workspace all exist, so a constant without its memory
    // is not left behind by a failed load.
    m_Constant = constant;
    m_Playback = false;

    const uint32_t machines = constant->m_StateMachineArray.size();
    // There is one record for each state machine index, including machines whose constant is null.
    // Other methods index m_Machines and the constant's machine array with the same number and
    // dereference the record without a test.
    m_Machines.resize_initialized(machines, nullptr);
    bool complete = true;
    for (uint32_t s = 0; s < machines; ++s)
    {
        // The record is constructed in labelled memory, so it must be ended by an explicit
        // destructor call and FreeWithLabel with the same label, as ReleaseControllerMemory does.
        MachineRecords* records = new (AllocateWithLabel(sizeof(MachineRecords), kMemAnimation, alignof(MachineRecords)))
            MachineRecords();
        m_Machines[s] = records;
        const StateMachineConstant* machine = constant->m_StateMachineArray[s].Get();
        if (machine == nullptr)
            continue;
        ResetStateMachineMemory(*machine, *m_Memory->GetStateMachine(s));
        const uint32_t sets = CountMotionSets(*constant, s);
        records->mixers.resize_initialized(sets, nullptr);
        records->motionSets.resize_initialized(sets, nullptr);
        records->motionSetWeights.resize_initialized(sets, 0.0f);
        // Both sizes are raised to at least 1, so a machine without clips or trees still gets a
        // usable record. A leaf capacity of 0 and no trees give 1 slot and 1 node per set.
        const uint32_t slots = std::max(1u, m_Workspace->m_MachineLeafCapacity[s]);
        records->blendTrees = sets != 0
            ? CreateBlendTreeLayerRecords(sets, slots, std::max(1u, CountTreeNodes(*machine)), m_HeapAllocator)
            : nullptr;
        // A failed allocation is only noted here, and the whole load is dropped after the loop. A
        // machine that no layer uses needs no records, so its null does not count as a failure.
        complete = complete && (sets == 0 || records->blendTrees != nullptr);
        for (uint32_t i = 0; i < constant->m_LayerArray.size(); ++i)
        {
            const LayerConstant* layer = constant->m_LayerArray[i].Get();
            // The owner is the first layer with synchronized index 0. Its number is what the
            // machine uses for jump requests and messages; layers with a higher index only follow
            // the same machine.
            if (layer != nullptr && layer->m_StateMachineIndex == s && layer->m_StateMachineSynchronizedLayerIndex == 0)
            {
                records->owningLayer = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // The speed is kept in the playable as well as in the input, because the input is created anew
    // with each load and would otherwise lose the setting.
    m_Input->m_Speed = m_Speed;
    if (!complete)
        ReleaseControllerMemory();
}

// Frees the records, input, workspace and memory, then clears the pointers, so a second call finds
// nothing to free. The constant belongs to the controller and is only forgotten.
void AnimatorControllerPlayable::ReleaseControllerMemory()
{
    for (MachineRecords* records : m_Machines)
    {
        if (records == nullptr)
            continue;
        // The blend tree records come from m_HeapAllocator and are not freed by the record's
        // destructor call path alone, so they are returned here first, while the pointer is still
        // readable.
        DestroyBlendTreeLayerRecords(records->blendTrees, m_HeapAllocator);
        records->~MachineRecords();
        FreeWithLabel(records, kMemAnimation);
    }
    m_Machines.clear();
    DestroyControllerInput(m_Input, m_HeapAllocator);
    DestroyControllerWorkspace(m_Workspace, m_HeapAllocator);
    DestroyControllerMemory(m_Memory, m_HeapAllocator);
    m_Input = nullptr;
    m_Workspace = nullptr;
    m_Memory = nullptr;
    m_Constant = nullptr;
}

// Fills two parallel tables from the controller's clip list. A clip that does not resolve is
// stored as null in both, so a clip index means the same in the controller's list and in each
// table.
void AnimatorControllerPlayable::ResolveClips()
{
    m_Clips.clear();
    m_ClipConstants.clear();
    if (m_Controller == nullptr)
        return;
    for (const AnimationClipPPtr& entry : m_Controller->GetAnimationClips())
    {
        AnimationClip* clip =
            static_cast<AnimationClip*>(PPtrResolveChecked(entry.GetInstanceID(), AnimationClip::GetTypeStatic()));
        // The muscle clip has to be built before its constant is fetched below, as that getter
        // only returns one that already exists.
        if (clip != nullptr)
            clip->EnsureMuscleClip();
        m_Clips.push_back(clip);
        m_ClipConstants.push_back(clip != nullptr ? clip->GetMuscleClipIfBuilt() : nullptr);
    }
}

void AnimatorControllerPlayable::ReleaseSubGraph()
{
    // If the mixer has already been destroyed, the handle resolves to null and only the
    // bookkeeping below remains to be done.
    if (AnimationLayerMixerPlayable* mixer = GetLayerMixer())
    {
        if (PlayableGraph* graph = mixer->GetGraph())
            graph->DestroySubgraph(m_LayerMixer);
        else
            Playable::DisconnectFromDestinations(mixer);
    }
    m_LayerMixer = HPlayable();
    for (MachineRecords* records : m_Machines)
        if (records != nullptr)
        {
            // The records hold plain pointers to mixers that are gone now. The nulls also keep
            // StepStateMachines away from these machines until a new sub-graph fills them.
            std::fill(records->mixers.begin(), records->mixers.end(), nullptr);
            std::fill(records->motionSets.begin(), records->motionSets.end(), nullptr);
        }
}

// Builds the tree from the top: layer mixer into input 0 of this playable, then one state machine
// mixer per layer, then its state inputs. It does nothing without a loaded constant, and an
// existing sub-graph is always replaced.
void AnimatorControllerPlayable::BuildSubGraph()
{
    ReleaseSubGraph();
    if (m_Controller == nullptr || m_Constant == nullptr || m_Memory == nullptr)
        return;
    // The tables must be complete before their addresses are taken, since adding clips later could
    // move the storage.
    ResolveClips();
    ControllerClipTable clipTable;
    clipTable.clips = m_Clips.data();
    clipTable.count = static_cast<uint32_t>(m_Clips.size());
    clipTable.constants.clips = m_ClipConstants.data();
    clipTable.constants.count = clipTable.count;

    PlayableGraph* graph = GetGraph();
    AnimationLayerMixerPlayable* layerMixer = CreateAnimationPlayable<AnimationLayerMixerPlayable>(graph);
    m_LayerMixer = layerMixer->GetHandle();
    if (GetInputCount() == 0)
        SetInputCount(1);
    ConnectAnimationPlayables(layerMixer, this, 0, 0);

    const uint32_t layers = m_Constant->m_LayerArray.size();
    // The layer number is also the input port, so a skipped layer leaves its port empty instead of
    // shifting the ones after it.
    layerMixer->SetInputCount(static_cast<int32_t>(layers));
    for (uint32_t i = 0; i < layers; ++i)
    {
        const LayerConstant* layer = m_Constant->m_LayerArray[i].Get();
        if (layer == nullptr || layer->m_StateMachineIndex >= m_Machines.size())
            continue;
        const uint32_t s = layer->m_StateMachineIndex;
        MachineRecords& records = *m_Machines[s];
        const uint32_t m = layer->m_StateMachineSynchronizedLayerIndex;
        // A machine with a null constant has no motion sets, so its layers are passed over here
        // too.
        if (m >= records.mixers.size())
            continue;
        // New mixers start without a frozen source, so the flag from an earlier sub-graph must not
        // carry over.
        m_Memory->GetStateMachine(s)->m_SourceFrozen = false;
        AnimationStateMachineMixerPlayable* mixer = CreateAnimationPlayable<AnimationStateMachineMixerPlayable>(graph);
        ConnectAnimationPlayables(mixer, layerMixer, 0, static_cast<int32_t>(i));
        // Layer 0 is the base and has weight 1 whatever its stored weight says. These are starting
        // values, which ApplyLayerWeights replaces at the end.
        layerMixer->SetInputWeight(static_cast<int32_t>(i), i == 0 ? 1.0f : m_Memory->m_LayerWeights.Get()[i]);
        mixer->CreateStateInputs(graph, static_cast<int32_t>(m_Workspace->m_MachineLeafCapacity[s]), clipTable);
        records.mixers[m] = mixer;
        records.motionSets[m] = mixer;
    }

    // This needs a second loop because several layers can share a machine, and all of its motion
    // sets must have a mixer before its current state is set up.
    for (uint32_t s = 0; s < m_Machines.size(); ++s)
    {
        const StateMachineConstant* machine = m_Constant->m_StateMachineArray[s].Get();
        MachineRecords& records = *m_Machines[s];
        if (machine == nullptr || records.owningLayer < 0 ||
            std::find(records.motionSets.begin(), records.motionSets.end(), nullptr) != records.motionSets.end())
            continue;
        // A time step of 0 puts the current state into the new mixers without moving its time
        // forward.
        StateMachineInput input = MachineInput(s, 0);
        StateMachineWorkspace workspace = MachineWorkspace(s);
        AdvanceCurrentStateOnly(*machine, input, records.output, *m_Memory->GetStateMachine(s), workspace);
    }
    // The weights come last, since they also use the automatic weights held in the machines'
    // memory.
    ApplyLayerWeights();
}

AnimationStateMachineMixerPlayable* AnimatorControllerPlayable::GetStateMachineMixer(uint32_t machine,
                                                                                    uint32_t motionSet) const
{
    if (machine >= m_Machines.size() || motionSet >= m_Machines[machine]->mixers.size())
        return nullptr;
    return m_Machines[machine]->mixers[motionSet];
}

// ---------------------------------------------------------------- stepping

StateMachineInput AnimatorControllerPlayable::MachineInput(uint32_t s, float deltaTime)
{
    MachineRecords& records = *m_Machines[s];
    // The weights are rebuilt for each step because layer weights can change between steps. Set 0
    // counts fully, a synchronized layer counts by its weight if it affects timing, and otherwise
    // as 0. A synchronized layer of weight 0.5 gives {1, 0.5} with that option and {1, 0} without
    // it.
    std::fill(records.motionSetWeights.begin(), records.motionSetWeights.end(), 0.0f);
    for (uint32_t i = 0; i < m_Constant->m_LayerArray.size(); ++i)
    {
        const LayerConstant* layer = m_Constant->m_LayerArray[i].Get();
        if (layer == nullptr || layer->m_StateMachineIndex != s)
            continue;
        const uint32_t m = layer->m_StateMachineSynchronizedLayerIndex;
        if (m >= records.motionSetWeights.size())
            continue;
        if (m == 0)
            records.motionSetWeights[m] = 1;
        else
            records.motionSetWeights[m] = layer->m_SyncedLayerAffectsTiming ? m_Memory->m_LayerWeights.Get()[i] : 0.0f;
    }
    StateMachineInput input;
    input.deltaTime = deltaTime;
    input.clips.clips = m_ClipConstants.data();
    input.clips.count = static_cast<uint32_t>(m_ClipConstants.size());
    input.speed = m_Input->m_Speed;
    input.values = m_Memory->m_Values.Get();
    input.motionSetWeights = records.motionSetWeights.data();
    // This is a pointer into the input rather than a copy, so the step works on the stored request
    // itself. It is null when no layer owns the machine.
    input.request = GetJumpRequest(records.owningLayer);
    input.firstEval = static_cast<int32_t>(m_Memory->m_FirstEval);
    input.sender = this;
    input.layerIndex = records.owningLayer;
    // Besides filling the input, this call points the machine's output at its mixers, so it must
    // come before the step that writes to that output.
    records.output.mixers = records.motionSets.data();
    return input;
}

StateMachineWorkspace AnimatorControllerPlayable::MachineWorkspace(uint32_t s)
{
    StateMachineWorkspace workspace;
    // The workspace only borrows pointers. The consumed trigger flags are common to all machines,
    // which lets StepStateMachines clear the triggers once at the end.
    workspace.records = m_Machines[s]->blendTrees;
    workspace.values = m_Constant->m_Values.Get();
    workspace.consumedTriggers = m_Workspace->m_ConsumedTriggers;
    workspace.consumedTriggerCount = m_Workspace->m_TriggerCount;
    return workspace;
}

void AnimatorControllerPlayable::StepStateMachines(float deltaTime)
{
    m_PoseCaptureRequested = false;
    if (!IsValid())
        return;
    // If the layer mixer was destroyed elsewhere, the records still hold pointers to its children.
    // Clearing them makes the loop below skip the machines.
    if (GetLayerMixer() == nullptr)
        ReleaseSubGraph();
    // The flags describe one step only; one left from the step before would clear a trigger that
    // has just been set.
    if (m_Workspace->m_ConsumedTriggers != nullptr)
        std::fill(m_Workspace->m_ConsumedTriggers, m_Workspace->m_ConsumedTriggers + m_Workspace->m_TriggerCount, false);
    for (uint32_t s = 0; s < m_Machines.size(); ++s)
    {
        const StateMachineConstant* machine = m_Constant->m_StateMachineArray[s].Get();
        MachineRecords& records = *m_Machines[s];
        // A machine without its mixers (no sub-graph yet) is not stepped.
        if (machine == nullptr || records.owningLayer < 0 || records.motionSets.empty() ||
            std::find(records.motionSets.begin(), records.motionSets.end(), nullptr) != records.motionSets.end())
            continue;
        StateMachineMemory& memory = *m_Memory->GetStateMachine(s);
        StateMachineInput input = MachineInput(s, deltaTime);
        StateMachineWorkspace workspace = MachineWorkspace(s);
        StepStateMachine(*machine, input, records.output, memory, workspace);
        // A script may have dropped this playable's memory from a message.
        if (!IsValid())
            return;
        // One machine with a frozen source or a state that does not write defaults is enough to
        // ask for a pose capture, so the results are joined over all machines.
        m_PoseCaptureRequested = m_PoseCaptureRequested || memory.m_SourceFrozen || records.output.noWriteDefaults;
        // The request to rebind states is used up by the step that has just run.
        memory.m_RebindStates = false;
    }
    // Used triggers are reset only after all machines have stepped, so two machines can react to
    // the same trigger in one frame. Flag and value share their index: if flag 2 is set,
    // m_BoolValues[2] becomes false. A trigger that no transition used stays set.
    ValueArray* values = m_Memory->m_Values.Get();
    const uint32_t bools = values != nullptr ? values->m_BoolValues.size() : 0;
    for (uint32_t i = 0; i < bools && i < m_Workspace->m_TriggerCount; ++i)
        if (m_Workspace->m_ConsumedTriggers[i])
            values->m_BoolValues[i] = false;
    ApplyLayerWeights();
}

void AnimatorControllerPlayable::ApplyLayerWeights()
{
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (layerMixer == nullptr || !IsValid())
        return;
    // The mixer's port count can differ from the layer count, so the smaller one limits the loop.
    const uint32_t layers = std::min<uint32_t>(m_Constant->m_LayerArray.size(), layerMixer->GetInputCount());
    for (uint32_t i = 0; i < layers; ++i)
    {
        const LayerConstant* layer = m_Constant->m_LayerArray[i].Get();
        if (layer == nullptr)
            continue;
        const float weight = i == 0 ? 1.0f : m_Memory->m_LayerWeights.Get()[i];
        float autoWeight = 1;
        const StateMachineMemory* machine = layer->m_StateMachineIndex < m_Memory->m_StateMachineCount
                                                ? m_Memory->GetStateMachine(layer->m_StateMachineIndex)
                                                : nullptr;
        // A synchronized index outside the machine's array leaves the automatic weight at 1, which
        // has no effect on the product.
        if (machine != nullptr && layer->m_StateMachineSynchronizedLayerIndex < machine->m_SynchronizedLayerCount)
            autoWeight = machine->m_SynchronizedLayerAutoWeightArray.Get()[layer->m_StateMachineSynchronizedLayerIndex];
        // The input weight includes the automatic weight, while the layer weight stays as it was
        // set. A layer weight of 0.8 with an automatic weight of 0.5 gives an input weight of 0.4
        // and a layer weight of 0.8. Layer 0 gets 1 for both.
        layerMixer->SetInputWeight(static_cast<int32_t>(i), i == 0 ? 1.0f : weight * autoWeight);
        layerMixer->SetLayerWeight(static_cast<int32_t>(i), weight);
        layerMixer->SetLayerAdditive(static_cast<int32_t>(i), layer->m_LayerBlendingMode == 1);
    }
}

void AnimatorControllerPlayable::PrepareFrame(PlayableTraversalState& state)
{
    // Not forced, so during playback the regular traversal leaves the state machines alone.
    PrepareControllerFrame(static_cast<float>(state.localDelta), state.node, false);
}

void AnimatorControllerPlayable::PrepareControllerFrame(float deltaTime, Playable* traversalStart, bool force)
{
    // Stepping needs the layer mixer connected at input 0. The force argument overrides playback
    // only, not the other conditions.
    if (!IsValid() || GetInputCount() == 0 || GetInput(0).source == nullptr || (!force && m_Playback))
        return;
    // The field goes from 0 to 1 at the first step with a time other than 0, and
    // MarkFirstEvaluationDone moves it to 2. Steps of 0 before that leave it at 0.
    if (deltaTime != 0 && m_Memory->m_FirstEval == 0)
        m_Memory->m_FirstEval = 1;
    StepStateMachines(deltaTime);
    // The step may have run scripts that dropped the memory, in which case there is nothing to
    // report to the root.
    if (!IsValid())
        return;
    Playable* top = FindRootPlayable(traversalStart, kAnimationPlayableOutputType);
    // The tag test is what permits the cast below, as the root found may be missing or of another
    // type.
    if (top == nullptr || top->GetTypeTag() != kAnimationPlayableOutputType)
        return;
    AnimationPlayable* root = static_cast<AnimationPlayable*>(top);
    // Both requests are raised on the root, since this playable may sit deep in the tree. They are
    // only set here and not cleared, so requests from several controllers under one root add up.
    if (m_NeedsRebind || !m_BindingsAllocated || m_SubtreeNeedsRebind)
        root->m_SubtreeNeedsRebind = true;
    if (m_PoseCaptureRequested)
        root->m_PoseCaptureRequested = true;
}

void AnimatorControllerPlayable::MarkFirstEvaluationDone()
{
    // Only the step from 1 to 2 is made, so calling this before the first step with time, or again
    // later, has no effect.
    if (IsValid() && m_Memory->m_FirstEval == 1)
        m_Memory->m_FirstEval = 2;
}

// The sub-graph is released before the controller memory, whose records point to its mixers, and
// the base class comes last. The destructor repeats part of this and then finds the fields already
// empty.
void AnimatorControllerPlayable::Destroy()
{
    DestroyStateMachineBehaviours();
    ReleaseSubGraph();
    ReleaseControllerMemory();
    AnimationPlayable::Destroy();
}

// ---------------------------------------------------------------- layers and states

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsValid() ? static_cast<int32_t>(m_Constant->m_LayerArray.size()) : 0;
}

bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t layer) const
{
    if (!IsValid())
        return false;
    if (layer >= 0 && layer < GetLayerCount())
        return true;
    // The warning is given only for a wrong index on a loaded controller. A playable without a
    // controller returns false above in silence.
    WarningStringWithInstanceID(FormatString(kInvalidLayerIndexWarning, layer),
                                m_Controller != nullptr ? m_Controller->GetInstanceID() : 0);
    return false;
}

// Gives null for a wrong layer without a warning, so it suits internal queries. A synchronized
// layer returns the same machine as the layer that owns it.
const StateMachineConstant* AnimatorControllerPlayable::GetLayerStateMachineConstant(int32_t layer) const
{
    if (!IsValid() || layer < 0 || layer >= GetLayerCount() || m_Constant->m_LayerArray[layer].IsNull())
        return nullptr;
    const uint32_t s = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    return s < m_Constant->m_StateMachineArray.size() ? m_Constant->m_StateMachineArray[s].Get() : nullptr;
}

const StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int32_t layer) const
{
    // The constant lookup already checks validity, layer and machine index, so the indexing below
    // needs no tests of its own.
    if (GetLayerStateMachineConstant(layer) == nullptr)
        return nullptr;
    return m_Memory->GetStateMachine(m_Constant->m_LayerArray[layer]->m_StateMachineIndex);
}

const StateMachineOutput* AnimatorControllerPlayable::GetStateMachineOutput(uint32_t machine) const
{
    return machine < m_Machines.size() ? &m_Machines[machine]->output : nullptr;
}

// The caller gets the stored request to write into, and the next step of the machine owned by this
// layer reads it. A synchronized layer's request is not the one MachineInput passes on, because
// that uses the owning layer.
StateJumpRequest* AnimatorControllerPlayable::GetJumpRequest(int32_t layer)
{
    return m_Input != nullptr && layer >= 0 && static_cast<uint32_t>(layer) < m_Input->m_LayerCount
               ? &m_Input->m_JumpRequests[layer]
               : nullptr;
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_TransitionActive;
}

bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const
{
    // On any false return, info keeps what it held before; the fields are written only after all
    // checks have passed.
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineConstant* machine = GetLayerStateMachineConstant(layer);
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (machine == nullptr || memory == nullptr)
        return false;
    uint32_t index = 0;
    float time = 0, duration = 0, modifier = 0;
    switch (which)
    {
        case kAnimatorCurrentState:
            index = memory->m_CurrentStateIndex;
            // The time reported is the previous time kept in memory for the state, and each case
            // below takes the matching field of its own state.
            time = memory->m_CurrentStatePreviousTime;
            duration = memory->m_CurrentStateDuration;
            modifier = memory->m_CurrentStateSpeedModifier;
            break;
        case kAnimatorNextState:
            // Outside a transition the next state's fields may hold old values, so the query fails
            // instead of returning them. The exit and interrupted states have no such test here.
            if (!memory->m_TransitionActive)
                return false;
            index = memory->m_NextStateIndex;
            time = memory->m_NextStatePreviousTime;
            duration = memory->m_NextStateDuration;
            modifier = memory->m_NextStateSpeedModifier;
            break;
        case kAnimatorExitState:
            index = memory->m_ExitStateIndex;
            time = memory->m_ExitStatePreviousTime;
            duration = memory->m_ExitStateDuration;
            modifier = memory->m_ExitStateSpeedModifier;
            break;
        case kAnimatorInterruptedState:
            index = memory->m_InterruptedStateIndex;
            time = memory->m_InterruptedStatePreviousTime;
            duration = memory->m_InterruptedStateDuration;
            modifier = memory->m_InterruptedStateSpeedModifier;
            break;
        default:
            return false;
    }
    // The index comes from memory and may not name a state, for example in a machine that has
    // none.
    if (index >= machine->m_StateConstantArray.size() || machine->m_StateConstantArray[index].IsNull())
        return false;
    const StateConstant& state = *machine->m_StateConstantArray[index];
    info.nameID = state.m_NameID;
    info.pathID = state.m_PathID;
    info.fullPathID = state.m_FullPathID;
    info.normalizedTime = time;
    info.length = duration;
    info.speed = state.m_Speed;
    info.speedMultiplier = modifier;
    info.tagID = state.m_TagID;
    info.loop = state.m_Loop ? 1 : 0;
    return true;
}

// ---------------------------------------------------------------- parameters

int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, uint32_t& kind, uint32_t& slot) const
{
    // Expects a valid playable, which the callers test. The return value is the position in the
    // parameter list, while slot is the position in the array of that kind: the third parameter
    // can be position 2 and yet slot 1 among the floats. On failure kind and slot are left unset.
    const ValueArrayConstant* values = m_Constant->m_Values.Get();
    const int32_t i = FindValueIndex(values, id);
    if (i < 0)
        return -1;
    kind = values->m_ValueArray[i].m_Type;
    slot = values->m_ValueArray[i].m_Index;
    return i;
}

namespace
{
// The stored array of a kind, or null when the slot lies outside it.
template<class T>
T* ParameterSlotOf(BlobArray<T>& array, uint32_t slot)
{
    return slot < array.size() ? &array[slot] : nullptr;
}
} // namespace

// One reader and one writer serve every kind: the parameter of that id, of
// one of the accepted kinds, in its array of the memory's values.
template<class T>
int32_t AnimatorControllerPlayable::ReadParameter(uint32_t id, T& value, BlobArray<T> ValueArray::*array,
                                                  uint32_t kind, uint32_t otherKind) const
{
    // The caller's value is cleared first, so each failure code comes with a default value such as
    // 0 or false.
    value = T();
    if (!IsValid())
        return kAnimatorParameterNotValid;
    uint32_t stored = 0, slot = 0;
    if (FindParameter(id, stored, slot) < 0)
        return kAnimatorParameterDoesNotExist;
    T* at = ParameterSlotOf((*m_Memory->m_Values).*array, slot);
    // A slot outside its array is reported as a type mismatch as well. Passing the same kind twice
    // accepts just one kind, while GetBool passes two so that it can read triggers.
    if ((stored != kind && stored != otherKind) || at == nullptr)
        return kAnimatorParameterTypeMismatch;
    value = *at;
    return kAnimatorParameterDone;
}

template<class T>
int32_t AnimatorControllerPlayable::WriteParameter(uint32_t id, T value, BlobArray<T> ValueArray::*array, uint32_t kind)
{
    if (!IsValid())
        return kAnimatorParameterNotValid;
    uint32_t stored = 0, slot = 0;
    const int32_t i = FindParameter(id, stored, slot);
    if (i < 0)
        return kAnimatorParameterDoesNotExist;
    T* at = ParameterSlotOf((*m_Memory->m_Values).*array, slot);
    if (stored != kind || at == nullptr)
        return kAnimatorParameterTypeMismatch;
    // A parameter driven by a curve is refused, because the root-motion pass would write over the
    // new value. The map is empty until bindings are allocated, and the size test lets writes
    // through until then.
    if (static_cast<size_t>(i) < m_ParameterCurveMap.size() && m_ParameterCurveMap[i] != -1)
        return kAnimatorParameterControlledByCurve;
    *at = value;
    return kAnimatorParameterDone;
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    return ReadParameter(id, value, &ValueArray::m_FloatValues, kValueFloat, kValueFloat);
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    return WriteParameter(id, value, &ValueArray::m_FloatValues, kValueFloat);
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    return ReadParameter(id, value, &ValueArray::m_IntValues, kValueInt, kValueInt);
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    return WriteParameter(id, value, &ValueArray::m_IntValues, kValueInt);
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    // Triggers share the bool array, so this tells whether a trigger is still pending. Writing
    // keeps the two kinds apart: SetBool refuses a trigger and SetTrigger refuses a bool.
    return ReadParameter(id, value, &ValueArray::m_BoolValues, kValueBool, kValueTrigger);
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    return WriteParameter(id, value, &ValueArray::m_BoolValues, kValueBool);
}

int32_t AnimatorControllerPlayable::SetTrigger(uint32_t id)
{
    // The value stays true until a transition uses it and StepStateMachines clears it, or until
    // ResetTrigger is called.
    return WriteParameter(id, true, &ValueArray::m_BoolValues, kValueTrigger);
}

int32_t AnimatorControllerPlayable::ResetTrigger(uint32_t id)
{
    return WriteParameter(id, false, &ValueArray::m_BoolValues, kValueTrigger);
}

// ---------------------------------------------------------------- messages

void AnimatorControllerPlayable::SendStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, int32_t messageId)
{
    // State machines reach this through the sender set in MachineInput. Without a sink the message
    // is dropped.
    if (m_MessageSink != nullptr)
        m_MessageSink->SendStateMachineMessage(fullPathID, layerIndex, messageId);
}

// ---------------------------------------------------------------- bindings and passes

void AnimatorControllerPlayable::AllocateBindings(const AnimationPlayableEvaluationConstant& constant)
{
    // Without a controller, or with bindings already in place, only the base class runs; building
    // the map and the default values again would lose the earlier array.
    if (m_BindingsAllocated || m_Controller == nullptr || !IsValid())
    {
        AnimationPlayable::AllocateBindings(constant);
        return;
    }
    const ValueArrayConstant* parameters = m_Constant->m_Values.Get();
    const uint32_t count = parameters != nullptr ? parameters->m_ValueArray.size() : 0;
    // The map has one entry per parameter, holding the float slot of the curve that drives it, or
    // -1. With a float parameter driven from slot 3 and a bool after it, the map is {3, -1}.
    m_ParameterCurveMap.resize_initialized(count, -1);
    for (uint32_t c = 0; c < constant.parameterCurveCount; ++c)
    {
        const AnimatorParameterCurve& curve = constant.parameterCurves[c];
        const int32_t i = FindValueIndex(parameters, curve.parameterID);
        // Only float parameters can be driven by a curve; curves for other kinds or unknown ids
        // leave the entry at -1.
        if (i >= 0 && parameters->m_ValueArray[i].m_Type == kValueFloat && curve.floatSlot >= 0)
            m_ParameterCurveMap[i] = curve.floatSlot;
    }
    if (AnimationLayerMixerPlayable* layerMixer = GetLayerMixer())
        for (uint32_t i = 0; i < m_Constant->m_LayerArray.size(); ++i)
        {
            const LayerConstant* layer = m_Constant->m_LayerArray[i].Get();
            if (layer == nullptr)
                continue;
            const SkeletonMask* mask = layer->m_SkeletonMask.Get();
            // A layer without a skeleton mask passes null and 0. The mask data is passed by
            // address from the controller's constant.
            layerMixer->SetLayerMasks(static_cast<int32_t>(i), layer->m_BodyMask,
                                        mask != nullptr ? mask->m_Data.data() : nullptr,
                                        mask != nullptr ? mask->m_Data.size() : 0);
        }
    if (constant.values != nullptr)
    {
        // The playable keeps its own copy of the defaults so that it can replace those of
        // curve-driven slots with the current parameter values. PassInput hands this copy to the
        // passes as an override.
        m_DefaultValues = CreateValueArray(constant.values, m_HeapAllocator);
        if (m_DefaultValues != nullptr && constant.defaultValues != nullptr)
            CopyValueArray(*constant.defaultValues, *m_DefaultValues);
        if (m_DefaultValues != nullptr)
            CopyParameterCurves(*m_DefaultValues, true);
    }
    AnimationPlayable::AllocateBindings(constant);
}

void AnimatorControllerPlayable::DeallocateBindings()
{
    // The flag is tested before the base class runs, and the array returns to the allocator that
    // created it.
    if (m_BindingsAllocated)
    {
        m_ParameterCurveMap.clear();
        if (m_DefaultValues != nullptr)
            DestroyValueArray(m_DefaultValues, m_HeapAllocator);
        m_DefaultValues = nullptr;
    }
    AnimationPlayable::DeallocateBindings();
}

// Copies in one of two directions between the parameters and the slots of their curves. With the
// map {3, -1} and parameter 0 stored at float index 0, true sets values[3] from own[0] and false
// sets own[0] from values[3].
void AnimatorControllerPlayable::CopyParameterCurves(ValueArray& values, bool intoValues)
{
    if (!IsValid())
        return;
    const ValueArrayConstant* parameters = m_Constant->m_Values.Get();
    BlobArray<float>& own = m_Memory->m_Values->m_FloatValues;
    for (uint32_t i = 0; i < m_ParameterCurveMap.size(); ++i)
    {
        const int32_t slot = m_ParameterCurveMap[i];
        const uint32_t parameter = parameters->m_ValueArray[i].m_Index;
        // The -1 test must come before the cast, which would turn -1 into a huge index. Slots
        // outside either array are skipped.
        if (slot < 0 || static_cast<uint32_t>(slot) >= values.m_FloatValues.size() || parameter >= own.size())
            continue;
        if (intoValues)
            values.m_FloatValues[slot] = own[parameter];
        else
            own[parameter] = values.m_FloatValues[slot];
    }
}

AnimationPlayableEvaluationInput AnimatorControllerPlayable::PassInput(const AnimationPlayableEvaluationInput& input,
                                                                       bool evaluateParameterCurves) const
{
    // The copy is shallow: the value mask is still the caller's, and its curve slots are changed
    // in place below. Each pass therefore sets them itself instead of relying on what the pass
    // before left.
    AnimationPlayableEvaluationInput copy = input;
    if (!m_ParameterCurveMap.empty())
    {
        // The curves that drive parameters are evaluated in the root-motion
        // pass only.
        if (ValueArrayMask* mask = const_cast<ValueArrayMask*>(input.valueMask))
            for (int32_t slot : m_ParameterCurveMap)
                if (slot >= 0 && static_cast<uint32_t>(slot) < mask->m_FloatValues.size())
                    mask->m_FloatValues[slot] = evaluateParameterCurves;
        // This applies as soon as the controller has parameters, even when all map entries are -1.
        copy.evaluateValues = true;
    }
    copy.defaultOverride = m_DefaultValues;
    return copy;
}

void AnimatorControllerPlayable::ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                                                   const AnimationPlayableEvaluationInput& input,
                                                   EvaluationOutputRef& output)
{
    const AnimationPlayableEvaluationInput copy = PassInput(input, true);
    const bool curves = !m_ParameterCurveMap.empty() && output.output != nullptr && output.output->values != nullptr;
    // The current parameters go into the output first, so a slot the pass does not write returns
    // its old value when the result is read back below.
    if (curves)
        CopyParameterCurves(*output.output->values, true);
    AnimationPlayable::ProcessRootMotion(constant, copy, output);
    // Validity is tested again before the memory is touched, as the base pass works through the
    // whole subtree.
    if (!IsValid())
        return;
    // A transition of the first state machine that ended this step ends the
    // target matching too.
    if (m_Memory != nullptr && m_Memory->m_StateMachineCount > 0)
        if (const StateMachineMemory* first = m_Memory->GetStateMachine(0))
            if (first->m_TransitionCompleted)
                output.cancelTargetMatching = true;
    // The evaluated curves become the new parameter values, which the next step of the state
    // machines sees.
    if (curves)
        CopyParameterCurves(*output.output->values, false);
}

void AnimatorControllerPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                                  const AnimationPlayableEvaluationInput& input,
                                                  EvaluationOutputRef& output)
{
    // The curve slots are masked out here, so this pass does not evaluate the parameter curves a
    // second time.
    AnimationPlayable::ProcessAnimation(constant, PassInput(input, false), output);
}

void AnimatorControllerPlayable::CollectAnimationClips(dynamic_array<const AnimationClip*>& clips)
{
    if (!IsValid() || m_Controller == nullptr)
        return;
    // The clips are resolved from the controller and not taken from m_Clips, so this does not
    // depend on a built sub-graph. Missing clips are left out, so positions do not match the clip
    // tables, and a clip listed twice is added twice.
    for (const AnimationClipPPtr& entry : m_Controller->GetAnimationClips())
        if (Object* clip = PPtrResolveChecked(entry.GetInstanceID(), AnimationClip::GetTypeStatic()))
            clips.push_back(static_cast<const AnimationClip*>(clip));
}

void AnimatorControllerPlayable::CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    playables.push_back(this);
}

void AnimatorControllerPlayable::CollectAnimationEvents(dynamic_array<AnimationClipEventRange>& events, float weight)
{
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (!IsValid() || layerMixer == nullptr)
        return;
    for (uint32_t i = 0; i < m_Constant->m_LayerArray.size(); ++i)
    {
        const LayerConstant* layer = m_Constant->m_LayerArray[i].Get();
        const AnimationLayerRecord* record = layerMixer->GetLayerRecord(static_cast<int32_t>(i));
        // A layer of weight 0 is passed over entirely, so even its entering and exiting states add
        // no events.
        if (layer == nullptr || record == nullptr || record->weight == 0)
            continue;
        AnimationStateMachineMixerPlayable* mixer =
            GetStateMachineMixer(layer->m_StateMachineIndex, layer->m_StateMachineSynchronizedLayerIndex);
        const StateMachineOutput* output = GetStateMachineOutput(layer->m_StateMachineIndex);
        if (mixer == nullptr || output == nullptr)
            continue;
        for (int32_t port = 0; port < 2; ++port)
        {
            // Port 0 belongs to the current state and port 1 to the next. A frozen pose on port 0
            // is a stored result without running clips, so it has no events to give.
            if (port == 0 && mixer->GetFrozenPosePort() == 0)
                continue;
            AnimationBlendTreePlayable* tree = mixer->GetStateInput(port == 0);
            if (tree == nullptr)
                continue;
            const int32_t messages = port == 0 ? output->currentMessages : output->nextMessages;
            // The none value is ruled out before the bits are tested, so it cannot be mistaken for
            // a set of messages.
            const bool enterOrExit = messages != kStateMessageNone &&
                                     (messages & (kStateMessageEnter | kStateMessageExit)) != 0;
            const bool exiting = messages != kStateMessageNone && (messages & kStateMessageExit) != 0;
            const float stateWeight = mixer->GetInputWeight(port);
            for (int32_t c = 0; c < tree->GetClipInputCount(); ++c)
            {
                AnimationClipPlayable* clip = tree->GetClipInput(c);
                if (clip == nullptr)
                    continue;
                // The clip's share is the product of all weights above it. With 1 for the
                // playable, 0.5 for the layer and 0.8 for the state, t is 0.4, and a clip weight
                // of 0.5 makes it 0.2.
                const float t = weight * record->weight * stateWeight;
                const float u = tree->GetInputWeight(c);
                // A clip with no weight in a visible state collects no events, but it is told the
                // state's weight as its previous event weight.
                if (u == 0 && t > 0)
                    clip->SetPreviousEventWeight(t);
                else if (u != 0 && (enterOrExit || t * u != 0))
                    clip->CollectAnimationEvents(events, exiting ? 0 : t * u);
            }
        }
    }
}
