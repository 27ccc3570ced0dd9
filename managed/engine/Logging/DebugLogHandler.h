#pragma once

// The log handler interfaces of the managed logging front and the engine's
// handler, which puts formatted messages and exceptions into the engine log.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class Object;

    // The engine's log severities as managed code uses them; lower is more
    // severe, except that Exception stands apart.
    enum class LogType : int32_t
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4,
    };

    typedef mrt::Array<mrt::Ref<mrt::Object>> LogArguments;

    class ILogHandler
    {
    public:
        virtual ~ILogHandler() = default;
        virtual void LogFormat(LogType logType, const mrt::Ref<VezozEngine::Object>& context, const mrt::Ref<mrt::String>& format,
                               const mrt::Ref<LogArguments>& args) = 0;
        virtual void LogException(const mrt::Ref<mrt::Exception>& exception, const mrt::Ref<VezozEngine::Object>& context) = 0;
    };

    class ILogger : public ILogHandler
    {
    public:
        virtual mrt::Ref<ILogHandler> get_logHandler() const = 0;
        virtual void set_logHandler(mrt::Ref<ILogHandler> handler) = 0;
        virtual bool get_logEnabled() const = 0;
        virtual void set_logEnabled(bool enabled) = 0;
        virtual LogType get_filterLogType() const = 0;
        virtual void set_filterLogType(LogType type) = 0;

        virtual bool IsLogTypeAllowed(LogType logType) const = 0;
        virtual void Log(LogType logType, const mrt::Ref<mrt::Object>& message) = 0;
        virtual void Log(LogType logType, const mrt::Ref<mrt::Object>& message, const mrt::Ref<VezozEngine::Object>& context) = 0;
    };

    class DebugLogHandler final : public mrt::Object, public ILogHandler
    {
        MRT_CLASS(DebugLogHandler, mrt::Object)
    public:
        // Composite formatting of format with args, then into the engine log.
        void LogFormat(LogType logType, const mrt::Ref<VezozEngine::Object>& context, const mrt::Ref<mrt::String>& format,
                       const mrt::Ref<LogArguments>& args) override;
        // ArgumentNullException for a null exception.
        void LogException(const mrt::Ref<mrt::Exception>& exception, const mrt::Ref<VezozEngine::Object>& context) override;

        static void Bind(mrt::ClassBuilder<DebugLogHandler>& c);
    };
}
