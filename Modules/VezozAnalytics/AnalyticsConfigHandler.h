#pragma once

// The one object through which every consumer of the analytics configuration
// document is served: it tells a new document from the last one by its hash,
// keeps its top-level members as typed values, calls the listeners of each
// top-level key, and tells two more groups when a fetch is about to start and
// when a read was processed. Shared by reference count.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class JsonReadVisitor;

// One JSON value of the stored document.
struct ConfigStoreValue
{
    enum Kind : int32_t
    {
        kNull = 0,
        kInt32 = 1,
        // Fits 64 bits signed or 32 bits unsigned but not int32.
        kInt64 = 2,
        kUInt64 = 3,
        kDouble = 4,
        kBool = 5,
        kString = 6,
        kArray = 7,
        kObject = 8,
    };
    typedef std::map<core::string, ConfigStoreValue, core::StringLess> Members;

    int32_t kind = kNull;
    union
    {
        int32_t i32;
        int64_t i64;
        uint64_t u64;
        double d;
        bool b;
    } scalar = {0};
    core::string text;
    std::vector<ConfigStoreValue> elements;
    Members members;
};

class AnalyticsConfigHandler
{
public:
    // (key, reader at the document root, from server, key present).
    typedef CallbackArray<const core::string&, JsonReadVisitor&, bool, bool> KeyListeners;
    typedef CallbackArray<> FetchListeners;
    // (from server, changed, server response).
    typedef CallbackArray<bool, bool, int32_t> CompletionListeners;

    AnalyticsConfigHandler() = default;
    AnalyticsConfigHandler(const AnalyticsConfigHandler&) = delete;
    AnalyticsConfigHandler& operator=(const AnalyticsConfigHandler&) = delete;

    // The key's list, created empty on the first look-up.
    KeyListeners& GetListeners(const core::string& key);
    FetchListeners& GetFetchListeners() { return m_FetchListeners; }
    CompletionListeners& GetCompletionListeners() { return m_CompletionListeners; }

    // Every read of the cached document comes here, on the cloud job queue.
    void ApplyDocument(const core::string& text, bool fromServer, bool success, int32_t serverResponse);
    // So that the next document is applied even when it equals the last one.
    void ClearDocumentHash();

    // The caller holds the store lock: the key's stored members when the
    // stored value is an object, else null.
    const ConfigStoreValue* FindSection(const core::string& key) const;
    std::recursive_mutex& GetStoreMutex() { return m_StoreMutex; }
    bool IsFromServer() const { return m_FromServer.load(); }

    void Retain() { m_RefCount.fetch_add(1); }
    // The last release destroys the handler.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }

    // The conversion of one parsed JSON value (for the store and its tests).
    static void ConvertValue(const void* jsonValue, ConfigStoreValue& out);

private:
    ~AnalyticsConfigHandler() = default;
    void ParseAndNotify(const core::string& text, bool fromServer);

    std::map<core::string, std::unique_ptr<KeyListeners>, core::StringLess> m_KeyListeners;
    FetchListeners m_FetchListeners;
    CompletionListeners m_CompletionListeners;
    uint64_t m_HashA = 0;
    uint64_t m_HashB = 0;
    ConfigStoreValue::Members m_Store;
    std::atomic<int32_t> m_RefCount{1};
    // Recursive: a listener called under it may look a section up or
    // register under another key.
    mutable std::recursive_mutex m_StoreMutex;
    std::atomic<bool> m_FromServer{false};
};
