#pragma once

// The managed redirect rule as the tests need it, registered once per
// process: an absolute target stands, a path joins the base's origin; or,
// while Throws() is set, it throws.

#include <atomic>

namespace mrt
{
    class Assembly;
}

namespace webrequesttest
{
    std::atomic<bool>& RedirectRuleThrows();
    void RegisterRedirectRule();
    // Makes the given assembly the module's for the scripting lookups, and
    // fills the module's class table again.
    void ListModuleAssembly(mrt::Assembly* image);
} // namespace webrequesttest
