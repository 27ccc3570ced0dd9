#pragma once

// Fills fields from a parsed JSON document. A class describes its fields
// once (its Transfer function); under this visitor each field it names is
// looked up as a member of the current JSON object, by its name or by a
// registered older name, converted from whatever JSON kind it holds and
// stored. A field the document does not hold keeps its value: reading
// overwrites, it never resets.
//
// Calling order: construct over the text; check GetParseError (JsonUtility's
// ParseJsonDocument turns it into a message); run transfers; destroy.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Modules/JSONSerialize/JsonAllocator.h"
#include "Modules/JSONSerialize/JsonScalarConversions.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializeTraits.h"

// A number of JSON text in the representation the parser gives it:
// integers as the narrowest of int, unsigned, int64, uint64 that holds them
// (else a double), everything else the correctly rounded double.
struct JsonNumber
{
    enum Kind { kInt, kUint, kInt64, kUint64, kDouble } kind = kDouble;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    double d = 0.0;
};
JsonNumber JsonNumberFromText(const char* text, size_t length);

// Transfer flag: reads come from JsonUtility (always added by it).
inline constexpr uint32_t kJsonUtilityTransfer = 0x4000;
// Transfer flag: references are stored as (file id, path id).
inline constexpr uint32_t kJsonReferencesAsFileAndPathID = 0x1;

namespace jsonread_detail
{
    template<class T> struct IsPPtr : std::false_type {};
    template<class T> struct IsPPtr<PPtr<T> > : std::true_type {};

    template<class T>
    const char* TypeNameOf()
    {
        if constexpr (SerializeLeafTraits<T>::kIsLeaf)
            return SerializeLeafTraits<T>::GetTypeString();
        else if constexpr (kIsSerializeString<T>)
            return "string";
        else if constexpr (SerializeContainerTraits<T>::kIsContainer)
            return "vector";
        else if constexpr (IsPPtr<T>::value)
            return T::GetTypeString();
        else
            return SerializeTraits<T>::GetTypeString();
    }
}

// The id itself when it names a loaded object of the type, else 0. Ids read
// from JSON text are outside input: they never load anything and never point
// a reference at an object of another class.
InstanceID JsonResolveLoadedInstanceID(InstanceID id, const RuntimeTypeRecord* type);

class JsonReadVisitor
{
public:
    struct Frame
    {
        int32_t version;
        uint32_t metaFlags;
    };

    // In situ the text is parsed in place: it must be writable, zero-terminated
    // and outlive the visitor. Otherwise it is only read.
    JsonReadVisitor(const char* text, uint32_t flags, MemLabelId label, bool inSitu);
    ~JsonReadVisitor();

    JsonReadVisitor(const JsonReadVisitor&) = delete;
    JsonReadVisitor& operator=(const JsonReadVisitor&) = delete;

    static constexpr bool IsRemapPPtrTransfer() { return false; }
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    uint32_t GetFlags() const { return m_Flags; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // 0 for success, else the parser's error code.
    int GetParseError() const { return (int)m_ParseResult.Code(); }
    const JsonReadValue& GetRoot() const { return m_Document; }

    // The declared version is kept only; the version found in the document
    // decides (GetDataVersion).
    void SetVersion(int version) { m_DeclaredVersion = version; }
    int GetDeclaredVersion() const { return m_DeclaredVersion; }
    int GetDataVersion();
    bool IsCurrentVersion() { return GetDataVersion() == m_DeclaredVersion; }
    bool IsVersion(int version) { return GetDataVersion() == version; }
    bool IsVersionAtMost(int version) { return GetDataVersion() <= version; }
    void Align() {}

    // Reads the member `name` of the current node into `value`; answers the
    // did-read flag: true when the member was found and converted.
    template<class T>
    bool Transfer(T& value, const char* name, uint32_t metaFlags = 0)
    {
        return TransferWithReader(name, jsonread_detail::TypeNameOf<T>(), metaFlags, [&] { ReadValue(value); });
    }
    template<class T>
    void TransferBase(T& value, uint32_t /*metaFlags*/ = 0) { SerializeTraits<T>::Transfer(value, *this); }

    // The field frame around any reader: member lookup (with renames under
    // the current type name), the type name made current, a frame entry
    // inheriting the meta flags, and everything restored afterwards. The
    // reader runs only when the member was found, with it as current node.
    template<class Reader>
    bool TransferWithReader(const char* name, const char* typeName, uint32_t metaFlags, Reader&& reader)
    {
        m_DidRead = false;
        if ((metaFlags & kFieldMetaJsonOptional) != 0 && (m_Flags & kSkipFieldsMarkedForJson) != 0)
            return false;
        const JsonReadValue* parent = m_CurrentNode;
        if (name != nullptr && (parent == nullptr || !parent->IsObject()))
            return false;
        // The length is taken here, where a field's name is usually still
        // its literal and the length a constant.
        const JsonReadValue* member = FindMember(m_CurrentTypeName, parent, name, name != nullptr ? std::strlen(name) : 0);
        const char* previousTypeName = m_CurrentTypeName;
        m_CurrentTypeName = typeName;
        m_CurrentNode = member;
        bool found = false;
        if (member != nullptr)
        {
            Frame& frame = PushMetaFlags();
            frame.version = -1;
            frame.metaFlags = metaFlags | m_Frames[m_Frames.size() - 2].metaFlags;
            reader();
            PopMetaFlags();
            found = true;
        }
        m_CurrentNode = parent;
        m_CurrentTypeName = previousTypeName;
        m_DidRead = found;
        return found;
    }

    // An engine reference inside a native value (a style's font or background):
    // the object {"instanceID": id}. A missing "instanceID" gives the null
    // reference; an id that names no loaded object of T gives it as well.
    template<class T>
    bool TransferInstanceIDReference(PPtr<T>& reference, const char* name, uint32_t metaFlags = 0)
    {
        return TransferWithReader(name, PPtr<T>::GetTypeString(), metaFlags, [&] {
            int32_t id = 0;
            Transfer(id, "instanceID");
            reference.SetInstanceID(JsonResolveLoadedInstanceID(id, T::GetTypeStatic()));
        });
    }

    // Reads the current node into a value of T, as a field of T would be
    // (no member lookup, no frame entry): how container elements are read.
    template<class T>
    void ReadValue(T& value);

    // Reads the current node into a container: null empties it, an array
    // resizes it and reads the elements in order, anything else logs
    // "Unexpected node type." and keeps the contents.
    template<class Container>
    void ReadContainer(Container& container);

    // Member lookup: the first member of that name in an object parent, the
    // next element of an array parent; then the registered old names of the
    // field under the type name, in order.
    const JsonReadValue* FindMember(const char* typeName, const JsonReadValue* parent, const char* name)
    {
        return FindMember(typeName, parent, name, name != nullptr ? std::strlen(name) : 0);
    }
    // The same with the name's length given (the name holds no zero byte
    // before it).
    const JsonReadValue* FindMember(const char* typeName, const JsonReadValue* parent, const char* name, size_t nameLength)
    {
        if (parent != nullptr && parent->IsObject() && name != nullptr)
        {
            if (const JsonReadValue* found = FindObjectMember(*parent, name, nameLength))
                return found;
        }
        return FindMemberAfterMiss(typeName, parent, name);
    }

    Frame& PushMetaFlags()
    {
        m_Frames.push_back(Frame{-1, 0});
        return m_Frames.back();
    }
    void PopMetaFlags() { m_Frames.pop_back(); }
    uint32_t GetMetaFlags() const { return m_Frames.back().metaFlags; }
    size_t GetFrameDepth() const { return m_Frames.size(); }

    const JsonReadValue* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(const JsonReadValue* node) { m_CurrentNode = node; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }
    void SetCurrentTypeName(const char* typeName) { m_CurrentTypeName = typeName; }
    bool DidRead() const { return m_DidRead; }
    void SetDidRead(bool didRead) { m_DidRead = didRead; }

    static void ReportUnexpectedNodeType();

private:
    // The first member of the object named `name`. Keys are short and the
    // look-up runs for every field read: compared here byte by byte rather
    // than through a library call per key of equal length.
    static const JsonReadValue* FindObjectMember(const JsonReadValue& object, const char* name, size_t length)
    {
        for (JsonReadValue::ConstMemberIterator it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        {
            const JsonReadValue& key = it->name;
            if (key.GetStringLength() != length)
                continue;
            const char* text = key.GetString();
            size_t i = 0;
            while (i < length && text[i] == name[i])
                ++i;
            if (i == length)
                return &it->value;
        }
        return nullptr;
    }
    // Where the direct look-up in an object found nothing (or the parent is
    // no object): the array walk, then the field's old names.
    const JsonReadValue* FindMemberAfterMiss(const char* typeName, const JsonReadValue* parent, const char* name);
    const JsonReadValue* DirectLookup(const JsonReadValue* parent, const char* name);
    void ReadGradient(Gradient& gradient);
    template<class T>
    void ReadPPtr(PPtr<T>& reference);

    uint32_t m_Flags;
    MemLabelId m_Label;
    int m_DeclaredVersion;
    const char* m_CurrentTypeName;
    bool m_DidRead;
    const JsonReadValue* m_CurrentNode;
    dynamic_array<Frame> m_Frames;
    dynamic_array<uint32_t> m_ElementCounters;
    JsonReadDocument m_Document;
    rapidjson::ParseResult m_ParseResult;
};

template<class T>
void JsonReadVisitor::ReadValue(T& value)
{
    const JsonReadValue& node = *m_CurrentNode;
    if constexpr (std::is_same_v<T, char>)
        static_assert(!std::is_same_v<T, char>, "char fields have no JSON form");
    else if constexpr (SerializeLeafTraits<T>::kIsLeaf || kIsSerializeString<T>)
        JsonConvert(node, value, GetMetaFlags());
    else if constexpr (SerializeContainerTraits<T>::kIsContainer)
        ReadContainer(value);
    else if constexpr (jsonread_detail::IsPPtr<T>::value)
        ReadPPtr(value);
    else if constexpr (std::is_same_v<T, ColorRGBA32>)
    {
        Transfer(value.r, "r");
        Transfer(value.g, "g");
        Transfer(value.b, "b");
        Transfer(value.a, "a");
    }
    else if constexpr (std::is_same_v<T, Gradient>)
        ReadGradient(value);
    else
        SerializeTraits<T>::Transfer(value, *this);
}

template<class Container>
void JsonReadVisitor::ReadContainer(Container& container)
{
    typedef typename SerializeContainerTraits<Container>::value_type Element;
    const JsonReadValue* node = m_CurrentNode;
    if (node->IsNull())
    {
        SerializeContainerTraits<Container>::Resize(container, 0);
        return;
    }
    if (!node->IsArray())
    {
        ReportUnexpectedNodeType();
        return;
    }
    const size_t oldSize = container.size();
    const size_t count = node->Size();
    SerializeContainerTraits<Container>::Resize(container, count);
    // New plain elements start zero in every field (a default-constructed
    // quaternion or matrix would not); keys and gradients keep their own defaults.
    if constexpr (std::is_trivially_copyable_v<Element> && !std::is_same_v<Element, Keyframe> &&
                  !std::is_same_v<Element, Gradient>)
    {
        if (count > oldSize)
            std::memset(static_cast<void*>(container.data() + oldSize), 0, (count - oldSize) * sizeof(Element));
    }
    const char* elementTypeName = jsonread_detail::TypeNameOf<Element>();
    const char* previousTypeName = m_CurrentTypeName;
    for (size_t i = 0; i < count; ++i)
    {
        m_CurrentNode = &(*node)[(rapidjson::SizeType)i];
        m_CurrentTypeName = elementTypeName;
        ReadValue(container[i]);
    }
    m_CurrentNode = node;
    m_CurrentTypeName = previousTypeName;
}

template<class T>
void JsonReadVisitor::ReadPPtr(PPtr<T>& reference)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID", kPPtrFieldMetaFlags);
    Transfer(pathID, "m_PathID", kPPtrFieldMetaFlags);
    if ((m_Flags & kJsonReferencesAsFileAndPathID) != 0)
        reference.SetInstanceID(MapFileAndPathIDToInstanceID(fileID, pathID));
    else
        reference.SetInstanceID(JsonResolveLoadedInstanceID(fileID, T::GetTypeStatic()));
}
