// Compiled by the build checks: as it stands it must compile; with one of
// the faults below switched on it must not.

#include "Runtime/Scripting/InternalCallRegistry.h"

#define MRT_ICALL_LIST "Runtime/Scripting/Tests/compile/Probe.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    int32_t s_Count = 0;
}

int32_t ProbeBindings::get_count(mrt::Object*)
{
    return s_Count;
}

#if defined(MISSPELLED_MEMBER)
void ProbeBindings::set_cuont(mrt::Object*, int32_t value)
{
    s_Count = value;
}
#elif defined(WRONG_PARAMETER_TYPE)
void ProbeBindings::set_count(mrt::Object*, float value)
{
    s_Count = (int32_t)value;
}
#elif defined(WRONG_PARAMETER_TYPE_UNQUALIFIED)
// Inside the namespace the definition is a new overload, which the
// registration below cannot pick.
namespace ProbeBindings
{
    void set_count(mrt::Object*, int64_t value) { s_Count = (int32_t)value; }
}
#else
void ProbeBindings::set_count(mrt::Object*, int32_t value)
{
    s_Count = value;
}
#endif

void ProbeBindings::SetName(mrt::Object*, mrt::String*) {}

void RegisterProbeBindings()
{
#define MRT_ICALL_LIST "Runtime/Scripting/Tests/compile/Probe.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
