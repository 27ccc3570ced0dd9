/*
 * Builds a JSON document in memory and renders it as text. m_CurrentNode points at the value being
 * filled; BeginObject and EndObject move it along a stack of open objects, and AddMember attaches
 * finished values to their parent. OutputToString then walks the document with a layout helper
 * that places brackets, commas and white space. Strings and members are allocated from
 * m_Allocator, so they last no longer than the visitor.
 */
#include "Modules/JSONSerialize/JsonWriteVisitor.h"

#include <cstdio>
#include <cstring>

#include <rapidjson/writer.h>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    constexpr size_t kDocumentStackCapacity = 1024;
    // Scalars and names go through the library's writer (number digits,
    // string escapes; NaN, Infinity and -Infinity unquoted); the structure and
    // its white space are laid out here, the same for compact and pretty text.
    typedef rapidjson::Writer<JsonOutputBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonTempAllocator,
                              rapidjson::kWriteNanAndInfFlag>
        ScalarWriter;

    class TextLayout
    {
    public:
        TextLayout(JsonOutputBuffer& output, bool pretty) : m_Output(output), m_Pretty(pretty), m_Writer(output) {}

        // Recursive: `level` is the depth of the value itself, so its children are indented at
        // level + 1 and its closing bracket at level. Pretty text for {"a":[1]} puts "a" after 4
        // spaces, 1 after 8, the ] after 4 and the } at the line's start.
        void Value(const JsonWriteValue& value, int level)
        {
            if (value.IsObject())
            {
                m_Output.Put('{');
                bool first = true;
                for (JsonWriteValue::ConstMemberIterator it = value.MemberBegin(); it != value.MemberEnd(); ++it)
                {
                    Separate(first, level + 1);
                    Scalar(it->name);
                    m_Output.Put(':');
                    if (m_Pretty)
                        m_Output.Put(' ');
                    Value(it->value, level + 1);
                }
                // `first` is still true only when the loop met no member, so it doubles as the
                // "empty" argument.
                Close(first, level, '}');
            }
            else if (value.IsArray())
            {
                m_Output.Put('[');
                bool first = true;
                for (JsonWriteValue::ConstValueIterator it = value.Begin(); it != value.End(); ++it)
                {
                    Separate(first, level + 1);
                    Value(*it, level + 1);
                }
                Close(first, level, ']');
            }
            else
                Scalar(value);
        }

    private:
        void Scalar(const JsonWriteValue& value)
        {
            // One writer for the whole text, each scalar a complete value of its own.
            m_Writer.Reset(m_Output);
            value.Accept(m_Writer);
        }
        void Separate(bool& first, int level)
        {
            // The comma goes ahead of the second and later items, so none trails the last.
            if (!first)
                m_Output.Put(',');
            first = false;
            if (m_Pretty)
                NewLine(level);
        }
        // An empty object or array stays on one line.
        void Close(bool empty, int level, char bracket)
        {
            if (m_Pretty && !empty)
                NewLine(level);
            m_Output.Put(bracket);
        }
        void NewLine(int level)
        {
            m_Output.Put('\n');
            for (int i = 0; i < level * 4; ++i)
                m_Output.Put(' ');
        }

        // Shared with m_Writer: brackets put here and scalars written there land in one buffer in
        // call order.
        JsonOutputBuffer& m_Output;
        bool m_Pretty;
        ScalarWriter m_Writer;
    };
}

JsonWriteVisitor::JsonWriteVisitor(uint32_t flags)
    : m_Flags(flags)
    , m_MetaFlags(kMemTempAlloc)
    , m_CurrentNode(nullptr)
    , m_Document(rapidjson::kObjectType, &m_Allocator, kDocumentStackCapacity)
{
    m_NodeStack.reserve(64);
    m_MetaFlags.reserve(64);
    // The bottom entry is never popped: TransferWithWriter combines each field's flags with
    // back(), and GetMetaFlags reads it, so the stack must not be empty.
    m_MetaFlags.push_back(0);
    m_CurrentNode = &m_Document;
}

JsonWriteVisitor::~JsonWriteVisitor() = default;

// The key is copied, so `name` may be a temporary. Names are not checked for duplicates: adding
// the same one twice gives two members. For an array parent the name is ignored.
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
        // The other branches move the value out and leave it null; this keeps the result alike.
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
    // No terminating zero is stored, hence the explicit length of 16 below.
    char digits[16];
    BytesToHexString(eightBytes, 8, digits);
    m_CurrentNode->SetString(digits, 16, m_Allocator);
}

void JsonWriteVisitor::WriteSerializedVersion(int version)
{
    // Large enough for any 32-bit int: "-2147483648" needs 12 bytes with its zero.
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
    // Taken after push_back, since growth can move the entries. The object joins its parent only
    // in EndObject, so one left open is absent from the text.
    m_CurrentNode = &entry.value;
}

void JsonWriteVisitor::EndObject()
{
    if (m_NodeStack.empty())
        return;
    NodeEntry& entry = m_NodeStack.back();
    // The entry below is the parent, or the root for the outermost object. After beginning a and
    // then b, the first EndObject adds b to a, the second adds a to the root.
    JsonWriteValue* parent = m_NodeStack.size() >= 2 ? &m_NodeStack[m_NodeStack.size() - 2].value : &m_Document;
    AddMember(*parent, entry.name.c_str(), entry.value);
    m_CurrentNode = parent;
    // Popped last, because `entry` refers into the stack.
    m_NodeStack.pop_back();
}

void JsonWriteVisitor::OutputToString(core::string& output, int pretty) const
{
    JsonOutputBuffer buffer;
    // Only the lowest bit counts: 1 is pretty, 0 and 2 are compact.
    TextLayout(buffer, (pretty & 1) != 0).Value(m_Document, 0);
    output.assign(buffer.GetString(), buffer.GetSize());
}
