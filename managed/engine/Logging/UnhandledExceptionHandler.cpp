/*
 * Reports exceptions that nothing caught. Registration adds one cached handler to the current
 * domain's event; when the event fires, the handler logs the exception and its inner ones, then
 * passes the outermost one's details to the engine's native call. The cached handler is shared
 * state and is created under a mutex.
 */
#include "managed/engine/Logging/UnhandledExceptionHandler.h"

#include <mutex>

#include "managed/engine/Debug.h"
#include "managed/engine/Object.h"

// Must be defined before the next include, which reads the list named here.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/UnhandledExceptionHandler.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        std::mutex s_HandlerMutex;
        mrt::Ref<mrt::UnhandledExceptionEventHandler> s_Handler;
    }

    void UnhandledExceptionHandler::RegisterUECatcher()
    {
        mrt::Ref<mrt::AppDomain> domain = mrt::AppDomain::get_CurrentDomain();
        mrt::Ref<mrt::UnhandledExceptionEventHandler> handler;
        {
            std::lock_guard<std::mutex> lock(s_HandlerMutex);
            // Created by the first call and reused by later ones, so the domain is given the same
            // handler object each time.
            if (!s_Handler)
                s_Handler = mrt::UnhandledExceptionEventHandler::Create(&UnhandledExceptionHandler::HandleUnhandledException);
            handler = s_Handler;
        }
        // Runs after the lock is released, so the domain's own code is not entered while the mutex
        // is held.
        domain->add_UnhandledException(handler);
    }

    void UnhandledExceptionHandler::HandleUnhandledException(mrt::Ref<mrt::Object> sender, mrt::Ref<mrt::UnhandledExceptionEventArgs> args)
    {
        (void)sender;
        if (!args)
            mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
        mrt::Ref<mrt::Exception> e = mrt::As<mrt::Exception>(args->get_ExceptionObject());
        // The raised object may be something other than an exception; there is nothing to log
        // then, but the engine is still told.
        if (!e)
        {
            iOSNativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
            return;
        }
        // Logging comes first because the engine's report may stop the process, and the chain
        // would then be lost.
        PrintException(e);
        iOSNativeUnhandledExceptionHandler(mrt::Str(e->GetClass()->Name().c_str()), e->GetMessage(), e->GetStackTrace());
    }

    void UnhandledExceptionHandler::PrintException(const mrt::Ref<mrt::Exception>& exception)
    {
        // Goes from the outermost exception inwards and ends at the one without an inner
        // exception.
        for (mrt::Ref<mrt::Exception> e = exception; e; e = e->GetInnerException())
            Debug::LogException(e, nullptr);
    }

    void UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(mrt::Ref<mrt::String> managedExceptionType,
                                                                       mrt::Ref<mrt::String> managedExceptionMessage,
                                                                       mrt::Ref<mrt::String> managedExceptionStack)
    {
        // The engine takes raw pointers; the by-value parameters hold the strings until the call
        // returns.
        icall::UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(managedExceptionType.Get(), managedExceptionMessage.Get(),
                                                                            managedExceptionStack.Get());
    }

    void UnhandledExceptionHandler::Bind(mrt::ClassBuilder<UnhandledExceptionHandler>& c)
    {
        c.Method("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher);
    }

    void RegisterUnhandledExceptionHandlerClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<UnhandledExceptionHandler>("VezozEngine", "UnhandledExceptionHandler");
    }
}
