// Compiled by the build checks: as it stands it must compile; with one of
// the faults below switched on it must not.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

#define MRT_ICALL_LIST "Runtime/Scripting/Tests/compile/Probe.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

int32_t ReadCount(mrt::Object* self)
{
#if defined(MISSPELLED_MEMBER)
    return icall::Probe::get_cuont(self);
#else
    return icall::Probe::get_count(self);
#endif
}

void Rename(mrt::Object* self, mrt::Object* name)
{
#if defined(WRONG_PARAMETER_TYPE)
    // An object where the list says a string.
    icall::Probe::SetName(self, name);
#else
    icall::Probe::SetName(self, static_cast<mrt::String*>(nullptr));
    (void)name;
#endif
}

const char* CountName()
{
    return icall::Probe::set_count.Name();
}
