#pragma once

// A plausibility test of an e-mail address: one at sign with text on both
// sides, then a fixed pattern over the whole text.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace TallowinCommonCore
{
    class EmailCheck final : public mrt::Object
    {
        MRT_CLASS(EmailCheck, mrt::Object)
    public:
        // A local part, an at sign, a domain of dot-separated labels ending
        // in a name of two or more letters.
        static constexpr std::u16string_view kPattern = u"\\A[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*\\.[A-Za-z]{2,}\\z";

        static bool IsValidEmail(const mrt::Ref<mrt::String>& text);
    };
}
