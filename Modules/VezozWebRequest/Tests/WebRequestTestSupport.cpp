#include "WebRequestTestSupport.h"

#include <string>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    // The handlers make managed arrays and handles: the engine's start brings
    // the managed runtime up.
    void NoAdditions(EngineStartOptions&) {}
}

const EngineTestSetup s_Setup(&NoAdditions);

namespace webrequesttest
{
    namespace
    {
        class WebRequestUtils : public mrt::Object
        {
            MRT_CLASS(WebRequestUtils, mrt::Object)
        public:
            static mrt::Ref<mrt::String> RedirectTo(mrt::Ref<mrt::String> base, mrt::Ref<mrt::String> target)
            {
                if (RedirectRuleThrows().load())
                    mrt::Throw<mrt::InvalidOperationException>(std::string_view("no way there"));
                const std::string to = target->ToUtf8();
                if (to.find("://") != std::string::npos)
                    return target;
                const std::string from = base->ToUtf8();
                const size_t hostEnd = from.find('/', from.find("://") + 3);
                return mrt::String::FromUtf8(from.substr(0, hostEnd) + to);
            }
            static void Bind(mrt::ClassBuilder<WebRequestUtils>& c) { c.Method("RedirectTo", &WebRequestUtils::RedirectTo); }
        };
    } // namespace

    std::atomic<bool>& RedirectRuleThrows()
    {
        static std::atomic<bool> s_Throws{false};
        return s_Throws;
    }

    void RegisterRedirectRule()
    {
        static bool s_Registered = [] {
            mrt::Registry::Get().AddAssembly("WebRequestTests.dll").Register<WebRequestUtils>("VezozEngineInternal",
                                                                                           "WebRequestUtils");
            return true;
        }();
        (void)s_Registered;
    }
} // namespace webrequesttest
