#pragma once

// The core-library classes and methods that the bridge uses everywhere,
// found once when the managed assemblies have loaded.

#include "Runtime/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses
{
    // The image of the core module's VezozEngine.Object.
    ScriptingImagePtr engineCoreImage;
    ScriptingClassPtr systemEnum;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr systemType;
    ScriptingClassPtr valueType;
    ScriptingClassPtr attribute;
    ScriptingClassPtr fixedBufferAttribute;
    ScriptingClassPtr intPtr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr uInt64;
    ScriptingClassPtr int16;
    ScriptingClassPtr int32;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr attributeUsageAttribute;
    ScriptingClassPtr hashtable;
    ScriptingClassPtr arrayList;
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;
    ScriptingClassPtr iList;
    ScriptingClassPtr sByte;
    ScriptingClassPtr byte;
    ScriptingClassPtr charType;
    ScriptingClassPtr string;
    ScriptingClassPtr floatSingle;
    ScriptingClassPtr floatSingleArray;
    ScriptingClassPtr floatDouble;
    ScriptingMethodPtr iEnumeratorMoveNext;
    ScriptingMethodPtr iEnumeratorCurrent;
    ScriptingMethodPtr iDisposableDispose;
};

// Each entry from the core library; a missing one logs its error and stays null.
void FillCommonScriptingClasses(CommonScriptingClasses& classes);
// Runs the class-table set-up list, sets the core image, fills the table, then
// runs the proxy lookups.
void SetupCommonScriptingClasses(CommonScriptingClasses& classes);
// Runs the proxy clean-ups and the class-table clean-up list, then zeroes the table.
void CleanupCommonScriptingClasses(CommonScriptingClasses& classes);
