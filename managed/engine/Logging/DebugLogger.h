#pragma once

// The default logger of the managed logging front: filters by log type,
// turns messages into text and hands them to its log handler.

#include "managed/engine/Logging/DebugLogHandler.h"

namespace VezozEngine
{
    class DebugLogger final : public mrt::Object, public ILogger
    {
        MRT_CLASS(DebugLogger, mrt::Object)
    public:
        // Enabled, filter Log: every type from Error to Log passes.
        explicit DebugLogger(mrt::Ref<ILogHandler> logHandler);

        mrt::Ref<ILogHandler> get_logHandler() const override { return m_LogHandler; }
        void set_logHandler(mrt::Ref<ILogHandler> handler) override { m_LogHandler = std::move(handler); }
        bool get_logEnabled() const override { return m_LogEnabled; }
        void set_logEnabled(bool enabled) override { m_LogEnabled = enabled; }
        LogType get_filterLogType() const override { return m_FilterLogType; }
        void set_filterLogType(LogType type) override { m_FilterLogType = type; }

        bool IsLogTypeAllowed(LogType logType) const override;
        void Log(LogType logType, const mrt::Ref<mrt::Object>& message) override;
        void Log(LogType logType, const mrt::Ref<mrt::Object>& message, const mrt::Ref<VezozEngine::Object>& context) override;
        void LogFormat(LogType logType, const mrt::Ref<VezozEngine::Object>& context, const mrt::Ref<mrt::String>& format,
                       const mrt::Ref<LogArguments>& args) override;
        // Ignores the type filter; only the enabled flag stops exceptions.
        void LogException(const mrt::Ref<mrt::Exception>& exception, const mrt::Ref<VezozEngine::Object>& context) override;

        // "Null" for null; formattable values in the invariant culture, so
        // numbers use "." whatever the device's language; else the object's
        // own text.
        static mrt::Ref<mrt::String> GetString(const mrt::Ref<mrt::Object>& message);

        static void Bind(mrt::ClassBuilder<DebugLogger>& c);

    private:
        mrt::Ref<ILogHandler> m_LogHandler;
        bool m_LogEnabled;
        LogType m_FilterLogType;
    };
}
