/*
 * Looks up the managed classes and callback methods that serialization compares against, and keeps
 * them in one static table. The first GetManagedTransferClasses call fills the table under a
 * mutex, and later calls return the same object without searching again.
 * ResetManagedTransferClasses only marks it stale, so the next get does the new lookup.
 */
#include "Runtime/Mono/Serialization/ManagedTransferClasses.h"

#include <mutex>

#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    ManagedTransferClasses s_Classes;
    bool s_Filled = false;
    std::mutex s_Mutex;

    ScriptingClassPtr Find(const char* assembly, const char* ns, const char* name)
    {
        mrt::Assembly* a = mrt::Registry::Get().FindAssembly(assembly);
        // An assembly the registry doesn't find gives null, just as a table entry without a match,
        // so users of the table must allow for null entries.
        return a ? a->FindClass(ns, name) : nullptr;
    }
    ScriptingClassPtr System(const char* name) { return mrt::CoreLibrary().FindClass("System", name); }
    ScriptingClassPtr Engine(const char* name) { return Find("VezozEngine.CoreModule.dll", "VezozEngine", name); }

    void Fill(ManagedTransferClasses& c)
    {
        // Clearing first matters on a refill: the two callback methods below are assigned only if
        // their interface is found, and would otherwise keep pointers from the previous fill.
        c = ManagedTransferClasses{};
        c.int32 = System("Int32");
        c.boolean = System("Boolean");
        c.single = System("Single");
        c.string = System("String");
        c.byte = System("Byte");
        c.int16 = System("Int16");
        c.int64 = System("Int64");
        c.charType = System("Char");
        c.sByte = System("SByte");
        c.uInt16 = System("UInt16");
        c.uInt32 = System("UInt32");
        c.uInt64 = System("UInt64");
        c.floatDouble = System("Double");
        c.multicastDelegate = System("MulticastDelegate");
        c.fixedBufferAttribute = mrt::CoreLibrary().FindClass("System.Runtime.CompilerServices", "FixedBufferAttribute");

        c.engineObject = Engine("Object");
        c.monoBehaviour = Engine("MonoBehaviour");
        c.scriptableObject = Engine("ScriptableObject");
        c.iSerializationCallbackReceiver = Engine("ISerializationCallbackReceiver");
        if (c.iSerializationCallbackReceiver)
        {
            // The 0 is the parameter count, so only the overload without arguments matches.
            c.onBeforeSerialize = c.iSerializationCallbackReceiver->FindMethod("OnBeforeSerialize", 0);
            c.onAfterDeserialize = c.iSerializationCallbackReceiver->FindMethod("OnAfterDeserialize", 0);
        }
        c.serializeField = Engine("SerializeField");
        c.serializePrivateVariables = Engine("SerializePrivateVariables");
        // Metadata names of generic types end in a backtick and the number of type parameters;
        // this finds the open definition, not a constructed type.
        c.exposedReference = Engine("ExposedReference`1");
        c.vector3 = Engine("Vector3");
        c.vector3Int = Engine("Vector3Int");
        c.vector2 = Engine("Vector2");
        c.vector2Int = Engine("Vector2Int");
        c.quaternion = Engine("Quaternion");
        c.color = Engine("Color");
        c.bounds = Engine("Bounds");
        c.boundsInt = Engine("BoundsInt");
        c.vector4 = Engine("Vector4");
        c.rect = Engine("Rect");
        c.rectInt = Engine("RectInt");
        c.matrix4x4 = Engine("Matrix4x4");
        c.color32 = Engine("Color32");
        c.layerMask = Engine("LayerMask");
        c.propertyName = Engine("PropertyName");
        c.animationCurve = Engine("AnimationCurve");
        c.gradient = Engine("Gradient");
        c.rectOffset = Engine("RectOffset");
        // GUIStyle is looked up in the IMGUI assembly, so the Engine helper, bound to the core
        // module, can't be used.
        c.guiStyle = Find("VezozEngine.IMGUIModule.dll", "VezozEngine", "GUIStyle");
    }
}

const ManagedTransferClasses& GetManagedTransferClasses()
{
    // The mutex isn't recursive: nothing reached from Fill may call back into this function or the
    // reset, or the thread would deadlock.
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_Filled)
    {
        Fill(s_Classes);
        // Set even when some lookups gave null; those entries stay null until a reset causes
        // another fill.
        s_Filled = true;
    }
    return s_Classes;
}

void ResetManagedTransferClasses()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // The old pointers remain in the table until the next get overwrites them in place, so call
    // that again after a reset.
    s_Filled = false;
}
