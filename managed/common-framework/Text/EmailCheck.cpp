#include "managed/common-framework/Text/EmailCheck.h"

#include "Platform/ManagedRuntime/Regex.h"

namespace TallowinCommonCore
{
    bool EmailCheck::IsValidEmail(const mrt::Ref<mrt::String>& text)
    {
        if (mrt::String::IsNullOrEmpty(text))
            return false;
        const int32_t first = text->IndexOf(u'@');
        if (first <= 0 || first != text->LastIndexOf(u'@') || first == text->Length() - 1)
            return false;
        static const mrt::Ref<mrt::Text::RegularExpressions::Regex> s_Pattern =
            mrt::New<mrt::Text::RegularExpressions::Regex>(mrt::String::New(kPattern));
        return s_Pattern->IsMatch(text);
    }
}
