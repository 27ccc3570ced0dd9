#pragma once

// The engine's handles on managed things. Objects, strings, arrays and
// exceptions are reference counted by the managed runtime, so their handles
// are its counted references: pointer-sized, null meaning none, and a handle
// returned to the engine keeps its object alive for as long as it is held.
// Classes, methods, fields and images live in the runtime's registry for the
// whole process and are plain pointers.

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Object.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

typedef mrt::Ref<mrt::Object> ScriptingObjectPtr;
typedef mrt::Ref<mrt::String> ScriptingStringPtr;
typedef mrt::Ref<mrt::ArrayBase> ScriptingArrayPtr;
typedef mrt::Ref<mrt::Exception> ScriptingExceptionPtr;
typedef mrt::ClassInfo* ScriptingClassPtr;
typedef mrt::MethodInfo* ScriptingMethodPtr;
typedef mrt::FieldInfo* ScriptingFieldPtr;
// The runtime describes types by their classes; by-reference and out
// parameters are asked of the method (ScriptingMethodParameterIsByRef).
typedef mrt::ClassInfo* ScriptingTypePtr;
typedef mrt::Assembly* ScriptingImagePtr;

static_assert(sizeof(ScriptingObjectPtr) == sizeof(void*), "object handles are one pointer");
