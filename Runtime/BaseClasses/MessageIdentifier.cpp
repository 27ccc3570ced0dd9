#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CoreString.h"

namespace
{
    MessageIdentifierList* s_MessageList = nullptr;
    int32_t s_SupportedMessageCount = 0;

    void CreateMessageList(void*)
    {
        if (s_MessageList != nullptr)
            return;
        void* memory = AllocateWithLabel(sizeof(MessageIdentifierList), kMemPermanent, 16);
        s_MessageList = new (memory) MessageIdentifierList(kMemDynamicArray);
    }

    void DestroyMessageList(void*)
    {
        if (s_MessageList == nullptr)
            return;
        s_MessageList->~MessageIdentifierList();
        FreeWithLabel(s_MessageList, kMemPermanent);
        s_MessageList = nullptr;
        s_SupportedMessageCount = 0;
    }

    InitCleanupNode s_MessageListNode;
    struct MessageListNodeRegistrar
    {
        MessageListNodeRegistrar() { RegisterInitCleanupNode(&s_MessageListNode, CreateMessageList, DestroyMessageList, kInitOrderSharedTable, nullptr); }
    } s_MessageListNodeRegistrar;

    void AddIdentifierToList(void* userData)
    {
        CreateMessageList(nullptr);
        s_MessageList->push_back(static_cast<MessageIdentifier*>(userData));
    }

    constexpr RuntimeTypeRecord MakeParameterRecord(const char* name, int32_t id)
    {
        return RuntimeTypeRecord{nullptr, nullptr, name, "", "undefined", id, 0,
                                 RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 0, 0, 0, 0, nullptr, 0};
    }
    constexpr RuntimeTypeRecord MakeTagRecord()
    {
        return RuntimeTypeRecord{nullptr, nullptr, "[UNREGISTERED]", "", "undefined", -1, -1,
                                 RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 0, 0, 0, 0, nullptr, 0};
    }

    struct NamedIdentifier
    {
        core::string name;
        MessageIdentifier* first;
    };
}

RuntimeTypeRecord kMessageParameterInt = MakeParameterRecord("int", 100000);
RuntimeTypeRecord kMessageParameterBool = MakeParameterRecord("bool", 100001);
RuntimeTypeRecord kMessageParameterFloat = MakeParameterRecord("float", 100002);
RuntimeTypeRecord kMessageParameterMonoObject = MakeParameterRecord("MonoObject", 100003);
RuntimeTypeRecord kMessageParameterCollision = MakeParameterRecord("Collision", 100004);
RuntimeTypeRecord kMessageParameterVector3f = MakeParameterRecord("Vector3f", 100005);
RuntimeTypeRecord kMessageParameterRootMotionData = MakeParameterRecord("RootMotionData", 100006);
RuntimeTypeRecord kMessageParameterCollision2D = MakeParameterRecord("Collision2D", 100007);
RuntimeTypeRecord kMessageParameterAudioMixerLiveUpdateFloat = MakeParameterRecord("AudioMixerLiveUpdateFloat", 100008);
RuntimeTypeRecord kMessageParameterAudioMixerLiveUpdateBool = MakeParameterRecord("AudioMixerLiveUpdateBool", 100009);
RuntimeTypeRecord kMessageParameterPolygon2D = MakeParameterRecord("Polygon2D", 100010);
RuntimeTypeRecord kMessageParameterVoid = MakeParameterRecord("void", 100011);
RuntimeTypeRecord kMessageParameterTagManagedObject = MakeTagRecord();
RuntimeTypeRecord kMessageParameterTagSpriteTiling = MakeTagRecord();
RuntimeTypeRecord kMessageParameterTagCompositeCollider = MakeTagRecord();
RuntimeTypeRecord kMessageParameterTagJoint2D = MakeTagRecord();
RuntimeTypeRecord kMessageParameterTagTilemap = MakeTagRecord();
RuntimeTypeRecord kMessageParameterTagTilemapTile = MakeTagRecord();

void RegisterMessageParameterTypes()
{
    RuntimeTypeRecord* records[] = {
        &kMessageParameterInt, &kMessageParameterBool, &kMessageParameterFloat, &kMessageParameterMonoObject,
        &kMessageParameterCollision, &kMessageParameterVector3f, &kMessageParameterRootMotionData,
        &kMessageParameterCollision2D, &kMessageParameterAudioMixerLiveUpdateFloat,
        &kMessageParameterAudioMixerLiveUpdateBool, &kMessageParameterPolygon2D, &kMessageParameterVoid,
    };
    for (RuntimeTypeRecord* record : records)
        GetTypeRegistry().RegisterPlaceholderType(record->persistentTypeID, record, record->className, "");
}

MessageIdentifier::MessageIdentifier(const char* name, int32_t options_, const RuntimeTypeRecord* parameterType_,
                                     const char* scriptParameterClassName_, bool listed)
    : messageName(name)
    , scriptParameterClassName(scriptParameterClassName_)
    , parameterType(parameterType_)
    , options(options_)
    , messageID(-1)
    , initNode()
    , parameterClassName(nullptr)
{
    if (listed)
        RegisterInitCleanupNode(&initNode, AddIdentifierToList, nullptr, kInitOrderDefault, this);
}

MessageIdentifier::MessageIdentifier(const char* name, int32_t options_, MessageParameterClass parameterClass,
                                     const char* scriptParameterClassName_, bool listed)
    : MessageIdentifier(name, options_, nullptr, scriptParameterClassName_, listed)
{
    parameterClassName = parameterClass.className;
}

MessageIdentifierList& GetMessageIdentifierList()
{
    CreateMessageList(nullptr);
    return *s_MessageList;
}

int32_t GetSupportedMessageCount()
{
    return s_SupportedMessageCount;
}

const MessageIdentifier* GetMessageIdentifier(int32_t index)
{
    if (s_MessageList == nullptr || index < 0 || (size_t)index >= s_MessageList->size())
        return nullptr;
    return (*s_MessageList)[index];
}

namespace
{
    bool SameText(const char* a, const char* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b;
        return std::strcmp(a, b) == 0;
    }
}

int32_t SortMessageIdentifiers(MessageIdentifierList& list)
{
    for (MessageIdentifier* identifier : list)
    {
        if (identifier->parameterType == nullptr && identifier->parameterClassName != nullptr && HasTypeRegistry())
            identifier->parameterType = GetTypeRegistry().FindTypeByName(identifier->parameterClassName, false);
    }

    // Conflicting declarations of one name are reported and kept.
    dynamic_array<NamedIdentifier> byName(kMemTempAlloc);
    for (MessageIdentifier* identifier : list)
    {
        core::string name(identifier->messageName, kMemTempAlloc);
        NamedIdentifier* position = std::lower_bound(byName.begin(), byName.end(), name,
            [](const NamedIdentifier& entry, const core::string& key) { return entry.name < key; });
        if (position == byName.end() || position->name != name)
        {
            byName.insert(position, NamedIdentifier{name, identifier});
            continue;
        }
        const MessageIdentifier* first = position->first;
        const core::string conflict = "There are conflicting definitions of the message: " + name +
            ". The parameter of one message has to be the same across all definitions of that message.";
        if (first->parameterType != identifier->parameterType)
            ErrorString(conflict);
        if (!SameText(first->scriptParameterClassName, identifier->scriptParameterClassName))
            ErrorString(conflict);
        if (first->options != identifier->options)
            ErrorString("There are conflicting options of the message: " + name);
    }

    std::stable_sort(list.begin(), list.end(), [](const MessageIdentifier* a, const MessageIdentifier* b) {
        if (a->SupportedByMask() != b->SupportedByMask())
            return a->SupportedByMask();
        return std::strcmp(a->messageName, b->messageName) < 0;
    });

    int32_t supported = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i]->messageID = (int32_t)i;
        if (list[i]->SupportedByMask())
            ++supported;
    }
    return supported;
}

void SortEngineMessageIdentifiers()
{
    s_SupportedMessageCount = SortMessageIdentifiers(GetMessageIdentifierList());
}
