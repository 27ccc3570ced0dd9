/*
 * Exercises messages that native plugins send to game objects by object and method name. Sending
 * puts a message in a queue, from any thread, and a delivery pass later finds the target and calls
 * the method on the main thread. The receiver logs what arrived and on which thread, while a
 * console hook collects the reports for messages that could not be delivered. Further tests cover
 * the conversion of plugin arguments to managed values and the tables and pools set up at engine
 * start.
 */
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/GfxDevice/GfxDeviceStartup.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PluginMessageQueue.h"
#include "Runtime/Utilities/FixedSizePool.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace PluginMessageTestsFile
{

using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    class PluginReceiver final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(PluginReceiver, VezozEngine::MonoBehaviour)
    public:
        // Set by the fixture's SetUp before any message is delivered, since OnText compares its
        // own thread with it.
        static inline std::thread::id s_MainThread;

        void OnText(mrt::Ref<mrt::String> text)
        {
            const std::string thread = std::this_thread::get_id() == s_MainThread ? "main" : "other";
            // A null text is written without quotes and an empty one as two quotes, so the log
            // tells them apart. A usual entry reads: Bridge "from worker" on main.
            Calls().push_back(mrt::ToUtf8(get_name()) + " " + (text ? "\"" + mrt::ToUtf8(text) + "\"" : "null") + " on " + thread);
        }
        // Answers with a message of its own, which goes out in the same pass.
        void Echo(mrt::Ref<mrt::String> text)
        {
            Calls().push_back("echo " + mrt::ToUtf8(text));
            // This puts the answer in the queue and does not call OnText at once, so "echoed" is
            // logged after the messages that were already waiting.
            SendMessageFromPlugin(mrt::ToUtf8(get_name()).c_str(), "OnText", "echoed");
        }

        static void Bind(mrt::ClassBuilder<PluginReceiver>& c)
        {
            c.Method("OnText", &PluginReceiver::OnText);
            c.Method("Echo", &PluginReceiver::Echo);
        }
    };

    struct Registration
    {
        Registration() { mrt::Registry::Get().FindAssembly("Game.dll")->Register<PluginReceiver>("Game", "PluginReceiver"); }
    };

    std::vector<std::string> s_Console;
    bool CaptureConsole(int level, const char* format, va_list args)
    {
        // Lines of other levels are not collected, so unrelated logging cannot upset the exact
        // comparisons of s_Console.
        if (level != kLogOutputConsole)
            return true;
        // Holds 1023 characters and the terminator; vsnprintf cuts a longer line short instead of
        // writing past the end.
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        s_Console.push_back(text);
        return false;
    }

    // The player loop's system, as the frame runs it.
    void RunProcessWebSendMessages()
    {
        for (int32_t i = 0; i < kPlayerLoopSystemCount; ++i)
        {
            // Wrapping the name in a string makes this a comparison of text and not of two
            // pointers.
            if (std::string(GetPlayerLoopSystemTypeName(i)) == "PostLateUpdate/ProcessWebSendMessages")
            {
                PlayerLoopSystemCallback update = GetPlayerLoopSystemCallback(i);
                // A failed assertion here leaves only this helper, not the test that called it,
                // which goes on to its own checks.
                ASSERT_NE(update, nullptr);
                update();
                return;
            }
        }
        FAIL() << "no such system";
    }

    class PluginMessages : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            EngineFixture::SetUp();
            // The thread that runs the test counts as the main one.
            PluginReceiver::s_MainThread = std::this_thread::get_id();
            s_Console.clear();
            SetLogOutputHook(&CaptureConsole);
        }
        void TearDown() override
        {
            // Empties the queue so that no message leaks into the next test. It runs while the
            // hook is still set and the objects still exist, so reports about leftovers go to
            // s_Console.
            DeliverPluginMessages(GetPluginMessageQueue());
            SetLogOutputHook(nullptr);
            EngineFixture::TearDown();
        }
        void WithReceiver(const char* name) { NewGameObject(name)->AddComponent<PluginReceiver>(); }
    };
}

TEST_F(PluginMessages, AMessageFromAWorkerIsDeliveredByTheNextFrameOnTheMainThread)
{
    WithReceiver("Bridge");
    std::thread worker([] { SendMessageFromPlugin("Bridge", "OnText", "from worker"); });
    // Joining first guarantees that the message is in the queue before it is counted. The empty
    // call log shows that sending alone delivers nothing.
    worker.join();
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(GetPluginMessageQueue().GetCount(), 1u);
    RunProcessWebSendMessages();
    EXPECT_EQ(TakeCalls(), (Strings{"Bridge \"from worker\" on main"}));
    EXPECT_EQ(GetPluginMessageQueue().GetCount(), 0u);
    // A second pass must find nothing, which proves that delivery removed the message.
    RunProcessWebSendMessages();
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(PluginMessages, UndeliverableMessagesAreReportedOnTheConsoleAndDropped)
{
    WithReceiver("Bridge");
    SendMessageFromPlugin("Nowhere", "OnText", "x");
    SendMessageFromPlugin("Bridge", "Missing", "x");
    // Null names are accepted and read as empty text, which is why the third report below has two
    // spaces where the object's name would stand.
    SendMessageFromPlugin(nullptr, nullptr, nullptr);
    DeliverPluginMessages(GetPluginMessageQueue());
    EXPECT_EQ(s_Console, (Strings{"SendMessage: object Nowhere not found!\n",
                                  "SendMessage: object Bridge does not have receiver for function Missing!\n",
                                  "SendMessage: object  not found!\n"}));
    EXPECT_TRUE(TakeCalls().empty());
    // A message that fails is removed like any other and is not tried again in the next pass.
    EXPECT_EQ(GetPluginMessageQueue().GetCount(), 0u);
}

TEST_F(PluginMessages, MessagesKeepTheirOrderAndANullTextIsEmpty)
{
    WithReceiver("Bridge");
    SendMessageFromPlugin("Bridge", "OnText", nullptr);
    SendMessageFromPlugin("Bridge", "OnText", "second");
    SendMessageFromPlugin("Bridge", "Echo", "third");
    DeliverPluginMessages(GetPluginMessageQueue());
    // Three messages were sent but four entries appear after one delivery call: the one Echo
    // queued while the pass was running was taken by that same pass.
    EXPECT_EQ(TakeCalls(), (Strings{"Bridge \"\" on main", "Bridge \"second\" on main", "echo third",
                                    "Bridge \"echoed\" on main"}));
    EXPECT_TRUE(s_Console.empty());
}

TEST_F(PluginMessages, ArgumentsConvertToManagedValuesAndStopBelowTenLevels)
{
    PluginMessageArgument number;
    number.kind = kPluginArgumentInteger;
    number.intValue = 42;
    PluginMessageArgument fraction;
    fraction.kind = kPluginArgumentFloat;
    fraction.floatValue = 2.5f;
    EXPECT_EQ(mrt::Unbox<int32_t>(ConvertPluginArgument(number)), 42);
    EXPECT_EQ(mrt::Unbox<float>(ConvertPluginArgument(fraction)), 2.5f);
    // An argument left at its defaults converts to null.
    EXPECT_FALSE(ConvertPluginArgument(PluginMessageArgument()));

    // Eleven arrays, each holding the next.
    PluginMessageArgument root;
    // Moves one level deeper in each round. After eleven rounds it points at the element of the
    // innermost array, which then receives the number 42.
    PluginMessageArgument* level = &root;
    for (int i = 0; i < 11; ++i)
    {
        level->MakeArray(1);
        level = &level->elements[0];
    }
    *level = number;
    // Converting a copy also checks that copying an argument brings its nested elements along.
    const PluginMessageArgument copy = root;
    ScriptingObjectPtr value = ConvertPluginArgument(copy);
    int depth = 0;
    // Unwraps one array per round and stops at the first null. The tenth array holds null instead
    // of the eleventh, so depth ends at 10 and the 42 is never reached.
    while (value)
    {
        mrt::Ref<mrt::ArrayBase> array = mrt::As<mrt::ArrayBase>(value);
        ASSERT_TRUE(array) << "level " << depth;
        ASSERT_EQ(array->Length(), 1);
        ++depth;
        value = array->GetReference(0);
    }
    EXPECT_EQ(depth, 10) << "the eleventh level arrives as null";
}

TEST(PluginStartUp, TheEngineStartRegistersThePluginTablesAndTheRendererPools)
{
    // The engine of this program is up: its init pass ran the nodes.
    PluginInterfaces* interfaces = GetPluginInterfaces();
    ASSERT_NE(interfaces, nullptr);
    EXPECT_NE(interfaces->GetInterface(&kGraphicsPluginInterfaceGUID), nullptr);
    EXPECT_NE(interfaces->GetInterface(&kProfilerCallbacksInterfaceGUID), nullptr);
    // Both pools share one layout. A page of 24576 has room for at most 74 blocks of 328, as 74
    // blocks take 24272 and a 75th would need 24600.
    for (FixedSizePool* pool : {GetInstancedMeshIntermediateRendererPool(), GetIndirectMeshIntermediateRendererPool()})
    {
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->GetBlockSize(), 328u);
        EXPECT_EQ(pool->GetPageSize(), 24576u);
        EXPECT_EQ(pool->GetMemoryLabel(), kMemPoolAlloc);
    }
}

}  // namespace PluginMessageTestsFile
