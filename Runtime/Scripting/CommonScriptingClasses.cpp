/*
 * Looks up the shared core-library classes and methods by name and stores them in a table that the
 * caller passes in. Set-up runs its callbacks, fills the table and then runs the proxy lookups;
 * clean-up takes the proxies and callbacks in the opposite order and leaves the table zeroed. The
 * handles are there to be read between those two calls.
 */
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>

#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingLookup.h"

void FillCommonScriptingClasses(CommonScriptingClasses& c)
{
    c.iEnumerator = FindCorlibClass("System.Collections", "IEnumerator");
    c.systemObject = FindCorlibClass("System", "Object");
    c.systemType = FindCorlibClass("System", "Type");
    c.valueType = FindCorlibClass("System", "ValueType");
    c.attribute = FindCorlibClass("System", "Attribute");
    c.string = FindCorlibClass("System", "String");
    c.int32 = FindCorlibClass("System", "Int32");
    c.floatSingle = FindCorlibClass("System", "Single");
    c.floatDouble = FindCorlibClass("System", "Double");
    c.sByte = FindCorlibClass("System", "SByte");
    c.byte = FindCorlibClass("System", "Byte");
    c.charType = FindCorlibClass("System", "Char");
    c.intPtr = FindCorlibClass("System", "IntPtr");
    c.uInt16 = FindCorlibClass("System", "UInt16");
    c.uInt32 = FindCorlibClass("System", "UInt32");
    c.uInt64 = FindCorlibClass("System", "UInt64");
    c.int16 = FindCorlibClass("System", "Int16");
    c.int64 = FindCorlibClass("System", "Int64");
    c.boolean = FindCorlibClass("System", "Boolean");
    c.multicastDelegate = FindCorlibClass("System", "MulticastDelegate");
    c.attributeUsageAttribute = FindCorlibClass("System", "AttributeUsageAttribute");
    c.hashtable = FindCorlibClass("System.Collections", "Hashtable");
    c.arrayList = FindCorlibClass("System.Collections", "ArrayList");
    c.iList = FindCorlibClass("System.Collections", "IList");
    c.iDictionary = FindCorlibClass("System.Collections", "IDictionary");
    c.dateTime = FindCorlibClass("System", "DateTime");
    c.fixedBufferAttribute = FindCorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute");
    c.iEnumeratorMoveNext = FindCorlibMethod("System.Collections", "IEnumerator", "MoveNext");
    // A property getter is found under its metadata name, which is the property name with the get_
    // prefix.
    c.iEnumeratorCurrent = FindCorlibMethod("System.Collections", "IEnumerator", "get_Current");
    c.iDisposableDispose = FindCorlibMethod("System", "IDisposable", "Dispose");
    c.systemEnum = FindCorlibClass("System", "Enum");
    // Built from floatSingle, so it has to come after that lookup; the 1 is the rank, which gives
    // the class of float[].
    c.floatSingleArray = ScriptingArrayClassGet(c.floatSingle, 1);
}

void SetupCommonScriptingClasses(CommonScriptingClasses& classes)
{
    GetScriptingClassesSetupCallbacks().Invoke();
    ScriptingClassPtr engineObject = FindScriptingClass("VezozEngine.CoreModule.dll", "VezozEngine", "Object");
    // FillCommonScriptingClasses does not set this member, so it is taken here from a class of
    // that image.
    classes.engineCoreImage = ScriptingClassGetImage(engineObject);
    FillCommonScriptingClasses(classes);
    RunScriptingClassProxyLookups(GetScriptingClassProxyRegistry());
}

void CleanupCommonScriptingClasses(CommonScriptingClasses& classes)
{
    // The proxies were set up last, so they are cleaned up first; the table still holds its
    // handles while both clean-up steps run.
    RunScriptingClassProxyCleanups(GetScriptingClassProxyRegistry());
    GetScriptingClassesCleanupCallbacks().Invoke();
    // From here a late reader finds null instead of a stale handle. The cast to void* states that
    // the raw write over a class type is meant.
    std::memset(static_cast<void*>(&classes), 0, sizeof classes);
}
