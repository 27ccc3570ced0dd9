#pragma once

// The managed redirect rule as the tests need it, registered once per
// process: an absolute target stands, a path joins the base's origin; or,
// while Throws() is set, it throws.

#include <atomic>

namespace webrequesttest
{
    std::atomic<bool>& RedirectRuleThrows();
    void RegisterRedirectRule();
} // namespace webrequesttest
