#pragma once

// Application roots for the tests of the root and its helpers.

#include "managed/common-framework/Flow/GenericSingleton.h"

namespace FlowTest
{
    class TestRoot final : public TallowinCommonCore::GenericSingleton<TestRoot>
    {
        MRT_CLASS(TestRoot, TallowinCommonCore::GenericSingleton<TestRoot>)
    public:
        mrt::Ref<mrt::String> get_StartStateName() override { return mrt::Str(u"Menu"); }
    };

    // Used by one test only, so its instance is still unset when it starts.
    class LateRoot final : public TallowinCommonCore::GenericSingleton<LateRoot>
    {
        MRT_CLASS(LateRoot, TallowinCommonCore::GenericSingleton<LateRoot>)
    public:
        mrt::Ref<mrt::String> get_StartStateName() override { return mrt::Str(u"Menu"); }
    };

    // Registers both once.
    void RegisterTestRoots();
}
