/*
 * Drives notifications from a playable output to script behaviours and checks who hears them. The
 * fixture builds a graph with one output, NewListener adds each behaviour to it as a receiver, and
 * Send queues a notification and delivers it at once. Listeners write what they hear into a list
 * of strings, which the tests compare. The graph is made after the base fixture is set up and
 * destroyed before it is torn down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "managed/engine/Playables/PlayableHandle.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// Notifications reach behaviours on game objects: an output's receivers that
// are components hear them only while enabled and active, and a destroyed
// one leaves the list.
namespace PlayableNotificationTestsFile
{
    namespace VE = VezozEngine;
    using VE::Playables::PlayableHandle;

    class Listener final : public VE::MonoBehaviour
    {
        MRT_CLASS(Listener, VE::MonoBehaviour)
    public:
        std::vector<std::string> heard;
        // Records one string a call: "cue" with the context "scene" becomes "cue+scene", and
        // "beat" without a context stays "beat". The notification has to be a string object, while
        // the context may be null.
        void OnNotify(PlayableHandle origin, mrt::Ref<mrt::Object> notification, mrt::Ref<mrt::Object> context)
        {
            const auto text = [](const mrt::Ref<mrt::Object>& o) { return mrt::Cast<mrt::String>(o)->ToUtf8(); };
            heard.push_back(text(notification) + (context ? "+" + text(context) : std::string()) +
                            (origin.m_Handle != nullptr ? " from a node" : ""));
        }
        // NewListener looks the method up by this name, so the two strings must stay the same.
        static void Bind(mrt::ClassBuilder<Listener>& c) { c.Method("OnNotify", &Listener::OnNotify); }
    };

    class PlayableNotifications : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before every test, but the class is to be registered once per process;
            // the function-local static sees to that.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<Listener>("Game", "PlayableListener");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
            TakeCommands();
            graph = PlayableGraph::Create("notifications");
            output = NewOutput(graph);
        }
        void TearDown() override
        {
            PlayableGraph::DestroyNow(graph);
            TakeCommands();
            EngineFixture::TearDown();
        }

        mrt::Ref<Listener> NewListener(const char* name)
        {
            mrt::Ref<Listener> listener = NewGameObject(name)->AddComponent<Listener>();
            // The handle is weak, so the output does not keep the listener alive; the returned
            // reference does. The 3 is the number of OnNotify's parameters and has to change with
            // them.
            output->AddReceiver(listener.Get(), GCHANDLE_WEAK, ScriptingFindMethodByName(mrt::TypeOf<Listener>::Get(), "OnNotify", 3));
            return listener;
        }
        void Send(const char* text, const char* context = nullptr)
        {
            mrt::Ref<mrt::String> n = mrt::String::FromUtf8(text);
            mrt::Ref<mrt::String> c = context ? mrt::String::FromUtf8(context) : nullptr;
            // The default HPlayable names no origin node, so " from a node" stays out of the
            // expected strings. n and c hold the strings until delivery is over, as the queue is
            // handed raw pointers.
            output->QueueNotification(HPlayable(), n.Get(), c.Get());
            graph->DeliverNotifications();
        }

        PlayableGraph* graph = nullptr;
        TestOutput* output = nullptr;
    };

    TEST_F(PlayableNotifications, AnEnabledActiveBehaviourHearsEachNotificationOnce)
    {
        mrt::Ref<Listener> a = NewListener("A");
        mrt::Ref<Listener> b = NewListener("B");
        Send("cue", "scene");
        Send("beat");
        EXPECT_EQ(a->heard, (std::vector<std::string>{"cue+scene", "beat"}));
        EXPECT_EQ(b->heard, a->heard);
        EXPECT_EQ(output->GetQueuedNotificationCount(), 0u);
    }

    TEST_F(PlayableNotifications, ADisabledOrInactiveBehaviourKeepsItsPlaceAndHearsNothing)
    {
        mrt::Ref<Listener> disabled = NewListener("Disabled");
        mrt::Ref<Listener> inactive = NewListener("Inactive");
        disabled->set_enabled(false);
        // Deactivates the game object and leaves the component's own enabled flag alone, so the
        // two listeners are silent for different reasons.
        inactive->get_gameObject()->SetActive(false);
        Send("missed");
        EXPECT_TRUE(disabled->heard.empty());
        EXPECT_TRUE(inactive->heard.empty());
        EXPECT_EQ(output->GetReceiverCount(), 2u);

        disabled->set_enabled(true);
        inactive->get_gameObject()->SetActive(true);
        Send("heard");
        // "missed" does not turn up late: a notification is not kept for a listener that was off
        // when it was sent.
        EXPECT_EQ(disabled->heard, (std::vector<std::string>{"heard"}));
        EXPECT_EQ(inactive->heard, (std::vector<std::string>{"heard"}));
    }

    TEST_F(PlayableNotifications, ADestroyedBehaviourLeavesTheReceivers)
    {
        mrt::Ref<Listener> gone = NewListener("Gone");
        mrt::Ref<Listener> kept = NewListener("Kept");
        // Destroys the game object, and the component goes with it. gone still holds the script
        // object, so its list can be read afterwards.
        DestroyNow(mrt::Ref<VE::Object>(gone->get_gameObject()));
        Send("after");
        // Counted after a delivery, so the test leaves open whether the entry goes at the
        // destruction or during the next Send.
        EXPECT_EQ(output->GetReceiverCount(), 1u);
        EXPECT_TRUE(gone->heard.empty());
        EXPECT_EQ(kept->heard, (std::vector<std::string>{"after"}));
    }
}
