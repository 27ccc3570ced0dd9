/*
 * Finds managed classes, methods and fields by name and answers questions about them for the
 * engine. Class lookup goes to the core library directly and to other assemblies through the
 * published list; method lookup builds on the class it finds. The plain finders return null
 * quietly, while the OrReport and corlib variants log what was missing. Nothing found is
 * remembered here, so callers on hot paths should keep the result. The small accessors accept a
 * null handle and answer with a neutral value, which lets calls be chained without checks between
 * them.
 */
#include "Runtime/Scripting/ScriptingLookup.h"

#include <cstring>
#include <typeinfo>

#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Utilities/StringFormat.h"

// Lets a null name go into a %s format or a namespace search, where a null pointer must not be
// passed.
static const char* OrEmpty(const char* s)
{
    return s ? s : "";
}

ScriptingImagePtr ScriptingGetCorlibImage()
{
    return &mrt::CoreLibrary();
}

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* ns, const char* name)
{
    // A null namespace is searched as the empty one, but a null name has no such meaning and finds
    // nothing.
    if (image == nullptr || name == nullptr)
        return nullptr;
    return image->FindClass(OrEmpty(ns), name);
}

ScriptingClassPtr FindScriptingClassInAssembly(const char* assembly, const char* ns, const char* name)
{
    if (assembly == nullptr || name == nullptr)
        return nullptr;
    // Answered before the list is consulted, so core classes are found even when no list is
    // published. The match is exact: "mscorlib" without the extension goes to the list instead.
    if (std::strcmp(assembly, "mscorlib.dll") == 0)
        return ScriptingClassFromName(ScriptingGetCorlibImage(), ns, name);
    ScriptingLoadedAssemblies* assemblies = GetScriptingLoadedAssemblies();
    if (assemblies == nullptr)
        return nullptr;
    const int32_t index = assemblies->FindIndex(assembly);
    if (index < 0)
        return nullptr;
    ScriptingClassPtr klass = ScriptingClassFromName(assemblies->GetImage(index), ns, name);
    // Names asked of the engine's first assembly may live in its module assemblies.
    if (klass == nullptr && index == 0)
    {
        // Runs only when the name led to entry 0 and that image lacks the class. An entry takes
        // part when its type shares a bit with 0x6: type 4 is searched, type 1 is skipped. List
        // order decides, and the first match ends the loop.
        for (int32_t i = 1; i < assemblies->GetCount() && klass == nullptr; ++i)
            if ((assemblies->GetAssemblyType(i) & 0x6) != 0)
                klass = ScriptingClassFromName(assemblies->GetImage(i), ns, name);
    }
    return klass;
}

// Accepts nested classes written with slashes, such as "Outer/Inner/Leaf". The part before the
// first slash is looked up in the assembly, and each later part among the nested types of the
// class found so far.
ScriptingClassPtr FindScriptingClass(const char* assembly, const char* ns, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* slash = std::strchr(name, '/');
    if (slash == nullptr)
        return FindScriptingClassInAssembly(assembly, ns, name);
    // The assembly search needs a terminated string, so the outer part is copied; for
    // "Outer/Inner" that is the first 5 characters.
    core::string outer(name, static_cast<size_t>(slash - name), kMemTempAlloc);
    ScriptingClassPtr klass = FindScriptingClassInAssembly(assembly, ns, outer.c_str());
    const char* part = slash + 1;
    // For "Outer/Inner/Leaf" the first pass looks for "Inner" in Outer and the second for "Leaf"
    // in Inner. A part that is not found makes klass null, which ends the walk with a null result.
    while (klass != nullptr)
    {
        const char* next = std::strchr(part, '/');
        const size_t length = next ? static_cast<size_t>(next - part) : std::strlen(part);
        ScriptingClassPtr found = nullptr;
        // The part is not terminated when another slash follows, so lengths are compared first and
        // then the bytes. This also keeps "In" from matching "Inner".
        for (ScriptingClassPtr nested : klass->NestedTypes())
            if (nested->Name().size() == length && std::memcmp(nested->Name().data(), part, length) == 0)
            {
                found = nested;
                break;
            }
        klass = found;
        if (next == nullptr)
            break;
        part = next + 1;
    }
    return klass;
}

// Being listed is not enough, since a listed entry may have a null image. The core library gets no
// special treatment here: the answer comes from the published list alone.
bool ScriptingAssemblyIsLoaded(const char* assembly)
{
    ScriptingLoadedAssemblies* assemblies = GetScriptingLoadedAssemblies();
    if (assembly == nullptr || assemblies == nullptr)
        return false;
    const int32_t index = assemblies->FindIndex(assembly);
    return index >= 0 && assemblies->GetImage(index) != nullptr;
}

ScriptingClassPtr FindScriptingClassOrReport(const char* assembly, const char* ns, const char* name)
{
    ScriptingClassPtr klass = FindScriptingClass(assembly, ns, name);
    // Logged on every failed call, so this suits classes that must exist; use FindScriptingClass
    // to probe for optional ones.
    if (klass == nullptr)
        ErrorString(FormatString("Unable to find type [%s]%s.%s", OrEmpty(assembly), OrEmpty(ns), OrEmpty(name)));
    return klass;
}

ScriptingClassPtr FindCorlibClass(const char* ns, const char* name)
{
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlibImage(), ns, name);
    if (klass == nullptr)
        ErrorString(FormatString("Unable to find corlib type %s.%s", OrEmpty(ns), OrEmpty(name)));
    return klass;
}

ScriptingMethodPtr ScriptingFindMethodByName(ScriptingClassPtr klass, const char* name, int32_t parameterCount)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    // A parameterCount of -1 accepts any number of parameters, which leaves the choice between
    // overloads to the class's own search.
    return klass->FindMethod(name, parameterCount, 0);
}

ScriptingMethodPtr ScriptingFindMethodWithFlags(ScriptingClassPtr klass, const char* name, uint32_t flags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    return klass->FindMethod(name, -1, flags);
}

// Searches from klass upward and stops before stopClass, whose own methods are never considered. A
// null stopClass lets the walk reach the root, and klass equal to stopClass finds nothing.
ScriptingMethodPtr ScriptingFindMethodInHierarchy(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // Each step must ask for declared methods only: a search that included inherited ones could
    // return a method of stopClass or of a class above it.
    for (ScriptingClassPtr c = klass; c != nullptr && c != stopClass; c = c->Parent())
        if (ScriptingMethodPtr m = ScriptingFindMethodWithFlags(c, name, kScriptingMethodDeclaredOnly))
            return m;
    return nullptr;
}

ScriptingMethodPtr FindScriptingMethod(const char* assembly, const char* ns, const char* className, const char* method)
{
    // A class that was not found arrives as null and gives a null method, so no check is needed in
    // between.
    return ScriptingFindMethodByName(FindScriptingClass(assembly, ns, className), method, -1);
}

ScriptingMethodPtr FindScriptingMethodOrReport(const char* assembly, const char* ns, const char* className, const char* method)
{
    ScriptingMethodPtr m = FindScriptingMethod(assembly, ns, className, method);
    // One message covers both a missing class and a missing method; the result does not tell them
    // apart.
    if (m == nullptr)
        ErrorString(FormatString("Unable to find method %s in [%s]%s.%s", OrEmpty(method), OrEmpty(assembly), OrEmpty(ns),
                                 OrEmpty(className)));
    return m;
}

ScriptingMethodPtr FindCorlibMethod(const char* ns, const char* className, const char* method)
{
    // Uses the quiet class lookup rather than FindCorlibClass, so a missing class is reported
    // once, by the message below.
    ScriptingMethodPtr m = ScriptingFindMethodByName(ScriptingClassFromName(ScriptingGetCorlibImage(), ns, className), method, -1);
    if (m == nullptr)
        ErrorString(FormatString("Unable to find method %s in corlib %s.%s", OrEmpty(method), OrEmpty(ns), OrEmpty(className)));
    return m;
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method) { return method ? method->Name().c_str() : nullptr; }
int32_t ScriptingMethodGetParameterCount(ScriptingMethodPtr method) { return method ? method->ParameterCount() : 0; }

// The single range check behind the parameter queries: for a method with 2 parameters, indexes 0
// and 1 are valid, while -1 and 2 give null.
static const mrt::ParameterInfo* ParameterAt(ScriptingMethodPtr method, int32_t index)
{
    if (method == nullptr || index < 0 || index >= method->ParameterCount())
        return nullptr;
    return &method->Parameters()[static_cast<size_t>(index)];
}

ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int32_t index)
{
    const mrt::ParameterInfo* p = ParameterAt(method, index);
    return p ? p->GetType() : nullptr;
}
bool ScriptingMethodParameterIsByRef(ScriptingMethodPtr method, int32_t index)
{
    const mrt::ParameterInfo* p = ParameterAt(method, index);
    return p && p->isByRef;
}
bool ScriptingMethodParameterIsOut(ScriptingMethodPtr method, int32_t index)
{
    const mrt::ParameterInfo* p = ParameterAt(method, index);
    // Both flags are required, so a by-value parameter that merely carries the out mark does not
    // count as an out parameter.
    return p && p->isByRef && p->isOut;
}
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method) { return method ? method->ReturnType() : nullptr; }
bool ScriptingMethodReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingTypePtr ret = ScriptingMethodGetReturnType(method);
    // Compares the exact full name of the declared return type. A method declared to return the
    // generic enumerator, or a class that implements the interface, gives false.
    return ret != nullptr && ScriptingTypeGetName(ret) == "System.Collections.IEnumerator";
}
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method) { return method ? method->DeclaringType() : nullptr; }
bool ScriptingMethodIsStatic(ScriptingMethodPtr method) { return method && method->IsStatic(); }
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return method && attributeClass && method->HasAttribute(attributeClass);
}
void ScriptingClassCollectMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out)
{
    // Cleared before the null test, so a reused vector never keeps the methods of an earlier
    // class.
    out.clear();
    if (klass)
        out.assign(klass->Methods().begin(), klass->Methods().end());
}

const char* ScriptingClassGetName(ScriptingClassPtr klass) { return klass ? klass->Name().c_str() : nullptr; }
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass) { return klass ? klass->Namespace().c_str() : nullptr; }
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass) { return klass ? klass->Parent() : nullptr; }
ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass) { return klass ? klass->DeclaringType() : nullptr; }
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass) { return klass ? klass->GetAssembly() : nullptr; }
const char* ScriptingClassGetImageName(ScriptingClassPtr klass)
{
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    return image ? image->Name().c_str() : nullptr;
}
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass) { return klass ? klass->TypeAttributeFlags() : 0; }
bool ScriptingClassIsValueType(ScriptingClassPtr klass) { return klass && klass->IsValueType(); }
bool ScriptingClassIsEnum(ScriptingClassPtr klass) { return klass && klass->IsEnum(); }
bool ScriptingClassIsInterface(ScriptingClassPtr klass) { return klass && klass->IsInterface(); }
bool ScriptingClassIsAbstract(ScriptingClassPtr klass) { return klass && klass->IsAbstract(); }
bool ScriptingClassIsGeneric(ScriptingClassPtr klass) { return klass && klass->IsGeneric(); }
bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass) { return klass && klass->IsGenericInstance(); }
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass) { return klass ? klass->InstanceSize() : 0; }
ScriptingClassPtr ScriptingClassGetElementType(ScriptingClassPtr klass) { return klass ? klass->ElementClass() : nullptr; }
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return klass && parent && klass->IsSubclassOf(parent, true);
}
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr parent) { return klass && parent && klass->HasParent(parent); }
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return klass && attributeClass && klass->HasAttribute(attributeClass);
}
void ScriptingClassCollectNestedTypes(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out)
{
    out.clear();
    if (klass)
        out.assign(klass->NestedTypes().begin(), klass->NestedTypes().end());
}
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass)
{
    // The null case is kept apart because the type object is asked of the class itself.
    return klass ? ScriptingObjectPtr(klass->GetTypeObject()) : nullptr;
}
ScriptingClassPtr ScriptingClassFromSystemType(mrt::Object* systemType)
{
    // Type is final: its own type is the one test a cast would make, without
    // walking the object's bases.
    if (systemType == nullptr || typeid(*systemType) != typeid(mrt::Type))
        return nullptr;
    // The exact type test above makes this unchecked cast valid.
    return static_cast<mrt::Type*>(systemType)->GetClassInfo();
}
ScriptingClassPtr ScriptingArrayClassGet(ScriptingClassPtr elementClass, int32_t rank)
{
    return elementClass ? mrt::Registry::Get().ArrayClass(elementClass, rank) : nullptr;
}

// Matches a core library generic by its name with arity. An instance is first reduced to its
// definition, so a list of integers and the open List`1 both match, while a class of the same name
// in another assembly does not.
static bool IsCorlibGeneric(ScriptingClassPtr klass, const char* arityName)
{
    if (klass == nullptr || klass->GetAssembly() != ScriptingGetCorlibImage())
        return false;
    ScriptingClassPtr definition = klass->IsGenericInstance() ? klass->GenericDefinition() : klass;
    return definition->Name() == arityName;
}
bool ScriptingClassIsGenericList(ScriptingClassPtr klass) { return IsCorlibGeneric(klass, "List`1"); }
bool ScriptingClassIsGenericDictionary(ScriptingClassPtr klass) { return IsCorlibGeneric(klass, "Dictionary`2"); }
// Picks the field by its offset of 16 rather than by name, so it depends on the layout of the core
// library's list class. The list test comes first because in another class that offset could
// belong to any field.
ScriptingFieldPtr ScriptingClassGetListItemsField(ScriptingClassPtr klass)
{
    if (!ScriptingClassIsGenericList(klass))
        return nullptr;
    for (ScriptingFieldPtr f : klass->Fields())
        if (f->Offset() == 16)
            return f;
    return nullptr;
}

void ScriptingClassCollectFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out)
{
    // As with methods and nested types, a null class leaves the vector empty.
    out.clear();
    if (klass)
        out.assign(klass->Fields().begin(), klass->Fields().end());
}
ScriptingFieldPtr ScriptingClassGetFieldByName(ScriptingClassPtr klass, const char* name)
{
    return klass && name ? klass->FindField(name) : nullptr;
}
const char* ScriptingFieldGetName(ScriptingFieldPtr field) { return field ? field->Name().c_str() : nullptr; }
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field) { return field ? field->Flags() : 0; }
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field) { return field ? field->DeclaringType() : nullptr; }
// Returns -1 for a null field, which cannot be mistaken for a real offset as 0 could.
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field) { return field ? field->Offset() : -1; }
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field) { return field ? field->GetType() : nullptr; }
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return field && attributeClass && field->HasAttribute(attributeClass);
}
int32_t ScriptingTypeGetTypeCode(ScriptingTypePtr type) { return type ? type->TypeCode() : 0; }
// A type and its class are the same pointer here, so nothing is looked up and null stays null.
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type) { return type; }

core::string UnsupportedEnumFieldMessage(ScriptingFieldPtr field)
{
    ScriptingTypePtr type = ScriptingFieldGetType(field);
    ScriptingClassPtr owner = ScriptingFieldGetParent(field);
    // Each of the three names falls back to an empty string, so a null field still gives a
    // complete message with empty quotes.
    return FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", type ? type->FullName().c_str() : "",
                        OrEmpty(ScriptingFieldGetName(field)), owner ? owner->Name().c_str() : "");
}

core::string ScriptingTypeGetName(ScriptingTypePtr type)
{
    // Returns a string by value, empty for a null type, so callers can compare the result without
    // testing the type first.
    return type ? core::string(type->FullName()) : core::string();
}

mrt::Registry* ScriptingDomainGet()
{
    return &mrt::Registry::Get();
}

// A call has no effect, so callers must not count on it to free objects or to clear weakly held
// targets.
void ScriptingGCCollect()
{
}
