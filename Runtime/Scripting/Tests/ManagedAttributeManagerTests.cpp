/*
 * Checks that the attribute manager asks the managed attribute helper once for a class and
 * question, then answers from what it kept until the managed-type-data callback fires. The measure
 * is the helper's call counter, which the test resets, lets run while it repeats its questions,
 * and compares with running totals.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ManagedAttributeManagerTestsFile
{

using namespace ScriptingTest;

TEST(ManagedAttributeManagerTests, AnswersAreAskedOncePerClassUntilCleared)
{
    ManagedAttributeManager manager;
    ScriptingClassPtr probe = mrt::TypeOf<Probe>::Get();
    ScriptingClassPtr derived = mrt::TypeOf<DerivedProbe>::Get();
    AttributeHelperEngine::s_Calls = 0;

    dynamic_array<ScriptingClassPtr> required;
    required.push_back(probe); // emptied first
    manager.GetRequiredComponents(probe, required);
    ASSERT_EQ(required.size(), 1u); // the null element is skipped
    EXPECT_EQ(required[0], derived);
    dynamic_array<ScriptingClassPtr> again;
    manager.GetRequiredComponents(probe, again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], derived);
    EXPECT_EQ(AttributeHelperEngine::s_Calls, 1);

    // Null and zero answers are kept as well.
    manager.GetRequiredComponents(derived, again);
    manager.GetRequiredComponents(derived, again);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(manager.GetParentTypeDisallowingMultipleInclusion(derived), probe);
    EXPECT_EQ(manager.GetParentTypeDisallowingMultipleInclusion(probe), nullptr);
    EXPECT_EQ(manager.GetParentTypeDisallowingMultipleInclusion(probe), nullptr);
    EXPECT_EQ(manager.GetDefaultExecutionOrder(probe), 5);
    EXPECT_EQ(manager.GetDefaultExecutionOrder(probe), 5);
    // Nine questions so far, five calls: one for the components of Probe, one for those of
    // DerivedProbe, two for the parent types of both classes and one for the execution order.
    EXPECT_EQ(AttributeHelperEngine::s_Calls, 5);

    GetGlobalCallbacks().Get<kGlobalCallbackManagedTypeDataChanged>().Invoke();
    EXPECT_EQ(manager.GetDefaultExecutionOrder(probe), 5);
    // The callback dropped the kept 5, so the same question costs a sixth call.
    EXPECT_EQ(AttributeHelperEngine::s_Calls, 6);
}

}  // namespace ManagedAttributeManagerTestsFile
