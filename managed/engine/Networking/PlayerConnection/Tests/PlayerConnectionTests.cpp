/*
 * Exercises PlayerConnection against fake internal calls that write their name, and for some their
 * arguments, into one shared list in call order. A test drives the managed side directly or plays
 * the engine by calling the static callbacks, then compares the recorded calls, the text gathered
 * by Recorder callbacks and the log. The connection comes from a static accessor, so message
 * subscriptions and connected ids are removed again before a test ends.
 */
#include <string>
#include <vector>

#include "managed/engine/Networking/PlayerConnection/PlayerConnection.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// Has to come before the include below, since a header sees a macro only if it is already defined.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayerConnectionInternal.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

using namespace VezozEngine::Networking::PlayerConnection;

namespace
{
    // The engine's inert bindings, recorded.
    std::vector<std::string> s_Native;
    // A null id becomes a marker text, so it shows up in a failed comparison instead of being
    // dereferenced.
    std::string Text(mrt::String* s) { return s ? mrt::ToUtf8(mrt::Ref<mrt::String>(s)) : "<null>"; }
    // Records the call, then returns what the inert binding answers, so the test sees the engine's
    // own result and not one made up here.
    bool IsConnected() { s_Native.push_back("IsConnected"); return PlayerConnectionInternalBindings::IsConnected(); }
    void Initialize() { s_Native.push_back("Initialize"); }
    void RegisterInternal(mrt::String* id) { s_Native.push_back("Register " + Text(id)); }
    void UnregisterInternal(mrt::String* id) { s_Native.push_back("Unregister " + Text(id)); }
    void SendMessage(mrt::String* id, mrt::Array<uint8_t>*, int32_t player) { s_Native.push_back("Send " + Text(id) + " " + std::to_string(player)); }
    // The player id is left out of the record, unlike in SendMessage, so the expected text is just
    // the call and the id.
    bool TrySendMessage(mrt::String* id, mrt::Array<uint8_t>* data, int32_t player)
    {
        s_Native.push_back("TrySend " + Text(id));
        return PlayerConnectionInternalBindings::TrySendMessage(id, data, player);
    }
    void PollInternal() { s_Native.push_back("Poll"); }
    void DisconnectAll() { s_Native.push_back("DisconnectAll"); }

    class PlayerConnections : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // A static initialiser runs once per process, so later fixtures reuse the same fakes.
            // They go in ahead of get_instance because creating the connection already calls
            // Initialize.
            static const bool s_Faked = [] {
                constexpr const char* k = "VezozEngine.PlayerConnectionInternal::";
                mrt::RegisterInternalCall(std::string(k) + "IsConnected", &IsConnected);
                mrt::RegisterInternalCall(std::string(k) + "Initialize", &Initialize);
                mrt::RegisterInternalCall(std::string(k) + "RegisterInternal", &RegisterInternal);
                mrt::RegisterInternalCall(std::string(k) + "UnregisterInternal", &UnregisterInternal);
                mrt::RegisterInternalCall(std::string(k) + "SendMessage", &SendMessage);
                mrt::RegisterInternalCall(std::string(k) + "TrySendMessage", &TrySendMessage);
                mrt::RegisterInternalCall(std::string(k) + "PollInternal", &PollInternal);
                mrt::RegisterInternalCall(std::string(k) + "DisconnectAll", &DisconnectAll);
                return true;
            }();
            (void)s_Faked;
            connection = PlayerConnection::get_instance();
            // Creation may have recorded calls, but only for the test that ran first. Clearing
            // here gives each test the same empty start, whatever the order.
            s_Native.clear();
            // What the engine logged while the fixture started is not ours.
            TakeLog();
        }
        // Hands over the calls and empties the list in one step, so an assertion sees just what
        // happened since the previous take.
        std::vector<std::string> TakeNative()
        {
            std::vector<std::string> out;
            out.swap(s_Native);
            return out;
        }
        // Writes name, player id and whether data came, for example "b 7 data". The callback holds
        // a bare pointer to the fixture, so a test that registers one must unregister it before
        // the fixture is destroyed.
        mrt::Ref<MessageCallback> Recorder(const char* name)
        {
            return MessageCallback::FromCallable([this, name](mrt::Ref<MessageEventArgs> e) {
                received.push_back(std::string(name) + " " + std::to_string(e->playerId) + (e->data ? " data" : " null"));
            });
        }
        mrt::Ref<PlayerConnection> connection;
        std::vector<std::string> received;
    };

    const mrt::Guid kId = mrt::Guid::Parse(mrt::Str("0a1b2c3d-0000-4000-8000-000000000001"));
    // Ids reach the fakes as text, so this must match the form in which a Guid prints itself, down
    // to letter case and hyphens.
    const std::string kIdText = "0a1b2c3d-0000-4000-8000-000000000001";
}

TEST_F(PlayerConnections, OneInitialisedSingletonThatIsNeverConnected)
{
    EXPECT_EQ(PlayerConnection::get_instance(), connection);
    // HideFlags names no value but None, so the flags are compared as a plain integer.
    EXPECT_EQ(static_cast<int32_t>(connection->get_hideFlags()), 61);
    EXPECT_FALSE(connection->get_isConnected());
    EXPECT_FALSE(connection->TrySend(kId, nullptr)) << "the inert transport sends nothing";
    // A second OnEnable must add nothing: the list below ends with TrySend and holds no
    // Initialize.
    connection->OnEnable();
    EXPECT_EQ(TakeNative(), (std::vector<std::string>{"IsConnected", "TrySend " + kIdText})) << "initialised once, at creation";
}

TEST_F(PlayerConnections, TheNativeSubscriptionFollowsTheFirstAndTheLastCallback)
{
    const mrt::Ref<MessageCallback> a = Recorder("a");
    const mrt::Ref<MessageCallback> b = Recorder("b");
    connection->Register(kId, a);
    connection->Register(kId, b);
    // Two callbacks on one id share one subscription, so the engine is told once, at the first.
    EXPECT_EQ(TakeNative(), std::vector<std::string>{"Register " + kIdText});

    connection->Unregister(kId, a);
    EXPECT_TRUE(TakeNative().empty()) << "one subscriber is left";
    ASSERT_EQ(connection->m_Events->subscriptions->Count(), 1);
    EXPECT_EQ((*connection->m_Events->subscriptions)[0]->subscriberCount, 1);

    const uint8_t bytes[] = {1, 2};
    // Plays the engine delivering two bytes from player 7. Since a was removed, the one entry
    // expected is "b 7 data".
    PlayerConnection::MessageCallbackInternal(const_cast<uint8_t*>(bytes), 2, 7, mrt::Str(kIdText.c_str()));
    EXPECT_EQ(received, std::vector<std::string>{"b 7 data"}) << "the removed callback hears nothing";

    connection->Unregister(kId, b);
    // Removing the last callback takes the count from 1 to 0, which drops the subscription and
    // tells the engine.
    EXPECT_EQ(TakeNative(), std::vector<std::string>{"Unregister " + kIdText});
    EXPECT_EQ(connection->m_Events->subscriptions->Count(), 0);

    // An id never registered still reaches the engine.
    const mrt::Guid other = mrt::Guid::NewGuid();
    connection->Unregister(other, a);
    EXPECT_EQ(TakeNative(), std::vector<std::string>{"Unregister " + mrt::ToUtf8(other.ToString())});
}

TEST_F(PlayerConnections, DeliveredMessagesReachTheirSubscribersOrLogOneError)
{
    const mrt::Ref<MessageCallback> a = Recorder("a");
    connection->Register(kId, a);
    // A null pointer with size 0 must give the event null data, not an empty array, hence "a 3
    // null".
    PlayerConnection::MessageCallbackInternal(nullptr, 0, 3, mrt::Str(kIdText.c_str()));
    EXPECT_EQ(received, std::vector<std::string>{"a 3 null"}) << "no data arrives as null";
    EXPECT_TRUE(TakeLog().empty());

    received.clear();
    const mrt::Guid other = mrt::Guid::NewGuid();
    // Nobody subscribed to this id. The message is dropped with a single log entry, which must
    // contain the id so the sender can be traced.
    PlayerConnection::MessageCallbackInternal(nullptr, 0, 3, other.ToString());
    EXPECT_TRUE(received.empty());
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(mrt::ToUtf8(other.ToString())), std::string::npos) << log[0];
    connection->Unregister(kId, a);
}

TEST_F(PlayerConnections, ConnectionCallbacksHearEarlierConnectionsAtOnce)
{
    std::vector<int32_t> heard;
    const auto callback = ConnectionCallback::FromCallable([&](int32_t id) { heard.push_back(id); });
    // Both ids arrive before a callback exists, so they can reach it only from the stored list,
    // replayed in order by RegisterConnection. Id 13 comes later through the event and must be
    // heard once.
    PlayerConnection::ConnectedCallbackInternal(11);
    PlayerConnection::ConnectedCallbackInternal(12);
    connection->RegisterConnection(callback);
    EXPECT_EQ(heard, (std::vector<int32_t>{11, 12}));
    PlayerConnection::ConnectedCallbackInternal(13);
    EXPECT_EQ(heard, (std::vector<int32_t>{11, 12, 13}));

    std::vector<int32_t> gone;
    connection->RegisterDisconnection(ConnectionCallback::FromCallable([&](int32_t id) { gone.push_back(id); }));
    PlayerConnection::DisconnectedCallback(12);
    EXPECT_EQ(gone, std::vector<int32_t>{12});
    // Ids 11 and 13 stay after 12 has gone. They are cleared next, or a later RegisterConnection
    // on this instance would replay them.
    EXPECT_EQ(connection->m_ConnectedIds->Count(), 2);
    connection->m_ConnectedIds->Clear();
}

TEST_F(PlayerConnections, TheEmptyGuidIsRefusedBeforeAnythingIsSent)
{
    const uint8_t bytes[] = {1};
    mrt::Ref<mrt::Array<uint8_t>> data = mrt::Array<uint8_t>::New(1);
    (*data)[0] = bytes[0];
    EXPECT_THROW(connection->Send(mrt::Guid{}, data), mrt::ArgumentException::Throwable);
    EXPECT_THROW(connection->TrySend(mrt::Guid{}, data), mrt::ArgumentException::Throwable);
    EXPECT_THROW(connection->Register(mrt::Guid{}, Recorder("a")), mrt::ArgumentException::Throwable);
    // Covers all three calls above: the exception must come before any internal call, including
    // the native Register.
    EXPECT_TRUE(TakeNative().empty());
    // Send takes no player, and the trailing 0 in the record shows which player id it passes on.
    connection->Send(kId, data);
    EXPECT_EQ(TakeNative(), std::vector<std::string>{"Send " + kIdText + " 0"});
}

TEST_F(PlayerConnections, WaitForMessagePollsOnlyWhileTheTimeoutRuns)
{
    // With a timeout of 0 the time check must fail before the first poll, yet the temporary
    // subscription is still made and removed.
    EXPECT_FALSE(connection->WaitForMessage(kId, 0));
    EXPECT_EQ(TakeNative(), (std::vector<std::string>{"Register " + kIdText, "Unregister " + kIdText})) << "no poll";

    EXPECT_FALSE(connection->WaitForMessage(kId, 5));
    const std::vector<std::string> calls = TakeNative();
    // The number of polls in 5 ms depends on the machine, so only the shape is checked: Register,
    // at least one Poll, then Unregister.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], "Poll");
    EXPECT_EQ(calls.back(), "Unregister " + kIdText);
    EXPECT_EQ(connection->m_Events->subscriptions->Count(), 0);
}
