/*
 * Carries messages between managed code and the engine's player connection, keyed by a GUID.
 * Outgoing calls go from PlayerConnection through a PlayerConnectionInternal to the engine's
 * internal calls. Incoming ones arrive at the static callbacks, which look up the single instance
 * and pass the event to ConnectionEvents, where the listeners for each id are kept. The engine is
 * told of an id when its first listener arrives and again when its last one goes, so the
 * subscription list and the engine's registrations have to change together.
 */
#include "managed/engine/Networking/PlayerConnection/PlayerConnection.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <memory>

#include "managed/engine/Debug.h"

// Names the list for the slots header included next, so the definition has to stand before that
// include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayerConnectionInternal.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        constexpr const char* kEmptyGuidMessage = "The message id must not be the empty GUID.";
        constexpr const char* kEmptyGuidParameter = "messageId";
        constexpr const char* kInternalEmptyGuidMessage = "A message cannot be sent with the empty GUID as its id.";

        // The one text form of a GUID towards the engine.
        mrt::Ref<mrt::String> GuidText(const mrt::Guid& id) { return id.ToString(u"D"); }

        // Used at the public entry points, where the exception can also name the offending
        // parameter; the internal layer repeats the test with its own message.
        void CheckMessageId(const mrt::Guid& id)
        {
            if (id.IsEmpty())
                mrt::Throw<mrt::ArgumentException>(kEmptyGuidMessage, kEmptyGuidParameter);
        }
    }

    void PlayerConnectionInternal::Initialize() { icall::PlayerConnectionInternal::Initialize(); }
    void PlayerConnectionInternal::DisconnectAll() { icall::PlayerConnectionInternal::DisconnectAll(); }

    void PlayerConnectionInternal::SendMessage(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data, int32_t playerId)
    {
        // Repeated here because this method can be called without going through
        // PlayerConnection::Send.
        if (messageId.IsEmpty())
            mrt::Throw<mrt::ArgumentException>(kInternalEmptyGuidMessage);
        // The temporary string made by GuidText lives until the end of this full expression, so
        // its raw pointer stays valid for the whole call, but must not be kept beyond it.
        icall::PlayerConnectionInternal::SendMessage(GuidText(messageId).Get(), data.Get(), playerId);
    }

    bool PlayerConnectionInternal::TrySendMessage(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data, int32_t playerId)
    {
        if (messageId.IsEmpty())
            mrt::Throw<mrt::ArgumentException>(kInternalEmptyGuidMessage);
        // Unlike SendMessage, passes a success flag from the engine back to the caller; an empty
        // id still throws instead of returning false.
        return icall::PlayerConnectionInternal::TrySendMessage(GuidText(messageId).Get(), data.Get(), playerId);
    }

    void PlayerConnectionInternal::Poll() { icall::PlayerConnectionInternal::PollInternal(); }
    void PlayerConnectionInternal::RegisterInternal(const mrt::Guid& messageId)
    {
        icall::PlayerConnectionInternal::RegisterInternal(GuidText(messageId).Get());
    }
    void PlayerConnectionInternal::UnregisterInternal(const mrt::Guid& messageId)
    {
        icall::PlayerConnectionInternal::UnregisterInternal(GuidText(messageId).Get());
    }
    bool PlayerConnectionInternal::IsConnected() { return icall::PlayerConnectionInternal::IsConnected(); }
}

namespace VezozEngine::Networking::PlayerConnection
{
    void MessageEventArgs::Bind(mrt::ClassBuilder<MessageEventArgs>& c)
    {
        c.Field("playerId", &MessageEventArgs::playerId);
        c.Field("data", &MessageEventArgs::data);
    }

    // The id is stored as text and parsed on every read, so lookups compare GUID values and not
    // spellings. The setter writes the "D" form, with hyphens.
    mrt::Guid MessageSubscription::get_MessageTypeId() const { return mrt::Guid::Parse(m_MessageTypeId); }
    void MessageSubscription::set_MessageTypeId(const mrt::Guid& id) { m_MessageTypeId = GuidText(id); }

    void MessageSubscription::Bind(mrt::ClassBuilder<MessageSubscription>& c)
    {
        c.Field("m_MessageTypeId", &MessageSubscription::m_MessageTypeId).Private();
        c.Field("subscriberCount", &MessageSubscription::subscriberCount);
        c.Field("messageEvent", &MessageSubscription::messageEvent);
    }

    // Linear search in which the list itself is the record: an id counts as registered exactly
    // while it has an entry.
    bool ConnectionEvents::IsRegistered(const mrt::Guid& messageId) const
    {
        for (int32_t i = 0; i < subscriptions->Count(); ++i)
            if ((*subscriptions)[i]->get_MessageTypeId() == messageId)
                return true;
        return false;
    }

    void ConnectionEvents::InvokeMessageIdSubscribers(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data, int32_t playerId)
    {
        // Matches are collected before any listener runs, because a listener may register or
        // unregister and so change subscriptions during the calls. The references held here also
        // keep each entry alive until its turn.
        std::vector<mrt::Ref<MessageSubscription>> selected;
        for (int32_t i = 0; i < subscriptions->Count(); ++i)
            if ((*subscriptions)[i]->get_MessageTypeId() == messageId)
                selected.push_back((*subscriptions)[i]);
        // A message nobody listens for is logged and dropped; no exception travels back to the
        // engine.
        if (selected.empty())
        {
            Debug::LogError(mrt::Format(u"No actions found for messageId: {0}", GuidText(messageId)));
            return;
        }
        // One argument object is shared by all listeners, so a change made by one is seen by those
        // after it.
        mrt::Ref<MessageEventArgs> args = mrt::New<MessageEventArgs>();
        args->playerId = playerId;
        args->data = data;
        for (const mrt::Ref<MessageSubscription>& subscription : selected)
            subscription->messageEvent->Invoke(args);
    }

    // Finds the entry for the id or creates it, and counts one more subscriber either way. Two
    // calls with the same id leave one entry with a count of 2, and both return the same event.
    mrt::Ref<MessageEvent> ConnectionEvents::AddAndCreate(const mrt::Guid& messageId)
    {
        mrt::Ref<MessageSubscription> found;
        for (int32_t i = 0; i < subscriptions->Count() && !found; ++i)
            if ((*subscriptions)[i]->get_MessageTypeId() == messageId)
                found = (*subscriptions)[i];
        if (!found)
        {
            found = mrt::New<MessageSubscription>();
            found->set_MessageTypeId(messageId);
            subscriptions->Add(found);
        }
        ++found->subscriberCount;
        return found->messageEvent;
    }

    // The reverse of AddAndCreate: with two subscribers the first call lowers the count to 1 and
    // keeps the entry, the second reaches 0 and removes it.
    void ConnectionEvents::UnregisterManagedCallback(const mrt::Guid& messageId, const mrt::Ref<MessageCallback>& callback)
    {
        for (int32_t i = 0; i < subscriptions->Count(); ++i)
        {
            // A counted copy of the reference, so the entry outlives its removal from the list.
            mrt::Ref<MessageSubscription> subscription = (*subscriptions)[i];
            if (subscription->get_MessageTypeId() != messageId)
                continue;
            --subscription->subscriberCount;
            subscription->messageEvent->RemoveListener(callback);
            if (subscription->subscriberCount <= 0)
                subscriptions->Remove(subscription);
            // Leaving right after the removal matters, as the indices behind it have moved; it
            // relies on one entry per id.
            return;
        }
    }

    void ConnectionEvents::Bind(mrt::ClassBuilder<ConnectionEvents>& c)
    {
        c.Field("subscriptions", &ConnectionEvents::subscriptions);
        c.Field("connectionEvent", &ConnectionEvents::connectionEvent);
        c.Field("disconnectionEvent", &ConnectionEvents::disconnectionEvent);
    }

    mrt::Ref<PlayerConnectionInternal> PlayerConnection::NativeConnection()
    {
        // Nothing installs another transport, so each use gets a fresh one.
        return mrt::New<PlayerConnectionInternal>();
    }

    // Creates the instance on first use. The null test goes through the engine's own object
    // comparison and not a plain pointer check.
    mrt::Ref<PlayerConnection> PlayerConnection::get_instance()
    {
        if (VezozEngine::Object::op_Equality(s_Instance, nullptr))
            return CreateInstance();
        return s_Instance;
    }

    mrt::Ref<PlayerConnection> PlayerConnection::CreateInstance()
    {
        s_Instance = ScriptableObject::CreateInstance<PlayerConnection>();
        s_Instance->set_hideFlags(static_cast<HideFlags>(61));
        return s_Instance;
    }

    bool PlayerConnection::get_isConnected() { return NativeConnection()->IsConnected(); }

    // May run more than once on the same object, but initialises the engine side once. The flag is
    // set before the call, so a nested OnEnable would return at once.
    void PlayerConnection::OnEnable()
    {
        if (m_Initialized)
            return;
        m_Initialized = true;
        NativeConnection()->Initialize();
    }

    void PlayerConnection::Register(const mrt::Guid& messageId, const mrt::Ref<MessageCallback>& callback)
    {
        CheckMessageId(messageId);
        // Has to be asked before AddAndCreate, which adds the entry: the other way round the id
        // would always look registered and the engine would never hear of it. A second listener
        // for the same id skips the engine call.
        if (!m_Events->IsRegistered(messageId))
            NativeConnection()->RegisterInternal(messageId);
        m_Events->AddAndCreate(messageId)->AddListener(callback);
    }

    void PlayerConnection::Unregister(const mrt::Guid& messageId, const mrt::Ref<MessageCallback>& callback)
    {
        m_Events->UnregisterManagedCallback(messageId, callback);
        // Asked after the removal, so the engine drops the id only when no subscriber is left;
        // with one of two listeners gone it stays registered.
        if (!m_Events->IsRegistered(messageId))
            NativeConnection()->UnregisterInternal(messageId);
    }

    void PlayerConnection::RegisterConnection(const mrt::Ref<ConnectionCallback>& callback)
    {
        // Replays the players already connected, so a late listener misses none: with ids 1 and 2
        // in the list it is called twice here, before it is added for future connections.
        for (int32_t i = 0; i < m_ConnectedIds->Count(); ++i)
            callback->Invoke((*m_ConnectedIds)[i]);
        m_Events->connectionEvent->AddListener(callback);
    }

    void PlayerConnection::RegisterDisconnection(const mrt::Ref<ConnectionCallback>& callback)
    {
        m_Events->disconnectionEvent->AddListener(callback);
    }

    void PlayerConnection::Send(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data)
    {
        CheckMessageId(messageId);
        NativeConnection()->SendMessage(messageId, data, 0);
    }

    bool PlayerConnection::TrySend(const mrt::Guid& messageId, const mrt::Ref<mrt::Array<uint8_t>>& data)
    {
        CheckMessageId(messageId);
        return NativeConnection()->TrySendMessage(messageId, data, 0);
    }

    // Blocks the caller and polls until the message arrives or timeout milliseconds have passed.
    // It registers a temporary listener like any other, so existing listeners for the id are
    // called as well.
    bool PlayerConnection::WaitForMessage(const mrt::Guid& messageId, int32_t timeout)
    {
        // Shared with the callback by value, so the flag exists as long as either side still holds
        // it.
        auto received = std::make_shared<bool>(false);
        const mrt::Ref<MessageCallback> callback = MessageCallback::FromCallable([received](mrt::Ref<MessageEventArgs>) { *received = true; });
        // A monotonic clock, so that a change of the wall clock cannot stretch
        // or cut the wait.
        const auto start = std::chrono::steady_clock::now();
        // Must come before the first poll, or a message delivered by that poll would find no
        // listener here.
        Register(messageId, callback);
        // With a timeout of 0 the test 0 < 0 fails at once and nothing is polled. The clock is
        // read between polls, so a long poll can overrun the limit.
        while (std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() < timeout &&
               !*received)
            NativeConnection()->Poll();
        // Gives back the count taken by Register; otherwise the id would stay registered after the
        // wait.
        Unregister(messageId, callback);
        // Reads the flag and not the clock, so a message delivered by the last poll counts even if
        // time ran out meanwhile.
        return *received;
    }

    void PlayerConnection::DisconnectAll() { NativeConnection()->DisconnectAll(); }

    // Entry point for an incoming message: turns the raw buffer into a managed array and hands it
    // to the listeners of its id.
    void PlayerConnection::MessageCallbackInternal(void* data, uint64_t size, uint64_t playerId, mrt::Ref<mrt::String> messageId)
    {
        // Stays null for an empty message, so listeners have to expect null data and not an array
        // of length 0.
        mrt::Ref<mrt::Array<uint8_t>> bytes;
        if (size > 0)
        {
            // Tested before the cast: a size of 2147483648 would turn into a negative int32_t
            // length.
            if (size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                mrt::Throw<mrt::OverflowException>("The message is too large for one array.");
            bytes = mrt::Array<uint8_t>::New(static_cast<int32_t>(size));
            // The bytes are copied, so listeners can keep the array without depending on the
            // caller's buffer.
            std::memcpy(bytes->Data(), data, static_cast<size_t>(size));
        }
        get_instance()->m_Events->InvokeMessageIdSubscribers(mrt::Guid::Parse(messageId), bytes,
                                                                                  static_cast<int32_t>(playerId));
    }

    void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
    {
        mrt::Ref<PlayerConnection> connection = get_instance();
        // Recorded before the event is raised, so listeners already find the new player in the
        // list.
        connection->m_ConnectedIds->Add(playerId);
        connection->m_Events->connectionEvent->Invoke(playerId);
    }

    void PlayerConnection::DisconnectedCallback(int32_t playerId)
    {
        mrt::Ref<PlayerConnection> connection = get_instance();
        // Removed first, so a listener that registers for connections during this event is not
        // told of the player that has just gone.
        connection->m_ConnectedIds->Remove(playerId);
        connection->m_Events->disconnectionEvent->Invoke(playerId);
    }

    // The method names given here are what the runtime looks up, so they have to stay the same
    // even if the C++ functions are renamed.
    void PlayerConnection::Bind(mrt::ClassBuilder<PlayerConnection>& c)
    {
        c.Field("m_Events", &PlayerConnection::m_Events);
        c.Field("m_ConnectedIds", &PlayerConnection::m_ConnectedIds);
        c.Field("m_Initialized", &PlayerConnection::m_Initialized).Private();
        c.Method("OnEnable", &PlayerConnection::OnEnable);
        c.Method("ConnectedCallbackInternal", &PlayerConnection::ConnectedCallbackInternal);
        c.Method("DisconnectedCallback", &PlayerConnection::DisconnectedCallback);
        c.Method("MessageCallbackInternal", &PlayerConnection::MessageCallbackInternal);
    }
}

namespace VezozEngine
{
    // Registers the types in dependency order: the int32_t events used for connections, the
    // interface before its implementation, and MessageEventArgs before the event classes that
    // carry it.
    void RegisterPlayerConnectionClasses(mrt::Assembly& coreModule)
    {
        using namespace Networking::PlayerConnection;
        constexpr const char* kNamespace = "VezozEngine.Networking.PlayerConnection";
        Events::RegisterVezozEventClasses<int32_t>(coreModule);
        coreModule.Register<IPlayerConnectionNative>("VezozEngine", "IPlayerConnectionNative");
        coreModule.Register<PlayerConnectionInternal>("VezozEngine", "PlayerConnectionInternal");
        coreModule.Register<MessageEventArgs>(kNamespace, "MessageEventArgs");
        Events::RegisterVezozEventClasses<mrt::Ref<MessageEventArgs>>(coreModule);
        coreModule.Register<MessageSubscription>(kNamespace, "MessageSubscription");
        coreModule.Register<ConnectionEvents>(kNamespace, "ConnectionEvents");
        coreModule.Register<PlayerConnection>(kNamespace, "PlayerConnection");
    }
}
