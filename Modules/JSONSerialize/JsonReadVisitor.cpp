#include "Modules/JSONSerialize/JsonReadVisitor.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/TypeConversions.h"

namespace
{
    // The iterative parser keeps its state on a heap stack, so no nesting
    // depth of outside text can exhaust the call stack.
    constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag |
                                     rapidjson::kParseFullPrecisionFlag;
    constexpr size_t kParseStackCapacity = 1024;
}

InstanceID JsonResolveLoadedInstanceID(InstanceID id, const RuntimeTypeRecord* type)
{
    if (id == 0)
        return 0;
    Object* object = FindObjectInRegistry(id);
    if (object == nullptr || (type != nullptr && !object->Is(type)))
        return 0;
    return id;
}

JsonReadVisitor::JsonReadVisitor(const char* text, uint32_t flags, MemLabelId label, bool inSitu)
    : m_Flags(flags)
    , m_Label(label)
    , m_DeclaredVersion(1)
    , m_CurrentTypeName(nullptr)
    , m_DidRead(false)
    , m_CurrentNode(nullptr)
    , m_Frames(kMemTempAlloc)
    , m_ElementCounters(kMemTempAlloc)
    , m_Document(nullptr, kParseStackCapacity, nullptr)
{
    m_Frames.reserve(64);
    m_Frames.push_back(Frame{-1, 0});
    m_ElementCounters.push_back(0);
    if (inSitu)
        m_Document.ParseInsitu<kParseFlags>(const_cast<char*>(text != nullptr ? text : ""));
    else
        m_Document.Parse<kParseFlags>(text != nullptr ? text : "");
    m_CurrentNode = &m_Document;
}

JsonReadVisitor::~JsonReadVisitor() = default;

JsonReadVisitor::Frame& JsonReadVisitor::PushMetaFlags()
{
    m_Frames.push_back(Frame{-1, 0});
    return m_Frames.back();
}

void JsonReadVisitor::ReportUnexpectedNodeType()
{
    ReportLogEntry(MakeLogEntry("Unexpected node type.", kLogModeError, __LINE__));
}

const JsonReadValue* JsonReadVisitor::DirectLookup(const JsonReadValue* parent, const char* name)
{
    if (parent == nullptr)
        return nullptr;
    if (parent->IsObject())
    {
        if (name == nullptr)
            return nullptr;
        const size_t length = std::strlen(name);
        for (JsonReadValue::ConstMemberIterator it = parent->MemberBegin(); it != parent->MemberEnd(); ++it)
        {
            const JsonReadValue& key = it->name;
            if (key.GetStringLength() == length && std::memcmp(key.GetString(), name, length) == 0)
                return &it->value;
        }
        return nullptr;
    }
    if (parent->IsArray())
    {
        // Successive unnamed reads walk the array; past its end nothing is found.
        uint32_t& counter = m_ElementCounters.back();
        if (counter >= parent->Size())
            return nullptr;
        return &(*parent)[counter++];
    }
    return nullptr;
}

const JsonReadValue* JsonReadVisitor::FindMember(const char* typeName, const JsonReadValue* parent, const char* name)
{
    if (const JsonReadValue* found = DirectLookup(parent, name))
        return found;
    if (typeName == nullptr || name == nullptr)
        return nullptr;
    const std::set<std::string>* oldNames = FindFieldRenames(typeName, name);
    if (oldNames == nullptr)
        return nullptr;
    for (const std::string& oldName : *oldNames)
    {
        if (const JsonReadValue* found = DirectLookup(parent, oldName.c_str()))
            return found;
    }
    return nullptr;
}

int JsonReadVisitor::GetDataVersion()
{
    Frame& top = m_Frames.back();
    if (top.version == -1)
    {
        const JsonReadValue* versionNode = m_CurrentNode != nullptr && m_CurrentNode->IsObject()
                                               ? DirectLookup(m_CurrentNode, "serializedVersion")
                                               : nullptr;
        if (versionNode != nullptr)
        {
            int32_t version = 1;
            JsonConvert(*versionNode, version, 0);
            top.version = version;
        }
        else
            top.version = 1;
    }
    return top.version;
}

void JsonReadVisitor::ReadGradient(Gradient& gradient)
{
    static const char* const kKeyNames[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                   "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                   "atime4", "atime5", "atime6", "atime7"};
    SetVersion(2);
    const bool byteKeys = GetDataVersion() <= 1;
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        if (byteKeys)
        {
            // Old data stores each key as four bytes; an absent key keeps its colour.
            ColorRGBA32 bytes(0, 0, 0, 0);
            if (Transfer(bytes, kKeyNames[i], kFieldMetaRecorded))
                gradient.m_Keys[i] = ColorRGBAf((float)(bytes.r / 255.0), (float)(bytes.g / 255.0),
                                                (float)(bytes.b / 255.0), (float)(bytes.a / 255.0));
        }
        else
            Transfer(gradient.m_Keys[i], kKeyNames[i], kFieldMetaRecorded);
    }
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(gradient.m_ColorTimes[i], kColorTimeNames[i], kFieldMetaRecorded);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(gradient.m_AlphaTimes[i], kAlphaTimeNames[i], kFieldMetaRecorded);
    Transfer(gradient.m_Mode, "m_Mode", kFieldMetaRecorded);
    Transfer(gradient.m_NumColorKeys, "m_NumColorKeys", kFieldMetaRecorded);
    Transfer(gradient.m_NumAlphaKeys, "m_NumAlphaKeys", kFieldMetaRecorded);
    // Text may claim more keys than a gradient holds; evaluation must not
    // read past the eight.
    if (gradient.m_NumColorKeys > Gradient::kMaxKeys)
        gradient.m_NumColorKeys = Gradient::kMaxKeys;
    if (gradient.m_NumAlphaKeys > Gradient::kMaxKeys)
        gradient.m_NumAlphaKeys = Gradient::kMaxKeys;
    gradient.SwitchToColorKeysFromConstant();
    gradient.SwitchToAlphaKeysFromConstant();
}
