#include <gtest/gtest.h>

#include "managed/common-framework/Text/EmailCheck.h"

// This file's own names: its test program compiles as one unit.
namespace EmailCheckTestsFile
{

using namespace TallowinCommonCore;

TEST(EmailCheck, OneAtSignWithTextOnBothSidesThenThePattern)
{
    const std::pair<const char*, bool> cases[] = {
        {"ada@example.org", true},      {"first.last+tag@mail.example.co", true},
        {"@example.org", false},        {"ada@", false},
        {"ada@@example.org", false},    {"a@b@example.org", false},
        {"ada.example.org", false},     {"", false},
        {"ada@example", false},         {"ada @example.org", false},
        {"ada@example.org\n", false},   {"ada@-example.org", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(EmailCheck::IsValidEmail(mrt::Str(text)), valid) << text;
    EXPECT_FALSE(EmailCheck::IsValidEmail(nullptr));
}

}  // namespace EmailCheckTestsFile
