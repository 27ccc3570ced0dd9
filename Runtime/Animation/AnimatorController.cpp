/*
 * Runs the life of the controller asset around its stored constant: checking what was read,
 * building the clip bindings, answering lookups and releasing everything again. A read ends in
 * CheckReadData, whose verdict decides whether AwakeAfterLoad builds bindings and whether the
 * constant is handed out. Later clip messages arrive at OnMotionChanged, which replaces the
 * bindings and passes the news to the users. The constant and the bindings live in two separate
 * allocators, so their pointers must be dropped whenever the matching allocator is reset.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(AnimatorController, &RuntimeAnimatorController::s_TypeRecord, "AnimatorController", "", 91,
                    kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

namespace animator_controller
{
// Shared by every controller, and read at each build, so a builder installed later serves only the
// builds that follow.
ClipBindingSetBuilder s_BindingBuilder = nullptr;

void OnMotionMessage(void* receiver, int, MessageData&)
{
    static_cast<AnimatorController*>(static_cast<Object*>(receiver))->OnMotionChanged();
}

// Every behaviour a range selects is in the behaviour list.
bool BehaviourRangesHold(const StateMachineBehaviourVectorDescription& description, uint64_t behaviourCount)
{
    const dynamic_array<uint32_t>& indices = description.m_StateMachineBehaviourIndices;
    for (const StateMachineBehaviourRange& range : description.m_StateMachineBehaviourRanges)
    {
        // Summed in 64 bits: in 32 bits a start of 0xFFFFFFFF with a count of 2 would wrap to 1
        // and pass the bound. An empty range starting exactly at the end of the indices is
        // accepted.
        const uint64_t end = (uint64_t)range.second.m_StartIndex + range.second.m_Count;
        if (end > indices.size())
            return false;
        for (uint64_t i = range.second.m_StartIndex; i < end; ++i)
            if (indices[i] >= behaviourCount)
                return false;
    }
    return true;
}
} // namespace animator_controller

void SetClipBindingSetBuilder(ClipBindingSetBuilder builder)
{
    animator_controller::s_BindingBuilder = builder;
}

ClipBindingSetBuilder GetClipBindingSetBuilder()
{
    return animator_controller::s_BindingBuilder;
}

AnimatorController::AnimatorController(MemLabelId label)
    : RuntimeAnimatorController(label), m_AnimationClips(label), m_Allocator(4096, label), m_BindingAllocator(4096, label),
      m_StateMachineBehaviours(label)
{
}

AnimatorController::~AnimatorController()
{
    m_StateMachineBehaviours.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.Clear();
    m_TOS.clear();
    m_Controller = nullptr;
    m_ClipBindings = nullptr;
    m_BindingAllocator.Reset();
    m_Allocator.Reset();
    m_AnimationClips.clear_dealloc();
}

ControllerConstant* AnimatorController::GetControllerConstant(bool)
{
    // The argument makes no difference here. Data found corrupt stays in memory but is withheld
    // from callers.
    return m_Corrupt ? nullptr : m_Controller;
}

core::string AnimatorController::GetStringForID(uint32_t id) const
{
    auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : core::string();
}

AnimationClipVector AnimatorController::GetAnimationClipsCopy() const
{
    AnimationClipVector copy(GetMemoryLabel());
    copy.assign(m_AnimationClips.begin(), m_AnimationClips.end());
    return copy;
}

ControllerConstant* AnimatorController::MakeEmptyConstant(uint64_t reserve)
{
    // The space is reserved before the empty constant is created in the same allocator, which the
    // read then goes on to fill.
    m_Allocator.Reserve(reserve);
    return CreateEmptyControllerConstant(m_Allocator);
}

void AnimatorController::CheckReadData(bool readFailed)
{
    // The order matters: the null test guards the dereference after it. The clip count is clamped,
    // not truncated, to 32 bits, so 0x100000001 clips would count as 0xFFFFFFFF and not as 1. The
    // clips and behaviours must have been read by now, since indices are checked against their
    // sizes.
    m_Corrupt = readFailed || m_Controller == nullptr ||
                !ValidateControllerConstant(*m_Controller, (uint32_t)std::min<size_t>(m_AnimationClips.size(), 0xFFFFFFFFu)) ||
                !animator_controller::BehaviourRangesHold(m_StateMachineBehaviourVectorDescription,
                                                          m_StateMachineBehaviours.size());
    if (m_Corrupt)
        ErrorString(kCorruptControllerDataMessage);
}

void AnimatorController::BuildClipBindings()
{
    // The pointer goes first because the reset releases what it points at; without a builder it
    // stays null.
    m_ClipBindings = nullptr;
    m_BindingAllocator.Reset();
    if (animator_controller::s_BindingBuilder != nullptr)
        m_ClipBindings = animator_controller::s_BindingBuilder(GetAnimationClips(), m_BindingAllocator);
}

void AnimatorController::AwakeAfterLoad(int)
{
    // Bindings that already exist are kept, so a repeated awake does not build them twice.
    if (m_ClipBindings != nullptr || m_Controller == nullptr || m_Corrupt)
        return;
    RebuildClipDependencies();
    BuildClipBindings();
}

// A change that comes before any bindings exist builds none, leaving that to AwakeAfterLoad, but
// the users are told all the same. They are told last, so a user that asks for the bindings in
// response gets the new ones.
void AnimatorController::OnMotionChanged()
{
    // The old bindings are freed by the rebuild; the clips' user lists are
    // not touched here, as the message walks one of them.
    if (m_ClipBindings != nullptr)
        BuildClipBindings();
    NotifyUsers(kMsgOnDidModifyAnimatorController);
}

// The change callbacks run first, while the constant, clips and bindings are still in place. The
// base class cleanup comes last, after this class has let go of its own data.
void AnimatorController::CleanupBeforeDestroy()
{
    InvokeChangeCallbacks(0);
    m_ClipBindings = nullptr;
    m_Controller = nullptr;
    m_Corrupt = false;
    m_TOS.clear();
    m_BindingAllocator.Reset();
    m_Allocator.Reset();
    m_AnimationClips.clear_dealloc();
    m_StateMachineBehaviours.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.Clear();
    m_MultiThreadedStateMachine = true;
    Super::CleanupBeforeDestroy();
}

void AnimatorController::RegisterMessages()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgOnDidModifyMotion, animator_controller::OnMotionMessage, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgOnDidDeleteMotion, animator_controller::OnMotionMessage, nullptr);
}

Object* ProduceAnimatorController(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceHelper<AnimatorController>(label, mode);
}

void AnimatorController::RegisterType()
{
    RegisterTypeWithModule(s_TypeRecord, "Animation", &ProduceAnimatorController, &AnimatorController::RegisterMessages);
}

void RegisterAnimatorControllerTypes()
{
    // The base goes first, as the type records of both controllers registered after it name it as
    // their parent.
    RegisterRuntimeAnimatorControllerType();
    AnimatorController::RegisterType();
    RegisterAnimatorOverrideControllerType();
}
