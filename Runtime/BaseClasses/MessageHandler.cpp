#include "Runtime/BaseClasses/MessageHandler.h"

#include <new>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/StringFormat.h"

void MessageHandlerEntry::Invoke(void* receiver, int messageIndex, MessageData& data) const
{
    MessageHandlerFunction handler = HandlerAt(messageIndex);
    if (handler == nullptr)
        handler = scriptHandler;
    if (handler != nullptr)
        handler(receiver, messageIndex, data);
}

MessageHandler::MessageHandler(MemLabelId label)
    : m_BaseType(nullptr), m_SupportedMatrix(label), m_Entries(label), m_TypeCount(0), m_MessageCount(0)
{
}

void MessageHandler::Initialize(const RuntimeTypeRecord* baseType)
{
    m_BaseType = baseType;
    SortEngineMessageIdentifiers();
}

void MessageHandler::GrowEntriesFor(const RuntimeTypeRecord* type)
{
    size_t needed = (size_t)type->runtimeTypeIndex + 1;
    if (m_BaseType != nullptr && m_BaseType->descendantCount > 0)
    {
        const size_t baseEnd = (size_t)m_BaseType->runtimeTypeIndex + m_BaseType->descendantCount;
        if (baseEnd > needed)
            needed = baseEnd;
    }
    if (m_Entries.size() < needed)
        m_Entries.resize(needed);
}

void MessageHandler::RegisterMessageCallback(const RuntimeTypeRecord* type, const MessageIdentifier& message,
                                             MessageHandlerFunction handler, const RuntimeTypeRecord* parameterType)
{
    if (type == nullptr || type->runtimeTypeIndex == RuntimeTypeRecord::kUndefinedRuntimeTypeIndex || message.messageID < 0)
        return;
    GrowEntriesFor(type);
    MessageHandlerEntry& entry = m_Entries[type->runtimeTypeIndex];
    const size_t slot = (size_t)message.messageID;
    if (entry.handlers.size() <= slot)
    {
        entry.handlers.resize(slot + 1, nullptr);
        entry.parameterTypes.resize(slot + 1, nullptr);
    }
    entry.handlers[slot] = handler;
    entry.parameterTypes[slot] = parameterType;
}

void MessageHandler::SetScriptHandlers(const RuntimeTypeRecord* type, MessageHandlerFunction scriptHandler,
                                       MessageCanHandleFunction canHandle)
{
    if (type == nullptr || type->runtimeTypeIndex == RuntimeTypeRecord::kUndefinedRuntimeTypeIndex)
        return;
    GrowEntriesFor(type);
    MessageHandlerEntry& entry = m_Entries[type->runtimeTypeIndex];
    entry.scriptHandler = scriptHandler;
    entry.scriptCanHandle = canHandle;
}

void MessageHandler::BuildMessageMatrix()
{
    BuildMessageMatrix(GetMessageIdentifierList());
}

void MessageHandler::BuildMessageMatrix(const MessageIdentifierList& messages)
{
    const uint32_t typeCount = (uint32_t)m_Entries.size();

    // A class handles what its nearest ancestor handles unless it has its own.
    for (uint32_t t = 0; t < typeCount; ++t)
    {
        const RuntimeTypeRecord* record = HasTypeRegistry() ? GetTypeByRuntimeIndex(t) : nullptr;
        if (record == nullptr)
            continue;
        MessageHandlerEntry& entry = m_Entries[t];
        for (const RuntimeTypeRecord* ancestor = record->base; ancestor != nullptr; ancestor = ancestor->base)
        {
            if (ancestor->runtimeTypeIndex >= typeCount)
                continue;
            const MessageHandlerEntry& inherited = m_Entries[ancestor->runtimeTypeIndex];
            if (entry.handlers.size() < inherited.handlers.size())
            {
                entry.handlers.resize(inherited.handlers.size(), nullptr);
                entry.parameterTypes.resize(inherited.handlers.size(), nullptr);
            }
            for (size_t m = 0; m < inherited.handlers.size(); ++m)
            {
                if (entry.handlers[m] == nullptr && inherited.handlers[m] != nullptr)
                {
                    entry.handlers[m] = inherited.handlers[m];
                    entry.parameterTypes[m] = inherited.parameterTypes[m];
                }
            }
            if (entry.scriptHandler == nullptr && inherited.scriptHandler != nullptr)
            {
                entry.scriptHandler = inherited.scriptHandler;
                entry.scriptCanHandle = inherited.scriptCanHandle;
            }
        }
    }

    m_TypeCount = (int32_t)typeCount;
    m_MessageCount = (int32_t)messages.size();
    m_SupportedMatrix.Resize(0);
    m_SupportedMatrix.Resize((size_t)typeCount * messages.size(), false);

    for (uint32_t t = 0; t < typeCount; ++t)
    {
        const MessageHandlerEntry& entry = m_Entries[t];
        for (const MessageIdentifier* message : messages)
        {
            const int m = message->messageID;
            bool supported = entry.HandlerAt(m) != nullptr ||
                (entry.scriptHandler != nullptr && (message->options & MessageIdentifier::kSendToScripts) != 0);
            const RuntimeTypeRecord* registered =
                (size_t)m < entry.parameterTypes.size() ? entry.parameterTypes[m] : nullptr;
            if (supported && registered != nullptr && registered != message->parameterType)
            {
                core::string text = FormatString(
                    "The message: %s in the class with type index: %d uses a parameter type that is different from the message's parameter type: %s != %s.",
                    message->messageName, (int)t, registered->className,
                    message->parameterType ? message->parameterType->className : "null");
                if (text.size() > 4095)
                    text.Resize(4095, false);
                ErrorString(text);
                supported = false;
            }
            m_SupportedMatrix.Set((size_t)t + (size_t)typeCount * (size_t)m, supported);
        }
    }
}

bool MessageHandler::WillHandleMessage(void* receiver, uint32_t typeIndex, const MessageIdentifier& message) const
{
    const MessageHandlerEntry* entry = GetEntry(typeIndex);
    if (entry == nullptr)
        return false;
    if (entry->HandlerAt(message.messageID) != nullptr)
        return true;
    if (entry->scriptHandler == nullptr || (message.options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    if (entry->scriptCanHandle == nullptr)
        return false;
    MessageData empty;
    return entry->scriptCanHandle(receiver, message.messageID, empty);
}

void MessageHandler::HandleMessage(void* receiver, uint32_t typeIndex, const MessageIdentifier& message,
                                   MessageData& data) const
{
    if (const MessageHandlerEntry* entry = GetEntry(typeIndex))
        entry->Invoke(receiver, message.messageID, data);
}

void MessageHandler::Cleanup()
{
    m_BaseType = nullptr;
    m_SupportedMatrix.Resize(0);
    m_Entries.clear_dealloc();
    m_TypeCount = 0;
    m_MessageCount = 0;
}

namespace
{
    LazyStatic s_MessageHandlerHolder(kMemPermanent, 16);
}

MessageHandler& GetMessageHandler()
{
    void* handler = s_MessageHandlerHolder.Get();
    if (handler == nullptr)
    {
        handler = LazyStatic::Create(s_MessageHandlerHolder, sizeof(MessageHandler), [](void* memory, MemLabelId label) -> void* {
            return new (memory) MessageHandler(label);
        });
    }
    return *static_cast<MessageHandler*>(handler);
}
