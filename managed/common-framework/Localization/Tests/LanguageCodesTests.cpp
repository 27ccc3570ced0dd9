#include <gtest/gtest.h>

#include "managed/common-framework/Localization/LanguageCodes.h"

// This file's own names: its test program compiles as one unit.
namespace LanguageCodesTestsFile
{

using namespace TallowinCommonCore;

TEST(LanguageCodes, CodesAndCultureNamesWithTheirDefaults)
{
    EXPECT_EQ(LanguageCodes::GetLanguage(mrt::Str("qq")), SystemLanguage::English) << "an unregistered code";
    EXPECT_EQ(mrt::ToUtf8(LanguageCodes::GetCode(SystemLanguage::SerboCroatian)), "sr") << "the second code wins";
    EXPECT_EQ(LanguageCodes::GetLanguage(mrt::Str("hr")), SystemLanguage::SerboCroatian);
    EXPECT_EQ(LanguageCodes::GetLanguage(mrt::Str("sr")), SystemLanguage::SerboCroatian);
    EXPECT_EQ(LanguageCodes::GetCultureName(SystemLanguage::Japanese)->View(), LanguageCodes::get_DefaultCode()->View())
        << "a language without a culture name answers the default code, not the default culture name";
    EXPECT_EQ(mrt::ToUtf8(LanguageCodes::GetCultureName(SystemLanguage::German)), "de-DE");
    EXPECT_EQ(mrt::ToUtf8(LanguageCodes::GetCode(SystemLanguage::English)), "en");
    EXPECT_EQ(mrt::ToUtf8(LanguageCodes::GetCode(SystemLanguage::Unknown)), "en") << "no code: the default code";
    EXPECT_EQ(LanguageCodes::GetLanguage(LanguageCodes::GetCode(LanguageCodes::kExtraLanguage)), LanguageCodes::kExtraLanguage);
    EXPECT_THROW(LanguageCodes::GetLanguage(nullptr), mrt::ArgumentNullException::Throwable);

    // Every registered code is two lower-case letters and leads back to its language.
    for (const auto held = LanguageCodes::get_CodeByLanguage(); const auto& pair : *held)
    {
        std::u16string_view code = pair.Value->View();
        ASSERT_EQ(code.size(), 2u);
        EXPECT_TRUE(code[0] >= u'a' && code[0] <= u'z' && code[1] >= u'a' && code[1] <= u'z');
        EXPECT_EQ(LanguageCodes::GetLanguage(pair.Value), pair.Key);
    }
    EXPECT_EQ(LanguageCodes::get_LanguageByCode()->Count(), LanguageCodes::get_CodeByLanguage()->Count() + 1);
}

TEST(LanguageCodes, OnlyArabicAndHebrewAreRightToLeft)
{
    for (int32_t language = 0; language <= 100; ++language)
        EXPECT_EQ(LanguageCodes::IsRightToLeft(static_cast<SystemLanguage>(language)), language == 1 || language == 17) << language;
}

}  // namespace LanguageCodesTestsFile
