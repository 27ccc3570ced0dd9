#pragma once

// Managed-field transfer of script objects.
//
// A script class's serialized fields are compiled once per visitor kind into
// a flat ManagedFieldCommandList (pre-order: a nested class's or nested
// array's commands follow the command that owns them), cached with the
// class's MonoScriptCache and run by one interpreter. A command holds the
// handler that moves its value; handlers come from the ManagedHandlerTable
// of the visitor kind, filled by one handler family per visitor.
//
// Entry points: TransferManagedFields (visitor, instance, class, cache), one
// overload per visitor. A host object (a script component) calls it from its
// transfer of the same kind with its managed instance and the class and cache
// of its script; without a cache a temporary list is built for the call.
//
// Another visitor (JSON) plugs in by filling a ManagedHandlerFamily, turning
// it into a table with FillManagedHandlerTable, creating that table under its
// kind (CreateManagedHandlerTable, once CreateManagedHandlerTables has run)
// and adding the lists of its key to new caches
// (RegisterManagedCommandListBuilder + ManagedFieldCommandCache::AddList).

#include <cstdint>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class BinaryReadVisitor;
class BinaryWriteVisitor;
class PPtrRemapVisitor;
class TypeTreeBuildVisitor;
class TypeTreeReadVisitor;

enum ManagedVisitorKind : uint8_t
{
    kManagedVisitorBinaryRead = 1,
    kManagedVisitorBinaryWrite = 3,
    kManagedVisitorTypeTreeRead = 5,
    kManagedVisitorTypeTreeBuild = 6,
    kManagedVisitorRemap = 7,
    kManagedVisitorJsonWrite = 8,
    kManagedVisitorJsonRead = 9,
};

// Byte 0 the visitor kind, byte 1 the references-only flag.
typedef uint16_t ManagedTransferKey;
inline constexpr ManagedTransferKey kManagedKeyBinaryRead = 0x0001;
inline constexpr ManagedTransferKey kManagedKeyBinaryWrite = 0x0003;
inline constexpr ManagedTransferKey kManagedKeyTypeTreeRead = 0x0005;
inline constexpr ManagedTransferKey kManagedKeyTypeTreeBuild = 0x0006;
inline constexpr ManagedTransferKey kManagedKeyRemap = 0x0107;
inline constexpr ManagedTransferKey kManagedKeyJsonWrite = 0x0008;
inline constexpr ManagedTransferKey kManagedKeyJsonRead = 0x0009;
inline uint8_t ManagedKeyKind(ManagedTransferKey key) { return (uint8_t)(key & 0xFF); }
inline bool ManagedKeyReferencesOnly(ManagedTransferKey key) { return (key >> 8) != 0; }

struct ManagedFieldCommandData;
struct ManagedTransferContext;
// Every handler: single, array (context with holder), fixed buffer, callback, adapter.
typedef void (*ManagedFieldHandler)(const ManagedFieldCommandData& command, ManagedTransferContext& context);

struct ManagedFieldCommandData
{
    ScriptingFieldPtr field;
    const char* fieldName;
    const char* className;
    ScriptingClassPtr fieldClass;
    int32_t fieldTypeCode;
    int32_t fieldOffset;
    int32_t metaFlags;
    ScriptingClassPtr transferClass;
    int32_t transferTypeCode;
    const char* elementClassName;
    ManagedFieldHandler elementHandler;
    int32_t subCommandCount;
    uint8_t isValueType;
    ScriptingMethodPtr callbackMethod;
    uint8_t beforeSerialize;
    uint8_t afterDeserialize;
};

struct ManagedFieldCommand
{
    ManagedFieldHandler handler;
    ManagedFieldCommandData data;
};

struct ManagedFieldCommandList
{
    ManagedFieldCommandList() : commands(kMemDynamicArray), depthWarningReported(0) {}
    dynamic_array<ManagedFieldCommand> commands;
    uint8_t depthWarningReported;
};

struct ManagedTypeHandlers
{
    ScriptingClassPtr klass;
    ManagedFieldHandler transferSingle;
    ManagedFieldHandler transferArray;
    ManagedFieldHandler transferFixedBuffer;
    uint32_t metaFlags;
    uint8_t holdsObjectReferences;
};

struct ManagedHandlerTable
{
    ManagedHandlerTable();
    dynamic_array<ManagedTypeHandlers> records;
    ManagedFieldHandler serializationCallbackHandler;
    ManagedFieldHandler arrayFieldAdapter;
    ManagedTypeHandlers nestedClassHandlers;
    ManagedTypeHandlers engineObjectHandlers;
};

// The records every family fills, in table order. GUIStyle comes last and
// only when the immediate-mode GUI module provides its class; RectOffset and
// GUIStyle only where their family has their handlers.
enum ManagedRecordIndex
{
    kManagedRecordInt32, kManagedRecordBoolean, kManagedRecordSingle, kManagedRecordString,
    kManagedRecordVector3, kManagedRecordVector3Int, kManagedRecordVector2, kManagedRecordVector2Int,
    kManagedRecordQuaternion, kManagedRecordColor, kManagedRecordBounds, kManagedRecordBoundsInt,
    kManagedRecordByte, kManagedRecordInt16, kManagedRecordInt64, kManagedRecordChar,
    kManagedRecordVector4, kManagedRecordRect, kManagedRecordRectInt, kManagedRecordMatrix4x4,
    kManagedRecordColor32, kManagedRecordLayerMask, kManagedRecordPropertyName, kManagedRecordAnimationCurve,
    kManagedRecordGradient, kManagedRecordRectOffset, kManagedRecordSByte, kManagedRecordUInt16,
    kManagedRecordUInt32, kManagedRecordUInt64, kManagedRecordDouble, kManagedRecordGUIStyle,
    kManagedRecordCount
};

// One visitor family's handlers. Byte and UInt16 take those given for
// Boolean and Char whatever their own entries hold.
struct ManagedHandlerFamily
{
    struct Record
    {
        ManagedFieldHandler single;
        ManagedFieldHandler array;
        ManagedFieldHandler fixedBuffer;
    };
    Record records[kManagedRecordCount];
    ManagedFieldHandler serializationCallback;
    ManagedFieldHandler arrayFieldAdapter;
    ManagedFieldHandler nestedSingle;
    ManagedFieldHandler nestedArray;
    ManagedFieldHandler engineObjectSingle;
    ManagedFieldHandler engineObjectArray;
};

// Empties the table, appends the records whose class is known, fills the slots.
void FillManagedHandlerTable(ManagedHandlerTable& table, const ManagedHandlerFamily& family);

// The records of values whose native type is a module's (the immediate-mode
// GUI's RectOffset and GUIStyle) in the families above: the module's fill
// sets them for a visitor kind as its family is made. The module installs it
// when the module table registers it; without it those records stay empty.
typedef void (*ManagedModuleRecordFill)(uint8_t kind, ManagedHandlerFamily& family);
void SetManagedModuleRecordFill(ManagedModuleRecordFill fill);
void FillManagedModuleRecords(uint8_t kind, ManagedHandlerFamily& family);

void RegisterBinaryReadManagedHandlers(ManagedHandlerTable& table);
void RegisterBinaryWriteManagedHandlers(ManagedHandlerTable& table);
void RegisterTypeTreeBuildManagedHandlers(ManagedHandlerTable& table);
void RegisterRemapManagedHandlers(ManagedHandlerTable& table);
void RegisterTypeTreeReadManagedHandlers(ManagedHandlerTable& table);

namespace ManagedHandlerTableRegistry
{
    // False (logged) for a kind outside 1..15; a table already there is replaced and freed.
    bool Set(uint8_t kind, ManagedHandlerTable* table);
    ManagedHandlerTable* Get(ManagedTransferKey key);
}

typedef void (*ManagedHandlerRegistration)(ManagedHandlerTable& table);
// A new zero-filled table filled by the registration and stored for the
// kind (replacing one made before); false (logged) for a bad kind.
bool CreateManagedHandlerTable(uint8_t kind, ManagedHandlerRegistration registration);

// Kinds 1, 3, 6, 7, 5; called once the managed assemblies have loaded.
// Tables made before are replaced.
void CreateManagedHandlerTables();
void DestroyManagedHandlerTables();

// The per-class cache: lists of every kind, filled in order, never changed.
struct ManagedFieldCommandCache
{
    static constexpr int kSlotCount = 9;
    struct Slot
    {
        ManagedTransferKey key;
        ManagedFieldCommandList list;
    };
    int32_t usedSlots = 0;
    Slot slots[kSlotCount];

    static ManagedFieldCommandCache* Create(ScriptingClassPtr klass, uint8_t* depthWarningFlag);
    static void Destroy(ManagedFieldCommandCache* cache);
    // Builds the class's list for the key into the next slot; false when full.
    static bool AddList(ManagedHandlerTable* table, ManagedTransferKey key, ScriptingClassPtr klass,
                        ManagedFieldCommandCache* cache, uint8_t* depthWarningFlag);
    const ManagedFieldCommandList* Find(ManagedTransferKey key) const;
};

// Extra builders add the lists of further kinds to every new cache.
typedef void (*ManagedCommandListBuilder)(ScriptingClassPtr klass, ManagedFieldCommandCache* cache, uint8_t* depthWarningFlag);
// False when already present.
bool RegisterManagedCommandListBuilder(ManagedCommandListBuilder builder);
bool UnregisterManagedCommandListBuilder(ManagedCommandListBuilder builder);

// The cached list of the script's class for the key, creating the cache on
// first use; null without a script cache.
const ManagedFieldCommandList* GetManagedFieldCommandList(MonoScriptCache* scriptCache, ManagedTransferKey key,
                                                          uint8_t* depthWarningFlag);
// Builds a class's list for a key from the registered table (an empty list,
// logged, when the kind has no table).
void BuildManagedFieldCommandList(ScriptingClassPtr klass, ManagedTransferKey key, ManagedFieldCommandList& list);

// ---------------------------------------------------------------------------
// The run-time side that every family shares.

struct ManagedObjectPart
{
    bool isObject = true;
    // The object (isObject), or the memory holding the embedded struct.
    void* base = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t embeddedOffset = -1;
    // Keeps an object made for this part alive while it is transferred.
    ScriptingObjectPtr keepAlive;
};

struct ManagedCommandCursor
{
    const ManagedFieldCommand* first;
    const ManagedFieldCommand* next;
    const ManagedFieldCommand* end;
    int32_t remaining;
    int32_t total;
};

struct ManagedArrayHolder
{
    ScriptingArrayPtr array;
    int32_t count = -1;
};

struct ManagedTransferContext
{
    ManagedObjectPart object;
    ManagedCommandCursor* cursor = nullptr;
    void* visitor = nullptr;
    ManagedArrayHolder* holder = nullptr;
};

template<class Visitor>
inline Visitor& ManagedVisitor(ManagedTransferContext& context) { return *static_cast<Visitor*>(context.visitor); }

// The address of a field of the part: base + offset for objects, else
// base + offset + (embedded offset - 16).
inline void* ManagedFieldAddress(const ManagedObjectPart& part, int32_t fieldOffset)
{
    char* base = static_cast<char*>(part.base);
    return part.isObject ? base + fieldOffset : base + fieldOffset + (part.embeddedOffset - 16);
}
inline ScriptingObjectPtr& ManagedFieldReference(const ManagedObjectPart& part, int32_t fieldOffset)
{
    return *static_cast<ScriptingObjectPtr*>(ManagedFieldAddress(part, fieldOffset));
}

void RunManagedFieldCommands(const ManagedFieldCommandList& list, void* visitor, const ManagedObjectPart& part);
void RunNestedCommands(ManagedCommandCursor& cursor, void* visitor, const ManagedObjectPart& part);
// Takes the block of sub-commands that follows the running command: a cursor
// over it, the running cursor moved past it.
ManagedCommandCursor TakeSubCommandBlock(const ManagedFieldCommandData& command, ManagedTransferContext& context);

ManagedObjectPart GetOrCreateNestedValue(const ManagedFieldCommandData& command, const ManagedTransferContext& context);
ManagedObjectPart GetOrCreateFieldObject(ScriptingFieldPtr field, const ManagedObjectPart& part, bool store);

class ManagedListAccessor
{
public:
    ManagedListAccessor(const ManagedObjectPart& part, ScriptingFieldPtr field);
    ManagedArrayHolder GetArray() const;
    void SetArray(const ManagedArrayHolder& holder) const;
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }
    bool IsList() const { return m_IsList; }

private:
    ScriptingFieldPtr m_ArrayField;
    ManagedObjectPart m_ArrayOwner;
    ScriptingClassPtr m_ElementClass;
    bool m_IsList;
    ScriptingFieldPtr m_ListField;
    ManagedObjectPart m_ListOwner;
};

// A new array of n elements unless the holder already counts n.
void ResizeManagedArrayHolder(ManagedArrayHolder& holder, ScriptingClassPtr elementClass, int32_t count);

// The array-field adapter of every family: the field's array (or list items)
// in a holder for the command's element handler. `emptyWhenMissing` hands a
// null array over as a new empty one without storing it; `writeBack` stores
// the holder into the field afterwards unless no array was ever fetched.
void RunManagedArrayField(const ManagedFieldCommandData& command, ManagedTransferContext& context, bool emptyWhenMissing,
                          bool writeBack);

class NestedArrayIterator
{
public:
    NestedArrayIterator(ManagedCommandCursor& block, ManagedArrayHolder& holder, ScriptingClassPtr elementClass)
        : m_Block(block), m_Holder(holder), m_ElementClass(elementClass), m_Index(0) {}
    void Begin() { m_Index = 0; }
    // Resets the block and makes the part of element index (a null class
    // element is created, constructed and stored).
    ManagedObjectPart SelectElement(int32_t index);

private:
    ManagedCommandCursor& m_Block;
    ManagedArrayHolder& m_Holder;
    ScriptingClassPtr m_ElementClass;
    int32_t m_Index;
};

// Invokes the command's callback on the part (object, or struct in place).
void InvokeSerializationCallback(const ManagedFieldCommandData& command, const ManagedObjectPart& part);

// The class of a field's declared type; null when the type is not registered.
ScriptingClassPtr ManagedFieldClass(ScriptingFieldPtr field);

// The value size of a class: primitives and structs their data, 8 for references.
int32_t ManagedValueSize(ScriptingClassPtr klass);

// ---------------------------------------------------------------------------
// Entry points.

void TransferManagedFields(BinaryWriteVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache);
void TransferManagedFields(BinaryReadVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache);
void TransferManagedFields(PPtrRemapVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache);
void TransferManagedFields(TypeTreeBuildVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache);
void TransferManagedFields(TypeTreeReadVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache);
// The shared form: the list of the key (cached or temporary), run on the instance.
void TransferManagedFieldsWithKey(ManagedTransferKey key, void* visitor, mrt::Object* instance, ScriptingClassPtr klass,
                                  MonoScriptCache* cache);
