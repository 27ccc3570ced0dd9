#pragma once

// Managed classes, methods and fields found by name, and the thin queries on
// them that the rest of the engine uses. Main thread; no locks.

#include <cstdint>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

// Filters of ScriptingFindMethodWithFlags.
enum ScriptingMethodFlags : uint32_t
{
    kScriptingMethodNoStatic = 1,
    kScriptingMethodNoInstance = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodDeclaredOnly = 8,
};

// Classes. A class name with "/" names nested classes ("Outer/Inner").
ScriptingClassPtr FindScriptingClass(const char* assembly, const char* ns, const char* name);
// "mscorlib.dll" is the core library; any other name goes through the loaded
// assemblies, and a class missing from the first listed assembly is searched
// in the engine's module assemblies.
ScriptingClassPtr FindScriptingClassInAssembly(const char* assembly, const char* ns, const char* name);
// Whether the named assembly is listed and its image loaded: a module whose
// managed side a program leaves out has nothing to look up or report.
bool ScriptingAssemblyIsLoaded(const char* assembly);
// Logs "Unable to find type [assembly]ns.name" when absent.
ScriptingClassPtr FindScriptingClassOrReport(const char* assembly, const char* ns, const char* name);
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* ns, const char* name);
// Logs "Unable to find corlib type ns.name" when absent.
ScriptingClassPtr FindCorlibClass(const char* ns, const char* name);

// Methods: the first of that name and count (-1: any) in the class, then in
// its parents.
ScriptingMethodPtr ScriptingFindMethodByName(ScriptingClassPtr klass, const char* name, int32_t parameterCount);
// Any count, with ScriptingMethodFlags; parents too unless DeclaredOnly.
ScriptingMethodPtr ScriptingFindMethodWithFlags(ScriptingClassPtr klass, const char* name, uint32_t flags);
// Each class searched alone, from the class up, stopping before stopClass.
ScriptingMethodPtr ScriptingFindMethodInHierarchy(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingMethodPtr FindScriptingMethod(const char* assembly, const char* ns, const char* className, const char* method);
ScriptingMethodPtr FindScriptingMethodOrReport(const char* assembly, const char* ns, const char* className, const char* method);
ScriptingMethodPtr FindCorlibMethod(const char* ns, const char* className, const char* method);

const char* ScriptingMethodGetName(ScriptingMethodPtr method);
int32_t ScriptingMethodGetParameterCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int32_t index);
bool ScriptingMethodParameterIsByRef(ScriptingMethodPtr method, int32_t index);
bool ScriptingMethodParameterIsOut(ScriptingMethodPtr method, int32_t index);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
// Whether the method is declared to return System.Collections.IEnumerator
// (a coroutine); false for null.
bool ScriptingMethodReturnsEnumerator(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
bool ScriptingMethodIsStatic(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
void ScriptingClassCollectMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out);

// Class queries.
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetImageName(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);
bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass);
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetElementType(ScriptingClassPtr klass);
// Parents and implemented interfaces.
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent);
// The class's own parent chain only.
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr parent);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
void ScriptingClassCollectNestedTypes(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out);
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromSystemType(mrt::Object* systemType);
ScriptingClassPtr ScriptingArrayClassGet(ScriptingClassPtr elementClass, int32_t rank);
bool ScriptingClassIsGenericList(ScriptingClassPtr klass);
bool ScriptingClassIsGenericDictionary(ScriptingClassPtr klass);
// A generic list's element storage: its first field at offset 16.
ScriptingFieldPtr ScriptingClassGetListItemsField(ScriptingClassPtr klass);

// Fields and types.
void ScriptingClassCollectFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out);
// The class, then its parents.
ScriptingFieldPtr ScriptingClassGetFieldByName(ScriptingClassPtr klass, const char* name);
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
// Byte offset inside the object, the header included.
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
int32_t ScriptingTypeGetTypeCode(ScriptingTypePtr type);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
// "Unsupported enum type '%s' used for field '%s' in class '%s'".
core::string UnsupportedEnumFieldMessage(ScriptingFieldPtr field);

// "Namespace.Outer/Inner", "System.Int32[]"; empty for null.
core::string ScriptingTypeGetName(ScriptingTypePtr type);

ScriptingImagePtr ScriptingGetCorlibImage();
// The runtime's one domain: its registry of assemblies.
mrt::Registry* ScriptingDomainGet();
// Objects die with their last reference, so a full collection has nothing
// left to free; kept for callers that ask for one.
void ScriptingGCCollect();
