#pragma once

// An analytics core for tests: answers a chosen state and records what it
// is given.

#include <string>
#include <vector>

#include "Modules/VezozAnalytics/UserCustomEvent.h"
#include "Runtime/BaseClasses/IVezozAnalytics.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

struct RecordedEvent
{
    std::string name;
    std::string parameters;
    size_t size;
    std::string prefix;
    int32_t version;
};

class AnalyticsTestCore final : public BaseVezozAnalytics
{
public:
    // Holds the slot while it lives; the module's own core comes back after.
    AnalyticsTestCore() : m_Previous(GetVezozAnalytics()) { SetVezozAnalytics(this); }
    ~AnalyticsTestCore() override { SetVezozAnalytics(m_Previous); }

    int32_t CheckState() override { return state; }
    int32_t SendCustomEvent(const VezozEngine::Analytics::UserCustomEvent& event) override
    {
        sent.push_back(Record(event, "", 0));
        return sendResult;
    }
    void WriteTransactionEvent(const VezozEngine::Analytics::TransactionEvent& event) override { transactions.push_back(event); }
    int32_t QueueEvent(const VezozEngine::Analytics::UserCustomEvent& event, const core::string& prefix, int32_t version) override
    {
        queued.push_back(Record(event, prefix.c_str(), version));
        return sendResult;
    }
    int64_t GetSessionId() override { return 4242; }
    core::string GetUserId() override { return "user-7"; }

    int32_t state = 0;
    int32_t sendResult = 0;
    std::vector<RecordedEvent> sent;
    std::vector<RecordedEvent> queued;
    std::vector<VezozEngine::Analytics::TransactionEvent> transactions;

private:
    BaseVezozAnalytics* m_Previous;
    static RecordedEvent Record(const VezozEngine::Analytics::UserCustomEvent& event, const char* prefix, int32_t version)
    {
        return RecordedEvent{event.GetName().c_str(), event.GetParametersJson().c_str(), event.GetSize(), prefix, version};
    }
};
