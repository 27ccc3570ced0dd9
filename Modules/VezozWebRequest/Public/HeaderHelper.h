#pragma once

// The header store of requests and responses, the rules for headers a caller
// may set, the response record kept per hop and the redirect limit.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/CoreString.h"

struct HeaderEntry
{
    core::string name;
    core::string value;
};

// One entry per name (ASCII case ignored), in insertion order.
class HeaderHelper
{
public:
    using Entries = std::vector<HeaderEntry, stl_allocator<HeaderEntry, kMemWebRequestId>>;

    const HeaderEntry* Find(const char* name, size_t length) const;
    const HeaderEntry* Find(const char* name) const;
    // Null when the name has no entry.
    const core::string* GetValue(const char* name) const;

    // A new name is appended; an existing one takes the value (replace) or
    // gets it appended after a single ",".
    void Set(const char* name, size_t nameLength, const char* value, size_t valueLength, bool replace);
    void Set(const char* name, const char* value, bool replace);
    // Removes the entry of this name; false when there was none.
    bool Remove(const char* name);

    const Entries& GetEntries() const { return m_Entries; }
    size_t Size() const { return m_Entries.size(); }
    void Clear() { m_Entries.clear(); }

private:
    HeaderEntry* FindMutable(const char* name, size_t length);

    Entries m_Entries;
};

// The validated set for caller-supplied request headers: 0, or 32 for a bad
// name, 33 for a bad value, 34 for a name the system owns.
int32_t SetRequestHeader(HeaderHelper& headers, const char* name, size_t nameLength, const char* value,
                         size_t valueLength, bool replace = true);
int32_t SetRequestHeader(HeaderHelper& headers, const char* name, const char* value, bool replace = true);

// One response: its status and headers. The connection's thread fills it
// while an abort from any thread may read the status, and scripts may copy
// the headers while they arrive: the status is atomic and the headers added
// and copied under a small lock.
class StatusHelper
{
public:
    StatusHelper() = default;
    virtual ~StatusHelper() = default;
    StatusHelper(const StatusHelper&) = delete;
    StatusHelper& operator=(const StatusHelper&) = delete;

    virtual int64_t GetStatusCode() const { return m_StatusCode.load(); }
    virtual void SetStatusCode(int64_t status) { m_StatusCode.store(status); }
    virtual bool IsHttpError() const { return GetStatusCode() >= 400; }
    virtual bool IsFinal() const
    {
        const int64_t status = GetStatusCode();
        return !IsRedirect() && status != 100 && status != 101;
    }
    virtual bool IsRedirect() const { return IsRedirectStatus(GetStatusCode()); }

    // 300..308 except 304 and 306.
    static bool IsRedirectStatus(int64_t status)
    {
        return status >= 300 && status <= 308 && status != 304 && status != 306;
    }

    // What the request follows: a redirect status, and for 300 only with a
    // "Location" header.
    bool IsFollowedRedirect()
    {
        if (!IsRedirect())
            return false;
        ScopedMutexLock lock(m_HeadersLock);
        return GetStatusCode() != 300 || m_Headers.GetValue("Location") != nullptr;
    }

    // Joined with "," when the name is there already.
    void AddHeader(const char* name, const char* value)
    {
        ScopedMutexLock lock(m_HeadersLock);
        m_Headers.Set(name, value, false);
    }
    HeaderHelper CopyHeaders()
    {
        ScopedMutexLock lock(m_HeadersLock);
        return m_Headers;
    }
    // For the thread that owns the record (building it, or once the hop is over).
    HeaderHelper& GetHeaders() { return m_Headers; }
    const HeaderHelper& GetHeaders() const { return m_Headers; }

private:
    std::atomic<int64_t> m_StatusCode{0};
    Mutex m_HeadersLock;
    HeaderHelper m_Headers;
};

class RedirectHelper
{
public:
    static constexpr uint32_t kUnlimited = 0xFFFFFFFFu;
    static constexpr int64_t kMaxLimit = 128;

    // 29 and no change above 128 or below the redirects already followed;
    // a negative limit means unlimited.
    int32_t SetRedirectLimit(int64_t limit);
    // Counts a redirect status; 18 once the limit is passed.
    int32_t CountRedirect(int64_t status);

    uint32_t GetRedirectLimit() const { return m_Limit; }
    uint32_t GetRedirectsFollowed() const { return m_Followed; }

private:
    uint32_t m_Limit = 0;
    uint32_t m_Followed = 0;
};
