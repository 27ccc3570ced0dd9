// NaN, Infinity and -Infinity are written unquoted. Set as the writers'
// default: the pretty writer of this library version drops explicit flags.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS rapidjson::kWriteNanAndInfFlag

#include "Modules/JSONSerialize/JsonWriteVisitor.h"

#include <cstdio>
#include <cstring>

#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    constexpr size_t kDocumentStackCapacity = 1024;
    typedef rapidjson::Writer<JsonOutputBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonTempAllocator> CompactWriter;
    typedef rapidjson::PrettyWriter<JsonOutputBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonTempAllocator> PrettyWriter;
}

JsonWriteVisitor::JsonWriteVisitor(uint32_t flags)
    : m_Flags(flags)
    , m_MetaFlags(kMemTempAlloc)
    , m_CurrentNode(nullptr)
    , m_Document(rapidjson::kObjectType, &m_Allocator, kDocumentStackCapacity)
{
    m_NodeStack.reserve(64);
    m_MetaFlags.reserve(64);
    m_MetaFlags.push_back(0);
    m_CurrentNode = &m_Document;
}

JsonWriteVisitor::~JsonWriteVisitor() = default;

void JsonWriteVisitor::AddMember(JsonWriteValue& parent, const char* name, JsonWriteValue& value)
{
    if (parent.IsObject())
    {
        const char* text = name != nullptr ? name : "";
        JsonWriteValue key(text, (rapidjson::SizeType)std::strlen(text), m_Allocator);
        parent.AddMember(key, value, m_Allocator);
    }
    else if (parent.IsArray())
        parent.PushBack(value, m_Allocator);
    else
    {
        ReportLogEntry(MakeLogEntry("Unexpected node type.", kLogModeError, __LINE__));
        value.SetNull();
    }
}

void JsonWriteVisitor::SetStringValue(const char* text)
{
    if (text == nullptr)
        text = "";
    m_CurrentNode->SetString(text, (rapidjson::SizeType)std::strlen(text), m_Allocator);
}

void JsonWriteVisitor::SetHex64(const void* eightBytes)
{
    char digits[16];
    BytesToHexString(eightBytes, 8, digits);
    m_CurrentNode->SetString(digits, 16, m_Allocator);
}

void JsonWriteVisitor::WriteSerializedVersion(int version)
{
    char digits[16];
    const int length = std::snprintf(digits, sizeof(digits), "%d", version);
    JsonWriteValue value(digits, (rapidjson::SizeType)length, m_Allocator);
    AddMember(*m_CurrentNode, "serializedVersion", value);
}

void JsonWriteVisitor::BeginObject(const char* name)
{
    m_NodeStack.push_back(NodeEntry());
    NodeEntry& entry = m_NodeStack.back();
    entry.name = name != nullptr ? name : "";
    entry.value.SetObject();
    m_CurrentNode = &entry.value;
}

void JsonWriteVisitor::EndObject()
{
    if (m_NodeStack.empty())
        return;
    NodeEntry& entry = m_NodeStack.back();
    JsonWriteValue* parent = m_NodeStack.size() >= 2 ? &m_NodeStack[m_NodeStack.size() - 2].value : &m_Document;
    AddMember(*parent, entry.name.c_str(), entry.value);
    m_CurrentNode = parent;
    m_NodeStack.pop_back();
}

void JsonWriteVisitor::OutputToString(core::string& output, int pretty) const
{
    JsonOutputBuffer buffer;
    if ((pretty & 1) != 0)
    {
        PrettyWriter writer(buffer);
        writer.SetIndent(' ', 4);
        m_Document.Accept(writer);
    }
    else
    {
        CompactWriter writer(buffer);
        m_Document.Accept(writer);
    }
    output.assign(buffer.GetString(), buffer.GetSize());
}
