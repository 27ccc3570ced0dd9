/*
 * Checks that a property name is identified by its integer ID alone, so equal texts compare equal
 * and the hash is that ID.
 */
#include "managed/engine/Scripting/PropertyName.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace PropertyNameTestsFile
{

using VezozEngine::PropertyName;

namespace
{
    class PropertyNames : public EngineTest::EngineFixture
    {
    };
}

TEST_F(PropertyNames, OneTextGivesOneIdAndTheHashIsTheId)
{
    const PropertyName a(mrt::Str("_MainTex"));
    const PropertyName b = PropertyName::op_Implicit(mrt::Str("_MainTex"));
    const PropertyName other(mrt::Str("_Color"));
    EXPECT_NE(a.id, 0);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(a != other);
    EXPECT_EQ(a.GetHashCode(), a.id);
    EXPECT_EQ(PropertyName(a).id, a.id) << "the copy keeps the id";
    EXPECT_EQ(PropertyName::op_Implicit(42).id, 42);
    // A name built from a number has no text to show, so ToString falls back to the digits.
    EXPECT_EQ(mrt::ToUtf8(PropertyName(-7).ToString()), "-7");

    // The boxed overload looks at the type before the value: a boxed integer with the very same ID
    // is still unequal.
    EXPECT_TRUE(a.Equals(mrt::BoxValue(b)));
    EXPECT_FALSE(a.Equals(mrt::BoxValue(a.id))) << "a boxed integer is not a property name";
    EXPECT_FALSE(a.Equals(mrt::Ref<mrt::Object>()));
}

}  // namespace PropertyNameTestsFile
