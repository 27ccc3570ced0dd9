#pragma once

// The managed wrapper of every engine object that managed code sees: bound
// through the object's handle (native side) and the wrapper's cached pointer
// (managed side), created on demand for the nearest managed class of the
// object's type, and the tables between native types and managed classes.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingManager;
struct RuntimeTypeRecord;

// The bound wrapper, else a new one of the nearest managed class; null for
// null, for objects whose managed peer belongs to their script, and for types
// without a managed class.
ScriptingObjectPtr ScriptingWrapperForObject(Object* object);
// Null for 0; otherwise the object of that id (loaded when needed) and its wrapper.
ScriptingObjectPtr ScriptingWrapperForInstanceID(InstanceID id);
// The managed-field transfer's form: without kReadingForLoad as above; with it
// (loading threads), 0 gives null, a live object is found under the registry
// lock and an absent one is loaded through the persistent manager.
ScriptingObjectPtr ScriptingWrapperForInstanceIDWithFlags(InstanceID id, uint32_t flags);
// The bound native object's id; 0 for null or unbound wrappers.
InstanceID GetInstanceIDFromScriptingWrapper(mrt::Object* wrapper);
// Binds the pair under the object-registry lock unless the object already
// has a wrapper; returns the wrapper bound afterwards.
ScriptingObjectPtr ConnectScriptingWrapperToObject(const ScriptingObjectPtr& wrapper, Object* object);
ScriptingObjectPtr ScriptingObjectNewConnected(ScriptingClassPtr klass, Object* object);
ScriptingObjectPtr ScriptingObjectNewConnectedAndConstruct(ScriptingClassPtr klass, Object* object, ScriptingExceptionPtr* exception);
// The managed object of a native record that is not an engine object: the
// one its handle holds while alive, else a new object of the class whose
// first field is the record's address, held strongly by the record.
ScriptingObjectPtr GetOrCreateRecordWrapper(ScriptingGCHandle& handle, void* record, ScriptingClassPtr klass);

// The engine type of a managed class (searching up its parents), or null.
const RuntimeTypeRecord* NativeTypeForScriptingClass(ScriptingClassPtr klass);
// The type-by-class table only.
const RuntimeTypeRecord* NativeTypeForScriptingClassExact(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassForNativeType(const RuntimeTypeRecord* type);

// "VezozEngine.<module>Module.dll", under the first engine namespace that
// has the class; it counts only when it derives from VezozEngine.Object.
ScriptingClassPtr FindEngineClassForNativeType(const char* className, const char* moduleName);
void BuildNativeTypeClassTables(ScriptingManager& manager);
