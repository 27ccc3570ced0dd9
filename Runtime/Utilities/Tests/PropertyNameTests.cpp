/*
 * Checks that a property name's id is the CRC-32 of its text, that equal texts give equal names,
 * and that null and empty text both give id 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Utilities/PropertyName.h"

namespace
{
TEST(PropertyName, IdIsTheCrcOfTheText)
{
    struct Case { const char* text; uint32_t id; };
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
    };
    for (const Case& c : cases)
    {
        const char* label = c.text ? c.text : "(null)";
        EXPECT_EQ((uint32_t)PropertyName(c.text).GetId(), c.id) << label;
        // The length 4 passed with null text must be ignored, not used to read characters.
        EXPECT_EQ((uint32_t)PropertyName(c.text, c.text ? std::strlen(c.text) : 4).GetId(), c.id) << label;
    }
    EXPECT_TRUE(PropertyName("").IsEmpty());
}

TEST(PropertyName, EqualTextsGiveEqualNames)
{
    EXPECT_EQ(PropertyName("_MainTex"), PropertyName("_MainTex"));
    EXPECT_NE(PropertyName("_MainTex"), PropertyName("_MainTEX"));
    // A length shorter than the text names its prefix.
    EXPECT_EQ(PropertyName("spatializer", 7), PropertyName("spatial"));
    // An integer argument is taken as the id itself, with no hashing.
    EXPECT_EQ(PropertyName(-5).GetId(), -5);
}
}
