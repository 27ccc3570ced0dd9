/*
 * Sends log calls through the managed log handler's native functions and checks the entries that
 * come out. The fixture registers a callback with itself as the user pointer, and the callback
 * copies what arrives into a vector that the tests read by index. One test runs numeric levels
 * through the mode mapping. The other logs from the main thread and from workers, and shows that
 * the context object's instance ID appears only on the main thread's entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/MonoTestSupport.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// The include below picks its list of calls from this macro, so the define has to come first.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/DebugLogHandler.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // Holds its strings by value, so an entry stays readable after the callback's reference to the
    // log entry has ended.
    struct Entry
    {
        std::string message;
        std::string file;
        int32_t line;
        uint32_t mode;
        int32_t instanceID;
        bool notifyCallbacks;
        std::string exceptionClass;
    };

    class ManagedLog : public ::testing::Test
    {
    protected:
        // TearDown passes the same function and pointer, so the callback does not stay registered
        // with a pointer to a finished fixture.
        void SetUp() override { RegisterLogCallback(&Capture, this); }
        void TearDown() override { UnregisterLogCallback(&Capture, this); }
        static void Capture(void* user, const LogEntry& e, LogType, bool)
        {
            static_cast<ManagedLog*>(user)->entries.push_back(
                Entry{e.message, e.file, e.line, e.mode, e.instanceID, e.notifyCallbacks, e.exceptionClassName});
        }
        std::vector<Entry> entries;
    };
}

TEST_F(ManagedLog, LevelsMapToScriptingModesWithTheBindingsFileAndLine)
{
    // Levels 0 to 4 have a mode bit of their own plus 0x4000. The values outside that range, here
    // 5, 7 and -1, get the mode of level 1: 0x200000 | 0x4000 = 0x204000.
    const struct
    {
        int32_t level;
        uint32_t mode;
    } cases[] = {
        {0, 0x100 | 0x4000},   {1, 0x200000 | 0x4000}, {2, 0x200 | 0x4000}, {3, 0x400 | 0x4000},
        {4, 0x20000 | 0x4000}, {5, 0x204000},          {7, 0x204000},       {-1, 0x204000},
    };
    for (const auto& c : cases)
    {
        // Keeps index 0 pointing at the entry of the current case.
        entries.clear();
        mrt::Ref<mrt::String> text = mrt::Str("level " + std::to_string(c.level));
        DebugLogHandlerBindings::Internal_Log(c.level, text.Get(), nullptr);
        ASSERT_EQ(entries.size(), 1u) << c.level;
        EXPECT_EQ(entries[0].message, "level " + std::to_string(c.level));
        EXPECT_EQ(entries[0].mode, c.mode) << c.level;
        EXPECT_EQ(entries[0].file, "./Runtime/Export/Debug.bindings");
        EXPECT_EQ(entries[0].line, 45);
        EXPECT_EQ(entries[0].instanceID, 0);
        EXPECT_TRUE(entries[0].notifyCallbacks);
    }
    entries.clear();
    // A null message still logs one entry, with empty text.
    DebugLogHandlerBindings::Internal_Log(3, nullptr, nullptr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "");
}

TEST_F(ManagedLog, OnlyTheMainThreadAttachesTheContext)
{
    // The loaded core module lets wrappers carry their native objects.
    MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
    manager->GetAssemblyNames() = {"VezozEngine.CoreModule.dll"};
    manager->AwakeAfterLoad(0);
    // Drops anything logged while the manager was set up, so that the indexes below count just the
    // four calls.
    entries.clear();
    WrapperTestAsset* asset = CreateObjectOfType<WrapperTestAsset>();
    mrt::Ref<mrt::Object> context = ScriptingWrapperForObject(asset);
    mrt::Ref<mrt::String> text = mrt::Str("with context");

    DebugLogHandlerBindings::Internal_Log(3, text.Get(), context.Get());
    // Joining before the next call fixes the order of the entries and keeps two threads from
    // pushing into the vector at once.
    std::thread worker([&] { DebugLogHandlerBindings::Internal_Log(3, text.Get(), context.Get()); });
    worker.join();
    mrt::Ref<mrt::Exception> exception = mrt::New<mrt::InvalidOperationException>(mrt::Str("boom"));
    DebugLogHandlerBindings::Internal_LogException(exception.Get(), context.Get());
    std::thread exceptionWorker([&] { DebugLogHandlerBindings::Internal_LogException(exception.Get(), context.Get()); });
    exceptionWorker.join();

    ASSERT_EQ(entries.size(), 4u);
    // Entries alternate between main thread and worker: 0 and 1 are the plain logs, 2 and 3 the
    // exceptions.
    EXPECT_EQ(entries[0].instanceID, asset->GetInstanceID());
    EXPECT_EQ(entries[1].instanceID, 0);
    EXPECT_EQ(entries[2].instanceID, asset->GetInstanceID());
    EXPECT_EQ(entries[3].instanceID, 0);
    // The exception's entry is the scripting exception's, callbacks told.
    EXPECT_EQ(entries[2].exceptionClass, "InvalidOperationException");
    EXPECT_TRUE(entries[2].notifyCallbacks);
    EXPECT_NE(entries[2].mode & kLogModeScriptingException, 0u);
    DestroySingleObject(asset);
    DestroySingleObject(manager);
}
