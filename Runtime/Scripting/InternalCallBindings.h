// Engine side of an internal-call list (see
// Platform/ManagedRuntime/InternalCallList.h): declares, for every entry of
// the list named by MRT_ICALL_LIST, the binding
//     <class id>Bindings::<member>
// with exactly the listed signature. Define each binding with its qualified
// name, so that a member the list does not have, or other parameter types,
// fail to compile:
//     bool BehaviourBindings::get_enabled(mrt::Object* self) { ... }
// Include at file scope; no include guard (once per list).

#ifndef MRT_ICALL_LIST
#error "define MRT_ICALL_LIST to the path of an internal-call list before including this file"
#endif

#include <type_traits>

#include "Platform/ManagedRuntime/InternalCallList.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#define MRT_ICALL(Class, Member, Parameters, ...) \
    namespace Class##Bindings                     \
    {                                             \
        ::std::type_identity_t<__VA_ARGS__> Member; \
    }
#include MRT_ICALL_LIST
#undef MRT_ICALL
#undef MRT_ICALL_LIST
