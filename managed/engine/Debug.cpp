#include "managed/engine/Debug.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/DebugLogHandler.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        enum : int32_t
        {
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
}
