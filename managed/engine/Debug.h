#pragma once

// The managed logging front: every member forwards to the one default
// logger, a DebugLogger over a DebugLogHandler, made on first use.

#include "managed/engine/Logging/DebugLogger.h"

namespace VezozEngine
{
    class Object;

    class Debug final : public mrt::Object
    {
        MRT_CLASS(Debug, mrt::Object)
    public:
        Debug() = delete;

        static mrt::Ref<ILogger> get_defaultLogger();

        static void Log(const mrt::Ref<mrt::Object>& message);
        // Logged with the assertion log type.
        static void LogAssertion(const mrt::Ref<mrt::Object>& message);
        static void LogWarning(const mrt::Ref<mrt::Object>& message);
        static void LogWarning(const mrt::Ref<mrt::Object>& message, const mrt::Ref<VezozEngine::Object>& context);
        static void LogError(const mrt::Ref<mrt::Object>& message);
        static void LogError(const mrt::Ref<mrt::Object>& message, const mrt::Ref<VezozEngine::Object>& context);
        static void LogWarningFormat(const mrt::Ref<VezozEngine::Object>& context, const mrt::Ref<mrt::String>& format,
                                     const mrt::Ref<LogArguments>& args);
        static void LogErrorFormat(const mrt::Ref<VezozEngine::Object>& context, const mrt::Ref<mrt::String>& format,
                                   const mrt::Ref<LogArguments>& args);
        // The handler, not this member, refuses a null exception.
        static void LogException(const mrt::Ref<mrt::Exception>& exception, const mrt::Ref<VezozEngine::Object>& context);

        static bool get_isDebugBuild();
    };

    void RegisterLoggingClasses(mrt::Assembly& coreModule);
}
