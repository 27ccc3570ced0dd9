/*
 * Keeps a controller linked in two directions: users hang their own nodes in its list, and it
 * hangs nodes of its own in the user lists of its clips. RebuildClipDependencies replaces the clip
 * links, and NotifyUsers passes a message on to the users. CleanupBeforeDestroy tells everyone and
 * unlinks; the destructor repeats the unlinking without telling anyone.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include <new>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(RuntimeAnimatorController, &NamedObject::s_TypeRecord, "RuntimeAnimatorController", "", 93,
                    kRuntimeTypeAbstract, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)

namespace runtime_animator_controller
{
MotionUserListAccess s_MotionUsers = nullptr;
} // namespace runtime_animator_controller

void SetMotionUserListAccess(MotionUserListAccess access)
{
    runtime_animator_controller::s_MotionUsers = access;
}

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label)
    : NamedObject(label), m_ClipDependencies(label)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    m_ChangeCallbacks.Destroy();
    // These nodes sit in the clips' lists and point back here, so they have to leave before this
    // object's memory goes.
    UnlinkClipDependencies();
    m_ClipDependencies.clear_dealloc();
    // The nodes belong to the users, so they are unlinked but not freed.
    while (ListNode<Object>* node = m_Users.first())
        node->RemoveFromList();
}

void RuntimeAnimatorController::NotifyUsers(const MessageIdentifier& message)
{
    // From the last user to the first. A handler may unlink or destroy
    // users (its own link, or others' when a script it runs destroys their
    // objects): each user still linked at its turn is told once, the others
    // are skipped, and no node of a gone user is read.
    dynamic_array<ListNode<Object>*> nodes(kMemTempAlloc);
    for (ListNode<Object>* node = m_Users.first(); node != nullptr; node = m_Users.nextOf(node))
        nodes.push_back(node);
    for (size_t i = nodes.size(); i-- > 0;)
    {
        // The saved address is only compared, and read once it is found in the live list.
        // Searching afresh for each user costs time quadratic in their number.
        ListNode<Object>* node = m_Users.first();
        while (node != nullptr && node != nodes[i])
            node = m_Users.nextOf(node);
        if (node == nullptr || node->owner == nullptr)
            continue;
        MessageData data;
        data.type = RuntimeAnimatorController::GetTypeStatic();
        data.value.pointerValue = this;
        SendMessageToSelf(*node->owner, message, data);
    }
}

void RuntimeAnimatorController::UnlinkClipDependencies()
{
    for (ListNode<Object>* node : m_ClipDependencies)
    {
        node->RemoveFromList();
        node->~ListNode<Object>();
        // The label has to match the one RebuildClipDependencies allocated the node with.
        FreeWithLabel(node, GetMemoryLabel());
    }
    m_ClipDependencies.clear();
}

void RuntimeAnimatorController::RebuildClipDependencies()
{
    const AnimationClipVector clips = GetAnimationClipsCopy();
    UnlinkClipDependencies();
    // The old links are already gone at this point, so without an accessor the controller is left
    // listening to no clip.
    if (runtime_animator_controller::s_MotionUsers == nullptr)
        return;
    for (const AnimationClipPPtr& clip : clips)
    {
        Object* object = clip.Resolve();
        List<Object>* users = object != nullptr ? runtime_animator_controller::s_MotionUsers(*object) : nullptr;
        if (users == nullptr)
            continue;
        void* memory = AllocateWithLabel(sizeof(ListNode<Object>), GetMemoryLabel(), alignof(ListNode<Object>));
        // The node names this controller as its owner, which is how a message sent to the clip's
        // users finds it.
        ListNode<Object>* node = new (memory) ListNode<Object>(this);
        users->push_back(*node);
        m_ClipDependencies.push_back(node);
    }
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    // Users are told first, while they are still linked; after the unlinking below there would be
    // nobody left to reach.
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    UnlinkClipDependencies();
    while (ListNode<Object>* node = m_Users.first())
        node->RemoveFromList();
    m_ChangeCallbacks.NotifyAndDetachAll();
    Super::CleanupBeforeDestroy();
}

void RegisterRuntimeAnimatorControllerType()
{
    RegisterTypeWithModule(RuntimeAnimatorController::s_TypeRecord, "Animation", nullptr);
}
