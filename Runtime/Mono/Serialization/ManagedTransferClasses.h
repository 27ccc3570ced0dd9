#pragma once

// The managed classes that the managed-field transfer tests fields against:
// the core library's primitives and the core module's engine classes,
// attributes and value types. Looked up by name on first use; a class that
// is not registered stays null (its record is then left out).

#include "Runtime/Scripting/ScriptingTypes.h"

struct ManagedTransferClasses
{
    // "System" (core library).
    ScriptingClassPtr int32, boolean, single, string, byte, int16, int64, charType, sByte, uInt16, uInt32, uInt64, floatDouble;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr fixedBufferAttribute;
    // "VezozEngine" of "VezozEngine.CoreModule.dll".
    ScriptingClassPtr engineObject, monoBehaviour, scriptableObject;
    ScriptingClassPtr iSerializationCallbackReceiver;
    ScriptingMethodPtr onBeforeSerialize, onAfterDeserialize;
    ScriptingClassPtr serializeField, serializePrivateVariables;
    ScriptingClassPtr exposedReference;
    ScriptingClassPtr vector3, vector3Int, vector2, vector2Int, quaternion, color, bounds, boundsInt, vector4, rect,
        rectInt, matrix4x4, color32, layerMask, propertyName, animationCurve, gradient, rectOffset;
    // From the immediate-mode GUI module when it is present.
    ScriptingClassPtr guiStyle;
};

// Filled on first use.
const ManagedTransferClasses& GetManagedTransferClasses();
// Looks everything up again (after assemblies were registered or replaced).
void ResetManagedTransferClasses();
