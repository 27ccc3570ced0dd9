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

        struct Row
        {
            EntryPoint function;
            const std::type_info* type;
        };

        std::map<std::string, Row, std::less<>>& Table()
        {
            // Allocated once and never freed, so lookups made during program exit still find a
            // live table.
            static auto* s_Table = new std::map<std::string, Row, std::less<>>();
            return *s_Table;
        }

        std::atomic<int32_t> s_ReviewRequests{0};
    }

    void RegisterEntryPoint(std::string_view name, EntryPoint function) { RegisterEntryPoint(name, function, typeid(EntryPoint)); }

    EntryPoint FindEntryPoint(std::string_view name) { return FindEntryPoint(name, typeid(EntryPoint)); }

    void RegisterEntryPoint(std::string_view name, EntryPoint function, const std::type_info& type)
    {
        std::lock_guard<std::mutex> lock(TableLock());
        Table()[std::string(name)] = Row{function, &type};
    }

    EntryPoint FindEntryPoint(std::string_view name, const std::type_info& type)
    {
        std::lock_guard<std::mutex> lock(TableLock());
        auto it = Table().find(name);
        // A type mismatch gives null like a missing name, because calling through a pointer cast
        // to the wrong signature is undefined.
        return it == Table().end() || *it->second.type != type ? nullptr : it->second.function;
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
