/*
 * Makes attributes through the runtime and checks which texts they refuse, which flags they preset
 * and how the class declaration is built; a last test covers the formatting entry. An environment
 * registers the classes once, before the first test, and all the tests share that registration.
 */
#include <gtest/gtest.h>

#include "managed/engine/SharedInternals/BindingAttributes.h"
#include "managed/engine/SharedInternals/VezozString.h"

using namespace VezozEngine;

namespace
{
    // GoogleTest takes ownership of the environment added below, so it is not deleted here.
    class SharedInternalsEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { RegisterSharedInternalsClasses(mrt::Registry::Get().AddAssembly("VezozEngine.CoreModule.dll")); }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new SharedInternalsEnvironment);
}

TEST(BindingAttributes, NameAttributeRefusesNullAndEmptyAndKeepsBlanks)
{
    EXPECT_THROW(mrt::New<BindingNameAttribute>(mrt::Ref<mrt::String>()), mrt::ArgumentNullException::Throwable);
    // A plain EXPECT_THROW could not show that the empty name avoids the null exception. The
    // handler for that exception stands first, so it is reported and not mistaken for the expected
    // one.
    try
    {
        mrt::New<BindingNameAttribute>(mrt::Str(u""));
        FAIL() << "the empty name was accepted";
    }
    catch (const mrt::ArgumentNullException::Throwable&)
    {
        FAIL() << "the empty name is not a null one";
    }
    catch (const mrt::ArgumentException::Throwable& e)
    {
        EXPECT_EQ(e.Get()->GetParamName()->ToUtf8(), "name");
    }
    // Two blanks have length 2, so they pass and come back untrimmed.
    EXPECT_EQ(mrt::New<BindingNameAttribute>(mrt::Str(u"  "))->get_Name()->ToUtf8(), "  ");
    EXPECT_THROW(mrt::New<BindingMethodAttribute>(mrt::Str(u"")), mrt::ArgumentException::Throwable);
    EXPECT_THROW(mrt::New<BindingHeaderAttribute>(mrt::Ref<mrt::String>()), mrt::ArgumentNullException::Throwable);
    EXPECT_THROW(mrt::New<BindingTypeAttribute>(mrt::Str(u"")), mrt::ArgumentException::Throwable);
}

TEST(BindingAttributes, VariantsSetTheirFlags)
{
    const auto free = mrt::New<BindingFreeFunctionAttribute>();
    EXPECT_TRUE(free->get_IsFreeFunction());
    EXPECT_FALSE(free->get_Name());
    // The true is the thread-safe flag; the free-function flag comes from the class itself.
    const auto named = mrt::New<BindingFreeFunctionAttribute>(mrt::Str(u"Fn"), true);
    EXPECT_TRUE(named->get_IsFreeFunction());
    EXPECT_TRUE(named->get_IsThreadSafe());
    EXPECT_TRUE(mrt::New<BindingThreadSafeAttribute>()->get_IsThreadSafe());
    const auto method = mrt::New<BindingMethodAttribute>(mrt::Str(u"M"), true, false);
    EXPECT_TRUE(method->get_IsFreeFunction());
    EXPECT_FALSE(method->get_IsThreadSafe());
    const auto property = mrt::New<BindingPropertyAttribute>(mrt::Str(u"P"), true, 2);
    EXPECT_EQ(property->get_TargetType(), 2);
    EXPECT_TRUE(mrt::New<BindingNotNullAttribute>()->m_Flag);
    EXPECT_FALSE(mrt::New<BindingFlagAttribute>()->m_Flag);
    EXPECT_TRUE(mrt::New<BindingConditionAttribute>(mrt::Str(u"X"))->m_Enabled);
}

TEST(BindingAttributes, ClassDeclarationEndsWithTheName)
{
    const auto c = mrt::New<BindingClassAttribute>(mrt::Str(u"Engine::Thing"));
    const std::string declaration = c->m_Declaration->ToUtf8();
    // Shorter text must stop the test here: size() - 13 is unsigned and would wrap to a huge
    // position. 13 is the length of "Engine::Thing", 6 + 2 + 5.
    ASSERT_GE(declaration.size(), 13u);
    EXPECT_EQ(declaration.substr(declaration.size() - 13), "Engine::Thing");
}

// 1.5 with F2 gives "1.50", "x" in a field of width 3 gets two blanks on its left, and doubled
// braces become single ones.
TEST(VezozString, FormatsAsCompositeFormattingDoes)
{
    auto args = mrt::Array<mrt::Ref<mrt::Object>>::New(2);
    (*args)[0] = mrt::BoxValue(1.5f);
    (*args)[1] = mrt::Str(u"x");
    EXPECT_EQ(VezozString::Format(mrt::Str(u"{0:F2}|{1,3}|{{}}"), args)->ToUtf8(), "1.50|  x|{}");
    EXPECT_EQ(VezozString::Format(mrt::Str(u"{0:F2}|{1,3}|{{}}"), args)->ToUtf8(),
              mrt::FormatArray(mrt::Str(u"{0:F2}|{1,3}|{{}}"), args)->ToUtf8());
    // Two arguments have the indexes 0 and 1, so {2} lies just beyond them.
    EXPECT_THROW(VezozString::Format(mrt::Str(u"{2}"), args), mrt::FormatException::Throwable);
    EXPECT_THROW(VezozString::Format(mrt::Ref<mrt::String>(), args), mrt::ArgumentNullException::Throwable);
    EXPECT_THROW(VezozString::Format(mrt::Str(u"{0}"), nullptr), mrt::ArgumentNullException::Throwable);
}
