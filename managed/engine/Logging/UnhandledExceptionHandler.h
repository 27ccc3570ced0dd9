#pragma once

// The hook on the runtime's unhandled-exception event: the exception chain
// goes to the log, and type, message and trace to the engine's crash report.

#include "Platform/ManagedRuntime/AppDomain.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class UnhandledExceptionHandler final : public mrt::Object
    {
        MRT_CLASS(UnhandledExceptionHandler, mrt::Object)
    public:
        // Subscribes the one cached handler to the current domain's event.
        static void RegisterUECatcher();
        static void iOSNativeUnhandledExceptionHandler(mrt::Ref<mrt::String> managedExceptionType, mrt::Ref<mrt::String> managedExceptionMessage,
                                                       mrt::Ref<mrt::String> managedExceptionStack);
        static void Bind(mrt::ClassBuilder<UnhandledExceptionHandler>& c);

    private:
        static void HandleUnhandledException(mrt::Ref<mrt::Object> sender, mrt::Ref<mrt::UnhandledExceptionEventArgs> args);
        static void PrintException(const mrt::Ref<mrt::Exception>& exception);
    };

    void RegisterUnhandledExceptionHandlerClasses(mrt::Assembly& coreModule);
}
