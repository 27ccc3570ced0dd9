#include "managed/engine/Debug.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/DebugLogHandler.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        enum : int32_t
        {
            kLogTypeError = 0,
            kLogTypeWarning = 2,
            kLogTypeLog = 3,
        };
    }

    mrt::Ref<mrt::String> Debug::GetString(const mrt::Ref<mrt::Object>& message)
    {
        return message ? message->ToString() : mrt::String::FromUtf8("Null");
    }

    void Debug::Log(mrt::Ref<mrt::Object> message)
    {
        mrt::Ref<mrt::String> text = GetString(message);
        icall::DebugLogHandler::Internal_Log(kLogTypeLog, text.Get(), nullptr);
    }

    void Debug::LogWarning(mrt::Ref<mrt::Object> message, mrt::Ref<Object> context)
    {
        mrt::Ref<mrt::String> text = GetString(message);
        icall::DebugLogHandler::Internal_Log(kLogTypeWarning, text.Get(), context.Get());
    }

    void Debug::LogError(mrt::Ref<mrt::Object> message)
    {
        mrt::Ref<mrt::String> text = GetString(message);
        icall::DebugLogHandler::Internal_Log(kLogTypeError, text.Get(), nullptr);
    }
}
