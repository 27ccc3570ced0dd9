/*
 * Manages the life of one avatar's constant: building it, checking it after a read, deep-copying
 * it in, and telling linked users when it changes or goes. The constant lives in the avatar's own
 * chained allocator, so resetting the allocator ends it, and the pointer has to be cleared along
 * with it. Both ways of filling it, the serialized read and SetAvatarConstant, finish in
 * CheckReadData, which decides whether GetAvatarConstant hands it out. Users are notified after a
 * load, after a copy, and before destruction while they are still linked.
 */
#include "Runtime/Animation/Avatar.h"

#include <new>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Avatar, &NamedObject::s_TypeRecord, "Avatar", "", 90, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Avatar)

Avatar::Avatar(MemLabelId label) : NamedObject(label), m_Allocator(4096, label) {}

Avatar::~Avatar()
{
    while (ListNode<Object>* node = m_Users.first())
        node->RemoveFromList();
    m_TOS.clear();
    m_Avatar = nullptr;
    // The constant was placement-constructed in this allocator, so its memory goes back here
    // without a separate delete.
    m_Allocator.Reset();
}

AvatarConstant* Avatar::MakeEmptyConstant(uint64_t reserve)
{
    m_Allocator.Reserve(reserve);
    void* memory = m_Allocator.Allocate(sizeof(AvatarConstant), alignof(AvatarConstant));
    return memory != nullptr ? new (memory) AvatarConstant() : nullptr;
}

void Avatar::CheckReadData(bool readFailed)
{
    // Normalizing comes before validation so that the check sees the final form, and is skipped
    // after a failed read, whose contents may be incomplete.
    if (m_Avatar != nullptr && !readFailed)
        NormalizeAvatarConstant(*m_Avatar);
    m_Corrupt = readFailed || m_Avatar == nullptr || !ValidateAvatarConstant(*m_Avatar);
    if (m_Corrupt)
        ErrorStringWithInstanceID(kCorruptAvatarDataMessage, GetInstanceID());
}

void Avatar::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Animators bound to the data read over drop what they derived from it.
    NotifyUsers();
}

void Avatar::CleanupBeforeDestroy()
{
    // The message goes out before the unlinking, since afterwards the list would no longer reach
    // anyone. The constant is still in place while users handle it.
    NotifyUsers();
    while (ListNode<Object>* node = m_Users.first())
        node->RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void Avatar::NotifyUsers()
{
    for (ListNode<Object>* node = m_Users.first(); node != nullptr;)
    {
        // Fetched before the message is sent: a handler that unlinks its own node would leave
        // nothing to continue from.
        ListNode<Object>* next = m_Users.nextOf(node);
        if (node->owner != nullptr)
        {
            MessageData data;
            data.type = Avatar::GetTypeStatic();
            data.value.pointerValue = this;
            SendMessageToSelf(*node->owner, kMsgOnDidModifyAvatar, data);
        }
        node = next;
    }
}

float Avatar::GetHumanScale() const
{
    const AvatarConstant* constant = GetAvatarConstant();
    return IsHumanAvatarConstant(constant) ? constant->m_Human->scale : 1.0f;
}

core::string Avatar::GetStringForID(uint32_t id) const
{
    auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : core::string();
}

bool Avatar::SetAvatarConstant(const AvatarConstant& constant, const std::map<uint32_t, core::string>& names)
{
    // The stored form is the one deep copy every part of the constant
    // already has: write it out and read it back into this avatar.
    dynamic_array<uint8_t> data(kMemTempAlloc);
    {
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        writer.Transfer(const_cast<AvatarConstant&>(constant), "m_Avatar");
        writer.GetCachedWriter().End();
    }
    // The source is fully written to the temporary buffer by now, so it may even be this avatar's
    // own constant, which the reset discards.
    m_Avatar = nullptr;
    m_Allocator.Reset();
    // An estimate of the room needed, twice the stream size plus the root record, capped to fit 32
    // bits: a 1000-byte stream gives 2000 + sizeof(AvatarConstant).
    m_AvatarSize = static_cast<uint32_t>(std::min<uint64_t>(data.size() * 2 + sizeof(AvatarConstant), 0xFFFFFFFFu));
    m_Avatar = MakeEmptyConstant(m_AvatarSize);
    bool failed = m_Avatar == nullptr;
    if (!failed)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        reader.SetAllocator(&m_Allocator);
        reader.Begin(&source, 0, data.size());
        reader.Transfer(*m_Avatar, "m_Avatar");
        failed = reader.HasError() || reader.ReadPastEnd();
        reader.End();
    }
    CheckReadData(failed);
    m_TOS = names;
    NotifyUsers();
    return !m_Corrupt;
}

namespace
{
Object* ProduceAvatar(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceHelper<Avatar>(label, mode);
}
} // namespace

void Avatar::RegisterType()
{
    RegisterTypeWithModule(s_TypeRecord, "Animation", &ProduceAvatar);
}

void RegisterAvatarType()
{
    Avatar::RegisterType();
}
