#include "Modules/JSONSerialize/JsonManagedFields.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Modules/IMGUI/RectOffset.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Geometry/BoundsInt.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/PropertyName.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/serialize/BitField.h"

namespace
{
    const JsonManagedTypeRow kRows[] = {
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
    constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

    std::atomic<ScriptingClassPtr> s_RowClasses[kRowCount + 1];

    // Calls f with a null pointer of the kind's native type; false for kinds
    // that are not plain values.
    template<class F>
    bool VisitPlainKind(JsonManagedKind kind, F&& f)
    {
        switch (kind)
        {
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
                return false;
        }
    }

    void* ArrayData(mrt::ArrayBase* array, int32_t elementBytes)
    {
        return ScriptingArrayElementPtr(array, 0, elementBytes);
    }

    // A new array of the element class unless the holder's has the length;
    // false when no array could be made (the holder is then empty).
    bool FitHolder(JsonManagedArrayHolder& holder, ScriptingClassPtr elementClass, int32_t elementBytes, size_t count)
    {
        if (!holder.array || holder.count != (int32_t)count)
        {
            holder.array = ScriptingArrayNew(elementClass, elementBytes, (int32_t)count);
            holder.count = holder.array ? (int32_t)count : 0;
        }
        return (bool)holder.array;
    }

    // The ids of one reference object: the file id as the instance id, or
    // the pair mapped through the persistent manager under flag 0x1.
    InstanceID ReadReferenceID(JsonReadVisitor& visitor)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        visitor.Transfer(fileID, "m_FileID", kPPtrFieldMetaFlags);
        visitor.Transfer(pathID, "m_PathID", kPPtrFieldMetaFlags);
        if ((visitor.GetFlags() & kJsonReferencesAsFileAndPathID) != 0)
            return MapFileAndPathIDToInstanceID(fileID, pathID);
        return fileID;
    }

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

    JsonManagedFieldsWriter s_Writer = nullptr;
    JsonManagedFieldsReader s_Reader = nullptr;

    // The module's descriptor: two zero words.
    const void* const s_ModuleDescriptor[2] = {nullptr, nullptr};
    // The registered-phase callback of the module has nothing to do.
    void JsonSerializeModuleRegistered() {}
    std::atomic<bool> s_ModuleInitialized{false};
}

const JsonManagedTypeRow* GetJsonManagedTypeRows(size_t& count)
{
    count = kRowCount;
    return kRows;
}

const JsonManagedTypeRow* FindJsonManagedTypeRow(JsonManagedKind kind)
{
    for (const JsonManagedTypeRow& row : kRows)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

bool IsJsonPlainKind(JsonManagedKind kind)
{
    return VisitPlainKind(kind, [](auto*) {});
}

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
    VisitPlainKind(kind, [&](auto* tag) {
        typedef std::remove_pointer_t<decltype(tag)> Native;
        visitor.Transfer(*static_cast<Native*>(address), name, metaFlags);
    });
}

bool JsonReadManagedArray(JsonReadVisitor& visitor, JsonManagedKind kind, ScriptingClassPtr elementClass,
                          JsonManagedArrayHolder& holder, const char* name, uint32_t metaFlags)
{
    if (kind == kJsonKindString)
    {
        std::vector<core::string> texts;
        visitor.Transfer(texts, name, metaFlags);
        if (!visitor.DidRead())
            return false;
        if (!FitHolder(holder, elementClass, (int32_t)sizeof(void*), texts.size()))
            return true;
        for (size_t i = 0; i < texts.size(); ++i)
            ScriptingArraySetReference(holder.array.Get(), (int32_t)i, ScriptingStringNew(texts[i].c_str()).Get());
        return true;
    }
    bool didRead = false;
    VisitPlainKind(kind, [&](auto* tag) {
        typedef std::remove_pointer_t<decltype(tag)> Native;
        dynamic_array<Native> temporary(kMemTempAlloc);
        visitor.Transfer(temporary, name, metaFlags);
        if (!visitor.DidRead())
            return;
        didRead = true;
        if (FitHolder(holder, elementClass, (int32_t)sizeof(Native), temporary.size()) && !temporary.empty())
            std::memcpy(ArrayData(holder.array.Get(), (int32_t)sizeof(Native)), temporary.data(),
                        temporary.size() * sizeof(Native));
    });
    return didRead;
}

void JsonWriteManagedArray(JsonWriteVisitor& visitor, JsonManagedKind kind, const JsonManagedArrayHolder& holder,
                           const char* name, uint32_t metaFlags)
{
    const size_t count = holder.array ? (size_t)holder.count : 0;
    if (kind == kJsonKindString)
    {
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
        JsonArrayView<Native> view{
            count != 0 ? static_cast<Native*>(ArrayData(holder.array.Get(), (int32_t)sizeof(Native))) : nullptr, count};
        visitor.Transfer(view, name, metaFlags);
    });
}

void JsonReadManagedFixedBuffer(JsonReadVisitor& visitor, JsonManagedKind kind, void* buffer, int32_t bufferBytes,
                                const char* name, uint32_t metaFlags)
{
    VisitPlainKind(kind, [&](auto* tag) {
        typedef std::remove_pointer_t<decltype(tag)> Native;
        dynamic_array<Native> temporary(kMemTempAlloc);
        visitor.Transfer(temporary, name, metaFlags);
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
        JsonArrayView<Native> view{static_cast<Native*>(buffer),
                                   bufferBytes > 0 ? (size_t)bufferBytes / sizeof(Native) : 0};
        visitor.Transfer(view, name, metaFlags);
    });
}

bool JsonReadManagedString(JsonReadVisitor& visitor, ScriptingStringPtr& field, const char* name, uint32_t metaFlags)
{
    core::string text(kMemString);
    if (!visitor.Transfer(text, name, metaFlags))
        return false;
    field = ScriptingStringNew(text.c_str());
    return true;
}

void JsonWriteManagedString(JsonWriteVisitor& visitor, mrt::String* value, const char* name, uint32_t metaFlags)
{
    core::string text = ScriptingStringToUTF8(value);
    visitor.Transfer(text, name, metaFlags);
}

ScriptingObjectPtr JsonResolveObjectReference(InstanceID id, ScriptingClassPtr fieldClass, uint32_t transferFlags)
{
    if (id == 0)
        return nullptr;
    // Ids mapped from (file id, path id) came through the persistent manager.
    if ((transferFlags & kJsonReferencesAsFileAndPathID) != 0)
        return ScriptingWrapperForInstanceIDWithFlags(id, transferFlags);
    Object* object = FindObjectInRegistry(id);
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
    if (!wrapper || (fieldClass != nullptr && !fieldClass->IsInstance(wrapper.Get())))
        return nullptr;
    return wrapper;
}

bool JsonReadObjectReference(JsonReadVisitor& visitor, ScriptingClassPtr fieldClass, ScriptingObjectPtr& field,
                             const char* name, uint32_t metaFlags)
{
    InstanceID id = 0;
    if (!visitor.TransferWithReader(name, "PPtr<$>", metaFlags, [&] { id = ReadReferenceID(visitor); }))
        return false;
    field = JsonResolveObjectReference(id, fieldClass, visitor.GetFlags());
    return true;
}

void JsonWriteObjectReference(JsonWriteVisitor& visitor, mrt::Object* value, const char* name, uint32_t metaFlags)
{
    const InstanceID id = GetInstanceIDFromScriptingWrapper(value);
    visitor.TransferWithWriter(name, metaFlags, [&] { WriteReferenceID(visitor, id); });
}

bool JsonReadObjectReferenceArray(JsonReadVisitor& visitor, ScriptingClassPtr elementClass,
                                  JsonManagedArrayHolder& holder, const char* name, uint32_t metaFlags)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    const bool found = visitor.TransferWithReader(name, "vector", metaFlags, [&] {
        const JsonReadValue* node = visitor.GetCurrentNode();
        if (node->IsNull())
            return;
        if (!node->IsArray())
        {
            JsonReadVisitor::ReportUnexpectedNodeType();
            return;
        }
        ids.resize_initialized(node->Size(), 0);
        for (rapidjson::SizeType i = 0; i < node->Size(); ++i)
        {
            visitor.SetCurrentNode(&(*node)[i]);
            visitor.SetCurrentTypeName("PPtr<$>");
            ids[i] = ReadReferenceID(visitor);
        }
        visitor.SetCurrentNode(node);
        visitor.SetCurrentTypeName("vector");
    });
    if (!found)
        return false;
    if (!FitHolder(holder, elementClass, (int32_t)sizeof(void*), ids.size()))
        return true;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        ScriptingObjectPtr element = JsonResolveObjectReference(ids[i], elementClass, visitor.GetFlags());
        ScriptingArraySetReference(holder.array.Get(), (int32_t)i, element.Get());
    }
    return true;
}

void JsonWriteObjectReferenceArray(JsonWriteVisitor& visitor, const JsonManagedArrayHolder& holder, const char* name,
                                   uint32_t metaFlags)
{
    const int32_t count = holder.array ? holder.count : 0;
    visitor.TransferWithWriter(name, metaFlags, [&] {
        visitor.GetCurrentNode()->SetArray();
        for (int32_t i = 0; i < count; ++i)
        {
            mrt::Object* element = *static_cast<mrt::Object**>(ScriptingArrayElementPtrRef(holder.array.Get(), i));
            JsonWriteObjectReference(visitor, element, "data", 0);
        }
    });
}

const char* JsonNestedTypeName(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingClassGetName(klass) : "Generic Mono";
}

bool JsonReadRunsCallback(uint32_t transferFlags, bool beforeSerializeMarker)
{
    return !beforeSerializeMarker && (transferFlags & kDontRunSerializationCallbacks) == 0;
}

bool JsonWriteRunsCallback(uint32_t transferFlags, bool beforeSerializeMarker, bool afterDeserializeMarker)
{
    if (afterDeserializeMarker)
        return false;
    return !(beforeSerializeMarker && (transferFlags & kDontRunSerializationCallbacks) != 0);
}

void SetJsonManagedFieldTransfer(JsonManagedFieldsWriter writer, JsonManagedFieldsReader reader)
{
    s_Writer = writer;
    s_Reader = reader;
}

void JsonWriteManagedObject(JsonWriteVisitor& visitor, mrt::Object* object, ScriptingClassPtr klass,
                            MonoScriptCache* cache)
{
    if (s_Writer != nullptr && object != nullptr)
        s_Writer(visitor, object, klass, cache);
}

void JsonReadManagedObject(JsonReadVisitor& visitor, mrt::Object* object, ScriptingClassPtr klass,
                           MonoScriptCache* cache)
{
    if (s_Reader != nullptr && object != nullptr)
        s_Reader(visitor, object, klass, cache);
}

ScriptingClassPtr GetJsonManagedRowClass(int32_t row)
{
    if (row < 1 || row > (int32_t)kRowCount)
        return nullptr;
    return s_RowClasses[row].load(std::memory_order_acquire);
}

void RegisterJsonManagedHandlers()
{
    for (const JsonManagedTypeRow& row : kRows)
    {
        ScriptingClassPtr klass = nullptr;
        if (std::strcmp(row.namespaceName, "System") == 0)
            klass = FindCorlibClass(row.namespaceName, row.className);
        else if (row.kind == kJsonKindGUIStyle)
            klass = FindScriptingClassInAssembly("VezozEngine.IMGUIModule.dll", row.namespaceName, row.className);
        else
            klass = FindScriptingClassInAssembly("VezozEngine.CoreModule.dll", row.namespaceName, row.className);
        s_RowClasses[row.row].store(klass, std::memory_order_release);
    }
}

void JsonSerializeModuleRegistration()
{
    static std::atomic<bool> s_Registered{false};
    if (s_Registered.exchange(true))
        return;
    RegisterModuleLifecycle(s_ModuleDescriptor, &JsonSerializeModuleRegistered, &JsonSerializeModuleInitialize, &JsonSerializeModuleCleanup);
}

namespace
{
    constexpr size_t kAssembliesLoadedList = 28;
}

void JsonSerializeModuleInitialize()
{
    if (s_ModuleInitialized.exchange(true))
        return;
    GetGlobalCallbacks().Get<kAssembliesLoadedList>().Register(&RegisterJsonManagedHandlers);
    RegisterJsonUtilityBindings();
}

void JsonSerializeModuleCleanup()
{
    if (!s_ModuleInitialized.exchange(false))
        return;
    GetGlobalCallbacks().Get<kAssembliesLoadedList>().Unregister(&RegisterJsonManagedHandlers);
}

bool IsJsonSerializeModuleInitialized()
{
    return s_ModuleInitialized.load();
}
