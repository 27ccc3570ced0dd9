// A unit of a managed layer, for the link checks. As it stands it uses only
// the managed runtime and links against that alone; with CALL_NATIVE it
// calls the native engine directly, which must fail to link unless the
// engine is linked too.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

#if defined(CALL_NATIVE)
#include "Runtime/Logging/LogAssert.h"
#endif

mrt::Ref<mrt::String> Greeting()
{
#if defined(CALL_NATIVE)
    LogString("a managed unit calling the engine");
#endif
    return mrt::String::FromUtf8("hello");
}
