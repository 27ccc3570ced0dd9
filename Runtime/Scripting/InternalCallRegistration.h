// Engine side of an internal-call list (see
// Platform/ManagedRuntime/InternalCallList.h): one RegisterIcall statement
// per entry of the list named by MRT_ICALL_LIST: the entry's registered name
// and its binding <class id>Bindings::<member>, typed by the list's own
// declaration. Include inside a function body of a unit that has included
// the list's declarations (Runtime/Scripting/InternalCallBindings.h) and
// Runtime/Scripting/InternalCallRegistry.h; no include guard.

#ifndef MRT_ICALL_LIST
#error "define MRT_ICALL_LIST to the path of an internal-call list before including this file"
#endif

#define MRT_ICALL(Class, Member, Parameters, ...) \
    RegisterIcall(MRT_ICALL_NAME(Class, Member), &Class##Bindings::Member);
#include MRT_ICALL_LIST
#undef MRT_ICALL
#undef MRT_ICALL_LIST
