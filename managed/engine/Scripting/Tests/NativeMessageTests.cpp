/*
 * Sends engine messages from the native side to a script and checks which of its methods are
 * called and with what argument. The fixture adds a Listener to a fresh object and sends through
 * that object's native peer, so a message takes the engine's own route into the script. Methods
 * that match their message log their argument. The others are there to be refused when the class's
 * script cache is built, which the last test reads from the log.
 */
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace NativeMessageTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    // The first six methods fit their messages. The last three have a wrong parameter type, a
    // parameter where none is allowed, or one too many, and log as well, so that a call by mistake
    // would be noticed.
    class Listener final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Listener, VezozEngine::MonoBehaviour)
    public:
        void OnApplicationPause(bool paused) { Calls().push_back(paused ? "pause true" : "pause false"); }
        void OnJointBreak(float force) { Calls().push_back("break " + std::to_string(force)); }
        void OnLevelWasLoaded(int32_t level) { Calls().push_back("level " + std::to_string(level)); }
        void OnTransformParentChanged() { Calls().push_back("parent"); }
        void OnPreCull() { Calls().push_back("precull"); }
        void OnWillRenderObject() { Calls().push_back("willRender"); }
        void OnParticleCollision(int32_t) { Calls().push_back("trigger"); }
        void OnApplicationQuit(int32_t) { Calls().push_back("quit"); }
        void OnBecameVisible(int32_t, int32_t) { Calls().push_back("visible"); }
        static void Bind(mrt::ClassBuilder<Listener>& c)
        {
            c.Method("OnApplicationPause", &Listener::OnApplicationPause);
            c.Method("OnJointBreak", &Listener::OnJointBreak);
            c.Method("OnLevelWasLoaded", &Listener::OnLevelWasLoaded);
            c.Method("OnTransformParentChanged", &Listener::OnTransformParentChanged);
            c.Method("OnPreCull", &Listener::OnPreCull);
            c.Method("OnWillRenderObject", &Listener::OnWillRenderObject);
            c.Method("OnParticleCollision", &Listener::OnParticleCollision);
            c.Method("OnApplicationQuit", &Listener::OnApplicationQuit);
            c.Method("OnBecameVisible", &Listener::OnBecameVisible);
        }
    };

    struct Registration
    {
        Registration() { mrt::Registry::Get().FindAssembly("Game.dll")->Register<Listener>("Game", "Listener"); }
    };

    class NativeMessages : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            EngineFixture::SetUp();
            // The component is added here for every test, and the log is emptied at the end of the
            // setup, so the tests see only what they send themselves.
            go = NewGameObject("N");
            listener = go->AddComponent<Listener>();
            native = static_cast<::GameObject*>(go->GetCachedPtr());
            TakeCalls();
        }
        // Messages without an argument go out with default message data.
        void Send(const MessageIdentifier& message, MessageData data = MessageData()) { native->SendMessageAny(message, data); }
        mrt::Ref<ManagedGameObject> go;
        mrt::Ref<Listener> listener;
        ::GameObject* native = nullptr;
    };
}

TEST_F(NativeMessages, ArgumentsComeFromTheMessageDataByParameterType)
{
    // The parameter type decides how the data is read: a bool takes the integer 1 as true, a float
    // takes the float value.
    MessageData flag;
    flag.value.intValue = 1;
    Send(kMsgOnApplicationPause, flag);
    MessageData force;
    force.value.floatValue = 2.5f;
    Send(kMsgOnJointBreak, force);
    MessageData level;
    level.value.intValue = 3;
    Send(kMsgOnLevelWasLoaded, level);
    Send(kMsgOnTransformParentChanged);
    // std::to_string prints a float with six decimals, so 2.5 is logged as 2.500000.
    EXPECT_EQ(TakeCalls(), (Strings{"pause true", "break 2.500000", "level 3", "parent"}));
}

TEST_F(NativeMessages, OnlyToEnabledMessagesSkipADisabledBehaviour)
{
    listener->set_enabled(false);
    // Goes to enabled scripts only and is dropped here, while the parent change below reaches the
    // disabled script too.
    Send(kMsgOnPreCull);
    Send(kMsgOnTransformParentChanged);
    EXPECT_EQ(TakeCalls(), (Strings{"parent"}));
    listener->set_enabled(true);
    Send(kMsgOnPreCull);
    EXPECT_EQ(TakeCalls(), (Strings{"precull"}));
}

TEST_F(NativeMessages, MaskMessagesAreAdvertisedThroughTheGameObjectsSupportedBits)
{
    // Comes first because the test below uses the message id as a bit position, which makes sense
    // only for messages that belong to the mask.
    ASSERT_TRUE(kMsgOnWillRenderObject.SupportedByMask());
    EXPECT_NE(native->GetSupportedMessages() & (1u << kMsgOnWillRenderObject.messageID), 0u);
}

TEST_F(NativeMessages, MethodsThatDoNotFitTheirMessageAreReportedAndNeverCalled)
{
    // The class's shared cache was built by an earlier test: build one afresh to see its reports.
    TakeLog();
    // The reports are a side effect of building the cache. The cache itself is not needed, so its
    // reference is released at once.
    BuildMonoScriptCache(mrt::TypeOf<Listener>::Get(), nullptr, 0)->Release();
    EXPECT_TRUE(Logged("OnLevelWasLoaded was found on Listener\nThis message has been deprecated")) << "a warning, and the method is kept";
    EXPECT_TRUE(Logged("Script error: OnParticleCollision\nThis message parameter has to be of type: GameObject\nThe message will be ignored."));
    EXPECT_TRUE(Logged("Script error: OnApplicationQuit\nThe message may not have any parameters.\nThe message will be ignored."));
    EXPECT_TRUE(Logged("Script error: OnBecameVisible\nThe message must have 0 or 1 parameters.\nThe message will be ignored."));
    // The refusal must also hold when sending: these go through the cache in use, and the two
    // ill-fitting methods stay silent.
    Send(kMsgOnApplicationQuit);
    Send(kMsgOnBecameVisible);
    EXPECT_TRUE(TakeCalls().empty());
}

}  // namespace NativeMessageTestsFile
