#pragma once

// Messages by GUID between the player and a connected development tool. The
// engine's transport is inert (never connected, nothing arrives), but the
// subscriptions, the connected ids and the dispatch of what the engine
// delivers by name are kept as a real transport would need them.

#include <cstdint>

#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    class IPlayerConnectionNative
    {
    public:
        virtual ~IPlayerConnectionNative() = default;
        virtual void Initialize() = 0;
        virtual void DisconnectAll() = 0;
        virtual void SendMessage(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data, int32_t playerId) = 0;
        virtual bool TrySendMessage(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data, int32_t playerId) = 0;
        virtual void Poll() = 0;
        virtual void RegisterInternal(const mrt::Guid& messageId) = 0;
        virtual void UnregisterInternal(const mrt::Guid& messageId) = 0;
        virtual bool IsConnected() = 0;
    };

    // Every operation is one internal call; the GUID crosses as its text.
    class PlayerConnectionInternal final : public mrt::Object, public IPlayerConnectionNative
    {
        MRT_CLASS(PlayerConnectionInternal, mrt::Object)
    public:
        void Initialize() override;
        void DisconnectAll() override;
        // An empty GUID raises ArgumentException.
        void SendMessage(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data, int32_t playerId) override;
        bool TrySendMessage(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data, int32_t playerId) override;
        void Poll() override;
        void RegisterInternal(const mrt::Guid& messageId) override;
        void UnregisterInternal(const mrt::Guid& messageId) override;
        bool IsConnected() override;
    };
}

namespace VezozEngine::Networking::PlayerConnection
{
    class MessageEventArgs final : public mrt::Object
    {
        MRT_CLASS(MessageEventArgs, mrt::Object)
    public:
        int32_t playerId = 0;
        // Null for an empty message.
        mrt::Ref<mrt::Array<uint8_t>> data;
        static void Bind(mrt::ClassBuilder<MessageEventArgs>& c);
    };

    using MessageEvent = Events::VezozEvent<mrt::Ref<MessageEventArgs>>;
    using ConnectionChangeEvent = Events::VezozEvent<int32_t>;
    using MessageCallback = Events::EventCallback<mrt::Ref<MessageEventArgs>>;
    using ConnectionCallback = Events::EventCallback<int32_t>;

    class MessageSubscription final : public mrt::Object
    {
        MRT_CLASS(MessageSubscription, mrt::Object)
    public:
        // Parsed from the stored text on every read.
        mrt::Guid get_MessageTypeId() const;
        void set_MessageTypeId(const mrt::Guid& id);

        mrt::Ref<mrt::String> m_MessageTypeId;
        int32_t subscriberCount = 0;
        mrt::Ref<MessageEvent> messageEvent = mrt::New<MessageEvent>();
        static void Bind(mrt::ClassBuilder<MessageSubscription>& c);
    };

    class ConnectionEvents final : public mrt::Object
    {
        MRT_CLASS(ConnectionEvents, mrt::Object)
    public:
        mrt::Ref<mrt::List<mrt::Ref<MessageSubscription>>> subscriptions = mrt::New<mrt::List<mrt::Ref<MessageSubscription>>>();
        mrt::Ref<ConnectionChangeEvent> connectionEvent = mrt::New<ConnectionChangeEvent>();
        mrt::Ref<ConnectionChangeEvent> disconnectionEvent = mrt::New<ConnectionChangeEvent>();

        bool IsRegistered(const mrt::Guid& messageId) const;
        // Logs one error when no subscription has the id.
        void InvokeMessageIdSubscribers(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data, int32_t playerId);
        mrt::Ref<MessageEvent> AddAndCreate(const mrt::Guid& messageId);
        void UnregisterManagedCallback(const mrt::Guid& messageId, const mrt::Ref<MessageCallback>& callback);
        static void Bind(mrt::ClassBuilder<ConnectionEvents>& c);
    };

    class PlayerConnection final : public ScriptableObject
    {
        MRT_CLASS(PlayerConnection, ScriptableObject)
    public:
        mrt::Ref<ConnectionEvents> m_Events = mrt::New<ConnectionEvents>();
        mrt::Ref<mrt::List<int32_t>> m_ConnectedIds = mrt::New<mrt::List<int32_t>>();
        bool m_Initialized = false;

        static mrt::Ref<PlayerConnection> get_instance();
        bool get_isConnected();
        void OnEnable();

        // An empty GUID raises ArgumentException before anything is sent.
        void Register(const mrt::Guid& messageId, const mrt::Ref<MessageCallback>& callback);
        void Unregister(const mrt::Guid& messageId, const mrt::Ref<MessageCallback>& callback);
        // Called at once for every connected id, then on each new connection.
        void RegisterConnection(const mrt::Ref<ConnectionCallback>& callback);
        void RegisterDisconnection(const mrt::Ref<ConnectionCallback>& callback);
        void Send(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data);
        bool TrySend(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data);
        // Polls without pause until the message came or the timeout (ms) passed.
        bool WaitForMessage(const mrt::Guid& messageId, int32_t timeout);
        void DisconnectAll();

        // Called by the engine.
        static void MessageCallbackInternal(void* data, uint64_t size, uint64_t playerId, mrt::Ref<mrt::String> messageId);
        static void ConnectedCallbackInternal(int32_t playerId);
        static void DisconnectedCallback(int32_t playerId);

        static void Bind(mrt::ClassBuilder<PlayerConnection>& c);

    private:
        static mrt::Ref<PlayerConnection> CreateInstance();
        static mrt::Ref<PlayerConnectionInternal> NativeConnection();
        static inline mrt::Ref<PlayerConnection> s_Instance;
    };
}

namespace VezozEngine
{
    void RegisterPlayerConnectionClasses(mrt::Assembly& coreModule);
}
