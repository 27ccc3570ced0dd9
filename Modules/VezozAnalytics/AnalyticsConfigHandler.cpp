/*
 * Keeps the latest remote configuration as a tree of typed values and tells listeners when it
 * changes. A delivered document is hashed first; only a text with a new hash is parsed, copied
 * into the store and announced to the key listeners, while the completion listeners hear of every
 * delivery. The store, the hash and the listener map are guarded by one recursive mutex.
 */
#include "Modules/VezozAnalytics/AnalyticsConfigHandler.h"

#include <limits>

#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace
{
    // The parser takes any nesting; the store's copy goes this deep and keeps
    // what lies below as null, so outside text cannot exhaust the stack.
    constexpr int kConfigStoreMaxDepth = 128;

    void ConvertConfigJson(const JsonReadValue& value, ConfigStoreValue& out, int depth = 0)
    {
        // The reset clears what an earlier member of the same name left behind, and it is also the
        // whole result for a JSON null.
        out = ConfigStoreValue();
        if (depth >= kConfigStoreMaxDepth)
            return;
        // The number tests overlap, so the narrowest comes first: 5 is stored as kInt32,
        // 3000000000 as kInt64, 18446744073709551615 as kUInt64 and 1.5 as kDouble. Testing
        // IsNumber earlier would turn them all into doubles.
        if (value.IsInt())
        {
            out.kind = ConfigStoreValue::kInt32;
            out.scalar.i32 = value.GetInt();
        }
        else if (value.IsInt64() || value.IsUint())
        {
            out.kind = ConfigStoreValue::kInt64;
            out.scalar.i64 = value.IsInt64() ? value.GetInt64() : (int64_t)value.GetUint();
        }
        else if (value.IsUint64())
        {
            out.kind = ConfigStoreValue::kUInt64;
            out.scalar.u64 = value.GetUint64();
        }
        else if (value.IsNumber())
        {
            out.kind = ConfigStoreValue::kDouble;
            out.scalar.d = value.GetDouble();
        }
        else if (value.IsBool())
        {
            out.kind = ConfigStoreValue::kBool;
            out.scalar.b = value.GetBool();
        }
        else if (value.IsString())
        {
            out.kind = ConfigStoreValue::kString;
            out.text.assign(value.GetString(), value.GetStringLength());
        }
        else if (value.IsObject())
        {
            out.kind = ConfigStoreValue::kObject;
            for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member)
                ConvertConfigJson(member->value,
                                  out.members[core::string(member->name.GetString(), member->name.GetStringLength())],
                                  depth + 1);
        }
        else if (value.IsArray())
        {
            out.kind = ConfigStoreValue::kArray;
            // Sized once before the loop, so no element moves while the recursion writes into it.
            out.elements.resize(value.Size());
            for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
                ConvertConfigJson(value[i], out.elements[i], depth + 1);
        }
    }
}

void AnalyticsConfigHandler::ConvertValue(const void* jsonValue, ConfigStoreValue& out)
{
    ConvertConfigJson(*static_cast<const JsonReadValue*>(jsonValue), out);
}

// Creates the list on first request. It is held by pointer, so the reference stays good when the
// map grows.
AnalyticsConfigHandler::KeyListeners& AnalyticsConfigHandler::GetListeners(const core::string& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_StoreMutex);
    std::unique_ptr<KeyListeners>& listeners = m_KeyListeners[key];
    if (!listeners)
        listeners.reset(new KeyListeners());
    return *listeners;
}

void AnalyticsConfigHandler::ApplyDocument(const core::string& text, bool fromServer, bool success, int32_t serverResponse)
{
    bool changed = false;
    if (success)
    {
        uint64_t a = 0;
        uint64_t b = 0;
        SpookyHash::Hash128(text.data(), text.size(), &a, &b);
        bool differs;
        {
            std::lock_guard<std::recursive_mutex> lock(m_StoreMutex);
            // Comparing and storing the hash under one lock lets only one of two threads with the
            // same text go on to parse it. The hash is kept before parsing, so a malformed text
            // also counts as seen and is not parsed again when repeated.
            differs = a != m_HashA || b != m_HashB;
            if (differs)
            {
                m_HashA = a;
                m_HashB = b;
            }
        }
        if (differs)
        {
            ParseAndNotify(text, fromServer);
            changed = true;
        }
    }
    // Reached on failure and for an unchanged text too, with changed false.
    m_CompletionListeners.Invoke(fromServer, changed, serverResponse);
}

// Makes the next successful document count as new even if its text is the same; the stored values
// stay until then.
void AnalyticsConfigHandler::ClearDocumentHash()
{
    std::lock_guard<std::recursive_mutex> lock(m_StoreMutex);
    m_HashA = 0;
    m_HashB = 0;
}

void AnalyticsConfigHandler::ParseAndNotify(const core::string& text, bool fromServer)
{
    m_FromServer.store(fromServer);
    JsonReadVisitor reader(text.c_str(), 0, kMemCloudService, false);
    const JsonReadValue& root = reader.GetRoot();
    const bool parsed = reader.GetParseError() == 0 && root.IsObject();
    std::lock_guard<std::recursive_mutex> lock(m_StoreMutex);
    // The old values go even when the new text is malformed or its root is no object, which leaves
    // the store empty.
    m_Store.clear();
    if (parsed)
    {
        // A later member of the same name overwrites the earlier one.
        for (auto member = root.MemberBegin(); member != root.MemberEnd(); ++member)
            ConvertConfigJson(member->value, m_Store[core::string(member->name.GetString(), member->name.GetStringLength())]);
    }
    // Each registered key is called, with a final false if the document lacks it. The mutex is
    // held meanwhile, and being recursive it lets a listener call back in on this thread. The
    // reader dies on return, so listeners must not keep it.
    for (auto& entry : m_KeyListeners)
        entry.second->Invoke(entry.first, reader, fromServer, m_Store.find(entry.first) != m_Store.end());
}

// Answers null for a missing key and for a value that is not an object. The pointer leads into
// m_Store and ends when the next document clears it; no lock is taken here.
const ConfigStoreValue* AnalyticsConfigHandler::FindSection(const core::string& key) const
{
    auto found = m_Store.find(key);
    return found != m_Store.end() && found->second.kind == ConfigStoreValue::kObject ? &found->second : nullptr;
}

void AnalyticsConfigHandler::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. From 2, the
    // first release leaves the object alive and the second deletes it.
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}
