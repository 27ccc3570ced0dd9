#include <gtest/gtest.h>

#include "managed/common-framework/Core/Tests/CoreTestSupport.h"
#include "managed/common-framework/Text/CountryCodes.h"

// This file's own names: its test program compiles as one unit.
namespace CountryCodesTestsFile
{

using namespace TallowinCommonCore;

namespace
{
    class CountryCodesTest : public CoreTest::Fixture
    {
    };
    std::string Name(const char* code)
    {
        mrt::Ref<mrt::String> name = CountryCodes::GetCountryName(mrt::Str(code));
        return name ? mrt::ToUtf8(name) : "<null>";
    }
}

TEST_F(CountryCodesTest, LocalesGiveTheirCountryPart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "us"}, {"en_GB", "gb"}, {"de-AT.UTF-8", "at"}, {"EN-us", "us"}, {"enUS", nullptr}, {"", nullptr},
    };
    for (const auto& [locale, country] : cases)
    {
        mrt::Ref<mrt::String> code = CountryCodes::CountryFromLocale(mrt::Str(locale));
        EXPECT_EQ(code ? mrt::ToUtf8(code) : "<null>", country ? country : "<null>") << locale;
    }
    EXPECT_EQ(CountryCodes::CountryFromLocale(nullptr), nullptr);
}

TEST_F(CountryCodesTest, TheBuiltInListAndItsDisplayNames)
{
    EXPECT_EQ(CountryCodes::BuiltInCount(), 249);
    EXPECT_EQ(Name("us"), "United States");
    EXPECT_EQ(Name("de"), "Germany");
    EXPECT_EQ(Name("ci"), "C\u00f4te D'ivoire") << "each word capitalised, the rest lower case";
    EXPECT_EQ(mrt::ToUtf8(CountryCodes::GetCountryCode(mrt::Str("United Kingdom"))), "gb");
    EXPECT_EQ(Count(kLogTypeWarning), 0u);

    EXPECT_EQ(Name("US"), "<null>") << "codes are lower case";
    EXPECT_EQ(Count(kLogTypeWarning, "[Notice]"), 1u);
    EXPECT_EQ(Count(kLogTypeWarning, "US"), 1u) << "the warning names the code";
    EXPECT_EQ(CountryCodes::GetCountryCode(mrt::Str("Atlantis")), nullptr);
    EXPECT_THROW(CountryCodes::GetCountryName(nullptr), mrt::ArgumentNullException::Throwable);
}

TEST_F(CountryCodesTest, AddedNamesLoseShortWordsAndReplaceEarlierEntries)
{
    CountryCodes::AddCountry(mrt::Str("TRINIDAD & TOBAGO  X"), mrt::Str("ZZ"));
    EXPECT_EQ(Name("zz"), "Trinidad Tobago");
    CountryCodes::AddCountry(mrt::Str("united states"), mrt::Str("QQ"));
    EXPECT_EQ(Name("qq"), "United States");
    EXPECT_EQ(mrt::ToUtf8(CountryCodes::GetCountryCode(mrt::Str("United States"))), "qq") << "the later pair replaces the name's code";
    EXPECT_EQ(Name("us"), "United States") << "the code keeps its name";
    CountryCodes::AddCountry(mrt::Str("United States"), mrt::Str("US"));
}

}  // namespace CountryCodesTestsFile
