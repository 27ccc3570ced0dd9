#pragma once

// Per class and message: the handler to call and whether the class handles
// the message at all (a bit matrix that senders test before calling).

#include <cstdint>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/dynamic_bitset.h"
#include "Runtime/Utilities/DynamicArray.h"

typedef void (*MessageHandlerFunction)(void* receiver, int messageIndex, MessageData& data);
typedef bool (*MessageCanHandleFunction)(void* receiver, int messageIndex, MessageData& data);

struct MessageHandlerEntry
{
    dynamic_array<MessageHandlerFunction> handlers{kMemPermanent};
    dynamic_array<const RuntimeTypeRecord*> parameterTypes{kMemPermanent};
    MessageHandlerFunction scriptHandler = nullptr;
    MessageCanHandleFunction scriptCanHandle = nullptr;

    MessageHandlerFunction HandlerAt(int index) const
    {
        return index >= 0 && (size_t)index < handlers.size() ? handlers[index] : nullptr;
    }
    void Invoke(void* receiver, int messageIndex, MessageData& data) const;
};

class MessageHandler
{
public:
    explicit MessageHandler(MemLabelId label = kMemPermanent);

    // Stores the root of the covered classes, then sorts and numbers the
    // engine's message identifiers.
    void Initialize(const RuntimeTypeRecord* baseType);
    void RegisterMessageCallback(const RuntimeTypeRecord* type, const MessageIdentifier& message,
                                 MessageHandlerFunction handler, const RuntimeTypeRecord* parameterType);
    void SetScriptHandlers(const RuntimeTypeRecord* type, MessageHandlerFunction scriptHandler,
                           MessageCanHandleFunction canHandle);
    // Fills inherited handlers and the support matrix over the given list (the
    // engine's by default).
    void BuildMessageMatrix();
    void BuildMessageMatrix(const MessageIdentifierList& messages);
    void Cleanup();

    bool HasMessageCallback(uint32_t typeIndex, const MessageIdentifier& message) const
    {
        return m_SupportedMatrix.Test((size_t)typeIndex + (size_t)m_TypeCount * (size_t)message.messageID);
    }
    bool WillHandleMessage(void* receiver, uint32_t typeIndex, const MessageIdentifier& message) const;
    void HandleMessage(void* receiver, uint32_t typeIndex, const MessageIdentifier& message, MessageData& data) const;

    const MessageHandlerEntry* GetEntry(uint32_t typeIndex) const
    {
        return typeIndex < m_Entries.size() ? &m_Entries[typeIndex] : nullptr;
    }
    int32_t GetTypeCount() const { return m_TypeCount; }
    int32_t GetMessageCount() const { return m_MessageCount; }

private:
    void GrowEntriesFor(const RuntimeTypeRecord* type);

    const RuntimeTypeRecord* m_BaseType;
    dynamic_bitset m_SupportedMatrix;
    dynamic_array<MessageHandlerEntry> m_Entries;
    int32_t m_TypeCount;
    int32_t m_MessageCount;
};

MessageHandler& GetMessageHandler();
