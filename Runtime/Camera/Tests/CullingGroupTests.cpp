#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Export/Scripting/CoreScriptingBindings.h"

namespace
{
    void Capture(void* userData, const LogEntry& entry, LogType type, bool)
    {
        if (type == kLogTypeError)
            static_cast<std::vector<std::string>*>(userData)->push_back(entry.message);
    }
}

TEST(CullingGroup, DisposeFreesTheGroupAndIgnoresNull)
{
    const int before = CullingGroup::GetLiveCount();
    CullingGroup* group = CreateCullingGroup();
    EXPECT_EQ(CullingGroup::GetLiveCount(), before + 1);
    CullingGroup_Bindings::Dispose(group);
    EXPECT_EQ(CullingGroup::GetLiveCount(), before);
    CullingGroup_Bindings::Dispose(nullptr);
    EXPECT_EQ(CullingGroup::GetLiveCount(), before);
}

TEST(CullingGroup, FinalizerFailureSaysSoThenDisposes)
{
    std::vector<std::string> errors;
    RegisterLogCallback(&Capture, &errors);
    const int before = CullingGroup::GetLiveCount();
    CullingGroup_Bindings::FinalizerFailure(CreateCullingGroup());
    UnregisterLogCallback(&Capture, &errors);
    EXPECT_EQ(CullingGroup::GetLiveCount(), before);
    EXPECT_EQ(errors, (std::vector<std::string>{"Culling group was not disposed. You have to call Dispose explicitly from the "
                                                "main thread. This will likely result in a crash."}));
}

TEST(CullingGroup, BindingsAreRegisteredUnderTheirManagedNames)
{
    RegisterServiceBindings();
    for (const char* name : {"VezozEngine.CullingGroup::DisposeInternal", "VezozEngine.CullingGroup::FinalizerFailure"})
        EXPECT_NE(mrt::FindInternalCall(name), nullptr) << name;
}
