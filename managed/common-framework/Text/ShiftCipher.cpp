#include "managed/common-framework/Text/ShiftCipher.h"

#include <string>

namespace TallowinCommonCore
{
    namespace
    {
        void CheckArguments(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& key)
        {
            if (!text || !key)
                mrt::Throw<mrt::NullReferenceException>("Object reference not set to an instance of an object.");
        }

        template<class Shift>
        mrt::Ref<mrt::String> Walk(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& key, Shift shift)
        {
            std::u16string out;
            out.reserve(static_cast<size_t>(text->Length()));
            std::u16string_view k = key->View();
            size_t j = 0;
            for (char16_t unit : text->View())
            {
                out.push_back(static_cast<char16_t>(shift(static_cast<int32_t>(unit), static_cast<int32_t>(k[j]))));
                if (++j == k.size())
                    j = 0;
            }
            return mrt::String::New(out);
        }
    }

    mrt::Ref<mrt::String> ShiftCipher::Encode(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& key)
    {
        CheckArguments(text, key);
        if (key->Length() == 0)
            return text;
        return Walk(text, key, [](int32_t unit, int32_t shift) {
            const int32_t sum = unit + shift;
            return sum < 256 ? sum : sum - 255;
        });
    }

    mrt::Ref<mrt::String> ShiftCipher::Decode(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& key)
    {
        CheckArguments(text, key);
        if (key->Length() == 0)
            return text;
        return Walk(text, key, [](int32_t unit, int32_t shift) {
            const int32_t difference = unit - shift;
            return difference >= 0 ? difference : difference + 255;
        });
    }
}
