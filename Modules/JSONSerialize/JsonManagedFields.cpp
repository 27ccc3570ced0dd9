/*
 * Moves values between managed fields and the JSON visitors, and registers the module that makes
 * this available. Plain values go through VisitPlainKind, which turns a runtime kind into a native
 * type; strings and object references take their own paths because they are managed objects.
 * Initialization registers two hooks: one creates the read and write handler tables when managed
 * assemblies have loaded, the other adds a read and a write command list for a class.
 * JsonReadManagedObject and JsonWriteManagedObject then transfer an object's fields under the
 * matching key. Cleanup removes both hooks, and an atomic flag keeps the two steps paired.
 */
#include "Modules/JSONSerialize/JsonManagedFields.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Modules/IMGUI/GUIValueMarshal.h"
#include "Modules/IMGUI/RectOffset.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Geometry/BoundsInt.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Mono/Serialization/ManagedMarshal.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/PropertyName.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/serialize/BitField.h"

namespace
{
    // Calls f with a null pointer of the kind's native type; false for kinds
    // that are not plain values.
    template<class F>
    bool VisitPlainKind(JsonManagedKind kind, F&& f)
    {
        switch (kind)
        {
// The pointer only carries a type and must not be dereferenced. For kJsonKindInt16 the callback
// gets an int16_t*, from which the callers below derive Native = int16_t.
#define VZ_JSON_PLAIN(Kind, Type) \
    case Kind:                    \
        f(static_cast<Type*>(nullptr)); \
        return true;
            VZ_JSON_PLAIN(kJsonKindInt32, int32_t)
            VZ_JSON_PLAIN(kJsonKindByte, uint8_t)
            VZ_JSON_PLAIN(kJsonKindSingle, float)
            VZ_JSON_PLAIN(kJsonKindVector3, Vector3f)
            VZ_JSON_PLAIN(kJsonKindVector3Int, int3_storage)
            VZ_JSON_PLAIN(kJsonKindVector2, Vector2f)
            VZ_JSON_PLAIN(kJsonKindVector2Int, int2_storage)
            VZ_JSON_PLAIN(kJsonKindQuaternion, Quaternionf)
            VZ_JSON_PLAIN(kJsonKindColor, ColorRGBAf)
            VZ_JSON_PLAIN(kJsonKindBounds, AABB)
            VZ_JSON_PLAIN(kJsonKindBoundsInt, BoundsInt)
            VZ_JSON_PLAIN(kJsonKindInt16, int16_t)
            VZ_JSON_PLAIN(kJsonKindInt64, int64_t)
            VZ_JSON_PLAIN(kJsonKindUInt16, uint16_t)
            VZ_JSON_PLAIN(kJsonKindVector4, Vector4f)
            VZ_JSON_PLAIN(kJsonKindRect, Rectf)
            VZ_JSON_PLAIN(kJsonKindRectInt, RectInt)
            VZ_JSON_PLAIN(kJsonKindMatrix4x4, Matrix4x4f)
            VZ_JSON_PLAIN(kJsonKindColor32, ColorRGBA32)
            VZ_JSON_PLAIN(kJsonKindLayerMask, BitField)
            VZ_JSON_PLAIN(kJsonKindPropertyName, PropertyName)
            VZ_JSON_PLAIN(kJsonKindSByte, int8_t)
            VZ_JSON_PLAIN(kJsonKindUInt32, uint32_t)
            VZ_JSON_PLAIN(kJsonKindUInt64, uint64_t)
            VZ_JSON_PLAIN(kJsonKindDouble, double)
#undef VZ_JSON_PLAIN
            default:
                // f has not been called, so a caller's result keeps its starting value. Strings
                // end up here, which is why the array functions handle them before visiting.
                return false;
        }
    }

    // Address of element 0, from which an array of plain values is copied or viewed as one block.
    void* ArrayData(mrt::ArrayBase* array, int32_t elementBytes)
    {
        return ScriptingArrayElementPtr(array, 0, elementBytes);
    }

    // A new array of the element class unless the holder's has the length;
    // false when no array could be made or its elements are not `elementBytes`
    // wide (a managed struct that does not match the native value).
    bool FitHolder(ManagedArrayHolder& holder, ScriptingClassPtr elementClass, int32_t elementBytes, size_t count)
    {
        ResizeManagedArrayHolder(holder, elementClass, (int32_t)count);
        // Callers copy count * sizeof(Native) bytes in one go. With 4-byte elements and an 8-byte
        // native value, that copy would run past the end of the array, so a width mismatch is
        // refused.
        return holder.array && holder.array->ElementSize() == elementBytes;
    }

    // The ids of one reference object: the file id as the instance id, or
    // the pair mapped through the persistent manager under flag 0x1.
    InstanceID ReadReferenceID(JsonReadVisitor& visitor)
    {
        // Both start at zero, so a member the visitor does not fill in counts as 0, and without
        // the flag a missing m_FileID means no object.
        int32_t fileID = 0;
        int64_t pathID = 0;
        visitor.Transfer(fileID, "m_FileID", kPPtrFieldMetaFlags);
        visitor.Transfer(pathID, "m_PathID", kPPtrFieldMetaFlags);
        if ((visitor.GetFlags() & kJsonReferencesAsFileAndPathID) != 0)
            return MapFileAndPathIDToInstanceID(fileID, pathID);
        // Without the flag the path id is read but plays no part in the result.
        return fileID;
    }

    // The counterpart of ReadReferenceID, and both sides need the same flag. Without it, id 42 is
    // written as m_FileID 42 and m_PathID 0, and reads back as 42; with it, the two members hold
    // the mapped file index and the identifier in that file.
    void WriteReferenceID(JsonWriteVisitor& visitor, InstanceID id)
    {
        int32_t fileID = id;
        int64_t pathID = 0;
        if ((visitor.GetFlags() & kJsonReferencesAsFileAndPathID) != 0)
        {
            LocalSerializedObjectIdentifier local = MapInstanceIDToFileAndPathID(id);
            fileID = local.localSerializedFileIndex;
            pathID = local.localIdentifierInFile;
        }
        visitor.Transfer(fileID, "m_FileID", kPPtrFieldMetaFlags);
        visitor.Transfer(pathID, "m_PathID", kPPtrFieldMetaFlags);
    }

    // No component of this module requires another.
    ModuleComponentRequirements s_Requirements = {nullptr, 0};
    // Set by JsonSerializeModuleInitialize and cleared by JsonSerializeModuleCleanup, so repeated
    // calls of either do nothing.
    std::atomic<bool> s_ModuleInitialized{false};
}

const JsonManagedTypeRow* GetJsonManagedTypeRows(size_t& count)
{
    count = kJsonManagedTypeRowCount;
    return kJsonManagedTypeRows;
}

// Returns the first row with this kind, or null when the table has none, so callers have to test
// the result.
const JsonManagedTypeRow* FindJsonManagedTypeRow(JsonManagedKind kind)
{
    for (const JsonManagedTypeRow& row : kJsonManagedTypeRows)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// Reads straight into address, which must point at storage of the kind's native type. Returns what
// the visitor reports, or false for a kind that VisitPlainKind does not know.
bool JsonReadManagedField(JsonReadVisitor& visitor, JsonManagedKind kind, void* address, const char* name,
                          uint32_t metaFlags)
{
    bool didRead = false;
    VisitPlainKind(kind, [&](auto* tag) {
        typedef std::remove_pointer_t<decltype(tag)> Native;
        didRead = visitor.Transfer(*static_cast<Native*>(address), name, metaFlags);
    });
    return didRead;
}

void JsonWriteManagedField(JsonWriteVisitor& visitor, JsonManagedKind kind, void* address, const char* name,
                           uint32_t metaFlags)
{
    // For a kind that is not a plain value the lambda never runs and nothing is written, without
    // any report.
    VisitPlainKind(kind, [&](auto* tag) {
        typedef std::remove_pointer_t<decltype(tag)> Native;
        visitor.Transfer(*static_cast<Native*>(address), name, metaFlags);
    });
}

// The result says whether the field was read, not whether the array was stored: it is true even
// when FitHolder refuses the array. When it is false the holder has not been touched.
bool JsonReadManagedArray(JsonReadVisitor& visitor, JsonManagedKind kind, ScriptingClassPtr elementClass,
                          ManagedArrayHolder& holder, const char* name, uint32_t metaFlags)
{
    if (kind == kJsonKindString)
    {
        std::vector<core::string> texts;
        visitor.Transfer(texts, name, metaFlags);
        if (!visitor.DidRead())
            return false;
        // String elements are references, so the expected element width is that of a pointer.
        if (!FitHolder(holder, elementClass, (int32_t)sizeof(void*), texts.size()))
            return true;
        // Each text becomes a new managed string stored in its own slot; unlike plain values, the
        // elements cannot be copied as a block. The explicit length keeps zero characters inside a
        // text.
        for (size_t i = 0; i < texts.size(); ++i)
            ScriptingArraySetReference(holder.array.Get(), (int32_t)i,
                                       ScriptingStringNewWithLength(texts[i].data(), texts[i].size()).Get());
        return true;
    }
    bool didRead = false;
    VisitPlainKind(kind, [&](auto* tag) {
        typedef std::remove_pointer_t<decltype(tag)> Native;
        // The values are read into a native array first, so the holder changes only once the
        // visitor confirms the read.
        dynamic_array<Native> temporary(kMemTempAlloc);
        visitor.Transfer(temporary, name, metaFlags);
        if (!visitor.DidRead())
            return;
        didRead = true;
        // An empty JSON array still goes through FitHolder, which fits the holder to length 0;
        // only the copy is skipped.
        if (FitHolder(holder, elementClass, (int32_t)sizeof(Native), temporary.size()) && !temporary.empty())
            std::memcpy(ArrayData(holder.array.Get(), (int32_t)sizeof(Native)), temporary.data(),
                        temporary.size() * sizeof(Native));
    });
    return didRead;
}

void JsonWriteManagedArray(JsonWriteVisitor& visitor, JsonManagedKind kind, const ManagedArrayHolder& holder,
                           const char* name, uint32_t metaFlags)
{
    // A null array or a negative count is written as zero elements. The length comes from
    // holder.count, not from the array itself.
    const size_t count = holder.array && holder.count > 0 ? (size_t)holder.count : 0;
    if (kind == kJsonKindString)
    {
        // Strings are converted into native copies first, since the visitor takes UTF-8 text and
        // not managed strings.
        std::vector<core::string> texts(count);
        for (size_t i = 0; i < count; ++i)
        {
            mrt::Object* element = static_cast<mrt::Object*>(
                *static_cast<mrt::Object**>(ScriptingArrayElementPtrRef(holder.array.Get(), (int32_t)i)));
            texts[i] = ScriptingStringToUTF8(static_cast<mrt::String*>(element));
        }
        visitor.Transfer(texts, name, metaFlags);
        return;
    }
    VisitPlainKind(kind, [&](auto* tag) {
        typedef std::remove_pointer_t<decltype(tag)> Native;
        // Elements of another width than the native value are not read.
        const bool fits = count != 0 && holder.array->ElementSize() == (int32_t)sizeof(Native);
        // The view points into the managed array, so no elements are copied here. When the widths
        // differ it is null with count 0, and the field is still transferred, as an empty array.
        JsonArrayView<Native> view{fits ? static_cast<Native*>(ArrayData(holder.array.Get(), (int32_t)sizeof(Native))) : nullptr,
                                   fits ? count : 0};
        visitor.Transfer(view, name, metaFlags);
    });
}

// The buffer has a fixed size, so its length never follows the JSON. For a 12-byte buffer of
// int32_t the capacity is 3: five JSON elements store the first three, and two elements leave the
// third value as it was.
void JsonReadManagedFixedBuffer(JsonReadVisitor& visitor, JsonManagedKind kind, void* buffer, int32_t bufferBytes,
                                const char* name, uint32_t metaFlags)
{
    VisitPlainKind(kind, [&](auto* tag) {
        typedef std::remove_pointer_t<decltype(tag)> Native;
        dynamic_array<Native> temporary(kMemTempAlloc);
        visitor.Transfer(temporary, name, metaFlags);
        // The division drops a partial element at the end: 10 bytes hold two int32_t values. Zero
        // or negative sizes give capacity 0, and nothing is copied.
        const size_t capacity = bufferBytes > 0 ? (size_t)bufferBytes / sizeof(Native) : 0;
        const size_t count = temporary.size() < capacity ? temporary.size() : capacity;
        if (count != 0)
            std::memcpy(buffer, temporary.data(), count * sizeof(Native));
    });
}

void JsonWriteManagedFixedBuffer(JsonWriteVisitor& visitor, JsonManagedKind kind, void* buffer, int32_t bufferBytes,
                                 const char* name, uint32_t metaFlags)
{
    VisitPlainKind(kind, [&](auto* tag) {
        typedef std::remove_pointer_t<decltype(tag)> Native;
        // No element count is kept beside the buffer, so the whole capacity is written, including
        // elements that were never set.
        JsonArrayView<Native> view{static_cast<Native*>(buffer),
                                   bufferBytes > 0 ? (size_t)bufferBytes / sizeof(Native) : 0};
        visitor.Transfer(view, name, metaFlags);
    });
}

// The managed string is created only after the text was read, so on false the field keeps its old
// value.
bool JsonReadManagedString(JsonReadVisitor& visitor, ScriptingObjectPtr& field, const char* name, uint32_t metaFlags)
{
    core::string text(kMemString);
    if (!visitor.Transfer(text, name, metaFlags))
        return false;
    // "\u0000" inside the text is kept.
    field = ScriptingObjectPtr(ScriptingStringNewWithLength(text.data(), text.size()));
    return true;
}

void JsonWriteManagedString(JsonWriteVisitor& visitor, mrt::String* value, const char* name, uint32_t metaFlags)
{
    core::string text = ScriptingStringToUTF8(value);
    visitor.Transfer(text, name, metaFlags);
}

// Used for single references and also handed to ArrayToManaged as its resolver, so array elements
// follow the same rules as fields.
ScriptingObjectPtr JsonResolveObjectReference(int32_t id, ScriptingClassPtr fieldClass, uint32_t transferFlags,
                                              const char* fieldName)
{
    // Id 0 stands for no object in both reference modes, so it is settled before any lookup.
    if (id == 0)
        return nullptr;
    // A bare id comes from the text itself: it may name only a loaded object.
    // Ids mapped from (file id, path id) came through the persistent manager.
    if ((transferFlags & kJsonReferencesAsFileAndPathID) == 0 && FindObjectInRegistry(id) == nullptr)
        return nullptr;
    return ManagedObjectForInstanceID(id, fieldClass, transferFlags, fieldName);
}

bool JsonReadObjectReference(JsonReadVisitor& visitor, ScriptingClassPtr fieldClass, ScriptingObjectPtr& field,
                             const char* name, uint32_t metaFlags)
{
    // Stays 0, and so resolves to null, unless the reader fills it in.
    InstanceID id = 0;
    // The lambda only collects the id while the visitor stands on the reference; the object is
    // looked up after the visitor has returned. If the field was not read, the field keeps its old
    // value.
    if (!visitor.TransferWithReader(name, "PPtr<$>", metaFlags, [&] { id = ReadReferenceID(visitor); }))
        return false;
    field = JsonResolveObjectReference(id, fieldClass, visitor.GetFlags(), name);
    return true;
}

void JsonWriteObjectReference(JsonWriteVisitor& visitor, mrt::Object* value, const char* name, uint32_t metaFlags)
{
    // The text stores an id and none of the object's own data. The id is taken before the
    // transfer, and WriteReferenceID decides how it is split.
    const InstanceID id = GetInstanceIDFromScriptingWrapper(value);
    visitor.TransferWithWriter(name, metaFlags, [&] { WriteReferenceID(visitor, id); });
}

bool JsonReadObjectReferenceArray(JsonReadVisitor& visitor, ScriptingClassPtr elementClass,
                                  ManagedArrayHolder& holder, const char* name, uint32_t metaFlags)
{
    // Gathers ids only. Managed objects are resolved together by ArrayToManaged, once the visitor
    // has finished with the node.
    dynamic_array<ManagedObjectReferenceRecord> records(kMemTempAlloc);
    const bool found = visitor.TransferWithReader(name, "vector", metaFlags, [&] {
        const JsonReadValue* node = visitor.GetCurrentNode();
        // A JSON null gives no records and is not reported, unlike any other value that is not an
        // array.
        if (node->IsNull())
            return;
        if (!node->IsArray())
        {
            JsonReadVisitor::ReportUnexpectedNodeType();
            return;
        }
        // Sized once before the loop, so record i belongs to element i and the JSON order is kept.
        records.resize_initialized(node->Size());
        for (rapidjson::SizeType i = 0; i < node->Size(); ++i)
        {
            // ReadReferenceID looks up its members from the visitor's current node, so the visitor
            // has to be moved to each element by hand.
            visitor.SetCurrentNode(&(*node)[i]);
            visitor.SetCurrentTypeName("PPtr<$>");
            records[i].instanceID = ReadReferenceID(visitor);
        }
        // Puts back the node and type name that were current before the loop; otherwise the
        // visitor would be left on the last element.
        visitor.SetCurrentNode(node);
        visitor.SetCurrentTypeName("vector");
    });
    if (!found)
        return false;
    // Runs for an empty record list too, so a null or mistyped node reaches the holder as zero
    // references, provided the visitor reported the field as found.
    ObjectReferenceMarshal::ArrayToManaged(records, holder, elementClass, visitor.GetFlags(), name, &JsonResolveObjectReference);
    return true;
}

void JsonWriteObjectReferenceArray(JsonWriteVisitor& visitor, const ManagedArrayHolder& holder, const char* name,
                                   uint32_t metaFlags)
{
    const int32_t count = holder.array && holder.count > 0 ? holder.count : 0;
    visitor.TransferWithWriter(name, metaFlags, [&] {
        // Done before the loop, so that a null or empty holder still writes an empty array.
        visitor.GetCurrentNode()->SetArray();
        for (int32_t i = 0; i < count; ++i)
        {
            // The call returns the address of the slot; the object reference is read out of it.
            mrt::Object* element = *static_cast<mrt::Object**>(ScriptingArrayElementPtrRef(holder.array.Get(), i));
            JsonWriteObjectReference(visitor, element, "data", 0);
        }
    });
}

const char* JsonNestedTypeName(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingClassGetName(klass) : "Generic Mono";
}

// Reading never runs a before-serialize callback. Any other callback runs unless
// kDontRunSerializationCallbacks is set.
bool JsonReadRunsCallback(uint32_t transferFlags, bool beforeSerializeMarker)
{
    return !beforeSerializeMarker && (transferFlags & kDontRunSerializationCallbacks) == 0;
}

// Writing never runs an after-deserialize callback, whatever the flags.
// kDontRunSerializationCallbacks holds back only a before-serialize callback; with neither marker
// the result is true even when the flag is set.
bool JsonWriteRunsCallback(uint32_t transferFlags, bool beforeSerializeMarker, bool afterDeserializeMarker)
{
    if (afterDeserializeMarker)
        return false;
    return !(beforeSerializeMarker && (transferFlags & kDontRunSerializationCallbacks) != 0);
}

void JsonWriteManagedObject(JsonWriteVisitor& visitor, mrt::Object* object, ScriptingClassPtr klass,
                            MonoScriptCache* cache)
{
    // The key selects the command list added by AddJsonCommandLists. The visitor is passed by
    // address, so the fields are written into the caller's document.
    TransferManagedFieldsWithKey(kManagedKeyJsonWrite, &visitor, object, klass, cache);
}

void JsonReadManagedObject(JsonReadVisitor& visitor, mrt::Object* object, ScriptingClassPtr klass,
                           MonoScriptCache* cache)
{
    TransferManagedFieldsWithKey(kManagedKeyJsonRead, &visitor, object, klass, cache);
}

void CreateJsonReadHandlerTable()
{
    CreateManagedHandlerTable(kManagedVisitorJsonRead, &RegisterJsonReadManagedHandlers);
}

void CreateJsonWriteHandlerTable()
{
    CreateManagedHandlerTable(kManagedVisitorJsonWrite, &RegisterJsonWriteManagedHandlers);
}

// Registered as the callback for loaded managed assemblies, so both tables are made anew on each
// such event.
void RegisterJsonManagedHandlers()
{
    CreateJsonReadHandlerTable();
    CreateJsonWriteHandlerTable();
}

// Adds one list for reading and one for writing to the same cache. The lists are built from the
// handler tables, which therefore have to be created before this runs. Both calls share the
// caller's depth warning flag.
void AddJsonCommandLists(ScriptingClassPtr klass, ManagedFieldCommandCache* cache, uint8_t* depthWarningFlag)
{
    ManagedFieldCommandCache::AddList(ManagedHandlerTableRegistry::Get(kManagedKeyJsonRead), kManagedKeyJsonRead, klass, cache,
                                      depthWarningFlag);
    ManagedFieldCommandCache::AddList(ManagedHandlerTableRegistry::Get(kManagedKeyJsonWrite), kManagedKeyJsonWrite, klass, cache,
                                      depthWarningFlag);
}

void JsonSerializeModuleRegistration()
{
    // Once per module record: a restarted engine has a fresh record and
    // needs the module again.
    const ModuleComponentRequirements* requirements = JSONSerializeModule::GetModuleComponentRequirements();
    // The address of s_Requirements identifies the module in the record, so a second registration
    // against the same record stops here.
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == requirements)
            return;
    RegisterModuleLifecycle(requirements, &JSONSerializeModule::ModuleLifecycleNoOp, &JsonSerializeModuleInitialize,
                            &JsonSerializeModuleCleanup);
}

// Returns the same static object on every call, which the search in
// JsonSerializeModuleRegistration relies on; a fresh object each time would never be found again.
const ModuleComponentRequirements* JSONSerializeModule::GetModuleComponentRequirements()
{
    s_Requirements.requirements = nullptr;
    s_Requirements.count = 0;
    return &s_Requirements;
}

// Fills the one lifecycle slot for which this module has no work.
void JSONSerializeModule::ModuleLifecycleNoOp()
{
}

void JsonSerializeModuleInitialize()
{
    // exchange sets the flag and returns its old value in one step, so of several callers just one
    // goes on to register the hooks. After a cleanup the next call registers them again.
    if (s_ModuleInitialized.exchange(true))
        return;
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Register(&RegisterJsonManagedHandlers);
    RegisterManagedCommandListBuilder(&AddJsonCommandLists);
    RegisterJsonUtilityBindings();
}

void JsonSerializeModuleCleanup()
{
    // Does nothing unless an initialization came before, so hooks that were never registered are
    // not removed.
    if (!s_ModuleInitialized.exchange(false))
        return;
    // Must name the same functions as JsonSerializeModuleInitialize; a hook added there needs its
    // removal here.
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Unregister(&RegisterJsonManagedHandlers);
    UnregisterManagedCommandListBuilder(&AddJsonCommandLists);
}

// Turns true as initialization begins, before the hooks are registered, and false as cleanup
// begins, before they are removed.
bool IsJsonSerializeModuleInitialized()
{
    return s_ModuleInitialized.load();
}
