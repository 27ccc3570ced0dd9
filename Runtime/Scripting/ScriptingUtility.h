#pragma once

// Objects, strings and arrays as the engine makes and reads them.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

// The native object address that a managed engine object keeps in its
// first field, directly after the 16-byte header. In line: every frame
// message and binding call reads it.
inline void* ScriptingObjectGetCachedPtr(mrt::Object* object)
{
    if (object == nullptr)
        return nullptr;
    void* p;
    std::memcpy(&p, reinterpret_cast<const char*>(object) + sizeof(mrt::Object), sizeof(p));
    return p;
}
void ScriptingObjectSetCachedPtr(mrt::Object* object, void* cachedPtr);

// A new object of the class without running a constructor (its fields are
// zero); null when the allocation raises or the class has no instances.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
// A new object with its parameterless constructor run.
ScriptingObjectPtr ScriptingObjectNewAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception);
// Runs the parameterless constructor of an existing object; an escaping
// exception is logged.
void RunScriptingConstructor(mrt::Object* object);
ScriptingObjectPtr CreateScriptingObjectLogged(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingObjectGetClass(mrt::Object* object);
// The address of a boxed value's data: 16 bytes past the object start.
void* ScriptingObjectUnbox(mrt::Object* object);
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(mrt::Object* object, ScriptingMethodPtr method);

ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount);
const char16_t* ScriptingStringGetChars(mrt::String* string);
int32_t ScriptingStringGetLength(mrt::String* string);
// UTF-8 text of a managed string (label "String"); empty for null. Strings
// below 500 units convert through a stack buffer.
core::string ScriptingStringToUTF8(mrt::String* string);
inline core::string ScriptingStringToUTF8(const ScriptingStringPtr& string) { return ScriptingStringToUTF8(string.Get()); }

// The element size argument is not used: the runtime sizes elements by class.
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t elementSize, int32_t length);
int32_t ScriptingArrayLength(mrt::ArrayBase* array);
// Array start + 32 + index * element size.
void* ScriptingArrayElementPtr(mrt::ArrayBase* array, int32_t index, int32_t elementSize);
void* ScriptingArrayElementPtrRef(mrt::ArrayBase* array, int32_t index);
void ScriptingArraySetReference(mrt::ArrayBase* array, int32_t index, mrt::Object* object);

// Threads other than the main thread attach before calling managed code;
// attaching twice attaches once.
void ScriptingThreadAttach();
bool ScriptingThreadIsAttached();
