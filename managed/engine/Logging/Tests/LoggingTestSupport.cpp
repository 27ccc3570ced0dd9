/*
 * Prepares the managed runtime for the logging tests and gives them two recorders. A global test
 * environment, added while the program's statics are initialised, registers classes and internal
 * calls before the first test runs. RecordingHandler stands in for a log handler and keeps each
 * call, while EngineLog listens at the engine's end for as long as it lives.
 */
#include "managed/engine/Logging/Tests/LoggingTestSupport.h"

#include <gtest/gtest.h>

#include "managed/engine/Logging/StackTraceUtility.h"
#include "managed/engine/Logging/UnhandledExceptionHandler.h"
#include "managed/engine/Logging/VezozLogWriter.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"

// The bindings header is included once for each list and reads the one the macro names at that
// point, so each define must stay above its own include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/DebugLogHandler.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Debug.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace LoggingTest
{
    namespace
    {
        // The managed classes and the engine's own log calls, without the
        // rest of the engine.
        class LoggingEnvironment : public ::testing::Environment
        {
        public:
            // Run once by the test framework, which also owns the environment object and deletes
            // it.
            void SetUp() override
            {
                mrt::Assembly& core = mrt::Registry::Get().AddAssembly("VezozEngine.CoreModule.dll");
                VezozEngine::RegisterVectorClasses(core);
                VezozEngine::RegisterQuaternionClasses(core);
                VezozEngine::RegisterRectClasses(core);
                VezozEngine::RegisterColorClasses(core);
                VezozEngine::RegisterBoundsClasses(core);
                VezozEngine::RegisterObjectClasses(core);
                VezozEngine::RegisterLoggingClasses(core);
                core.Register<VezozEngine::StackTraceUtility>("VezozEngine", "StackTraceUtility");
                VezozEngine::RegisterUnhandledExceptionHandlerClasses(core);
                VezozEngine::RegisterLogWriterClasses(core);
                core.Register<RecordingHandler>("Tests", "RecordingHandler");
                core.Register<Shout>("Tests", "Shout");
                // Gives the handler's internal calls their engine side. The names are spelled as
                // namespace, class, "::" and method.
                mrt::RegisterInternalCall("VezozEngine.DebugLogHandler::Internal_Log", &DebugLogHandlerBindings::Internal_Log);
                mrt::RegisterInternalCall("VezozEngine.DebugLogHandler::Internal_LogException",
                                          &DebugLogHandlerBindings::Internal_LogException);
                mrt::RegisterInternalCall("VezozEngine.Debug::get_isDebugBuild", &DebugBindings::get_isDebugBuild);
            }
        };
        ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new LoggingEnvironment);
    }

    void RecordingHandler::LogFormat(VezozEngine::LogType logType, const mrt::Ref<VezozEngine::Object>& context,
                                     const mrt::Ref<mrt::String>& format, const mrt::Ref<VezozEngine::LogArguments>& args)
    {
        HandledCall call{logType, mrt::ToUtf8(format), {}, context, nullptr};
        // A null array is recorded as no arguments, while a null element gets a marker text, so a
        // test can tell the two apart.
        if (args)
            for (int32_t i = 0; i < args->Length(); ++i)
                call.args.push_back((*args)[i] ? mrt::ToUtf8((*args)[i]->ToString()) : "<null>");
        calls.push_back(call);
    }

    void RecordingHandler::LogException(const mrt::Ref<mrt::Exception>& exception, const mrt::Ref<VezozEngine::Object>& context)
    {
        calls.push_back(HandledCall{VezozEngine::LogType::Exception, "", {}, context, exception});
    }

    // The callback is registered with this object's address, so the object must stay in place
    // while it listens; the destructor passes the same pair to remove it.
    EngineLog::EngineLog() { RegisterLogCallback(&Capture, this); }
    EngineLog::~EngineLog() { UnregisterLogCallback(&Capture, this); }

    void EngineLog::Capture(void* user, const LogEntry& entry, LogType, bool)
    {
        // The user pointer is the one given at registration, which makes the cast valid. The type
        // and the flag are not recorded.
        static_cast<EngineLog*>(user)->entries.push_back(LoggedEntry{entry.message, entry.mode, entry.instanceID});
    }
}
