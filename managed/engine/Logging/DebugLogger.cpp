/*
 * Decides which messages get through and forwards them to a replaceable handler. Both Log
 * overloads and LogFormat depend on IsLogTypeAllowed, while LogException looks at the enabled flag
 * alone. The handler is used only after that test, so a null handler goes unnoticed until a
 * message passes.
 */
#include "managed/engine/Logging/DebugLogger.h"

#include "managed/engine/Object.h"

namespace VezozEngine
{
    DebugLogger::DebugLogger(mrt::Ref<ILogHandler> logHandler)
        : m_LogHandler(std::move(logHandler)), m_LogEnabled(true), m_FilterLogType(LogType::Log)
    {
    }

    bool DebugLogger::IsLogTypeAllowed(LogType logType) const
    {
        if (!m_LogEnabled)
            return false;
        // Must come before the numeric test: Exception is 4, so against the default filter Log (3)
        // the comparison 4 <= 3 would drop it.
        if (logType == LogType::Exception)
            return true;
        // By number a filter of 4 would let every lower type through below, yet as a filter it
        // means exceptions alone.
        if (m_FilterLogType == LogType::Exception)
            return false;
        return static_cast<int32_t>(logType) <= static_cast<int32_t>(m_FilterLogType);
    }

    void DebugLogger::Log(LogType logType, const mrt::Ref<mrt::Object>& message)
    {
        Log(logType, message, nullptr);
    }

    void DebugLogger::Log(LogType logType, const mrt::Ref<mrt::Object>& message, const mrt::Ref<VezozEngine::Object>& context)
    {
        if (!IsLogTypeAllowed(logType))
            return;
        // The text travels as an argument, not as the format, so a message holding "{1}" is logged
        // as written and cannot fail to format.
        mrt::Ref<LogArguments> args = LogArguments::New(1);
        (*args)[0] = GetString(message);
        m_LogHandler->LogFormat(logType, context, mrt::Str("{0}"), args);
    }

    void DebugLogger::LogFormat(LogType logType, const mrt::Ref<VezozEngine::Object>& context, const mrt::Ref<mrt::String>& format,
                                const mrt::Ref<LogArguments>& args)
    {
        if (!IsLogTypeAllowed(logType))
            return;
        m_LogHandler->LogFormat(logType, context, format, args);
    }

    void DebugLogger::LogException(const mrt::Ref<mrt::Exception>& exception, const mrt::Ref<VezozEngine::Object>& context)
    {
        if (!m_LogEnabled)
            return;
        m_LogHandler->LogException(exception, context);
    }

    mrt::Ref<mrt::String> DebugLogger::GetString(const mrt::Ref<mrt::Object>& message)
    {
        if (!message)
            return mrt::Str("Null");
        // The class library's numbers format in the invariant culture when
        // given no format, which is what the formattable form asks for.
        return message->ToString(mrt::Ref<mrt::String>());
    }

    void DebugLogger::Bind(mrt::ClassBuilder<DebugLogger>& c)
    {
        c.Implements<ILogHandler>();
        c.Implements<ILogger>();
    }
}
