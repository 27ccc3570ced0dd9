#include "managed/engine/Debug.h"

#include "managed/engine/Object.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Debug.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        DebugLogger& DefaultLogger()
        {
            // Made once and kept for the life of the process.
            static DebugLogger* const s_Logger = mrt::New<DebugLogger>(mrt::Ref<ILogHandler>(mrt::New<DebugLogHandler>())).Detach();
            return *s_Logger;
        }
    }

    mrt::Ref<ILogger> Debug::get_defaultLogger() { return mrt::Ref<ILogger>(&DefaultLogger()); }

    void Debug::Log(const mrt::Ref<mrt::Object>& message) { DefaultLogger().Log(LogType::Log, message); }

    void Debug::LogAssertion(const mrt::Ref<mrt::Object>& message) { DefaultLogger().Log(LogType::Assert, message); }

    void Debug::LogWarning(const mrt::Ref<mrt::Object>& message) { DefaultLogger().Log(LogType::Warning, message); }

    void Debug::LogWarning(const mrt::Ref<mrt::Object>& message, const mrt::Ref<VezozEngine::Object>& context)
    {
        DefaultLogger().Log(LogType::Warning, message, context);
    }

    void Debug::LogError(const mrt::Ref<mrt::Object>& message) { DefaultLogger().Log(LogType::Error, message); }

    void Debug::LogError(const mrt::Ref<mrt::Object>& message, const mrt::Ref<VezozEngine::Object>& context)
    {
        DefaultLogger().Log(LogType::Error, message, context);
    }

    void Debug::LogWarningFormat(const mrt::Ref<VezozEngine::Object>& context, const mrt::Ref<mrt::String>& format,
                                 const mrt::Ref<LogArguments>& args)
    {
        DefaultLogger().LogFormat(LogType::Warning, context, format, args);
    }

    void Debug::LogErrorFormat(const mrt::Ref<VezozEngine::Object>& context, const mrt::Ref<mrt::String>& format,
                               const mrt::Ref<LogArguments>& args)
    {
        DefaultLogger().LogFormat(LogType::Error, context, format, args);
    }

    void Debug::LogException(const mrt::Ref<mrt::Exception>& exception, const mrt::Ref<VezozEngine::Object>& context)
    {
        DefaultLogger().LogException(exception, context);
    }

    bool Debug::get_isDebugBuild() { return icall::Debug::get_isDebugBuild(); }

    void RegisterLoggingClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<ILogHandler>("VezozEngine", "ILogHandler");
        coreModule.Register<ILogger>("VezozEngine", "ILogger");
        coreModule.Register<DebugLogHandler>("VezozEngine", "DebugLogHandler");
        coreModule.Register<DebugLogger>("VezozEngine", "DebugLogger");
        coreModule.Register<Debug>("VezozEngine", "Debug");
    }
}
