/*
 * Gathers the setups that a test program declares as static objects and starts the engine from
 * them, once before the first test and again when a StoppedEngineScope ends. With no setup
 * declared, the environment leaves the engine alone.
 */
#include "testing/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct SetupRecord
    {
        void (*fill)(EngineStartOptions&);
        void (*afterStart)();
    };

    // A function-local static, because setups register from constructors of static objects in
    // other source files, whose order of initialization is not fixed; the list exists from the
    // first call on.
    std::vector<SetupRecord>& Setups()
    {
        static std::vector<SetupRecord> s_Setups;
        return s_Setups;
    }

    // The options outlive the start: the engine keeps reading them.
    EngineStartOptions& StartOptions()
    {
        static EngineStartOptions s_Options;
        return s_Options;
    }

    bool StartFromSetups()
    {
        EngineStartOptions& options = StartOptions();
        // Emptied first, since the fill functions append: a restart would otherwise register each
        // assembly twice.
        options = EngineStartOptions();
        for (const SetupRecord& setup : Setups())
            if (setup.fill != nullptr)
                setup.fill(options);
        if (!StartEngine(options))
            return false;
        for (const SetupRecord& setup : Setups())
            if (setup.afterStart != nullptr)
                setup.afterStart();
        return true;
    }

    class EngineEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            if (Setups().empty())
                return;
            ASSERT_TRUE(StartFromSetups());
        }
        void TearDown() override { StopEngine(); }
    };

    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
}

EngineTestSetup::EngineTestSetup(void (*fill)(EngineStartOptions& options), void (*afterStart)())
{
    Setups().push_back(SetupRecord{fill, afterStart});
}

StoppedEngineScope::StoppedEngineScope() : m_WasStarted(IsEngineStarted())
{
    StopEngine();
}

StoppedEngineScope::~StoppedEngineScope()
{
    // Skipped when the test has started the engine again itself.
    if (m_WasStarted && !IsEngineStarted())
    {
        EXPECT_TRUE(StartFromSetups()) << "the engine did not start again after the test";
    }
}
