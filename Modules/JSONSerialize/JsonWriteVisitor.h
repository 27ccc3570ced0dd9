#pragma once

// Turns fields into a JSON document: every field a class names becomes a
// member of the current JSON object, nested structures nested objects and
// containers arrays. The document is held in memory and rendered to text at
// the end (OutputToString), compact or pretty.
//
// Calling order: construct; transfer fields (or build values directly and add
// them with AddMember); OutputToString; destroy. The visitor only writes and
// never reports failure; adding to a value that can hold no member is logged.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Modules/JSONSerialize/JsonAllocator.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializeTraits.h"

// A non-owning view over element data (managed arrays, fixed buffers),
// written as a JSON array like a container.
template<class T>
struct JsonArrayView
{
    T* data;
    size_t count;
};

namespace jsonwrite_detail
{
    template<class T> struct IsArrayView : std::false_type {};
    template<class T> struct IsArrayView<JsonArrayView<T> > : std::true_type {};
}

class JsonWriteVisitor
{
public:
    explicit JsonWriteVisitor(uint32_t flags);
    ~JsonWriteVisitor();

    JsonWriteVisitor(const JsonWriteVisitor&) = delete;
    JsonWriteVisitor& operator=(const JsonWriteVisitor&) = delete;

    static constexpr bool IsRemapPPtrTransfer() { return false; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    uint32_t GetFlags() const { return m_Flags; }

    // A version above 1 becomes the member "serializedVersion" (a string)
    // of the value being written, first because transfers declare it first.
    void SetVersion(int version)
    {
        if (version > 1)
            WriteSerializedVersion(version);
    }
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int) const { return false; }
    bool IsVersionAtMost(int) const { return false; }
    void Align() {}

    template<class T>
    bool Transfer(T& value, const char* name, uint32_t metaFlags = 0)
    {
        return TransferWithWriter(name, metaFlags, [&] { WriteValue(value); });
    }
    template<class T>
    void TransferBase(T& value, uint32_t /*metaFlags*/ = 0) { SerializeTraits<T>::Transfer(value, *this); }

    // The field frame around any writer: the meta flags inherited, a fresh
    // object as current node for the writer to fill or replace, and the
    // result added to the parent under the name.
    template<class Writer>
    bool TransferWithWriter(const char* name, uint32_t metaFlags, Writer&& writer)
    {
        if ((metaFlags & kFieldMetaJsonOptional) != 0 && (m_Flags & kSkipFieldsMarkedForJson) != 0)
            return false;
        m_MetaFlags.push_back(metaFlags | m_MetaFlags.back());
        JsonWriteValue* parent = m_CurrentNode;
        JsonWriteValue local(rapidjson::kObjectType);
        m_CurrentNode = &local;
        writer();
        if (m_CurrentNode != nullptr)
            AddMember(*parent, name, *m_CurrentNode);
        m_MetaFlags.pop_back();
        m_CurrentNode = parent;
        return true;
    }

    // An engine reference inside a native value (a style's font or background):
    // the object {"instanceID": id}.
    template<class T>
    bool TransferInstanceIDReference(PPtr<T>& reference, const char* name, uint32_t metaFlags = 0)
    {
        return TransferWithWriter(name, metaFlags, [&] {
            int32_t id = reference.GetInstanceID();
            Transfer(id, "instanceID");
        });
    }

    // Writes a value into the current node as a field of T would be.
    template<class T>
    void WriteValue(T& value);

    // Object parent: appended under a copy of the name; array parent:
    // appended; anything else: "Unexpected node type." and the value dropped.
    // The source is left null in every case.
    void AddMember(JsonWriteValue& parent, const char* name, JsonWriteValue& value);
    void SetStringValue(const char* text);
    void WriteSerializedVersion(int version);
    void BeginObject(const char* name);
    void EndObject();
    void OutputToString(core::string& output, int pretty) const;

    JsonWriteValue* GetCurrentNode() { return m_CurrentNode; }
    void SetCurrentNode(JsonWriteValue* node) { m_CurrentNode = node; }
    // Values built with this allocator live as long as the visitor does.
    JsonWritePool& GetAllocator() { return m_Allocator; }
    uint32_t GetMetaFlags() const { return m_MetaFlags.back(); }
    const JsonWriteValue& GetRoot() const { return m_Document; }

    // Scalars as the text gives them: negative zero is written as zero.
    void SetDouble(double value) { m_CurrentNode->SetDouble(value == 0.0 ? 0.0 : value); }
    // 16 lower-case hexadecimal digits of the 8 bytes in memory order.
    void SetHex64(const void* eightBytes);

private:
    template<class Container>
    void WriteArrayElements(Container& container)
    {
        m_CurrentNode->SetArray();
        for (auto& element : container)
            Transfer(element, "data");
    }
    template<class T>
    void WriteElements(T* data, size_t count)
    {
        m_CurrentNode->SetArray();
        for (size_t i = 0; i < count; ++i)
            Transfer(data[i], "data");
    }

    struct NodeEntry
    {
        JsonWriteValue value;
        core::string name;
    };

    uint32_t m_Flags;
    std::vector<NodeEntry, stl_allocator<NodeEntry, kMemTempAllocId> > m_NodeStack;
    dynamic_array<uint32_t> m_MetaFlags;
    JsonWriteValue* m_CurrentNode;
    JsonWritePool m_Allocator;
    JsonWriteDocument m_Document;
};

template<class T>
void JsonWriteVisitor::WriteValue(T& value)
{
    JsonWriteValue& node = *m_CurrentNode;
    if constexpr (std::is_same_v<T, bool>)
        node.SetBool(value);
    else if constexpr (std::is_same_v<T, char>)
        static_assert(!std::is_same_v<T, char>, "char fields have no JSON form");
    else if constexpr (std::is_same_v<T, uint8_t>)
    {
        if ((GetMetaFlags() & kFieldMetaTruthValue) != 0)
            node.SetBool(value != 0);
        else
            node.SetUint(value);
    }
    else if constexpr (std::is_same_v<T, int8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t>)
        node.SetInt(value);
    else if constexpr (std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t>)
        node.SetUint(value);
    else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>)
    {
        if ((GetMetaFlags() & kFieldMetaHexInteger) != 0)
            SetHex64(&value);
        else if constexpr (std::is_same_v<T, int64_t>)
            node.SetInt64(value);
        else
            node.SetUint64(value);
    }
    else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
        SetDouble((double)value);
    else if constexpr (kIsSerializeString<T>)
        SetStringValue(value.c_str());
    else if constexpr (SerializeContainerTraits<T>::kIsContainer)
        WriteArrayElements(value);
    else if constexpr (jsonwrite_detail::IsArrayView<T>::value)
        WriteElements(value.data, value.count);
    else if constexpr (std::is_same_v<T, ColorRGBA32>)
    {
        Transfer(value.r, "r");
        Transfer(value.g, "g");
        Transfer(value.b, "b");
        Transfer(value.a, "a");
    }
    else
        SerializeTraits<T>::Transfer(value, *this);
}
