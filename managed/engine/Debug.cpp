#include "managed/engine/Debug.h"

namespace VezozEngine
{
    namespace
    {
        enum : int32_t
        {
            kLogTypeLog = 3,
        };
        const mrt::InternalCall<void(int32_t, mrt::String*, mrt::Object*)> s_InternalLog(
            "VezozEngine.DebugLogHandler::Internal_Log(VezozEngine.LogType,System.String,VezozEngine.Object)");
    }

    mrt::Ref<mrt::String> Debug::GetString(const mrt::Ref<mrt::Object>& message)
    {
        return message ? message->ToString() : mrt::String::FromUtf8("Null");
    }

    void Debug::Log(mrt::Ref<mrt::Object> message)
    {
        mrt::Ref<mrt::String> text = GetString(message);
        s_InternalLog(kLogTypeLog, text.Get(), nullptr);
    }
}
