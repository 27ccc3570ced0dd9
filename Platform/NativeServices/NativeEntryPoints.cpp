#include "Platform/NativeServices/NativeEntryPoints.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace nativeservices
{
    namespace
    {
        std::mutex& TableLock()
        {
            static std::mutex s_Lock;
            return s_Lock;
        }

        std::map<std::string, EntryPoint, std::less<>>& Table()
        {
            static auto* s_Table = new std::map<std::string, EntryPoint, std::less<>>();
            return *s_Table;
        }

        std::atomic<int32_t> s_ReviewRequests{0};
    }

    void RegisterEntryPoint(std::string_view name, EntryPoint function)
    {
        std::lock_guard<std::mutex> lock(TableLock());
        Table()[std::string(name)] = function;
    }

    EntryPoint FindEntryPoint(std::string_view name)
    {
        std::lock_guard<std::mutex> lock(TableLock());
        auto it = Table().find(name);
        return it == Table().end() ? nullptr : it->second;
    }

    void RegisterStandInEntryPoints()
    {
#define VZ_NATIVE_ENTRY_POINT(name) RegisterEntryPoint(#name, &::name);
#include "Platform/NativeServices/EntryPoints.inc"
#undef VZ_NATIVE_ENTRY_POINT
    }

    int32_t ReviewRequestCount() { return s_ReviewRequests.load(); }
    void ResetReviewRequestCount() { s_ReviewRequests = 0; }
}

extern "C" void NativeReview_RequestReview() { ++nativeservices::s_ReviewRequests; }
