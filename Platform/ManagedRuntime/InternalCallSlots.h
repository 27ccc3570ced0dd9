// Managed side of an internal-call list (see InternalCallList.h): for every
// entry of the list named by MRT_ICALL_LIST, a slot
//     icall::<class id>::<member>
// of type mrt::InternalCall<signature>, named with the managed parameter
// list. Include at file scope, after the mrt headers the signatures need;
// each unit gets its own slots. Meant to be included once per list, so no
// include guard.

#ifndef MRT_ICALL_LIST
#error "define MRT_ICALL_LIST to the path of an internal-call list before including this file"
#endif

#include "Platform/ManagedRuntime/InternalCallList.h"

#define MRT_ICALL(Class, Member, Parameters, ...)                                                            \
    namespace icall::Class                                                                                 \
    {                                                                                                      \
        [[maybe_unused]] const ::mrt::InternalCall<__VA_ARGS__> Member(MRT_ICALL_NAME(Class, Member) Parameters); \
    }
#include MRT_ICALL_LIST
#undef MRT_ICALL
#undef MRT_ICALL_LIST
