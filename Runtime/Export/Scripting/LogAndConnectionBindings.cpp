// The native side of the managed log writer, the debug-build query, the
// unhandled-exception entry and the player connection (which this player
// does not have).

#include <cstdlib>

#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Threads/CurrentThread.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Debug.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/VezozLogWriter.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/UnhandledExceptionHandler.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayerConnectionInternal.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

bool DebugBindings::get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsIfLoaded();
    return settings != nullptr && settings->GetIsDebugBuild();
}

void VezozLogWriterBindings::WriteStringToVezozLogImpl(mrt::String* s)
{
    IcallStringArgument text(s);
    PrintConsole("%s", text.ToString().c_str());
}

void UnhandledExceptionHandlerBindings::iOSNativeUnhandledExceptionHandler(mrt::String* managedExceptionType,
                                                                            mrt::String* managedExceptionMessage,
                                                                            mrt::String* managedExceptionStack)
{
    IcallStringArgument type(managedExceptionType);
    IcallStringArgument message(managedExceptionMessage);
    IcallStringArgument stack(managedExceptionStack);
    if (!CurrentThread::IsMainThread())
        return;
    GetPlatformServices().recordManagedException(type.ToString().c_str(), message.ToString().c_str(), stack.ToString().c_str());
    // At once, so that the crash report shows the managed exception as the
    // reason and nothing runs on in a broken state.
    std::abort();
}

bool PlayerConnectionInternalBindings::IsConnected()
{
    return false;
}

void PlayerConnectionInternalBindings::Initialize() {}

void PlayerConnectionInternalBindings::RegisterInternal(mrt::String* messageId)
{
    IcallStringArgument id(messageId);
    (void)id.ToString();
}

void PlayerConnectionInternalBindings::UnregisterInternal(mrt::String* messageId)
{
    IcallStringArgument id(messageId);
    (void)id.ToString();
}

void PlayerConnectionInternalBindings::SendMessage(mrt::String* messageId, mrt::Array<uint8_t>*, int32_t)
{
    IcallStringArgument id(messageId);
    (void)id.ToString();
}

bool PlayerConnectionInternalBindings::TrySendMessage(mrt::String* messageId, mrt::Array<uint8_t>*, int32_t)
{
    IcallStringArgument id(messageId);
    (void)id.ToString();
    return false;
}

void PlayerConnectionInternalBindings::PollInternal() {}

void PlayerConnectionInternalBindings::DisconnectAll() {}
