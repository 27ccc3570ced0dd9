// The managed-field transfer, in this order:
//   field classes and the handler tables of each visitor kind
//   command lists: building, extra builders, the per-class cache
//   running commands: nested values, sub-blocks, field objects
//   arrays and lists: accessors, sizes, resizing, element iteration
//   serialization callbacks and the TransferManagedFields entry points

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/serialize/TypeConversions.h"

// Null means the class cannot be determined, whether the field is null or its type lookup throws.
// IsFieldSerialized refuses such fields, so one unresolved type costs that field only and not the
// whole command list.
ScriptingClassPtr ManagedFieldClass(ScriptingFieldPtr field)
{
    if (field == nullptr)
        return nullptr;
    // A field of a type that was never registered has no class.
    try
    {
        return field->GetType();
    }
    catch (...)
    {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Handler tables

ManagedHandlerTable::ManagedHandlerTable()
    : records(kMemSerialization), serializationCallbackHandler(nullptr), arrayFieldAdapter(nullptr),
      nestedClassHandlers{}, engineObjectHandlers{}
{
}

namespace
{
    // What the transfer tests fields against, read afresh for each table or
    // command list it builds: the core library's classes, the core module's
    // entries of the core class table (filled before any transfer runs, on
    // the main thread) and the style class that the immediate-mode GUI module
    // offers while it is present.
    struct ManagedTransferClasses
    {
        // A null entry means the class is not available at present. FillManagedHandlerTable then
        // makes no record for it, and the tests that use the other members check for null first.
        ScriptingClassPtr int32, boolean, single, string, byte, int16, int64, charType, sByte, uInt16, uInt32, uInt64, floatDouble;
        ScriptingClassPtr multicastDelegate;
        ScriptingClassPtr fixedBufferAttribute;
        // The three classes at which BuildClassCommands stops walking up the base classes. The
        // first also decides whether a class field is handled as a reference to an engine object.
        ScriptingClassPtr engineObject, monoBehaviour, scriptableObject;
        ScriptingClassPtr iSerializationCallbackReceiver;
        ScriptingMethodPtr onBeforeSerialize, onAfterDeserialize;
        ScriptingClassPtr serializeField, serializePrivateVariables, formerlySerializedAs;
        ScriptingClassPtr exposedReference;
        ScriptingClassPtr vector3, vector3Int, vector2, vector2Int, quaternion, color, bounds, boundsInt, vector4, rect,
            rectInt, matrix4x4, color32, layerMask, propertyName, animationCurve, gradient, rectOffset;
        ScriptingClassPtr guiStyle;
    };

    // Returns the classes by value. Command builders keep a pointer to the result, so a caller has
    // to hold it in a local until the build has ended.
    ManagedTransferClasses CurrentTransferClasses()
    {
        ManagedTransferClasses c{};
        c.int32 = mrt::TypeOf<int32_t>::Get();
        c.boolean = mrt::TypeOf<bool>::Get();
        c.single = mrt::TypeOf<float>::Get();
        c.string = mrt::TypeOf<mrt::String>::Get();
        c.byte = mrt::TypeOf<uint8_t>::Get();
        c.int16 = mrt::TypeOf<int16_t>::Get();
        c.int64 = mrt::TypeOf<int64_t>::Get();
        c.charType = mrt::TypeOf<char16_t>::Get();
        c.sByte = mrt::TypeOf<int8_t>::Get();
        c.uInt16 = mrt::TypeOf<uint16_t>::Get();
        c.uInt32 = mrt::TypeOf<uint32_t>::Get();
        c.uInt64 = mrt::TypeOf<uint64_t>::Get();
        c.floatDouble = mrt::TypeOf<double>::Get();
        c.multicastDelegate = mrt::TypeOf<mrt::MulticastDelegate>::Get();
        c.fixedBufferAttribute = mrt::TypeOf<mrt::FixedBufferAttribute>::Get();

        const CoreScriptingClasses& core = ReadCoreScriptingClasses();
        c.engineObject = core.object;
        c.monoBehaviour = core.monoBehaviour;
        c.scriptableObject = core.scriptableObject;
        c.iSerializationCallbackReceiver = core.iSerializationCallbackReceiver;
        c.onBeforeSerialize = core.iSerializationCallbackReceiver_OnBeforeSerialize;
        c.onAfterDeserialize = core.iSerializationCallbackReceiver_OnAfterDeserialize;
        c.serializeField = core.serializeField;
        c.serializePrivateVariables = core.serializePrivateVariables;
        c.formerlySerializedAs = core.formerlySerializedAsAttribute;
        c.exposedReference = core.exposedReference_1;
        c.vector3 = core.vector3;
        c.vector3Int = core.vector3Int;
        c.vector2 = core.vector2;
        c.vector2Int = core.vector2Int;
        c.quaternion = core.quaternion;
        c.color = core.color;
        c.bounds = core.bounds;
        c.boundsInt = core.boundsInt;
        c.vector4 = core.vector4;
        c.rect = core.rect;
        c.rectInt = core.rectInt;
        c.matrix4x4 = core.matrix4x4;
        c.color32 = core.color32;
        c.layerMask = core.layerMask;
        c.propertyName = core.propertyName;
        c.animationCurve = core.animationCurve;
        c.gradient = core.gradient;
        c.rectOffset = core.rectOffset;
        // Without the module the style class is not available.
        IIMGUI* gui = GetIMGUIModule();
        c.guiStyle = gui != nullptr ? gui->GetGUIStyleClass() : nullptr;
        return c;
    }

    // Names the primitive kinds, the only ones whose records may carry a fixed-buffer handler. For
    // the rest the handler is forced to null even if the family supplies one.
    bool HasFixedBuffer(int index)
    {
        switch (index)
        {
            case kManagedRecordInt32: case kManagedRecordBoolean: case kManagedRecordSingle: case kManagedRecordByte:
            case kManagedRecordInt16: case kManagedRecordInt64: case kManagedRecordChar: case kManagedRecordSByte:
            case kManagedRecordUInt16: case kManagedRecordUInt32: case kManagedRecordUInt64: case kManagedRecordDouble:
                return true;
            default:
                return false;
        }
    }

    ScriptingClassPtr RecordClass(const ManagedTransferClasses& c, int index)
    {
        // The order has to follow the record kinds exactly, because the index selects by position.
        // A kind added without an entry here would leave its slot null and silently get no record.
        const ScriptingClassPtr classes[kManagedRecordCount] = {
            c.int32, c.boolean, c.single, c.string, c.vector3, c.vector3Int, c.vector2, c.vector2Int,
            c.quaternion, c.color, c.bounds, c.boundsInt, c.byte, c.int16, c.int64, c.charType,
            c.vector4, c.rect, c.rectInt, c.matrix4x4, c.color32, c.layerMask, c.propertyName, c.animationCurve,
            c.gradient, c.rectOffset, c.sByte, c.uInt16, c.uInt32, c.uInt64, c.floatDouble, c.guiStyle};
        return classes[index];
    }
}

// Turns a visitor family's handlers into the table used while command lists are built. Records are
// found by class and not by position, since kinds without a class or without module handlers are
// left out.
void FillManagedHandlerTable(ManagedHandlerTable& table, const ManagedHandlerFamily& family)
{
    const ManagedTransferClasses core = CurrentTransferClasses();
    // Emptying first lets the same table be filled again without duplicate records.
    table.records.clear_dealloc();
    for (int i = 0; i < kManagedRecordCount; ++i)
    {
        ScriptingClassPtr klass = RecordClass(core, i);
        if (klass == nullptr)
            continue;
        // Byte borrows the handlers of boolean and the unsigned 16-bit integer those of char, as
        // the values have the same width. Class and flags still come from i, so a byte field does
        // not get the truth-value flag.
        int source = i;
        if (i == kManagedRecordByte)
            source = kManagedRecordBoolean;
        else if (i == kManagedRecordUInt16)
            source = kManagedRecordChar;
        const ManagedHandlerFamily::Record& r = family.records[source];
        // A module's record exists only where its family can move its values.
        if ((i == kManagedRecordGUIStyle || i == kManagedRecordRectOffset) && r.single == nullptr && r.array == nullptr)
            continue;
        ManagedTypeHandlers record{};
        record.klass = klass;
        record.transferSingle = r.single;
        record.transferArray = r.array;
        record.transferFixedBuffer = HasFixedBuffer(i) ? r.fixedBuffer : nullptr;
        record.metaFlags = i == kManagedRecordBoolean ? (uint32_t)kFieldMetaTruthValue : i == kManagedRecordChar ? (uint32_t)kFieldMetaCharField : 0u;
        // EmitFieldCommands keeps only records with this mark when the key asks for references
        // alone; among the records here that is the style.
        record.holdsObjectReferences = i == kManagedRecordGUIStyle ? 1 : 0;
        table.records.push_back(record);
    }
    table.serializationCallbackHandler = family.serializationCallback;
    table.arrayFieldAdapter = family.arrayFieldAdapter;
    // These two stand outside the records because they are not found by equal class: the first
    // applies to serializable classes without a record, the second to classes derived from the
    // engine object.
    table.nestedClassHandlers = ManagedTypeHandlers{nullptr, family.nestedSingle, family.nestedArray, nullptr, 0, 0};
    table.engineObjectHandlers = ManagedTypeHandlers{core.engineObject, family.engineObjectSingle, family.engineObjectArray, nullptr, 0, 1};
}

namespace
{
    // Set at module registration, before any family is made.
    std::atomic<ManagedModuleRecordFill> s_ModuleRecordFill{nullptr};
}

void SetManagedModuleRecordFill(ManagedModuleRecordFill fill)
{
    // The release store pairs with the acquire load in FillManagedModuleRecords, so whatever was
    // set up before registration is visible to the thread that calls the function.
    s_ModuleRecordFill.store(fill, std::memory_order_release);
}

void FillManagedModuleRecords(uint8_t kind, ManagedHandlerFamily& family)
{
    // With no function registered the family stays as it was, and FillManagedHandlerTable then
    // leaves out the style and offset records if they have no handlers.
    if (ManagedModuleRecordFill fill = s_ModuleRecordFill.load(std::memory_order_acquire))
        fill(kind, family);
}

namespace
{
    // Kinds index the registry directly and 0 is not a valid kind, so 1 to 15 are accepted.
    constexpr int kMaxVisitorKind = 15;

    std::mutex s_RegistryMutex;
    // Created by the first Set and indexed by kind, with null where no table was set. The mutex
    // above guards both this pointer and the slots.
    dynamic_array<ManagedHandlerTable*>* s_Registry = nullptr;

    // Counterpart of NewTable: the table was constructed in labelled memory, so it is destroyed
    // explicitly and freed under the same label, not deleted.
    void FreeTable(ManagedHandlerTable* table)
    {
        if (table == nullptr)
            return;
        table->~ManagedHandlerTable();
        FreeWithLabel(table, kMemSerialization);
    }

    ManagedHandlerTable* NewTable()
    {
        void* memory = AllocateWithLabel(sizeof(ManagedHandlerTable), kMemSerialization, alignof(ManagedHandlerTable));
        return new (memory) ManagedHandlerTable();
    }
}

// Takes ownership of the table only when it returns true; after a refusal the caller still has to
// free it. A table replaced here is destroyed at once, so pointers that Get returned for that kind
// must no longer be in use.
bool ManagedHandlerTableRegistry::Set(uint8_t kind, ManagedHandlerTable* table)
{
    if (kind == 0 || kind > kMaxVisitorKind)
    {
        ErrorString(FormatString("Managed handler table for visitor kind %d refused: kinds run from 1 to %d", (int)kind, kMaxVisitorKind));
        return false;
    }
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    if (s_Registry == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(dynamic_array<ManagedHandlerTable*>), kMemSerialization, alignof(dynamic_array<ManagedHandlerTable*>));
        s_Registry = new (memory) dynamic_array<ManagedHandlerTable*>(kMemSerialization);
    }
    // Grows just far enough: setting kind 5 in an empty registry makes six slots, the others null.
    if (kind >= s_Registry->size())
        s_Registry->resize_initialized(kind + 1u, nullptr);
    ManagedHandlerTable* old = (*s_Registry)[kind];
    (*s_Registry)[kind] = table;
    // Setting the table that is already installed must not free it.
    if (old != table)
        FreeTable(old);
    return true;
}

// Uses only the kind part of the key, so keys that differ in other bits share a table. The lock
// covers the lookup alone; the registry goes on owning the result.
ManagedHandlerTable* ManagedHandlerTableRegistry::Get(ManagedTransferKey key)
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    const uint8_t kind = ManagedKeyKind(key);
    if (s_Registry == nullptr || kind >= s_Registry->size())
        return nullptr;
    return (*s_Registry)[kind];
}

// The table is filled before it is published, so a concurrent Get cannot see a half-built one.
bool CreateManagedHandlerTable(uint8_t kind, ManagedHandlerRegistration registration)
{
    ManagedHandlerTable* table = NewTable();
    registration(*table);
    if (ManagedHandlerTableRegistry::Set(kind, table))
        return true;
    FreeTable(table);
    return false;
}

// Has to run before the first script class gets its command cache: a list built while its table is
// absent is stored empty and is not rebuilt later.
void CreateManagedHandlerTables()
{
    CreateManagedHandlerTable(kManagedVisitorBinaryRead, &RegisterBinaryReadManagedHandlers);
    CreateManagedHandlerTable(kManagedVisitorBinaryWrite, &RegisterBinaryWriteManagedHandlers);
    CreateManagedHandlerTable(kManagedVisitorTypeTreeBuild, &RegisterTypeTreeBuildManagedHandlers);
    CreateManagedHandlerTable(kManagedVisitorRemap, &RegisterRemapManagedHandlers);
    CreateManagedHandlerTable(kManagedVisitorTypeTreeRead, &RegisterTypeTreeReadManagedHandlers);
}

void DestroyManagedHandlerTables()
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    if (s_Registry == nullptr)
        return;
    for (ManagedHandlerTable*& table : *s_Registry)
    {
        FreeTable(table);
        table = nullptr;
    }
    s_Registry->~dynamic_array<ManagedHandlerTable*>();
    FreeWithLabel(s_Registry, kMemSerialization);
    // Back to null, so that a second call does nothing and a later Set starts a new registry.
    s_Registry = nullptr;
}

namespace
{
    // The tables go with the rest of the process's module state at shut-down.
    InitCleanupNode s_RegistryNode;
    void CleanupManagedHandlerTables(void*) { DestroyManagedHandlerTables(); }
    struct RegisterRegistryNode
    {
        // Runs during static initialisation and registers only a clean-up function. Creating the
        // tables is left to an explicit call of CreateManagedHandlerTables.
        RegisterRegistryNode() { RegisterInitCleanupNode(&s_RegistryNode, nullptr, CleanupManagedHandlerTables, kInitOrderDefault, nullptr); }
    } s_RegisterRegistryNode;
}

// ---------------------------------------------------------------------------
// Building command lists

namespace
{
    // Fields of the top class are at depth 0 and each nested class or array element class adds
    // one. At depth 8 class, array and list fields are dropped.
    constexpr int32_t kMaxSerializationDepth = 8;

    // What is known of one field while its commands are built. The records live on the stack of
    // the recursive build and are linked through enclosing, so pointers to them must not be kept
    // in the commands.
    struct ManagedFieldInfo
    {
        ScriptingFieldPtr field;
        ScriptingClassPtr fieldClass;
        int32_t typeCode;
        uint32_t attributes;
        // Points into the field's own name; it is not a copy.
        const char* name;
        ManagedTransferKey key;
        int32_t metaFlags;
        int32_t depth;
        // The field whose class is being walked. It is null for fields of the top class and for
        // fields reached through a base class.
        const ManagedFieldInfo* enclosing;
    };

    // State handed down the recursion. Walking to a base class changes klass alone, while entering
    // a nested class also resets mostDerived, the name under which former field names are
    // registered.
    struct ManagedCommandBuilder
    {
        ScriptingClassPtr klass;
        ScriptingClassPtr mostDerived;
        const ManagedTransferClasses* core;
        int32_t depth;
        ManagedTransferKey key;
        ManagedHandlerTable* table;
    };

    void BuildClassCommands(const ManagedCommandBuilder& builder, ManagedFieldCommandList& list, bool isBaseClass,
                            const ManagedFieldInfo* enclosing);

    bool IsGenericList(ScriptingClassPtr klass) { return ScriptingClassIsGenericList(klass); }
    bool IsGenericDictionary(ScriptingClassPtr klass) { return ScriptingClassIsGenericDictionary(klass); }

    // Decides whether a class without a record is walked field by field. It needs the Serializable
    // flag, must be a class that can be instantiated, and must come from a loaded assembly other
    // than the core library.
    bool IsSerializableNestedClass(ScriptingClassPtr klass)
    {
        if (klass == nullptr || (ScriptingClassGetFlags(klass) & mrt::TypeAttributes::Serializable) == 0)
            return false;
        if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
            return false;
        ScriptingImagePtr image = ScriptingClassGetImage(klass);
        if (image == nullptr || image == ScriptingGetCorlibImage())
            return false;
        ScriptingLoadedAssemblies* loaded = GetScriptingLoadedAssemblies();
        return loaded != nullptr && loaded->GetAssemblyIndex(image) >= 0;
    }

    // A list has no element class of its own here, so it is taken from the list's backing array: a
    // list of floats has an items field of type float[], which gives float.
    ScriptingClassPtr ElementClassOf(ScriptingClassPtr fieldClass, int32_t typeCode)
    {
        if (typeCode == mrt::TypeCode::SzArray)
            return fieldClass ? fieldClass->ElementClass() : nullptr;
        ScriptingFieldPtr items = ScriptingClassGetListItemsField(fieldClass);
        ScriptingClassPtr itemsClass = items ? ManagedFieldClass(items) : nullptr;
        return itemsClass ? itemsClass->ElementClass() : nullptr;
    }

    void FillCommandHeader(ManagedFieldCommandData& data, ScriptingFieldPtr field)
    {
        data.field = field;
        data.fieldName = field->Name().c_str();
        data.fieldClass = ManagedFieldClass(field);
        data.fieldTypeCode = field->TypeCode();
        // Offsets count from the start of the object, header included. Code that addresses a
        // struct stored inside something else has to take the 16 header bytes off again.
        data.fieldOffset = field->Offset();
        data.className = data.fieldClass ? data.fieldClass->Name().c_str() : "";
        data.isValueType = data.fieldClass && data.fieldClass->IsValueType() ? 1 : 0;
    }

    // Lookup goes from the specific to the general: an enum is replaced by its underlying type,
    // then a record of exactly that class is sought, and only then the engine object handlers by
    // ancestry. An enum over byte therefore uses the byte record.
    const ManagedTypeHandlers* FindManagedTypeHandlers(const ManagedHandlerTable& table, ScriptingClassPtr klass,
                                                       ScriptingFieldPtr field, const ManagedTransferClasses& core)
    {
        if (klass == nullptr)
            return nullptr;
        if (klass->IsEnum())
        {
            ScriptingClassPtr underlying = klass->UnderlyingType();
            if (underlying == nullptr)
                return nullptr;
            const int32_t code = underlying->TypeCode();
            // Enums over 64-bit integers are refused with an error, although plain 64-bit fields
            // do have records.
            if (code == mrt::TypeCode::I8 || code == mrt::TypeCode::U8)
            {
                ErrorString(FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", klass->FullName().c_str(),
                                         field ? field->Name().c_str() : "",
                                         field && field->DeclaringType() ? field->DeclaringType()->Name().c_str() : ""));
                return nullptr;
            }
            klass = underlying;
        }
        for (const ManagedTypeHandlers& record : table.records)
            if (record.klass == klass)
                return &record;
        // Reached only when no record matched, so a class with a record of its own is not treated
        // as an engine reference.
        if (klass->TypeCode() == mrt::TypeCode::Class && core.engineObject != nullptr &&
            ScriptingClassHasParent(klass, core.engineObject))
            return &table.engineObjectHandlers;
        return nullptr;
    }

    // Gives "Game::Player.health" for a class in a namespace and "Player.health" for one without.
    std::string FieldFullName(ScriptingFieldPtr field)
    {
        ScriptingClassPtr owner = field->DeclaringType();
        const std::string ns = owner ? owner->Namespace() : std::string();
        const std::string cls = owner ? owner->Name() : std::string();
        if (!ns.empty())
            return ns + "::" + cls + "." + field->Name();
        return cls + "." + field->Name();
    }

    void ReportDepthLimit(const ManagedFieldInfo& info, ManagedFieldCommandList& list)
    {
        // One report per list is enough: a cyclic class reaches the limit along many paths, and
        // each would repeat the warning.
        if (list.depthWarningReported)
            return;
        list.depthWarningReported = 1;
        std::string hierarchy;
        int number = kMaxSerializationDepth;
        // Walks outwards from the refused field. At depth 8 with the whole chain linked this
        // prints nine lines, numbered 8 for the refused field down to 0 for the field of the top
        // class.
        for (const ManagedFieldInfo* f = &info; f != nullptr; f = f->enclosing)
            hierarchy += FormatString("%i: %s\n", number--, FieldFullName(f->field).c_str()).c_str();
        const core::string message = FormatString(
            "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or more of your "
            "serialized classes.\n\nSerialization hierarchy:\n%s",
            kMaxSerializationDepth - 1, FieldFullName(info.field).c_str(), hierarchy.c_str());
        // The script is looked up on the main thread only; a list built on another thread logs the
        // warning with context 0.
        int32_t context = 0;
        if (CurrentThread::IsMainThread())
            if (MonoScript* script = FindMonoScriptForClass(info.field->DeclaringType()))
                context = script->GetInstanceID();
        WarningStringWithInstanceID(message, context);
    }

    // Applies the refusals first and the access rules last, so neither a public modifier nor an
    // attribute can bring back a field that was ruled out by its kind or type.
    bool IsFieldSerialized(ManagedFieldCommandList& list, ScriptingClassPtr walked, ManagedFieldInfo& info,
                           const ManagedTransferClasses& core)
    {
        info.metaFlags = 0;
        if (info.attributes & (mrt::FieldAttributes::Static | mrt::FieldAttributes::InitOnly | mrt::FieldAttributes::NotSerialized))
            return false;
        if (info.fieldClass == nullptr || IsGenericDictionary(info.fieldClass))
            return false;
        if (info.typeCode == mrt::TypeCode::Class)
        {
            if (core.multicastDelegate && ScriptingClassHasParent(info.fieldClass, core.multicastDelegate))
                return false;
            // A class that directly holds a field of its own type would recurse without end, so
            // the field is dropped without a warning. Engine objects are exempt because they are
            // stored as references and not walked into.
            if (info.fieldClass == info.field->DeclaringType() &&
                !(core.engineObject && ScriptingClassHasParent(info.fieldClass, core.engineObject)))
                return false;
        }
        // Longer cycles, such as A holding B holding A, pass the test above and end here. Structs
        // and plain values at this depth still go through.
        if (info.depth >= kMaxSerializationDepth &&
            (info.typeCode == mrt::TypeCode::Class || info.typeCode == mrt::TypeCode::SzArray || IsGenericList(info.fieldClass)))
        {
            ReportDepthLimit(info, list);
            return false;
        }
        if (std::strchr(info.name, '.') != nullptr)
            return false;
        if ((info.attributes & mrt::FieldAttributes::AccessMask) == mrt::FieldAttributes::Public)
            return true;
        // The attribute is looked for on the class whose fields are being walked, so one on a
        // derived class does not open up the private fields of its base.
        if (core.serializePrivateVariables && ScriptingClassHasAttribute(walked, core.serializePrivateVariables))
            return true;
        return core.serializeField && ScriptingFieldHasAttribute(info.field, core.serializeField);
    }

    // The nested class's commands follow the command that walks into it; its
    // sub-command count is the number of them. They are built in place behind
    // the command (the list's depth-warning flag is the one they start from
    // and leave), and a references-only walk into a class without any leaves
    // no command at all.
    void BuildNested(const ManagedCommandBuilder& builder, ScriptingClassPtr klass, int32_t depth, const ManagedFieldInfo& info,
                     ManagedFieldCommandList& list, ManagedFieldCommand command)
    {
        // Remembers an index and not a pointer, since the commands appended below can move the
        // storage.
        const size_t at = list.commands.size();
        list.commands.push_back(command);
        // The nested class becomes its own most derived class, so former names of its fields are
        // registered under its name and not under the script's.
        ManagedCommandBuilder nested{klass, klass, builder.core, depth, builder.key, builder.table};
        BuildClassCommands(nested, list, false, &info);
        // With the command at index 4 and three commands built behind it the size is 8, and 8 - 4
        // - 1 gives 3.
        const size_t built = list.commands.size() - at - 1;
        // Callback commands count as well, so a nested class with a callback stays even without
        // reference fields. For other keys an empty class keeps its command with a count of 0.
        if (ManagedKeyReferencesOnly(builder.key) && built == 0)
            list.commands.erase(list.commands.begin() + at);
        else
            list.commands[at].data.subCommandCount = (int32_t)built;
    }

    // Appends the commands for one accepted field. The first branch that fits decides alone: a
    // type it cannot handle yields no command and does not fall through to a later branch.
    // Unsupported fields thus vanish from the list, without an error except for 64-bit enums.
    void EmitFieldCommands(const ManagedCommandBuilder& builder, const ManagedFieldInfo& info, ManagedFieldCommandList& list)
    {
        const ManagedHandlerTable& table = *builder.table;
        const ManagedTransferClasses& core = *builder.core;
        const bool referencesOnly = ManagedKeyReferencesOnly(builder.key);

        // A. Arrays and lists.
        if ((info.typeCode == mrt::TypeCode::SzArray && info.fieldClass->Rank() <= 1) || IsGenericList(info.fieldClass))
        {
            ScriptingClassPtr element = ElementClassOf(info.fieldClass, info.typeCode);
            // Without an element class or an adapter there is nothing that could run the array.
            if (element == nullptr || table.arrayFieldAdapter == nullptr)
                return;
            ManagedFieldCommand command{};
            command.handler = table.arrayFieldAdapter;
            FillCommandHeader(command.data, info.field);
            command.data.transferClass = element;
            command.data.transferTypeCode = element->TypeCode();
            // Elements with a record move as a whole array. If that record has no array handler
            // the field is dropped, not walked as a nested class.
            if (const ManagedTypeHandlers* record = FindManagedTypeHandlers(table, element, info.field, core))
            {
                command.data.metaFlags |= (int32_t)record->metaFlags;
                if (record->transferArray != nullptr)
                {
                    // A references-only walk has no use for arrays of plain values, so they get no
                    // command.
                    if (referencesOnly && record->holdsObjectReferences == 0)
                        return;
                    command.data.elementHandler = record->transferArray;
                    list.commands.push_back(command);
                }
                return;
            }
            // An array of arrays stops here: the element of float[][] is itself an array, neither
            // struct nor class. A list of lists stops for the same reason, its element being a
            // generic instance.
            const int32_t code = element->TypeCode();
            if ((code != mrt::TypeCode::ValueType && code != mrt::TypeCode::Class) || !IsSerializableNestedClass(element) ||
                table.nestedClassHandlers.transferArray == nullptr)
                return;
            command.data.elementHandler = table.nestedClassHandlers.transferArray;
            command.data.elementClassName = element->Name().c_str();
            // The element's fields are built once, whatever the array's length;
            // NestedArrayIterator replays the block for each element.
            BuildNested(builder, element, info.depth + 1, info, list, command);
            return;
        }

        // B. Fixed-size buffers inside nested structs.
        if (info.typeCode == mrt::TypeCode::ValueType && info.enclosing != nullptr && core.fixedBufferAttribute != nullptr &&
            ScriptingFieldHasAttribute(info.field, core.fixedBufferAttribute))
        {
            // C# compiles a fixed buffer into a struct with a single field of this name, whose
            // type is the element type: int for "fixed int data[4]".
            ScriptingFieldPtr elementField = info.fieldClass->FindField("FixedElementField");
            ScriptingClassPtr element = elementField ? ManagedFieldClass(elementField) : nullptr;
            for (const ManagedTypeHandlers& record : table.records)
            {
                if (record.klass != element || element == nullptr)
                    continue;
                if (record.transferFixedBuffer == nullptr || referencesOnly)
                    return;
                ManagedFieldCommand command{};
                command.handler = record.transferFixedBuffer;
                FillCommandHeader(command.data, info.field);
                // The transfer class is the whole buffer struct and not the element, so its size
                // covers all elements.
                command.data.transferClass = command.data.fieldClass;
                command.data.transferTypeCode = command.data.fieldTypeCode;
                command.data.metaFlags = (int32_t)(record.metaFlags | kFieldMetaFixedBuffer);
                list.commands.push_back(command);
                return;
            }
            // A buffer whose element has no record is dropped here; otherwise it would be walked
            // as an ordinary struct and only its first element transferred.
            return;
        }

        // C. Everything else.
        ManagedFieldCommand command{};
        FillCommandHeader(command.data, info.field);
        command.data.transferClass = command.data.fieldClass;
        command.data.transferTypeCode = command.data.fieldTypeCode;
        if (const ManagedTypeHandlers* record = FindManagedTypeHandlers(table, info.fieldClass, info.field, core))
        {
            command.data.metaFlags |= (int32_t)record->metaFlags;
            if (record->transferSingle != nullptr)
            {
                // In a references-only walk a plain value ends here, which is how BuildNested
                // comes to find a nested class without leaves.
                if (referencesOnly && record->holdsObjectReferences == 0)
                    return;
                command.handler = record->transferSingle;
                list.commands.push_back(command);
            }
            return;
        }
        // The generic definition is compared by name, not by identity. Other generic instances
        // that are neither lists nor covered by a record fail the next test and are not
        // transferred.
        const bool exposedReference = info.typeCode == mrt::TypeCode::GenericInst && core.exposedReference != nullptr &&
                                      info.fieldClass->GenericDefinition() != nullptr &&
                                      info.fieldClass->GenericDefinition()->Name() == core.exposedReference->Name();
        if (info.typeCode != mrt::TypeCode::ValueType && info.typeCode != mrt::TypeCode::Class && !exposedReference)
            return;
        if (!IsSerializableNestedClass(info.fieldClass) || table.nestedClassHandlers.transferSingle == nullptr)
            return;
        // A nested value gets a command of its own, which finds or creates the value before the
        // commands behind it run on its fields.
        command.handler = table.nestedClassHandlers.transferSingle;
        BuildNested(builder, info.fieldClass, info.depth + 1, info, list, command);
    }

    // Makes the callback an ordinary command, so its place in the list alone decides when it runs.
    // Both flags are stored because the handler sees both kinds and has to tell them apart.
    void AddSerializationCallbackCommand(ScriptingMethodPtr method, ScriptingClassPtr interfaceClass, ScriptingClassPtr klass,
                                         ManagedFieldCommandList& list, const ManagedHandlerTable& table, bool afterDeserialize,
                                         bool beforeSerialize)
    {
        if (method == nullptr || interfaceClass == nullptr || table.serializationCallbackHandler == nullptr ||
            !ScriptingClassIsSubclassOf(klass, interfaceClass))
            return;
        // This runtime resolves overrides on the class itself: no probe
        // instance, so no script constructor runs while lists are built.
        ScriptingMethodPtr resolved = klass->FindOverride(method);
        if (resolved == nullptr)
            return;
        ManagedFieldCommand command{};
        command.handler = table.serializationCallbackHandler;
        command.data.callbackMethod = resolved;
        command.data.afterDeserialize = afterDeserialize ? 1 : 0;
        command.data.beforeSerialize = beforeSerialize ? 1 : 0;
        list.commands.push_back(command);
    }

    // Data stored under a field's former names still reads into the field: the
    // readers that find fields by name look old names up in the rename table
    // under the class whose fields they read (the script class at the top, a
    // nested class by its name), so each is registered under the most derived
    // class of the list being built.
    void RegisterFormerNames(const ManagedCommandBuilder& builder, ScriptingFieldPtr field, const ManagedTransferClasses& core)
    {
        // Only readers that look fields up by name can use a former name; for the other kinds the
        // attributes are not even examined.
        const uint8_t kind = ManagedKeyKind(builder.key);
        if (core.formerlySerializedAs == nullptr || builder.mostDerived == nullptr ||
            (kind != kManagedVisitorTypeTreeRead && kind != kManagedVisitorJsonRead))
            return;
        // A field may carry several former names, and each one is registered.
        for (const mrt::Ref<mrt::Object>& attribute : field->Attributes())
        {
            ScriptingClassPtr attributeClass = ScriptingObjectGetClass(attribute.Get());
            if (attributeClass == nullptr || !ScriptingClassHasParent(attributeClass, core.formerlySerializedAs))
                continue;
            ScriptingFieldPtr oldNameField = ScriptingClassGetFieldByName(attributeClass, "m_oldName");
            if (oldNameField == nullptr)
                continue;
            const mrt::Ref<mrt::String>& oldName = *static_cast<mrt::Ref<mrt::String>*>(oldNameField->AddressIn(attribute.Get()));
            if (oldName == nullptr)
                continue;
            const std::string text = mrt::ToUtf8(oldName);
            // An empty old name or one equal to the present name would add a pointless rename. For
            // a field "health" with the old name "hp", the pair is registered under the most
            // derived class.
            if (!text.empty() && text != field->Name())
                RegisterFieldRename(builder.mostDerived->Name().c_str(), text.c_str(), field->Name().c_str());
        }
    }

    // Emits the commands of one class in a fixed order: before-serialize callback, base class
    // fields, own fields, after-deserialize callback. For B derived from A, the fields of A come
    // before those of B. Commands run in list order, so this is also the order of fields in the
    // transferred data.
    void BuildClassCommands(const ManagedCommandBuilder& builder, ManagedFieldCommandList& list, bool isBaseClass,
                            const ManagedFieldInfo* enclosing)
    {
        const ManagedTransferClasses& core = *builder.core;
        // Base levels add no callbacks, so each object is called once however deep its inheritance
        // goes.
        if (!isBaseClass)
            AddSerializationCallbackCommand(core.onBeforeSerialize, core.iSerializationCallbackReceiver, builder.klass, list,
                                            *builder.table, false, true);

        ScriptingClassPtr parent = ScriptingClassGetParent(builder.klass);
        // The engine's own base classes are not walked, so their managed fields stay out of the
        // data.
        if (parent != nullptr && parent != core.monoBehaviour && parent != core.scriptableObject && parent != core.engineObject &&
            !IsGenericDictionary(parent))
        {
            ManagedCommandBuilder base = builder;
            base.klass = parent;
            // Base fields get a null enclosing field, so a depth report that starts in one does
            // not list the fields further out.
            BuildClassCommands(base, list, true, nullptr);
        }

        for (ScriptingFieldPtr field : builder.klass->Fields())
        {
            ManagedFieldInfo info{};
            info.field = field;
            info.fieldClass = ManagedFieldClass(field);
            // Code 0 stands in for a field whose class could not be determined; IsFieldSerialized
            // refuses it because of the null class.
            info.typeCode = info.fieldClass ? field->TypeCode() : 0;
            info.attributes = field->Flags();
            info.name = field->Name().c_str();
            info.key = builder.key;
            info.depth = builder.depth;
            info.enclosing = enclosing;
            if (IsFieldSerialized(list, builder.klass, info, core))
            {
                RegisterFormerNames(builder, field, core);
                EmitFieldCommands(builder, info, list);
            }
        }

        if (!isBaseClass)
            AddSerializationCallbackCommand(core.onAfterDeserialize, core.iSerializationCallbackReceiver, builder.klass, list,
                                            *builder.table, true, false);
    }
}

// Builds a list outside the cache and appends to whatever the given list already holds. An absent
// table is reported and leaves the list as it was.
void BuildManagedFieldCommandList(ScriptingClassPtr klass, ManagedTransferKey key, ManagedFieldCommandList& list)
{
    if (klass == nullptr)
        return;
    ManagedHandlerTable* table = ManagedHandlerTableRegistry::Get(key);
    if (table == nullptr)
    {
        ErrorString(FormatString("No managed field handlers are registered for visitor kind %d: the fields of '%s' are not transferred",
                                 (int)ManagedKeyKind(key), klass->Name().c_str()));
        return;
    }
    const ManagedTransferClasses core = CurrentTransferClasses();
    // The builder points at the local class table above, which is enough because the finished
    // commands do not refer to it.
    ManagedCommandBuilder builder{klass, klass, &core, 0, key, table};
    BuildClassCommands(builder, list, false, nullptr);
}

// ---------------------------------------------------------------------------
// Command caches

namespace
{
    std::mutex s_BuildersMutex;
    // Created by the first registration. The mutex above guards both the pointer and the vector.
    std::vector<ManagedCommandListBuilder>* s_Builders = nullptr;
}

bool RegisterManagedCommandListBuilder(ManagedCommandListBuilder builder)
{
    std::lock_guard<std::mutex> lock(s_BuildersMutex);
    if (s_Builders == nullptr)
        s_Builders = new std::vector<ManagedCommandListBuilder>();
    // A builder registered twice would add its lists twice to every cache, so a repeat is refused
    // with false.
    if (std::find(s_Builders->begin(), s_Builders->end(), builder) != s_Builders->end())
        return false;
    s_Builders->push_back(builder);
    return true;
}

// Affects only caches created afterwards; lists the builder already added to existing caches
// remain.
bool UnregisterManagedCommandListBuilder(ManagedCommandListBuilder builder)
{
    std::lock_guard<std::mutex> lock(s_BuildersMutex);
    if (s_Builders == nullptr)
        return false;
    auto it = std::find(s_Builders->begin(), s_Builders->end(), builder);
    if (it == s_Builders->end())
        return false;
    s_Builders->erase(it);
    return true;
}

namespace
{
    // Builds the class's list of the key into the temporary list (emptied
    // first, its storage kept) and copies it into the cache's next slot.
    bool AddListBuiltIn(ManagedHandlerTable* table, ManagedTransferKey key, ScriptingClassPtr klass, ManagedFieldCommandCache* cache,
                        uint8_t* depthWarningFlag, ManagedFieldCommandList& temporary)
    {
        using Slot = ManagedFieldCommandCache::Slot;
        // Slots are a fixed array inside the cache, so a full cache refuses the list with an error
        // instead of growing.
        if (cache == nullptr || cache->usedSlots >= ManagedFieldCommandCache::kSlotCount)
        {
            ErrorString(FormatString("Managed field command cache full: no list for visitor kind %d", (int)ManagedKeyKind(key)));
            return false;
        }
        temporary.commands.clear();
        temporary.depthWarningReported = depthWarningFlag ? *depthWarningFlag : 0;
        // Even without a table the slot below is filled, with an empty list. Find then succeeds,
        // so the error appears once for the cache and not on every transfer.
        if (table == nullptr)
            ErrorString(FormatString("No managed field handlers are registered for visitor kind %d: the fields of '%s' are not transferred",
                                     (int)ManagedKeyKind(key), klass ? klass->Name().c_str() : ""));
        else if (klass != nullptr)
        {
            const ManagedTransferClasses core = CurrentTransferClasses();
            ManagedCommandBuilder builder{klass, klass, &core, 0, key, table};
            BuildClassCommands(builder, temporary, false, nullptr);
        }
        Slot& slot = cache->slots[cache->usedSlots++];
        slot.key = key;
        // Copies the commands so that the temporary list keeps its storage for the next key.
        slot.list.commands.assign(temporary.commands.begin(), temporary.commands.end());
        slot.list.depthWarningReported = temporary.depthWarningReported;
        // Once set the flag stays set, and the next list starts from it. If the first of the five
        // lists reports the depth limit, the other four stay quiet about the same class.
        if (depthWarningFlag)
            *depthWarningFlag = *depthWarningFlag ? 1 : temporary.depthWarningReported;
        return true;
    }
}

// Adds a single list with a temporary of its own; Create shares one temporary among its lists
// instead.
bool ManagedFieldCommandCache::AddList(ManagedHandlerTable* table, ManagedTransferKey key, ScriptingClassPtr klass,
                                       ManagedFieldCommandCache* cache, uint8_t* depthWarningFlag)
{
    ManagedFieldCommandList temporary;
    return AddListBuiltIn(table, key, klass, cache, depthWarningFlag, temporary);
}

// Builds the lists for all five standard keys up front, then lets the registered builders add
// theirs. The caller owns the result and gives it back through Destroy.
ManagedFieldCommandCache* ManagedFieldCommandCache::Create(ScriptingClassPtr klass, uint8_t* depthWarningFlag)
{
    void* memory = AllocateWithLabel(sizeof(ManagedFieldCommandCache), kMemMono, 8);
    ManagedFieldCommandCache* cache = new (memory) ManagedFieldCommandCache();
    const ManagedTransferKey keys[] = {kManagedKeyBinaryRead, kManagedKeyBinaryWrite, kManagedKeyTypeTreeBuild, kManagedKeyRemap,
                                       kManagedKeyTypeTreeRead};
    // One temporary list serves the five: it grows once, not once per list.
    ManagedFieldCommandList temporary;
    for (ManagedTransferKey key : keys)
        AddListBuiltIn(ManagedHandlerTableRegistry::Get(key), key, klass, cache, depthWarningFlag, temporary);
    std::vector<ManagedCommandListBuilder> builders;
    {
        // The vector is copied under the lock and the builders run without it, so a builder may
        // itself register or unregister without deadlocking on this mutex.
        std::lock_guard<std::mutex> lock(s_BuildersMutex);
        if (s_Builders != nullptr)
            builders = *s_Builders;
    }
    for (ManagedCommandListBuilder b : builders)
        b(klass, cache, depthWarningFlag);
    return cache;
}

void ManagedFieldCommandCache::Destroy(ManagedFieldCommandCache* cache)
{
    if (cache == nullptr)
        return;
    cache->~ManagedFieldCommandCache();
    FreeWithLabel(cache, kMemMono);
}

// Compares the whole key and not just the kind, so a references-only key does not find the full
// list of the same visitor kind. Null means that no list was built for the key.
const ManagedFieldCommandList* ManagedFieldCommandCache::Find(ManagedTransferKey key) const
{
    for (int32_t i = 0; i < usedSlots; ++i)
        if (slots[i].key == key)
            return &slots[i].list;
    return nullptr;
}

// Creates the class's cache on first use without a lock. Two threads may build one at the same
// time; the exchange lets a single one in and the loser destroys its copy and uses the winner's.
// The installed cache is then shared by all threads and only read here.
const ManagedFieldCommandList* GetManagedFieldCommandList(MonoScriptCache* scriptCache, ManagedTransferKey key, uint8_t* depthWarningFlag)
{
    if (scriptCache == nullptr)
        return nullptr;
    // The acquire load pairs with the exchange below, so a thread that sees the pointer also sees
    // the finished lists.
    void* installed = scriptCache->transferCommands.load(std::memory_order_acquire);
    while (installed == nullptr)
    {
        ManagedFieldCommandCache* built = ManagedFieldCommandCache::Create(scriptCache->klass, depthWarningFlag);
        // A failed exchange writes the installed pointer here, which is not null, so the loop ends
        // after one pass either way.
        void* expected = nullptr;
        if (scriptCache->transferCommands.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            installed = built;
        else
        {
            ManagedFieldCommandCache::Destroy(built);
            installed = expected;
        }
    }
    return static_cast<ManagedFieldCommandCache*>(installed)->Find(key);
}

// ---------------------------------------------------------------------------
// The interpreter and the shared run-time operations

namespace
{
    void RunLoop(ManagedCommandCursor& cursor, ManagedTransferContext& context)
    {
        while (cursor.next < cursor.end)
        {
            const ManagedFieldCommand* command = cursor.next;
            // The cursor moves on before the handler runs, because a handler with sub-commands
            // takes them from the cursor and pushes it further. Advancing afterwards would run
            // those sub-commands on the outer object as well.
            cursor.next = command + 1;
            cursor.remaining = (int32_t)(cursor.end - cursor.next);
            command->handler(command->data, context);
        }
    }
}

// Runs a whole list on one object. The list is only read; all progress is kept in a cursor on the
// stack, so several threads can run the same cached list at once.
void RunManagedFieldCommands(const ManagedFieldCommandList& list, void* visitor, const ManagedObjectPart& part)
{
    const ManagedFieldCommand* first = list.commands.data();
    const int32_t count = (int32_t)list.commands.size();
    ManagedCommandCursor cursor{first, first, first + count, count, count};
    ManagedTransferContext context;
    context.object = part;
    context.cursor = &cursor;
    context.visitor = visitor;
    RunLoop(cursor, context);
}

// Runs a block obtained from TakeSubCommandBlock on the nested value. It leaves the cursor at its
// end, so a block used for several elements has to be rewound before each run.
void RunNestedCommands(ManagedCommandCursor& cursor, void* visitor, const ManagedObjectPart& part)
{
    ManagedTransferContext context;
    context.object = part;
    context.cursor = &cursor;
    context.visitor = visitor;
    RunLoop(cursor, context);
}

// Cuts the nested commands out of the running list and moves the outer cursor past them. With next
// at 5, end at 12 and a count of 3, the block covers 5 to 7 and the outer run resumes at 8 with 4
// remaining. A handler must call this even if it will not run the block.
ManagedCommandCursor TakeSubCommandBlock(const ManagedFieldCommandData& command, ManagedTransferContext& context)
{
    ManagedCommandCursor& running = *context.cursor;
    const int32_t available = (int32_t)(running.end - running.next);
    // Limits the count to what is left, so the block cannot reach past the end of the list.
    const int32_t count = std::min(std::max(command.subCommandCount, 0), available);
    ManagedCommandCursor block{running.next, running.next, running.next + count, count, count};
    running.next += count;
    running.remaining = (int32_t)(running.end - running.next);
    return block;
}

// Returns the object a field refers to, creating and constructing one for a null field. With store
// false the field stays null and the new object is held only by keepAlive in the result.
ManagedObjectPart GetOrCreateFieldObject(ScriptingFieldPtr field, const ManagedObjectPart& part, bool store)
{
    ManagedObjectPart result;
    if (part.base == nullptr || field == nullptr)
        return result;
    ScriptingObjectPtr& slot = ManagedFieldReference(part, field->Offset());
    ScriptingObjectPtr object = slot;
    ScriptingClassPtr klass = ManagedFieldClass(field);
    if (object == nullptr)
    {
        object = ScriptingObjectNew(klass);
        RunScriptingConstructor(object.Get());
        if (store)
            slot = object;
    }
    result.base = object.Get();
    result.klass = klass;
    result.keepAlive = object;
    return result;
}

// Locates the value a nested command works on: a struct is addressed inside its owner, a class
// object is fetched or created and stored in the field. Without an owner a struct gets a temporary
// boxed instance, while a class yields a part with no base.
ManagedObjectPart GetOrCreateNestedValue(const ManagedFieldCommandData& command, const ManagedTransferContext& context)
{
    const ManagedObjectPart& part = context.object;
    ManagedObjectPart result;
    if (part.base != nullptr)
    {
        if (command.isValueType)
        {
            result.isObject = false;
            result.base = part.base;
            result.klass = command.fieldClass;
            // Within a struct the inner field offset still counts a 16-byte header that is not
            // there. A struct embedded at 32 with an inner field at offset 24 gives 24 + 32 - 16 =
            // 40.
            result.embeddedOffset = command.fieldOffset + (part.isObject ? 0 : part.embeddedOffset - 16);
            // The owner is kept alive, since base points into it.
            result.keepAlive = part.keepAlive;
            return result;
        }
        return GetOrCreateFieldObject(command.field, part, true);
    }
    result.klass = command.fieldClass;
    if (command.isValueType)
    {
        result.keepAlive = ScriptingObjectNew(command.fieldClass);
        result.base = result.keepAlive.Get();
    }
    return result;
}

// Gives arrays and lists one interface. For an array the owner of the array reference is the part
// itself; for a list it is the list object, whose items field holds the array.
ManagedListAccessor::ManagedListAccessor(const ManagedObjectPart& part, ScriptingFieldPtr field)
    : m_ArrayField(nullptr), m_ElementClass(nullptr), m_IsList(false), m_ListField(nullptr)
{
    if (field == nullptr)
        return;
    ScriptingClassPtr fieldClass = ManagedFieldClass(field);
    if (field->TypeCode() == mrt::TypeCode::SzArray)
    {
        m_ArrayField = field;
        m_ArrayOwner = part;
        m_ElementClass = fieldClass ? fieldClass->ElementClass() : nullptr;
        return;
    }
    m_IsList = true;
    m_ArrayField = ScriptingClassGetListItemsField(fieldClass);
    // A list made for a null field is not stored yet. SetArray stores it, so a pass that does not
    // write back leaves the field null.
    m_ArrayOwner = GetOrCreateFieldObject(field, part, false);
    m_ListField = field;
    m_ListOwner = part;
    ScriptingClassPtr itemsClass = m_ArrayField ? ManagedFieldClass(m_ArrayField) : nullptr;
    m_ElementClass = itemsClass ? itemsClass->ElementClass() : nullptr;
}

ManagedArrayHolder ManagedListAccessor::GetArray() const
{
    ManagedArrayHolder holder;
    if (m_ArrayOwner.base == nullptr || m_ArrayField == nullptr)
        return holder;
    ScriptingObjectPtr& slot = ManagedFieldReference(m_ArrayOwner, m_ArrayField->Offset());
    if (slot == nullptr)
        return holder;
    holder.array = ScriptingArrayPtr(static_cast<mrt::ArrayBase*>(slot.Get()));
    // A list's own count is used because its items array is usually longer: with 8 slots and 3
    // items the holder must say 3.
    if (m_IsList)
        std::memcpy(&holder.count, static_cast<char*>(m_ArrayOwner.base) + 24, sizeof(int32_t));
    else
        holder.count = holder.array->Length();
    // A count beyond the items would be read past the array.
    holder.count = std::min(std::max(holder.count, 0), holder.array->Length());
    return holder;
}

// Stores the array and, for a list, its count, and only then puts the list object into its field.
// A list created by the constructor thus becomes visible already filled.
void ManagedListAccessor::SetArray(const ManagedArrayHolder& holder) const
{
    if (m_ArrayOwner.base == nullptr || m_ArrayField == nullptr)
        return;
    ManagedFieldReference(m_ArrayOwner, m_ArrayField->Offset()) = ScriptingObjectPtr(holder.array);
    if (!m_IsList)
        return;
    const int32_t count = holder.count < 0 ? 0 : holder.count;
    std::memcpy(static_cast<char*>(m_ArrayOwner.base) + 24, &count, sizeof(int32_t));
    if (m_ListOwner.base != nullptr && m_ListField != nullptr)
        ManagedFieldReference(m_ListOwner, m_ListField->Offset()) = m_ArrayOwner.keepAlive;
}

// The space one element takes in an array: the full value for structs and primitives, a pointer
// for references, 0 without a class.
int32_t ManagedValueSize(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return 0;
    return klass->IsValueType() ? klass->ValueSize() : (int32_t)sizeof(void*);
}

void ResizeManagedArrayHolder(ManagedArrayHolder& holder, ScriptingClassPtr elementClass, int32_t count)
{
    // An array of the right length is kept, so its elements and the objects in them are reused.
    // Any other length gets a new array and the old elements are not copied over.
    if (holder.count == count && holder.array != nullptr)
        return;
    holder.array = ScriptingArrayNew(elementClass, ManagedValueSize(elementClass), count < 0 ? 0 : count);
    // A failed allocation sets the count to -1, which keeps RunManagedArrayField from storing the
    // holder back.
    holder.count = holder.array ? count : -1;
}

// Runs the element handler of an array or list command on a holder taken from the field.
// emptyWhenMissing gives the handler a zero-length array in place of null, and writeBack decides
// whether the result, such as a new array, reaches the field.
void RunManagedArrayField(const ManagedFieldCommandData& command, ManagedTransferContext& context, bool emptyWhenMissing,
                          bool writeBack)
{
    ManagedListAccessor accessor(context.object, command.field);
    ManagedArrayHolder holder;
    if (context.object.base != nullptr)
        holder = accessor.GetArray();
    if (emptyWhenMissing && holder.array == nullptr)
    {
        holder.array = ScriptingArrayNew(command.transferClass, ManagedValueSize(command.transferClass), 0);
        holder.count = 0;
    }
    // The context is copied to add the holder, but the cursor pointer in it is shared.
    // Sub-commands the element handler takes are therefore skipped in the outer run too.
    ManagedTransferContext extended = context;
    extended.holder = &holder;
    command.elementHandler(command, extended);
    if (writeBack && holder.count != -1)
        accessor.SetArray(holder);
}

// Points the shared sub-command block at one element. Rewinding comes first, because the run over
// the previous element left the block at its end.
ManagedObjectPart NestedArrayIterator::SelectElement(int32_t index)
{
    m_Index = index;
    m_Block.next = m_Block.first;
    m_Block.remaining = m_Block.total;
    ManagedObjectPart part;
    part.klass = m_ElementClass;
    mrt::ArrayBase* array = m_Holder.array.Get();
    // With no array or an index out of range the part has a class but no base, so there is no
    // element to address.
    if (array == nullptr || index < 0 || index >= array->Length())
        return part;
    if (m_ElementClass->IsValueType())
    {
        part.isObject = false;
        part.base = array;
        // Struct elements lie side by side in the array: index 3 with 12-byte elements is 36 bytes
        // behind the start of the data.
        part.embeddedOffset = (int32_t)mrt::ArrayBase::kDataOffset + index * ManagedValueSize(m_ElementClass);
        part.keepAlive = ScriptingObjectPtr(m_Holder.array);
        return part;
    }
    ScriptingObjectPtr element = array->GetReference(index);
    // Null class elements are replaced by new constructed objects stored in the array, so the
    // commands have an object to work on.
    if (element == nullptr)
    {
        element = ScriptingObjectNew(m_ElementClass);
        RunScriptingConstructor(element.Get());
        array->SetReference(index, element);
    }
    part.base = element.Get();
    part.keepAlive = element;
    return part;
}

void InvokeSerializationCallback(const ManagedFieldCommandData& command, const ManagedObjectPart& part)
{
    if (command.callbackMethod == nullptr || part.base == nullptr)
        return;
    // A struct is called in place: its data less the 16-byte header.
    void* target = part.isObject ? part.base : static_cast<char*>(part.base) + part.embeddedOffset - 16;
    ScriptingExceptionPtr exception;
    // An exception thrown by the script is caught here and logged below; the remaining commands
    // still run.
    command.callbackMethod->Invoke(target, nullptr, &exception);
    if (exception)
        LogScriptingException(exception, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Entry points

void TransferManagedFieldsWithKey(ManagedTransferKey key, void* visitor, mrt::Object* instance, ScriptingClassPtr klass,
                                  MonoScriptCache* cache)
{
    if (instance == nullptr || klass == nullptr)
        return;
    uint8_t depthWarning = 0;
    ManagedObjectPart part;
    part.base = instance;
    part.klass = klass;
    // Holds a reference to the instance for the whole transfer, during which script callbacks and
    // constructors may run.
    part.keepAlive = ScriptingObjectPtr(instance);
    const ManagedFieldCommandList* list = GetManagedFieldCommandList(cache, key, &depthWarning);
    if (list != nullptr)
    {
        RunManagedFieldCommands(*list, visitor, part);
        return;
    }
    // Used when there is no script cache or when the cache has no list for the key. The list is
    // built for this call alone, so repeated transfers pay for the build each time.
    ManagedFieldCommandList temporary;
    BuildManagedFieldCommandList(klass, key, temporary);
    RunManagedFieldCommands(temporary, visitor, part);
}

// The overloads tie each visitor type to its key. The visitor travels on as void* and is cast back
// by the handlers of that key, so a key paired with another visitor type would misread it.
void TransferManagedFields(BinaryWriteVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    TransferManagedFieldsWithKey(kManagedKeyBinaryWrite, &visitor, instance, klass, cache);
}
void TransferManagedFields(BinaryReadVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    TransferManagedFieldsWithKey(kManagedKeyBinaryRead, &visitor, instance, klass, cache);
}
void TransferManagedFields(PPtrRemapVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    TransferManagedFieldsWithKey(kManagedKeyRemap, &visitor, instance, klass, cache);
}
void TransferManagedFields(TypeTreeBuildVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    TransferManagedFieldsWithKey(kManagedKeyTypeTreeBuild, &visitor, instance, klass, cache);
}
void TransferManagedFields(TypeTreeReadVisitor& visitor, mrt::Object* instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    TransferManagedFieldsWithKey(kManagedKeyTypeTreeRead, &visitor, instance, klass, cache);
}
