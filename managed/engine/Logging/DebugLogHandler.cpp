/*
 * Turns a log call into formatted text or a checked exception and passes it to the engine through
 * internal calls. The handler keeps no state and does no filtering by type; whoever calls it has
 * to do that first.
 */
#include "managed/engine/Logging/DebugLogHandler.h"

#include "managed/engine/Object.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/DebugLogHandler.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    void DebugLogHandler::LogFormat(LogType logType, const mrt::Ref<VezozEngine::Object>& context, const mrt::Ref<mrt::String>& format,
                                    const mrt::Ref<LogArguments>& args)
    {
        // A format that does not match its arguments fails here, before
        // anything reaches the log.
        mrt::Ref<mrt::String> text = mrt::FormatArray(format, args);
        icall::DebugLogHandler::Internal_Log(static_cast<int32_t>(logType), text.Get(), context.Get());
    }

    void DebugLogHandler::LogException(const mrt::Ref<mrt::Exception>& exception, const mrt::Ref<VezozEngine::Object>& context)
    {
        // Past this check only a raw pointer goes to the engine. The context has no such check, so
        // a null one is passed on.
        if (!exception)
            mrt::Throw<mrt::ArgumentNullException>("exception");
        icall::DebugLogHandler::Internal_LogException(exception.Get(), context.Get());
    }

    void DebugLogHandler::Bind(mrt::ClassBuilder<DebugLogHandler>& c)
    {
        c.Implements<ILogHandler>();
    }
}
