#pragma once

// How the scripting bindings reach the analytics core without linking it:
// the analytics service installs its core in the slot (GetVezozAnalytics)
// when it starts and clears it when it stops. An empty slot means the
// service is not initialised.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

namespace VezozEngine::Analytics
{
    class UserCustomEvent;
    struct TransactionEvent;
}

class BaseVezozAnalytics
{
public:
    virtual ~BaseVezozAnalytics() {}
    // 0 while events may be sent, else the result code that says why not.
    virtual int32_t CheckState() = 0;
    // The event stays its owner's; the core copies what it keeps.
    virtual int32_t SendCustomEvent(const VezozEngine::Analytics::UserCustomEvent& event) = 0;
    virtual void WriteTransactionEvent(const VezozEngine::Analytics::TransactionEvent& event) = 0;
    virtual int32_t QueueEvent(const VezozEngine::Analytics::UserCustomEvent& event, const core::string& prefix, int32_t version) = 0;
    // The session service's facts.
    virtual int64_t GetSessionId() = 0;
    virtual core::string GetUserId() = 0;
};
