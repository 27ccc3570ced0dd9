#pragma once
// JSON reading and writing of managed fields, kind by kind.
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"

// The JSON side of the managed-field transfer: for every managed field kind,
// how one field, one array or list, and one fixed buffer are read from and
// written to JSON, and the table of kinds (class, the native type it is
// transferred as, element sizes, the record's meta flags) that the JSON
// handler tables of visitor kinds 8 (write) and 9 (read) are built from.
//
// The handlers of the two JSON tables (JsonManagedHandlers.cpp) call these
// with a field's address, name and meta flags; the managed-field transfer
// (command lists, cursor, contexts) walks the class's fields.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Modules/JSONSerialize/JsonWriteVisitor.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The native form each managed field kind is transferred as.
enum JsonManagedKind : int32_t
{
    kJsonKindInt32,       // "int"
    kJsonKindByte,        // "UInt8" (Boolean with meta flag 0x100, Byte without)
    kJsonKindSingle,      // "float"
    kJsonKindString,      // "string"
    kJsonKindVector3,     // Vector3f
    kJsonKindVector3Int,  // int3_storage
    kJsonKindVector2,     // Vector2f
    kJsonKindVector2Int,  // int2_storage
    kJsonKindQuaternion,  // Quaternionf
    kJsonKindColor,       // ColorRGBAf
    kJsonKindBounds,      // AABB
    kJsonKindBoundsInt,   // BoundsInt
    kJsonKindInt16,       // "SInt16"
    kJsonKindInt64,       // "SInt64"
    kJsonKindUInt16,      // "UInt16" (Char and UInt16)
    kJsonKindVector4,     // Vector4f
    kJsonKindRect,        // Rectf
    kJsonKindRectInt,     // RectInt
    kJsonKindMatrix4x4,   // Matrix4x4f
    kJsonKindColor32,     // ColorRGBA32 as four byte members
    kJsonKindLayerMask,   // BitField
    kJsonKindPropertyName,// {"id": int}
    kJsonKindAnimationCurve,
    kJsonKindGradient,
    kJsonKindRectOffset,
    kJsonKindSByte,       // "SInt8"
    kJsonKindUInt32,      // "unsigned int"
    kJsonKindUInt64,      // "UInt64"
    kJsonKindDouble,      // "double"
    kJsonKindGUIStyle,
};

// One record of the JSON handler tables, in registration order. The class
// of a row is the shared record's (FillManagedHandlerTable); its names here
// say which it is.
struct JsonManagedTypeRow
{
    int32_t row;                  // 1 to 32
    const char* namespaceName;    // "System" (core library) or "VezozEngine"
    const char* className;
    JsonManagedKind kind;
    const char* readAs;           // the type name the read visitor reads it as
    int32_t elementBytes;         // one element of a managed array
    bool fixedBuffer;             // fixed-size buffers of this kind are transferred
    uint32_t recordMetaFlags;     // ORed into every field's meta flags
};

// Row r serves the handler record r - 1 (ManagedRecordIndex).
inline constexpr JsonManagedTypeRow kJsonManagedTypeRows[] = {
    {1, "System", "Int32", kJsonKindInt32, "int", 4, true, 0},
    {2, "System", "Boolean", kJsonKindByte, "UInt8", 1, true, kFieldMetaTruthValue},
    {3, "System", "Single", kJsonKindSingle, "float", 4, true, 0},
    {4, "System", "String", kJsonKindString, "string", 8, false, 0},
    {5, "VezozEngine", "Vector3", kJsonKindVector3, "Vector3f", 12, false, 0},
    {6, "VezozEngine", "Vector3Int", kJsonKindVector3Int, "int3_storage", 12, false, 0},
    {7, "VezozEngine", "Vector2", kJsonKindVector2, "Vector2f", 8, false, 0},
    {8, "VezozEngine", "Vector2Int", kJsonKindVector2Int, "int2_storage", 8, false, 0},
    {9, "VezozEngine", "Quaternion", kJsonKindQuaternion, "Quaternionf", 16, false, 0},
    {10, "VezozEngine", "Color", kJsonKindColor, "ColorRGBA", 16, false, 0},
    {11, "VezozEngine", "Bounds", kJsonKindBounds, "AABB", 24, false, 0},
    {12, "VezozEngine", "BoundsInt", kJsonKindBoundsInt, "BoundsInt", 24, false, 0},
    {13, "System", "Byte", kJsonKindByte, "UInt8", 1, true, 0},
    {14, "System", "Int16", kJsonKindInt16, "SInt16", 2, true, 0},
    {15, "System", "Int64", kJsonKindInt64, "SInt64", 8, true, 0},
    {16, "System", "Char", kJsonKindUInt16, "UInt16", 2, true, kFieldMetaCharField},
    {17, "VezozEngine", "Vector4", kJsonKindVector4, "Vector4f", 16, false, 0},
    {18, "VezozEngine", "Rect", kJsonKindRect, "Rectf", 16, false, 0},
    {19, "VezozEngine", "RectInt", kJsonKindRectInt, "RectInt", 16, false, 0},
    {20, "VezozEngine", "Matrix4x4", kJsonKindMatrix4x4, "Matrix4x4f", 64, false, 0},
    {21, "VezozEngine", "Color32", kJsonKindColor32, "ColorRGBA", 4, false, 0},
    {22, "VezozEngine", "LayerMask", kJsonKindLayerMask, "BitField", 4, false, 0},
    {23, "VezozEngine", "PropertyName", kJsonKindPropertyName, "string", 4, false, 0},
    {24, "VezozEngine", "AnimationCurve", kJsonKindAnimationCurve, "AnimationCurve", 8, false, 0},
    {25, "VezozEngine", "Gradient", kJsonKindGradient, "Gradient", 8, false, 0},
    {26, "VezozEngine", "RectOffset", kJsonKindRectOffset, "RectOffset", 8, false, 0},
    {27, "System", "SByte", kJsonKindSByte, "SInt8", 1, true, 0},
    {28, "System", "UInt16", kJsonKindUInt16, "UInt16", 2, true, 0},
    {29, "System", "UInt32", kJsonKindUInt32, "unsigned int", 4, true, 0},
    {30, "System", "UInt64", kJsonKindUInt64, "UInt64", 8, true, 0},
    {31, "System", "Double", kJsonKindDouble, "double", 8, true, 0},
    {32, "VezozEngine", "GUIStyle", kJsonKindGUIStyle, "GUIStyle", 8, false, 0},
};
inline constexpr size_t kJsonManagedTypeRowCount = sizeof(kJsonManagedTypeRows) / sizeof(kJsonManagedTypeRows[0]);
static_assert(kJsonManagedTypeRowCount == kManagedRecordCount);

const JsonManagedTypeRow* GetJsonManagedTypeRows(size_t& count);
const JsonManagedTypeRow* FindJsonManagedTypeRow(JsonManagedKind kind);

// Kinds whose single field and array are plain native values of the managed
// struct's layout (everything but strings, the wrapped composites and styles).
constexpr bool IsJsonPlainKind(JsonManagedKind kind)
{
    return kind != kJsonKindString && kind != kJsonKindAnimationCurve && kind != kJsonKindGradient &&
           kind != kJsonKindRectOffset && kind != kJsonKindGUIStyle;
}

// Plain kinds. The field at `address` holds the kind's native value; `metaFlags`
// are the field's own flags ORed with the record's. An absent member leaves
// the field; answers the did-read flag.
bool JsonReadManagedField(JsonReadVisitor& visitor, JsonManagedKind kind, void* address, const char* name,
                          uint32_t metaFlags);
void JsonWriteManagedField(JsonWriteVisitor& visitor, JsonManagedKind kind, void* address, const char* name,
                           uint32_t metaFlags);

// Plain kinds and strings. The member is read into a fresh native temporary;
// when present (null and refused kinds included, which give an empty array)
// the holder's array is kept if its length matches, else replaced by a new
// array of the element class, and the elements are copied in.
bool JsonReadManagedArray(JsonReadVisitor& visitor, JsonManagedKind kind, ScriptingClassPtr elementClass,
                          ManagedArrayHolder& holder, const char* name, uint32_t metaFlags);
// The first `count` elements of the holder's array (a null array gives []).
void JsonWriteManagedArray(JsonWriteVisitor& visitor, JsonManagedKind kind, const ManagedArrayHolder& holder,
                           const char* name, uint32_t metaFlags);

// Fixed buffers of `bufferBytes` bytes (the generated struct's size): reading
// copies min(elements read, capacity) elements in place and leaves the rest;
// writing gives bufferBytes / element bytes elements.
void JsonReadManagedFixedBuffer(JsonReadVisitor& visitor, JsonManagedKind kind, void* buffer, int32_t bufferBytes,
                                const char* name, uint32_t metaFlags);
void JsonWriteManagedFixedBuffer(JsonWriteVisitor& visitor, JsonManagedKind kind, void* buffer, int32_t bufferBytes,
                                 const char* name, uint32_t metaFlags);

// String fields: only a present member stores (a new managed string of its
// text); null strings are written as empty text.
bool JsonReadManagedString(JsonReadVisitor& visitor, ScriptingObjectPtr& field, const char* name, uint32_t metaFlags);
void JsonWriteManagedString(JsonWriteVisitor& visitor, mrt::String* value, const char* name, uint32_t metaFlags);

// Engine-object references: {"m_FileID", "m_PathID"}; without transfer flag
// 0x1 the file id carries the instance id. A reference read from text
// resolves only to a loaded object whose managed wrapper is of the field's
// class (mapped pairs may load, and are class-checked too); anything else
// stores null.
bool JsonReadObjectReference(JsonReadVisitor& visitor, ScriptingClassPtr fieldClass, ScriptingObjectPtr& field,
                             const char* name, uint32_t metaFlags);
void JsonWriteObjectReference(JsonWriteVisitor& visitor, mrt::Object* value, const char* name, uint32_t metaFlags);
bool JsonReadObjectReferenceArray(JsonReadVisitor& visitor, ScriptingClassPtr elementClass,
                                  ManagedArrayHolder& holder, const char* name, uint32_t metaFlags);
void JsonWriteObjectReferenceArray(JsonWriteVisitor& visitor, const ManagedArrayHolder& holder, const char* name,
                                   uint32_t metaFlags);
ScriptingObjectPtr JsonResolveObjectReference(int32_t id, ScriptingClassPtr fieldClass, uint32_t transferFlags,
                                              const char* fieldName);

// Wrapped composites (AnimationCurve, Gradient, RectOffset): read into a
// default-constructed temporary, so a found member replaces the whole value
// and members it lacks take the type's defaults; the caller copies the result
// into the managed wrapper (creating it when the field is null). Arrays start
// from an empty vector: a member that is null, or of a kind refused with
// "Unexpected node type.", gives an empty array.
template<class T>
bool JsonReadCompositeValue(JsonReadVisitor& visitor, T& out, const char* name, uint32_t metaFlags)
{
    T temporary;
    if (!visitor.Transfer(temporary, name, metaFlags))
        return false;
    out = temporary;
    return true;
}
template<class T>
bool JsonReadCompositeArray(JsonReadVisitor& visitor, dynamic_array<T>& out, const char* name, uint32_t metaFlags)
{
    dynamic_array<T> temporary(kMemTempAlloc);
    if (!visitor.Transfer(temporary, name, metaFlags))
        return false;
    out.swap(temporary);
    return true;
}

// Nested classes and structs: the field frame under the class's name
// ("Generic Mono" without a class); `readFields` runs the nested commands
// with the nested JSON object as current node.
template<class ReadFields>
bool JsonReadNestedObject(JsonReadVisitor& visitor, ScriptingClassPtr klass, const char* name, uint32_t metaFlags,
                          ReadFields&& readFields);
// Nested arrays: the frame under "Array"; null resizes to 0, an array to its
// length (`resize` answers whether element i can be read), anything else logs
// "Unexpected node type." and keeps the array. `readElement(i)` runs with the
// element as current node and the element class's name current.
template<class Resize, class ReadElement>
bool JsonReadNestedArray(JsonReadVisitor& visitor, ScriptingClassPtr elementClass, const char* name,
                         uint32_t metaFlags, Resize&& resize, ReadElement&& readElement);

// Serialization callbacks: reading runs only "OnAfterDeserialize" and never
// under transfer flag 0x80; writing never runs "OnAfterDeserialize" and
// skips "OnBeforeSerialize" under 0x80.
bool JsonReadRunsCallback(uint32_t transferFlags, bool beforeSerializeMarker);
bool JsonWriteRunsCallback(uint32_t transferFlags, bool beforeSerializeMarker, bool afterDeserializeMarker);

// The entries of visitor kinds 8 and 9: an object's serialized fields into
// the visitor's current node and back, through the class's command list of
// key 0x0008 or 0x0009 (the script cache's, or one built for the call).
void JsonWriteManagedObject(JsonWriteVisitor& visitor, mrt::Object* object, ScriptingClassPtr klass,
                            MonoScriptCache* cache);
void JsonReadManagedObject(JsonReadVisitor& visitor, mrt::Object* object, ScriptingClassPtr klass,
                           MonoScriptCache* cache);

// The JSON handler tables: filled from the rows, created for kinds 9 and 8
// once the managed assemblies have loaded (RegisterJsonManagedHandlers).
void RegisterJsonReadManagedHandlers(ManagedHandlerTable& table);
void RegisterJsonWriteManagedHandlers(ManagedHandlerTable& table);
void CreateJsonReadHandlerTable();
void CreateJsonWriteHandlerTable();
void RegisterJsonManagedHandlers();
// The builder every new command cache runs: the lists of keys 9, then 8.
void AddJsonCommandLists(ScriptingClassPtr klass, ManagedFieldCommandCache* cache, uint8_t* depthWarningFlag);

// The JSON module's lifecycle: the initialisation subscribes the handler
// registration to the assemblies-loaded list, adds the command-list builder
// and registers the bindings; the clean-up undoes the first two.
void JsonSerializeModuleRegistration();
namespace JSONSerializeModule
{
    // The module's requirement record: an empty list, {null, 0}.
    const ModuleComponentRequirements* GetModuleComponentRequirements();
    void ModuleLifecycleNoOp();
}
void JsonSerializeModuleInitialize();
void JsonSerializeModuleCleanup();
bool IsJsonSerializeModuleInitialized();

const char* JsonNestedTypeName(ScriptingClassPtr klass);

template<class ReadFields>
bool JsonReadNestedObject(JsonReadVisitor& visitor, ScriptingClassPtr klass, const char* name, uint32_t metaFlags,
                          ReadFields&& readFields)
{
    return visitor.TransferWithReader(name, JsonNestedTypeName(klass), metaFlags, readFields);
}

template<class Resize, class ReadElement>
bool JsonReadNestedArray(JsonReadVisitor& visitor, ScriptingClassPtr elementClass, const char* name,
                         uint32_t metaFlags, Resize&& resize, ReadElement&& readElement)
{
    return visitor.TransferWithReader(name, "Array", metaFlags, [&] {
        const JsonReadValue* node = visitor.GetCurrentNode();
        if (node->IsNull())
        {
            resize(0);
            return;
        }
        if (!node->IsArray())
        {
            JsonReadVisitor::ReportUnexpectedNodeType();
            return;
        }
        const rapidjson::SizeType count = node->Size();
        resize((size_t)count);
        const char* elementTypeName = JsonNestedTypeName(elementClass);
        for (rapidjson::SizeType i = 0; i < count; ++i)
        {
            visitor.SetCurrentNode(&(*node)[i]);
            visitor.SetCurrentTypeName(elementTypeName);
            readElement((size_t)i);
        }
        visitor.SetCurrentNode(node);
        visitor.SetCurrentTypeName("Array");
    });
}
